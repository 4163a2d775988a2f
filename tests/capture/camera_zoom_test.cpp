// The camera's zoom arithmetic: the preset chips and their labels for a
// camera's range, the chip a level highlights, the slide and pinch zoom, the
// point a tap on the preview focuses, the recording badge's time, and the
// drain that keeps one zoom call in flight.

#include "await_task.h"
#include "core/capture/camera_zoom_drain.h"
#include "core/capture/camera_zoom_presets.h"
#include "fake_clock.h"
#include "platform/camera_backend.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QStringList labelsOf(const QList<CameraZoomPreset>& presets) {
    QStringList labels;
    for (const CameraZoomPreset& preset : presets) labels << preset.label;
    return labels;
}

QList<double> levelsOf(const QList<CameraZoomPreset>& presets) {
    QList<double> levels;
    for (const CameraZoomPreset& preset : presets) levels << preset.level;
    return levels;
}

}  // namespace

TEST(CameraZoomPresets, ChipsForACamerasRange) {
    struct Case {
        bool ultraWide;
        double min;
        double max;
        QStringList labels;
        QList<double> levels;
    };
    const Case cases[] = {
        {false, 1.0, 10.0, {"1x", "2", "3", "10"}, {1, 2, 3, 10}},
        {false, 1.0, 4.0, {"1x", "2", "3", "4"}, {1, 2, 3, 4}},
        {false, 1.0, 3.2, {"1x", "2", "3"}, {1, 2, 3}},
        {false, 1.0, 3.5, {"1x", "2", "3", "3.5"}, {1, 2, 3, 3.5}},
        // 3 is offered from 2.9 on, though the camera stops below it.
        {false, 1.0, 2.95, {"1x", "2", "3"}, {1, 2, 3}},
        {false, 0.6, 2.0, {"0.6", "1x", "2"}, {0.6, 1, 2}},
        // 1 lies within 0.15 of 0.9 and goes: one chip, so no row.
        {false, 0.9, 1.5, {"0.9"}, {0.9}},
        {true, 1.0, 8.0, {"0.5", "1x", "2", "3", "8"}, {0.5, 1, 2, 3, 8}},
        // The top is rounded to a tenth; near an offered level it is left out.
        {false, 1.0, 7.96, {"1x", "2", "3", "8"}, {1, 2, 3, 7.96}},
        {false, 1.0, 3.1, {"1x", "2", "3"}, {1, 2, 3}},
        {false, 1.0, 1.0, {"1x"}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " ultra-wide " << c.ultraWide);
        const QList<CameraZoomPreset> presets = buildCameraZoomPresets(c.ultraWide, c.max, c.min);
        EXPECT_EQ(labelsOf(presets), c.labels);
        const QList<double> levels = levelsOf(presets);
        ASSERT_EQ(levels.size(), c.levels.size());
        for (int i = 0; i < levels.size(); ++i) EXPECT_NEAR(levels[i], c.levels[i], 1e-9);
    }
}

TEST(CameraZoomPresets, Labels) {
    const std::pair<double, const char*> cases[] = {
        {1.0, "1x"},  {1.04, "1x"}, {0.96, "1x"}, {1.06, "1.1"}, {3.46, "3.5"}, {7.99, "8"},
        {0.5, "0.5"}, {2.5, "2.5"}, {10.0, "10"}, {2.0, "2"},    {0.6, "0.6"},  {12.34, "12.3"},
    };
    for (const auto& [level, label] : cases)
        EXPECT_EQ(formatCameraZoomPresetLabel(level), QString(label)) << level;
}

TEST(CameraZoomPresets, TheChipALevelHighlights) {
    const QList<CameraZoomPreset> presets = buildCameraZoomPresets(false, 3.0, 1.0);
    const std::pair<double, std::optional<int>> cases[] = {
        {1.15, 0}, {1.25, std::nullopt}, {2.1, 1}, {2.95, 2}, {3.3, std::nullopt}, {1.0, 0},
    };
    for (const auto& [level, index] : cases)
        EXPECT_EQ(closestCameraZoomPresetIndex(presets, level), index) << level;
    // Halfway between 0.5 and 1, the chip at exactly 1 wins the tie.
    const QList<CameraZoomPreset> wide = buildCameraZoomPresets(true, 2.0, 1.0);
    EXPECT_EQ(closestCameraZoomPresetIndex(wide, 0.75), std::nullopt);
    const QList<CameraZoomPreset> tie{{"0.8", 0.8}, {"1x", 1.0}};
    EXPECT_EQ(closestCameraZoomPresetIndex(tie, 0.9), 1);
    EXPECT_EQ(closestCameraZoomPresetIndex({}, 1.0), std::nullopt);
}

