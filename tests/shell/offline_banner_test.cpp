/*
 * Drives the offline banner on a virtual clock and checks when it appears and disappears. Changes
 * to the socket, session and airplane inputs start, restart or cancel a 2000 ms wait, while a
 * return to the foreground opens a 5000 ms grace that hides the banner. Tests set an input,
 * advance the clock to just before a limit and then across it. The last two tests use a
 * ProviderContainer instead, to check the links between notifiers and the window focus state.
 */
#include "core/shell/offline_banner.h"
#include "core/net/network_link.h"
#include "core/session/offline_retry.h"
#include "fake_clock.h"

#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// The banner over a virtual clock, starting connected.
struct BannerFixture : ::testing::Test {
    FakeClock clock;
    // Declared after clock, so it is destroyed first and its timers can still be cancelled on a
    // living clock.
    std::unique_ptr<ShowOfflineBannerNotifier> banner;

    // The three inputs are the socket state, the session offline flag and airplane mode. An empty
    // socket state means that it has not reported yet.
    void make(OfflineBannerInputs initial = {true, false, false}) {
        banner = std::make_unique<ShowOfflineBannerNotifier>(clock, initial);
        FakeClock::settle();
    }
};

}  // namespace

TEST_F(BannerFixture, ShowsTwoSecondsAfterTheDropAndGoesWhenBack) {
    make();
    QSignalSpy changes(banner.get(), &ShowOfflineBannerNotifier::shownChanged);
    banner->setSocketConnected(false);
    EXPECT_TRUE(banner->pending());
    clock.advance(1999);
    EXPECT_FALSE(banner->shown());
    clock.advance(1);
    EXPECT_TRUE(banner->shown());
    banner->setSocketConnected(true);
    EXPECT_FALSE(banner->shown());
    EXPECT_EQ(changes.count(), 2);  // on and off, nothing in between
}

TEST_F(BannerFixture, ShortDropNeverShowsAndAnotherChangeRestartsTheWait) {
    make();
    banner->setSocketConnected(false);
    clock.advance(1500);
    banner->setSocketConnected(true);
    clock.advance(5000);
    EXPECT_FALSE(banner->shown());

    banner->setSocketConnected(false);
    clock.advance(1500);
    // The wait starts again here. After the next 1500 ms the drop is 3000 ms old, but the last
    // change only 1500 ms, so 500 ms are still needed.
    banner->setSessionOffline(true);  // a source change while waiting
    clock.advance(1500);
    EXPECT_FALSE(banner->shown());
    clock.advance(500);
    EXPECT_TRUE(banner->shown());
}

TEST_F(BannerFixture, AirplaneModeKeepsItHidden) {
    make();
    banner->setAirplaneMode(true);
    banner->setSocketConnected(false);
    clock.advance(10000);
    EXPECT_FALSE(banner->shown());
    // Leaving airplane mode while still disconnected starts the wait.
    banner->setAirplaneMode(false);
    clock.advance(2000);
    EXPECT_TRUE(banner->shown());
    banner->setAirplaneMode(true);
    EXPECT_FALSE(banner->shown());
}

TEST_F(BannerFixture, FollowsTheSessionFlagUntilTheSocketReports) {
    make({std::nullopt, true, false});
    clock.advance(2000);
    EXPECT_TRUE(banner->shown());  // the first look happens by itself
    banner->setSessionOffline(false);
    EXPECT_FALSE(banner->shown());
    // Once the socket has a value, it decides over the session flag.
    banner->setSocketConnected(false);
    // The session flag is false by now, so the banner can only come from the socket value.
    clock.advance(2000);
    EXPECT_TRUE(banner->shown());
}

TEST_F(BannerFixture, ResumeGraceHidesAtOnceAndShowsWhenStillDown) {
    make();
    banner->setSocketConnected(false);
    clock.advance(2000);
    ASSERT_TRUE(banner->shown());
    banner->onForegroundChanged(true, true);  // not a return: nothing
    EXPECT_TRUE(banner->shown());
    banner->onForegroundChanged(false, true);
    EXPECT_FALSE(banner->shown());
    EXPECT_TRUE(banner->inGrace());
    banner->setSessionOffline(true);  // a change during the grace waits for it
    // The grace counts from the return to the foreground, not from the session change: 4999 ms is
    // still inside it, 5000 ms ends it.
    clock.advance(4999);
    EXPECT_FALSE(banner->shown());
    clock.advance(1);
    EXPECT_TRUE(banner->shown());  // at once, without another 2 s
    EXPECT_FALSE(banner->inGrace());
}

TEST_F(BannerFixture, ReconnectDuringTheGraceEndsIt) {
    make({false, false, false});
    banner->onForegroundChanged(false, true);
    banner->setSocketConnected(true);
    EXPECT_FALSE(banner->inGrace());
    // 6000 ms is longer than both the wait and the grace, so a timer left running by either would
    // have fired by now.
    clock.advance(6000);
    EXPECT_FALSE(banner->shown());
}

TEST_F(BannerFixture, DestroyedBannerLeavesNoTimerBehind) {
    make();
    banner->setSocketConnected(false);
    // Leaves the banner with a drop and a grace under way, so its destructor has timers to cancel.
    banner->onForegroundChanged(false, true);
    banner.reset();
    EXPECT_NO_FATAL_FAILURE(clock.advance(10000));
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST(BannerProviderTest, FollowsAirplaneAndForegroundNotifiers) {
    ProviderContainer c;
    auto& banner = c.read(showOfflineBannerProvider);
    c.read(airplaneModeProvider).set(true);
    EXPECT_TRUE(banner.inputs().airplaneMode);
    auto& foreground = c.read(appInForegroundProvider);
    // The grace needs a change from background to foreground, so the background state has to be
    // set first.
    foreground.setBackground();
    foreground.setForeground();
    EXPECT_TRUE(banner.inGrace());
}

TEST(WindowFocusTest, StartsFocusedAndFollowsTheWindow) {
    ProviderContainer c;
    auto& focus = c.read(windowFocusedProvider);
    EXPECT_TRUE(focus.state());
    QSignalSpy spy(&focus, &NotifierBase::changed);
    focus.set(false);
    // Setting the same value again emits nothing, which keeps the count at 1.
    focus.set(false);
    EXPECT_EQ(spy.count(), 1);
    QWindow window;
    focus.bindTo(&window);
    EXPECT_EQ(focus.state(), window.isActive());
}
