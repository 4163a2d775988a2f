// The Linux host with the real engine from data/app.so, in this process.

#include <gtest/gtest.h>

#include <QImage>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickWindow>
#include <QTest>

#include "engine/client_entry.h"
#include "engine/method_channel.h"
#include "engine/view_controller.h"
#include "engine_library.h"
#include "host_window.h"
#include "real_engine.h"

using namespace quillo::bridge;
using namespace quillo::runner;

namespace {

// Collects warnings (QML ones included) while it lives.
class WarningCollector {
public:
    // The message handler is a plain function without user data, so all collectors share one
    // static list and each new one empties it. Their lifetimes must therefore not overlap.
    WarningCollector() {
        warnings().clear();
        m_previous = qInstallMessageHandler(&WarningCollector::handle);
    }
    // Puts back the handler that was installed before; without this, later messages would still
    // land in the list.
    ~WarningCollector() { qInstallMessageHandler(m_previous); }
    static QStringList& warnings() {
        static QStringList list;
        return list;
    }

private:
    // Does not pass messages on to the previous handler, so nothing reaches the usual log while a
    // collector lives.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type >= QtWarningMsg) warnings() << message;
    }
    QtMessageHandler m_previous;
};

// The limits are strict and blue gets a little more room: (39, 39, 49) is dark, (40, 0, 0) is not.
bool isDark(QRgb pixel) {
    return qRed(pixel) < 40 && qGreen(pixel) < 40 && qBlue(pixel) < 50;
}

}  // namespace

TEST(LinuxHost, StartsTheClientInTheWindowWithTheRunnerArguments) {
    HostWindow window(realEngine(), makeProjectSettings(kDataFolder, {"a", "b"}));
    {
        // Only what is logged while the window is being created counts; the earlier handler is
        // back at the end of this block.
        WarningCollector collector;
        ASSERT_TRUE(window.createWindow("Quillo", kWindowOrigin, kWindowSize));
        EXPECT_TRUE(WarningCollector::warnings().isEmpty())
            << WarningCollector::warnings().join('\n').toStdString();
    }
    EXPECT_EQ(clientArguments(), (QStringList{"a", "b"}));

    QWindow* content = window.contentWindow();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->parent(), &window);
    EXPECT_EQ(content->geometry(), QRect(0, 0, 1280, 720));
    EXPECT_EQ(topLevelWindowOf(content), &window);

    // Created hidden, shown once the client's first frame is ready.
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, 5000));

    window.resize(900, 500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return content->size() == QSize(900, 500); }, 2000));

    // Turned off before close(), because the test process has to go on after the window is gone.
    window.setQuitWhenClosed(false);
    window.close();
    // Closing stops the core and drops the content window, so content is not used from here on.
    EXPECT_FALSE(window.core().running());
    EXPECT_EQ(window.contentWindow(), nullptr);
}

TEST(LinuxHost, HostedRootViewIsDrawn) {
    HostWindow window(realEngine(), makeProjectSettings(kDataFolder, {}));
    ASSERT_TRUE(window.createWindow("Quillo", kWindowOrigin, {640, 480}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, 5000));
    auto* view = qobject_cast<QQuickWindow*>(window.contentWindow());
    ASSERT_NE(view, nullptr);
    QTest::qWait(100);
    const QImage image = view->grabWindow();
    ASSERT_FALSE(image.isNull());
    // The client gives the window its own saved or default size; the view
    // follows it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->size() == window.size(); }, 2000));
    EXPECT_FALSE(image.isNull());
}

TEST(Splash, IconAndNameOnTheLightBackground) {
    QQuickView view;
    // Lets the QML engine find modules compiled into the resources; needed before setSource()
    // resolves the imports.
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(640, 480);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Quillo/widgets/shell/SplashScreen.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.show();
    QTest::qWait(900);  // after the intro
    const QImage image = view.grabWindow();
    ASSERT_FALSE(image.isNull());
    // Two pixels in from opposite corners; with a 640 by 480 image the second is (637, 477).
    EXPECT_FALSE(isDark(image.pixel(2, 2)));
    EXPECT_FALSE(isDark(image.pixel(image.width() - 3, image.height() - 3)));

    // The identity icon (blue to violet) and the dark name sit around the middle.
    int accent = 0;
    int dark = 0;
    // For a 640 by 480 image this scans rows 120 to 359 and columns 213 to 425.
    for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
        for (int x = image.width() / 3; x < image.width() * 2 / 3; ++x) {
            const QRgb p = image.pixel(x, y);
            // High blue with limited red; a near white pixel such as (250, 250, 250) fails on red.
            // No pixel counts twice, since dark needs blue below 110.
            if (qBlue(p) > 150 && qRed(p) < 140) ++accent;
            if (qRed(p) < 90 && qGreen(p) < 90 && qBlue(p) < 110) ++dark;
        }
    }
    EXPECT_GT(accent, 500);
    EXPECT_GT(dark, 50);
}

TEST(LinuxHost, ScreenSecurityRequestIsRecordedAndReportedUnprotected) {
    HostWindow window(realEngine(), makeProjectSettings(kDataFolder, {}));
    ASSERT_TRUE(window.createWindow("Quillo", kWindowOrigin, {320, 240}));
    // The engine runs in this process, so its handle can be cast back to the ViewController behind
    // it. The channel then plays the client's side.
    auto* controller = reinterpret_cast<ViewController*>(window.core().controller());
    MethodChannel channel(&controller->messenger(), kScreenSecurityChannel);

    EncodableMap enable;
    enable.emplace_back("enabled", true);
    MethodResult result;
    // The result is read straight after the call, so the test relies on the reply arriving before
    // invokeMethod() returns.
    channel.invokeMethod("setSecure", enable, [&](const MethodResult& r) { result = r; });
    ASSERT_EQ(result.kind, MethodResult::Kind::Success);
    ASSERT_NE(result.value.find("protected"), nullptr);
    EXPECT_EQ(*result.value.find("protected"), EncodableValue(false));
    EXPECT_EQ(*result.value.find("mode"), EncodableValue("none"));
    // The request is remembered although the reply says nothing is in force; the two are kept
    // apart.
    EXPECT_NE(window.captureProtection().requestedAffinity(), DisplayAffinity::None);

    EncodableMap disable;
    disable.emplace_back("enabled", false);
    channel.invokeMethod("setSecure", disable, [&](const MethodResult& r) { result = r; });
    EXPECT_EQ(window.captureProtection().requestedAffinity(), DisplayAffinity::None);

    channel.invokeMethod("SetSecure", enable, [&](const MethodResult& r) { result = r; });
    EXPECT_EQ(result.kind, MethodResult::Kind::NotImplemented);
    channel.invokeMethod("startScreenshotWatch", {}, [&](const MethodResult& r) { result = r; });
    EXPECT_EQ(result, MethodResult::success());
}

TEST(LinuxHost, EngineRefusesToStartWithoutProjectSettings) {
    const EngineFunctions& engine = realEngine();
    // Null settings still give a controller, just one without engine or view. A non-null handle
    // therefore proves nothing by itself, and it has to be destroyed all the same.
    QuilloViewController* controller = engine.createViewController(100, 100, nullptr);
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(engine.hasEngine(controller));
    EXPECT_FALSE(engine.hasView(controller));
    EXPECT_EQ(engine.nativeWindow(controller), nullptr);
    engine.destroyViewController(controller);
}
