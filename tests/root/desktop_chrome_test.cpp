// The desktop frame over a fake window: the window event table each frame
// runs, the buttons and drag areas, and what the title strip shows.

#include "core/base/prefs.h"
#include "core/prefs/window_prefs.h"
#include "core/shell/desktop_window.h"
#include "core/shell/offline_banner.h"
#include "core/shell/session_position.h"
#include "fake_window_manager.h"
#include "root/app_root.h"
#include "view_fixture.h"
#include "widgets/shell/desktop_chrome_state.h"

#include <QQuickItem>
#include <QSGRendererInterface>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

class DesktopChromeTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // The path is redirected before AppRoot is made, so nothing it reads or writes touches the
        // real settings.
        Prefs::overridePath(dir.filePath("prefs.ini"));
        root = std::make_unique<AppRoot>(container);
        AppRoot::setInstance(root.get());
        auto owned = std::make_unique<FakeWindowManager>();
        // The raw pointer is taken before ownership moves to the root. It is valid only as long as
        // that root lives.
        window = owned.get();
        root->attachWindow(std::move(owned));
        // The set-up's own bounds changes are behind us.
        settle(450);
        // The wait above outlasts the 400 ms debounce, so a save started by attaching the window
        // has already happened and removing the width makes boundsSaved() start at false.
        Prefs::instance().remove(QStringLiteral("desktop_window_w"));
    }
    void TearDown() override {
        // The view goes first because its items use the root, and the root goes before the
        // container it was built on.
        closeView();
        root.reset();
        ViewTest::TearDown();
        Prefs::overridePath({});
    }

    DesktopWindow& desktopWindow() { return container.read(desktopWindowProvider); }
    // The width stands for the whole set of normal bounds. A save of a maximised window does not
    // write it, which the closing test relies on.
    bool boundsSaved() {
        return Prefs::instance().number(QStringLiteral("desktop_window_w")).has_value();
    }
    QColor colorOf(const QString& name) { return item(name)->property("color").value<QColor>(); }
    QColor iconColorOf(const QString& name) {
        return item(name)->property("iconColor").value<QColor>();
    }
    void hover(const QString& name) {
        QQuickItem* target = item(name);
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        // Two moves a pixel apart make sure that the pointer really moves onto the target, even if
        // it was already at the centre.
        QTest::mouseMove(view.get(), centre.toPoint() - QPoint(0, 1));
        QTest::mouseMove(view.get(), centre.toPoint());
        settle(50);
    }

    QTemporaryDir dir;
    // Declared before the root, which is built on it, so that it is also destroyed after it.
    ProviderContainer container;
    std::unique_ptr<AppRoot> root;
    FakeWindowManager* window = nullptr;
};

const QByteArray kFrame = R"(
import QtQuick
import Quillo
DesktopChrome { width: 900; height: 600 }
)";

const QByteArray kFrameWithRail = R"(
import QtQuick
import Quillo
DesktopChrome {
    width: 900; height: 600
    leftRail: Rectangle { objectName: "someRail"; width: 110; color: "#F7F5FF" }
}
)";

}  // namespace

// Each row of the table, as one frame hears the event.
TEST_F(DesktopChromeTest, EachWindowEventRunsItsRowOfTheTable) {
    struct Case {
        const char* name;
        // What the window reports when the frame is attached, before the event arrives.
        bool startMaximized;
        WindowEvent event;
        bool maximizedAfter;
        bool savesBounds;
        // Left empty for events that have nothing to do with focus; those rows do not check it.
        std::optional<bool> focusAfter;
    };
    const Case cases[] = {
        {"maximised", false, WindowEvent::maximized, true, true, std::nullopt},
        {"restored", true, WindowEvent::restored, false, true, std::nullopt},
        {"resizing", false, WindowEvent::resizing, false, true, std::nullopt},
        {"moving", true, WindowEvent::moving, true, true, std::nullopt},
        {"focus", false, WindowEvent::focus, false, false, true},
        {"blur", false, WindowEvent::blur, false, false, false},
    };
    auto& focus = container.read(windowFocusedProvider);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->maximized = c.startMaximized;
        // Starts from the opposite of the expected value, so a focus or blur event that did
        // nothing would fail. Rows without an expectation start unfocused.
        focus.set(!c.focusAfter.value_or(true));
        // A new frame for each row, so it takes its first maximised state from the window and
        // carries nothing over.
        DesktopChromeState state;
        state.setWindow(&desktopWindow());
        ASSERT_EQ(state.maximized(), c.startMaximized);
        QTimer& debounce = desktopWindow().prefs()->debounceTimer();
        // Stops a save still pending from earlier, so that an active timer after the event is due
        // to this row alone.
        debounce.stop();

        window->report(c.event);
        EXPECT_EQ(state.maximized(), c.maximizedAfter);
        EXPECT_EQ(debounce.isActive(), c.savesBounds);
        if (c.focusAfter) {
            EXPECT_EQ(focus.state(), *c.focusAfter);
        }
        EXPECT_TRUE(window->calls.isEmpty());  // hearing an event asks nothing of the window
        // Keeps this row's save from firing later, during another row.
        debounce.stop();
    }
}

