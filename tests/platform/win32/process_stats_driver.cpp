// A console check of the process figures on Windows, cross-compiled with
// mingw-w64 in the test run and run under Wine.
#ifdef _WIN32

#include "check.h"
#include "platform/process_stats.h"

#include <windows.h>

#include <vector>

int main() {
    const std::optional<std::int64_t> before = processResidentBytes();
    check(before && *before > 0, "the resident memory is known");
    // Memory the process touches is its own and resident.
    std::vector<char> touched(32 << 20, 1);
    const PrivateMemory memory = processPrivateMemory();
    check(memory.dirtyKb >= 32 * 1024 && memory.cleanKb >= 0,
          "private memory counts what the process wrote");
    const double age = msSinceProcessStart();
    check(age >= 0 && age < 120000, "the process's age is that of a process just started");
    const double first = monotonicClockMs();
    Sleep(20);
    check(monotonicClockMs() - first >= 15, "the monotonic clock moves on");
    check(touched.back() == 1, "the memory holds what was written");
    releaseFreedHeapMemory();
    check(touched.front() == 1, "memory in use stays after the heap's free pages are given back");
    return checkVerdict("process stats");
}

#endif  // _WIN32
