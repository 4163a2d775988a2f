// Capture protection through a recording channel: what the client asks the
// host window at start-up, during and after the one-screenshot allowance and
// when the switch moves, in virtual time.

#include "core/settings/screen_security_state.h"
#include "await_task.h"
#include "core/db/local_db.h"
#include "core/prefs/screen_security_prefs.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "engine/engine_messenger.h"
#include "fake_clock.h"
#include "prefs_fixture.h"
#include "root/startup_preload.h"
#include "screen_security.h"

using namespace quillo::bridge;
using namespace quillo::runner;

namespace {

// A window that can be kept out of captures.
struct ExcludableWindow : CaptureProtection {
    // Starts unprotected, so a test that expects None after a lift has to protect the window first
    // or the check proves nothing.
    DisplayAffinity current = DisplayAffinity::None;
    bool hasWindow() const override { return true; }
    // Accepts every request, so the handler under test gets a success to report back.
    bool setDisplayAffinity(DisplayAffinity a) override {
        current = a;
        return true;
    }
    std::optional<DisplayAffinity> currentDisplayAffinity() const override { return current; }
};

// The runner's handler on a messenger of its own, writing down every call as
// "setSecure(true)", "setSecure(false)" or the bare method name.
struct RecordingRunner {
    // The handler keeps a pointer to this object from construction on, so a RecordingRunner has to
    // stay at one address.
    EngineMessenger messenger;
    ExcludableWindow window;
    QStringList calls;

    // The callback is a static function; passing this lets onMessage find its way back to the
    // recorder.
    RecordingRunner() { messenger.setHandler(kScreenSecurityChannel, &onMessage, this); }
    static void onMessage(const uint8_t* message, size_t size, QuilloResponseHandle* response,
                          void* self) {
        auto* runner = static_cast<RecordingRunner*>(self);
        const MethodCall call = decodeMethodCall(ByteView(message, size));
        QString line = QString::fromStdString(call.method);
        // A method without an "enabled" argument is listed by its bare name, as with
        // stopScreenshotWatch.
        if (const EncodableValue* enabled = call.arguments.find("enabled"))
            line += enabled->get<bool>() ? "(true)" : "(false)";
        // Written down before the handler runs, so the list shows what was asked for, whatever the
        // outcome.
        runner->calls << line;
        // The untouched message goes through the real handler, so window.current changes as it
        // would in the host, and the reply lets the waiting caller go on.
        const Bytes reply = handleScreenSecurityMessage(ByteView(message, size), runner->window);
        runner->messenger.respond(response, reply.data(), reply.size());
    }
};

class ScreenSecurityStateTest : public PrefsTest {
protected:
    // The base set-up comes first because the database path below uses its directory. The
    // overrides are in place before the first read from the container, so the code under test gets
    // the fake clock and the temporary database.
    void SetUp() override {
        PrefsTest::SetUp();
        screenSecurityEnabledPreference().setPreloaded(true);
        container.overrideWith(clockProvider, std::make_unique<ClockHolder>(clock));
        LocalDbOptions options;
        options.path = dir.filePath("quillo.db");
        container.overrideWith(localDbProvider, std::make_unique<LocalDb>(options));
        container.read(screenSecurityChannelProvider).setMessenger(&runner.messenger);
    }
    void TearDown() override {
        // The preference is reached without the container, so a value left by one test would
        // otherwise reach the next.
        screenSecurityEnabledPreference().setPreloaded(true);
        PrefsTest::TearDown();
    }

    ScreenSecurityNotifier& notifier() { return container.read(screenSecurityProvider); }
    bool oneShot() { return container.read(screenSecurityOneShotProvider).state(); }
    std::optional<int> secondsLeft() {
        return container.read(screenSecurityOneShotSecondsRemainingProvider).state();
    }
    bool effective() { return container.read(screenSecurityEffectiveProvider).state(); }

    // Starts the allowance and lets it run up to its 30 s wait.
    void startAllowance(bool* finished) {
        // The task is connected rather than awaited: it ends only when the fake clock has moved,
        // and the test has to stay in control to move it. The flag is written through the pointer
        // when the task ends.
        auto task = notifier().allowOneScreenshot();
        QCoro::connect(std::move(task), &runner.messenger, [finished] { *finished = true; });
        FakeClock::settle();
    }

    // Members are destroyed in reverse order, so the container goes first, while the clock and the
    // messenger its providers use still exist. Keep the container last.
    FakeClock clock;
    RecordingRunner runner;
    ProviderContainer container;
};

}  // namespace

