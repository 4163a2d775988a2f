// The session across sign-outs, other accounts and other servers: nothing of
// one account reaches another, and nothing arriving late acts for an account
// that has left.

#include "core/pet_health/kelvix_health_cache.h"
#include "core/session/offline.h"
#include "core/session/offline_retry.h"
#include "core/session/session_connectivity_log.h"
#include "database_lock.h"
#include "fake_clock.h"
#include "session_harness.h"
#include "store_fixture.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

class SessionHardeningTest : public DevServerTest {
protected:
    QTemporaryDir dir;
    void TearDown() override {
        Prefs::overridePath({});
        setSessionConnectivityLogHook({});
    }

    // Signed in once the socket's connected signal has been heard.
    static void signInAs(Installation& app, const char* email) {
        auto& connectedFlag = app.container.read(socketConnectedProvider);
        app.start();
        awaitTask(app.session().login(QString::fromLatin1(email), demo::kPassword));
        ASSERT_TRUE(waitUntil([&] { return connectedFlag.state(); }));
    }

    static QString meId(Installation& app) {
        const std::optional<QString> me = app.secret(SecureKeys::me);
        if (!me) return {};
        return QJsonDocument::fromJson(me->toUtf8()).object().value("id").toString();
    }

    // Cached data of one account: a message, an unsent message, a draft and
    // a list snapshot, each marked with `tag`.
    static void fillCache(Installation& app, const QString& tag) {
        const QString conversation = demo::kDirectConversationId;
        ASSERT_TRUE(awaitTask(
            app.db().upsertMessages({QJsonObject{{"id", "m-" + tag},
                                                 {"conversationId", conversation},
                                                 {"senderId", tag},
                                                 {"type", "text"},
                                                 {"text", "cached " + tag},
                                                 {"createdAt", "2026-12-14T10:00:00.000Z"}}})));
        ASSERT_TRUE(awaitTask(app.db().enqueueOutbox(conversation, "temp_" + tag, std::nullopt,
                                                     {{"text", "unsent " + tag}})));
        ASSERT_TRUE(awaitTask(
            app.db().saveDraft(conversation, std::nullopt, std::nullopt, "draft " + tag)));
        ASSERT_TRUE(
            awaitTask(app.db().saveSnapshot("users", QJsonArray{QJsonObject{{"id", tag}}})));
    }

    // Everything of the cache a signed-in client reads, as one text.
    static QString readableCache(Installation& app) {
        const QString conversation = demo::kDirectConversationId;
        QStringList seen;
        for (const QJsonObject& m : awaitTask(app.db().loadMessages(conversation, 100)))
            seen << m.value("text").toString();
        for (const OutboxEntry& e : awaitTask(app.db().loadOutbox()))
            seen << e.payload.value("text").toString();
        if (const auto draft = awaitTask(app.db().loadDraft(conversation))) seen << draft->text;
        if (const auto users = awaitTask(app.db().loadSnapshot("users")))
            seen << QString::fromUtf8(QJsonDocument(*users).toJson(QJsonDocument::Compact));
        return seen.join(" | ");
    }
};

// ---- late answers after a sign-out ---------------------------------------

