#include "core/base/clock.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QTimer>

namespace {

class QtAppTimer final : public AppTimer {
public:
    explicit QtAppTimer(QObject* parent) : AppTimer(parent) {
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, &AppTimer::timeout);
    }
    void start(int intervalMs) override {
        timer_.setSingleShot(isSingleShot());
        timer_.start(intervalMs);
    }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }
    int interval() const override { return timer_.interval(); }

private:
    QTimer timer_;
};

class SystemClock final : public Clock {
public:
    SystemClock() { elapsed_.start(); }
    qint64 monotonicMs() const override { return elapsed_.elapsed(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::unique_ptr<AppTimer> createTimer(QObject* parent) override {
        return std::make_unique<QtAppTimer>(parent);
    }

private:
    QElapsedTimer elapsed_;
};

}  // namespace

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

QCoro::Task<void> sleepFor(Clock& clock, int ms) {
    if (ms <= 0) co_return;
    std::unique_ptr<AppTimer> timer = clock.createTimer();
    timer->setSingleShot(true);
    timer->start(ms);
    auto timedOut = qCoro(timer.get(), &AppTimer::timeout);
    co_await timedOut;
}

const Provider<ClockHolder> clockProvider{
    [](ProviderContainer&) { return std::make_unique<ClockHolder>(Clock::system()); }};
