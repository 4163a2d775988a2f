/*
 * Drives a SetupScreenModel from its first server check to a finished sign-in, with a fake backend
 * and a clock that moves only when a test moves it. Opening the screen leaves the status request
 * pending, and answer() releases it, so a test can look at the model both while a request runs and
 * after it ended. The answer leads to registration, to login or to the unreachable stage, and
 * retry() asks again. Later tests submit the form or the biometric button and compare the calls
 * the backend recorded with the sign-ins the fixture counted. What the backend should answer has
 * to be set before answer() is called.
 */
#include "screens/session/setup_screen.h"
#include "await_task.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "fake_clock.h"
#include "services/session/biometric_login.h"
#include "sign_in_fixture.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The start date fixes more than the timers: the footer test expects its year, 2031, in the text.
struct SetupFixture : ::testing::Test, SignInScreenFakes {
    SetupFixture() : SignInScreenFakes(QDateTime(QDate(2031, 5, 2), QTime(9, 0), Qt::UTC)) {}

    int signIns = 0;

    void open() {
        makeModel([this](SetupScreenModel::Deps& deps) {
            // The "API: " prefix shows in the expected texts that a message passed through this
            // hook and was not taken from the exception directly.
            deps.errorText = [](const std::exception& e) {
                return QStringLiteral("API: ") + QString::fromUtf8(e.what());
            };
            deps.afterSignIn = [this] { ++signIns; };
        });
        // start() sends the status check; settling then lets the coroutine run up to the point
        // where it waits for the backend. The stage is still Checking when this returns.
        model->start();
        FakeClock::settle();
    }
    // Works for Register and Login only, as the stage is reached by a successful answer:
    // needsSetup true gives Register, false gives Login. The ASSERT leaves this helper, not the
    // calling test.
    void openAt(SetupScreenModel::Stage stage) {
        backend.needsSetup = stage == SetupScreenModel::Register;
        open();
        answer();
        ASSERT_EQ(model->stage(), stage);
    }
};

}  // namespace

TEST_F(SetupFixture, StatusAnswerChoosesTheStage) {
    open();
    EXPECT_EQ(model->stage(), SetupScreenModel::Checking);
    EXPECT_EQ(backend.count("check"), 1);
    backend.needsSetup = true;
    answer();
    EXPECT_EQ(model->stage(), SetupScreenModel::Register);
    // A retry is allowed from a stage that was already decided, and the new answer replaces the
    // old one: Register becomes Login here.
    model->retry();
    backend.needsSetup = false;
    answer();
    EXPECT_EQ(model->stage(), SetupScreenModel::Login);
}

TEST_F(SetupFixture, FailuresAndWrongAnswersAreUnreachable) {
    for (int variant = 0; variant < 2; ++variant) {
        // Variant 0 makes the request throw. Variant 1 clears that failure and lets the request
        // succeed with an answer that is no boolean. Both have to end in the same stage, without
        // an error text.
        backend.failWith = variant == 0 ? QStringLiteral("connection refused") : QString();
        backend.notBoolean = variant == 1;
        open();
        answer();
        EXPECT_EQ(model->stage(), SetupScreenModel::Unreachable) << variant;
        EXPECT_TRUE(model->errorText().isEmpty());
    }
}

TEST_F(SetupFixture, SlowServerIsUnreachableAfterEightSecondsAndRetryAsksAgain) {
    open();
    // The limit is exact: at 7999 ms the check still runs, and the one millisecond more makes 8000
    // and ends it.
    clock.advance(7999);
    EXPECT_EQ(model->stage(), SetupScreenModel::Checking);
    clock.advance(1);
    EXPECT_EQ(model->stage(), SetupScreenModel::Unreachable);
    // The late answer changes nothing.
    answer();
    EXPECT_EQ(model->stage(), SetupScreenModel::Unreachable);

    model->retry();
    EXPECT_EQ(model->stage(), SetupScreenModel::Checking);
    // One check came from start(), the second from retry().
    EXPECT_EQ(backend.count("check"), 2);
    answer();
    EXPECT_EQ(model->stage(), SetupScreenModel::Login);
    // The limit of the first check does not fire on the second one.
    clock.advance(10000);
    // 10000 ms is past the second check's own limit of 8000 ms as well, so an answered check must
    // not time out afterwards either.
    EXPECT_EQ(model->stage(), SetupScreenModel::Login);
}

TEST_F(SetupFixture, SignInTrimsTheEmailButNotThePassword) {
    openAt(SetupScreenModel::Login);
    submitSignIn(*model, "  anna@example.com \t", "  pass word ");
    EXPECT_TRUE(model->busy());
    // A second Enter while the first request runs sends nothing more.
    model->submit();
    // An ASSERT, because calls.last() below needs the login to have been recorded.
    ASSERT_EQ(backend.count("login"), 1);
    EXPECT_EQ(backend.calls.last().email, "anna@example.com");
    EXPECT_EQ(backend.calls.last().password, "  pass word ");
    answer();
    EXPECT_FALSE(model->busy());
    EXPECT_EQ(signIns, 1);
    EXPECT_TRUE(model->errorText().isEmpty());
}

TEST_F(SetupFixture, RegisterSendsTrimmedNameAndEmail) {
    openAt(SetupScreenModel::Register);
    model->setDisplayName("  Mum  ");
    submitSignIn(*model, " admin@home.lan ", " pw ");
    ASSERT_EQ(backend.count("register"), 1);
    const auto call = backend.calls.last();
    EXPECT_EQ(call.email, "admin@home.lan");
    EXPECT_EQ(call.password, " pw ");
    EXPECT_EQ(call.displayName, "Mum");
    answer();
    EXPECT_EQ(signIns, 1);
}