// A token refresh that answers while the sign-out is still cleaning up (its
// server call is slow) must not store tokens, bump the media epoch or open a
// socket for the account that left, whichever path asked for it.
TEST_F(SessionHardeningTest, RefreshAnsweringAfterSignOutBringsNothingBack) {
    enum class Trigger { httpUnauthorized, socketAuthError };
    for (const Trigger trigger : {Trigger::httpUnauthorized, Trigger::socketAuthError}) {
        SCOPED_TRACE(trigger == Trigger::httpUnauthorized ? "HTTP 401" : "socket auth error");
        server().control("reset");
        QTemporaryDir folder;
        Installation app(folder.path(), server().baseUrl());
        signInAs(app, demo::kAdminEmail);
        server().control("expire-tokens");
        server().control("clear-requests");
        server().control("delay-next", {{"path", "/api/auth/refresh"}, {"ms", 600}});
        server().control("delay-next", {{"path", "/api/auth/logout"}, {"ms", 1500}});
        std::optional<QCoro::Task<ApiResponse>> request;
        if (trigger == Trigger::httpUnauthorized)
            request.emplace(app.api().get("/api/users"));
        else
            app.socket().connect(*app.api().accessToken());  // refused: "Token expired"
        ASSERT_TRUE(
            waitUntil([&] { return countRequests(server(), "POST", "/api/auth/refresh") == 1; }));
        const qsizetype handshakes = socketHandshakes(server()).size();

        awaitTask(app.session().logout());
        if (request) awaitFailure<ApiError>(std::move(*request));
        awaitTask(app.session().whenLoggedOutCleanupDone());
        QTest::qWait(200);

        EXPECT_FALSE(app.socket().isConnected());
        EXPECT_EQ(socketHandshakes(server()).size(), handshakes);
        EXPECT_EQ(app.container.read(mediaAuthEpochProvider).state(), 0);
        EXPECT_FALSE(app.secret(SecureKeys::accessToken));
        EXPECT_FALSE(app.secret(SecureKeys::refreshToken));
        EXPECT_FALSE(app.api().accessToken());
    }
}

// While the sign-out's clean-up still runs the old tokens are configured; a
// resume or retry tick must not use them to open a socket.
TEST_F(SessionHardeningTest, RealtimeCheckAfterSignOutOpensNoSocket) {
    Installation app(dir.path(), server().baseUrl());
    signInAs(app, demo::kAdminEmail);
    server().control("delay-next", {{"path", "/api/auth/logout"}, {"ms", 1000}});
    awaitTask(app.session().logout());
    const qsizetype handshakes = socketHandshakes(server()).size();
    awaitTask(app.session().ensureRealtimeOnline());
    awaitTask(app.session().whenLoggedOutCleanupDone());
    EXPECT_EQ(socketHandshakes(server()).size(), handshakes);
    EXPECT_FALSE(app.socket().isConnected());
    EXPECT_FALSE(app.session().state().isLoggedIn);
}

// The start-up check of the stored account answers only after the 25 s limit
// showed the sign-in screen and another account signed in: the answer is the
// old account's and changes nothing.
TEST_F(SessionHardeningTest, StartupCheckAnsweringAfterAnotherSignInKeepsTheNewAccount) {
    {
        Installation first(dir.path(), server().baseUrl());
        signInAs(first, demo::kAdminEmail);
    }
    server().control("delay-next", {{"path", "/api/auth/me"}, {"ms", 2500}});
    server().control("clear-requests");
    FakeClock clock;
    Installation app(dir.path(), server().baseUrl(), &clock);
    app.session();
    ASSERT_TRUE(waitUntil([&] { return countRequests(server(), "GET", "/api/auth/me") == 1; }));
    clock.advance(SessionNotifier::kInitLimitMs);
    ASSERT_TRUE(waitUntil([&] { return app.session().state().initialized; }, 2000));
    EXPECT_FALSE(app.session().state().isLoggedIn);

    awaitTask(app.session().login(demo::kBenceEmail, demo::kPassword));
    const QString bencesToken = *app.api().accessToken();
    QTest::qWait(3000);  // the delayed answer for the first account arrives

    ASSERT_TRUE(app.session().state().me);
    EXPECT_EQ(app.session().state().me->id, demo::kBenceId);
    EXPECT_EQ(meId(app), demo::kBenceId);
    EXPECT_EQ(socketHandshakes(server()).last().toObject().value("token").toString(), bencesToken);
    EXPECT_EQ(*app.api().accessToken(), bencesToken);
}

// ---- one account's data never reaches another ------------------------------

