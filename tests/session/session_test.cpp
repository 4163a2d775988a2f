/*
 * Runs a client session through sign-in, restart, lost network, token refresh and sign-out against
 * a development server that the tests steer with control calls. An Installation is one client
 * working on a data directory, so building a second one on the same directory plays the part of a
 * restart. Tests about waiting pass in a FakeClock and advance it by hand, while waitUntil and
 * QTest::qWait give real replies time to arrive in between. Results are read from the session
 * state, the stored secrets and the server's own record of requests and handshakes.
 */
#include "core/session/session.h"
#include "await_task.h"
#include "core/base/prefs.h"
#include "core/db/local_db.h"
#include "core/net/api_client.h"
#include "core/net/socket_service.h"
#include "core/session/offline.h"
#include "core/session/secure_storage.h"
#include "dev_server.h"
#include "fake_clock.h"
#include "platform/credential_store.h"
#include "session_harness.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SessionTest : public DevServerTest {
protected:
    // Every test runs on a new fixture object, so tokens stored by one test can't sign in the
    // next.
    QTemporaryDir dir;
    // The override belongs to the Prefs class and not to the fixture, so it is reset here, before
    // the temporary directory is removed with the fixture object.
    void TearDown() override { Prefs::overridePath({}); }

    // Signed in once the session has also heard the socket's connected signal.
    void signIn(Installation& app) {
        // Read before start() so that the provider is in place before the socket can connect; the
        // reference is then polled below.
        auto& connectedFlag = app.container.read(socketConnectedProvider);
        app.start();
        awaitTask(app.session().login(demo::kAdminEmail, demo::kPassword));
        ASSERT_TRUE(waitUntil([&] { return connectedFlag.state(); }));
    }
};

}  // namespace

TEST_F(SessionTest, NoStoredTokensGoesStraightToSignInWithoutRequests) {
    Installation app(dir.path(), server().baseUrl());
    app.start();
    // The state is read with no further wait, so start() must not return before the session is
    // initialized.
    const SessionState s = app.session().state();
    EXPECT_TRUE(s.initialized);
    EXPECT_FALSE(s.isLoggedIn);
    EXPECT_FALSE(s.offline);
    EXPECT_EQ(countRequests(server(), "GET", "/api/auth/me"), 0);
}

TEST_F(SessionTest, SignInStoresTokensConnectsAndPostsTimeZone) {
    Installation app(dir.path(), server().baseUrl());
    signIn(app);
    const SessionState s = app.session().state();
    // An ASSERT and not an EXPECT, because the next line dereferences the user.
    ASSERT_TRUE(s.isLoggedIn);
    EXPECT_EQ(s.me->id, demo::kAdminId);
    EXPECT_TRUE(app.secret(SecureKeys::accessToken));
    EXPECT_TRUE(app.secret(SecureKeys::refreshToken));
    EXPECT_TRUE(app.secret(SecureKeys::me));

    const QJsonArray handshakes =
        server().control("socket-handshakes").value("handshakes").toArray();
    ASSERT_FALSE(handshakes.isEmpty());
    const QJsonObject last = handshakes.last().toObject();
    // The socket has to present the same access token that was stored, which ties the handshake to
    // this sign-in.
    EXPECT_EQ(last.value("token").toString(), *app.secret(SecureKeys::accessToken));
    EXPECT_FALSE(last.value("clientLabel").toString().isEmpty());
    // Awaiting login() doesn't cover this request, so it is polled for.
    EXPECT_TRUE(
        waitUntil([&] { return countRequests(server(), "POST", "/api/users/me/timezone") == 1; }));
    // The login carried the device fields and the password untouched.
    for (const auto& r : server().requests()) {
        const auto o = r.toObject();
        if (o.value("path").toString() != "/api/auth/login") continue;
        const auto body = o.value("body").toObject();
        EXPECT_EQ(body.value("platform").toString(), "windows");
        EXPECT_TRUE(body.contains("deviceLabel"));
    }
}

