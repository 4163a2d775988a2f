// A console check of the process figures on Windows, cross-compiled with
// mingw-w64 in the test run and run under Wine.
#ifdef _WIN32

#include "platform/process_stats.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int failures = 0;

void check(bool ok, const std::string& what) {
    if (!ok) {
        std::printf("FAIL: %s\n", what.c_str());
        ++failures;
    }
}

}  // namespace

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
    std::printf("%s (%d)\n", failures == 0 ? "process stats: ok" : "process stats: FAILED",
                int(touched[touched.size() - 1]));
    return failures == 0 ? 0 : 1;
}

#endif  // _WIN32
