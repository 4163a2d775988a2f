// Slow frames: which timings become entries, and real windows timed as they
// draw: one whose rendering blocks, one whose UI-thread preparation blocks and
// one that draws quickly.

#include "issue_log_fixture.h"
#include "services/diagnostics/device_issue_log.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRenderNode>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

constexpr int kBlockMs = 220;

// Rendering that takes long: a node whose drawing blocks, the way a heavy
// shader or a huge texture upload holds up the frame.
class BlockingRenderNode : public QSGRenderNode {
public:
    void render(const RenderState*) override { QThread::msleep(kBlockMs); }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return {0, 0, 20, 20}; }
};

class SlowRenderItem : public QQuickItem {
    Q_OBJECT
public:
    explicit SlowRenderItem(QQuickItem* parent = nullptr) : QQuickItem(parent) {
        setFlag(ItemHasContents);
    }
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData*) override {
        return node ? node : new BlockingRenderNode;
    }
};

// Preparation on the UI thread that takes long: the frame is slow, but not
// because of its rendering.
class SlowSyncItem : public QQuickItem {
    Q_OBJECT
public:
    explicit SlowSyncItem(QQuickItem* parent = nullptr) : QQuickItem(parent) {
        setFlag(ItemHasContents);
    }
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData*) override {
        QThread::msleep(kBlockMs);
        delete node;
        return nullptr;
    }
};

class SlowFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qmlRegisterType<SlowRenderItem>("IssueLogFrames", 1, 0, "SlowRenderItem");
        qmlRegisterType<SlowSyncItem>("IssueLogFrames", 1, 0, "SlowSyncItem");
    }
    void SetUp() override {
        DeviceIssueLog::clearPending();
        app = std::make_unique<DiagnosticsInstallation>(dir.path(), clock);
        app->container.read(windowFocusedProvider).set(true);
        app->startIssueLog();
        // Past start-up: the home has shown and drawn a quick frame.
        DeviceIssueLog::beginStartup();
        DeviceIssueLog::noteHomeShown();
        DeviceIssueLog::recordFrameTiming({16, 8, 8});
    }
    void TearDown() override {
        DeviceIssueLog::setCurrentRoute({});
        app.reset();
        DeviceIssueLog::clearPending();
        Prefs::overridePath({});
    }
    const DeviceIssueLogState& entries() { return app->issueLog().state(); }

    // Shows the scene and waits until it has presented `frames` frames.
    std::unique_ptr<QQuickView> showScene(const char* item, int frames) {
        auto view = std::make_unique<QQuickView>();
        int swapped = 0;
        QObject::connect(view.get(), &QQuickWindow::frameSwapped, view.get(),
                         [&swapped] { ++swapped; });
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        QQmlComponent component(view->engine());
        component.setData(
            QStringLiteral("import QtQuick\nimport IssueLogFrames\n"
                           "Item { width: 120; height: 80\n"
                           "  %1 { objectName: \"probe\"; width: 20; height: 20 }\n"
                           "  Rectangle { x: 40; width: 40; height: 40; color: \"teal\" } }")
                .arg(QLatin1String(item))
                .toUtf8(),
            QUrl());
        auto* root = qobject_cast<QQuickItem*>(component.create());
        EXPECT_NE(root, nullptr) << component.errorString().toStdString();
        if (!root) return view;
        root->setParentItem(view->contentItem());
        root->setParent(view.get());
        view->resize(120, 80);
        view->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return swapped >= 1; }, 5000));
        // Later frames, each asked for by the window itself.
        while (swapped < frames) {
            const int before = swapped;
            root->findChild<QQuickItem*>("probe")->update();
            root->setOpacity(swapped % 2 ? 0.9 : 1.0);
            EXPECT_TRUE(QTest::qWaitFor([&] { return swapped > before; }, 5000));
        }
        QObject::disconnect(view.get(), &QQuickWindow::frameSwapped, view.get(), nullptr);
        settleRecords();
        return view;
    }

    QTemporaryDir dir;
    FakeClock clock;
    std::unique_ptr<DiagnosticsInstallation> app;
};

}  // namespace

