/*
 * Checks the test server's own tools: the controls that make requests fail or wait, the request
 * logs of its two origins, and reset, stop and restart. A test usually arms a control, sends
 * ordinary requests, and then sends one more to show that the control is used up or gone. The logs
 * and the armed rules are state held by the server, so exact log sizes depend on each request made
 * earlier in the test, sign-in included.
 */
#include "dev_server.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QString str(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

using DevServerFixture = DevServerTest;

TEST_F(DevServerFixture, ListensOnLoopbackAndAnswersHealth) {
    EXPECT_GT(server().port(), 0);
    EXPECT_GT(server().origin2Port(), 0);
    // The same host with another port counts as another origin in web terms, so the two listeners
    // need ports of their own.
    EXPECT_NE(server().port(), server().origin2Port());
    EXPECT_EQ(server().baseUrl().host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(server().baseUrl().port(), server().port());
    EXPECT_TRUE(server().get(QStringLiteral("/api/health")).value(QStringLiteral("ok")).toBool());
}

TEST_F(DevServerFixture, UnknownApiPathsAnswerWithAnErrorObject) {
    const QString token =
        str(server().signIn(QLatin1String(demo::kAdminEmail)).object(), "accessToken");
    const DevServer::Response r =
        server().request("GET", QStringLiteral("/api/no-such-thing"), {}, token);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.error(), QStringLiteral("Not found"));
    // Without a token the bearer check answers first, as a real server would.
    EXPECT_EQ(server().request("GET", QStringLiteral("/api/no-such-thing")).status, 401);
}

// A rule with a path leaves other requests alone and is not used up by them: the health request
// passes, the next two status requests get 503, and the third gets 200 because count was 2.
TEST_F(DevServerFixture, FailNextAnswersTheMatchingRequestsOnly) {
    server().control(QStringLiteral("fail-next"),
                     {{QStringLiteral("path"), QStringLiteral("/api/auth/status")},
                      {QStringLiteral("status"), 503},
                      {QStringLiteral("count"), 2}});
    EXPECT_EQ(server().request("GET", QStringLiteral("/api/health")).status,
              200);  // other paths pass
    for (int i = 0; i < 2; ++i) {
        const DevServer::Response r = server().request("GET", QStringLiteral("/api/auth/status"));
        EXPECT_EQ(r.status, 503) << i;
        EXPECT_FALSE(r.error().isEmpty());
    }
    EXPECT_EQ(server().request("GET", QStringLiteral("/api/auth/status")).status, 200);

    // A given body, a plain-text body, and a dropped connection.
    server().control(
        QStringLiteral("fail-next"),
        {{QStringLiteral("status"), 400},
         {QStringLiteral("body"), QJsonObject{{QStringLiteral("error"), QStringLiteral("Nope")}}}});
    // This rule names neither path nor count, so it takes whichever request comes next and then
    // ends.
    const DevServer::Response custom = server().request("GET", QStringLiteral("/api/health"));
    EXPECT_EQ(custom.status, 400);
    EXPECT_EQ(custom.error(), QStringLiteral("Nope"));

    server().control(QStringLiteral("fail-next"),
                     {{QStringLiteral("status"), 502},
                      {QStringLiteral("body"), QStringLiteral("<html>bad gateway</html>")}});
    const DevServer::Response text = server().request("GET", QStringLiteral("/api/health"));
    EXPECT_EQ(text.status, 502);
    EXPECT_EQ(text.body, QByteArray("<html>bad gateway</html>"));
    // The body is sent as given and is not JSON, so the parsed value stays undefined while the raw
    // bytes remain readable.
    EXPECT_TRUE(text.json.isUndefined());

    // Qt resends a request once when its connection closes before any answer,
    // so two drops make one failed request.
    server().control(QStringLiteral("fail-next"),
                     {{QStringLiteral("close"), true}, {QStringLiteral("count"), 2}});
    const DevServer::Response closed = server().request("GET", QStringLiteral("/api/health"));
    EXPECT_EQ(closed.status, 0);
    EXPECT_FALSE(closed.networkError.isEmpty());
    // A 200 here proves that the single call above used up both drops.
    EXPECT_EQ(server().request("GET", QStringLiteral("/api/health")).status, 200);
}