TEST_F(SetupFixture, FailureShowsTheErrorAndANewAttemptClearsIt) {
    openAt(SetupScreenModel::Login);
    // Set only after openAt(), so that the status check succeeds and just the login fails.
    backend.failWith = "Invalid credentials";
    submitSignIn(*model, "a@b.c", "wrong");
    answer();
    EXPECT_EQ(model->errorText(), "API: Invalid credentials");
    EXPECT_FALSE(model->busy());
    EXPECT_EQ(model->email(), "a@b.c");  // the fields keep their content
    EXPECT_EQ(signIns, 0);
    backend.failWith.clear();
    // Submits again without filling in the form, which works because the email and password were
    // kept. The old error is gone before the new answer arrives.
    model->submit();
    EXPECT_TRUE(model->errorText().isEmpty());
    answer();
    EXPECT_EQ(signIns, 1);
}

TEST_F(SetupFixture, BiometricButtonOnlyInLoginWhenSwitchedOn) {
    awaitTask(biometric.enable("a@b.c", "pw"));
    platform.enrolled = {BiometricKind::face};
    openAt(SetupScreenModel::Register);
    // Available and shown are two things: the device and the stored login are ready, but the
    // button waits for the Login stage.
    EXPECT_TRUE(model->biometricAvailable());
    EXPECT_FALSE(model->showBiometricButton());
    EXPECT_EQ(model->biometricLabel(), "Sign in with Face ID");
    model->retry();
    backend.needsSetup = false;
    answer();
    EXPECT_TRUE(model->showBiometricButton());

    // The button's label is a text: it follows a language switch.
    QSignalSpy labels(model.get(), &SetupScreenModel::biometricChanged);
    l10n.setLocale("hu");
    EXPECT_EQ(labels.count(), 1);
    EXPECT_EQ(model->biometricLabel(), QString::fromUtf8("Bejelentkezés Face ID-val"));
}

TEST_F(SetupFixture, NoBiometricButtonWhenSwitchedOffOrUnsupported) {
    openAt(SetupScreenModel::Login);
    EXPECT_FALSE(model->showBiometricButton());
    // The first half had nothing enabled. Now the login is stored but the platform has no support,
    // so either condition alone hides the button.
    awaitTask(biometric.enable("a@b.c", "pw"));
    platform.supported = false;
    openAt(SetupScreenModel::Login);
    EXPECT_FALSE(model->showBiometricButton());
}

TEST_F(SetupFixture, BiometricOutcomes) {
    awaitTask(biometric.enable("Anna@B.c", "pw"));
    openAt(SetupScreenModel::Login);

    // Cancelled: nothing at all.
    platform.passes = false;
    model->signInWithBiometrics();
    FakeClock::settle();
    EXPECT_FALSE(toast.isVisible());
    EXPECT_TRUE(model->errorText().isEmpty());
    EXPECT_EQ(backend.count("login"), 0);

    // Success signs in with the stored credentials.
    platform.passes = true;
    model->signInWithBiometrics();
    FakeClock::settle();
    ASSERT_EQ(backend.count("login"), 1);
    EXPECT_EQ(backend.calls.last().email, "anna@b.c");
    EXPECT_EQ(backend.calls.last().password, "pw");
    // The login request is already recorded but not answered, so this turns the pending one into a
    // failure.
    backend.failWith = "Password changed";
    answer();
    EXPECT_EQ(model->errorText(), "API: Password changed");  // the feature stays on
    EXPECT_TRUE(awaitTask(biometric.isEnabled()));
    backend.failWith.clear();

    // The stored password gone: an error toast, switched off.
    store->values.remove("biometric_login_password");
    l10n.setLocale("hu");
    model->signInWithBiometrics();
    FakeClock::settle();
    EXPECT_EQ(toast.kind(), AppToast::Error);
    EXPECT_EQ(toast.text(),
              "A mentett bejelentkezés lejárt — kapcsold be újra a biometriát a "
              "Beállításokban");

    // Not enabled any more: an information toast.
    l10n.setLocale("en");
    model->signInWithBiometrics();
    FakeClock::settle();
    EXPECT_EQ(toast.kind(), AppToast::Info);
    EXPECT_EQ(toast.text(), "Biometric sign-in is not set up on this device");
}

TEST_F(SetupFixture, ClosedScreenIgnoresLateAnswers) {
    openAt(SetupScreenModel::Login);
    submitSignIn(*model, "a@b.c", "");
    // Destroys the model while the sign-in is under way. The answer that follows must neither
    // reach the deleted model nor call afterSignIn.
    model.reset();
    EXPECT_NO_FATAL_FAILURE(answer());
    EXPECT_EQ(signIns, 0);
}

TEST_F(SetupFixture, TextsInBothLanguages) {
    // The status request stays unanswered here, so these texts are ready while the screen is still
    // checking.
    open();
    EXPECT_EQ(model->tagline(), "Messaging reimagined..");
    EXPECT_EQ(model->connectingText(), "Connecting to the server...");
    EXPECT_EQ(model->footerText(), "Brontel 2031");
    QSignalSpy spy(model.get(), &SetupScreenModel::textsChanged);
    l10n.setLocale("hu");
    // One signal covers all texts of a language switch.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(model->connectingText(), "Kapcsolódás a szerverhez…");
    EXPECT_EQ(model->signInText(), "Bejelentkezés");
    EXPECT_EQ(model->emailLabel(), "E-mail");
    // The first-administrator welcome stays English.
    EXPECT_TRUE(model->welcomeText().startsWith("Welcome! You are the first user"));
}