TEST_F(SlowFrameTest, OnlySlowFramesSpentRenderingBecomeEntries) {
    const struct {
        const char* name;
        FrameTiming timing;
        bool recorded;
    } cases[] = {
        {"render-bound", {160, 0, 120}, true},
        {"render three times the build", {200, 40, 120}, true},
        {"render below three times the build", {160, 50, 120}, false},
        {"render below 100 ms", {200, 0, 99}, false},
        {"quick overall", {149, 0, 149}, false},
        {"build-bound", {400, 380, 20}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        awaitTask(app->issueLog().clear());
        clock.advance(DeviceIssueLog::kSlowFrameIntervalMs);
        DeviceIssueLog::recordFrameTiming(c.timing);
        settleRecords();
        ASSERT_EQ(entries().size(), c.recorded ? 1 : 0);
        if (!c.recorded) continue;
        const DeviceIssueLogEntry& e = entries().first();
        EXPECT_EQ(e.source, "slow_frame");
        EXPECT_EQ(e.message, QStringLiteral("UI frame took %1ms").arg(c.timing.totalMs));
        EXPECT_TRUE(e.stack.isEmpty());
        EXPECT_EQ(e.context.value("totalMs").toInt(), c.timing.totalMs);
        EXPECT_EQ(e.context.value("buildMs").toInt(), c.timing.buildMs);
        EXPECT_EQ(e.context.value("rasterMs").toInt(), c.timing.rasterMs);
        EXPECT_TRUE(e.context.value("gpuBound").toBool());
        EXPECT_FALSE(e.context.contains("route"));
    }
}

TEST_F(SlowFrameTest, AtMostOneSlowFrameEveryEightSecondsAndNoneWithoutFocus) {
    DeviceIssueLog::setCurrentRoute(QStringLiteral("settings/debug"));
    const FrameTiming slow{180, 10, 160};
    DeviceIssueLog::recordFrameTiming(slow);
    clock.advance(5000);
    DeviceIssueLog::recordFrameTiming(slow);
    settleRecords();
    ASSERT_EQ(entries().size(), 1);
    EXPECT_EQ(entries().first().count, 1);
    EXPECT_EQ(entries().first().context.value("route").toString(), "settings/debug");

    clock.advance(3000);  // 8 s after the recorded one
    DeviceIssueLog::recordFrameTiming({250, 10, 230});
    settleRecords();
    ASSERT_EQ(entries().size(), 1);  // the number differs only: the same entry
    EXPECT_EQ(entries().first().count, 2);

    // The window lost the focus: a slow frame then is the user's other work.
    app->container.read(windowFocusedProvider).set(false);
    clock.advance(60000);
    DeviceIssueLog::recordFrameTiming(slow);
    settleRecords();
    EXPECT_EQ(entries().first().count, 2);
    app->container.read(windowFocusedProvider).set(true);
    DeviceIssueLog::recordFrameTiming(slow);
    settleRecords();
    EXPECT_EQ(entries().first().count, 3);
}

// The frames that build the first screens, up to the signed-in home's first
// quick frame, are start-up, however slow; slow frames after it count.
TEST_F(SlowFrameTest, StartUpFramesUpToTheHomesFirstQuickFrameAreNotRecorded) {
    const FrameTiming slow{400, 10, 380};
    DeviceIssueLog::beginStartup();
    DeviceIssueLog::recordFrameTiming(slow);  // the sign-in screen's first frame
    DeviceIssueLog::recordFrameTiming({16, 8, 8});
    clock.advance(DeviceIssueLog::kSlowFrameIntervalMs);
    DeviceIssueLog::noteHomeShown();
    DeviceIssueLog::recordFrameTiming(slow);  // the home being built
    DeviceIssueLog::recordFrameTiming(slow);
    settleRecords();
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_FALSE(DeviceIssueLog::startupSettled());

    DeviceIssueLog::recordFrameTiming({16, 8, 8});
    EXPECT_TRUE(DeviceIssueLog::startupSettled());
    DeviceIssueLog::recordFrameTiming(slow);
    settleRecords();
    ASSERT_EQ(entries().size(), 1);
    EXPECT_EQ(entries().first().context.value("totalMs").toInt(), slow.totalMs);
}

TEST_F(SlowFrameTest, AWindowWhoseRenderingBlocksIsRecordedOnce) {
    auto view = showScene("SlowRenderItem", 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !entries().isEmpty(); }, 5000));
    settleRecords();
    // Later slow frames fall within the eight seconds.
    ASSERT_EQ(entries().size(), 1);
    const DeviceIssueLogEntry& e = entries().first();
    EXPECT_EQ(e.source, "slow_frame");
    EXPECT_EQ(e.count, 1);
    const int total = e.context.value("totalMs").toInt();
    const int build = e.context.value("buildMs").toInt();
    const int raster = e.context.value("rasterMs").toInt();
    EXPECT_GE(raster, kBlockMs);
    EXPECT_GE(total, raster);
    EXPECT_LE(build * 3, raster);
    EXPECT_EQ(e.message, QStringLiteral("UI frame took %1ms").arg(total));
}

TEST_F(SlowFrameTest, WindowsThatPrepareSlowlyOrDrawQuicklyAreNotRecorded) {
    for (const char* item : {"SlowSyncItem", "Item"}) {
        SCOPED_TRACE(item);
        auto view = showScene(item, 3);
        EXPECT_TRUE(entries().isEmpty());
    }
}

#include "slow_frame_test.moc"
