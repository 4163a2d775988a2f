// The in-app camera over the file camera (ffmpeg sources standing in for a
// lens): what it shows when ready, recording, locked, zoomed, focused and
// failed, in both languages; a photo and a video on their way to the capture
// preview and back out as its result; the recording's limits; pause and
// resume; failures; overlapping set-ups. Offscreen here, and in a real window
// through real_window.sh.

#include "await_task.h"
#include "capture_pictures.h"
#include "chat_client_fixture.h"
#include "core/prefs/chat_prefs.h"
#include "core/shell/app_lifecycle.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "dev_server_view_fixture.h"
#include "platform/camera_backend.h"
#include "platform/file_camera_backend.h"
#include "platform/keep_awake.h"
#include "platform/video_player.h"
#include "root/app_root.h"
#include "screens/capture/media_capture_preview_screen.h"
#include "screens/capture/vantro_camera_screen.h"
#include "services/capture/capture_video_normalize.h"
#include "services/media/ffmpeg_process.h"
#include "services/upload/upload_video_prepare.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

FileCameraSpec fileCamera(CameraLensDirection lens, const QString& name, double maxZoom = 1.0,
                          QSize size = {320, 240}) {
    FileCameraSpec spec;
    spec.description = {name, lens, QStringLiteral("wide")};
    spec.source = QStringLiteral("testsrc2");
    spec.size = size;
    spec.fps = 15;
    spec.maxZoom = maxZoom;
    return spec;
}

// What ffprobe told about a clip. The defaults mean "not read": a size of 0x0 and a duration of -1
// match no expectation here, so a clip that cannot be probed fails the test with a readable value.
struct Probe {
    int width = 0;
    int height = 0;
    std::optional<int> rotation;
    qint64 durationMs = -1;
};

// Width and height are picked out of the JSON here, while rotation and duration go through the
// app's own readers, so the tests judge a clip as the app would.
Probe probe(const QString& path) {
    Probe out;
    const std::optional<QByteArray> json = awaitTask(readFfprobeJson(path));
    if (!json) return out;
    const QJsonObject root = QJsonDocument::fromJson(*json).object();
    for (const QJsonValue& value : root.value("streams").toArray()) {
        const QJsonObject stream = value.toObject();
        // An audio stream has no width or height. Without this check it would read as 0x0 and,
        // coming after the video stream, overwrite the real size.
        if (stream.value("codec_type").toString() != "video") continue;
        out.width = stream.value("width").toInt();
        out.height = stream.value("height").toInt();
    }
    out.rotation = videoRotationFromProbe(*json);
    out.durationMs = videoDurationFromProbe(*json).value_or(-1);
    return out;
}

// Gives bare file names, not paths, so a caller that opens one joins it with the folder again.
QStringList cameraFiles(const QString& folder) {
    return QDir(folder).entryList({"camera_*"}, QDir::Files);
}

// The file camera alone, without a screen.
class FileCameraTest : public ::testing::Test {
protected:
    // The temp folder is a setting outside the fixture, so it outlives the test. It points into
    // this test's own directory here, and TearDown has to clear it before that directory is
    // deleted.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        setUploadTempFolder(dir.filePath("tmp"));
        QDir(dir.path()).mkpath("tmp");
    }
    void TearDown() override { setUploadTempFolder({}); }
    QTemporaryDir dir;
    // Handed to the backend under test. Advancing it is what makes a recording longer, so clip
    // lengths do not depend on how fast the machine runs.
    FakeClock clock;
};

