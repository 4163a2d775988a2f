// Capture protection requests over the screen-security channel: against the
// Linux host running the real engine, against the runner's handler with a
// window that can be protected, and against hosts that fail.

#include "await_task.h"
#include "core/prefs/screen_security_prefs.h"
#include "engine/engine_messenger.h"
#include "engine/view_controller.h"
#include "engine_library.h"
#include "host_window.h"
#include "prefs_fixture.h"
#include "real_engine.h"
#include "screen_security.h"

#include <QTest>

using namespace quillo::bridge;
using namespace quillo::runner;

namespace {

// A window whose display affinity the system applies (or refuses).
struct ProtectableWindow : CaptureProtection {
    // Makes requests for protection fail while still letting protection be lifted.
    bool refuse = false;
    DisplayAffinity current = DisplayAffinity::None;
    bool hasWindow() const override { return true; }
    bool setDisplayAffinity(DisplayAffinity a) override {
        // A refused request leaves the current affinity as it was. In the "system refuses" case
        // below that is None, and this is what the runner then reports as being in force.
        if (refuse && a != DisplayAffinity::None) return false;
        current = a;
        return true;
    }
    std::optional<DisplayAffinity> currentDisplayAffinity() const override { return current; }
};

// The runner's handler installed on a messenger of our own. With `hold`, the
// replies wait until released, to let calls overlap.
struct RunnerSide {
    // Set by install(), and needed by onMessage() to send a reply, so a message may arrive only
    // after that.
    EngineMessenger* messenger = nullptr;
    ProtectableWindow window;
    bool hold = false;
    // Pairs each unanswered handle with its finished reply. The handler has already run by then,
    // so the window's state is up to date and only the answer is late.
    std::vector<std::pair<QuilloResponseHandle*, Bytes>> held;

    void install(EngineMessenger& m) {
        messenger = &m;
        // Registers this object's address as the handler's context, so a RunnerSide must not be
        // moved or destroyed while the messenger can still deliver to it.
        m.setHandler(kScreenSecurityChannel, &RunnerSide::onMessage, this);
    }
    static void onMessage(const uint8_t* message, size_t size, QuilloResponseHandle* response,
                          void* self) {
        // The messenger takes a plain function and a context pointer, hence the static method that
        // casts its way back to the object.
        auto* side = static_cast<RunnerSide*>(self);
        Bytes reply = handleScreenSecurityMessage(ByteView(message, size), side->window);
        if (side->hold) {
            side->held.emplace_back(response, std::move(reply));
            // Returning without a response keeps the caller's task waiting until the test answers
            // the held handle.
            return;
        }
        side->messenger->respond(response, reply.data(), reply.size());
    }
};

// Answers every message with an error reply.
void refuseEverything(const uint8_t*, size_t, QuilloResponseHandle* response, void* self) {
    const Bytes reply = encodeErrorEnvelope("denied", std::string("window is gone"), {});
    // The context here is the messenger itself and not a RunnerSide, so the registration has to
    // pass the messenger as its last argument.
    static_cast<EngineMessenger*>(self)->respond(response, reply.data(), reply.size());
}

// Keeps every message unanswered.
void neverAnswer(const uint8_t*, size_t, QuilloResponseHandle*, void*) {}

CaptureProtectionState reported(bool requested, std::optional<bool> isProtected, QString mode,
                                QString error = {}) {
    // An empty isProtected means that the host's state is unknown, which is not the same as a host
    // that answered false.
    return {requested, isProtected, std::move(mode), std::move(error)};
}

}  // namespace

TEST(ScreenSecurityChannel, LinuxHostAnswersThatNothingIsProtected) {
    HostWindow window(realEngine(), makeProjectSettings(kDataFolder, {}));
    // Has to succeed before the controller is fetched below, so a failure ends the test here.
    ASSERT_TRUE(window.createWindow("Quillo", kWindowOrigin, {320, 240}));
    auto* controller = reinterpret_cast<ViewController*>(window.core().controller());

    ScreenSecurityChannel channel(&controller->messenger());
    PrintedLines printed;
    awaitTask(channel.applyScreenSecurity(true));
    // The host answered, so this counts as a result and not as an error: protection was requested,
    // is not in force, and the error text stays empty.
    EXPECT_EQ(channel.state(), reported(true, false, "none"));
    // The host still keeps the request on record, although it has no effect on the window.
    EXPECT_NE(window.captureProtection().requestedAffinity(), DisplayAffinity::None);
    EXPECT_FALSE(printed.contains("applyScreenSecurity"));

    awaitTask(channel.applyScreenSecurity(false));
    EXPECT_EQ(channel.state(), reported(false, false, "none"));
    EXPECT_EQ(window.captureProtection().requestedAffinity(), DisplayAffinity::None);
}

TEST(ScreenSecurityChannel, ReportsWhatTheRunnerSaysIsInForce) {
    struct Case {
        const char* name;
        bool refuse;
        bool enabled;
        CaptureProtectionState expected;
    };
    // The state follows the answer and not the request. When the system refuses, requested stays
    // true while isProtected is false and the mode is "none", again without an error.
    const std::vector<Case> cases = {
        {"protected", false, true, reported(true, true, "excludeFromCapture")},
        {"lifted", false, false, reported(false, false, "none")},
        {"system refuses", true, true, reported(true, false, "none")},
    };
    for (const Case& c : cases) {
        // A new messenger and runner for each case keep the affinity set in one from showing up in
        // the next. The channel comes last because it holds a plain pointer to the messenger and
        // so should go first.
        EngineMessenger messenger;
        RunnerSide runner;
        runner.window.refuse = c.refuse;
        runner.install(messenger);
        ScreenSecurityChannel channel(&messenger);
        awaitTask(channel.applyScreenSecurity(c.enabled));
        EXPECT_EQ(channel.state(), c.expected) << c.name;
    }
}

