// The HTTP client against the dev server: bearer, refresh and replay, pause,
// error texts, limits, outside origins, signed URLs and translate/transcribe.
#include "await_task.h"
#include "core/net/api_client.h"
#include "dev_server.h"
#include "fake_clock.h"
#include "qt_printers.h"
#include "services/diagnostics/device_issue_log.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A token pair as the server issued it, kept by tests to tell later whether the client still holds
// it or has replaced it.
struct Tokens {
    QString access;
    QString refresh;
};

// Each test gets a new client, already wired to the issue log and to two counters for its failure
// hooks. It holds no tokens until a test configures them.
class ApiClientServerTest : public DevServerTest {
protected:
    void SetUp() override {
        // The base class goes first, because the client below needs the server's address.
        DevServerTest::SetUp();
        // The pending list is static and would otherwise carry records over from an earlier test
        // in the same process.
        DeviceIssueLog::clearPending();
        client = std::make_unique<ApiClient>(server().baseUrl().toString());
        client->setFailureSink(&DeviceIssueLog::recordApiError);
        client->setOnTransientNetworkFailure([this] { ++transientFailures; });
        client->setOnAuthInvalid([this] { ++authInvalid; });
    }

    // Signs in through the server helper and not through the client under test, so the client's
    // own state and hooks stay untouched.
    Tokens signIn(const char* email = demo::kAdminEmail) {
        const auto answer = server().signIn(QString::fromLatin1(email)).object();
        return {answer.value("accessToken").toString(), answer.value("refreshToken").toString()};
    }

    Tokens signInAndConfigure() {
        const Tokens tokens = signIn();
        client->configure(tokens.access, tokens.refresh);
        return tokens;
    }

    // The server's request log without the test controls, as "METHOD path".
    QJsonArray requestsTo(const QString& path) {
        // The path must match exactly. Entries stay whole and in log order, so for a replayed
        // request index 0 is the first attempt and index 1 the replay, each with its own
        // authorization value.
        QJsonArray matching;
        for (const auto& entry : server().requests()) {
            if (entry.toObject().value("path").toString() == path) matching.append(entry);
        }
        return matching;
    }

    std::unique_ptr<ApiClient> client;
    // Counts runs of the transient failure hook. Timeouts and passing refresh failures raise it;
    // cancelled and locally refused requests must not.
    int transientFailures = 0;
    // Counts runs of the hook for a refresh the server has rejected outright.
    int authInvalid = 0;
};

// The refreshed hook has to return a task; this one is finished at once, so the client is not held
// up by it.
QCoro::Task<void> nothingMore() {
    co_return;
}

// QCoro tasks start running when they are created, so both requests are under way before the first
// co_await. Awaiting each call directly would send them one after the other and never have two
// 401s at the same time.
QCoro::Task<int> twoRequestsAtOnce(ApiClient* client) {
    QCoro::Task<ApiResponse> users = client->get(QStringLiteral("/api/users"));
    QCoro::Task<ApiResponse> conversations = client->get(QStringLiteral("/api/conversations"));
    const ApiResponse first = co_await users;
    const ApiResponse second = co_await conversations;
    // Two successes add up to 200 + 200 = 400, the number the caller expects.
    co_return first.statusCode + second.statusCode;
}

// Covers the plain case: a valid token, one request and no refresh, with the decoded body naming
// the signed-in user.
TEST_F(ApiClientServerTest, SendsTheBearerAndDecodesJson) {
    const Tokens tokens = signInAndConfigure();
    const ApiResponse response = awaitTask(client->get("/api/auth/me"));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.data.toObject().value("user").toObject().value("id").toString(),
              demo::kAdminId);
    const auto log = requestsTo("/api/auth/me");
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].toObject().value("authorization").toString(), "Bearer " + tokens.access);
}

