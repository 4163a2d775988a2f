/*
 * Runs a real client against a development server and checks who counts as connected, how requests
 * are opened, answered and refused, and how the list recovers from a failed load. A test signs one
 * demo account in, then acts through the notifier or, for the other party, by a raw request with
 * that account's token. Changes made by the other party arrive through socket events, so such
 * steps poll with waitFor before they check. Replies for one coming request can be replaced with
 * "fail-next", which has to be set before the request it is meant for.
 */
#include "core/chat/connections_notifier.h"

#include "chat_client_fixture.h"
#include "core/net/api_errors.h"
#include "core/people/users_notifier.h"

#include <gtest/gtest.h>

namespace {

class ConnectionsTest : public DevServerTest {
protected:
    // The client is given this folder's path, so the folder has to outlive it; TearDown drops the
    // client first.
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;

    void SetUp() override {
        DevServerTest::SetUp();
        client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
    }
    void TearDown() override { client.reset(); }

    ConnectionsNotifier& connections() { return client->container.read(connectionsProvider); }
    // Waits for the users as well as the connections, because the connected rule also looks at
    // roles: a bot or a second administrator counts without any connection. A failed ASSERT leaves
    // only this helper, not the calling test.
    void signInAs(const char* email) {
        ASSERT_TRUE(client->signIn(email));
        auto& users = client->container.read(usersProvider);
        ASSERT_TRUE(waitFor([&] { return users.state().hasValue(); }));
        ASSERT_TRUE(waitFor([&] { return connections().state().hasValue(); }));
    }
    // Needs a loaded list, since the state's value is dereferenced unchecked. Returns a copy, so
    // call it again after a refetch to see the new status.
    std::optional<UserConnection> with(const QString& userId) {
        for (const UserConnection& c : *connections().state().value)
            if (c.otherUser.id == userId) return c;
        return std::nullopt;
    }
    QString tokenOf(const char* email) {
        return server().signIn(email).object().value("accessToken").toString();
    }
};

}  // namespace

TEST_F(ConnectionsTest, ConnectedWithRule) {
    signInAs(demo::kBenceEmail);
    struct Case {
        const char* userId;
        bool connected;
    } cases[] = {
        {demo::kBotId, true},      // a bot, without any connection
        {demo::kAdminId, true},    // accepted
        {demo::kCsillaId, false},  // only requested
        {"u-unknown", false},      // not in the user list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userId);
        EXPECT_EQ(connections().isConnectedWith(c.userId), c.connected);
    }
    // The request that left Csilla unconnected above is the one still waiting for Bence's answer.
    const QList<UserConnection> incoming = connections().incomingPending();
    ASSERT_EQ(incoming.size(), 1);
    EXPECT_EQ(incoming[0].otherUser.id, demo::kCsillaId);
}

TEST_F(ConnectionsTest, TwoAdminsAreConnectedWithoutAConnection) {
    signInAs(demo::kAdminEmail);
    // Csilla becomes an administrator and Anna's connection list comes back
    // empty: the rule for two administrators needs no connection.
    auto& users = client->container.read(usersProvider);
    QJsonObject csilla{{"id", demo::kCsillaId},
                       {"email", "csilla@quillo.test"},
                       {"displayName", "Csilla"},
                       {"role", "admin"},
                       {"online", false}};
    emitToUser(server(), demo::kAdminId, "user:updated", {{"user", csilla}});
    // The role must have arrived before the rule is checked, or Csilla would still count as an
    // ordinary user.
    ASSERT_TRUE(waitFor([&] { return users.userById(demo::kCsillaId)->isAdmin(); }));
    // With a status of 200 and a body, "fail-next" serves a made-up successful reply: here an
    // empty list.
    server().control("fail-next", {{"path", "/api/connections"},
                                   {"status", 200},
                                   {"body", QJsonObject{{"connections", QJsonArray{}}}}});
    awaitTask(connections().refreshConnections());
    ASSERT_TRUE(connections().state().value->isEmpty());
    EXPECT_TRUE(connections().isConnectedWith(demo::kCsillaId));
    // Bence has an accepted connection with Anna on the server, but with the emptied list nothing
    // else connects them: only one of the two is an administrator.
    EXPECT_FALSE(connections().isConnectedWith(demo::kBenceId));
}

