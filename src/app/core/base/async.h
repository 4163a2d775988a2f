#pragma once
// The one place where a coroutine may be started without being awaited.
// Whatever it throws is caught here, logged and handed to the uncaught-error
// hook (the device issue log once the app has started): an exception never
// leaves a detached task.

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

using UncaughtErrorHook = std::function<void(const QString& context, const QString& error)>;

// Replaces the hook; returns the previous one. Passing an empty function
// leaves only the log line.
UncaughtErrorHook setUncaughtErrorHook(UncaughtErrorHook hook);

// Reports an error caught at a boundary (slot, timer, QML command).
void reportUncaughtError(const QString& context, const QString& error);

void fireAndForget(QCoro::Task<void> task, const QString& context);

#include <QObject>

// Waits for `task` at most `limitMs` on the given clock. True when it finished
// in time (its exception, if any, is rethrown); false when the limit passed,
// in which case the task goes on in the background and a later failure is only
// logged under `context`.
class Clock;
QCoro::Task<bool> awaitWithin(Clock& clock, QCoro::Task<void> task, int limitMs, QString context);

// Fired once by whichever of several waiters finishes first.
class AsyncLatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void fire() {
        if (m_fired) return;
        m_fired = true;
        emit fired();
    }
    bool isFired() const { return m_fired; }

signals:
    void fired();

private:
    bool m_fired = false;
};