TEST_F(ApiClientServerTest, ConcurrentUnauthorizedRequestsShareOneRefreshAndReplayOnce) {
    const Tokens old = signInAndConfigure();
    client->setDeviceInfo(
        {{"platform", "linux"}, {"deviceLabel", "Test box"}, {"clientLabel", "t"}});
    int refreshedCalls = 0;
    QString refreshedAccess;
    // The hook captures locals by reference, which works because the requests finish before the
    // test body ends.
    client->setOnTokensRefreshed(
        [&](QString access, std::optional<QString>, std::optional<QString>) {
            ++refreshedCalls;
            refreshedAccess = access;
            return nothingMore();
        });
    server().control("expire-tokens");
    // Keep the refresh in the air until both 401s have arrived.
    server().control("delay-next", {{"path", "/api/auth/refresh"}, {"ms", 400}});
    // Cleared last, so that the counts below cover the two requests and what they set off, not the
    // sign-in.
    server().control("clear-requests");

    EXPECT_EQ(awaitTask(twoRequestsAtOnce(client.get())), 400);

    const auto refreshes = requestsTo("/api/auth/refresh");
    // Both 401s must wait for the same refresh. A second refresh would show up here as another
    // entry.
    ASSERT_EQ(refreshes.size(), 1);
    // The refresh is sent without a bearer; the log holds an explicit null for a missing header.
    EXPECT_TRUE(refreshes[0].toObject().value("authorization").isNull());
    EXPECT_EQ(refreshedCalls, 1);
    ASSERT_TRUE(client->accessToken());
    EXPECT_EQ(*client->accessToken(), refreshedAccess);
    EXPECT_NE(*client->refreshToken(), old.refresh);  // rotated

    // Each path is seen twice: first with the expired token, then with the new one. A third entry
    // would mean a replay was itself replayed.
    for (const QString path : {"/api/users", "/api/conversations"}) {
        const auto log = requestsTo(path);
        ASSERT_EQ(log.size(), 2) << path.toStdString();
        EXPECT_EQ(log[0].toObject().value("authorization").toString(), "Bearer " + old.access);
        EXPECT_EQ(log[1].toObject().value("authorization").toString(), "Bearer " + refreshedAccess);
    }
    // A refresh that works is invisible to the failure hooks, although both requests met a 401
    // first.
    EXPECT_EQ(transientFailures, 0);
    EXPECT_EQ(authInvalid, 0);
}

TEST_F(ApiClientServerTest, RefreshAnswerWithoutNewRefreshTokenKeepsTheOldOne) {
    // Three ways for the answer to lack a usable refresh token: key absent, empty text and null.
    // Undefined marks the absent key.
    for (const QJsonValue& refreshMember :
         {QJsonValue(QJsonValue::Undefined), QJsonValue(""), QJsonValue(QJsonValue::Null)}) {
        // Every round expects exactly two requests to the path, so nothing may be left in the log
        // from the round before.
        server().control("reset");
        const Tokens old = signInAndConfigure();
        server().control("expire-tokens");
        // The replay goes to the real handler, so the scripted answer needs an access token that
        // the server accepts.
        const QString fresh = server()
                                  .control("issue-token", {{"email", demo::kAdminEmail}})
                                  .value("accessToken")
                                  .toString();
        QJsonObject answer{{"accessToken", fresh}};
        if (!refreshMember.isUndefined()) answer.insert("refreshToken", refreshMember);
        // Despite its name, the control can script any answer; with status 200 it replaces the
        // refresh reply by the body built above.
        server().control("fail-next",
                         {{"path", "/api/auth/refresh"}, {"status", 200}, {"body", answer}});

        awaitTask(client->get("/api/users"));
        EXPECT_EQ(*client->accessToken(), fresh);
        // Taking over the empty or null value would leave the client unable to refresh the next
        // time.
        EXPECT_EQ(*client->refreshToken(), old.refresh);
        const auto log = requestsTo("/api/users");
        ASSERT_EQ(log.size(), 2);
        EXPECT_EQ(log[1].toObject().value("authorization").toString(), "Bearer " + fresh);
    }
}

