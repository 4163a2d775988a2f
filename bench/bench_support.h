#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <functional>

// Small helpers the benchmark programs share.

// Turns the event loop until the condition holds; false after `ms`.
inline bool waitUntil(const std::function<bool()>& condition, int ms = 20000, int sliceMs = 5) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMs);
    }
    return true;
}

// The process's resident memory in MB, or -1 where /proc is not there.
inline double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').at(0).toDouble() / 1024;
    return -1;
}
