#pragma once
// The verdict of a console check program: every failed check prints a line,
// and the program ends by printing "<name>: ok" or "<name>: FAILED", which
// run_win32_check.sh looks for, and returning 0 or 1.

#include <cstdio>
#include <string>

inline int& checkFailures() {
    static int failures = 0;
    return failures;
}

inline void check(bool ok, const std::string& what) {
    if (!ok) {
        std::printf("FAIL: %s\n", what.c_str());
        ++checkFailures();
    }
}

inline int checkVerdict(const char* name) {
    const bool passed = checkFailures() == 0;
    std::printf("%s: %s\n", name, passed ? "ok" : "FAILED");
    return passed ? 0 : 1;
}