// Whatever goes wrong with the refresh, the caller gets the first 401. The outcome only decides
// which hook runs.
TEST_F(ApiClientServerTest, FailedRefreshPassesTheFirst401On) {
    struct Case {
        int status;
        QJsonValue body;
        RefreshOutcome outcome;
    };
    // A 200 without a usable access token, whether missing or a number, counts as transient, as
    // does 503. Only the server's clear refusals, 401 and 403, make the sign-in invalid.
    const Case cases[] = {
        {200, QJsonObject{{"refreshToken", "r"}}, RefreshOutcome::transient},
        {200, QJsonObject{{"accessToken", 5}}, RefreshOutcome::transient},
        {401, QJsonObject{{"error", "Invalid refresh token"}}, RefreshOutcome::invalid},
        {403, QJsonObject{{"error", "Account is deactivated"}}, RefreshOutcome::invalid},
        {503, QJsonValue(QJsonValue::Undefined), RefreshOutcome::transient},
    };
    for (const auto& c : cases) {
        server().control("reset");
        const Tokens old = signInAndConfigure();
        // The fixture lives through the whole loop, so the counters are set back by hand for each
        // case.
        transientFailures = authInvalid = 0;
        server().control("expire-tokens");
        QJsonObject rule{{"path", "/api/auth/refresh"}, {"status", c.status}};
        if (!c.body.isUndefined()) rule.insert("body", c.body);
        server().control("fail-next", rule);

        SCOPED_TRACE(c.status);
        const ApiError error = awaitFailure<ApiError>(client->get("/api/users"));
        EXPECT_EQ(error.statusCode.value_or(0), 401);
        // This is the text of the first answer, not of the refresh: even when the refresh ends in
        // 503, the caller reads "Token expired".
        EXPECT_EQ(apiErrorMessage(error), "Token expired");
        // Exactly one of the two hooks runs, and it runs once.
        EXPECT_EQ(authInvalid, c.outcome == RefreshOutcome::invalid ? 1 : 0) << c.status;
        EXPECT_EQ(transientFailures, c.outcome == RefreshOutcome::transient ? 1 : 0) << c.status;
        // The client keeps its tokens even after an outright refusal; dropping them is left to
        // whoever handles the hook.
        EXPECT_EQ(*client->accessToken(), old.access);  // tokens stay
        EXPECT_EQ(*client->refreshToken(), old.refresh);
        EXPECT_EQ(requestsTo("/api/users").size(), 1);  // no replay
    }
}

TEST_F(ApiClientServerTest, SigningOutDuringARefreshKeepsTheTokensGone) {
    signInAndConfigure();
    int refreshedCalls = 0;
    client->setOnTokensRefreshed([&](QString, std::optional<QString>, std::optional<QString>) {
        ++refreshedCalls;
        return nothingMore();
    });
    server().control("expire-tokens");
    // The refresh is held for 400 ms and the sign-out below comes after 100 ms, so it falls while
    // the refresh is waiting. Change the two numbers together, or the test no longer meets that
    // case.
    server().control("delay-next", {{"path", "/api/auth/refresh"}, {"ms", 400}});
    // The client is the timer's context object, so the callback does not run once the client is
    // gone.
    QTimer::singleShot(100, client.get(),
                       [this] { client->configure(std::nullopt, std::nullopt); });

    const ApiError error = awaitFailure<ApiError>(client->get("/api/users"));
    EXPECT_EQ(error.statusCode.value_or(0), 401);
    // The late refresh answer carries valid tokens, but they must not be stored over the sign-out.
    // For the same reason the hook stays silent and the request is not replayed.
    EXPECT_FALSE(client->accessToken());
    EXPECT_FALSE(client->refreshToken());
    EXPECT_EQ(refreshedCalls, 0);
    EXPECT_EQ(requestsTo("/api/users").size(), 1);
}

// With an access token but nothing to refresh it with, the result is known without asking the
// server, which the empty log confirms.
TEST_F(ApiClientServerTest, TryRefreshWithoutRefreshTokenIsInvalidWithoutARequest) {
    client->configure(QStringLiteral("a"), std::nullopt);
    server().control("clear-requests");
    EXPECT_EQ(awaitTask(client->tryRefresh()), RefreshOutcome::invalid);
    EXPECT_TRUE(server().requests().isEmpty());
}