// Moves, resizes, a maximise and a restore in quick succession, heard by two
// frames (the home and a pushed page): one save, 400 ms after the last.
TEST_F(DesktopChromeTest, BurstOfMovesAndResizesSavesTheBoundsOnce) {
    DesktopChromeState home;
    DesktopChromeState page;
    home.setWindow(&desktopWindow());
    page.setWindow(&desktopWindow());
    int saves = 0;
    // Counts timer expiries. Both frames share this one timer through the same desktop window,
    // which is why two listeners do not lead to two saves.
    QObject::connect(&desktopWindow().prefs()->debounceTimer(), &QTimer::timeout,
                     [&saves] { ++saves; });
    // Six events about 20 ms apart stay well inside the 400 ms, so each one puts the save off
    // again.
    for (WindowEvent event : {WindowEvent::moving, WindowEvent::moving, WindowEvent::resizing,
                              WindowEvent::maximized, WindowEvent::restored, WindowEvent::moving}) {
        window->report(event);
        QTest::qWait(20);
    }
    // Moved after the last event but before the save. Finding 321 in the store shows that the
    // bounds are read when the timer fires, not when the event is heard.
    window->at = QPointF(321, 123);
    // About 320 ms after the last event, still short of the 400.
    settle(300);
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(boundsSaved());
    ASSERT_TRUE(QTest::qWaitFor([&] { return saves > 0; }, 2000));
    // Longer than another full debounce, so a second save would have shown up by now.
    settle(500);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(Prefs::instance().number(QStringLiteral("desktop_window_x")), 321.0);
    // The fallback is true, so false has to be a stored value.
    EXPECT_EQ(Prefs::instance().boolean(QStringLiteral("desktop_window_max"), true), false);
}

// Closing: the registered position save first, then the window bounds, both
// before the window goes; without a saver only the bounds.
TEST_F(DesktopChromeTest, ClosingSavesThePositionThenTheBounds) {
    DesktopChromeState state;
    state.setWindow(&desktopWindow());
    auto& saver = container.read(sessionPositionSaverProvider);
    QStringList order;
    // The saver notes whether the bounds were already there when it was called, which turns the
    // order of the two saves into something that can be compared.
    saver.registerSaver([&] { order << (boundsSaved() ? "position after bounds" : "position"); });
    window->report(WindowEvent::closing);
    // Checked without running the event loop: closing saves at once, since a debounced save might
    // come after the window is gone.
    EXPECT_TRUE(boundsSaved());
    EXPECT_EQ(order, QStringList{"position"});
    EXPECT_TRUE(desktopWindow().closeHandled());

    // Also drops the lambda, which refers to variables of this test. The width is removed so the
    // second close starts without saved bounds.
    saver.clear();
    Prefs::instance().remove(QStringLiteral("desktop_window_w"));
    window->maximized = true;
    window->report(WindowEvent::closing);
    // Only the maximised flag is written this time.
    EXPECT_FALSE(boundsSaved());  // a maximised window keeps its normal bounds
    EXPECT_TRUE(Prefs::instance().boolean(QStringLiteral("desktop_window_max"), false));
}

// The maximise button asks the window at tap time, so a stale flag does no harm.
TEST_F(DesktopChromeTest, MaximiseButtonAsksTheWindowNotTheRememberedFlag) {
    DesktopChromeState state;
    state.setWindow(&desktopWindow());
    ASSERT_FALSE(state.maximized());
    // No event is reported, so the frame still remembers false. A toggle based on that would ask
    // to maximise a window that is already maximised.
    window->maximized = true;  // maximised behind the frame's back
    state.toggleMaximized();
    EXPECT_EQ(window->calls, QStringList{"restore"});
    window->maximized = false;
    state.toggleMaximized();
    EXPECT_EQ(window->calls, (QStringList{"restore", "maximize"}));
}

