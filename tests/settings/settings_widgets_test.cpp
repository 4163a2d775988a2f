// Settings rows and the capture-protection badges and buttons, offscreen.

#include "core/base/clock.h"
#include "core/base/prefs.h"
#include "core/prefs/screen_security_prefs.h"
#include "core/settings/screen_security_state.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "engine/engine_messenger.h"
#include "fake_clock.h"
#include "view_fixture.h"
#include "widgets/settings/screen_security_badges.h"
#include "widgets/settings/settings_common.h"

#include <QTemporaryDir>

// Pins exact numbers, since a change in the hash would quietly repaint every key. The empty key
// has a hash of its own, 1, and lands on index 1.
TEST(SettingsPastel, KeysPickTheirColourTheSameWayEverywhere) {
    EXPECT_EQ(settingsKeyHash("abc"), 756227931u);
    EXPECT_EQ(settingsKeyHash(""), 1u);
    const struct {
        const char* key;
        int index;
        // Written as 0xAARRGGBB with full alpha, the form `QColor::rgba()` returns, so an
        // accidental transparency would fail too. Keys that share an index share the colour:
        // "AppUpdates" and "Look & behaviour" both land on 2 and 0xFFFDEAF2.
        QRgb colour;
    } cases[] = {
        {"AppUpdates", 2, 0xFFFDEAF2},
        {"bio", 4, 0xFFE8F2FE},
        {"HideGroupChat", 3, 0xFFFFF3E0},
        {"Link", 0, 0xFFEDE9FF},
        {"", 1, 0xFFE6F7F2},
        {"Look & behaviour", 2, 0xFFFDEAF2},
        {"Megjelen\u00E9s \u00E9s viselked\u00E9s", 1, 0xFFE6F7F2},
        {"Kezd\u0151k\u00E9perny\u0151", 2, 0xFFFDEAF2},
    };
    for (const auto& c : cases) {
        // Decoded as UTF-8 because the Hungarian keys hold letters outside ASCII; any other
        // decoding would give other characters to hash and so another index.
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(settingsPastelIndex(key), c.index) << c.key;
        EXPECT_EQ(settingsPastelColor(key).rgba(), c.colour) << c.key;
    }
}

namespace {

class SettingsRowsTest : public ViewTest {};

}  // namespace

TEST_F(SettingsRowsTest, SectionCaptionsAndSwitchRows) {
    // The handler of "live" only counts the call and keeps the value asked for; it never writes
    // `value`, so the test can tell a request from a change.
    showText(R"(
import QtQuick
import Quillo
Rectangle {
    width: 420; height: 420; color: Theme.pageBackground
    property bool value: true
    property int asked: 0
    property bool lastAsked: false
    Column {
        x: 16; y: 16; width: 388; spacing: 16
        SettingsSection {
            width: parent.width
            caption: "Értesítések"
            SettingsCard {
                SettingsSwitchTile {
                    objectName: "live"
                    title: "Sounds"
                    subtitle: "Play a sound for new messages"
                    checked: value
                    leading: SettingsPastelIcon { iconName: "info"; key: "bio" }
                    onToggled: (v) => { asked += 1; lastAsked = v }
                }
                SettingsDivider {}
                SettingsSwitchTile {
                    objectName: "locked"
                    title: "Locked"
                    checked: false
                    interactive: false
                    leading: SettingsPastelIcon { iconName: "lock"; key: "Link" }
                }
                SettingsDivider {}
                SettingsNavTile { objectName: "nav"; iconName: "settings"; title: "Look & behaviour" }
            }
        }
    }
}
)");
    // The caption goes in as "Értesítések" and comes out in capitals, accented letters included.
    EXPECT_EQ(textOf("settingsSectionCaption"), QString::fromUtf8("ÉRTESÍTÉSEK"));
    click("live");  // the row, not the switch: asks for the other value
    EXPECT_EQ(root->property("asked").toInt(), 1);
    EXPECT_FALSE(root->property("lastAsked").toBool());
    // Still on, because `checked` is bound to `value` and nobody changed that: the tile asks and
    // its owner decides. The switch is looked up inside its tile since both tiles name theirs
    // "settingsTileSwitch".
    EXPECT_TRUE(
        item("live")->findChild<QQuickItem*>("settingsTileSwitch")->property("checked").toBool());
    click("locked");
    EXPECT_EQ(root->property("asked").toInt(), 1);
    // `interactive: false` on the tile has to reach the switch inside it as well.
    EXPECT_FALSE(item("locked")->findChild<QQuickItem*>("settingsTileSwitch")->isEnabled());
    EXPECT_GE(item("nav")->height(), 72);
    grab("quillo_settings_rows.png");
}