TEST_F(SessionTest, WrongPasswordChangesNothing) {
    Installation app(dir.path(), server().baseUrl());
    app.start();
    awaitFailure<ApiError>(app.session().login(demo::kAdminEmail, "wrong"));
    EXPECT_FALSE(app.session().state().isLoggedIn);
    // The directory started out empty, so a missing token shows that the failed login wrote none.
    EXPECT_FALSE(app.secret(SecureKeys::accessToken));
}

TEST_F(SessionTest, RestartComesBackOnlineFromStoredTokens) {
    {
        // The inner block destroys the first client before the second is built, so only what was
        // written to the directory carries over.
        Installation first(dir.path(), server().baseUrl());
        signIn(first);
    }
    Installation again(dir.path(), server().baseUrl());
    again.start();
    const SessionState s = again.session().state();
    EXPECT_TRUE(s.isLoggedIn);
    EXPECT_FALSE(s.offline);
    EXPECT_TRUE(waitUntil([&] { return again.socket().isConnected(); }));
}

TEST_F(SessionTest, RestartWithServerDownShowsCachedUserOffline) {
    {
        Installation first(dir.path(), server().baseUrl());
        signIn(first);
    }
    server().stop();
    FakeClock clock;
    Installation again(dir.path(), server().baseUrl(), &clock);
    // The task is held but not awaited: its waits run on the fake clock, and blocking here would
    // leave nothing to advance it.
    auto task = again.session().whenStarted();
    // The online check waits between its tries in virtual time.
    for (int i = 0; i < 20 && !again.session().state().initialized; ++i) {
        // Real time for the refused connection to be reported, before the clock moves on by a
        // virtual second. Twenty rounds allow up to 20 s of virtual time.
        QTest::qWait(50);
        clock.advance(1000);
    }
    ASSERT_TRUE(again.session().state().initialized);
    EXPECT_TRUE(again.session().state().isLoggedIn);
    EXPECT_TRUE(again.session().state().offline);
    // The server is down, so this id can only come from the user stored by the first client.
    EXPECT_EQ(again.session().state().me->id, demo::kAdminId);
    ASSERT_TRUE(server().restart());
}

TEST_F(SessionTest, OnlineCheckRetriesServiceUnavailableWithGrowingWaits) {
    {
        Installation first(dir.path(), server().baseUrl());
        signIn(first);
    }
    // Forgets the first client's requests, so that meCalls() below counts from zero.
    server().control("clear-requests");
    // The first three calls are answered with 503 and the fourth gets through, which matches the
    // three waits below.
    server().control("fail-next", {{"path", "/api/auth/me"}, {"status", 503}, {"count", 3}});
    FakeClock clock;
    Installation again(dir.path(), server().baseUrl(), &clock);
    // Touching the session is enough to set off its online check. The test doesn't block on it, as
    // it has to move the clock between the tries.
    again.session();
    auto meCalls = [&] { return countRequests(server(), "GET", "/api/auth/me"); };
    const int waits[] = {600, 1200, 2400};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(waitUntil([&] { return meCalls() == i + 1; })) << "try " << i;
        QTest::qWait(100);  // the answer arrives and the wait starts
        // Stops one millisecond short of the wait. For the second try that is 1199 ms, where no
        // new call may be seen; the single millisecond added below makes 1200 and lets the retry
        // go out.
        clock.advance(waits[i] - 1);
        QTest::qWait(100);
        EXPECT_EQ(meCalls(), i + 1) << "retried before " << waits[i] << " ms";
        clock.advance(1);
    }
    ASSERT_TRUE(waitUntil([&] { return again.session().state().initialized; }));
    EXPECT_TRUE(again.session().state().isLoggedIn);
    EXPECT_FALSE(again.session().state().offline);
    // Three refused calls and the one that succeeded.
    EXPECT_EQ(meCalls(), 4);
}

