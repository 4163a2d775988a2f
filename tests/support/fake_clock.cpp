/*
 * Drives timers from a virtual millisecond count instead of real time. The caller owns a created
 * timer while the clock keeps a guarded pointer to it, and starting one only records when it is
 * due. Advancing moves time to the earliest due timer, emits its timeout and runs queued events
 * before looking for the next.
 */
#include "fake_clock.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

class FakeTimer final : public AppTimer {
public:
    FakeTimer(FakeClock& clock, QObject* parent) : AppTimer(parent), m_clock(clock) {}
    void start(int intervalMs) override {
        m_interval = intervalMs;
        m_due = m_clock.m_nowMs + std::max(0, intervalMs);
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    int interval() const override { return m_interval; }

    FakeClock& m_clock;
    int m_interval = 0;
    qint64 m_due = 0;
    bool m_active = false;
};

FakeClock::FakeClock(QDateTime start) : m_start(std::move(start)) {}
FakeClock::~FakeClock() = default;

std::unique_ptr<AppTimer> FakeClock::createTimer(QObject* parent) {
    auto timer = std::make_unique<FakeTimer>(*this, parent);
    m_timers.append(timer.get());
    return timer;
}

void FakeClock::settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void FakeClock::advance(qint64 ms) {
    const qint64 target = m_nowMs + ms;
    settle();
    for (;;) {
        m_timers.removeAll(nullptr);
        FakeTimer* next = nullptr;
        qint64 nextDue = std::numeric_limits<qint64>::max();
        for (const auto& t : m_timers) {
            // The strict comparison lets the timer created first win when two are due together.
            if (t && t->m_active && t->m_due <= target && t->m_due < nextDue) {
                next = t;
                nextDue = t->m_due;
            }
        }
        if (!next) break;
        m_nowMs = std::max(m_nowMs, nextDue);
        // State changes before the signal, so a handler can restart or stop its own timer. A 100
        // ms repeating timer started at 0 fires at 100 and 200 during advance(250), then is due at
        // 300.
        if (next->isSingleShot())
            next->m_active = false;
        else
            next->m_due = m_nowMs + std::max(1, next->m_interval);
        emit next->timeout();
        settle();
    }
    m_nowMs = target;
    settle();
}

int FakeClock::activeTimerCount() const {
    return int(std::count_if(m_timers.begin(), m_timers.end(),
                             [](const auto& t) { return t && t->m_active; }));
}
