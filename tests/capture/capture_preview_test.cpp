// The capture preview offscreen (and in a real window by real_window.sh):
// what it shows for a picture and a video in both languages, its keys, the
// strokes burnt into the sent picture, the video side over a clip that ffmpeg
// makes here (the player and the keep-awake request recorded), and its
// failures: a cut that fails, a video nothing can read.

#include "await_task.h"
#include "chat_client_fixture.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "dev_server_view_fixture.h"
#include "platform/keep_awake.h"
#include "platform/video_player.h"
#include "root/app_root.h"
#include "screens/capture/media_capture_preview_screen.h"
#include "services/capture/capture_video_normalize.h"
#include "services/upload/upload_video_prepare.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The first frame of a clip ffmpeg draws: its test pattern with a tone.
QString makePreviewClip(const QString& path, int seconds) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-y",
                            "-loglevel",
                            "error",
                            "-f",
                            "lavfi",
                            "-i",
                            QString("testsrc2=size=640x360:rate=25:duration=%1").arg(seconds),
                            "-f",
                            "lavfi",
                            "-i",
                            QString("sine=frequency=440:duration=%1").arg(seconds),
                            "-c:v",
                            "mpeg4",
                            "-q:v",
                            "3",
                            "-g",
                            "5",
                            "-c:a",
                            "aac",
                            "file:" + path});
    EXPECT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0)
        << ffmpeg.readAllStandardError().toStdString();
    return path;
}

class CapturePreviewViews : public DevServerViewTest {
protected:
    void SetUp() override {
        DevServerViewTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("tmp"));
        setUploadTempFolder(dir.filePath("tmp"));
        setDefaultUploadVideoQuality(UploadVideoQuality::hd);
        client = std::make_unique<ChatClient>(dir.filePath("home"), server->baseUrl());
        app = std::make_unique<AppRoot>(client->container);
        AppRoot::setInstance(app.get());
        auto recording = std::make_unique<RecordingVideoPlayerFactory>();
        players = recording.get();
        std::unique_ptr<VideoPlayerFactory> factory = std::move(recording);
        client->container.overrideWith(videoPlayerFactoryProvider, std::move(factory));
        auto recordingAwake = std::make_unique<RecordingKeepAwake>();
        keepAwake = recordingAwake.get();
        std::unique_ptr<KeepAwake> awake = std::move(recordingAwake);
        client->container.overrideWith(keepAwakeProvider, std::move(awake));
    }
    void TearDown() override {
        closeView();
        app.reset();
        client.reset();
        setUploadTempFolder(QString());
        ViewTest::TearDown();
    }

    AppNavigator& navigator() { return client->container.read(appNavigatorProvider); }
    AppToast& toast() { return client->container.read(appToastProvider); }

    void open(const QString& locale, MediaCapturePreviewInput input, QSize size = {480, 820}) {
        client->container.read(appLocalizationsProvider).setLocale(locale);
        // The preview frames itself, as the signed-in pages show it. One page
        // stack for the whole test, as in the app: its pages own their models,
        // so a second stack over the same navigator would find the root page's
        // model gone with the first.
        view->setColor(Qt::black);
        view->resize(size);
        if (!stackShown) {
            showText(
                "import QtQuick\nimport Quillo\n"
                "AppPageStack { selfFramedKinds: [\"MediaCapturePreviewScreen\"] }\n",
                {{"navigator", QVariant::fromValue(&navigator())}});
            stackShown = true;
        }
        view->resize(size);
        settle(100);
        view->requestActivate();
        opening.emplace(openMediaCapturePreview(&navigator(), std::move(input)));
        ASSERT_TRUE(waitFor([&] { return preview() != nullptr && shown("capturePreviewScreen"); }));
        pageStackStill();
    }
    MediaCapturePreviewScreenModel* preview() {
        if (navigator().top().page.kind != "MediaCapturePreviewScreen") return nullptr;
        return qobject_cast<MediaCapturePreviewScreenModel*>(
            navigator().modelFor(navigator().top().id));
    }
    // What the preview was left with, once it is gone.
    std::optional<VantroCameraResult> outcome() {
        EXPECT_TRUE(waitFor([&] { return preview() == nullptr; }));
        return awaitTask(std::move(*opening));
    }

    QString picture(const QString& name, QSize size, QColor fill = Qt::white) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(fill);
        const QString path = dir.filePath(name);
        image.save(path);
        return path;
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(view.get(), k, modifiers);
        settle();
    }
    void typeText(const QString& text) {
        for (const QChar c : text) QTest::keyClick(view.get(), c.toLatin1());
        settle();
    }
    QString suffix(const QString& locale) const { return locale == "hu" ? "_hu.png" : ".png"; }

    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<AppRoot> app;
    RecordingVideoPlayerFactory* players = nullptr;
    RecordingKeepAwake* keepAwake = nullptr;
    std::optional<QCoro::Task<std::optional<VantroCameraResult>>> opening;
    bool stackShown = false;
};

}  // namespace