TEST_F(ApiClientServerTest, AuthPathsAreNeverRefreshed) {
    signInAndConfigure();
    server().control("expire-tokens");
    // The tokens are expired as in the refresh tests, yet a 401 on these paths goes straight to
    // the caller.
    for (const QString path : {"/api/auth/me", "/api/auth/sessions"}) {
        const ApiError error = awaitFailure<ApiError>(client->get(path));
        EXPECT_EQ(error.statusCode.value_or(0), 401);
    }
    EXPECT_TRUE(requestsTo("/api/auth/refresh").isEmpty());
    EXPECT_EQ(transientFailures, 0);
}

TEST_F(ApiClientServerTest, PausedNetworkRefusesLocally) {
    signInAndConfigure();
    // The client is given a function, not a value, so the pause state can change without
    // configuring it again.
    client->setIsNetworkPaused([] { return true; });
    server().control("clear-requests");

    const ApiError error = awaitFailure<ApiError>(
        client->post("/api/conversations/c-family/messages", QJsonObject{{"text", "hi"}}));
    EXPECT_EQ(error.kind, ApiErrorKind::connectionError);
    EXPECT_EQ(error.innerError, "Network paused");
    // The flag tells a local refusal from a real connection failure, which has the same error
    // kind.
    EXPECT_TRUE(error.extraIsTrue("pausedReject"));
    EXPECT_EQ(apiErrorMessage(error),
              "Can't reach the server. Check your connection or try again in a moment.");
    // The same error has two texts: a general one, and one for sending that says the message did
    // not go out.
    EXPECT_EQ(sendErrorMessage(error), "You're offline — message not sent.");
    EXPECT_TRUE(server().requests().isEmpty());
    // A local refusal is no fault worth reporting, so nothing reaches the issue log.
    EXPECT_TRUE(DeviceIssueLog::pendingRecords().isEmpty());
    EXPECT_EQ(transientFailures, 0);  // the hook does not run for a local refusal
}

TEST_F(ApiClientServerTest, ServerAnswersGiveTheirTexts) {
    signInAndConfigure();
    struct Case {
        QJsonObject rule;
        QString text;
        bool recorded;
    };
    // The server's "error" text is shown when there is one; an empty object or an HTML body gives
    // the general sentence. The 4xx answers leave no record in the issue log and the 5xx answers
    // leave one each.
    const Case cases[] = {
        {{{"status", 403}, {"body", QJsonObject{{"error", "Not a member of this conversation"}}}},
         "Not a member of this conversation",
         false},
        {{{"status", 404}, {"body", QJsonObject{}}},
         "Couldn't complete that — please try again.",
         false},
        {{{"status", 502}, {"body", "<html>Bad gateway</html>"}},
         "Couldn't complete that — please try again.",
         true},
        {{{"status", 500}}, "Internal Server Error", true},
    };
    for (const auto& c : cases) {
        // The count below is exact for each case, so records of the case before have to go first.
        DeviceIssueLog::clearPending();
        QJsonObject rule = c.rule;
        // The path is the same in all cases and is added to a copy, which keeps the table short
        // and unchanged.
        rule.insert("path", "/api/users");
        server().control("fail-next", rule);
        SCOPED_TRACE(c.text.toStdString());
        const ApiError error = awaitFailure<ApiError>(client->get("/api/users"));
        EXPECT_EQ(error.kind, ApiErrorKind::badResponse);
        EXPECT_EQ(apiErrorMessage(error), c.text);
        EXPECT_EQ(DeviceIssueLog::pendingRecords().size(), c.recorded ? 1 : 0)
            << c.text.toStdString();
    }
    // A wrong password on sign-in: the server's own reason, and no refresh.
    const ApiError loginError = awaitFailure<ApiError>(client->post(
        "/api/auth/login", QJsonObject{{"email", demo::kAdminEmail}, {"password", "nope"}}));
    EXPECT_EQ(apiErrorMessage(loginError), "Invalid email or password");
    EXPECT_TRUE(requestsTo("/api/auth/refresh").isEmpty());
}