TEST_F(SessionTest, TransientFailuresDegradeOnlyWithinTwelveSeconds) {
    FakeClock clock;
    Installation app(dir.path(), server().baseUrl(), &clock);
    signIn(app);
    auto& session = app.session();
    session.noteTransientNetworkFailure();
    // The failures fall at 0, 13 and 24 s of virtual time. The first two are 13 s apart, too far
    // to count together, so the session stays online.
    clock.advance(13000);
    session.noteTransientNetworkFailure();
    EXPECT_FALSE(session.state().offline);
    // Only 11 s after the second failure. That one must therefore have opened a new window, since
    // the first is 24 s old by now.
    clock.advance(11000);
    session.noteTransientNetworkFailure();
    EXPECT_TRUE(session.state().offline);
}

TEST_F(SessionTest, ResumeGraceKeepsTheSessionOnline) {
    FakeClock clock;
    Installation app(dir.path(), server().baseUrl(), &clock);
    signIn(app);
    auto& session = app.session();
    session.noteForegroundResumed();
    // Seven seconds after the resume the grace still holds. It has to swallow two failures at the
    // same instant, which would otherwise degrade the session, and a direct markDegraded() as
    // well.
    clock.advance(7000);
    session.noteTransientNetworkFailure();
    session.noteTransientNetworkFailure();
    session.markDegraded("test");
    EXPECT_FALSE(session.state().offline);
    // At 8 s the grace is over, and the same call now takes effect.
    clock.advance(1000);
    session.markDegraded("test");
    EXPECT_TRUE(session.state().offline);
}

TEST_F(SessionTest, DegradedSessionRefusesRestLocally) {
    Installation app(dir.path(), server().baseUrl());
    signIn(app);
    app.session().markDegraded("test");
    ASSERT_TRUE(app.session().state().offline);
    ASSERT_TRUE(app.session().isNetworkPaused());
    // Drops the requests made while signing in. The server is still running, so a count of zero
    // afterwards shows that the client itself refused the call.
    server().control("clear-requests");
    EXPECT_EQ(awaitFailure<ApiError>(app.api().get("/api/users")).innerError, "Network paused");
    EXPECT_EQ(countRequests(server(), "GET", "/api/users"), 0);
}

TEST_F(SessionTest, ServerRestartDegradesThenReturnsOnlineOnItsSchedule) {
    FakeClock clock;
    Installation app(dir.path(), server().baseUrl(), &clock);
    // Read for its effect alone: the retry loop has to exist, as it is what brings the session
    // back later on.
    app.container.read(offlineRetryProvider);
    signIn(app);
    server().stop();
    // The socket must be seen to drop first, so the requests below meet a server that is really
    // gone.
    ASSERT_TRUE(waitUntil([&] { return !app.container.read(socketConnectedProvider).state(); }));
    // Two requests refused by the stopped server count as transient failures.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(awaitFailure<ApiError>(app.api().get("/api/users")).kind,
                  ApiErrorKind::connectionError);
    // The fake clock hasn't moved between the two failures, so they lie 0 ms apart, well within
    // the twelve seconds.
    ASSERT_TRUE(app.session().state().offline);
    EXPECT_TRUE(app.container.read(isOfflineProvider).state());
    ASSERT_TRUE(server().restart());
    // The loop's timer brings the socket back; no restart of the client.
    for (int i = 0; i < 20 && app.session().state().offline; ++i) {
        // Each round jumps 8 s of virtual time and then leaves 300 ms of real time for the attempt
        // to be answered; twenty rounds cover 160 s.
        clock.advance(8000);
        QTest::qWait(300);
    }
    EXPECT_FALSE(app.session().state().offline);
    // The session is back once /me answers; the socket's handshake follows.
    EXPECT_TRUE(waitUntil([&] { return app.socket().isConnected(); }));
    EXPECT_FALSE(app.container.read(isOfflineProvider).state());
}