TEST_F(DevServerFixture, DelayNextHoldsTheMatchingRequest) {
    server().control(
        QStringLiteral("delay-next"),
        {{QStringLiteral("path"), QStringLiteral("/api/health")}, {QStringLiteral("ms"), 400}});
    // Started after the control call, so that only the held request is timed. Just the lower bound
    // of 400 ms is checked, since an upper one would depend on how busy the machine is.
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(server().request("GET", QStringLiteral("/api/health")).status, 200);
    EXPECT_GE(timer.elapsed(), 400);
}

// A refused control answers with an error field. The values lie just outside what makes sense: a
// status that is no three-digit HTTP code, a negative wait, and a rule for zero requests.
TEST_F(DevServerFixture, BadControlArgumentsAreRefused) {
    EXPECT_FALSE(server()
                     .control(QStringLiteral("fail-next"), {{QStringLiteral("status"), 42}})
                     .value(QStringLiteral("error"))
                     .toString()
                     .isEmpty());
    EXPECT_FALSE(server()
                     .control(QStringLiteral("delay-next"), {{QStringLiteral("ms"), -1}})
                     .value(QStringLiteral("error"))
                     .toString()
                     .isEmpty());
    EXPECT_FALSE(server()
                     .control(QStringLiteral("fail-next"), {{QStringLiteral("count"), 0}})
                     .value(QStringLiteral("error"))
                     .toString()
                     .isEmpty());
    // Nothing was armed by the refused calls.
    EXPECT_EQ(server().request("GET", QStringLiteral("/api/health")).status, 200);
}

TEST_F(DevServerFixture, RequestsLogShowsWhatReachedTheServer) {
    const QString token =
        str(server().signIn(QLatin1String(demo::kAdminEmail)).object(), "accessToken");
    server().request("GET", QStringLiteral("/api/users?limit=3"), {}, token);
    server().request("GET", QStringLiteral("/api/auth/status"));

    const QJsonArray log = server().requests();
    // Sign-in, user list and status make three, in the order they were sent. The count also relies
    // on the log being empty when the test starts.
    ASSERT_EQ(log.size(), 3);  // the controls themselves are not logged
    const QJsonObject login = log.at(0).toObject();
    EXPECT_EQ(str(login, "method"), QStringLiteral("POST"));
    EXPECT_EQ(str(login, "path"), QStringLiteral("/api/auth/login"));
    // isNull() is false for a missing key, so the log entry must hold an explicit null when a
    // request came without a token.
    EXPECT_TRUE(login.value(QStringLiteral("authorization")).isNull());
    EXPECT_EQ(str(login.value(QStringLiteral("body")).toObject(), "email"),
              QLatin1String(demo::kAdminEmail));
    const QJsonObject users = log.at(1).toObject();
    EXPECT_EQ(str(users, "path"), QStringLiteral("/api/users"));
    EXPECT_EQ(str(users, "query"), QStringLiteral("limit=3"));
    EXPECT_EQ(str(users, "authorization"), QStringLiteral("Bearer ") + token);
    EXPECT_FALSE(str(users, "time").isEmpty());
    EXPECT_TRUE(log.at(2).toObject().value(QStringLiteral("authorization")).isNull());

    // Clearing empties the log but does not switch it off: the next request is entry number one. A
    // reset empties it as well.
    server().control(QStringLiteral("clear-requests"));
    EXPECT_TRUE(server().requests().isEmpty());
    server().request("GET", QStringLiteral("/api/health"));
    EXPECT_EQ(server().requests().size(), 1);
    server().control(QStringLiteral("reset"));
    EXPECT_TRUE(server().requests().isEmpty());
}

