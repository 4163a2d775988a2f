// Signing out from the settings and signing in as somebody else on the same
// computer.

#include "await_task.h"
#include "journey.h"

#include "core/db/local_db.h"
#include "core/session/session.h"

namespace {

struct SignOutWords {
    const char* language;
    const char* row;       // the settings row and the confirm's button
    const char* question;  // the confirm's title
};

class SignOutJourney : public Journey, public ::testing::WithParamInterface<SignOutWords> {
protected:
    void openSettings() {
        click(QStringLiteral("railSettings"));
        ASSERT_TRUE(
            scrollIntoView(QStringLiteral("settingsList"), QStringLiteral("settingsSignOutRow")));
    }
};

}  // namespace

// Anna leaves a draft to Bence and signs out through the settings' row and
// its confirm; the sign-in screen shows. Bence signs in on the same computer:
// his home, and none of Anna's draft in the chat they share.
TEST_P(SignOutJourney, SignOutFromTheSettingsThenSignInAsAnotherAccount) {
    const SignOutWords words = GetParam();
    const QString language = QString::fromLatin1(words.language);
    startApp(language);
    signIn(QString::fromLatin1(demo::kAdminEmail));
    click(QStringLiteral("railEntry_") + kDirectChat);
    click(QStringLiteral("composerField"));
    type(QStringLiteral("Anna's unsent thought"));
    ASSERT_TRUE(waitFor([&] {
        const auto draft =
            awaitTask(container().read(localDbProvider).loadDraft(QString(kDirectChat)));
        return draft && draft->text == QStringLiteral("Anna's unsent thought");
    })) << "the draft was not kept";

    openSettings();
    EXPECT_TRUE(waitForText(QString::fromUtf8(words.row), QStringLiteral("settingsTileTitle")));
    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsSignOutRow")));
    ASSERT_TRUE(waitShown(QStringLiteral("choiceDialogTitle")));
    EXPECT_TRUE(
        waitForText(QString::fromUtf8(words.question), QStringLiteral("choiceDialogTitle")));
    screenshot(QStringLiteral("sign_out_confirm_%1.png").arg(language));
    click(QStringLiteral("choice_signOut"));

    ASSERT_TRUE(waitShown(QStringLiteral("emailField"))) << "the sign-in screen did not show";
    EXPECT_FALSE(find(QStringLiteral("homeScreen")));
    screenshot(QStringLiteral("signed_out_%1.png").arg(language));
    awaitTask(container().read(sessionProvider).whenLoggedOutCleanupDone());

    signIn(QString::fromLatin1(demo::kBenceEmail));
    EXPECT_TRUE(waitForText(QStringLiteral("Bence"), QStringLiteral("homeFirstName")));
    click(QStringLiteral("railEntry_") + kDirectChat);
    ASSERT_TRUE(waitForText(QStringLiteral("See you tonight!"), QStringLiteral("bubbleText")));
    EXPECT_TRUE(shownText(find(QStringLiteral("composerField"))).isEmpty());
}

// Cancelling the confirm, or closing it with Escape, leaves the user signed in.
TEST_P(SignOutJourney, ACancelledSignOutKeepsTheSession) {
    startApp(QString::fromLatin1(GetParam().language));
    signIn(QString::fromLatin1(demo::kAdminEmail));
    openSettings();
    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsSignOutRow")));
    ASSERT_TRUE(waitShown(QStringLiteral("choiceDialogTitle")));
    click(QStringLiteral("choice_cancel"));
    ASSERT_TRUE(waitGone(QStringLiteral("choiceDialogTitle")));
    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsSignOutRow")));
    ASSERT_TRUE(waitShown(QStringLiteral("choiceDialogTitle")));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitGone(QStringLiteral("choiceDialogTitle")));
    EXPECT_TRUE(find(QStringLiteral("settingsScreen")));
    EXPECT_TRUE(container().read(sessionProvider).state().isLoggedIn);
}

INSTANTIATE_TEST_SUITE_P(Languages, SignOutJourney,
                         ::testing::Values(SignOutWords{"en", "Sign out", "Sign out?"},
                                           SignOutWords{"hu", "Kijelentkezés", "Kijelentkezel?"}),
                         [](const auto& info) { return std::string(info.param.language); });