// A window that starts maximised: the maximise icon until the window has
// answered, then restore.
TEST_F(DesktopChromeTest, FrameMadeBeforeTheWindowTakesItsStateWhenItIsAttached) {
    // Gives up the root from the set-up so that this test can make its own; the window pointer of
    // the fixture must not be used from here on.
    root.reset();
    ProviderContainer other;
    AppRoot app(other);
    AppRoot::setInstance(&app);
    DesktopChromeState state;
    // The desktop window object exists before a real window is attached to it, so a frame can
    // connect early and shows the normal state meanwhile.
    state.setWindow(app.desktopWindow());
    EXPECT_FALSE(state.maximized());
    auto owned = std::make_unique<FakeWindowManager>();
    // Set before attaching and without an event, so the frame has to learn it from the attachment
    // itself.
    owned->maximized = true;
    app.attachWindow(std::move(owned));
    EXPECT_TRUE(state.maximized());
    // The local root is about to be destroyed and must not stay behind as the current instance.
    AppRoot::setInstance(nullptr);
}

TEST_F(DesktopChromeTest, TitleStripShowsTheIdentityAndTheButtonsAct) {
    showText(kFrame);
    settle(100);
    EXPECT_TRUE(shown("titleIdentity"));
    EXPECT_EQ(textOf("windowTitle"), root->title());
    EXPECT_EQ(item("titleBar")->height(), 40);
    EXPECT_EQ(item("maximiseButton")->property("iconName").toString(), "window_maximize");
    EXPECT_EQ(item("maximiseButton")->property("iconSize").toReal(), 15);

    // The flag and the event are set separately: the event changes the icon, while the flag is
    // what the button asks for when it is clicked.
    window->maximized = true;
    window->report(WindowEvent::maximized);
    settle();
    EXPECT_EQ(item("maximiseButton")->property("iconName").toString(), "window_restore");
    EXPECT_EQ(item("maximiseButton")->property("iconSize").toReal(), 13);
    // The window says it is maximised, so the click asks for a restore, the first entry in the
    // list checked at the end.
    click("maximiseButton");
    window->maximized = false;
    window->report(WindowEvent::restored);
    settle();
    EXPECT_EQ(item("maximiseButton")->property("iconName").toString(), "window_maximize");

    click("minimiseButton");
    click("closeButton");
    // One call for each click, in order; the reported events themselves add none.
    EXPECT_EQ(window->calls, (QStringList{"restore", "minimize", "close"}));
}

TEST_F(DesktopChromeTest, ButtonsLightUpUnderThePointer) {
    showText(kFrame);
    settle(100);
    grab("quillo_frame_plain.png");
    for (const char* name : {"minimiseButton", "maximiseButton", "closeButton"}) {
        // At rest the buttons have no background of their own, so the strip shows through.
        EXPECT_EQ(colorOf(name).alpha(), 0) << name;
        EXPECT_EQ(iconColorOf(name), QColor("#8A82A6")) << name;
    }
    hover("closeButton");
    EXPECT_EQ(colorOf("closeButton"), QColor("#E53935"));
    EXPECT_EQ(iconColorOf("closeButton"), QColor("white"));
    grab("quillo_frame_close_hovered.png");
    // Moving straight to another button must also clear the red of the close button, not only
    // light up the new one.
    hover("minimiseButton");
    EXPECT_EQ(colorOf("closeButton").alpha(), 0);
    EXPECT_EQ(iconColorOf("closeButton"), QColor("#8A82A6"));
    EXPECT_EQ(colorOf("minimiseButton"), QColor("#EDEAF6"));
    EXPECT_EQ(iconColorOf("minimiseButton"), QColor("#5B5378"));
    grab("quillo_frame_minimise_hovered.png");
    // A point in the content, away from the strip, so that no button is under the pointer.
    QTest::mouseMove(view.get(), QPoint(300, 300));
    settle(50);
    EXPECT_EQ(colorOf("minimiseButton").alpha(), 0);
}

// The strip's empty space: a double click maximises or restores (asking the
// window), a drag hands the move to the system, a plain click does nothing.
TEST_F(DesktopChromeTest, DragAreaMovesOnDragAndToggleOnDoubleClick) {
    showText(kFrame);
    settle(100);
    QQuickItem* area = item("titleDragArea");
    // Half way along the drag area and at y 20, the middle of the 40 high strip.
    const QPoint at = area->mapToScene(QPointF(area->width() / 2, 20)).toPoint();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, at);
    // Lets the single click run out, so it can neither act late nor count towards the double click
    // that follows.
    settle(400);
    EXPECT_TRUE(window->calls.isEmpty());
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, at);
    settle();
    EXPECT_EQ(window->calls, QStringList{"maximize"});

    window->calls.clear();
    // Separates the double click from the press below, which would otherwise risk being taken as
    // part of the same series.
    settle(400);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, at);
    QTest::mouseMove(view.get(), at + QPoint(2, 0));
    EXPECT_TRUE(window->calls.isEmpty());  // a tremble is not a drag
    // Twelve pixels from the press is a drag. The next move goes further, yet the system is asked
    // to take over only once.
    QTest::mouseMove(view.get(), at + QPoint(12, 6));
    QTest::mouseMove(view.get(), at + QPoint(30, 10));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, at + QPoint(30, 10));
    EXPECT_EQ(window->calls, QStringList{"startMove"});
}

