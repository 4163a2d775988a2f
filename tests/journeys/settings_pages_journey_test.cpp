// The language page, the fun facts and the keyboard shortcut sheet from the
// settings: picking Hungarian switches the whole window at once and is kept
// over a restart, System default follows the device again; the fun facts
// and the sheet open from their rows.

#include "journey.h"

#include "core/base/prefs.h"
#include "core/shell/app_language.h"

#include <QLocale>

namespace {

// Walks through the settings as the signed-in admin, going into one page after another and back to
// the hub. Both tests reach the hub through openSettings() and leave each page through back(), so
// every step relies on the one before it having finished. The language test compares what the
// window shows with the app_locale preference, across a restart. The other test runs one route
// twice, in English and then in Hungarian, on a single sign-in.
class SettingsPagesJourney : public Journey {
protected:
    // Several pages name their back button the same, and they can lie on top of one another, so
    // the topmost one is clicked. A failed ASSERT here leaves only this helper; the test records
    // the failure and runs on.
    void back() { ASSERT_TRUE(clickTopmost(QStringLiteral("diagnosticsBack"))); }
    void openSettings() {
        click(QStringLiteral("railSettings"));
        ASSERT_TRUE(waitShown(QStringLiteral("settingsLanguageRow")));
        // The row can be found while the page is still moving, so later clicks and screenshots
        // wait until it rests.
        EXPECT_TRUE(waitStill(find(QStringLiteral("settingsLanguageRow"))));
    }
};

}  // namespace

TEST_F(SettingsPagesJourney, ChoosingTheLanguageSwitchesAtOnceAndStays) {
    startApp(QStringLiteral("en"));
    signIn(QString::fromLatin1(demo::kAdminEmail));
    openSettings();
    EXPECT_TRUE(waitForText(QStringLiteral("English"), QStringLiteral("settingsTileSubtitle")));

    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsLanguageRow")));
    ASSERT_TRUE(waitShown(QStringLiteral("languageOption_hu")));
    EXPECT_TRUE(waitStill(find(QStringLiteral("languageOption_hu"))));
    EXPECT_TRUE(
        waitForText(QStringLiteral("Menus, messages, and notifications follow this language"),
                    QStringLiteral("languageIntro")));
    screenshot(QStringLiteral("language_page_en.png"));

    // Hungarian: the page itself, then the hub under it, in Hungarian at once.
    click(QStringLiteral("languageOption_hu"));
    EXPECT_TRUE(waitForText(QString::fromUtf8("A men\u00FCk, \u00FCzenetek \u00E9s "
                                              "\u00E9rtes\u00EDt\u00E9sek ezen a nyelven "
                                              "jelennek meg"),
                            QStringLiteral("languageIntro")));
    EXPECT_TRUE(waitForText(QStringLiteral("Magyar"), QStringLiteral("languageOptionTitle")));
    // The preference holds the short code, not the label "Magyar" shown on the page.
    EXPECT_EQ(Prefs::instance().string(QStringLiteral("app_locale"), {}), QStringLiteral("hu"));
    screenshot(QStringLiteral("language_page_hu.png"));
    back();
    EXPECT_TRUE(waitForText(QString::fromUtf8("Be\u00E1ll\u00EDt\u00E1sok")));
    EXPECT_TRUE(waitForText(QStringLiteral("Magyar"), QStringLiteral("settingsTileSubtitle")));

    // Kept for the next start.
    restartApp(QString());
    // Home shows without another signIn(), because the session outlives the restart.
    ASSERT_TRUE(waitShown(QStringLiteral("homeScreen")));
    openSettings();
    // The restart named no language, so Hungarian here has to come from the kept choice.
    EXPECT_TRUE(waitForText(QStringLiteral("Nyelv")));
    EXPECT_TRUE(waitForText(QStringLiteral("Magyar"), QStringLiteral("settingsTileSubtitle")));

    // System default: the device's language again, by its own name.
    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsLanguageRow")));
    ASSERT_TRUE(waitShown(QStringLiteral("languageOption_system")));
    EXPECT_TRUE(waitStill(find(QStringLiteral("languageOption_system"))));
    click(QStringLiteral("languageOption_system"));
    // The test can't know the locale of the machine it runs on, so it asks the app's own resolver.
    // A result of "hu" expects the Hungarian label below, and any other result the English one.
    const bool deviceHu =
        resolveAppLocale(AppLanguage::system, QLocale::system()) == QLatin1String("hu");
    EXPECT_TRUE(waitForText(deviceHu ? QString::fromUtf8("Rendszer alap\u00E9rtelmezett")
                                     : QStringLiteral("System default"),
                            QStringLiteral("languageOptionTitle")));
    // The choice itself is stored, not the language it resolves to: on a Hungarian device this is
    // still "system", not "hu".
    EXPECT_EQ(Prefs::instance().string(QStringLiteral("app_locale"), {}), QStringLiteral("system"));
    back();
    EXPECT_TRUE(waitForText(deviceHu ? QString::fromUtf8("Rendszer alap\u00E9rtelmezett")
                                     : QStringLiteral("System default"),
                            QStringLiteral("settingsTileSubtitle")));
}

