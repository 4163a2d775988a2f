/*
 * Exercises the server's login, refresh, expiry, logout, device sessions, first-administrator
 * setup, conversation access and timezone sync over HTTP. The tests sign in, take an access token,
 * refresh token or session id from the answer, and send it with later requests to see whether it
 * is still accepted. Server state carries over between the requests of a test, so their order
 * matters: a refresh token has to be spent before its reuse can be refused, and setup needs an
 * emptied server.
 */
#include "dev_server.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Yields an empty string for a missing key, a null or a number as well, because toString() gives
// that for whatever is not a string. An isEmpty() check therefore catches absent fields too.
QString str(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

// Holds the two calls the tests share. signedIn() expects success and returns the answer's JSON;
// refresh() returns the whole response, since its callers expect 200 in some places and 401 in
// others.
class DevServerAuth : public DevServerTest {
protected:
    // Signs in and returns the login answer; fails the test when it does not work.
    QJsonObject signedIn(const char* email = demo::kAdminEmail) {
        const DevServer::Response r = server().signIn(QString::fromLatin1(email));
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
        // compile in a function that has a result. The calling test runs on after a failure.
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        return r.object();
    }

    DevServer::Response refresh(const QString& refreshToken) {
        return server().request(
            "POST", QStringLiteral("/api/auth/refresh"),
            QJsonObject{{QStringLiteral("refreshToken"), refreshToken},
                        {QStringLiteral("platform"), QStringLiteral("linux")},
                        {QStringLiteral("deviceLabel"), QStringLiteral("test machine")},
                        {QStringLiteral("clientLabel"), QStringLiteral("Quillo tests")}});
    }
};

TEST_F(DevServerAuth, DemoAdministratorSignsInAndReadsItself) {
    const QJsonObject login = signedIn();
    EXPECT_FALSE(str(login, "accessToken").isEmpty());
    EXPECT_FALSE(str(login, "refreshToken").isEmpty());
    EXPECT_FALSE(str(login, "sessionId").isEmpty());
    const QJsonObject user = login.value(QStringLiteral("user")).toObject();
    EXPECT_EQ(str(user, "id"), QLatin1String(demo::kAdminId));
    EXPECT_EQ(str(user, "role"), QStringLiteral("admin"));
    EXPECT_TRUE(user.value(QStringLiteral("isFounder")).toBool());
    EXPECT_FALSE(user.contains(QStringLiteral("passwordHash")));

    const DevServer::Response me =
        server().request("GET", QStringLiteral("/api/auth/me"), {}, str(login, "accessToken"));
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(str(me.object().value(QStringLiteral("user")).toObject(), "email"),
              QLatin1String(demo::kAdminEmail));
}

// An unknown address, a wrong password, the bot and a trailing space must all give the same status
// and text, so the answer does not tell which accounts exist.
TEST_F(DevServerAuth, WrongCredentialsAreRefusedAlike) {
    struct Case {
        const char* email;
        const char* password;
        int status;
    };
    const Case cases[] = {
        {demo::kAdminEmail, "wrong-password", 401},   {"nobody@quillo.test", demo::kPassword, 401},
        {"ANNA@quillo.test", demo::kPassword, 200},    // e-mail compares without case
        {"nivora@quillo.test", demo::kPassword, 401},  // the bot cannot sign in
        {demo::kAdminEmail, "quillo-demo ", 401},      // the password is taken as typed
    };
    for (const Case& c : cases) {
        const DevServer::Response r =
            server().signIn(QString::fromLatin1(c.email), QString::fromLatin1(c.password));
        EXPECT_EQ(r.status, c.status) << c.email << " / " << c.password;
        if (c.status == 401) {
            EXPECT_EQ(r.error(), QStringLiteral("Invalid email or password")) << c.email;
        }
    }
}

// Status 400 marks an unusable body, as opposed to 401 for credentials that do not match. The
// second body has a valid password, so the number in place of the e-mail is the reason for its
// refusal.
TEST_F(DevServerAuth, MalformedBodiesGetAnErrorText) {
    const DevServer::Response noPassword =
        server().request("POST", QStringLiteral("/api/auth/login"),
                         QJsonObject{{QStringLiteral("email"), QLatin1String(demo::kAdminEmail)}});
    EXPECT_EQ(noPassword.status, 400);
    EXPECT_FALSE(noPassword.error().isEmpty());
    const DevServer::Response numberEmail =
        server().request("POST", QStringLiteral("/api/auth/login"),
                         QJsonObject{{QStringLiteral("email"), 5},
                                     {QStringLiteral("password"), QLatin1String(demo::kPassword)}});
    EXPECT_EQ(numberEmail.status, 400);
}

TEST_F(DevServerAuth, RefreshRotatesTheRefreshToken) {
    const QJsonObject login = signedIn();
    const DevServer::Response first = refresh(str(login, "refreshToken"));
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    const QJsonObject pair = first.object();
    // A key missing from the pair would also count as different here. The requests made with the
    // pair's tokens further down show that both are real.
    EXPECT_NE(str(pair, "accessToken"), str(login, "accessToken"));
    EXPECT_NE(str(pair, "refreshToken"), str(login, "refreshToken"));
    EXPECT_EQ(str(pair, "sessionId"), str(login, "sessionId"));

    // The spent refresh token is refused; the new one works once more.
    const DevServer::Response reused = refresh(str(login, "refreshToken"));
    EXPECT_EQ(reused.status, 401);
    EXPECT_EQ(reused.error(), QStringLiteral("Invalid refresh token"));
    EXPECT_EQ(refresh(str(pair, "refreshToken")).status, 200);

    // This access token is from the first refresh, and the second refresh has already followed it.
    // Issuing a newer pair must not cut off the earlier access token.
    const DevServer::Response me =
        server().request("GET", QStringLiteral("/api/auth/me"), {}, str(pair, "accessToken"));
    EXPECT_EQ(me.status, 200);
}

TEST_F(DevServerAuth, ExpiredAndUnknownTokensGet401) {
    const QJsonObject login = signedIn();
    const QString access = str(login, "accessToken");
    // Proves the token good beforehand, so that the 401 answers below can be put down to the
    // expire-tokens control.
    ASSERT_EQ(server().request("GET", QStringLiteral("/api/users"), {}, access).status, 200);

    server().control(QStringLiteral("expire-tokens"));
    for (const char* path : {"/api/users", "/api/auth/me", "/api/conversations"}) {
        const DevServer::Response r =
            server().request("GET", QString::fromLatin1(path), {}, access);
        EXPECT_EQ(r.status, 401) << path;
        EXPECT_EQ(r.error(), QStringLiteral("Token expired")) << path;
    }
    EXPECT_EQ(server()
                  .request("GET", QStringLiteral("/api/users"), {}, QStringLiteral("qa_made_up"))
                  .status,
              401);
    const DevServer::Response missing = server().request("GET", QStringLiteral("/api/users"));
    EXPECT_EQ(missing.status, 401);
    EXPECT_EQ(missing.error(), QStringLiteral("Missing token"));

    // Refresh tokens survive the expiry, and the new access token works.
    const DevServer::Response renewed = refresh(str(login, "refreshToken"));
    ASSERT_EQ(renewed.status, 200);
    EXPECT_EQ(
        server()
            .request("GET", QStringLiteral("/api/users"), {}, str(renewed.object(), "accessToken"))
            .status,
        200);
}

TEST_F(DevServerAuth, LogoutEndsTheSessionAndItsTokens) {
    const QJsonObject login = signedIn();
    const QJsonObject other = signedIn();
    const DevServer::Response out =
        server().request("POST", QStringLiteral("/api/auth/logout"), {}, str(login, "accessToken"));
    ASSERT_EQ(out.status, 200);
    EXPECT_EQ(server()
                  .request("GET", QStringLiteral("/api/auth/me"), {}, str(login, "accessToken"))
                  .status,
              401);
    // The refresh token must end with the access token, or one refresh would bring the closed
    // session back.
    EXPECT_EQ(refresh(str(login, "refreshToken")).status, 401);
    // Another device of the same account stays signed in.
    EXPECT_EQ(server()
                  .request("GET", QStringLiteral("/api/auth/me"), {}, str(other, "accessToken"))
                  .status,
              200);
}

TEST_F(DevServerAuth, DeviceSessionsListAndRevoke) {
    const QJsonObject mine = signedIn();
    const QJsonObject other = signedIn();
    const QString token = str(mine, "accessToken");
    const QJsonArray sessions = server()
                                    .request("GET", QStringLiteral("/api/auth/sessions"), {}, token)
                                    .object()
                                    .value(QStringLiteral("sessions"))
                                    .toArray();
    ASSERT_EQ(sessions.size(), 2);
    // Counts the marked sessions instead of stopping at the first, so a missing mark and a second
    // one both fail the check for 1.
    int current = 0;
    for (const QJsonValue& v : sessions) {
        const QJsonObject s = v.toObject();
        EXPECT_FALSE(str(s, "createdAt").isEmpty());
        EXPECT_FALSE(str(s, "lastSeenAt").isEmpty());
        EXPECT_EQ(str(s, "deviceLabel"), QStringLiteral("test machine"));
        if (s.value(QStringLiteral("current")).toBool()) {
            ++current;
            // The current session is the one whose token made the listing request: the first
            // sign-in here, not the latest.
            EXPECT_EQ(str(s, "id"), str(mine, "sessionId"));
        }
    }
    EXPECT_EQ(current, 1);

    // Bence cannot revoke Anna's session.
    const QJsonObject bence = signedIn(demo::kBenceEmail);
    // Expects 404 and not 403: a session of another account is treated as if it did not exist.
    // Bence's token is valid, so the refusal concerns the session id.
    EXPECT_EQ(
        server()
            .request("DELETE", QStringLiteral("/api/auth/sessions/") + str(other, "sessionId"), {},
                     str(bence, "accessToken"))
            .status,
        404);
    // exceptCurrent spares the session whose token makes the request, so the other device gets 401
    // afterwards while the caller stays signed in.
    EXPECT_EQ(
        server()
            .request("DELETE", QStringLiteral("/api/auth/sessions?exceptCurrent=true"), {}, token)
            .status,
        200);
    EXPECT_EQ(server()
                  .request("GET", QStringLiteral("/api/auth/me"), {}, str(other, "accessToken"))
                  .status,
              401);
    EXPECT_EQ(server().request("GET", QStringLiteral("/api/auth/me"), {}, token).status, 200);
}

// Sends the same body three times and expects 403, 200 and 403: registration is closed while
// accounts exist, open on an empty server, and closed again by the first success.
TEST_F(DevServerAuth, FirstAdministratorOnlyOnAnEmptyServer) {
    const QJsonObject body{{QStringLiteral("email"), QStringLiteral("root@quillo.test")},
                           {QStringLiteral("password"), QStringLiteral("long enough")},
                           {QStringLiteral("displayName"), QStringLiteral(" Root ")},
                           {QStringLiteral("platform"), QStringLiteral("linux")},
                           {QStringLiteral("deviceLabel"), QStringLiteral("test machine")},
                           {QStringLiteral("clientLabel"), QStringLiteral("Quillo tests")}};
    // The default for a missing key is the opposite of what is expected: true here, and false
    // where the check wants true. An answer without needsSetup thus fails the test either way.
    EXPECT_FALSE(server()
                     .get(QStringLiteral("/api/auth/status"))
                     .value(QStringLiteral("needsSetup"))
                     .toBool(true));
    EXPECT_EQ(server().request("POST", QStringLiteral("/api/auth/register"), body).status, 403);

    server().control(QStringLiteral("reset"), {{QStringLiteral("empty"), true}});
    EXPECT_TRUE(server()
                    .get(QStringLiteral("/api/auth/status"))
                    .value(QStringLiteral("needsSetup"))
                    .toBool());
    // Changes a copy, so body keeps its valid password for the later calls. "short" has 5
    // characters and is refused, "long enough" has 11 and passes. The refusal must not create an
    // account, or the next register would get 403.
    QJsonObject shortPassword = body;
    shortPassword[QStringLiteral("password")] = QStringLiteral("short");
    EXPECT_EQ(server().request("POST", QStringLiteral("/api/auth/register"), shortPassword).status,
              400);

    const DevServer::Response made =
        server().request("POST", QStringLiteral("/api/auth/register"), body);
    ASSERT_EQ(made.status, 200) << made.body.toStdString();
    const QJsonObject user = made.object().value(QStringLiteral("user")).toObject();
    EXPECT_EQ(str(user, "role"), QStringLiteral("admin"));
    // Sent as " Root ", the name comes back without its outer spaces.
    EXPECT_EQ(str(user, "displayName"), QStringLiteral("Root"));
    EXPECT_TRUE(user.value(QStringLiteral("isFounder")).toBool());
    EXPECT_FALSE(str(made.object(), "accessToken").isEmpty());
    EXPECT_FALSE(server()
                     .get(QStringLiteral("/api/auth/status"))
                     .value(QStringLiteral("needsSetup"))
                     .toBool(true));
    EXPECT_EQ(server().request("POST", QStringLiteral("/api/auth/register"), body).status, 403);
    EXPECT_EQ(
        server().signIn(QStringLiteral("root@quillo.test"), QStringLiteral("long enough")).status,
        200);
}

TEST_F(DevServerAuth, OnlyMembersReadAConversation) {
    const QString csilla = str(signedIn(demo::kCsillaEmail), "accessToken");
    const QString anna = str(signedIn(), "accessToken");
    const QString direct = QStringLiteral("/api/conversations/%1/messages")
                               .arg(QLatin1String(demo::kDirectConversationId));
    EXPECT_EQ(server().request("GET", direct, {}, anna).status, 200);
    const DevServer::Response refused = server().request("GET", direct, {}, csilla);
    EXPECT_EQ(refused.status, 403);
    EXPECT_FALSE(refused.error().isEmpty());
    EXPECT_EQ(server()
                  .request("GET", QStringLiteral("/api/conversations/c-nope/messages"), {}, anna)
                  .status,
              404);

    // Refusing the messages is not enough: the direct conversation must not appear in Csilla's
    // list either, which leaves the group as the single entry.
    const QJsonArray list = server()
                                .request("GET", QStringLiteral("/api/conversations"), {}, csilla)
                                .object()
                                .value(QStringLiteral("conversations"))
                                .toArray();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(str(list.at(0).toObject(), "id"), QLatin1String(demo::kGroupConversationId));
}

TEST_F(DevServerAuth, TimezoneSyncIsValidated) {
    const QString token = str(signedIn(), "accessToken");
    const QString path = QStringLiteral("/api/users/me/timezone");
    struct Case {
        QJsonObject body;
        int status;
    };
    // The row order matters for the final check: 60 is stored first, -210 replaces it, and the
    // four refused bodies after that must leave -210 in place. The row with a numeric abbrev
    // carries a valid 60, so a half-applied body would show.
    const Case cases[] = {
        {{{QStringLiteral("offsetMinutes"), 60}, {QStringLiteral("abbrev"), QStringLiteral("CET")}},
         200},
        {{{QStringLiteral("offsetMinutes"), -210}}, 200},
        {{{QStringLiteral("offsetMinutes"), 60.5}}, 400},
        {{{QStringLiteral("offsetMinutes"), QStringLiteral("60")}}, 400},
        {{{QStringLiteral("offsetMinutes"), 60}, {QStringLiteral("abbrev"), 1}}, 400},
        {{}, 400},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(server().request("POST", path, c.body, token).status, c.status)
            << QJsonDocument(c.body).toJson(QJsonDocument::Compact).toStdString();
    }
    // The body is the valid first row, so only the missing token can cause the 401. Had it been
    // applied, the offset read below would be 60.
    EXPECT_EQ(server().request("POST", path, cases[0].body).status, 401);
    const QJsonObject stored = server()
                                   .request("GET", path, {}, token)
                                   .object()
                                   .value(QStringLiteral("timezone"))
                                   .toObject();
    EXPECT_EQ(stored.value(QStringLiteral("offsetMinutes")).toInt(), -210);
}

}  // namespace
