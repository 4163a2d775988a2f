#pragma once

#include <QtGlobal>

#include <algorithm>

// How many times longer a test's waits may take. A run under memcheck is some
// thirty times slower; the script that starts it says so in
// QUILLO_TEST_WAIT_STRETCH instead of every test guessing.
inline int testWaitStretch() {
    return std::max(1, qEnvironmentVariableIntValue("QUILLO_TEST_WAIT_STRETCH"));
}
