// The settings hub as Anna (an administrator) and Bence reach it from the
// rail: who is signed in at the top, the administrator's pill and row for
// Anna only, the profile page from the header, the group chat row once the
// home no longer offers its card, and a sign-out closed by a click beside
// its question, which keeps the session.

#include "journey.h"

#include "core/base/prefs.h"
#include "core/session/session.h"

namespace {

struct HubWords {
    const char* language;
    const char* pill;
    const char* hint;
    const char* profileTitle;
    const char* groupRow;
};

class SettingsHubJourney : public Journey, public ::testing::WithParamInterface<HubWords> {
protected:
    QString language() const { return QString::fromLatin1(GetParam().language); }
    QString word(const char* text) const { return QString::fromUtf8(text); }
    void openSettings() {
        click(QStringLiteral("railSettings"));
        ASSERT_TRUE(waitShown(QStringLiteral("settingsProfileHeader")));
        EXPECT_TRUE(waitStill(find(QStringLiteral("settingsProfileHeader"))));
    }
    void back() { ASSERT_TRUE(clickTopmost(QStringLiteral("diagnosticsBack"))); }
};

}  // namespace

// Anna sees herself, her pill and, further down, the Administrator row, which
// opens the administrator menu; the header opens her profile.
TEST_P(SettingsHubJourney, AnAdministratorSeesThePillAndTheAdministratorRow) {
    const HubWords w = GetParam();
    startApp(language());
    signIn(QString::fromLatin1(demo::kAdminEmail));
    openSettings();
    EXPECT_TRUE(waitForText(QStringLiteral("Anna"), QStringLiteral("settingsProfileName")));
    EXPECT_TRUE(
        waitForText(QStringLiteral("anna@quillo.test"), QStringLiteral("settingsProfileEmail")));
    EXPECT_TRUE(waitForText(word(w.pill), QStringLiteral("settingsAdminPillText")));
    EXPECT_TRUE(waitForText(word(w.hint), QStringLiteral("settingsProfileHint")));
    screenshot(QStringLiteral("settings_hub_admin_top_%1.png").arg(language()));

    ASSERT_TRUE(scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsAdminRow")));
    ASSERT_TRUE(waitShown(QStringLiteral("settingsAdminScreen")));
    back();
    ASSERT_TRUE(waitShown(QStringLiteral("settingsList")));
    ASSERT_TRUE(scrollIntoView(QStringLiteral("settingsList"), QStringLiteral("settingsVersion")));
    EXPECT_TRUE(waitStill(find(QStringLiteral("settingsVersion"))));
    screenshot(QStringLiteral("settings_hub_admin_end_%1.png").arg(language()));

    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsProfileHeader")));
    ASSERT_TRUE(waitGone(QStringLiteral("settingsProfileHeader")));
    EXPECT_TRUE(waitForText(word(w.profileTitle)));
}

// Bence, a member of the household, sees neither the pill nor the row. He
// starts signing out and clicks beside the question: nothing changes.
TEST_P(SettingsHubJourney, SomeoneElseSeesNeitherAndAClickBesideSignOutKeepsHim) {
    startApp(language());
    signIn(QString::fromLatin1(demo::kBenceEmail));
    openSettings();
    EXPECT_TRUE(waitForText(QStringLiteral("Bence"), QStringLiteral("settingsProfileName")));
    EXPECT_FALSE(find(QStringLiteral("settingsAdminPill")));
    screenshot(QStringLiteral("settings_hub_user_top_%1.png").arg(language()));
    // The storage row ends the main card and the notifications row follows
    // it: both in view, no administrator row between them.
    ASSERT_TRUE(
        scrollIntoView(QStringLiteral("settingsList"), QStringLiteral("settingsNotificationsRow")));
    EXPECT_TRUE(find(QStringLiteral("settingsStorageRow")));
    EXPECT_FALSE(find(QStringLiteral("settingsAdminRow")));

    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsSignOutRow")));
    ASSERT_TRUE(waitShown(QStringLiteral("choiceDialogTitle")));
    QQuickItem* dialog = find(QStringLiteral("choiceDialogTitle"));
    QQuickItem* hub = find(QStringLiteral("settingsScreen"));
    ASSERT_TRUE(hub);
    // Just above the dialog's box, still on the hub.
    const QPointF above = hub->mapFromItem(dialog, QPointF(dialog->width() / 2, -60));
    clickItem(hub, above);
    ASSERT_TRUE(waitGone(QStringLiteral("choiceDialogTitle")));
    EXPECT_TRUE(find(QStringLiteral("settingsSignOutRow")));
    EXPECT_TRUE(container().read(sessionProvider).state().isLoggedIn);
    EXPECT_FALSE(find(QStringLiteral("emailField")));
}

// Anna hid the home's "Start a group chat" card: the hub offers the row
// instead, and it opens the new group page.
TEST_P(SettingsHubJourney, TheGroupRowStandsInForTheHiddenHomeCard) {
    const HubWords w = GetParam();
    startApp(language());
    signIn(QString::fromLatin1(demo::kAdminEmail));
    openSettings();
    EXPECT_FALSE(find(QStringLiteral("settingsNewGroupRow")));

    // As a switch on the look and behaviour page left it at an earlier run.
    Prefs::instance().setBool(QStringLiteral("hide_group_chat_card_on_home"), true);
    restartApp(language());
    ASSERT_TRUE(waitShown(QStringLiteral("homeScreen")));
    EXPECT_FALSE(find(QStringLiteral("newGroupAction")));
    openSettings();
    ASSERT_TRUE(
        scrollIntoView(QStringLiteral("settingsList"), QStringLiteral("settingsNewGroupRow")));
    EXPECT_TRUE(waitForText(word(w.groupRow), QStringLiteral("settingsTileTitle")));
    screenshot(QStringLiteral("settings_hub_group_row_%1.png").arg(language()));
    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsNewGroupRow")));
    EXPECT_TRUE(waitShown(QStringLiteral("newGroupScreen")));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SettingsHubJourney,
    ::testing::Values(
        HubWords{"en", "Administrator", "Tap to edit profile", "Profile", "Start a group chat"},
        HubWords{"hu", "Adminisztr\u00E1tor", "Koppints a profil szerkeszt\u00E9s\u00E9hez",
                 "Profil", "Csoportos besz\u00E9lget\u00E9s ind\u00EDt\u00E1sa"}),
    [](const auto& info) { return std::string(info.param.language); });