// With nothing saved, protection counts as on, and exactly one request goes out.
TEST_F(ScreenSecurityStateTest, FirstStartRequestsProtection) {
    awaitTask(runStartupPreloads(&container));
    FakeClock::settle();
    EXPECT_EQ(runner.calls, QStringList{"setSecure(true)"});
    EXPECT_TRUE(notifier().state());
    EXPECT_TRUE(effective());
    EXPECT_EQ(runner.window.current, DisplayAffinity::ExcludeFromCapture);
}

TEST_F(ScreenSecurityStateTest, SavedOffIsSentAsOffAtStartUp) {
    // Off is stored before the preloads run. It is still sent as an explicit setSecure(false)
    // rather than being taken for granted.
    screenSecurityEnabledPreference().save(false);
    awaitTask(runStartupPreloads(&container));
    FakeClock::settle();
    EXPECT_EQ(runner.calls, QStringList{"setSecure(false)"});
    EXPECT_FALSE(notifier().state());
    EXPECT_FALSE(effective());
}

TEST_F(ScreenSecurityStateTest, AllowanceLiftsThenRestoresAfterThirtySeconds) {
    // Protects the window first, so that None after the start is a real change. The list is then
    // cleared to hold only the allowance's own calls.
    awaitTask(container.read(screenSecurityChannelProvider).applyScreenSecurity(true));
    runner.calls.clear();
    bool finished = false;
    startAllowance(&finished);
    EXPECT_EQ(runner.calls, QStringList{"setSecure(false)"});
    EXPECT_EQ(runner.window.current, DisplayAffinity::None);
    EXPECT_TRUE(oneShot());
    EXPECT_FALSE(effective());

    QList<std::optional<int>> shown;
    // Stops one second short of the end: the first step leaves 29 on the countdown and the 29th
    // leaves 1.
    for (int second = 1; second <= 29; ++second) {
        clock.advance(1000);
        shown << secondsLeft();
    }
    EXPECT_EQ(shown.first(), 29);
    EXPECT_EQ(shown.last(), 1);
    EXPECT_TRUE(oneShot());  // until the 30 s have fully passed
    EXPECT_FALSE(finished);
    EXPECT_EQ(runner.calls, QStringList{"setSecure(false)"});

    // The 30th second ends the wait. The screenshot watch is stopped before protection goes back
    // on.
    clock.advance(1000);
    FakeClock::settle();
    EXPECT_TRUE(finished);
    EXPECT_EQ(runner.calls,
              (QStringList{"setSecure(false)", "stopScreenshotWatch", "setSecure(true)"}));
    EXPECT_FALSE(oneShot());
    EXPECT_EQ(secondsLeft(), std::nullopt);
    EXPECT_TRUE(effective());
    EXPECT_EQ(runner.window.current, DisplayAffinity::ExcludeFromCapture);
}

TEST_F(ScreenSecurityStateTest, SwitchingOffDuringAnAllowanceEndsItForGood) {
    bool finished = false;
    startAllowance(&finished);
    // Five seconds in, 25 s of the wait are still to come when the switch moves.
    clock.advance(5000);
    awaitTask(notifier().setEnabled(false));
    // The first call lifted protection for the allowance, the second ended the watch, and the
    // third is the switch itself.
    EXPECT_EQ(runner.calls,
              (QStringList{"setSecure(false)", "stopScreenshotWatch", "setSecure(false)"}));
    EXPECT_FALSE(oneShot());
    EXPECT_EQ(secondsLeft(), std::nullopt);
    // Read from the store again with true as the fallback, so false can only come from a written
    // value.
    EXPECT_FALSE(reopened().boolean("screen_security_enabled", true));

    // Passes the point where the cut-short wait runs out, at 30 s of 35. A task that did not
    // notice the cut would turn protection on here, against the user's choice.
    clock.advance(30000);
    FakeClock::settle();
    EXPECT_TRUE(finished);
    EXPECT_EQ(runner.calls.size(), 3);  // protection is not put back
    EXPECT_EQ(runner.window.current, DisplayAffinity::None);
}

