/*
 * Tests biometric sign-in from the service up to the offer made after a password sign-in. The
 * service keeps an email and a password in the secure store and a flag in the preferences, and
 * hands the pair back only after the platform's prompt passes. The listener model turns an offer
 * into a dialog, and on a yes runs the identity check, stores the credentials and shows a toast.
 * Platform and store are scripted, so the tests choose what they answer and then compare the
 * outcome, the stored values and the number of prompts.
 */
#include "await_task.h"
#include "core/base/prefs.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "services/session/biometric_login.h"
#include "sign_in_fixture.h"
#include "widgets/session/biometric_enrollment_listener.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct BiometricFixture : ::testing::Test, BiometricFakes {
    const LocalizationsPtr english = lookupAppLocalizations(QStringLiteral("en"));
    const LocalizationsPtr hungarian = lookupAppLocalizations(QStringLiteral("hu"));

    // Looks at the flag alone, with false for a missing one. isEnabled() also wants a stored
    // email, so the two can differ.
    bool enabledPref() const {
        return Prefs::instance().boolean(BiometricLoginService::kEnabledPref, false);
    }
    void enableWith(const QString& email, const QString& password) {
        awaitTask(biometric.enable(email, password));
    }
};

}  // namespace

// Hardware support is required in any case; beyond that, either the ability to check or one
// enrolled kind is enough, and even a weak one counts.
TEST_F(BiometricFixture, DeviceSupportNeedsEnrolmentOrTheAbilityToCheck) {
    const struct {
        bool supported, canCheck;
        QList<BiometricKind> enrolled;
        bool expected;
    } cases[] = {
        {false, true, {BiometricKind::face}, false},
        {true, false, {}, false},
        {true, true, {}, true},
        {true, false, {BiometricKind::weak}, true},
    };
    for (const auto& c : cases) {
        platform.supported = c.supported;
        platform.canCheck = c.canCheck;
        platform.enrolled = c.enrolled;
        EXPECT_EQ(awaitTask(biometric.isDeviceSupported()), c.expected);
    }
}

// The email is normalised, but spaces in a password can be part of it, so they are kept. Disabling
// must clear both the stored pair and the flag.
TEST_F(BiometricFixture, EnableStoresTrimmedLowerCaseEmailAndPasswordAsTyped) {
    enableWith("  Anna@Example.COM ", " Pa ss ");
    EXPECT_EQ(store->values.value("biometric_login_email"), "anna@example.com");
    EXPECT_EQ(store->values.value("biometric_login_password"), " Pa ss ");
    EXPECT_TRUE(enabledPref());
    EXPECT_TRUE(awaitTask(biometric.isEnabled()));
    awaitTask(biometric.disable());
    EXPECT_TRUE(store->values.isEmpty());
    EXPECT_FALSE(enabledPref());
    EXPECT_FALSE(awaitTask(biometric.isEnabled()));
}

TEST_F(BiometricFixture, EnableFailsWhenTheStoreDidNotKeepTheCredentials) {
    // The email can be stored and the password cannot. The flag must stay off then, or the app
    // would offer an unlock that has no password to return.
    store->failingWrites = {"biometric_login_password"};
    awaitFailure<BiometricLoginError>(biometric.enable("a@b.c", "pw"));
    EXPECT_FALSE(enabledPref());
}

TEST_F(BiometricFixture, PreferenceWithoutEmailIsNotEnabled) {
    // Sets the flag behind the service's back, with nothing in the store. The unlock must end
    // before the prompt, as there is nothing it could release.
    Prefs::instance().setBool(BiometricLoginService::kEnabledPref, true);
    EXPECT_FALSE(awaitTask(biometric.isEnabled()));
    const auto result = awaitTask(biometric.tryUnlock(english));
    EXPECT_EQ(result.outcome, BiometricUnlockOutcome::notEnabled);
    EXPECT_EQ(platform.prompts, 0);
}

