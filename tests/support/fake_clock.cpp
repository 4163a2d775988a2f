#include "fake_clock.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

class FakeTimer final : public AppTimer {
public:
    FakeTimer(FakeClock& clock, QObject* parent) : AppTimer(parent), clock_(clock) {}
    void start(int intervalMs) override {
        interval_ = intervalMs;
        due_ = clock_.nowMs_ + std::max(0, intervalMs);
        active_ = true;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    int interval() const override { return interval_; }

    FakeClock& clock_;
    int interval_ = 0;
    qint64 due_ = 0;
    bool active_ = false;
};

FakeClock::FakeClock(QDateTime start) : start_(std::move(start)) {}
FakeClock::~FakeClock() = default;

std::unique_ptr<AppTimer> FakeClock::createTimer(QObject* parent) {
    auto timer = std::make_unique<FakeTimer>(*this, parent);
    timers_.append(timer.get());
    return timer;
}

void FakeClock::settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void FakeClock::advance(qint64 ms) {
    const qint64 target = nowMs_ + ms;
    settle();
    for (;;) {
        timers_.removeAll(nullptr);
        FakeTimer* next = nullptr;
        qint64 nextDue = std::numeric_limits<qint64>::max();
        for (const auto& t : timers_) {
            if (t && t->active_ && t->due_ <= target && t->due_ < nextDue) {
                next = t;
                nextDue = t->due_;
            }
        }
        if (!next) break;
        nowMs_ = std::max(nowMs_, nextDue);
        if (next->isSingleShot())
            next->active_ = false;
        else
            next->due_ = nowMs_ + std::max(1, next->interval_);
        emit next->timeout();
        settle();
    }
    nowMs_ = target;
    settle();
}

int FakeClock::activeTimerCount() const {
    return int(std::count_if(timers_.begin(), timers_.end(),
                             [](const auto& t) { return t && t->active_; }));
}