// The store is lost or unreadable, so the client signs out without cleaning
// up. Another account then starts from an empty cache and never sees the
// first one's unsent messages; the first account gets them back.
TEST_F(SessionHardeningTest, AnotherAccountNeverSeesTheCacheOfALostStore) {
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "store file deleted" : "the store's key no longer opens it");
        server().control("reset");
        QTemporaryDir folder;
        {
            Installation anna(folder.path(), server().baseUrl());
            signInAs(anna, demo::kAdminEmail);
            fillCache(anna, "anna");
        }
        if (deleted)
            ASSERT_TRUE(QFile::remove(folder.filePath("secure_storage.dat")));
        else
            damage(Damage::WrongKey, folder.filePath("secure_storage.dat"),
                   folder.filePath("secure_storage.key"));

        Installation app(folder.path(), server().baseUrl());
        app.start();
        ASSERT_FALSE(app.session().state().isLoggedIn);
        awaitTask(app.session().login(demo::kBenceEmail, demo::kPassword));
        EXPECT_EQ(readableCache(app), "");

        fillCache(app, "bence");
        awaitTask(app.session().logout(false, true));
        awaitTask(app.session().whenLoggedOutCleanupDone());
        awaitTask(app.session().login(demo::kAdminEmail, demo::kPassword));
        const QList<OutboxEntry> outbox = awaitTask(app.db().loadOutbox());
        ASSERT_EQ(outbox.size(), 1);
        EXPECT_EQ(outbox[0].id, "temp_anna");
        EXPECT_EQ(outbox[0].payload.value("text").toString(), "unsent anna");
    }
}

TEST_F(SessionHardeningTest, TheSameAccountKeepsItsCacheAfterALostStore) {
    {
        Installation anna(dir.path(), server().baseUrl());
        signInAs(anna, demo::kAdminEmail);
        fillCache(anna, "anna");
    }
    ASSERT_TRUE(QFile::remove(dir.filePath("secure_storage.dat")));
    Installation app(dir.path(), server().baseUrl());
    app.start();
    ASSERT_FALSE(app.session().state().isLoggedIn);
    awaitTask(app.session().login(demo::kAdminEmail, demo::kPassword));
    EXPECT_EQ(readableCache(app), R"(cached anna | unsent anna | draft anna | [{"id":"anna"}])");
}

// ---- a session the server has ended --------------------------------------

// The account signs this installation out from another device: the server
// refuses its refresh token, and the session says it has ended, also after a
// restart, instead of passing for a lost connection. Leaving it for the
// sign-in forgets the tokens only: the same account signing in again finds
// its cache, another account finds none of it.
TEST_F(SessionHardeningTest, AnEndedSessionIsSaidAndLeavingItKeepsTheCacheForItsAccountOnly) {
    for (const char* next : {demo::kAdminEmail, demo::kBenceEmail}) {
        SCOPED_TRACE(next);
        server().control("reset");
        QTemporaryDir folder;
        {
            Installation anna(folder.path(), server().baseUrl());
            // As in the app: the reconnect loop is what tries the server again
            // once it drops the socket, and so learns the session has ended.
            anna.container.read(offlineRetryProvider);
            signInAs(anna, demo::kAdminEmail);
            fillCache(anna, "anna");
            EXPECT_FALSE(anna.session().sessionEnded());
            const QString elsewhere =
                server().signIn(demo::kAdminEmail).object().value("accessToken").toString();
            ASSERT_EQ(
                server()
                    .request("DELETE", QStringLiteral("/api/auth/sessions?exceptCurrent=true"),
                             QJsonValue(QJsonValue::Null), elsewhere)
                    .status,
                200);
            ASSERT_TRUE(waitUntil([&] { return anna.session().sessionEnded(); }, 30000));
        }
        Installation app(folder.path(), server().baseUrl());
        app.start();
        ASSERT_TRUE(waitUntil([&] { return app.session().sessionEnded(); }, 30000));
        EXPECT_TRUE(app.session().state().isLoggedIn);  // the cached profile meanwhile

        app.session().signInAgain();
        EXPECT_FALSE(app.session().state().isLoggedIn);
        EXPECT_FALSE(app.session().sessionEnded());
        awaitTask(app.session().whenLoggedOutCleanupDone());
        EXPECT_FALSE(app.secret(SecureKeys::refreshToken));
        EXPECT_FALSE(app.secret(SecureKeys::accessToken));

        awaitTask(app.session().login(QString::fromLatin1(next), demo::kPassword));
        const QString cache = readableCache(app);
        if (QString::fromLatin1(next) == QLatin1String(demo::kAdminEmail)) {
            EXPECT_TRUE(cache.contains("cached anna")) << cache.toStdString();
            EXPECT_TRUE(cache.contains("draft anna")) << cache.toStdString();
        } else {
            for (const char* hers : {"cached anna", "unsent anna", "draft anna"})
                EXPECT_FALSE(cache.contains(hers)) << cache.toStdString();
        }
        EXPECT_FALSE(app.session().sessionEnded());
    }
}

