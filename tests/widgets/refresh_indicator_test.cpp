/*
 * Checks the pull-to-refresh indicator at three levels: the controller's state, the colours and
 * pixels of the painted drop, and the QML widget around a list. The controller tests feed
 * scrollUpdate with positions above the list's top, let go with scrollEnd and move a fake clock by
 * hand, so springs and waits are checked at exact times. A release short of the trigger distance
 * of 92 springs back; one beyond it starts a refresh, which holds the drop until finishRefresh is
 * called or the callback's coroutine ends.
 */
#include "widgets/common/refresh_indicator.h"

#include "await_task.h"
#include "fake_clock.h"
#include "view_fixture.h"

#include <QCoroTimer>
#include <QPainter>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

class RefreshIndicatorTest : public ::testing::Test {
protected:
    // Declared before the controller, so it is destroyed after it.
    FakeClock clock;
    RefreshIndicatorController indicator;
    int refreshes = 0;

    void SetUp() override {
        indicator.setClock(clock);
        // Connected without a context object, so the lambda runs inside the emit itself and the
        // count is up to date as soon as scrollEnd returns.
        QObject::connect(&indicator, &RefreshIndicatorController::refreshRequested,
                         [this] { ++refreshes; });
    }
    // A drag down at the top of the list to `pull`, in small steps.
    void pullTo(qreal pull) {
        // For 91 this sends -10 to -90 and then -91. The final call gives a delta of -1 whatever
        // its real length: for 120 it goes from -110 to -120.
        for (qreal p = 10; p < pull; p += 10) indicator.scrollUpdate(-p, 0, -10);
        indicator.scrollUpdate(-pull, 0, -1);
    }
};

}  // namespace

TEST_F(RefreshIndicatorTest, ReleaseShortOfTheTriggerSpringsBackWithoutRefreshing) {
    pullTo(91);
    EXPECT_EQ(indicator.pull(), 91);
    EXPECT_FALSE(indicator.armed());
    EXPECT_TRUE(indicator.pulsing());
    indicator.scrollEnd(0, 0);
    EXPECT_TRUE(indicator.springingBack());
    EXPECT_EQ(indicator.snapDurationMs(), 224);
    // The three steps add up to 232 ms, just past the 224 ms of the spring: still falling at 32,
    // below zero at 112, at rest at the end.
    clock.advance(32);
    EXPECT_GT(indicator.pull(), 0);
    EXPECT_LT(indicator.pull(), 91);
    clock.advance(80);
    EXPECT_LT(indicator.pull(), 0) << "the spring overshoots (nothing is drawn then)";
    EXPECT_FALSE(indicator.overlayVisible());
    clock.advance(120);
    EXPECT_EQ(indicator.pull(), 0);
    EXPECT_FALSE(indicator.pulsing()) << "idle again";
    EXPECT_EQ(refreshes, 0);
}

TEST_F(RefreshIndicatorTest, ReleaseAtTheTriggerRefreshesUntilFinished) {
    pullTo(120);
    EXPECT_TRUE(indicator.armed());
    indicator.scrollEnd(0, 0);
    // The clock has not moved since the release, so the request is raised within scrollEnd.
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(indicator.refreshing());
    EXPECT_EQ(indicator.dropLength(), 92) << "the drop jumps to the trigger distance";
    EXPECT_FALSE(indicator.armed());
    EXPECT_EQ(indicator.brandSize(), 40);

    // Pulls and releases during the refresh change nothing.
    pullTo(150);
    indicator.scrollEnd(0, 0);
    // Time alone does not end the refresh: no callback is set, so it lasts until finishRefresh.
    clock.advance(1000);
    EXPECT_EQ(indicator.dropLength(), 92);
    EXPECT_EQ(refreshes, 1);

    indicator.finishRefresh();
    EXPECT_FALSE(indicator.refreshing());
    EXPECT_EQ(indicator.pull(), 0) << "gone at once, no spring";
    EXPECT_FALSE(indicator.springingBack());
    EXPECT_FALSE(indicator.overlayVisible());
}

TEST_F(RefreshIndicatorTest, PullLimitsBrandAndLeavingTheTop) {
    pullTo(300);
    // The pull stops growing at 158, and progress stays at 1 although 158 / 92 is about 1.7.
    EXPECT_EQ(indicator.pull(), 158);
    EXPECT_EQ(indicator.progress(), 1);

    // A fresh controller, because the fixture's own still stands at its limit. Both share the
    // fixture's clock.
    RefreshIndicatorController small;
    small.setClock(clock);
    // 14 and 15 lie on either side of the point where the brand appears; the drop itself already
    // shows at 14.
    small.scrollUpdate(-14, 0, -14);
    EXPECT_TRUE(small.overlayVisible());
    EXPECT_FALSE(small.brandVisible());
    small.scrollUpdate(-15, 0, -1);
    EXPECT_TRUE(small.brandVisible());
    // The formula gives about 18.3 here, so 20 is the lower limit and not the computed size.
    EXPECT_EQ(small.brandSize(), 20) << "(9 + 11 * 15/92) * 1.7 is below 20";
    small.scrollUpdate(-15.3, 0, -0.3);
    EXPECT_EQ(small.pull(), 15) << "changes under 0.4 are not shown";

    // A horizontal list inside moves nothing; scrolling away from the top
    // springs the drop back.
    small.scrollUpdate(-60, 0, -45, false);
    EXPECT_EQ(small.pull(), 15);
    // A position above zero means the list has left its top, which starts the spring without any
    // scrollEnd.
    small.scrollUpdate(30, 0, 45);
    EXPECT_TRUE(small.springingBack());
    clock.advance(500);
    EXPECT_EQ(small.pull(), 0);
}