// Runs the real page stack over a client container whose camera, video player and keep-awake
// services are replaced. Tests act through clicks on named items or straight on the screen's
// model. Two kinds of time are in play: clock().advance moves the app's timers at once, while
// waitFor and settle let real time pass for ffmpeg, QML and coroutines.
class CameraScreenTest : public DevServerViewTest {
protected:
    void SetUp() override {
        // The base comes first because it provides the server whose address the client is built
        // with.
        DevServerViewTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("tmp"));
        tmp = dir.filePath("tmp");
        setUploadTempFolder(tmp);
        setDefaultUploadVideoQuality(UploadVideoQuality::hd);
        client = std::make_unique<ChatClient>(dir.filePath("home"), server->baseUrl());
        app = std::make_unique<AppRoot>(client->container);
        AppRoot::setInstance(app.get());
        // overrideWith is given a unique_ptr to the interface, so the concrete object is first
        // moved into a variable of that type. The same two steps recur for the keep-awake and the
        // camera backend.
        auto players = std::make_unique<RecordingVideoPlayerFactory>();
        std::unique_ptr<VideoPlayerFactory> playerFactory = std::move(players);
        client->container.overrideWith(videoPlayerFactoryProvider, std::move(playerFactory));
        auto recordingAwake = std::make_unique<RecordingKeepAwake>();
        // The raw pointer has to be taken before the moves below, which leave recordingAwake
        // empty.
        keepAwake = recordingAwake.get();
        std::unique_ptr<KeepAwake> awake = std::move(recordingAwake);
        client->container.overrideWith(keepAwakeProvider, std::move(awake));
        // The back camera's top of 4.0 yields the chips 1 to 4, while the front camera's 1.0
        // yields no zoom row. The back camera is the one that opens first, so a single flip
        // reaches the front one.
        useFileCameras({fileCamera(CameraLensDirection::back, "back-0", 4.0),
                        fileCamera(CameraLensDirection::front, "front-1")});
    }
    // Takes things down in the reverse order of SetUp: the view uses the app's models, and the app
    // was built on the client's container, so each goes before what it leans on.
    void TearDown() override {
        closeView();
        app.reset();
        client.reset();
        setUploadTempFolder(QString());
        ViewTest::TearDown();
    }

    // Replaces the whole backend, so failures, holds and controller lists set on the earlier one
    // are gone and files points at the new one. Call it while no camera page is open, and set
    // files->fail after it, not before.
    void useFileCameras(QList<FileCameraSpec> cameras) {
        auto backend = std::make_unique<FileCameraBackend>(client->clock, std::move(cameras));
        files = backend.get();
        std::unique_ptr<CameraBackend> base = std::move(backend);
        client->container.overrideWith(cameraBackendProvider, std::move(base));
    }
    void useRealCameras() {
        // There is no file camera to steer now, so a test must not touch files until it calls
        // useFileCameras again.
        files = nullptr;
        client->container.overrideWith(cameraBackendProvider, createQtCameraBackend());
    }

    AppNavigator& navigator() { return client->container.read(appNavigatorProvider); }
    AppToast& toast() { return client->container.read(appToastProvider); }
    FakeClock& clock() { return client->clock; }

    // Can be called again within a test to change language: the locale and size are set each time,
    // but the QML stack is loaded once and kept, so later pages open in the same window.
    void showStack(const QString& locale, QSize size = {480, 820}) {
        client->container.read(appLocalizationsProvider).setLocale(locale);
        // With a black ground, a preview that draws nothing stays black, which is what
        // expectPictureShown looks for.
        view->setColor(Qt::black);
        view->resize(size);
        if (!stackShown) {
            showText(
                "import QtQuick\nimport Quillo\n"
                "AppPageStack { selfFramedKinds: [\"VantroCameraScreen\", "
                "\"MediaCapturePreviewScreen\"] }\n",
                {{"navigator", QVariant::fromValue(&navigator())}});
            stackShown = true;
        }
        view->resize(size);
        settle(50);
        view->requestActivate();
    }
    // Opens the camera and waits until it shows a camera (or its error view).
    void open(const QString& locale = "en", bool expectReady = true) {
        // A fatal assertion in a helper only returns from that helper. Callers therefore wrap
        // open, showStack and holdShutter in ASSERT_NO_FATAL_FAILURE, or the test would go on with
        // no camera to talk to.
        ASSERT_NO_FATAL_FAILURE(showStack(locale));
        VantroCameraInput input;
        input.onGallery = [this] { ++galleryCalls; };
        // The task finishes only when the camera flow ends, so it is parked in the fixture while
        // the test works the page. outcome() collects it later.
        opening.emplace(openVantroCamera(&navigator(), std::move(input)));
        ASSERT_TRUE(waitFor([&] { return camera() != nullptr && shown("cameraScreen"); }));
        // Tests that hold or fail the set-up pass false, since hasCamera would not turn true for
        // them and the wait would run out.
        if (expectReady) {
            ASSERT_TRUE(waitFor([&] { return camera()->hasCamera(); }, 30000));
        }
        pageStackStill();
    }
    // Null whenever another page is on top, the capture preview included. Waits that span a page
    // change must check the pointer first; direct uses rely on the camera page being in front.
    VantroCameraScreenModel* camera() {
        if (navigator().top().page.kind != "VantroCameraScreen") return nullptr;
        return qobject_cast<VantroCameraScreenModel*>(navigator().modelFor(navigator().top().id));
    }
    MediaCapturePreviewScreenModel* preview() {
        if (navigator().top().page.kind != "MediaCapturePreviewScreen") return nullptr;
        return qobject_cast<MediaCapturePreviewScreenModel*>(
            navigator().modelFor(navigator().top().id));
    }
    bool waitPreview() {
        // Allows a minute, because a video has to be written out by ffmpeg before the preview can
        // open.
        return waitFor([&] { return preview() != nullptr; }, 60000);
    }
    // Waits until both pages have gone, then hands over what the opener receives; nullopt means
    // the camera was closed without a capture. The task is moved out, so this works once for each
    // open().
    std::optional<VantroCameraResult> outcome() {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(waitFor([&] { return camera() == nullptr && preview() == nullptr; }));
        return awaitTask(std::move(*opening));
    }
    // Holds the shutter down long enough to record, as the view does.
    void holdShutter() {
        // recordStart returns before the camera is recording, hence the wait. Tests then build up
        // the recording's length with clock().advance, to the millisecond.
        camera()->recordStart();
        ASSERT_TRUE(waitFor([&] { return camera()->recording(); }));
    }
    // Every camera opened so far is closed (or already gone).
    bool allClosed() const {
        // A QPointer turns null when its controller is deleted, so both a deleted and a merely
        // disposed controller count as closed. Only controllers of the current backend are looked
        // at.
        for (const QPointer<FileCameraController>& c : files->controllers)
            if (c && !c->isDisposed()) return false;
        return true;
    }
    // English screenshots carry no language mark; Hungarian ones end in _hu.
    QString suffix(const QString& locale) const { return locale == "hu" ? "_hu.png" : ".png"; }
    // The middle of the preview is drawn by the camera, not left black.
    void expectPictureShown(const QImage& shot) {
        // The software scene graph draws no video frames; the real window does.
        if (qEnvironmentVariable("QT_QUICK_BACKEND") == "software") return;
        // Sampled halfway across and a third of the way down. Pure black sums to 0, and a dark
        // grey of 20 in each channel sums to 60, which still fails; the picture has to be brighter
        // than that.
        const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 3);
        EXPECT_GT(middle.red() + middle.green() + middle.blue(), 60)
            << "the preview is black: " << middle.name().toStdString();
    }

    QTemporaryDir dir;
    QString tmp;
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<AppRoot> app;
    // Not owned: the container holds the backend. Null while the platform's own cameras are in
    // use.
    FileCameraBackend* files = nullptr;
    // Not owned either; valid until the client is reset in TearDown.
    RecordingKeepAwake* keepAwake = nullptr;
    // Empty until the first open(). Each further open() replaces the task, so the one before
    // should have been collected by then.
    std::optional<QCoro::Task<std::optional<VantroCameraResult>>> opening;
    bool stackShown = false;
    int galleryCalls = 0;
};

}  // namespace

// ---- the file camera -------------------------------------------------------

TEST(FileCameraSpecs, CamerasFromText) {
    // The text holds three usable cameras among pieces to be dropped: an unknown lens (sideways),
    // a lens with no source (back:) and empty pieces between semicolons. Spaces around a piece are
    // trimmed, but the one inside "/clips/a b.mp4" has to survive.
    const QList<FileCameraSpec> cameras = FileCameraBackend::parseCameras(
        " back:testsrc2 ; front:smptebars:3.5;sideways:x;external:/clips/a b.mp4:0.5;back:;;");
    ASSERT_EQ(cameras.size(), 3);
    EXPECT_EQ(cameras[0].description.lensDirection, CameraLensDirection::back);
    EXPECT_EQ(cameras[0].source, "testsrc2");
    // No third field was given, so the top zoom falls back to 1.0.
    EXPECT_DOUBLE_EQ(cameras[0].maxZoom, 1.0);
    EXPECT_EQ(cameras[1].description.lensDirection, CameraLensDirection::front);
    EXPECT_EQ(cameras[1].source, "smptebars");
    EXPECT_DOUBLE_EQ(cameras[1].maxZoom, 3.5);
    EXPECT_EQ(cameras[2].description.lensDirection, CameraLensDirection::external);
    EXPECT_EQ(cameras[2].source, "/clips/a b.mp4");
    EXPECT_DOUBLE_EQ(cameras[2].maxZoom, 1.0) << "a top below 1 is no zoom range";
    QStringList names;
    for (const FileCameraSpec& spec : cameras) names << spec.description.name;
    // Equal names would collapse in the set and make it smaller than 3.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 3) << "names tell cameras apart";
    EXPECT_TRUE(FileCameraBackend::parseCameras("").isEmpty());
}