// Timeline: the first allowance starts at 0 s and is cut at 5 s, the second starts at 6 s. At 30 s
// the first wait runs out and must leave the second alone, which ends at 36 s.
TEST_F(ScreenSecurityStateTest, AnAllowanceCutShortDoesNotEndTheNextOne) {
    bool first = false;
    startAllowance(&first);
    clock.advance(5000);
    awaitTask(notifier().setEnabled(false));
    awaitTask(notifier().setEnabled(true));
    clock.advance(1000);
    bool second = false;
    startAllowance(&second);
    // Cleared so that any call from the first allowance's late wake-up would show.
    runner.calls.clear();

    clock.advance(24000);  // the first allowance's 30 s are over
    FakeClock::settle();
    EXPECT_TRUE(first);
    EXPECT_TRUE(runner.calls.isEmpty());
    EXPECT_TRUE(oneShot());
    EXPECT_EQ(runner.window.current, DisplayAffinity::None);

    // Now the second allowance has had its own full 30 s, and restores protection once.
    clock.advance(6000);
    FakeClock::settle();
    EXPECT_TRUE(second);
    EXPECT_EQ(runner.calls, (QStringList{"stopScreenshotWatch", "setSecure(true)"}));
}

TEST_F(ScreenSecurityStateTest, NothingToAllowWhileSwitchedOffOrAlreadyAllowing) {
    awaitTask(notifier().setEnabled(false));
    runner.calls.clear();
    // Returns without the clock moving, so a refused allowance neither waits nor calls the host.
    // The feedback variant shows no toast either.
    awaitTask(notifier().allowOneScreenshot());
    awaitTask(allowOneScreenshotWithFeedback(&container, &runner.messenger));
    EXPECT_TRUE(runner.calls.isEmpty());
    EXPECT_FALSE(oneShot());
    EXPECT_FALSE(container.read(appToastProvider).isVisible());

    awaitTask(notifier().setEnabled(true));
    bool finished = false;
    startAllowance(&finished);
    runner.calls.clear();
    // The running allowance has already lifted protection; a repeated request returns at once and
    // does not lift it again.
    awaitTask(notifier().allowOneScreenshot());  // a second one while the first runs
    EXPECT_TRUE(runner.calls.isEmpty());
}

TEST_F(ScreenSecurityStateTest, FeedbackToastsAroundTheAllowance) {
    // Fixes the language so the toast texts can be compared literally.
    container.read(appLocalizationsProvider).setLocale("hu");
    auto& toast = container.read(appToastProvider);
    auto button = std::make_unique<QObject>();
    bool finished = false;
    auto task = allowOneScreenshotWithFeedback(&container, button.get());
    // The messenger is the context, not the button, so the flag is still set when the button is
    // destroyed during the second run below.
    QCoro::connect(std::move(task), &runner.messenger, [&] { finished = true; });
    FakeClock::settle();
    EXPECT_EQ(toast.kind(), AppToast::Info);
    EXPECT_TRUE(toast.text().startsWith("30 m\u00E1sodperc"));
    clock.advance(30000);
    FakeClock::settle();
    ASSERT_TRUE(finished);
    EXPECT_EQ(toast.kind(), AppToast::Success);
    EXPECT_EQ(toast.text(),
              "A r\u00F6gz\u00EDt\u00E9s elleni v\u00E9delem \u00FAjra be van kapcsolva");

    // A button gone before the end gets no success toast.
    toast.hide();
    finished = false;
    auto again = allowOneScreenshotWithFeedback(&container, button.get());
    QCoro::connect(std::move(again), &runner.messenger, [&] { finished = true; });
    FakeClock::settle();
    // Destroys the button in mid-allowance. The opening toast is hidden next, so anything visible
    // at the end would have to be the success toast.
    button.reset();
    toast.hide();
    clock.advance(30000);
    FakeClock::settle();
    ASSERT_TRUE(finished);
    EXPECT_FALSE(toast.isVisible());
}

TEST_F(ScreenSecurityStateTest, AHostThatCannotProtectNeverShowsProtection) {
    // No handler on the channel: the call fails and is only printed.
    EngineMessenger bare;
    container.read(screenSecurityChannelProvider).setMessenger(&bare);
    // Must exist before the preloads run, or the failure line would be missed.
    PrintedLines printed;
    awaitTask(runStartupPreloads(&container));
    FakeClock::settle();
    EXPECT_TRUE(printed.contains("applyScreenSecurity(true) failed"));
    // The switch keeps what the user wants, while the effective value turns true only when the
    // host has really applied it.
    EXPECT_TRUE(notifier().state());
    EXPECT_FALSE(effective());
    // The allowance still runs its course.
    bool finished = false;
    // A failing channel must not leave the one-shot flag stuck: the wait still ends after 30 s and
    // clears it.
    startAllowance(&finished);
    EXPECT_TRUE(oneShot());
    clock.advance(30000);
    FakeClock::settle();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(oneShot());
}
