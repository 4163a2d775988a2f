// An administrator manages the household's people from the settings: the
// Administrator row, the admin menu and panel, each action through its menu,
// a new password and a new person. Someone else sees no Administrator row.

#include "journey.h"

#include <QJsonObject>

namespace {

// Drives the admin screens against a development server, once for each language, with one row of
// expected texts per run. Changes are checked from both sides: the text the person sees, then the
// request body the server recorded. The steps build on each other, since Bence is deactivated
// before he is promoted and his later subtitle names both states. Items are found by object names,
// which are the same in both languages. The last test uses the plain fixture and so runs once.
struct AdminWords {
    const char* language;
    const char* deactivated;  // Bence's subtitle after each step
    const char* promoted;
    const char* passwordUpdated;
    const char* userAdded;
};

class AdminJourney : public Journey, public ::testing::WithParamInterface<AdminWords> {
protected:
    // Returns void because the ASSERT macros can only be used in such functions. Someone with the
    // Administrator row must already be signed in. The panel counts as open once Bence's row is
    // there, which the later steps click on.
    void openPanel() {
        click(QStringLiteral("railSettings"));
        ASSERT_TRUE(
            scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsAdminRow")));
        click(QStringLiteral("adminMenuPanel"));
        ASSERT_TRUE(waitShown(QStringLiteral("adminUserRow_u-bence")));
    }
    // The entries of the menu carry no user id, so the person is decided solely by whose menu was
    // opened first.
    void chooseAction(const QString& userId, const QString& action) {
        click(QStringLiteral("adminUserMenu_") + userId);
        click(QStringLiteral("adminAction_") + action);
    }
    // Walks the whole request log and lets later matches replace earlier ones, so the latest PATCH
    // wins. Without a match the result is an empty object, which differs from the bodies expected
    // below.
    QJsonObject lastPatchOf(const QString& userId) {
        QJsonObject found;
        for (const auto& r : server().requests()) {
            const QJsonObject o = r.toObject();
            if (o.value("method").toString() == "PATCH" &&
                o.value("path").toString() == "/api/users/" + userId)
                found = o.value("body").toObject();
        }
        return found;
    }
};

}  // namespace

TEST_P(AdminJourney, AnAdministratorChangesAPersonAndAddsAnother) {
    const AdminWords words = GetParam();
    const QString language = QString::fromLatin1(words.language);
    startApp(language);
    signIn(QString::fromLatin1(demo::kAdminEmail));
    openPanel();
    // This absence means something only because openPanel() has already waited for another
    // person's row, so the list is filled.
    EXPECT_FALSE(find(QStringLiteral("adminUserRow_u-nivora")))
        << "the persona's account is listed";
    screenshot(QStringLiteral("admin_panel_%1.png").arg(language));

    chooseAction(QStringLiteral("u-bence"), QStringLiteral("deactivate"));
    // Waiting for the new subtitle first gives the request time to reach the server before its log
    // is read.
    EXPECT_TRUE(
        waitForText(QString::fromUtf8(words.deactivated), QStringLiteral("settingsTileSubtitle")));
    // The whole body is compared, so a request that also sent the role or another field would
    // fail.
    EXPECT_EQ(lastPatchOf("u-bence"), QJsonObject({{"isActive", false}}));

    chooseAction(QStringLiteral("u-bence"), QStringLiteral("promote"));
    EXPECT_TRUE(
        waitForText(QString::fromUtf8(words.promoted), QStringLiteral("settingsTileSubtitle")));
    // Bence has two PATCH requests by now and this reads the second. It carries the role alone,
    // which is why he stays deactivated.
    EXPECT_EQ(lastPatchOf("u-bence"), QJsonObject({{"role", "admin"}}));

    chooseAction(QStringLiteral("u-csilla"), QStringLiteral("reset"));
    ASSERT_TRUE(waitShown(QStringLiteral("adminPromptField")));
    // The spaces at both ends belong to the password and must arrive as typed; trimming them would
    // set a different one.
    type(QStringLiteral(" lime tree 42 "));
    screenshot(QStringLiteral("admin_password_prompt_%1.png").arg(language));
    click(QStringLiteral("adminPromptOk"));
    EXPECT_TRUE(waitForText(QString::fromUtf8(words.passwordUpdated), QStringLiteral("toastText")));
    EXPECT_EQ(lastPatchOf("u-csilla"), QJsonObject({{"password", " lime tree 42 "}}));

    click(QStringLiteral("adminAddUser"));
    ASSERT_TRUE(waitShown(QStringLiteral("adminAddUserName")));
    // Typing goes to wherever the focus is. The name field is not clicked, so the form has to open
    // with the focus there; the other two fields are clicked first.
    type(QStringLiteral("Dora"));
    click(QStringLiteral("adminAddUserEmailInput"));
    type(QStringLiteral("dora@quillo.test"));
    click(QStringLiteral("adminAddUserPasswordInput"));
    type(QStringLiteral("dora-secret"));
    screenshot(QStringLiteral("admin_add_user_%1.png").arg(language));
    click(QStringLiteral("adminAddUserSubmit"));
    EXPECT_TRUE(waitForText(QString::fromUtf8(words.userAdded), QStringLiteral("toastText")));
    EXPECT_TRUE(
        waitForText(QStringLiteral("dora@quillo.test"), QStringLiteral("settingsTileSubtitle")));
    // Signs in at the server directly, past the screens: the account exists and its password is
    // the one typed into the form.
    EXPECT_EQ(
        server().signIn(QStringLiteral("dora@quillo.test"), QStringLiteral("dora-secret")).status,
        200);
    screenshot(QStringLiteral("admin_panel_after_%1.png").arg(language));
}

// The last argument names the runs "en" and "hu", so a failure shows its language. GoogleTest
// allows only letters, digits and underscores in such names.
INSTANTIATE_TEST_SUITE_P(Languages, AdminJourney,
                         ::testing::Values(AdminWords{"en", "bence@quillo.test - deactivated",
                                                      "bence@quillo.test - admin - deactivated",
                                                      "Password updated", "User added"},
                                           AdminWords{
                                               "hu", "bence@quillo.test - deaktiv\u00E1lva",
                                               "bence@quillo.test - admin - deaktiv\u00E1lva",
                                               "Jelsz\u00F3 friss\u00EDtve",
                                               "Felhaszn\u00E1l\u00F3 hozz\u00E1adva"}),
                         [](const auto& info) { return std::string(info.param.language); });

// Bence is no administrator: his settings have no Administrator row.
TEST_F(Journey, SomeoneWhoIsNotAnAdministratorSeesNoAdministratorRow) {
    startApp();
    signIn(QString::fromLatin1(demo::kBenceEmail));
    click(QStringLiteral("railSettings"));
    // The storage row ends his main card and the notifications row follows:
    // both in view, nothing between them.
    ASSERT_TRUE(
        scrollIntoView(QStringLiteral("settingsList"), QStringLiteral("settingsNotificationsRow")));
    // Finding the row above shows that the list is built on both sides of the place where the
    // Administrator row would be, so its absence is not just a page still loading.
    EXPECT_TRUE(find(QStringLiteral("settingsStorageRow")));
    EXPECT_FALSE(find(QStringLiteral("settingsAdminRow")));
    screenshot(QStringLiteral("settings_not_admin.png"));
}