// The server refuses six handshakes in a row while its REST calls still
// answer (the session stays online). The reconnect loop keeps trying on its
// schedule, 4 s after the drop and then 8, 16 and 32 s after each attempt:
// the seventh handshake, 156 s after the drop, connects. A second episode
// starts from the short interval again, since the first one ended with the
// socket connected, not from the long interval the first one reached.
TEST_F(SessionTest, SixRefusedHandshakesInARowAreRecoveredOnTheLoopsSchedule) {
    FakeClock clock;
    Installation app(dir.path(), server().baseUrl(), &clock);
    OfflineRetryLoop& loop = app.container.read(offlineRetryProvider);
    signIn(app);
    int outcomes = 0;
    // Counts the attempts that have ended, either way, so the clock can be held back until each
    // one is settled.
    app.socket().setOnDebugEvent([&](const QString& line) {
        if (line == "socket connected" || line.startsWith("socket error")) ++outcomes;
    });
    for (int episode = 0; episode < 2; ++episode) {
        SCOPED_TRACE("episode " + std::to_string(episode));
        // The server's list keeps growing, so each episode counts from this mark. The outcomes are
        // zeroed together with it, since the two counts are compared below.
        const qsizetype handshakesBefore = socketHandshakes(server()).size();
        outcomes = 0;
        // Set before the sockets are dropped, so that no early reconnect can slip through between
        // the two calls.
        server().control("refuse-handshake", {{"count", 6}});
        server().control("drop-sockets");
        ASSERT_TRUE(waitUntil([&] { return !app.socket().isConnected(); }));
        // The loop's schedule puts the seventh attempt 156 s after the drop
        // (4, 8, 16 and then 32 s apart); each interval counts from when the
        // attempt before it was answered, which on a busy machine can be a
        // step of the clock after it began.
        int elapsedMs = 0;
        // The attempts fall due at 4, 12, 28, 60, 92, 124 and 156 s, so 200 s leaves some slack.
        // If the second episode kept the 32 s interval, its seventh attempt would come at 7 x 32 =
        // 224 s and miss this limit.
        while (!app.socket().isConnected() && elapsedMs < 200000) {
            clock.advance(500);
            elapsedMs += 500;
            // Each handshake the server saw ends (refused or connected)
            // before virtual time moves on.
            ASSERT_TRUE(waitUntil([&] {
                // Uses >= and not ==, so an error line without a handshake on the server doesn't
                // block the wait.
                return !loop.busy() &&
                       outcomes >= socketHandshakes(server()).size() - handshakesBefore;
            }));
        }
        // The last handshake may still be on its way when the server is
        // asked which ones it saw.
        EXPECT_TRUE(waitUntil([&] { return app.socket().isConnected(); }))
            << "still offline after " << elapsedMs << " ms";
        EXPECT_FALSE(app.session().state().offline);
        const QJsonArray handshakes = socketHandshakes(server());
        int refused = 0;
        // Starting at the mark leaves out the sign-in and the earlier episode; each entry adds 1
        // if it was refused and 0 if not.
        for (qsizetype i = handshakesBefore; i < handshakes.size(); ++i)
            refused += !handshakes[i].toObject().value("ok").toBool();
        EXPECT_EQ(refused, 6);
    }
}

TEST_F(SessionTest, ExpiredTokenIsRefreshedOnceAndTheSocketReconnects) {
    Installation app(dir.path(), server().baseUrl());
    signIn(app);
    const int handshakesBefore =
        server().control("socket-handshakes").value("handshakes").toArray().size();
    const QString oldAccess = *app.secret(SecureKeys::accessToken);
    server().control("expire-tokens");
    server().control("clear-requests");
    // The call is expected to succeed in spite of the expired token, with the refresh taking place
    // before the caller gets its answer.
    awaitTask(app.api().get("/api/users"));
    EXPECT_EQ(countRequests(server(), "POST", "/api/auth/refresh"), 1);
    // Waits for a new handshake, because isConnected() alone could still be telling of the old
    // connection.
    ASSERT_TRUE(waitUntil([&] {
        return server().control("socket-handshakes").value("handshakes").toArray().size() >
               handshakesBefore;
    }));
    EXPECT_NE(*app.secret(SecureKeys::accessToken), oldAccess);
    EXPECT_EQ(app.container.read(mediaAuthEpochProvider).state(), 1);
    EXPECT_TRUE(waitUntil([&] { return app.socket().isConnected(); }));
}