TEST_F(CapturePreviewViews, APictureTakesACaptionWithLineBreaksAndEnterSendsIt) {
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        const bool hu = locale == "hu";
        const QString path = picture("photo_" + locale + ".png", {640, 480}, QColor(40, 120, 200));
        ASSERT_NO_FATAL_FAILURE(open(locale, {path, false, "photo.png"}));
        EXPECT_EQ(textOf("previewAddMessage"), hu ? "Üzenet hozzáadása" : "Add Message");
        for (const char* name : {"previewBack", "previewDraw", "previewCrop", "previewSend"})
            EXPECT_TRUE(shown(name)) << name;
        EXPECT_FALSE(shown("previewQuality"));
        EXPECT_EQ(item("previewDraw")->property("tooltip").toString(), hu ? "Rajzolás" : "Draw");

        click("previewCaptionRow");
        ASSERT_TRUE(waitFor([&] { return item("previewCaption")->hasActiveFocus(); }));
        EXPECT_TRUE(shown("previewCaptionDone"));
        EXPECT_FALSE(shown("previewToolRow"));
        typeText("  Hello");
        key(Qt::Key_Return, Qt::ShiftModifier);
        typeText("there  ");
        EXPECT_EQ(preview()->caption(), "  Hello\nthere  ");
        // Editing finished: the field stays with its text, the tools come back.
        click("previewCaptionDone");
        EXPECT_FALSE(item("previewCaption")->hasActiveFocus());
        EXPECT_TRUE(shown("previewCaption"));
        EXPECT_FALSE(shown("previewCaptionDone"));
        EXPECT_TRUE(shown("previewToolRow"));
        grab("capture_preview_caption" + suffix(locale));
        // Back into the field: editing again, the tools step aside.
        click("previewCaption");
        ASSERT_TRUE(waitFor([&] { return preview()->editingCaption(); }));
        EXPECT_FALSE(shown("previewToolRow"));
        click("previewCaptionDone");
        EXPECT_TRUE(shown("previewToolRow"));

        key(Qt::Key_Return);
        const std::optional<VantroCameraResult> result = outcome();
        ASSERT_TRUE(result.has_value());
        // A PNG with nothing to turn passes as it is.
        EXPECT_EQ(result->path, path);
        EXPECT_FALSE(result->isVideo);
        EXPECT_EQ(result->name, "photo.png");
        EXPECT_EQ(result->caption, std::optional<QString>("Hello\nthere"));
        EXPECT_FALSE(result->durationMs.has_value());
        EXPECT_FALSE(result->uploadQuality.has_value());
    }
}

namespace {

// Keeps every worker thread of the shared pool occupied while it lives, so
// that work handed to the pool cannot finish (and a coroutine awaiting it
// cannot go on at once) until the test lets go.
class HeldWorkers {
public:
    HeldWorkers() {
        QThreadPool* pool = QThreadPool::globalInstance();
        m_count = pool->maxThreadCount();
        // The workers hold the semaphores too: a worker let through the gate
        // may still be inside acquire() when this object is gone.
        for (int i = 0; i < m_count; ++i) {
            pool->start([gates = m_gates] {
                gates->started.release();
                gates->gate.acquire();
            });
        }
        m_gates->started.acquire(m_count);
    }
    ~HeldWorkers() { release(); }
    void release() {
        m_gates->gate.release(m_count);
        m_count = 0;
    }

private:
    struct Gates {
        QSemaphore started;
        QSemaphore gate;
    };
    std::shared_ptr<Gates> m_gates = std::make_shared<Gates>();
    int m_count = 0;
};

}  // namespace