TEST_F(FileCameraTest, APhotoIsTheFrameOnShow) {
    FileCameraSpec spec = fileCamera(CameraLensDirection::back, "blue", 1.0, {320, 240});
    // One flat colour makes the middle pixel predictable whichever frame is caught, with near()
    // absorbing small coding losses.
    spec.source = "color=c=0x2050d0";
    FileCameraBackend backend(clock, {spec});
    std::unique_ptr<CameraController> camera = backend.createController(spec.description, true);
    awaitTask(camera->initialize());
    EXPECT_EQ(camera->previewSize(), QSize(320, 240));
    const QString path = awaitTask(camera->takePicture());
    EXPECT_TRUE(path.startsWith(dir.filePath("tmp")));
    QImage photo(path);
    ASSERT_EQ(photo.size(), QSize(320, 240));
    EXPECT_TRUE(capture_pictures::near(photo.pixelColor(160, 120), QColor(0x20, 0x50, 0xd0)))
        << photo.pixelColor(160, 120).name().toStdString();
    awaitTask(camera->dispose());
    EXPECT_FALSE(camera->isInitialized());
    // The controller object outlives its dispose(), so a late call must end in a CameraError
    // rather than in a picture.
    awaitFailure<CameraError>(camera->takePicture());
}

TEST_F(FileCameraTest, ASourceWithoutFramesFailsToOpen) {
    FileCameraSpec spec = fileCamera(CameraLensDirection::back, "gone");
    // Creating the controller succeeds even with a missing source; the failure comes out of
    // initialize(), where the screen can catch it.
    spec.source = dir.filePath("missing.mp4");
    FileCameraBackend backend(clock, {spec});
    std::unique_ptr<CameraController> camera = backend.createController(spec.description, true);
    awaitFailure<CameraError>(camera->initialize());
    EXPECT_FALSE(camera->isInitialized());
}

// Follows one clip through the camera and then through normalizeCapturedVideo, for an untagged
// recording and for two that are stored turned. Whatever the turn, the result must be 320x240 and
// show the source's picture the right way up.
TEST_F(FileCameraTest, ARecordingIsAsLongAsItRanAndComesOutUprightWhenTagged) {
    for (const int turn : {0, 90, 270}) {
        SCOPED_TRACE(turn);
        FileCameraSpec spec = fileCamera(CameraLensDirection::back, "b", 1.0, {320, 240});
        spec.recordingTurn = turn;
        FileCameraBackend backend(clock, {spec});
        std::unique_ptr<CameraController> camera = backend.createController(spec.description, true);
        awaitTask(camera->initialize());
        awaitTask(camera->prepareForVideoRecording());
        awaitTask(camera->startVideoRecording());
        EXPECT_TRUE(camera->isRecordingVideo());
        // This sets the clip's length, however long the test really takes. At 15 frames a second a
        // frame lasts about 67 ms, so the tolerance of 150 ms below is a little over two frames.
        clock.advance(1700);
        // The task is kept instead of awaited at once, so that the state between the request to
        // stop and the finished file can be checked.
        QCoro::Task<QString> stopping = camera->stopVideoRecording();
        // Stopped at once, but the file is whole only when the stop completes.
        EXPECT_FALSE(camera->isRecordingVideo());
        EXPECT_TRUE(camera->isFinishingRecording());
        const QString path = awaitTask(std::move(stopping));
        EXPECT_FALSE(camera->isFinishingRecording());
        EXPECT_EQ(*backend.recordings, QStringList{path});
        const Probe recorded = probe(path);
        EXPECT_NEAR(double(recorded.durationMs), 1700.0, 150.0);
        if (turn == 0) {
            EXPECT_EQ(QSize(recorded.width, recorded.height), QSize(320, 240));
            EXPECT_FALSE(recorded.rotation.has_value());
        } else {
            // Stored on its side, tagged for players to stand it up.
            EXPECT_EQ(QSize(recorded.width, recorded.height), QSize(240, 320));
            EXPECT_TRUE(recorded.rotation.has_value());
        }
        // Reads the stored clip and makes one whose pixels are already upright: for a turn of 90,
        // 240x320 with a tag becomes 320x240 without one.
        const QString upright = awaitTask(normalizeCapturedVideo(path, std::nullopt));
        const Probe made = probe(upright);
        EXPECT_EQ(QSize(made.width, made.height), QSize(320, 240));
        // A missing rotation and a rotation of 0 both mean that a player has nothing to turn.
        EXPECT_FALSE(made.rotation.value_or(0) != 0);
        EXPECT_NEAR(double(made.durationMs), 1700.0, 150.0);
        // The same picture as the source shows, not turned.
        const std::optional<QByteArray> frame =
            awaitTask(videoThumbnailAtMs(upright, 0, true, 320));
        ASSERT_TRUE(frame.has_value());
        const QImage got = QImage::fromData(*frame);
        QProcess ffmpeg;
        const QString want = dir.filePath(QString("want_%1.png").arg(turn));
        // Draws the first frame of the same pattern, at the same size and rate as the camera, as
        // the reference. The ffmpeg program has to be on the path.
        ffmpeg.start("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                "testsrc2=size=320x240:rate=15", "-frames:v", "1", want});
        ASSERT_TRUE(ffmpeg.waitForFinished(30000));
        const QImage source(want);
        // Also guards the loop below, which reads both pictures at the same coordinates. If ffmpeg
        // wrote nothing, source is empty and the test stops here.
        ASSERT_EQ(got.size(), source.size());
        double diff = 0;
        // Samples every eighth pixel both ways: 40 columns by 30 rows, 1200 points. The sum is
        // divided by that count, giving a mean grey difference on a scale of 0 to 255, where 25
        // leaves room for video compression.
        for (int y = 0; y < source.height(); y += 8)
            for (int x = 0; x < source.width(); x += 8)
                diff += std::abs(qGray(got.pixel(x, y)) - qGray(source.pixel(x, y)));
        diff /= (source.width() / 8) * (source.height() / 8);
        EXPECT_LT(diff, 25.0) << "the picture differs from the source's";
        awaitTask(camera->dispose());
    }
}

// ---- the screen: what it shows ---------------------------------------------

TEST_F(CameraScreenTest, ReadyShowsTheCameraAndItsControls) {
    // Both languages run in one window over one backend, so each round must close its camera and
    // collect its outcome before the next opens.
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        ASSERT_NO_FATAL_FAILURE(open(locale));
        for (const char* name : {"cameraShutter", "cameraClose", "cameraFlash", "cameraGallery",
                                 "cameraFlip", "cameraZoomPresets"})
            EXPECT_TRUE(shown(name)) << name;
        EXPECT_FALSE(shown("cameraRecordingBadge"));
        EXPECT_FALSE(shown("cameraErrorView"));
        EXPECT_FALSE(shown("cameraLoading"));
        for (const char* chip :
             {"cameraZoomChip_1x", "cameraZoomChip_2", "cameraZoomChip_3", "cameraZoomChip_4"})
            EXPECT_TRUE(shown(chip)) << chip;
        // An index into the row of chips, not a zoom level: 0 is the 1x chip.
        EXPECT_EQ(camera()->selectedPreset(), 0);
        EXPECT_TRUE(item("cameraFlip")->isEnabled());
        EXPECT_EQ(item("cameraFlash")->property("iconName").toString(), "flash_off");
        EXPECT_EQ(item("cameraGallery")->property("tooltip").toString(),
                  locale == "hu" ? "Galéria" : "Gallery");
        // The frames reach the view.
        ASSERT_TRUE(waitFor([&] {
            auto* c = qobject_cast<FileCameraController*>(camera()->controller());
            // More than two frames shows that the stream keeps running, not just that a first
            // picture arrived.
            return c && c->framesShown() > 2;
        }));
        settle(100);
        expectPictureShown(grab("camera_ready" + suffix(locale)));
        // Taken before the click and held as a QPointer, because closing may delete the controller
        // altogether.
        const QPointer<FileCameraController> lens = files->last();
        click("cameraClose");
        EXPECT_FALSE(outcome().has_value());
        EXPECT_TRUE(!lens || lens->isDisposed()) << "closing lets the camera go";
    }
}

