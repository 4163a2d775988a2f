/*
 * Runs the offline retry loop on a virtual clock against a fake session that records when attempts
 * start and end. The loop reads the session flags, socket, airplane mode and link through its
 * inputs, so a test changes the field first, then calls the matching notification, then advances
 * the clock. No real time has to pass, which lets the tests name exact milliseconds.
 */
#include "core/session/offline_retry.h"
#include "await_task.h"
#include "fake_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FakeSession : public ReconnectSession {
public:
    explicit FakeSession(FakeClock& clock) : clock(clock) {}
    // The third flag is offline, so by default the session is signed in, initialised and offline,
    // the state in which the loop makes attempts.
    Flags flags{true, true, true};
    int attemptMs = 500;  // how long an attempt takes in virtual time
    bool attemptSucceeds = false;
    // Points at the fixture's socket flag. SetUp() must set it before an attempt succeeds, as
    // success writes through it.
    bool* socket = nullptr;
    std::vector<qint64> starts, ends;

    Flags reconnectFlags() const override { return flags; }
    QCoro::Task<void> ensureRealtimeOnline() override {
        starts.push_back(clock.monotonicMs());
        co_await sleepFor(clock, attemptMs);
        if (attemptSucceeds) {
            flags.offline = false;
            *socket = true;
        }
        ends.push_back(clock.monotonicMs());
    }
    FakeClock& clock;
};

// Member order matters: session and loop hold references to clock, and loop reads the other
// fields, so loop is declared last and destroyed first.
class OfflineRetryTest : public ::testing::Test {
public:
    FakeClock clock;
    FakeSession session{clock};
    bool socket = false;
    bool airplane = false;
    NetworkLinkState link{true, true};
    std::unique_ptr<OfflineRetryLoop> loop;

    void SetUp() override {
        session.socket = &socket;
        loop = std::make_unique<OfflineRetryLoop>(
            OfflineRetryLoop::Inputs{&session, [this] { return socket; },
                                     [this] { return airplane; }, [this] { return link; }},
            clock);
    }
    // Measures from the end of one attempt to the start of the next, leaving out the attempt's own
    // length. An attempt from 0 to 500 followed by one at 8500 gives 8000.
    std::vector<qint64> gaps() const {
        std::vector<qint64> out;
        for (size_t i = 1; i < session.starts.size(); ++i)
            out.push_back(session.starts[i] - session.ends[i - 1]);
        return out;
    }
};

}  // namespace

TEST(OfflineRetryInterval, BacksOffTo32Seconds) {
    // The wait is 4000 ms doubled per failure, up to three: 4000 * 2 * 2 * 2 = 32000. A negative
    // count is treated as zero.
    const std::pair<int, int> table[] = {{-1, 4000}, {0, 4000},  {1, 8000},
                                         {2, 16000}, {3, 32000}, {5, 32000}};
    for (auto [failures, ms] : table) EXPECT_EQ(OfflineRetryLoop::retryInterval(failures), ms);
}

TEST_F(OfflineRetryTest, FailingAttemptsBackOff) {
    loop->startSoon();
    clock.advance(0);
    ASSERT_EQ(session.starts.size(), 1u);
    EXPECT_EQ(session.starts[0], 0);
    clock.advance(200000);
    // The first attempt has already failed when the first gap begins, so the list opens with 8000,
    // not 4000. The starts fall at 0, 8500, 25000, 57500, 90000 and so on; resize() below drops
    // the gaps beyond the fifth.
    const std::vector<qint64> expected{8000, 16000, 32000, 32000, 32000};
    auto g = gaps();
    g.resize(std::min(g.size(), expected.size()));
    EXPECT_EQ(g, expected);
    EXPECT_EQ(loop->failures(), OfflineRetryLoop::kMaxFailures);
}

TEST_F(OfflineRetryTest, SocketDropWhileOnlineArmsWithoutAnAttempt) {
    session.flags.offline = false;
    socket = true;
    loop->startSoon();
    clock.advance(0);
    EXPECT_TRUE(session.starts.empty());
    socket = false;
    loop->onSocketConnectedChanged(false);
    // The drop happens at time 0, so one millisecond short of the 4000 ms interval nothing may
    // have started.
    clock.advance(3999);
    EXPECT_TRUE(session.starts.empty());
    clock.advance(1);
    ASSERT_EQ(session.starts.size(), 1u);
    EXPECT_EQ(session.starts[0], 4000);
}

