#include "core/base/startup_trace.h"

#include <QByteArray>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

#include <unistd.h>
#include <cstdio>
#include <ctime>

Q_LOGGING_CATEGORY(lcStartup, "quillo.startup", QtWarningMsg)

namespace {

double clockMs(clockid_t which) {
    timespec now{};
    clock_gettime(which, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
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

long processPrivateKilobytes() {
    const PrivateMemory memory = processPrivateMemory();
    return memory.cleanKb < 0 ? -1 : memory.cleanKb + memory.dirtyKb;
}

void markStartupPhase(const char* name) {
    static QMutex mutex;
    static QSet<QByteArray> seen;
    static const bool probe = qEnvironmentVariableIsSet("QUILLO_STARTUP_PROBE");
    {
        QMutexLocker lock(&mutex);
        if (seen.contains(name)) return;
        seen.insert(name);
    }
    const bool logged = lcStartup().isDebugEnabled();
    if (!probe && !logged) return;
    const double monotonic = clockMs(CLOCK_MONOTONIC);
    const PrivateMemory memory = processPrivateMemory();
    const long privateKb = memory.cleanKb < 0 ? -1 : memory.cleanKb + memory.dirtyKb;
    if (logged)
        qCDebug(lcStartup).noquote() << QStringLiteral("%1 at %2 ms, private %3 MB")
                                            .arg(QLatin1String(name))
                                            .arg(msSinceProcessStart(), 0, 'f', 1)
                                            .arg(privateKb / 1024.0, 0, 'f', 1);
    if (probe) {
        std::printf("QUILLO_PHASE %s %.3f %ld %ld\n", name, monotonic, privateKb, memory.dirtyKb);
        std::fflush(stdout);
    }
}
