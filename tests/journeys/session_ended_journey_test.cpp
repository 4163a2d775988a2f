// A session the server has ended (the account signed out this computer from
// another one): the window says so and leads back to the sign-in screen.

#include "await_task.h"
#include "journey.h"
#include "partner.h"

#include "core/db/local_db.h"

namespace {

struct EndedWords {
    const char* language;
    const char* ended;
    const char* action;
};

const EndedWords kEndedEnglish{"en", "Your session has ended — sign in again", "Sign in"};
const EndedWords kEndedHungarian{"hu", "A munkameneted véget ért — jelentkezz be újra",
                                 "Bejelentkezés"};

class SessionEndedJourney : public Journey {
protected:
    // Anna, signed in here, leaves a draft to Bence; then she signs out
    // every other device from another computer, which ends this session.
    void endTheSessionWithADraftLeft(const EndedWords& words) {
        startApp(QString::fromLatin1(words.language));
        signIn(QString::fromLatin1(demo::kAdminEmail));
        click(QStringLiteral("railEntry_") + kDirectChat);
        click(QStringLiteral("composerField"));
        type(kDraft);
        ASSERT_TRUE(waitFor([&] {
            const auto draft =
                awaitTask(container().read(localDbProvider).loadDraft(QString(kDirectChat)));
            return draft && draft->text == kDraft;
        })) << "the draft was not kept";
        Partner elsewhere(server(), QString::fromLatin1(demo::kAdminEmail));
        ASSERT_TRUE(elsewhere.ok());
        ASSERT_EQ(elsewhere.signOutOtherDevices(), 1);
    }

    bool waitForEndedBanner(const EndedWords& words) {
        return waitForText(QString::fromUtf8(words.ended), QStringLiteral("offlineBannerText"));
    }

    const QString kDraft = QStringLiteral("Half a thought for Bence");
};

class SessionEndedLanguageJourney : public SessionEndedJourney,
                                    public ::testing::WithParamInterface<EndedWords> {};

}  // namespace

// The window says plainly that the session ended, also after a restart, and
// its button leads to the sign-in screen. Signing in as the same account
// brings the chat back with the draft left in it.
TEST_P(SessionEndedLanguageJourney, TheEndedSessionIsSaidAndSigningInAgainKeepsTheDraft) {
    const EndedWords words = GetParam();
    const QString language = QString::fromLatin1(words.language);
    endTheSessionWithADraftLeft(words);
    ASSERT_TRUE(waitForEndedBanner(words)) << "the ended session was not said";
    EXPECT_TRUE(
        waitForText(QString::fromUtf8(words.action), QStringLiteral("offlineBannerAction")));
    screenshot(QStringLiteral("session_ended_%1.png").arg(language));

    // Closed and started again, the client still says so.
    restartApp(language);
    ASSERT_TRUE(waitShown(QStringLiteral("homeScreen")));
    ASSERT_TRUE(waitForEndedBanner(words)) << "after a restart the ended session was not said";

    click(QStringLiteral("offlineBannerAction"));
    ASSERT_TRUE(waitShown(QStringLiteral("emailField"))) << "no way to the sign-in screen";
    signIn(QString::fromLatin1(demo::kAdminEmail));
    EXPECT_TRUE(waitGone(QStringLiteral("offlineBannerText")));
    click(QStringLiteral("railEntry_") + kDirectChat);
    ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    EXPECT_TRUE(waitFor([&] { return shownText(find(QStringLiteral("composerField"))) == kDraft; }))
        << shownText(find(QStringLiteral("composerField"))).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, SessionEndedLanguageJourney,
                         ::testing::Values(kEndedEnglish, kEndedHungarian),
                         [](const auto& info) { return std::string(info.param.language); });

// Another account signing in after the ended session gets none of its data.
TEST_F(SessionEndedJourney, AnotherAccountSigningInAfterwardsGetsNoneOfTheDraft) {
    endTheSessionWithADraftLeft(kEndedEnglish);
    ASSERT_TRUE(waitForEndedBanner(kEndedEnglish));
    click(QStringLiteral("offlineBannerAction"));
    signIn(QString::fromLatin1(demo::kBenceEmail));
    click(QStringLiteral("railEntry_") + kDirectChat);
    ASSERT_TRUE(waitForText(QStringLiteral("See you tonight!"), QStringLiteral("bubbleText")));
    EXPECT_TRUE(shownText(find(QStringLiteral("composerField"))).isEmpty());
    const auto draft = awaitTask(container().read(localDbProvider).loadDraft(QString(kDirectChat)));
    EXPECT_TRUE(!draft || draft->text.isEmpty());
}