// ---- a database that cannot be handed over -------------------------------

// The store is lost, so the first account never cleaned up; another account
// signs in while the database cannot be written. The sign-in fails with its
// own error before anything of the new account is stored or connected, and
// the first account's cache is as it was. Once the file is free the same
// sign-in goes through and sees none of it.
TEST_F(SessionHardeningTest, ASignInThatCannotTakeOverTheDatabaseFailsAndChangesNothing) {
    {
        Installation anna(dir.path(), server().baseUrl());
        signInAs(anna, demo::kAdminEmail);
        fillCache(anna, "anna");
    }
    ASSERT_TRUE(QFile::remove(dir.filePath("secure_storage.dat")));
    LocalDbOptions quickToGiveUp;
    quickToGiveUp.busyTimeoutMs = 100;
    Installation app(dir.path(), server().baseUrl(), nullptr, quickToGiveUp);
    app.start();
    ASSERT_FALSE(app.session().state().isLoggedIn);
    const qsizetype handshakes = socketHandshakes(server()).size();
    {
        DatabaseLock held(dir.filePath("quillo.db"));
        awaitFailure<LocalDataUnavailableError>(
            app.session().login(demo::kBenceEmail, demo::kPassword));
    }
    EXPECT_FALSE(app.session().state().isLoggedIn);
    for (const QString& key : {SecureKeys::accessToken, SecureKeys::refreshToken, SecureKeys::me})
        EXPECT_FALSE(app.secret(key)) << key.toStdString();
    EXPECT_FALSE(app.api().hasAccessToken());
    EXPECT_EQ(socketHandshakes(server()).size(), handshakes);
    EXPECT_EQ(readableCache(app), R"(cached anna | unsent anna | draft anna | [{"id":"anna"}])");

    awaitTask(app.session().login(demo::kBenceEmail, demo::kPassword));
    EXPECT_EQ(app.session().state().me->id, demo::kBenceId);
    EXPECT_EQ(readableCache(app), "");
}

// A sign-in that fails so while the last sign-out still cleans up (its server
// call is slow) lets that clean-up finish: the account that left is not
// signed back in by its tokens at the next start.
TEST_F(SessionHardeningTest, ASignInThatCannotTakeOverTheDatabaseLetsTheSignOutFinish) {
    LocalDbOptions quickToGiveUp;
    quickToGiveUp.busyTimeoutMs = 100;
    {
        Installation app(dir.path(), server().baseUrl(), nullptr, quickToGiveUp);
        signInAs(app, demo::kAdminEmail);
        server().control("delay-next", {{"path", "/api/auth/logout"}, {"ms", 3000}});
        awaitTask(app.session().logout());
        {
            DatabaseLock held(dir.filePath("quillo.db"));
            awaitFailure<LocalDataUnavailableError>(
                app.session().login(demo::kBenceEmail, demo::kPassword));
        }
        awaitTask(app.session().whenLoggedOutCleanupDone());
        EXPECT_FALSE(app.secret(SecureKeys::accessToken));
        EXPECT_FALSE(app.secret(SecureKeys::me));
        EXPECT_FALSE(app.api().hasAccessToken());
    }
    Installation restarted(dir.path(), server().baseUrl());
    restarted.start();
    EXPECT_FALSE(restarted.session().state().isLoggedIn);
}

