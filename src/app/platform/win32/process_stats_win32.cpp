#ifdef _WIN32
// Qt-free: built into the client on Windows and cross-compiled with mingw-w64
// in the test run.

#include "platform/process_stats.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <psapi.h>

namespace {

std::int64_t ticks(const FILETIME& time) {
    return (std::int64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

PrivateMemory processPrivateMemory() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(),
                                 reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                 sizeof counters)) {
        return {};
    }
    // The commit charge: memory of the process's own, which Windows does not
    // split into clean and dirty pages. Older systems (and Wine) leave
    // PrivateUsage empty and report the same figure as PagefileUsage.
    const SIZE_T own = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
    return {0, long(own / 1024)};
}

std::optional<std::int64_t> processResidentBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ||
        counters.WorkingSetSize == 0) {
        return std::nullopt;
    }
    return std::int64_t(counters.WorkingSetSize);
}

double monotonicClockMs() {
    LARGE_INTEGER frequency{};
    LARGE_INTEGER now{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

double msSinceProcessStart() {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // Both count 100 ns steps.
    return double(ticks(now) - ticks(created)) / 1e4;
}

void releaseFreedHeapMemory() {
    // The C runtime allocates from the process heap; compacting it gives
    // its free stretches back.
    HeapCompact(GetProcessHeap(), 0);
}

#endif  // _WIN32