TEST_F(CameraScreenTest, OneCameraCannotFlipAndAFrontCameraHasNoFlash) {
    // Swaps the pair from SetUp for a lone front camera, before the screen asks for the list.
    useFileCameras({fileCamera(CameraLensDirection::front, "front-only")});
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_FALSE(item("cameraFlip")->isEnabled());
    EXPECT_FALSE(shown("cameraFlash"));
    EXPECT_TRUE(camera()->mirror());
    EXPECT_FALSE(shown("cameraZoomPresets")) << "one preset: no row";
    click("cameraFlip");
    // The new backend has made one controller, for opening; a second would mean the disabled
    // button still started a set-up.
    EXPECT_EQ(files->controllers.size(), 1);
}

TEST_F(CameraScreenTest, FlashCyclesAndFlipOpensTheOtherLens) {
    ASSERT_NO_FATAL_FAILURE(open());
    const QPointer<FileCameraController> back =
        qobject_cast<FileCameraController*>(camera()->controller());
    // The screen starts with the flash off, so three clicks go auto, on and back to off.
    const QStringList icons{"flash_auto", "flash_on", "flash_off"};
    for (const QString& icon : icons) {
        click("cameraFlash");
        ASSERT_TRUE(waitFor([&] { return item("cameraFlash")->property("iconName") == icon; }));
    }
    // From off the next mode would be auto. The camera refuses it, so the icon has to stay where
    // it was.
    files->fail.flash = true;
    click("cameraFlash");
    // The right outcome is that nothing changes, which gives no event to wait for; a short pause
    // lets a wrong change show itself.
    settle(50);
    EXPECT_EQ(item("cameraFlash")->property("iconName").toString(), "flash_off")
        << "a refused mode is not shown";
    files->fail.flash = false;
    // The refused click must not have moved the cycle on: the next mode is auto again, not on.
    click("cameraFlash");
    ASSERT_TRUE(waitFor([&] { return item("cameraFlash")->property("iconName") == "flash_auto"; }));

    click("cameraFlip");
    // hasCamera alone could still be answered by the lens that is on its way out, so the new
    // lens's direction is checked with it.
    ASSERT_TRUE(waitFor([&] {
        return camera()->hasCamera() &&
               camera()->controller()->description().lensDirection == CameraLensDirection::front;
    }));
    EXPECT_TRUE(!back || back->isDisposed());
    EXPECT_FALSE(shown("cameraFlash"));
    click("cameraFlip");
    ASSERT_TRUE(waitFor([&] {
        return camera()->hasCamera() && camera()->controller()->description().name == "back-0";
    }));
    // It stood at auto before the two flips, so off here shows a reset and not a remembered mode.
    EXPECT_EQ(item("cameraFlash")->property("iconName").toString(), "flash_off")
        << "each set-up starts with the flash off";
}

TEST_F(CameraScreenTest, ZoomChipsPinchAndTheHighlight) {
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        ASSERT_NO_FATAL_FAILURE(open(locale));
        auto* lens = qobject_cast<FileCameraController*>(camera()->controller());
        click("cameraZoomChip_3");
        ASSERT_TRUE(waitFor([&] { return std::abs(lens->zoom() - 3.0) < 1e-9; }));
        EXPECT_NEAR(camera()->logicalZoom(), 3.0, 1e-9);
        // The zoom level moves at once, but the chip's highlight changes only after the level has
        // been still for kPresetSettleMs on the app's clock.
        EXPECT_EQ(camera()->selectedPreset(), 0) << "the highlight waits for the level to settle";
        clock().advance(VantroCameraScreenModel::kPresetSettleMs);
        // Index 2 is the third chip, the one for 3x.
        EXPECT_EQ(camera()->selectedPreset(), 2);
        settle(200);
        grab("camera_zoom_chips" + suffix(locale));
        // A pinch to twice the distance: 38 % more.
        camera()->pointerDown();
        // A pinch takes two fingers, hence two presses before it starts and two releases after it.
        camera()->pointerDown();
        camera()->pinchStart();
        // From 3.0, 38 % more would be about 4.14, past this camera's top of 4.0, so the level has
        // to stop there.
        camera()->pinchUpdate(2.0);
        ASSERT_TRUE(waitFor([&] { return std::abs(lens->zoom() - 4.0) < 1e-9; }));
        EXPECT_NEAR(camera()->logicalZoom(), 4.0, 1e-9) << "clamped at the camera's top";
        camera()->pointerUp();
        camera()->pointerUp();
        click("cameraClose");
        outcome();
    }
}