TEST_F(ConnectionsTest, RequestAcceptAndDeclineAgainstTheServer) {
    signInAs(demo::kCsillaEmail);
    // Csilla's request to Bence is pending on her side.
    EXPECT_EQ(with(demo::kBenceId)->status, "pending");
    EXPECT_EQ(with(demo::kBenceId)->direction, "outgoing");
    EXPECT_TRUE(connections().incomingPending().isEmpty());
    // The link state folds status and direction into one word: "pending" and "outgoing" become
    // "pending_outgoing".
    const LinkState link = awaitTask(connections().linkStateWith(demo::kBenceId));
    EXPECT_EQ(link.status, "pending_outgoing");
    EXPECT_FALSE(link.connected);

    // A second request is refused while one is open.
    const ApiError twice = awaitFailure<ApiError>(connections().requestConnection(demo::kBenceId));
    EXPECT_EQ(twice.statusCode, 409);
    // Csilla cannot answer her own request.
    const ApiError ownAnswer =
        awaitFailure<ApiError>(connections().acceptConnection(with(demo::kBenceId)->id));
    EXPECT_EQ(ownAnswer.statusCode, 403);

    // Bence accepts on his own device; the event refetches Csilla's list.
    const QString id = with(demo::kBenceId)->id;
    // Both sides know the connection by the same id, so the one from Csilla's list works with
    // Bence's token.
    ASSERT_EQ(server()
                  .request("POST", QString("/api/connections/%1/accept").arg(id), {},
                           tokenOf(demo::kBenceEmail))
                  .status,
              200);
    ASSERT_TRUE(waitFor([&] { return with(demo::kBenceId)->status == "accepted"; }));
    EXPECT_TRUE(connections().isConnectedWith(demo::kBenceId));
}

TEST_F(ConnectionsTest, DeclineSendsTheSilentFlagAndAnIncomingRequestArrivesLive) {
    signInAs(demo::kBenceEmail);
    const QString id = connections().incomingPending().at(0).id;
    awaitTask(connections().declineConnection(id));
    EXPECT_EQ(lastRequest(server(), "POST", QString("/api/connections/%1/decline").arg(id))
                  .value("body")
                  .toObject(),
              (QJsonObject{{"silent", false}}));
    // Declining keeps the entry in the list under a new status; only pending ones count as
    // incoming.
    EXPECT_EQ(with(demo::kCsillaId)->status, "declined");
    EXPECT_TRUE(connections().incomingPending().isEmpty());

    // Csilla asks again; Bence's list follows the "connection:request" event.
    ASSERT_EQ(server()
                  .request("POST", "/api/connections/request",
                           QJsonObject{{"userId", demo::kBenceId}}, tokenOf(demo::kCsillaEmail))
                  .status,
              200);
    ASSERT_TRUE(waitFor([&] { return connections().incomingPending().size() == 1; }));
    // Read afresh, so the test does not depend on whether a repeated request keeps the earlier id.
    const QString second = connections().incomingPending().at(0).id;
    awaitTask(connections().declineConnection(second, true));
    EXPECT_EQ(lastRequest(server(), "POST", QString("/api/connections/%1/decline").arg(second))
                  .value("body")
                  .toObject(),
              (QJsonObject{{"silent", true}}));
}

TEST_F(ConnectionsTest, WithoutTheServerTheListIsInErrorUntilAReconnect) {
    // Set before the sign-in so that the first load of the list is the one that fails.
    server().control("fail-next", {{"path", "/api/connections"}});
    ASSERT_TRUE(client->signIn(demo::kAdminEmail));
    ASSERT_TRUE(waitFor([&] { return connections().state().hasError(); }));
    // Bence is an accepted connection, yet without a loaded list the answer is false rather than a
    // guess.
    EXPECT_FALSE(connections().isConnectedWith(demo::kBenceId));
    server().control("drop-sockets");
    // Wait until the client has noticed the drop; only then is the connect below a true reconnect.
    ASSERT_TRUE(waitFor([&] { return !client->socket().isConnected(); }));
    client->socket().connect(*client->api().accessToken());
    ASSERT_TRUE(waitFor([&] { return connections().state().hasValue(); }));
    EXPECT_EQ(connections().state().value->size(), 2);
}