TEST_F(RefreshIndicatorTest, ACallbackEndsTheRefreshAlsoWhenItFails) {
    bool fail = false;
    int runs = 0;
    // The captures are reached through the closure object, so the closure and the locals it refers
    // to must live until the coroutine is done. Advancing the clock by the full 500 ms finishes
    // each run within the test.
    indicator.setOnRefresh([&]() -> QCoro::Task<void> {
        ++runs;
        auto waiting = sleepFor(clock, 500);
        co_await std::move(waiting);
        if (fail) throw std::runtime_error("offline");
    });
    pullTo(100);
    indicator.scrollEnd(0, 0);
    EXPECT_TRUE(indicator.refreshing());
    clock.advance(499);
    EXPECT_TRUE(indicator.refreshing());
    clock.advance(1);
    EXPECT_FALSE(indicator.refreshing());

    // Read only after the wait, so the second run throws at its end, not at its start. The second
    // pull counts only because the first refresh is over.
    fail = true;
    pullTo(100);
    indicator.scrollEnd(0, 0);
    clock.advance(500);
    EXPECT_FALSE(indicator.refreshing());
    EXPECT_EQ(indicator.pull(), 0);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(refreshes, 0) << "a C++ callback replaces the signal";
}

// Only the fractional part of the position matters: 1.8 and -0.2 both land on 0.8 and give the
// same colour.
TEST(AuroraColors, PaletteIsReadCyclically) {
    EXPECT_EQ(auroraColor(0).rgb(), QColor(0xFF6FB1F0).rgb());
    EXPECT_EQ(auroraColor(0.2).rgb(), QColor(0xFF7C6FF0).rgb());
    EXPECT_EQ(auroraColor(1.8).rgb(), QColor(0xFF5CCBB4).rgb());
    EXPECT_EQ(auroraColor(-0.2).rgb(), QColor(0xFF5CCBB4).rgb());
}

TEST(AuroraDrop, DrawsNothingBelowTwoAndTheCometOrGalaxyAbove) {
    const auto render = [](qreal pull, bool armed, bool refreshing) {
        AuroraDropItem drop;
        drop.setPull(pull);
        drop.setProgress(std::min(1.0, pull / 92));
        drop.setArmed(armed);
        drop.setRefreshing(refreshing);
        drop.setPhase(0.3);
        // 256 pixels high, which leaves room for the longest pull of 158.
        QImage image(360, 96 + 2 + 158, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        drop.paintDrop(p, image.size());
        // Painting has to end before the return, as the painter's destructor would run only after
        // the result is set up.
        p.end();
        return image;
    };
    const auto inked = [](const QImage& image, QRect area) {
        int n = 0;
        // QRect's bottom and right are the last pixels inside it, hence the <= in both loops.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) ++n;
        return n;
    };
    EXPECT_EQ(inked(render(1.5, false, false), QRect(0, 0, 360, 256)), 0);

    const QImage comet = render(60, false, false);
    // The area is 20 by 10 around x = 180, y = 60, where a pull of 60 ends; over 150 of its 200
    // pixels must be painted.
    EXPECT_GT(inked(comet, QRect(170, 55, 20, 10)), 150) << "the head at the tip";
    EXPECT_EQ(comet.pixelColor(180, 250).rgb(), qRgb(255, 255, 255)) << "nothing far below";

    const QImage galaxy = render(92, false, true);
    // The ring of radius 26 around the centre at y = 94.
    EXPECT_GT(inked(galaxy, QRect(180 + 24, 92, 4, 4)), 10);
    const QString shots = qEnvironmentVariable("QUILLO_SCREENSHOT_DIR");
    // The pictures are for looking at only; without the variable the test checks just the same.
    if (!shots.isEmpty()) {
        render(120, true, false).save(shots + "/refresh_armed.png");
        galaxy.save(shots + "/refresh_galaxy.png");
        comet.save(shots + "/refresh_comet.png");
    }
}

class RefreshIndicatorViewTest : public ViewTest {};

TEST_F(RefreshIndicatorViewTest, WrapsAListAndShowsTheDropWhilePulled) {
    show("widgets/common/QuilloRefreshIndicator.qml");
    ASSERT_NE(root, nullptr);
    auto* controller = root->property("controller").value<RefreshIndicatorController*>();
    // The cast yields null if the property is missing or of another type, and the test must stop
    // before using it.
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(shown("refreshDrop"));
    controller->scrollUpdate(-60, 0, -60);
    settle(50);
    EXPECT_TRUE(shown("refreshDrop"));
    EXPECT_TRUE(shown("refreshBrand"));
    // 60 is short of the trigger, so letting go must not start a refresh.
    controller->scrollEnd(0, 0);
    EXPECT_FALSE(controller->refreshing());
}