TEST_F(CameraScreenTest, AChipAboveTheCamerasTopZoomsToTheTop) {
    // With a top of 2.95 the 3x chip is still offered, though the camera cannot quite reach it.
    // Tapping it must ask for 2.95, not for a level out of range.
    useFileCameras({fileCamera(CameraLensDirection::back, "b", 2.95)});
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(shown("cameraZoomChip_3"));
    click("cameraZoomChip_3");
    auto* lens = qobject_cast<FileCameraController*>(camera()->controller());
    ASSERT_TRUE(waitFor([&] { return std::abs(lens->zoom() - 2.95) < 1e-9; }));
}

TEST_F(CameraScreenTest, ZoomBoundsThatCannotBeReadLeaveOneX) {
    // Set before opening, because the bounds are read during set-up. The failure must not cost the
    // user the camera: it opens, with the range narrowed to 1.0.
    files->fail.zoomBounds = true;
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_DOUBLE_EQ(camera()->minZoom(), 1.0);
    EXPECT_DOUBLE_EQ(camera()->maxZoom(), 1.0);
    EXPECT_FALSE(shown("cameraZoomPresets"));
}

TEST_F(CameraScreenTest, ATapFocusesAndTheRingGoesAfterTwoSeconds) {
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        ASSERT_NO_FATAL_FAILURE(open(locale));
        auto* lens = qobject_cast<FileCameraController*>(camera()->controller());
        QQuickItem* area = item("cameraPreviewArea");
        // Off centre both ways, so a ring that ignores the tap and sits in the middle would be
        // noticed.
        const QPointF at(area->width() * 0.3, area->height() * 0.4);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, area->mapToScene(at).toPoint());
        ASSERT_TRUE(waitFor([&] { return shown("cameraFocusRing"); }));
        EXPECT_TRUE(lens->focusPoint().has_value());
        QQuickItem* ring = item("cameraFocusRing");
        // x and y give the ring's top left corner, so half its size is added to get the centre.
        // The pixel of tolerance covers the rounding of the click to whole pixels.
        EXPECT_NEAR(ring->x() + ring->width() / 2, at.x(), 1.0);
        EXPECT_NEAR(ring->y() + ring->height() / 2, at.y(), 1.0);
        settle(400);
        grab("camera_focus_ring" + suffix(locale));
        // A second tap starts a new ring; the two seconds count from it.
        clock().advance(1500);
        // The serial tells a new ring from the one still showing, since the ring is visible before
        // and after the second tap.
        const int serial = camera()->focusSerial();
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          area->mapToScene(QPointF(100, 100)).toPoint());
        ASSERT_TRUE(waitFor([&] { return camera()->focusSerial() == serial + 1; }));
        // On the clock, the first tap is at 0 and the second at 1500. Now, at 3000, the first
        // tap's two seconds are over but the ring must still show; at 3500 the second tap's run
        // out and it goes.
        clock().advance(1500);
        EXPECT_TRUE(shown("cameraFocusRing"));
        clock().advance(500);
        EXPECT_FALSE(shown("cameraFocusRing"));
        // The ring goes with the timer, but the camera's return to auto focus is a separate
        // request that may finish later, hence the wait.
        ASSERT_TRUE(waitFor([&] { return !lens->focusPoint().has_value(); }))
            << "auto focus is back";
        click("cameraClose");
        outcome();
    }
}

// ---- photos ----------------------------------------------------------------

TEST_F(CameraScreenTest, AClickTakesAPhotoThatThePreviewSends) {
    ASSERT_NO_FATAL_FAILURE(open());
    click("cameraShutter");
    ASSERT_TRUE(waitPreview());
    EXPECT_FALSE(preview()->isVideo());
    // The picture the preview shows is read from disk, so its size is checked as it left the
    // capture and not as it was scaled on screen.
    const QString shownPath = preview()->imagePath();
    QImage photo(shownPath);
    EXPECT_EQ(photo.size(), QSize(320, 240)) << "a desktop frame stays as it stands";
    EXPECT_TRUE(allClosed()) << "the camera is let go while the preview shows";
    pageStackStill();
    click("previewSend");
    const std::optional<VantroCameraResult> result = outcome();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->isVideo);
    // Both pages are gone by now, and the file must still be there for whoever opened the camera.
    EXPECT_TRUE(QFileInfo::exists(result->path));
    EXPECT_TRUE(QRegularExpression("^capture_\\d+\\.jpg$").match(result->name).hasMatch())
        << result->name.toStdString();
}

TEST_F(CameraScreenTest, APhotoWithAnExifTurnReachesThePreviewUpright) {
    // Without exiftool the tagged fixture cannot be relied on, so the test is skipped rather than
    // failed.
    if (!capture_pictures::haveExiftool()) GTEST_SKIP() << "exiftool is missing";
    // Taller than wide, so a picture left lying on its side already differs in size. storedFor
    // gives the pixels as a camera would store them under orientation 6, and the tag is written
    // along with them.
    const QImage upright = capture_pictures::quadrants(240, 320);
    const QString fixture = capture_pictures::writeJpeg(dir.filePath("turned.jpg"),
                                                        capture_pictures::storedFor(upright, 6), 6);
    FileCameraSpec spec = fileCamera(CameraLensDirection::back, "b");
    // The camera hands over this file as its photo instead of grabbing a frame.
    spec.photoFixture = fixture;
    useFileCameras({spec});
    ASSERT_NO_FATAL_FAILURE(open());
    click("cameraShutter");
    ASSERT_TRUE(waitPreview());
    QImageReader reader(preview()->imagePath());
    // Reads the raw pixels and ignores a tag. With the transform on, a picture that was still only
    // tagged would also look upright and the test would prove nothing.
    reader.setAutoTransform(false);
    capture_pictures::expectLooksLike(reader.read(), upright);
}