TEST_F(ApiClientServerTest, SlowAnswerRunsOutTheReceiveLimit) {
    signInAndConfigure();
    server().control("delay-next", {{"path", "/api/users"}, {"ms", 3000}});
    ApiRequest request = ApiRequest::make("GET", "/api/users");
    // The limit of 300 ms is a tenth of the scripted delay, so the timeout comes first even on a
    // slow machine.
    request.receiveTimeout = std::chrono::milliseconds(300);
    const ApiError error = awaitFailure<ApiError>(client->send(request));
    EXPECT_EQ(error.kind, ApiErrorKind::receiveTimeout);
    EXPECT_EQ(apiErrorMessage(error), "That took too long — please try again.");
    // A timeout counts as a transient network failure, unlike the cancelled request further down.
    EXPECT_EQ(transientFailures, 1);
}

// The receive limit measures silence: an answer that keeps flowing may take
// longer than the limit in all, one that stops for longer than it fails.
TEST_F(ApiClientServerTest, ReceiveLimitRestartsWhileBytesArrive) {
    struct Case {
        const char* name;
        int chunks, intervalMs;
        bool completes;
    };
    client->configure(std::nullopt, std::nullopt);
    // With a limit of 600 ms, gaps of 200 ms pass although eight of them make 1.6 s in all. One
    // gap of 1200 ms fails, with only two chunks to send.
    for (const Case& c :
         {Case{"flowing, 1.6 s in all", 8, 200, true}, Case{"silent for 1.2 s", 2, 1200, false}}) {
        SCOPED_TRACE(c.name);
        ApiRequest request = ApiRequest::make(
            "GET", QStringLiteral("/api/test-probes/trickle?chunks=%1&intervalMs=%2")
                       .arg(c.chunks)
                       .arg(c.intervalMs));
        request.receiveTimeout = std::chrono::milliseconds(600);
        if (c.completes) {
            const ApiResponse response = awaitTask(client->send(request));
            // The body is an array with one element per chunk, so its length shows that nothing
            // was cut off.
            EXPECT_EQ(response.data.toArray().size(), c.chunks);
        } else {
            const ApiError error = awaitFailure<ApiError>(client->send(request));
            EXPECT_EQ(error.kind, ApiErrorKind::receiveTimeout);
            EXPECT_EQ(apiErrorMessage(error), "That took too long — please try again.");
        }
    }
}

TEST_F(ApiClientServerTest, CancellingAnInFlightRequest) {
    signInAndConfigure();
    server().control("delay-next", {{"path", "/api/users"}, {"ms", 3000}});
    ApiRequest request = ApiRequest::make("GET", "/api/users");
    request.cancelToken = std::make_shared<ApiCancelToken>();
    // The token is also the timer's context object. It fires after 100 ms, well within the 3000 ms
    // delay, so the request is still open.
    QTimer::singleShot(100, request.cancelToken.get(), &ApiCancelToken::cancel);
    const ApiError error = awaitFailure<ApiError>(client->send(request));
    EXPECT_EQ(error.kind, ApiErrorKind::cancel);
    // Cancelling is the caller's own doing and must not be taken for a network fault.
    EXPECT_EQ(transientFailures, 0);
}

TEST_F(ApiClientServerTest, AnotherOriginNeverGetsTheToken) {
    signInAndConfigure();
    server().control("clear-origin2-requests");
    const QString tile = server().origin2Url().toString() + "/tiles/1/2/3.png";
    // The second argument asks for a token in the URL, but an address on another origin comes back
    // unchanged.
    const QString tokenUrl = client->mediaUrl(tile, true);
    EXPECT_EQ(tokenUrl, tile);
    ApiRequest request = ApiRequest::make("GET", tokenUrl);
    // Bytes are requested because the answer is a picture and not JSON.
    request.responseType = ApiResponseType::Bytes;
    const ApiResponse response = awaitTask(client->send(request));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_TRUE(response.bytes.startsWith("\x89PNG"));
    EXPECT_TRUE(client->authHeadersFor(QUrl(tile)).isEmpty());

    const auto seen = server().origin2Requests();
    ASSERT_EQ(seen.size(), 1);
    // Checked on the receiving side too: neither the header nor the query string may carry the
    // token.
    EXPECT_TRUE(seen[0].toObject().value("authorization").isNull());
    EXPECT_FALSE(seen[0].toObject().value("url").toString().contains("token"));
}