// The armed failure is still waiting when the reset comes, so a 200 from health shows that it was
// dropped. The token is refused afterwards, unlike after a restart, which keeps tokens.
TEST_F(DevServerFixture, ResetForgetsTokensAndControls) {
    const QString token =
        str(server().signIn(QLatin1String(demo::kAdminEmail)).object(), "accessToken");
    server().control(QStringLiteral("fail-next"),
                     {{QStringLiteral("path"), QStringLiteral("/api/health")}});
    server().control(QStringLiteral("reset"));
    EXPECT_EQ(server().request("GET", QStringLiteral("/api/health")).status, 200);
    EXPECT_EQ(server().request("GET", QStringLiteral("/api/auth/me"), {}, token).status, 401);
}

TEST_F(DevServerFixture, RestartKeepsBothPorts) {
    // Both ports are read before the stop, to have something to compare with. Clients that hold
    // the old address can go on using it after the restart.
    const int port = server().port();
    const int origin2Port = server().origin2Port();
    const QString token =
        str(server().signIn(QLatin1String(demo::kAdminEmail)).object(), "accessToken");
    server().stop();
    EXPECT_FALSE(server().isRunning());
    EXPECT_EQ(server().request("GET", QStringLiteral("/api/health")).status, 0);

    ASSERT_TRUE(server().restart()) << server().startError().toStdString();
    EXPECT_EQ(server().port(), port);
    EXPECT_EQ(server().origin2Port(), origin2Port);
    EXPECT_EQ(server().request("GET", QStringLiteral("/api/health")).status, 200);
    // Like a real server's restart, signed-in devices stay signed in.
    EXPECT_EQ(server().request("GET", QStringLiteral("/api/auth/me"), {}, token).status, 200);
}

TEST_F(DevServerFixture, SecondOriginRecordsItsRequests) {
    QUrl tile = server().origin2Url();
    tile.setPath(QStringLiteral("/tiles/3/4/5.png"));
    const DevServer::Response png = server().requestUrl("GET", tile);
    EXPECT_EQ(png.status, 200);
    // The first four bytes of the PNG signature. The hex escape ends after 89 because P is not a
    // hex digit.
    EXPECT_TRUE(png.body.startsWith("\x89PNG"));

    QUrl page = server().origin2Url();
    page.setPath(QStringLiteral("/article"));
    page.setQuery(QStringLiteral("id=7"));
    // Sends a bearer token to the second origin on purpose, to prove that its log would show one.
    // The tile request above went without and is logged with null.
    const DevServer::Response html = server().requestUrl("GET", page, {}, QStringLiteral("leaked"));
    EXPECT_EQ(html.status, 200);

    const QJsonArray log = server().origin2Requests();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(str(log.at(0).toObject(), "path"), QStringLiteral("/tiles/3/4/5.png"));
    EXPECT_TRUE(log.at(0).toObject().value(QStringLiteral("authorization")).isNull());
    EXPECT_EQ(str(log.at(1).toObject(), "url"), QStringLiteral("/article?id=7"));
    EXPECT_EQ(str(log.at(1).toObject(), "authorization"), QStringLiteral("Bearer leaked"));
    // The main server's own log is separate.
    EXPECT_TRUE(server().requests().isEmpty());
}

// Plain TEST, as it starts two servers itself instead of using the fixture's. A token from one is
// unknown to the other, and stopping one leaves the other answering, so they share neither
// accounts' sessions nor lifetime.
TEST(DevServerProcess, ServersOfTheirOwnRunSideBySide) {
    DevServer a;
    DevServer b;
    ASSERT_TRUE(a.start()) << a.startError().toStdString();
    ASSERT_TRUE(b.start()) << b.startError().toStdString();
    EXPECT_NE(a.port(), b.port());
    const QString token = str(a.signIn(QLatin1String(demo::kAdminEmail)).object(), "accessToken");
    EXPECT_EQ(a.request("GET", QStringLiteral("/api/auth/me"), {}, token).status, 200);
    EXPECT_EQ(b.request("GET", QStringLiteral("/api/auth/me"), {}, token).status, 401);
    a.stop();
    EXPECT_FALSE(a.isRunning());
    EXPECT_EQ(b.request("GET", QStringLiteral("/api/health")).status, 200);
}

}  // namespace
