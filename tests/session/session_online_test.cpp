// The online and degraded decisions of the session, driven through real
// requests, sockets and files.

#include "core/net/network_link.h"
#include "core/session/offline.h"
#include "core/session/session_connectivity_log.h"
#include "fake_clock.h"
#include "platform/connectivity.h"
#include "session_harness.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The platform's link as the test tells it. With `held`, the one-shot check
// at start answers only with the first change the test sends.
class ScriptedConnectivity : public ConnectivitySource {
public:
    bool held = false;
    QCoro::Task<QList<ConnectivityResult>> check() override {
        if (!held) co_return QList<ConnectivityResult>{ConnectivityResult::ethernet};
        auto first = qCoro(this, &ConnectivitySource::changed);
        const QList<ConnectivityResult> results = co_await first;
        co_return results;
    }
};

class SessionOnlineTest : public DevServerTest {
protected:
    QTemporaryDir dir;
    QStringList logLines;

    void SetUp() override {
        DevServerTest::SetUp();
        setSessionConnectivityLogHook([this](const QString& line) { logLines << line; });
    }
    void TearDown() override {
        Prefs::overridePath({});
        setSessionConnectivityLogHook({});
    }

    static void signInAs(Installation& app, const char* email = demo::kAdminEmail) {
        auto& connectedFlag = app.container.read(socketConnectedProvider);
        app.start();
        awaitTask(app.session().login(QString::fromLatin1(email), demo::kPassword));
        ASSERT_TRUE(waitUntil([&] { return connectedFlag.state(); }));
    }

    // Signs in once and ends that run, leaving tokens and the cached user stored.
    void signedInBefore() {
        Installation first(dir.path(), server().baseUrl());
        signInAs(first);
    }

    int linesStartingWith(const QString& prefix) const {
        int n = 0;
        for (const QString& line : logLines) n += line.startsWith(prefix);
        return n;
    }
};

// A refused handshake that names the token refreshes once and reconnects
// with the new token; one that does not look like an authentication problem
// is left to the reconnect loop.
TEST_F(SessionOnlineTest, SocketAuthErrorRefreshesOnceAndReconnectsWithTheNewToken) {
    Installation app(dir.path(), server().baseUrl());
    signInAs(app);

    server().control("refuse-handshake");  // "Handshake refused"
    server().control("clear-requests");
    app.socket().connect(*app.api().accessToken());
    ASSERT_TRUE(waitUntil([&] {
        return socketHandshakes(server()).last().toObject().value("ok") == QJsonValue(false);
    }));
    QTest::qWait(300);
    EXPECT_EQ(countRequests(server(), "POST", "/api/auth/refresh"), 0);
    EXPECT_FALSE(app.socket().isConnected());

    server().control("expire-tokens");
    const QString expired = *app.api().accessToken();
    app.socket().connect(expired);  // refused: "Token expired"
    ASSERT_TRUE(waitUntil([&] { return app.socket().isConnected(); }));
    EXPECT_EQ(countRequests(server(), "POST", "/api/auth/refresh"), 1);
    const QString fresh = *app.secret(SecureKeys::accessToken);
    EXPECT_NE(fresh, expired);
    const QJsonObject last = socketHandshakes(server()).last().toObject();
    EXPECT_EQ(last.value("token").toString(), fresh);
    EXPECT_TRUE(last.value("ok").toBool());
}

// The refresh request carries the refresh token and the device, never a bearer.
TEST_F(SessionOnlineTest, RefreshRequestCarriesTheDeviceAndNoBearer) {
    Installation app(dir.path(), server().baseUrl());
    signInAs(app);
    const QString refresh = *app.api().refreshToken();
    server().control("expire-tokens");
    server().control("clear-requests");
    awaitTask(app.api().get("/api/users"));
    QJsonObject refreshRequest;
    for (const QJsonValue& r : server().requests())
        if (r.toObject().value("path") == QJsonValue("/api/auth/refresh"))
            refreshRequest = r.toObject();
    ASSERT_FALSE(refreshRequest.isEmpty());
    EXPECT_TRUE(refreshRequest.value("authorization").isNull());
    const QJsonObject body = refreshRequest.value("body").toObject();
    EXPECT_EQ(body.value("refreshToken").toString(), refresh);
    EXPECT_EQ(body.value("platform").toString(), "windows");
    EXPECT_TRUE(body.value("deviceLabel").isString());
    EXPECT_TRUE(body.value("clientLabel").isString());
}