TEST_F(CapturePreviewViews, EnterOnThePageSendsAndEnterWhileBusyDoesNothing) {
    const QString path = picture("plain.png", {300, 200});
    ASSERT_NO_FATAL_FAILURE(open("en", {path, false, "plain.png"}));
    // Shift+Enter outside the caption is left alone.
    EXPECT_FALSE(preview()->enterKey(true));
    ASSERT_NE(preview(), nullptr);
    // The picture is prepared on a worker; held there, the page stays busy
    // for as long as the checks below need, however fast the machine.
    HeldWorkers held;
    preview()->send();
    ASSERT_NE(preview(), nullptr);
    EXPECT_TRUE(preview()->busy());
    // Nothing may draw while the pool is held: the raster engine hands large
    // fills and scalings to the same pool and would wait on it for ever. The
    // cover follows the busy flag by binding, without a turn of the loop.
    EXPECT_TRUE(shown("previewBusy"));
    EXPECT_TRUE(preview()->enterKey(false));
    EXPECT_FALSE(item("previewBack")->isEnabled());
    held.release();
    const std::optional<VantroCameraResult> result = outcome();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->caption.has_value());
    // The one page popped once: the stack is back at its root.
    EXPECT_EQ(navigator().depth(), 1);
}

TEST_F(CapturePreviewViews, BackLeavesWithNothing) {
    ASSERT_NO_FATAL_FAILURE(open("en", {picture("b.png", {200, 200}), false, "b.png"}));
    click("previewBack");
    EXPECT_FALSE(outcome().has_value());
}

TEST_F(CapturePreviewViews, StrokesAreBurntInFourPixelsWideWhereTheyWereDrawn) {
    const QString path = picture("canvas.png", {400, 300});
    ASSERT_NO_FATAL_FAILURE(open("en", {path, false, "canvas.png"}));
    ASSERT_TRUE(waitFor([&] { return preview()->imageSize() == QSize(400, 300); }));
    DrawingStroke across;
    across.points = {{0.25, 0.5}, {0.75, 0.5}};
    across.color = qRgba(0, 0, 255, 90);  // the alpha is not burnt in
    across.width = 12;                    // on screen only
    DrawingStroke down;
    down.points = {{0.1, 0.1}, {0.1, 0.9}};
    down.color = qRgb(255, 0, 0);
    preview()->setStrokes({across, down});
    settle();
    EXPECT_TRUE(shown("previewStrokes"));
    grab("capture_preview_strokes.png");

    const QString drawn = awaitTask(preview()->exportImage());
    EXPECT_TRUE(QFileInfo(drawn).fileName().startsWith("drawn_"));
    EXPECT_TRUE(drawn.endsWith(".jpg"));
    // The overlay went into the picture: the page shows the new file, no strokes.
    EXPECT_EQ(preview()->imagePath(), drawn);
    EXPECT_FALSE(preview()->hasStrokes());
    const QImage image(drawn);
    ASSERT_EQ(image.size(), QSize(400, 300));
    const auto blueAt = [&](int x, int y) {
        return QColor(image.pixel(x, y)).blue() > 180 && QColor(image.pixel(x, y)).red() < 90;
    };
    const auto whiteAt = [&](int x, int y) { return QColor(image.pixel(x, y)).lightness() > 220; };
    // Across at y = 150, from x = 100 to 300, four rows thick, solid blue.
    int rows = 0;
    for (int y = 140; y <= 160; ++y) rows += blueAt(200, y) ? 1 : 0;
    EXPECT_GE(rows, 3);
    EXPECT_LE(rows, 5);
    EXPECT_TRUE(whiteAt(200, 144));
    EXPECT_TRUE(whiteAt(200, 156));
    EXPECT_TRUE(whiteAt(60, 150));
    EXPECT_TRUE(whiteAt(340, 150));
    // Down at x = 40, from y = 30 to 270.
    EXPECT_GT(QColor(image.pixel(40, 150)).red(), 180);
    EXPECT_TRUE(whiteAt(34, 150));
    EXPECT_TRUE(whiteAt(46, 150));
    // The input is never changed.
    EXPECT_EQ(QImage(path).pixelColor(40, 150), QColor(Qt::white));
    // A second export has nothing more to draw.
    EXPECT_EQ(awaitTask(preview()->exportImage()), drawn);
}