TEST_F(SettingsPagesJourney, FunFactsAndTheShortcutSheetOpenFromTheirRows) {
    // English has to come first: only that pass starts the app and signs in, and the Hungarian
    // pass restarts with the session it left.
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("hu")}) {
        // Names the language in any failure message, since both passes run the same lines.
        SCOPED_TRACE(language.toStdString());
        const bool hu = language == QLatin1String("hu");
        if (hu) {
            restartApp(language);
            ASSERT_TRUE(waitShown(QStringLiteral("homeScreen")));
        } else {
            startApp(language);
            signIn(QString::fromLatin1(demo::kAdminEmail));
        }
        openSettings();
        ASSERT_TRUE(
            scrollIntoView(QStringLiteral("settingsList"), QStringLiteral("settingsFunFactsRow")));
        ASSERT_TRUE(
            scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsFunFactsRow")));
        EXPECT_TRUE(waitForText(hu ? QStringLiteral("Tudtad?") : QStringLiteral("Did you know?")));
        // This title is expected in English in both passes; only the page's heading follows the
        // language.
        EXPECT_TRUE(
            waitForText(QStringLiteral("Lines of client code"), QStringLiteral("funFactTitle")));
        EXPECT_TRUE(waitStill(find(QStringLiteral("funFactsHeader"))));
        screenshot(QStringLiteral("fun_facts_%1.png").arg(language));
        back();

        // The hub's list is used next, so the fun facts page has to be gone first.
        ASSERT_TRUE(waitGone(QStringLiteral("settingsFunFactsScreen")));
        ASSERT_TRUE(
            scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsAppStyleRow")));
        ASSERT_TRUE(waitShown(QStringLiteral("appStyleList")));
        // The sheet's row closes the page, below the fold.
        ASSERT_TRUE(
            scrollAndClick(QStringLiteral("appStyleList"), QStringLiteral("keyboardShortcutsRow")));
        EXPECT_TRUE(waitForText(hu ? QString::fromUtf8("Billenty\u0171parancsok")
                                   : QStringLiteral("Keyboard shortcuts")));
        // As with the fun facts, the action's name stays English in the Hungarian pass too.
        EXPECT_TRUE(waitForText(QStringLiteral("Send message"), QStringLiteral("shortcutAction")));
        EXPECT_TRUE(waitForText(QStringLiteral("Ctrl + Shift + X")));
        screenshot(QStringLiteral("keyboard_shortcuts_%1.png").arg(language));
        back();
        // The sheet and the page under it share the back button's name. Without this wait the
        // second back() could hit the sheet's button again.
        ASSERT_TRUE(waitShown(QStringLiteral("keyboardShortcutsRow")));
        back();
        ASSERT_TRUE(waitShown(QStringLiteral("settingsLanguageRow")));
    }
}
