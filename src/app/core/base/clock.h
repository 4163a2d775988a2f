#pragma once
// Time as the app's logic sees it. Everything that schedules or measures goes
// through a Clock so tests can run minutes of back-off in virtual time.

#include "core/base/providers.h"

#include <QDateTime>
#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>

class AppTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0;
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }

signals:
    void timeout();

private:
    bool m_singleShot = false;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic scale, for intervals and cooldowns.
    virtual qint64 monotonicMs() const = 0;
    // Wall-clock time, for texts and what goes to the server.
    virtual QDateTime now() const = 0;
    virtual std::unique_ptr<AppTimer> createTimer(QObject* parent = nullptr) = 0;

    // The real clock of the running app.
    static Clock& system();
};

// Suspends the calling coroutine for `ms` on the given clock.
QCoro::Task<void> sleepFor(Clock& clock, int ms);

// The clock the session and its loops run on (the system clock unless overridden).
class ClockHolder {
public:
    explicit ClockHolder(Clock& clock) : m_clock(clock) {}
    Clock& clock() const { return m_clock; }

private:
    Clock& m_clock;
};
extern const Provider<ClockHolder> clockProvider;