TEST(ScreenSecurityChannel, FailuresArePrintedAndNeverReachTheCaller) {
    struct Case {
        const char* name;
        std::function<void(EngineMessenger&)> host;
        const char* error;
    };
    // The first host installs nothing, so the call has to fail by itself instead of waiting for an
    // answer. The second answers with an error envelope, whose code and message are joined as
    // "denied: window is gone".
    const std::vector<Case> cases = {
        {"no handler", [](EngineMessenger&) {},
         "no handler for \"setSecure\" on brontel.quillo/screen_security"},
        {"error reply",
         [](EngineMessenger& m) { m.setHandler(kScreenSecurityChannel, &refuseEverything, &m); },
         "denied: window is gone"},
    };
    for (const Case& c : cases) {
        for (bool enabled : {true, false}) {
            EngineMessenger messenger;
            c.host(messenger);
            ScreenSecurityChannel channel(&messenger);
            PrintedLines printed;
            EXPECT_NO_THROW(awaitTask(channel.applyScreenSecurity(enabled))) << c.name;
            const QString line = QStringLiteral("applyScreenSecurity(%1) failed: %2")
                                     .arg(enabled ? "true" : "false", c.error);
            EXPECT_TRUE(printed.contains(line)) << c.name << ": " << line.toStdString();
            // After a failure the request is remembered but isProtected is empty, because nothing
            // is known about the window. This goes for lifting protection as much as for asking
            // for it.
            EXPECT_EQ(channel.state(), reported(enabled, std::nullopt, {}, c.error)) << c.name;
        }
    }
}

TEST(ScreenSecurityChannel, NoEngineOrAMessengerGoneMidCallStillCompletes) {
    {
        ScreenSecurityChannel channel;  // the engine has not started yet
        PrintedLines printed;
        // Without a messenger the task still has to complete, or a caller waiting for it at
        // start-up would hang.
        EXPECT_NO_THROW(awaitTask(channel.applyScreenSecurity(true)));
        EXPECT_TRUE(printed.contains("applyScreenSecurity(true) failed: no_engine"));
        EXPECT_EQ(channel.state().isProtected, std::nullopt);
    }
    {
        // Held by pointer so that the test can destroy it while a call is pending and the channel
        // still exists.
        auto messenger = std::make_unique<EngineMessenger>();
        messenger->setHandler(kScreenSecurityChannel, &neverAnswer, nullptr);
        ScreenSecurityChannel channel(messenger.get());
        bool finished = false;
        auto task = channel.applyScreenSecurity(true);
        // Waiting for the task directly would not return, since no reply comes. The task is
        // started and its end is noted in a flag instead.
        QCoro::connect(std::move(task), &channel, [&] { finished = true; });
        QCoreApplication::processEvents();
        EXPECT_FALSE(finished);
        EXPECT_EQ(messenger->pendingCount(), 1u);
        PrintedLines printed;
        // Destroying the messenger has to end its pending calls. The channel sees that as the
        // error no_reply, and the task finishes.
        messenger.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 2000));
        EXPECT_TRUE(printed.contains("applyScreenSecurity(true) failed: no_reply"));
        // Compares just the first eight characters, the length of "no_reply", so the text after
        // the code may vary.
        EXPECT_EQ(channel.state().lastError.left(8), "no_reply");
    }
}

TEST(ScreenSecurityChannel, TheNewestCallDecidesWhenRepliesCrossOver) {
    EngineMessenger messenger;
    RunnerSide runner;
    runner.hold = true;
    runner.install(messenger);
    ScreenSecurityChannel channel(&messenger);

    int finished = 0;
    auto first = channel.applyScreenSecurity(true);
    QCoro::connect(std::move(first), &channel, [&] { ++finished; });
    auto second = channel.applyScreenSecurity(false);
    QCoro::connect(std::move(second), &channel, [&] { ++finished; });
    // Both messages have reached the handler although no events were processed in between, so the
    // runner saw true first and then false.
    ASSERT_EQ(runner.held.size(), 2u);
    // The runner handled them in order; its answers arrive newest first.
    for (auto it = runner.held.rbegin(); it != runner.held.rend(); ++it)
        messenger.respond(it->first, it->second.data(), it->second.size());
    // The overtaken call has to finish too; only its effect on the state is dropped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished == 2; }, 2000));
    // The reply to the first call, which reports protection in force, arrives last. If the last
    // arrival decided, the state would claim a protected window although the runner has already
    // lifted it.
    EXPECT_EQ(channel.state(), reported(false, false, "none"));
}

TEST(ScreenSecurityChannel, AppliesThroughTheContainersChannel) {
    EngineMessenger messenger;
    RunnerSide runner;
    runner.install(messenger);
    ProviderContainer container;
    // The container's channel is given its messenger separately, and this must happen before the
    // call or it would end in no_engine.
    container.read(screenSecurityChannelProvider).setMessenger(&messenger);
    awaitTask(applyScreenSecurity(container, true));
    EXPECT_EQ(container.read(screenSecurityChannelProvider).state().isProtected, true);
    // Looks at the window itself, so the test does not rest on the channel's report alone.
    EXPECT_EQ(runner.window.current, DisplayAffinity::ExcludeFromCapture);
}
