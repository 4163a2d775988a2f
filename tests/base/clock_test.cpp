/*
 * Runs sleeps and repeating timers on a clock that moves only when told to, so long waits are
 * checked to the millisecond without real time passing.
 */
#include "core/base/clock.h"
#include "fake_clock.h"

#include <gtest/gtest.h>

namespace {
QCoro::Task<void> sleepThenMark(Clock* clock, int ms, bool* done) {
    co_await sleepFor(*clock, ms);
    *done = true;
}
}  // namespace

TEST(FakeClockTest, SleepResumesOnlyWhenVirtualTimeReachesIt) {
    FakeClock clock;
    bool done = false;
    auto task = sleepThenMark(&clock, 30000, &done);
    clock.advance(29999);
    EXPECT_FALSE(done);
    clock.advance(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(clock.monotonicMs(), 30000);
}

TEST(FakeClockTest, PeriodicTimersFireOncePerInterval) {
    FakeClock clock;
    auto timer = clock.createTimer();
    int fired = 0;
    QObject::connect(timer.get(), &AppTimer::timeout, [&] { ++fired; });
    timer->start(4000);
    // One advance passes the due times 4000, 8000 and 12000. The end point counts, hence three
    // firings.
    clock.advance(12000);
    EXPECT_EQ(fired, 3);
    timer->stop();
    clock.advance(8000);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(clock.activeTimerCount(), 0);
}