// A picture or file host answering 401 says nothing about our tokens: no
// refresh (so no new tokens, media epoch or socket), no replay.
TEST_F(ApiClientServerTest, AnotherOriginsUnauthorizedTriggersNoRefresh) {
    const Tokens tokens = signInAndConfigure();
    int refreshedCalls = 0;
    client->setOnTokensRefreshed([&](QString, std::optional<QString>, std::optional<QString>) {
        ++refreshedCalls;
        return nothingMore();
    });
    server().control("clear-requests");
    server().control("clear-origin2-requests");
    const QString file = server().origin2Url().toString() + "/private/photo.jpg";
    ApiRequest request = ApiRequest::make("GET", file);
    request.responseType = ApiResponseType::Bytes;
    // The 401 reaches the caller as it came, and the checks below show that our own sign-in is
    // untouched.
    const ApiError error = awaitFailure<ApiError>(client->send(request));
    EXPECT_EQ(error.statusCode.value_or(0), 401);
    EXPECT_TRUE(requestsTo("/api/auth/refresh").isEmpty());
    EXPECT_EQ(refreshedCalls, 0);
    EXPECT_EQ(authInvalid, 0);
    EXPECT_EQ(*client->accessToken(), tokens.access);
    EXPECT_EQ(server().origin2Requests().size(), 1);  // not replayed
}

TEST_F(ApiClientServerTest, SignedMediaUrlsAreCachedUntilShortlyBeforeExpiry) {
    signInAndConfigure();
    // Starts at the real time, because the server computes the expiry from its own clock and the
    // client compares it with this one.
    FakeClock clock(QDateTime::currentDateTimeUtc());
    client->setClock(&clock);
    const QString path = "/api/media/files/photo.jpg";

    const QString first = awaitTask(client->signedMediaUrl(path));
    EXPECT_TRUE(first.startsWith(server().baseUrl().toString() + path + "?exp="));
    EXPECT_TRUE(first.contains("&sig="));
    // The query is not part of the cache key, so the same file with "?w=64" gets the stored URL.
    EXPECT_EQ(awaitTask(client->signedMediaUrl(path + "?w=64")), first);  // same key
    EXPECT_EQ(requestsTo("/api/media/sign").size(), 1);

    // A URL signed for 300 s with a margin of 30 s is usable for 270 s: 269 s still hits the
    // cache, and two more seconds make 271 and force a new signing.
    clock.advance(269 * 1000);  // the server signs for 300 s; 30 s margin
    EXPECT_EQ(awaitTask(client->signedMediaUrl(path)), first);
    clock.advance(2 * 1000);
    awaitTask(client->signedMediaUrl(path));
    EXPECT_EQ(requestsTo("/api/media/sign").size(), 2);
}

TEST_F(ApiClientServerTest, SignedMediaUrlEdgeCases) {
    const Tokens tokens = signInAndConfigure();
    FakeClock clock(QDateTime::currentDateTimeUtc());
    client->setClock(&clock);
    // Twenty seconds ahead is inside the margin of 30 s, so this URL is stale from the start.
    const qint64 soon = clock.now().toSecsSinceEpoch() + 20;

    // Expiring within the margin: stored already stale, fetched again next time.
    server().control("fail-next",
                     {{"path", "/api/media/sign"},
                      {"status", 200},
                      {"body", QJsonObject{{"url", QString("/api/media/a?exp=%1").arg(soon)}}},
                      {"count", 2}});
    // The URL is still handed out this once. It comes as a bare path, and the client puts the
    // server's address in front.
    EXPECT_EQ(awaitTask(client->signedMediaUrl("/api/media/a")),
              server().baseUrl().toString() + QString("/api/media/a?exp=%1").arg(soon));
    awaitTask(client->signedMediaUrl("/api/media/a"));
    EXPECT_EQ(requestsTo("/api/media/sign").size(), 2);

    // Without "exp": kept for 240 s.
    server().control("fail-next", {{"path", "/api/media/sign"},
                                   {"status", 200},
                                   {"body", QJsonObject{{"url", "https://cdn.example/b"}}}});
    // An absolute URL is returned as it is, even on another host.
    EXPECT_EQ(awaitTask(client->signedMediaUrl("/api/media/b")), "https://cdn.example/b");
    clock.advance(239 * 1000);
    EXPECT_EQ(awaitTask(client->signedMediaUrl("/api/media/b")), "https://cdn.example/b");
    // Two signings for the first file and one for this one make three, so the call at 239 s was
    // answered from the cache.
    EXPECT_EQ(requestsTo("/api/media/sign").size(), 3);

    // A failed signing falls back to the token URL, uncached.
    server().control("fail-next", {{"path", "/api/media/sign"}, {"status", 500}});
    // The failure does not reach the caller: the file is addressed with the access token in the
    // query instead.
    EXPECT_EQ(awaitTask(client->signedMediaUrl("/api/media/c")),
              server().baseUrl().toString() + "/api/media/c?token=" + tokens.access);
}