// ---- tokens belong to their server ----------------------------------------

// The client starts against another server: the old bearer and refresh
// token never reach it, the user signs in again, and the cache of the first
// server's account is not shown under the second server's account of the
// same id.
TEST_F(SessionHardeningTest, TokensNeverReachAnotherServer) {
    {
        Installation first(dir.path(), server().baseUrl());
        signInAs(first, demo::kAdminEmail);
        fillCache(first, "anna");
    }
    DevServer other;
    ASSERT_TRUE(other.start()) << other.startError().toStdString();
    Installation app(dir.path(), other.baseUrl());
    app.start();
    EXPECT_FALSE(app.session().state().isLoggedIn);
    EXPECT_FALSE(app.session().state().offline);
    for (const QJsonValue& r : other.requests()) {
        EXPECT_TRUE(r.toObject().value("authorization").isNull())
            << r.toObject().value("path").toString().toStdString();
        EXPECT_NE(r.toObject().value("path").toString(), "/api/auth/refresh");
    }
    EXPECT_FALSE(app.secret(SecureKeys::accessToken));
    EXPECT_FALSE(app.secret(SecureKeys::refreshToken));
    EXPECT_FALSE(app.secret(SecureKeys::me));

    awaitTask(app.session().login(demo::kAdminEmail, demo::kPassword));
    EXPECT_EQ(app.session().state().me->id, demo::kAdminId);
    EXPECT_EQ(readableCache(app), "");
    EXPECT_EQ(*app.secret(SecureKeys::serverOrigin),
              QStringLiteral("http://127.0.0.1:%1").arg(other.port()));
}

// The entry that names the tokens' server is gone or unreadable: nobody can
// tell where the tokens belong, so they are sent nowhere (not even to the
// server they came from) and the user signs in again.
TEST_F(SessionHardeningTest, TokensWhoseServerIsUnknownAreSentNowhere) {
    {
        Installation first(dir.path(), server().baseUrl());
        signInAs(first, demo::kAdminEmail);
        awaitTask(first.storage().remove(SecureKeys::serverOrigin));
    }
    server().control("clear-requests");
    const qsizetype handshakes = socketHandshakes(server()).size();
    Installation app(dir.path(), server().baseUrl());
    app.start();
    EXPECT_FALSE(app.session().state().isLoggedIn);
    EXPECT_FALSE(app.session().state().offline);
    for (const QJsonValue& r : server().requests()) {
        EXPECT_TRUE(r.toObject().value("authorization").isNull())
            << r.toObject().value("path").toString().toStdString();
        EXPECT_NE(r.toObject().value("path").toString(), "/api/auth/refresh");
    }
    EXPECT_EQ(socketHandshakes(server()).size(), handshakes);
    EXPECT_FALSE(app.secret(SecureKeys::accessToken));
    EXPECT_FALSE(app.secret(SecureKeys::refreshToken));
    EXPECT_FALSE(app.secret(SecureKeys::me));
    // Signing in again records the server once more.
    awaitTask(app.session().login(demo::kAdminEmail, demo::kPassword));
    EXPECT_EQ(*app.secret(SecureKeys::serverOrigin),
              QStringLiteral("http://127.0.0.1:%1").arg(server().port()));
}

// ---- records from real traffic parse strictly ------------------------------