TEST_F(CameraScreenTest, LeavingThePreviewReopensTheSameLens) {
    ASSERT_NO_FATAL_FAILURE(open());
    // Moves off the lens that opens by default; otherwise reopening the default would pass for
    // reopening the same one.
    click("cameraFlip");
    ASSERT_TRUE(waitFor([&] {
        return camera()->hasCamera() &&
               camera()->controller()->description().lensDirection == CameraLensDirection::front;
    }));
    click("cameraShutter");
    ASSERT_TRUE(waitPreview());
    pageStackStill();
    click("previewBack");
    ASSERT_TRUE(waitFor([&] { return camera() && camera()->hasCamera(); }, 30000));
    EXPECT_EQ(camera()->controller()->description().lensDirection, CameraLensDirection::front);
    EXPECT_NEAR(camera()->logicalZoom(), 1.0, 1e-9);
}

TEST_F(CameraScreenTest, AFailingCaptureToastsAndReopens) {
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        ASSERT_NO_FATAL_FAILURE(open(locale));
        files->fail.takePicture = true;
        // Counted before the shutter, so that exactly one more controller afterwards means the
        // camera was reopened once.
        const int made = files->controllers.size();
        click("cameraShutter");
        ASSERT_TRUE(waitFor([&] { return toast().isVisible(); }));
        EXPECT_EQ(toast().text(),
                  locale == "hu" ? "Nem sikerült fotót készíteni" : "Could not take photo");
        EXPECT_EQ(toast().kind(), AppToast::Error);
        ASSERT_TRUE(waitFor([&] {
            return camera()->hasCamera() && !camera()->takingPhoto() &&
                   files->controllers.size() == made + 1;
        }));
        EXPECT_EQ(preview(), nullptr);
        // Both language rounds share this backend, so the failure is cleared before the next one.
        files->fail.takePicture = false;
        click("cameraClose");
        outcome();
        // A toast left showing would satisfy the next round's wait before its own failure had
        // happened.
        toast().hide();
    }
}

// ---- videos ----------------------------------------------------------------

TEST_F(CameraScreenTest, HoldRecordsASlideLocksAndAClickStops) {
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        const bool hu = locale == "hu";
        ASSERT_NO_FATAL_FAILURE(open(locale));
        ASSERT_NO_FATAL_FAILURE(holdShutter());
        EXPECT_TRUE(keepAwake->isEnabled());
        EXPECT_TRUE(shown("cameraRecordingBadge"));
        EXPECT_FALSE(shown("cameraZoomPresets")) << "the chips step aside while recording";
        EXPECT_FALSE(item("cameraClose")->isEnabled());
        EXPECT_FALSE(item("cameraGallery")->isEnabled());
        EXPECT_FALSE(item("cameraFlip")->isEnabled());
        clock().advance(1000);
        EXPECT_EQ(textOf("cameraRecordingTime"), "00:01");
        settle(200);
        grab("camera_recording" + suffix(locale));
        // Sliding right: the lock button brightens, and at 72 px it locks.
        camera()->recordMove(36, 0);
        // 36 of the 72 px is half the way to the lock, so the button has gained half of the 0.65
        // it can gain: 0.35 + 0.325 = 0.675.
        EXPECT_NEAR(camera()->lockOpacity(), 0.35 + 0.65 * 0.5, 1e-9);
        // 300 px upwards would zoom far in on a plain hold. The same move reaches the lock
        // distance, and locking takes precedence.
        camera()->recordMove(72, -300);
        EXPECT_TRUE(camera()->locked());
        EXPECT_NEAR(camera()->logicalZoom(), 1.0, 1e-9) << "the locking move zooms nothing";
        EXPECT_EQ(textOf("cameraRecordingTime"), hu ? "Zárolva 00:01" : "Locked 00:01");
        // The finger goes up: the recording goes on, hands-free.
        camera()->recordEnd();
        // Brings the recording to 1000 + 600 = 1600 ms, the length checked at the end.
        clock().advance(600);
        EXPECT_TRUE(camera()->recording());
        EXPECT_TRUE(shown("cameraShutterStop"));
        settle(200);
        grab("camera_locked" + suffix(locale));
        // With the recording locked, a click on the shutter stops it instead of taking a photo.
        click("cameraShutter");
        ASSERT_TRUE(waitPreview());
        EXPECT_FALSE(keepAwake->isEnabled());
        EXPECT_TRUE(preview()->isVideo());
        pageStackStill();
        click("previewSend");
        const std::optional<VantroCameraResult> result = outcome();
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->isVideo);
        EXPECT_TRUE(QRegularExpression("^capture_\\d+\\.mp4$").match(result->name).hasMatch());
        // The expected length is 1600 - 120 = 1480 ms, give or take 200.
        EXPECT_NEAR(double(probe(result->path).durationMs), 1600.0 - 120.0, 200.0)
            << "held 1.6 s; the preview cuts the first 120 ms of a camera video";
    }
}

TEST_F(CameraScreenTest, ARecordingKeepsItsOrientationLockUntilItEnds) {
    ASSERT_NO_FATAL_FAILURE(open("en"));
    // A QPointer, because the preview makes the screen let this camera go while the test is still
    // asking about its lock.
    const QPointer<FileCameraController> lens =
        qobject_cast<FileCameraController*>(camera()->controller());
    ASSERT_TRUE(lens);
    EXPECT_FALSE(lens->lockedCaptureOrientation().has_value()) << "nothing locked while ready";
    ASSERT_NO_FATAL_FAILURE(holdShutter());
    const auto lockedTo = [&] {
        // A controller that has been deleted counts as unlocked, which is how the lock may end
        // below.
        return lens ? lens->lockedCaptureOrientation() : std::optional<DeviceOrientation>();
    };
    ASSERT_TRUE(waitFor([&] { return lockedTo() == DeviceOrientation::portraitUp; }));
    // The camera lets go of the lock mid-recording (as a turned device can):
    // the screen takes it again, for the orientation the recording began in.
    awaitTask(lens->unlockCaptureOrientation());
    ASSERT_TRUE(waitFor([&] { return lockedTo() == DeviceOrientation::portraitUp; }));
    // Long enough for the clip to be kept, so that the release leads to the preview and not to a
    // discard.
    clock().advance(1500);
    camera()->recordEnd();
    // The lock ends with the recording (or with the camera, released for the
    // preview).
    ASSERT_TRUE(waitFor([&] { return !lockedTo().has_value(); }));
    ASSERT_TRUE(waitPreview());
}