TEST_F(ApiClientServerTest, TranslateAndTranscribe) {
    signInAndConfigure();
    const ApiResponse history = awaitTask(
        client->get(QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId)));
    const QJsonArray messages = history.data.toObject().value("messages").toArray();
    QString textId;
    // There is no break, so the last message with text is the one used.
    for (const auto& m : messages) {
        if (!m.toObject().value("text").toString().isEmpty())
            textId = m.toObject().value("id").toString();
    }
    ASSERT_FALSE(textId.isEmpty());

    const QString translated =
        awaitTask(client->translateMessage(demo::kDirectConversationId, textId, "hu"));
    // The dev server marks its translation with the target language, which shows that the "hu"
    // argument arrived.
    EXPECT_TRUE(translated.startsWith("[hu] "));

    // Not a voice message: the server's reason reaches the caller.
    const ApiError error =
        awaitFailure<ApiError>(client->transcribeMessage(demo::kDirectConversationId, textId));
    EXPECT_EQ(apiErrorMessage(error), "Only voice messages can be transcribed")
        << error.toString().toStdString();

    // An id cannot leave its path segment.
    awaitFailure<ApiError>(
        client->translateMessage(demo::kDirectConversationId, "../../../auth/logout", "hu"));
    // Joined unescaped below the conversation's messages path, three steps up would end at the
    // logout path. The error is expected; what matters is that this path was never called.
    EXPECT_TRUE(requestsTo("/api/auth/logout").isEmpty());
    awaitTask(client->get("/api/auth/me"));  // still signed in
}

}  // namespace

namespace {

TEST_F(ApiClientServerTest, FailedReplayIsRecordedOnceWithTheFirstFailure) {
    signInAndConfigure();
    // Collects the status of each error handed to the sink. The sink below replaces the one from
    // the fixture, so it forwards to the issue log itself.
    QList<int> sunk;
    client->setFailureSink([&sunk](const ApiError& error) {
        sunk.append(error.statusCode.value_or(-1));
        DeviceIssueLog::recordApiError(error);
    });
    // The request is refused, the refresh works, and the replay fails too.
    server().control("fail-next", {{"path", "/api/users"}, {"status", 401}});
    // The two rules for the path are used in order: 401 for the first attempt, 503 for the replay.
    // The tokens were not expired, so the refresh between them succeeds.
    server().control("fail-next", {{"path", "/api/users"}, {"status", 503}});

    const ApiError error = awaitFailure<ApiError>(client->get("/api/users"));
    // The caller gets the first failure, not the 503 of the replay.
    EXPECT_EQ(error.statusCode, 401);
    EXPECT_EQ(requestsTo("/api/auth/refresh").size(), 1);
    EXPECT_EQ(requestsTo("/api/users").size(), 2);
    // The braces make a list with the single element 401, so the replay's failure must not be
    // handed over as well.
    EXPECT_EQ(sunk, QList<int>{401});
    // The 401 was forwarded to the issue log, which keeps no record of it.
    EXPECT_TRUE(DeviceIssueLog::pendingRecords().isEmpty());
}

}  // namespace