namespace {

// The badges over a container whose channel has no host: protection is never
// reported in force.
class ScreenSecurityBadgesTest : public ViewTest {
protected:
    // The order matters: preferences move to the temporary directory first, then the clock and
    // messenger go into the container, and only then is the model built on it. The model comes
    // before the page because the page needs it at creation.
    void SetUp() override {
        ViewTest::SetUp();
        Prefs::overridePath(dir.filePath("prefs.ini"));
        // The preference is on, so a visible badge can only mean that protection is not in force,
        // not that the user turned it off.
        screenSecurityEnabledPreference().setPreloaded(true);
        container.overrideWith(clockProvider, std::make_unique<ClockHolder>(clock));
        container.read(screenSecurityChannelProvider).setMessenger(&messenger);
        model = std::make_unique<ScreenSecurityBadgesModel>(container);
        // `security` is a required property, so it must be given when the root is created. Each
        // badge sits in the Row inside the root, hence `parent.parent`.
        showText(R"(
import QtQuick
import Quillo
Rectangle {
    required property ScreenSecurityBadgesModel security
    width: 360; height: 120; color: Theme.pageBackground
    Row {
        x: 16; y: 16; spacing: 16
        ScreenSecurityOffBadge { security: parent.parent.security }
        ScreenSecurityOffInlineBadge { security: parent.parent.security }
        AllowOneScreenshotFooterButton { security: parent.parent.security }
        AllowOneScreenshotIconButton { security: parent.parent.security }
    }
}
)",
                 {{"security", QVariant::fromValue<QObject*>(model.get())}});
    }
    // The page goes before the model it is bound to. The path override is static and would outlast
    // this fixture, so it is emptied before `dir` is removed.
    void TearDown() override {
        closeView();
        model.reset();
        Prefs::overridePath({});
        ViewTest::TearDown();
    }

    QTemporaryDir dir;
    FakeClock clock;
    EngineMessenger messenger;  // no runner handler
    // Declared after the clock and the messenger, so it is destroyed before them; the channel in
    // it was handed a pointer to the messenger.
    ProviderContainer container;
    std::unique_ptr<ScreenSecurityBadgesModel> model;
};

}  // namespace

TEST_F(ScreenSecurityBadgesTest, WithoutAHostThatProtectsTheBadgesStayAndTheButtonsCount) {
    EXPECT_TRUE(shown("screenSecurityOffBadge"));  // switched on, but not in force
    EXPECT_EQ(textOf("screenSecurityOffBadgeText"), "Unshielded");
    EXPECT_TRUE(shown("allowOneScreenshotFooterButton"));
    // The buttons follow the preference, not the protection in force: they can be used here
    // although no host protects anything.
    EXPECT_TRUE(item("allowOneScreenshotFooterButton")->isEnabled());
    EXPECT_EQ(model->buttonTooltip(), "Allow one screenshot");

    // One click starts a single allowance shared by both buttons: the footer button is tapped and
    // the icon button is disabled with it.
    click("allowOneScreenshotFooterButton");
    FakeClock::settle();
    settle();
    EXPECT_FALSE(item("allowOneScreenshotFooterButton")->isEnabled());
    EXPECT_FALSE(item("allowOneScreenshotIconButton")->isEnabled());
    EXPECT_EQ(model->buttonTooltip(), "Capture protection off for 30 seconds");
    // The allowance lasts 30 seconds of the fake clock. The three advances add up to exactly that:
    // 1 s leaves 29, 21 s more leave 8, and the last 8 s end it.
    clock.advance(1000);
    settle();
    EXPECT_TRUE(shown("allowOneScreenshotCountdown"));
    EXPECT_EQ(textOf("allowOneScreenshotCountdownText"), "29");
    // Two digits take a badge 18 wide, a single digit one of 16, as checked again at 8 seconds.
    EXPECT_EQ(item("allowOneScreenshotCountdown")->width(), 18);
    grab("quillo_screen_security_allowance.png");
    clock.advance(21000);
    settle();
    EXPECT_EQ(textOf("allowOneScreenshotCountdownText"), "8");
    EXPECT_EQ(item("allowOneScreenshotCountdown")->width(), 16);
    clock.advance(8000);
    settle();
    // At zero the countdown disappears and the button can be used for another allowance.
    EXPECT_FALSE(shown("allowOneScreenshotCountdown"));
    EXPECT_TRUE(item("allowOneScreenshotFooterButton")->isEnabled());

    // Switched off: the buttons go, the badges stay, in Hungarian too.
    container.read(appLocalizationsProvider).setLocale("hu");
    auto off = container.read(screenSecurityProvider).setEnabled(false);
    // `setEnabled` gives back a coroutine task. Nothing is needed from its result, so the callback
    // is empty and settling below gives it time to finish.
    QCoro::connect(std::move(off), model.get(), [] {});
    FakeClock::settle();
    settle();
    EXPECT_FALSE(shown("allowOneScreenshotFooterButton"));
    EXPECT_FALSE(shown("allowOneScreenshotIconButton"));
    EXPECT_TRUE(shown("screenSecurityOffInlineBadge"));
    // The same page read "Unshielded" before, so the text follows the language without being
    // loaded again.
    EXPECT_EQ(textOf("screenSecurityOffBadgeText"), QString::fromUtf8("Védettlen"));
    grab("quillo_screen_security_off_hu.png");
}