// Walks one enabled account through the outcomes in turn. The steps build on each other: the last
// one takes the password away, which switches the feature off, so nothing that needs it can
// follow.
TEST_F(BiometricFixture, UnlockOutcomes) {
    enableWith("a@b.c", "secret");
    platform.passes = false;
    auto r = awaitTask(biometric.tryUnlock(english));
    EXPECT_EQ(r.outcome, BiometricUnlockOutcome::cancelled);
    EXPECT_FALSE(r.email);
    EXPECT_EQ(platform.lastReason, "Unlock Quillo to sign in");

    platform.passes = true;
    r = awaitTask(biometric.tryUnlock(hungarian));
    EXPECT_EQ(platform.lastReason, "Oldd fel a Quillo-t a bejelentkezéshez");
    EXPECT_EQ(r.outcome, BiometricUnlockOutcome::success);
    EXPECT_EQ(r.email, "a@b.c");
    EXPECT_EQ(r.password, "secret");

    // A platform error counts as a cancelled prompt.
    platform.throwOnPrompt = true;
    EXPECT_EQ(awaitTask(biometric.tryUnlock(english)).outcome, BiometricUnlockOutcome::cancelled);
    platform.throwOnPrompt = false;

    // The password gone: prompt, then switched off with both keys deleted.
    store->values.remove("biometric_login_password");
    // The fake counts prompts over the whole test, so only the difference is compared.
    const int prompts = platform.prompts;
    r = awaitTask(biometric.tryUnlock(english));
    EXPECT_EQ(r.outcome, BiometricUnlockOutcome::missingVault);
    EXPECT_EQ(platform.prompts, prompts + 1);
    EXPECT_FALSE(enabledPref());
    EXPECT_TRUE(store->values.isEmpty());
}

// The key exists but holds an empty text, which is no usable password and is treated like a
// deleted one.
TEST_F(BiometricFixture, EmptyStoredPasswordIsMissing) {
    enableWith("a@b.c", "x");
    store->values.insert("biometric_login_password", "");
    EXPECT_EQ(awaitTask(biometric.tryUnlock(english)).outcome,
              BiometricUnlockOutcome::missingVault);
}

// The kind decides the label, not its place in the list: face wins although fingerprint comes
// first. A kind without a name of its own, such as strong, gets the general wording, and so does
// an empty list.
TEST(BiometricLabelTest, FaceThenFingerprintThenGeneric) {
    using K = BiometricKind;
    const struct {
        QList<K> kinds;
        const char* en;
        const char* hu;
    } cases[] = {
        {{K::fingerprint, K::face}, "Sign in with Face ID", "Bejelentkezés Face ID-val"},
        {{K::fingerprint}, "Sign in with fingerprint", "Bejelentkezés ujjlenyomattal"},
        {{K::strong}, "Sign in with biometrics", "Bejelentkezés biometriával"},
        {{}, "Sign in with biometrics", "Bejelentkezés biometriával"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BiometricLoginService::signInLabel(*lookupAppLocalizations("en"), c.kinds),
                  QString::fromUtf8(c.en));
        EXPECT_EQ(BiometricLoginService::signInLabel(*lookupAppLocalizations("hu"), c.kinds),
                  QString::fromUtf8(c.hu));
    }
}

TEST(PlatformBiometricTest, LinuxReportsNoSupport) {
    auto platform = createPlatformBiometricAuthenticator();
    EXPECT_FALSE(awaitTask(platform->isDeviceSupported()));
    EXPECT_TRUE(awaitTask(platform->enrolledBiometrics()).isEmpty());
    // Without support, authenticate fails with an error instead of reporting a refused prompt.
    awaitFailure<BiometricAuthError>(platform->authenticate("x", {}));
}