TEST_F(CapturePreviewViews, AVideoOpensMeasuredWithTenFramesAPosterAndTheQualityChoice) {
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        const bool hu = locale == "hu";
        const QString clip = makePreviewClip(dir.filePath("clip_" + locale + ".mp4"), 3);
        MediaCapturePreviewInput input{clip, true, "capture_1.mp4"};
        input.fromCamera = true;
        ASSERT_NO_FATAL_FAILURE(open(locale, input, {480, 860}));
        awaitTask(preview()->videoSettled());
        settle(100);
        EXPECT_NEAR(preview()->durationMs(), 3000, 60);
        // A camera's recording loses its first 120 ms by default.
        EXPECT_EQ(preview()->trimStartMs(), 120);
        EXPECT_EQ(preview()->trimEndMs(), preview()->durationMs());
        const QVariantList thumbs = preview()->thumbnails();
        ASSERT_EQ(thumbs.size(), 10);
        for (const QVariant& thumb : thumbs) EXPECT_FALSE(thumb.toByteArray().isEmpty());
        EXPECT_EQ(item("previewTrimStrip")
                      ->findChild<QQuickItem*>("trimBackground")
                      ->property("decodedCount")
                      .toInt(),
                  10);
        // The poster of the first kept frame covers the player until it shows it.
        EXPECT_TRUE(preview()->posterVisible());
        EXPECT_TRUE(shown("previewPoster"));
        RecordingVideoPlayer* player = players->last();
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(player->seeks().contains(120));
        EXPECT_NE(player->sink(), nullptr);
        EXPECT_TRUE(shown("previewPlayPause"));
        EXPECT_TRUE(shown("previewTrimStrip"));
        EXPECT_FALSE(shown("previewDraw"));
        // HD is the upload default; the choice here is this screen's only.
        EXPECT_EQ(preview()->quality(), 1);
        grab("capture_preview_video" + suffix(locale));
        click("qualitySd");
        EXPECT_EQ(preview()->quality(), 0);
        EXPECT_EQ(defaultUploadVideoQuality(), UploadVideoQuality::hd);
        EXPECT_EQ(textOf("previewSendAs"), hu ? "Küldés" : "Send as");
        click("previewBack");
        EXPECT_FALSE(outcome().has_value());
    }
}

TEST_F(CapturePreviewViews, PlayPlaysTheKeptSpanAndStopsBackAtItsStart) {
    const QString clip = makePreviewClip(dir.filePath("play.mp4"), 3);
    ASSERT_NO_FATAL_FAILURE(open("en", {clip, true, "play.mp4"}));
    awaitTask(preview()->videoSettled());
    EXPECT_EQ(preview()->trimStartMs(), 0);
    preview()->trimRangeChanged(1000, 2500);
    settle();
    RecordingVideoPlayer* player = players->last();
    ASSERT_NE(player, nullptr);
    click("previewPlayPause");
    ASSERT_TRUE(waitFor([&] { return preview()->playing(); }));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->seeks().last(), 1000);
    EXPECT_TRUE(keepAwake->isEnabled());
    // The controls hide 2.5 s into playback.
    preview()->controlsTimer().setInterval(1);
    preview()->surfaceTap();
    preview()->surfaceTap();
    ASSERT_TRUE(waitFor([&] { return !preview()->controlsVisible(); }));
    player->advanceTo(1800);
    EXPECT_EQ(preview()->playheadMs(), 1800);
    // 80 ms before the end: stopped, back at the start, controls shown, the
    // display may sleep again.
    player->advanceTo(2425);
    EXPECT_FALSE(preview()->playing());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(preview()->playheadMs(), 1000);
    EXPECT_TRUE(preview()->controlsVisible());
    EXPECT_FALSE(keepAwake->isEnabled());
    EXPECT_EQ(keepAwake->changes, (QList<bool>{true, false}));
    // Play with the playhead at the end starts from the start again.
    preview()->trimSeek(2500);
    preview()->playPause();
    ASSERT_TRUE(waitFor([&] { return preview()->playing(); }));
    EXPECT_EQ(player->seeks().last(), 1000);
    // A handle dragged during playback pauses it.
    preview()->trimRangeChanged(1200, 2500);
    EXPECT_FALSE(preview()->playing());
    EXPECT_FALSE(keepAwake->isEnabled());
    EXPECT_TRUE(preview()->controlsVisible());
}

