#if !defined(_WIN32)

#include "platform/process_stats.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <ctime>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <unistd.h>

namespace {

double clockMs(clockid_t which) {
    timespec now{};
    clock_gettime(which, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

}  // namespace

PrivateMemory processPrivateMemory() {
    QFile smaps(QStringLiteral("/proc/self/smaps_rollup"));
    if (!smaps.open(QIODevice::ReadOnly)) return {};
    PrivateMemory memory{0, 0};
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const long kb = line.simplified().split(' ').value(1).toLong();
        if (line.startsWith("Private_Clean:")) memory.cleanKb = kb;
        if (line.startsWith("Private_Dirty:")) memory.dirtyKb = kb;
    }
    return memory;
}

std::optional<std::int64_t> processResidentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return std::nullopt;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    bool ok = false;
    const qint64 pages = fields.value(1).toLongLong(&ok);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (!ok || pageSize <= 0 || pages <= 0) return std::nullopt;
    return std::int64_t(pages) * pageSize;
}

double monotonicClockMs() {
    return clockMs(CLOCK_MONOTONIC);
}

// Since boot, like the process's own start time in /proc (which is counted
// in clock ticks, so the figure is good to about 10 ms).
double msSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // The command name may hold spaces: the fields after it follow its ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // starttime is field 22 of the whole line, the 20th after the name.
    if (fields.size() < 20) return -1;
    const double startedMs = fields.at(19).toDouble() * 1000.0 / double(sysconf(_SC_CLK_TCK));
    return clockMs(CLOCK_BOOTTIME) - startedMs;
}

void releaseFreedHeapMemory() {
#if defined(__GLIBC__)
    // Also the free pages between used blocks, not only the heap's top.
    malloc_trim(0);
#endif
}

#endif