TEST_F(DesktopChromeTest, WithARailTheStripHasNoIdentity) {
    showText(kFrameWithRail);
    settle(100);
    EXPECT_TRUE(shown("someRail"));
    EXPECT_FALSE(shown("titleIdentity"));
    // The rail takes the left 110 pixels over the full height and the strip begins where it ends.
    EXPECT_EQ(item("titleBar")->x(), 110);
    // Qualified because this fixture has a root of its own, the AppRoot, which hides the view's
    // root item.
    EXPECT_EQ(item("someRail")->height(),
              ViewTest::root->property("height").toReal());  // top to bottom
    grab("quillo_frame_with_rail.png");
}

// Resize borders stay while the window is normal and go when it is maximised.
TEST_F(DesktopChromeTest, BordersResizeTheNormalWindow) {
    showText(kFrame);
    settle(100);
    // The last pixel column of the 900 wide frame, half way down and so clear of the corners: only
    // the right edge is asked for. The press alone is enough, no movement is needed.
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(899, 300));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(899, 300));
    EXPECT_EQ(window->calls, QStringList{QStringLiteral("startResize:%1").arg(int(Qt::RightEdge))});
}

// Frosted panels and a header strip over coloured content: blurred where the
// scene graph has a GPU, tinted only where it draws in software.
TEST_F(DesktopChromeTest, FrostedSurfacesLieOverTheContent) {
    showText(R"(
import QtQuick
import Quillo
Item {
    width: 640; height: 420
    Item {
        id: content
        anchors.fill: parent
        Rectangle { width: parent.width / 2; height: parent.height; color: "#1B9AAA" }
        Rectangle {
            x: parent.width / 2; width: parent.width / 2; height: parent.height
            color: "#FF9800"
        }
        Repeater {
            model: 8
            Rectangle {
                required property int index
                x: 40 + index * 105; y: 60 + (index % 3) * 90
                width: 48; height: 48; radius: 24
                color: index % 2 ? "#C83290" : "white"
            }
        }
    }
    FrostedPanelShell {
        objectName: "frostedPanel"
        backdrop: content
        y: 120; height: 140
        borderRadius: 22
        blur: 18
        borderColor: Qt.rgba(1, 1, 1, 0.6); borderWidth: 1
        shadowColor: Qt.rgba(0.36, 0.33, 0.47, 0.25); shadowOffsetY: 4
        padding: 18
        Text { text: "Frosted panel"; font.pixelSize: 18; color: "#5B5378" }
    }
    Item {
        y: 0; width: parent.width; height: 56
        FrostedHeaderStrip { objectName: "frostedHeader"; backdrop: content }
    }
    SolidNavSurface {
        objectName: "solidNav"
        x: 120; y: 340; width: 400; height: 60; borderRadius: 30
    }
}
)");
    settle(200);
    // Asked of the running view, so the same test holds with and without a GPU and expects the
    // matching result.
    const bool gpu = view->rendererInterface()->graphicsApi() != QSGRendererInterface::Software;
    QQuickItem* panel = item("frostedPanel");
    EXPECT_EQ(panel->property("blurs").toBool(), gpu);
    EXPECT_EQ(item("frostedHeader")->property("blurs").toBool(), gpu);
    // The scene gives the panel a height but no width, so it has to fill its parent by itself.
    EXPECT_EQ(panel->width(), ViewTest::root->property("width").toReal());  // the full width
    QQuickItem* blur = panel->findChild<QQuickItem*>("frostedBlur");
    EXPECT_EQ(blur->property("active").toBool(), gpu);
    // Without a GPU the blurred copy must not even be created, not merely be hidden.
    EXPECT_EQ(blur->childItems().size(), gpu ? 1 : 0);  // the blurred copy
    const QImage shot = grab(QStringLiteral("quillo_frosted_%1.png").arg(gpu ? "gpu" : "tint"));
    // Over the teal half the panel is a light, teal-tinted glass, not the
    // plain colour and not plain white.
    const QColor glass = shot.pixelColor(60, 240);
    // The sample at (60, 240) lies inside the panel, in the left half and clear of the circles and
    // the text. The teal has a lightness of 98, so the glass has to be above 138.
    EXPECT_GT(glass.lightness(), QColor("#1B9AAA").lightness() + 40);
    // Plain white would have a red of 255; staying below 250 shows that some teal still comes
    // through.
    EXPECT_LT(glass.red(), 250);
}
