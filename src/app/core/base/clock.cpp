/*
 * Implements the app's real clock on Qt's timers and a monotonic elapsed counter, and builds the
 * coroutine sleep on whichever clock it is given.
 */
#include "core/base/clock.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QTimer>

namespace {

class QtAppTimer final : public AppTimer {
public:
    explicit QtAppTimer(QObject* parent) : AppTimer(parent) {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &AppTimer::timeout);
    }
    void start(int intervalMs) override {
        // setSingleShot only stores a flag in the base class, so it is copied here and a later
        // change takes effect at the next start.
        m_timer.setSingleShot(isSingleShot());
        m_timer.start(intervalMs);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    int interval() const override { return m_timer.interval(); }

private:
    QTimer m_timer;
};

class SystemClock final : public Clock {
public:
    // Readings count from this construction, so only the differences between them mean anything.
    SystemClock() { m_elapsed.start(); }
    qint64 monotonicMs() const override { return m_elapsed.elapsed(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::unique_ptr<AppTimer> createTimer(QObject* parent) override {
        return std::make_unique<QtAppTimer>(parent);
    }

private:
    QElapsedTimer m_elapsed;
};

}  // namespace

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

QCoro::Task<void> sleepFor(Clock& clock, int ms) {
    if (ms <= 0) co_return;
    // The timer belongs to the coroutine frame, so it lasts until the wait is over.
    std::unique_ptr<AppTimer> timer = clock.createTimer();
    timer->setSingleShot(true);
    timer->start(ms);
    auto timedOut = qCoro(timer.get(), &AppTimer::timeout);
    co_await timedOut;
}

const Provider<ClockHolder> clockProvider{
    [](ProviderContainer&) { return std::make_unique<ClockHolder>(Clock::system()); }};