// At start-up, a 401 from "/api/auth/me" refreshes and asks again at once;
// a 400 ends the check after one request, without waiting.
TEST_F(SessionOnlineTest, StartupCheckOnUnauthorizedAndBadRequest) {
    struct Case {
        const char* name;
        int status;
        int meRequests, refreshes;
        bool offline;
    };
    for (const Case& c : {Case{"401", 401, 2, 1, false}, Case{"400", 400, 1, 0, true}}) {
        SCOPED_TRACE(c.name);
        server().control("reset");
        QTemporaryDir folder;
        {
            Installation first(folder.path(), server().baseUrl());
            signInAs(first);
        }
        if (c.status == 401)
            server().control("expire-tokens");
        else
            server().control("fail-next", {{"path", "/api/auth/me"}, {"status", c.status}});
        server().control("clear-requests");
        FakeClock clock;  // never advanced: any wait would stall the start
        Installation again(folder.path(), server().baseUrl(), &clock);
        ASSERT_TRUE(waitUntil([&] { return again.session().state().initialized; }, 5000));
        EXPECT_TRUE(again.session().state().isLoggedIn);
        EXPECT_EQ(again.session().state().offline, c.offline);
        EXPECT_EQ(countRequests(server(), "GET", "/api/auth/me"), c.meRequests);
        EXPECT_EQ(countRequests(server(), "POST", "/api/auth/refresh"), c.refreshes);
    }
}

// An unreachable server: the check waits 450 ms, 900 ms and 1.8 s between
// its four tries, then shows the cached user offline.
TEST_F(SessionOnlineTest, StartupCheckWaitsLongerAfterEachTransientFailure) {
    signedInBefore();
    server().stop();
    FakeClock clock;
    Installation app(dir.path(), server().baseUrl(), &clock);
    app.session();
    const QString failed = QStringLiteral("tryGoOnline: /me failed");
    const int waits[] = {450, 900, 1800};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(waitUntil([&] { return linesStartingWith(failed) == i + 1; })) << "try " << i;
        EXPECT_TRUE(logLines.last().endsWith(QStringLiteral("attempt=%1").arg(i)));
        EXPECT_TRUE(logLines.last().contains("status=null type=connectionError"));
        QTest::qWait(50);
        clock.advance(waits[i] - 1);
        QTest::qWait(100);
        EXPECT_EQ(linesStartingWith(failed), i + 1) << "tried again before " << waits[i] << " ms";
        clock.advance(1);
    }
    ASSERT_TRUE(waitUntil([&] { return app.session().state().initialized; }));
    EXPECT_EQ(linesStartingWith(failed), 4);
    EXPECT_TRUE(app.session().state().offline);
    EXPECT_EQ(app.session().state().me->id, demo::kAdminId);
    ASSERT_TRUE(server().restart());
}

// The link's first result, once signed in, says there is none: degraded with
// its reason and REST refused locally. Its return runs one online check,
// which, the session being degraded, is refused locally too: the socket is
// the way back.
TEST_F(SessionOnlineTest, LostLinkDegradesAndItsReturnChecksOnce) {
    FakeClock clock;
    Installation app(dir.path(), server().baseUrl(), &clock);
    auto* source = new ScriptedConnectivity;
    source->held = true;
    app.container.overrideWith<ConnectivitySource>(connectivitySourceProvider,
                                                   std::unique_ptr<ConnectivitySource>(source));
    app.container.read(networkReachabilityBootstrapProvider);
    signInAs(app);
    server().control("clear-requests");
    emit source->changed({ConnectivityResult::none});
    ASSERT_TRUE(waitUntil([&] { return app.session().state().offline; }, 3000));
    EXPECT_EQ(logLines.filter("degraded:"), QStringList{"degraded: network link lost"});
    EXPECT_TRUE(app.container.read(networkPausedProvider).state());
    EXPECT_EQ(awaitFailure<ApiError>(app.api().get("/api/users")).innerError, "Network paused");

    const QString firstTry =
        QStringLiteral("tryGoOnline: /me failed status=null type=connectionError attempt=0");
    EXPECT_EQ(linesStartingWith(firstTry), 0);
    emit source->changed({ConnectivityResult::wifi});
    ASSERT_TRUE(waitUntil([&] { return linesStartingWith(firstTry) == 1; }, 3000));
    emit source->changed({ConnectivityResult::wifi, ConnectivityResult::vpn});  // no change
    QTest::qWait(300);
    EXPECT_EQ(linesStartingWith(firstTry), 1);
    EXPECT_TRUE(server().requests().isEmpty());
}