// "batteryPercent" is an integer field: written as 55.0 by the server it
// makes the user record malformed, whether it comes over HTTP or the socket.
TEST_F(SessionHardeningTest, IntegerFieldsWrittenAsFractionsAreRefusedOnTheWire) {
    const QString user = QStringLiteral(
        R"({"id":"u-anna","email":"anna@quillo.test","displayName":"%1","role":"admin",)"
        R"("batteryPercent":%2})");
    {
        Installation first(dir.path(), server().baseUrl());
        signInAs(first, demo::kAdminEmail);
        QStringList names;
        first.session().listen(
            &first.session(), [&](const SessionState& prev, const SessionState& next) {
                if (next.me && prev.me && next.me->displayName != prev.me->displayName)
                    names << next.me->displayName;
            });
        for (const auto& [name, battery] : {std::pair{"Fraction", "55.0"}, {"Whole", "55"}}) {
            server().control("emit-raw", {{"userId", demo::kAdminId},
                                          {"packet", R"(2["user:updated",{"user":)" +
                                                         user.arg(name, battery) + "}]"}});
        }
        ASSERT_TRUE(waitUntil([&] { return names.contains("Whole"); }));
        EXPECT_EQ(names, QStringList{"Whole"});
        EXPECT_EQ(first.session().state().me->batteryPercent, 55);
    }
    server().control("fail-next", {{"path", "/api/auth/me"},
                                   {"status", 200},
                                   {"body", "{\"user\":" + user.arg("Fraction", "55.0") + "}"}});
    Installation again(dir.path(), server().baseUrl());
    again.start();
    ASSERT_TRUE(again.session().state().me);
    EXPECT_TRUE(again.session().state().offline);  // the cached user, not the malformed one
    EXPECT_NE(again.session().state().me->displayName, "Fraction");
}

// ---- many accounts, many faults ---------------------------------------------