TEST_F(CameraScreenTest, SlidingUpWhileHoldingZooms) {
    ASSERT_NO_FATAL_FAILURE(open());
    auto* lens = qobject_cast<FileCameraController*>(camera()->controller());
    camera()->previewLaidOut(480, 1000);  // a travel of 300
    ASSERT_NO_FATAL_FAILURE(holdShutter());
    // A short slide changes nothing, and no zoom request reaches the camera at all, which
    // zoomCalls shows.
    camera()->recordMove(0, -40);
    EXPECT_NEAR(camera()->logicalZoom(), 1.0, 1e-9) << "inside the dead zone";
    EXPECT_TRUE(files->zoomCalls.isEmpty());
    // The full travel of 300 upwards goes from 1x to the camera's top of 4.0. The 10 px sideways
    // are well short of the 72 that would lock.
    camera()->recordMove(10, -300);
    ASSERT_TRUE(waitFor([&] { return std::abs(lens->zoom() - 4.0) < 1e-9; }));
    // Below the starting point the level stops at 1.0 and goes no lower.
    camera()->recordMove(10, 50);
    ASSERT_TRUE(waitFor([&] { return std::abs(lens->zoom() - 1.0) < 1e-9; }));
    camera()->recordEnd();
}

TEST_F(CameraScreenTest, ATooShortRecordingIsDiscardedWithItsFile) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(holdShutter());
    // Still too short to keep, by the app's clock; the next line ends the hold at exactly that
    // length.
    clock().advance(399);
    camera()->recordEnd();
    EXPECT_FALSE(camera()->recording());
    // The camera still writes the short clip; the screen deletes it once whole.
    ASSERT_TRUE(waitFor([&] {
        // Two sides have to finish: the camera writing the clip, and the screen deleting it.
        // Looking at the files any earlier could catch one half done.
        return !camera()->discardingRecording() && !files->last()->isFinishingRecording();
    }));
    // The backend remembers the path even after the file has gone, so the two checks together show
    // that a clip was made and then removed.
    ASSERT_EQ(files->recordings->size(), 1);
    EXPECT_FALSE(QFileInfo::exists(files->recordings->first()));
    EXPECT_EQ(preview(), nullptr);
    EXPECT_TRUE(cameraFiles(tmp).isEmpty()) << cameraFiles(tmp).join(",").toStdString();
    EXPECT_TRUE(camera()->hasCamera());
    EXPECT_FALSE(keepAwake->isEnabled());
}

TEST_F(CameraScreenTest, APressReleasedBeforeTheRecordingBeganRecordsNothing) {
    ASSERT_NO_FATAL_FAILURE(open());
    // Parks the camera inside its start step, which makes the otherwise chancy order certain: the
    // release comes while the start is still under way.
    files->hold(FileCameraStep::startRecording);
    camera()->recordStart();
    ASSERT_TRUE(waitFor([&] { return files->waitingAt(FileCameraStep::startRecording) == 1; }));
    camera()->recordEnd();
    // The camera gets going only now, well after the finger went up.
    clock().advance(2000);
    files->release(FileCameraStep::startRecording);
    // The recording the camera began is stopped, cut and deleted at once.
    ASSERT_TRUE(waitFor(
        [&] { return files->recordings->size() == 1 && !camera()->discardingRecording(); }));
    EXPECT_FALSE(QFileInfo::exists(files->recordings->first()));
    EXPECT_FALSE(files->last()->isRecordingVideo());
    EXPECT_FALSE(camera()->recording());
    EXPECT_EQ(preview(), nullptr);
    EXPECT_FALSE(keepAwake->isEnabled());
    EXPECT_TRUE(cameraFiles(tmp).isEmpty()) << cameraFiles(tmp).join(",").toStdString();
    // The next click is a photo again.
    click("cameraShutter");
    ASSERT_TRUE(waitPreview());
    EXPECT_FALSE(preview()->isVideo());
}

TEST_F(CameraScreenTest, ARecordingLeftRunningStopsAtTheLimit) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(holdShutter());
    // 80 px is past the lock distance of 72, so lifting the finger on the next line leaves the
    // recording running.
    camera()->recordMove(80, 0);
    camera()->recordEnd();
    // Jumps to one millisecond before the limit, where it must still record; the next millisecond
    // stops it without any touch.
    clock().advance(VantroCameraScreenModel::kMaxRecordingMs - 1);
    EXPECT_TRUE(camera()->recording());
    clock().advance(1);
    EXPECT_FALSE(camera()->recording());
    ASSERT_TRUE(waitPreview());
    EXPECT_TRUE(preview()->isVideo());
    // Measures the camera's own file, which is still in the temp folder while the preview shows,
    // and not what the preview would make of it.
    const QStringList recorded = cameraFiles(tmp);
    ASSERT_EQ(recorded.size(), 1) << recorded.join(",").toStdString();
    EXPECT_NEAR(double(probe(QDir(tmp).filePath(recorded.first())).durationMs),
                double(VantroCameraScreenModel::kMaxRecordingMs), 300.0);
}

TEST_F(CameraScreenTest, PausingDiscardsTheRecordingAndResumingReopensTheSameLens) {
    ASSERT_NO_FATAL_FAILURE(open());
    click("cameraFlip");
    ASSERT_TRUE(waitFor([&] {
        return camera()->hasCamera() &&
               camera()->controller()->description().lensDirection == CameraLensDirection::front;
    }));
    const QPointer<FileCameraController> front = files->last();
    ASSERT_NO_FATAL_FAILURE(holdShutter());
    // Two seconds would be long enough to keep, so the discard below is due to the pause and not
    // to the length.
    clock().advance(2000);
    auto& lifecycle = client->container.read(appLifecycleProvider);
    lifecycle.set(AppLifecycleState::paused);
    ASSERT_TRUE(waitFor([&] { return (!front || front->isDisposed()) && !camera()->hasCamera(); }));
    EXPECT_FALSE(camera()->recording());
    EXPECT_FALSE(keepAwake->isEnabled());
    // Waited for, since the clip is removed only some time after the camera has gone.
    ASSERT_TRUE(waitFor([&] { return cameraFiles(tmp).isEmpty(); }));
    EXPECT_EQ(preview(), nullptr);
    lifecycle.set(AppLifecycleState::resumed);
    ASSERT_TRUE(waitFor([&] { return camera()->hasCamera(); }, 30000));
    // If the old controller was deleted, front is null and cannot be confused with a new object
    // that happens to get the same address.
    EXPECT_NE(files->last(), front.data());
    EXPECT_EQ(camera()->controller()->description().lensDirection, CameraLensDirection::front);
}