// Each input of the paused flag alone refuses REST locally.
TEST_F(SessionOnlineTest, PausedFlagFollowsAirplaneLinkAndOffline) {
    Installation app(dir.path(), server().baseUrl());
    auto* source = new ScriptedConnectivity;
    app.container.overrideWith<ConnectivitySource>(connectivitySourceProvider,
                                                   std::unique_ptr<ConnectivitySource>(source));
    signInAs(app);
    auto& paused = app.container.read(networkPausedProvider);
    auto& link = app.container.read(networkLinkProvider);
    ASSERT_TRUE(waitUntil([&] { return link.state().known; }, 3000));
    EXPECT_FALSE(paused.state());

    auto refusedLocally = [&] {
        server().control("clear-requests");
        const ApiError error = awaitFailure<ApiError>(app.api().get("/api/users"));
        return error.innerError == "Network paused" && server().requests().isEmpty();
    };
    app.container.read(airplaneModeProvider).set(true);
    EXPECT_TRUE(paused.state());
    EXPECT_TRUE(refusedLocally());
    app.container.read(airplaneModeProvider).set(false);
    EXPECT_FALSE(paused.state());

    link.apply({ConnectivityResult::none});
    EXPECT_TRUE(paused.state());
    EXPECT_TRUE(refusedLocally());
    link.apply({ConnectivityResult::wifi});
    EXPECT_FALSE(paused.state());

    app.session().markDegraded("test");
    EXPECT_TRUE(paused.state());
    EXPECT_TRUE(refusedLocally());
}

// A start-up check that takes more than 25 s shows the sign-in screen; the
// check goes on and its late success still brings the account online.
TEST_F(SessionOnlineTest, SlowStartShowsSignInAfterTwentyFiveSecondsThenComesOnline) {
    signedInBefore();
    server().control("delay-next", {{"path", "/api/auth/me"}, {"ms", 1500}});
    server().control("clear-requests");
    FakeClock clock;
    Installation app(dir.path(), server().baseUrl(), &clock);
    app.session();
    ASSERT_TRUE(waitUntil([&] { return countRequests(server(), "GET", "/api/auth/me") == 1; }));
    clock.advance(SessionNotifier::kInitLimitMs - 1);
    QTest::qWait(50);
    EXPECT_FALSE(app.session().state().initialized);
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return app.session().state().initialized; }, 1000));
    EXPECT_FALSE(app.session().state().isLoggedIn);
    ASSERT_TRUE(waitUntil([&] { return app.session().state().isLoggedIn; }));
    EXPECT_FALSE(app.session().state().offline);
    EXPECT_EQ(app.session().state().me->id, demo::kAdminId);
}

// A database that stays locked past 10 s does not hold up the start: the
// sign-in screen shows while the database still waits for its lock.
TEST_F(SessionOnlineTest, LockedDatabaseDoesNotHoldUpTheStart) {
    const QString path = dir.filePath("quillo.db");
    {
        QSqlDatabase blocker = QSqlDatabase::addDatabase("QSQLITE", "startup-blocker");
        blocker.setDatabaseName(path);
        ASSERT_TRUE(blocker.open());
        QSqlQuery lock(blocker);
        ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
        ASSERT_TRUE(lock.exec("CREATE TABLE held (x)"));

        FakeClock clock;
        LocalDbOptions options;
        options.busyTimeoutMs = 2500;
        Installation app(dir.path(), server().baseUrl(), &clock, options);
        app.session();
        QTest::qWait(300);
        clock.advance(SessionNotifier::kDbInitLimitMs - 1);
        QTest::qWait(100);
        EXPECT_FALSE(app.session().state().initialized);
        clock.advance(1);
        EXPECT_TRUE(waitUntil([&] { return app.session().state().initialized; }, 1000));
        EXPECT_FALSE(app.session().state().isLoggedIn);
        lock.exec("ROLLBACK");
        blocker.close();
    }
    QSqlDatabase::removeDatabase("startup-blocker");
}

}  // namespace