TEST_F(SessionTest, LocalOnlyLogoutClearsEverythingWithoutTheServer) {
    Installation app(dir.path(), server().baseUrl());
    signIn(app);
    server().control("clear-requests");
    // With these arguments no request may reach the server, as the last check shows; the defaults
    // used in the next test do call its logout.
    awaitTask(app.session().logout(false, true));
    EXPECT_FALSE(app.session().state().isLoggedIn);
    EXPECT_FALSE(app.socket().isConnected());
    // The sign-out shows in the state at once, but the stored secrets are only checked after the
    // cleanup, which may end later.
    awaitTask(app.session().whenLoggedOutCleanupDone());
    EXPECT_FALSE(app.secret(SecureKeys::accessToken));
    EXPECT_FALSE(app.secret(SecureKeys::me));
    EXPECT_EQ(server().requests().size(), 0);
}

TEST_F(SessionTest, SignInDuringLogoutCleanupKeepsTheNewSession) {
    Installation app(dir.path(), server().baseUrl());
    signIn(app);
    // The server's sign-out is slow; a new sign-in finishes before it does.
    server().control("delay-next", {{"path", "/api/auth/logout"}, {"ms", 1500}});
    // Returns while the server's answer is still held back for 1500 ms, which leaves room for the
    // next login to overlap the cleanup.
    awaitTask(app.session().logout());
    awaitTask(app.session().login(demo::kBenceEmail, demo::kPassword));
    // Checked only after the old cleanup has ended, since its late steps are what could wipe the
    // tokens and user stored by the new sign-in.
    awaitTask(app.session().whenLoggedOutCleanupDone());
    EXPECT_TRUE(app.session().state().isLoggedIn);
    EXPECT_EQ(app.session().state().me->id, demo::kBenceId);
    EXPECT_TRUE(app.secret(SecureKeys::accessToken));
    const auto me = QJsonDocument::fromJson(app.secret(SecureKeys::me)->toUtf8()).object();
    EXPECT_EQ(me.value("id").toString(), demo::kBenceId);
}

TEST_F(SessionTest, UserUpdatedEventOnlyReplacesTheSignedInUser) {
    Installation app(dir.path(), server().baseUrl());
    signIn(app);
    auto user = [](const char* id, const char* name) {
        return QJsonObject{{"id", id},       {"email", "x@quillo.test"}, {"displayName", name},
                           {"role", "user"}, {"isBot", false},           {"isActive", true}};
    };
    // The other user's event is sent first, so by the time the second one shows its effect both
    // have gone out.
    server().control("emit", {{"event", "user:updated"},
                              {"payload", QJsonObject{{"user", user(demo::kBenceId, "Other")}}}});
    server().control("emit", {{"event", "user:updated"},
                              {"payload", QJsonObject{{"user", user(demo::kAdminId, "Anna B")}}}});
    // The event comes over the socket and offers nothing to await, so the new name is polled for.
    ASSERT_TRUE(waitUntil([&] { return app.session().state().me->displayName == "Anna B"; }));
    EXPECT_EQ(app.session().state().me->id, demo::kAdminId);
}

TEST(SessionAuthErrorText, LooksLikeAuthError) {
    EXPECT_TRUE(SessionNotifier::looksLikeAuthError("Token expired"));
    EXPECT_TRUE(SessionNotifier::looksLikeAuthError("Invalid token"));
    EXPECT_TRUE(SessionNotifier::looksLikeAuthError("Unauthorized"));
    // A transport failure must not be taken for a rejected token; only the wording of the text
    // tells them apart.
    EXPECT_FALSE(SessionNotifier::looksLikeAuthError("websocket error"));
}