TEST_F(CameraScreenTest, RecordingFailuresToast) {
    struct Case {
        // A pointer to one of the failure flags, so that the table can choose which step fails and
        // a single loop runs them all.
        bool FileCameraFailures::*failure;
        const char* english;
        const char* hungarian;
    };
    const Case cases[] = {
        {&FileCameraFailures::prepareRecording, "Could not start video recording",
         "Nem sikerült elindítani a videófelvételt"},
        {&FileCameraFailures::startRecording, "Could not start video recording",
         "Nem sikerült elindítani a videófelvételt"},
        {&FileCameraFailures::stopRecording, "Could not save video",
         "Nem sikerült menteni a videót"},
    };
    for (const QString locale : {"en", "hu"})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << locale.toStdString() << " " << c.english);
            ASSERT_NO_FATAL_FAILURE(open(locale));
            toast().hide();
            // Clears every flag before setting one, so that each case fails at one step only.
            files->fail = {};
            files->fail.*c.failure = true;
            camera()->recordStart();
            if (camera()->recording()) {
                // Gives a running recording a second before the release; a shorter one would be
                // discarded, and a failure to save it would not come up.
                clock().advance(1000);
                camera()->recordEnd();
            }
            ASSERT_TRUE(waitFor([&] { return toast().isVisible(); }));
            EXPECT_EQ(toast().text(), locale == "hu" ? c.hungarian : c.english);
            EXPECT_FALSE(camera()->recording());
            EXPECT_FALSE(keepAwake->isEnabled());
            EXPECT_TRUE(camera()->hasCamera()) << "the camera stays open";
            EXPECT_EQ(preview(), nullptr);
            files->fail = {};
            click("cameraClose");
            outcome();
        }
}

// ---- set-up ----------------------------------------------------------------

TEST_F(CameraScreenTest, OfTwoOverlappingSetUpsTheNewerWins) {
    // Held before opening, so the first set-up is stuck in initialize() when the second one
    // starts.
    files->hold(FileCameraStep::initialize);
    ASSERT_NO_FATAL_FAILURE(open("en", false));
    ASSERT_TRUE(waitFor([&] { return files->waitingAt(FileCameraStep::initialize) == 1; }));
    EXPECT_TRUE(shown("cameraLoading"));
    // Begins a second set-up on the model directly, for the front lens, while the first is still
    // waiting. The task is kept so that it can be awaited after the release.
    auto newer = camera()->initCamera(std::nullopt, CameraLensDirection::front);
    ASSERT_TRUE(waitFor([&] { return files->waitingAt(FileCameraStep::initialize) == 2; }));
    // Lets both go on together, so either could finish first; the result must depend on which
    // began later.
    files->release(FileCameraStep::initialize);
    awaitTask(std::move(newer));
    ASSERT_EQ(files->controllers.size(), 2);
    // Controllers are listed in the order they were made, so the first belongs to the set-up that
    // lost. It has to be disposed, or two cameras would stay open.
    const QPointer<FileCameraController> older = files->controllers[0];
    const QPointer<FileCameraController> winner = files->controllers[1];
    ASSERT_TRUE(waitFor([&] { return older == nullptr || older->isDisposed(); }));
    EXPECT_EQ(camera()->controller(), winner);
    EXPECT_FALSE(winner->isDisposed());
    EXPECT_EQ(winner->description().lensDirection, CameraLensDirection::front);
    EXPECT_TRUE(camera()->hasCamera());
    EXPECT_FALSE(camera()->initializing());
}

TEST_F(CameraScreenTest, ErrorViews) {
    struct Case {
        // 0: the platform's own cameras (none here); 1: opening fails; 2: listing fails.
        int arrange;
        const char* english;
        const char* hungarian;
        // Null for the last case, which shows the same view as the one before and needs no second
        // picture.
        const char* shot;
    };
    const Case cases[] = {
        {0, "No camera found on this device.", "Nem található kamera ezen az eszközön.",
         "camera_error_none"},
        {1, "Could not open camera.", "Nem sikerült megnyitni a kamerát.", "camera_error_open"},
        {2, "Could not open camera.", "Nem sikerült megnyitni a kamerát.", nullptr},
    };
    for (const QString locale : {"en", "hu"})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << locale.toStdString() << " " << c.english);
            // A new backend for each case starts with no failure set, so one case does not leak
            // into the next. It also brings files back after the case that sets it to null.
            useFileCameras({fileCamera(CameraLensDirection::back, "b")});
            if (c.arrange == 0) useRealCameras();
            if (c.arrange == 1) files->fail.initialize = true;
            if (c.arrange == 2) files->fail.listCameras = true;
            ASSERT_NO_FATAL_FAILURE(open(locale, false));
            ASSERT_TRUE(waitFor([&] { return shown("cameraErrorView"); }, 30000));
            EXPECT_EQ(textOf("cameraErrorText"), locale == "hu" ? c.hungarian : c.english);
            EXPECT_FALSE(shown("cameraLoading"));
            EXPECT_FALSE(shown("cameraShutter"));
            EXPECT_EQ(item("cameraErrorClose")->property("text").toString(),
                      locale == "hu" ? "Bezárás" : "Close");
            if (c.shot) grab(QString(c.shot) + suffix(locale));
            click("cameraErrorClose");
            EXPECT_FALSE(outcome().has_value());
        }
}

TEST_F(CameraScreenTest, TheGalleryButtonCallsTheOpenerExceptWhileRecording) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(holdShutter());
    // Called on the model, because the buttons are disabled while recording and a click would not
    // test the model's own refusal.
    camera()->gallery();
    camera()->close();
    EXPECT_EQ(galleryCalls, 0);
    EXPECT_NE(camera(), nullptr);
    // Makes the clip long enough to be kept, so that the release opens the preview and the camera
    // can be returned to.
    clock().advance(1000);
    camera()->recordEnd();
    ASSERT_TRUE(waitPreview());
    pageStackStill();
    click("previewBack");
    ASSERT_TRUE(waitFor([&] { return camera() && camera()->hasCamera(); }, 30000));
    click("cameraGallery");
    EXPECT_EQ(galleryCalls, 1);
}
