#pragma once
// Virtual time for tests: timers fire only when the test advances the clock.

#include "core/base/clock.h"

#include <QList>
#include <QPointer>

class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC));
    ~FakeClock() override;

    qint64 monotonicMs() const override { return m_nowMs; }
    QDateTime now() const override { return m_start.addMSecs(m_nowMs); }
    std::unique_ptr<AppTimer> createTimer(QObject* parent = nullptr) override;

    // Moves time forward, firing every due timer in order; pending queued
    // events and coroutine continuations run between firings.
    void advance(qint64 ms);
    // Runs queued events without moving time.
    static void settle();
    int activeTimerCount() const;

private:
    friend class FakeTimer;
    QDateTime m_start;
    qint64 m_nowMs = 0;
    QList<QPointer<class FakeTimer>> m_timers;
};