TEST_F(OfflineRetryTest, ComingOnlineStopsAndResetsFailures) {
    loop->startSoon();
    clock.advance(30000);
    EXPECT_GT(loop->failures(), 0);
    // The old flags are copied before the change, because onSessionChanged() is given both states
    // and must see offline go from true to false.
    const auto before = session.flags;
    session.flags.offline = false;
    socket = true;
    loop->onSessionChanged(before, session.flags);
    EXPECT_EQ(loop->failures(), 0);
    EXPECT_FALSE(loop->armed());
    socket = false;
    loop->onSocketConnectedChanged(false);
    EXPECT_EQ(loop->armedInterval(), 4000);
}

TEST_F(OfflineRetryTest, LinkLossStopsAndItsReturnAttemptsAtOnce) {
    loop->startSoon();
    clock.advance(10000);
    const size_t attempts = session.starts.size();
    const NetworkLinkState up{true, true}, down{false, true};
    link = down;
    loop->onLinkChanged(up, down);
    EXPECT_FALSE(loop->armed());
    clock.advance(100000);
    EXPECT_EQ(session.starts.size(), attempts);
    link = up;
    loop->onLinkChanged(down, up);
    clock.advance(0);
    EXPECT_EQ(session.starts.size(), attempts + 1);
    // The outage starts at 10000 and lasts 100000, so the new attempt is due at 110000 without a
    // backoff wait.
    EXPECT_EQ(session.starts.back(), 110000);
}

TEST_F(OfflineRetryTest, NothingRunsWhileBlocked) {
    struct Case {
        const char* name;
        std::function<void(OfflineRetryTest&)> set;
    } cases[] = {
        {"airplane", [](OfflineRetryTest& t) { t.airplane = true; }},
        {"link down",
         [](OfflineRetryTest& t) {
             t.link = {false, true};
         }},
        {"signed out", [](OfflineRetryTest& t) { t.session.flags.isLoggedIn = false; }},
        {"not initialised", [](OfflineRetryTest& t) { t.session.flags.initialized = false; }},
    };
    for (auto& c : cases) {
        // Inputs go back to their unblocked values before each case, so that just one condition
        // blocks the loop at a time.
        airplane = false;
        link = {true, true};
        session.flags = {true, true, true};
        session.starts.clear();
        c.set(*this);
        loop->startSoon();
        clock.advance(60000);
        EXPECT_TRUE(session.starts.empty()) << c.name;
        EXPECT_FALSE(loop->armed()) << c.name;
    }
}

TEST_F(OfflineRetryTest, CooldownHoldsBackTimerButNotForcedAttempts) {
    session.attemptMs = 0;
    loop->startSoon();
    clock.advance(0);
    ASSERT_EQ(session.starts.size(), 1u);
    // Going offline again within the cooldown still attempts at once.
    const auto online = ReconnectSession::Flags{true, true, false};
    loop->onSessionChanged(online, session.flags);
    clock.advance(0);
    EXPECT_EQ(session.starts.size(), 2u);
    // A timer tick within 3 s of the last start only re-arms.
    awaitTask(loop->tick(false));
    EXPECT_EQ(session.starts.size(), 2u);
    EXPECT_TRUE(loop->armed());
}

TEST_F(OfflineRetryTest, SuccessfulAttemptResetsFailures) {
    // Attempts start at 0 and 8500 and both fail by 20000. The next starts at 25000, after
    // attemptSucceeds is set, and ends at 25500.
    loop->startSoon();
    clock.advance(20000);
    EXPECT_GT(loop->failures(), 0);
    session.attemptSucceeds = true;
    clock.advance(40000);
    EXPECT_EQ(loop->failures(), 0);
    EXPECT_TRUE(socket);
}

TEST(ConnectivityFlags, DerivedFlags) {
    EXPECT_FALSE(isOfflineFlag(true, true));
    EXPECT_TRUE(isOfflineFlag(true, false));
    EXPECT_FALSE(isOfflineFlag(false, false));
    EXPECT_TRUE(cannotSendFlag(true, false));
    EXPECT_FALSE(cannotSendFlag(false, false));
}