TEST(CameraZoomGestures, SlidingUpWhileRecording) {
    // Travel 400: a dead zone of 64, then a straight rise to the maximum.
    struct Case {
        double up;
        double travel;
        double base;
        double expected;
    };
    const Case cases[] = {
        {0, 400, 1.0, 1.0},    {63.9, 400, 1.0, 1.0}, {-200, 400, 2.0, 2.0},
        {400, 400, 1.0, 8.0},  {1000, 400, 1.0, 8.0}, {232, 400, 1.0, 4.5},
        {232, 400, 2.0, 5.0},  {400, 400, 9.0, 8.0},  // a base above the top is clamped
        {180, 100, 1.0, 8.0},                         // the travel is at least 180
        {700, 2000, 1.0, 8.0},                        // and at most 700
    };
    for (const Case& c : cases)
        EXPECT_NEAR(cameraZoomFromSlideOffset(c.up, c.travel, c.base, 1.0, 8.0), c.expected, 1e-9)
            << c.up << " over " << c.travel << " from " << c.base;
}

TEST(CameraZoomGestures, PinchIsDamped) {
    EXPECT_NEAR(cameraPinchZoomStep(1.0, 2.0, 1.0, 8.0), 1.38, 1e-9);
    EXPECT_NEAR(cameraPinchZoomStep(2.0, 0.5, 1.0, 8.0), 2.0 * (1 - 0.5 * 0.38), 1e-9);
    EXPECT_NEAR(cameraPinchZoomStep(7.0, 2.0, 1.0, 8.0), 8.0, 1e-9);
    EXPECT_NEAR(cameraPinchZoomStep(1.0, 0.2, 1.0, 8.0), 1.0, 1e-9);
}

TEST(CameraFocusPoint, TapsOnTheCoverFittedPreview) {
    // A 1280x720 preview taken upright (720 wide) on a 400x800 area: scale
    // 0.625, 25 px cut on either side.
    const QSizeF preview(1280, 720), area(400, 800);
    struct Case {
        QPointF tap;
        bool mirror;
        std::optional<QPointF> point;
    };
    const Case cases[] = {
        {{65, 200}, false, QPointF(0.2, 0.25)},
        {{65, 200}, true, QPointF(0.8, 0.25)},
        {{0, 0}, false, QPointF(25.0 / 450.0, 0)},
        {{-26, 10}, false, std::nullopt},
        {{10, -1}, false, std::nullopt},
        {{10, 801}, false, std::nullopt},
        // A tap on the left third of the screen lands on the right third
        // of a front camera's picture.
        {{100, 400}, true, QPointF(1 - 125.0 / 450.0, 0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tap.x() << "," << c.tap.y() << " mirror " << c.mirror);
        const std::optional<QPointF> point = previewTapToFocusPoint(c.tap, area, preview, c.mirror);
        ASSERT_EQ(point.has_value(), c.point.has_value());
        if (!point) continue;
        EXPECT_NEAR(point->x(), c.point->x(), 1e-9);
        EXPECT_NEAR(point->y(), c.point->y(), 1e-9);
    }
    // A wide area cuts the top and bottom instead.
    const std::optional<QPointF> wide =
        previewTapToFocusPoint({400, 0}, {800, 400}, {640, 480}, false);
    ASSERT_TRUE(wide.has_value());
    EXPECT_NEAR(wide->y(), (800.0 / 480.0 * 640.0 - 400.0) / 2.0 / (800.0 / 480.0) / 640.0, 1e-9);
    EXPECT_FALSE(previewTapToFocusPoint({1, 1}, {0, 0}, preview, false).has_value());
    EXPECT_FALSE(previewTapToFocusPoint({1, 1}, area, {0, 0}, false).has_value());
}

TEST(CameraBadge, RecordingTimeReadsMinutesAndSeconds) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "00:00"},     {999, "00:00"},     {59000, "00:59"},   {60000, "01:00"},
        {61999, "01:01"}, {3599000, "59:59"}, {3605000, "00:05"}, {-5, "00:00"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(formatCameraRecordingDuration(ms), QString(text)) << ms;
}

// ---- the drain -------------------------------------------------------------

