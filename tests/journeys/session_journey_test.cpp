// Signing in as a person meets it when the device cannot take the sign-in.

#include "core/db/local_db.h"
#include "core/session/session.h"
#include "database_lock.h"
#include "journey.h"

#include <QFile>

namespace {

class SignInJourney : public Journey, public ::testing::WithParamInterface<const char*> {};

}  // namespace

// Another program holds this device's database while the user signs in: the
// sign-in screen stays and says why in the user's language, and nobody is
// signed in. Once the file is free, pressing sign in again lets the user in.
TEST_P(SignInJourney, ASignInTheDeviceCannotTakeStaysOnTheSignInScreenAndSaysWhy) {
    const QString language = QString::fromLatin1(GetParam());
    const QString why =
        language == QLatin1String("hu")
            ? QStringLiteral("Az eszközön mentett csevegések most nem nyithatók meg")
            : QStringLiteral("This device's saved chats can't be opened right now");
    startApp(language);
    ASSERT_TRUE(waitShown(QStringLiteral("emailField")));
    const QString database = container().read(localDbProvider).path();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(database); }));
    {
        DatabaseLock held(database);
        click(QStringLiteral("emailField"));
        type(QString::fromLatin1(demo::kAdminEmail));
        click(QStringLiteral("passwordField"));
        type(QString::fromLatin1(demo::kPassword));
        click(QStringLiteral("submitButton"));
        ASSERT_TRUE(waitForText(why, QStringLiteral("errorText")));
        screenshot(QStringLiteral("sign_in_device_data_unavailable_%1.png").arg(language));
        EXPECT_FALSE(find(QStringLiteral("homeScreen")));
        EXPECT_TRUE(find(QStringLiteral("submitButton")));
        EXPECT_FALSE(container().read(sessionProvider).state().isLoggedIn);
    }
    click(QStringLiteral("submitButton"));
    EXPECT_TRUE(waitShown(QStringLiteral("homeScreen")));
    EXPECT_TRUE(waitTextGone(why));
}

INSTANTIATE_TEST_SUITE_P(Languages, SignInJourney, ::testing::Values("en", "hu"),
                         [](const auto& info) { return std::string(info.param); });