TEST_F(CapturePreviewViews, ATrimmedVideoIsSentCutWithItsSpanAndQuality) {
    const QString clip = makePreviewClip(dir.filePath("send.mp4"), 4);
    ASSERT_NO_FATAL_FAILURE(open("en", {clip, true, "send.mp4"}));
    awaitTask(preview()->videoSettled());
    preview()->trimRangeChanged(1000, 3000);
    click("quality2k");
    click("previewSend");
    const std::optional<VantroCameraResult> result = outcome();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(QFileInfo(result->path).fileName().startsWith("trim_"));
    EXPECT_EQ(result->durationMs, 2000);
    EXPECT_EQ(result->uploadQuality, UploadVideoQuality::twoK);
    EXPECT_TRUE(result->isVideo);
    EXPECT_NEAR(awaitTask(probeVideoDurationMs(result->path)).value_or(0), 2000, 250);
}

TEST_F(CapturePreviewViews, AnUntrimmedVideoIsSentAsItIs) {
    const QString clip = makePreviewClip(dir.filePath("whole.mp4"), 2);
    ASSERT_NO_FATAL_FAILURE(open("en", {clip, true, "whole.mp4"}));
    awaitTask(preview()->videoSettled());
    key(Qt::Key_Return);
    const std::optional<VantroCameraResult> result = outcome();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->path, clip);
    EXPECT_NEAR(result->durationMs.value_or(0), 2000, 60);
    EXPECT_EQ(result->uploadQuality, UploadVideoQuality::hd);
}

TEST_F(CapturePreviewViews, ACutThatFailsKeepsTheScreenWithAToast) {
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        const QString clip = makePreviewClip(dir.filePath("fail_" + locale + ".mp4"), 2);
        ASSERT_NO_FATAL_FAILURE(open(locale, {clip, true, "fail.mp4"}));
        awaitTask(preview()->videoSettled());
        preview()->trimRangeChanged(500, 1500);
        // The cut's output folder lies below a plain file: ffmpeg cannot write it.
        QFile blocker(dir.filePath("blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        setUploadTempFolder(dir.filePath("blocker/tmp"));
        click("previewSend");
        ASSERT_TRUE(waitFor([&] { return !preview()->busy(); }));
        EXPECT_EQ(toast().text(), locale == "hu" ? "Nem sikerült előkészíteni a médiát"
                                                 : "Could not prepare media");
        EXPECT_NE(preview(), nullptr);
        EXPECT_EQ(preview()->trimStartMs(), 500);
        setUploadTempFolder(dir.filePath("tmp"));
        click("previewBack");
        EXPECT_FALSE(outcome().has_value());
    }
}

TEST_F(CapturePreviewViews, AnUnreadableVideoShowsItsErrorAndSendsNothing) {
    const QString bad = dir.filePath("broken.mp4");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no video here");
    file.close();
    players->unreadable << bad;
    ASSERT_NO_FATAL_FAILURE(open("en", {bad, true, "broken.mp4"}));
    awaitTask(preview()->videoSettled());
    EXPECT_TRUE(shown("previewVideoError"));
    EXPECT_EQ(textOf("previewVideoError"), "This video cannot be played.");
    EXPECT_FALSE(shown("previewVideoLoading"));
    click("previewSend");
    ASSERT_TRUE(waitFor([&] { return !preview()->busy(); }));
    EXPECT_EQ(toast().text(), "Could not prepare media");
    EXPECT_NE(preview(), nullptr);
}
