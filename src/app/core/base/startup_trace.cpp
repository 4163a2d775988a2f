/*
 * Reports named start-up marks, each name at most once per process, to the debug log, to standard
 * output or to both. With neither outlet on, a mark ends before the clock and memory are read.
 */
#include "core/base/startup_trace.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

#include <cstdio>

Q_LOGGING_CATEGORY(lcStartup, "quillo.startup", QtWarningMsg)

long processPrivateKilobytes() {
    const PrivateMemory memory = processPrivateMemory();
    return memory.cleanKb < 0 ? -1 : memory.cleanKb + memory.dirtyKb;
}

void markStartupPhase(const char* name) {
    static QMutex mutex;
    static QSet<QByteArray> seen;
    static const bool probe = qEnvironmentVariableIsSet("QUILLO_STARTUP_PROBE");
    {
        // The lock covers only the lookup and insert: of two threads marking the same name one
        // goes on, and the slower measuring runs unlocked.
        QMutexLocker lock(&mutex);
        if (seen.contains(name)) return;
        seen.insert(name);
    }
    const bool logged = lcStartup().isDebugEnabled();
    if (!probe && !logged) return;
    const double monotonic = monotonicClockMs();
    const PrivateMemory memory = processPrivateMemory();
    const long privateKb = memory.cleanKb < 0 ? -1 : memory.cleanKb + memory.dirtyKb;
    if (logged)
        qCDebug(lcStartup).noquote() << QStringLiteral("%1 at %2 ms, private %3 MB")
                                            .arg(QLatin1String(name))
                                            .arg(msSinceProcessStart(), 0, 'f', 1)
                                            .arg(privateKb / 1024.0, 0, 'f', 1);
    if (probe) {
        std::printf("QUILLO_PHASE %s %.3f %ld %ld\n", name, monotonic, privateKb, memory.dirtyKb);
        // Piped stdout is normally block-buffered; without the flush a reader would get the line
        // late.
        std::fflush(stdout);
    }
}
