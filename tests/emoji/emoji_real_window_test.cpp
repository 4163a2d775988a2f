// An animated emoji in a real window (X server under Xvfb; ctest runs this
// as emoji_real_window): it plays once and stops on its rest frame, a tap
// replays it, and once everything rests (the emoji and a grid of thumbnails)
// the window draws no further frames. Screenshots at the start and at rest
// with QUILLO_SCREENSHOT_DIR. Skipped in the offscreen run.
#include "core/emoji/emoji_catalog.h"
#include "emoji_view_helpers.h"
#include "view_fixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickView>

#include <gtest/gtest.h>

namespace {

class EmojiRealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("QUILLO_REAL_WINDOW"))
            GTEST_SKIP() << "needs a real window: ctest runs it under Xvfb as emoji_real_window";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        catcher = std::make_unique<QmlWarningCatcher>();
    }
    void TearDown() override {
        view.reset();
        if (!catcher) return;
        QCoreApplication::processEvents();
        EXPECT_TRUE(catcher->warnings().isEmpty()) << catcher->warnings().join('\n').toStdString();
    }
    QImage shot(const QString& name, const QRect& box) {
        const QImage image = view->grabWindow();
        const QString folder = qEnvironmentVariable("QUILLO_SCREENSHOT_DIR");
        if (!name.isEmpty() && !folder.isEmpty()) {
            QDir().mkpath(folder);
            image.save(QDir(folder).filePath(name));
        }
        return image.copy(box);
    }
    // Frames drawn while `ms` pass.
    int framesOver(int ms) {
        const int before = frames;
        QTest::qWait(ms);
        return frames - before;
    }

    std::unique_ptr<QmlWarningCatcher> catcher;
    std::unique_ptr<QQuickView> view;
    int frames = 0;
};

TEST_F(EmojiRealWindow, PlaysOnceRestsOnItsRestFrameTapReplaysAndRestCostsNoFrames) {
    view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(560, 220);
    QObject::connect(view.get(), &QQuickWindow::frameSwapped, view.get(), [this] { ++frames; });
    // The emoji starts playing as soon as it is made, so the window is up first:
    // on a busy machine showing it can take longer than the whole play.
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QQmlComponent component(view->engine());
    // The play is timed and its frames counted from the emoji's own start and
    // stop, not from when the test gets to look.
    component.setData(R"(import QtQuick
import Quillo
Rectangle {
    id: page
    color: "white"
    property int frames: 0  // the window's frames so far, kept by the test
    property double playStartedAt: 0
    property int framesAtPlayStart: 0
    property double playedMs: -1
    property int framesPlaying: -1
    OnceLottieEmoji {
        objectName: "emoji"; x: 20; y: 20; size: 180; packId: "yellow_heads"; emojiId: "grin"
        onPlayingChanged: {
            if (playing) {
                page.playStartedAt = Date.now();
                page.framesAtPlayStart = page.frames;
            } else {
                page.playedMs = Date.now() - page.playStartedAt;
                page.framesPlaying = page.frames - page.framesAtPlayStart;
            }
        }
    }
    Grid {
        x: 220; y: 20; columns: 6; spacing: 4
        Repeater {
            model: ["smile", "wink", "heart-eyes", "cool-face", "angry", "blush", "grinning",
                    "happy-cry", "heart-face", "holding-back-tears"]
            EmojiDrawerThumb { size: 52; animation: "assets/emoji/yellow_heads/" + modelData + ".json" }
        }
        EmojiDrawerThumb { size: 52; animation: "assets/emoji/test_unusable/tiny-still.json" }
        EmojiDrawerThumb { size: 52; animation: "assets/emoji/test_unusable/top-band-still.json" }
    }
})",
                      QUrl("qrc:/test/RealWindow.qml"));
    auto* page = qobject_cast<QQuickItem*>(component.beginCreate(view->rootContext()));
    ASSERT_NE(page, nullptr) << component.errorString().toStdString();
    page->setProperty("frames", frames);
    component.completeCreate();
    QObject::connect(view.get(), &QQuickWindow::frameSwapped, page,
                     [this, page] { page->setProperty("frames", frames); });
    page->setParentItem(view->contentItem());
    page->setSize(view->size());
    QQuickItem* emoji = emoji_test::findItem(page, "emoji");

    // It starts on the first frame that shows it.
    ASSERT_TRUE(emoji_test::waitUntil([&] { return emoji->property("plays").toInt() > 0; }));
    EXPECT_TRUE(emoji->property("loaded").toBool());
    const QRect box(20, 20, 180, 180);
    const QImage start = shot("emoji_real_window_start.png", box);
    EXPECT_EQ(emoji->property("plays").toInt(), 1);
    ASSERT_TRUE(emoji_test::waitUntil([&] { return !emoji->property("playing").toBool(); }));
    const double playedMs = page->property("playedMs").toDouble();
    const int framesPlaying = page->property("framesPlaying").toInt();
    // 45 frames at 30 per second: the player never runs ahead of its clock.
    EXPECT_GE(playedMs, 1000);
    EXPECT_GE(framesPlaying, 10);
    QTest::qWait(300);
    const QImage rest = shot("emoji_real_window_rest.png", box);
    const QImage still = emoji_test::stillOverWhite(
        EmojiCatalog::assetFilePath("assets/emoji/yellow_heads/stills/grin.png"), 180);
    const double atRest = emoji_test::meanDifference(rest, still);
    EXPECT_LT(atRest, 6.0);
    EXPECT_GT(emoji_test::meanDifference(start, still), atRest + 3.0);

    // At rest, the emoji and the thumbnails draw nothing more.
    EXPECT_EQ(framesOver(1500), 0);

    // A tap replays it once, and it rests again.
    const QPoint centre = emoji->mapToScene({90, 90}).toPoint();
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre);
    QCoreApplication::processEvents();
    EXPECT_EQ(emoji->property("plays").toInt(), 2);
    const int beforeReplay = frames;
    ASSERT_TRUE(emoji_test::waitUntil([&] { return !emoji->property("playing").toBool(); }));
    EXPECT_GE(frames - beforeReplay, 10);
    QTest::qWait(300);
    EXPECT_LT(emoji_test::meanDifference(shot("emoji_real_window_replayed.png", box), still), 6.0);
    // Move the pointer away so hover changes draw nothing, then count again.
    QTest::mouseMove(view.get(), QPoint(540, 210));
    QTest::qWait(200);
    EXPECT_EQ(framesOver(1500), 0);
}

}  // namespace