// Two hundred sign-ins, each as another account than the one before, with a
// refresh, a socket drop, a refresh answering after the sign-out or a damaged
// store (a silent sign-out) thrown in at random. At the end only the last
// account is connected, signed in and readable anywhere.
TEST_F(SessionHardeningTest, ManyAccountsInTurnLeaveOnlyTheLastOne) {
    const char* const emails[] = {demo::kAdminEmail, demo::kBenceEmail, demo::kCsillaEmail};
    const char* const ids[] = {demo::kAdminId, demo::kBenceId, demo::kCsillaId};
    std::mt19937 random(20261214);
    auto app = std::make_unique<Installation>(dir.path(), server().baseUrl());
    app->start();
    int current = 0;
    auto signIn = [&](int account) {
        awaitTask(app->session().login(QString::fromLatin1(emails[account]), demo::kPassword));
        current = account;
    };
    auto signOut = [&](bool localOnly) {
        awaitTask(app->session().logout(false, localOnly));
        awaitTask(app->session().whenLoggedOutCleanupDone());
    };
    int faults[4] = {};
    for (int cycle = 0; cycle < 200; ++cycle) {
        SCOPED_TRACE(cycle);
        signIn((current + 1 + int(random() % 2)) % 3);
        ASSERT_EQ(app->session().state().me->id, ids[current]);
        fillCache(*app, ids[current]);
        const int fault = int(random() % 8);
        if (fault < 2) {  // the access token expires: one refresh
            ++faults[0];
            server().control("expire-tokens");
            awaitTask(app->api().get("/api/users"));
            signOut(random() % 2 == 0);
        } else if (fault < 4) {  // the server drops the socket
            ++faults[1];
            server().control("drop-sockets");
            awaitTask(app->session().ensureRealtimeOnline());
            signOut(random() % 2 == 0);
        } else if (fault < 6) {  // a refresh answers after the sign-out
            ++faults[2];
            // The first refresh after the expiry is held until well after the
            // sign-out, which starts once a refresh has reached the server: a
            // hold no refresh took would catch one of a later cycle instead.
            // Held from before the expiry, since the socket may refresh first
            // (the request then waits for that one refresh).
            const int refreshes = countRequests(server(), "POST", "/api/auth/refresh");
            server().control("delay-next", {{"path", "/api/auth/refresh"}, {"ms", 400}});
            server().control("expire-tokens");
            auto pending = app->api().get("/api/users");
            ASSERT_TRUE(waitUntil(
                [&] { return countRequests(server(), "POST", "/api/auth/refresh") > refreshes; }));
            signOut(true);
            awaitFailure<ApiError>(std::move(pending));
        } else if (fault == 6) {  // the store is damaged: signed out silently
            ++faults[3];
            app.reset();
            damage(Damage::MissingKey, dir.filePath("secure_storage.dat"),
                   dir.filePath("secure_storage.key"));
            app = std::make_unique<Installation>(dir.path(), server().baseUrl());
            app->start();
            ASSERT_FALSE(app->session().state().isLoggedIn);
        } else {
            signOut(random() % 2 == 0);
        }
    }
    for (const int n : faults) EXPECT_GT(n, 10);

    const int last = (current + 1) % 3;
    signIn(last);
    ASSERT_TRUE(waitUntil([&] { return app->socket().isConnected(); }));
    ASSERT_TRUE(waitUntil([&] {
        const QJsonArray sockets = server().get("/api/test/sockets").value("sockets").toArray();
        return sockets.size() == 1 && sockets[0].toObject().value("userId").toString() == ids[last];
    })) << QJsonDocument(server().get("/api/test/sockets")).toJson().toStdString();
    EXPECT_EQ(app->session().state().me->id, ids[last]);
    EXPECT_EQ(meId(*app), ids[last]);
    const auto me = server().request("GET", "/api/auth/me", QJsonValue(QJsonValue::Null),
                                     *app->secret(SecureKeys::accessToken));
    EXPECT_EQ(me.object().value("user").toObject().value("id").toString(), ids[last]);
    const QString cache = readableCache(*app);
    for (int other = 0; other < 3; ++other) {
        if (other != last) {
            EXPECT_FALSE(cache.contains(ids[other])) << cache.toStdString();
        }
    }
    QStringList storeKeys = app->storage().store()->keys();
    storeKeys.sort();
    EXPECT_EQ(storeKeys,
              QStringList({"accessToken", "me", "refreshToken", "serverOrigin", "sessionId"}));
}

// ---- sign-out hand-over ------------------------------------------------------

TEST_F(SessionHardeningTest, SignOutForgetsThePetHealthStatusMemo) {
    Installation app(dir.path(), server().baseUrl());
    signInAs(app, demo::kAdminEmail);
    setKelvixHealthStatusMemo(KelvixStatus{true, true});
    awaitTask(app.session().logout(false, true));
    awaitTask(app.session().whenLoggedOutCleanupDone());
    EXPECT_FALSE(kelvixHealthStatusMemo());
    setKelvixHealthStatusMemo(std::nullopt);
}

TEST_F(SessionHardeningTest, AccountScopedKeysAreNotSharedBetweenUsers) {
    AppSecureStorage storage(createPlatformCredentialStore(dir.filePath("keys.dat")));
    const char* const ids[][2] = {{"u-anna", "u-bence"}, {"u-1", "u-10"}, {"u-1", "U-1"}};
    for (const auto& [a, b] : ids) {
        SCOPED_TRACE(std::string(a) + " / " + b);
        awaitTask(
            storage.write(accountScopedKey(a, "e2eIdentity"), QStringLiteral("secret of ") + a));
        EXPECT_FALSE(awaitTask(storage.read(accountScopedKey(b, "e2eIdentity"))));
        EXPECT_EQ(*awaitTask(storage.read(accountScopedKey(a, "e2eIdentity"))),
                  QStringLiteral("secret of ") + a);
        awaitTask(storage.remove(accountScopedKey(a, "e2eIdentity")));
    }
}

}  // namespace
