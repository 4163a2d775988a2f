// The window channel end to end in this process: the real engine from
// data/app.so, the runner's HostCore with the channel installed, and the
// client's side choosing the channel over its own Qt window. The runner's
// window is a plain QWindow behind the port here (the Win32 port itself runs
// under Wine, see wine_smoke.sh).

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "core/base/prefs.h"
#include "host_core.h"
#include "real_engine.h"
#include "recorded_capture_protection.h"
#include "root/app_root.h"
#include "window_channel.h"

using namespace quillo::runner;

namespace {

class QWindowPort : public WindowPort {
public:
    WindowBoundsInfo bounds() const override {
        return {double(window.x()),
                double(window.y()),
                double(window.width()),
                double(window.height()),
                maximized,
                false,
                true};
    }
    void setMinimumSize(double w, double h) override { minimum = QSize(int(w), int(h)); }
    void setTitle(const std::string& utf8) override {
        window.setTitle(QString::fromStdString(utf8));
    }
    void setTitleBarHidden(bool hidden) override { titleBarHidden = hidden; }
    void setSize(double w, double h) override { window.resize(int(w), int(h)); }
    void setPosition(double x, double y) override { window.setPosition(int(x), int(y)); }
    void center() override {
        window.setPosition((1600 - window.width()) / 2, (1000 - window.height()) / 2);
        ++centred;
    }
    void maximize() override { maximized = true; }
    void restore() override { maximized = false; }
    void minimize() override {}
    void close() override {}
    void show() override { ++shown; }
    void startMove() override {}
    void startResize(int) override {}

    QWindow window;
    QSize minimum;
    bool titleBarHidden = false;
    bool maximized = false;
    int centred = 0;
    int shown = 0;
};

class Host : public HostWindowPort {
public:
    void setContentWindow(void*) override {}
    void showWindow() override {}
};

}  // namespace

TEST(WindowChannel, ClientPlacesTheRunnersWindowThroughTheChannelAndSavesItsMoves) {
    QTemporaryDir dir;
    Prefs::overridePath(dir.filePath("prefs.ini"));
    QWindowPort port;
    port.window.setGeometry(10, 10, 1280, 720);
    Host host;
    RecordedCaptureProtection protection(nullptr);
    HostCore core(realEngine(), makeProjectSettings(kDataFolder, {}), host, protection, &port);
    ASSERT_TRUE(core.start(1280, 720));

    // Before the runner shows its window, the client gave it its options.
    ASSERT_TRUE(QTest::qWaitFor([&] { return port.shown > 0; }, 5000));
    EXPECT_TRUE(port.titleBarHidden);
    EXPECT_EQ(port.minimum, QSize(420, 640));
    EXPECT_EQ(port.window.size(), QSize(1120, 780));
    EXPECT_EQ(port.centred, 1);
    EXPECT_EQ(port.window.title(), "Quillo");

    // The runner reports a move: the client saves the bounds 400 ms later.
    port.window.setPosition(300, 200);
    core.notifyBoundsChanged();
    QTest::qWait(200);
    EXPECT_NE(Prefs::instance().number("desktop_window_x"), std::optional<double>(300.0));
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return Prefs::instance().number("desktop_window_x") == 300.0; }, 2000));
    EXPECT_EQ(Prefs::instance().number("desktop_window_y"), 200.0);

    // The frame's maximise button reaches the runner's window.
    AppRoot::instance()->toggleMaximized();
    EXPECT_TRUE(port.maximized);
    EXPECT_TRUE(AppRoot::instance()->windowMaximized());
    AppRoot::instance()->toggleMaximized();
    EXPECT_FALSE(port.maximized);

    core.stop();
    Prefs::overridePath({});
}