namespace {

// A camera whose zoom calls take `callMs` on the fake clock and can refuse.
struct ZoomCamera {
    explicit ZoomCamera(FakeClock& clock) : clock(clock) {}
    QCoro::Task<void> send(double level) {
        calls << level;
        ++out;
        most = std::max(most, out);
        auto waiting = sleepFor(clock, callMs);
        co_await std::move(waiting);
        --out;
        if (refuse) throw CameraError("refused");
        level_ = level;
    }
    FakeClock& clock;
    int callMs = 40;
    bool refuse = false;
    QList<double> calls;
    int out = 0;
    int most = 0;
    double level_ = 1.0;
};

class CameraZoomDrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        drain.setSender([this](double level) { return camera.send(level); });
        drain.reset(1.0);
    }
    void runOut() {
        for (int i = 0; i < 200 && (drain.inFlight() || camera.out > 0); ++i) clock.advance(4);
        FakeClock::settle();
    }
    FakeClock clock;
    ZoomCamera camera{clock};
    CameraZoomDrain drain{clock};
};

}  // namespace

TEST_F(CameraZoomDrainTest, ABurstKeepsOneCallInFlightAndEndsAtTheLastLevel) {
    for (int i = 1; i <= 30; ++i) {
        drain.request(1.0 + i * 0.1, false);
        if (i % 7 == 0) clock.advance(10);
    }
    runOut();
    EXPECT_EQ(camera.most, 1);
    ASSERT_FALSE(camera.calls.isEmpty());
    EXPECT_LT(camera.calls.size(), 10) << "levels asked for meanwhile collapse";
    EXPECT_NEAR(camera.calls.last(), 4.0, 1e-9);
    EXPECT_NEAR(camera.level_, 4.0, 1e-9);
    EXPECT_NEAR(drain.applied(), 4.0, 1e-9);
    EXPECT_NEAR(drain.logical(), 4.0, 1e-9);
    EXPECT_FALSE(drain.inFlight());
}

TEST_F(CameraZoomDrainTest, TinyChangesAndTheConfirmedLevelAreNotSent) {
    drain.request(1.0005, false);
    drain.request(1.0, true);
    runOut();
    EXPECT_TRUE(camera.calls.isEmpty());
    drain.request(2.0, false);
    runOut();
    drain.request(2.0, false);
    drain.request(2.0, true);
    runOut();
    EXPECT_EQ(camera.calls, QList<double>{2.0});
}

TEST_F(CameraZoomDrainTest, AnImmediateLevelWaitsForTheCallInFlight) {
    drain.request(2.0, false);
    drain.request(3.0, true);
    EXPECT_EQ(camera.calls, QList<double>{2.0});
    runOut();
    EXPECT_EQ(camera.most, 1);
    ASSERT_FALSE(camera.calls.isEmpty());
    EXPECT_NEAR(camera.calls.last(), 3.0, 1e-9);
    EXPECT_NEAR(drain.applied(), 3.0, 1e-9);
}

TEST_F(CameraZoomDrainTest, ARefusedLevelIsNotAskedForAgainAndAgain) {
    camera.refuse = true;
    drain.request(2.0, false);
    runOut();
    clock.advance(1000);
    EXPECT_EQ(camera.calls, QList<double>{2.0});
    EXPECT_NEAR(drain.applied(), 1.0, 1e-9);
    // The next level asked for is sent; once the camera takes it, it holds.
    camera.refuse = false;
    drain.request(2.5, false);
    runOut();
    EXPECT_EQ(camera.calls, (QList<double>{2.0, 2.5}));
    EXPECT_NEAR(drain.applied(), 2.5, 1e-9);
}

TEST_F(CameraZoomDrainTest, WithoutACameraNothingIsSentAndANewCameraStartsAfresh) {
    drain.setSender({});
    drain.request(3.0, false);
    drain.request(3.0, true);
    runOut();
    EXPECT_TRUE(camera.calls.isEmpty());
    EXPECT_NEAR(drain.logical(), 3.0, 1e-9);
    // A call still out to the old camera no longer counts once a new one is set up.
    drain.setSender([this](double level) { return camera.send(level); });
    drain.request(2.0, false);
    EXPECT_TRUE(drain.inFlight());
    drain.reset(1.0);
    EXPECT_FALSE(drain.inFlight());
    runOut();
    EXPECT_NEAR(drain.applied(), 1.0, 1e-9) << "the old camera's answer changes nothing";
}