// The enrolment listener's decisions, without the dialog's pixels.
struct ListenerFixture : BiometricFixture {
    BiometricEnrollmentNotifier offers;
    LocalizationsNotifier l10n{QStringLiteral("en")};
    AppToast toast;
    // Declared last, so it is destroyed before the notifiers and the toast it was built on. The
    // pointer also lets a test end the listener early.
    std::unique_ptr<BiometricEnrollmentListenerModel> listener =
        std::make_unique<BiometricEnrollmentListenerModel>(offers, biometric, l10n, &toast);

    // Runs the event loop after the offer, so the listener can check the device and decide before
    // the test looks at the result.
    void offerAndSettle(const QString& email = "New@X.org", const QString& password = "pw") {
        offers.offer(email, password);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

// In both cases the offer is cleared as well as not shown; left in place, it would keep the
// password in the notifier.
TEST_F(ListenerFixture, UnsupportedDeviceOrAlreadyEnabledClearsWithoutDialog) {
    platform.supported = false;
    offerAndSettle();
    EXPECT_FALSE(listener->dialogOpen());
    EXPECT_FALSE(offers.state());

    platform.supported = true;
    enableWith("a@b.c", "pw");
    offerAndSettle();
    EXPECT_FALSE(listener->dialogOpen());
    EXPECT_FALSE(offers.state());
}

TEST_F(ListenerFixture, EnableConfirmsIdentityThenStoresAndToasts) {
    offerAndSettle(" New@X.org", "p w");
    ASSERT_TRUE(listener->dialogOpen());
    EXPECT_EQ(listener->title(), "Use biometric sign-in?");
    // Connected before the answer, because the signal may come while answer() is still running.
    // wait() sees only later signals, so the count is checked first.
    QSignalSpy finished(listener.get(), &BiometricEnrollmentListenerModel::enableFinished);
    listener->answer(true);
    // The dialog closes and the offer is cleared at once, without waiting for the identity check
    // to finish.
    EXPECT_FALSE(listener->dialogOpen());
    EXPECT_FALSE(offers.state());
    ASSERT_TRUE(finished.count() == 1 || finished.wait(1000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(platform.lastReason, "Confirm your identity to enable biometric sign-in");
    EXPECT_EQ(store->values.value("biometric_login_email"), "new@x.org");
    EXPECT_EQ(store->values.value("biometric_login_password"), "p w");
    EXPECT_EQ(toast.text(), "Biometric sign-in enabled");
    EXPECT_EQ(toast.kind(), AppToast::Success);
}

TEST_F(ListenerFixture, NotNowAndFailedCheckLeaveItOff) {
    offerAndSettle();
    // The language changes while the dialog is open, and its texts must follow.
    l10n.setLocale("hu");
    EXPECT_EQ(listener->dismissText(), "Most nem");
    // Saying no clears the offer without asking for a fingerprint or face.
    listener->answer(false);
    EXPECT_FALSE(offers.state());
    EXPECT_EQ(platform.prompts, 0);
    // A later sign-in offers again.
    offerAndSettle();
    ASSERT_TRUE(listener->dialogOpen());
    // The user agrees but the identity check fails: the flag stays off and no success toast
    // appears.
    platform.passes = false;
    listener->answer(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(enabledPref());
    EXPECT_FALSE(toast.isVisible());
}

TEST_F(ListenerFixture, OfferDuringAnOpenDialogIsDroppedWithIt) {
    offerAndSettle("first@x.org", "1");
    ASSERT_TRUE(listener->dialogOpen());
    // Arrives while the first offer's dialog is open. Answering must store the account the user
    // was shown, and the second offer must not open a dialog of its own afterwards.
    offerAndSettle("second@x.org", "2");
    listener->answer(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(offers.state());
    // The shown offer is the one enabled.
    EXPECT_EQ(store->values.value("biometric_login_email"), "first@x.org");
    EXPECT_FALSE(listener->dialogOpen());
}

TEST_F(ListenerFixture, GoneListenerDoesNothing) {
    offers.offer("a@b.c", "pw");
    // Destroyed before the event loop runs, so work still pending for it must not act on the
    // offer.
    listener.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(offers.state());  // nobody took it
}
