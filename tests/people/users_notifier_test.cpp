/*
 * Follows the list of users from the cached snapshot to the server's list and through the socket
 * events that change it. Each test signs a client in against a dev server, sends events to that
 * user and waits for the effect on the notifier's state. Presence is masked by what the viewer may
 * see, so the same event can show for one contact and stay hidden for another. Debounce and
 * offline grace run on the client's clock, which the tests advance, while requests and sockets
 * take real time.
 */
#include "core/people/users_notifier.h"

#include "chat_client_fixture.h"
#include "core/chat/connections_notifier.h"
#include "core/media/media_cache.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Every presence field is filled, so that masking has something to remove and an unmasked user can
// be compared whole.
AppUser userWith(const QString& id, const QString& role, bool bot = false) {
    AppUser u;
    u.id = id;
    u.role = role;
    u.isBot = bot;
    u.online = true;
    u.lastSeenAt = QDateTime(QDate(2026, 12, 14), QTime(10, 0), Qt::UTC);
    u.batteryPercent = 40;
    u.batteryCharging = true;
    return u;
}

// A user as the server would send it, with both presence and battery set. Tests drop or add
// members on the returned object to make other payloads.
QJsonObject userMap(const QString& id, const QString& name, bool online) {
    return QJsonObject{{"id", id},
                       {"email", id + "@quillo.test"},
                       {"displayName", name},
                       {"role", "user"},
                       {"online", online},
                       {"lastSeenAt", "2026-12-14T09:00:00.000Z"},
                       {"batteryPercent", 77},
                       {"batteryCharging", true}};
}

class UsersNotifierTest : public DevServerTest {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;

    void SetUp() override {
        DevServerTest::SetUp();
        client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
    }
    // Ends the client in the tear-down, while the temporary directory and the rest of the fixture
    // still exist.
    void TearDown() override { client.reset(); }

    UsersNotifier& users() { return client->container.read(usersProvider); }
    std::optional<AppUser> user(const QString& id) { return users().userById(id); }

    // Signed in with the lists of users and connections loaded.
    void signInAs(const char* email) {
        ASSERT_TRUE(client->signIn(email));
        // Presence is masked by connections, so a test that sends events before this list has
        // loaded could see a connected contact as hidden.
        auto& connections = client->container.read(connectionsProvider);
        ASSERT_TRUE(waitFor([&] { return users().state().hasValue(); }));
        ASSERT_TRUE(waitFor([&] { return connections.state().hasValue(); }));
    }
};

}  // namespace

// Presence shows for bots, for oneself, between two admins and between connected people. One admin
// in the pair is not enough, in either direction.
TEST(PresenceRulesTest, WhoseSeesWhosePresence) {
    const AppUser admin = userWith("a", "admin");
    const AppUser otherAdmin = userWith("b", "admin");
    const AppUser person = userWith("p", "user");
    const AppUser bot = userWith("n", "user", true);
    // The users are held by reference, so the table must not outlive the objects declared above
    // it.
    struct Case {
        const char* name;
        const AppUser& viewer;
        const AppUser& target;
        bool connected;
        bool visible;
    } cases[] = {
        {"bot, not connected", person, bot, false, true},
        {"oneself", person, person, false, true},
        {"admin sees admin", admin, otherAdmin, false, true},
        {"person does not see admin unconnected", person, admin, false, false},
        {"admin does not see person unconnected", admin, person, false, false},
        {"connected person", person, otherAdmin, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canSeeUserPresence(c.connected, c.viewer, c.target), c.visible);
        const AppUser shown = maskPresenceForViewer(c.connected, c.viewer, c.target);
        if (c.visible) {
            EXPECT_EQ(shown, c.target);
        } else {
            // Hiding clears all the presence fields together, the battery included; the name is
            // left as it was.
            EXPECT_FALSE(shown.online);
            EXPECT_FALSE(shown.lastSeenAt);
            EXPECT_FALSE(shown.batteryPercent);
            EXPECT_FALSE(shown.batteryCharging);
            EXPECT_EQ(shown.displayName, c.target.displayName);
        }
    }
}

TEST_F(UsersNotifierTest, SnapshotShowsAtOnceWithPresenceHiddenThenTheServerListReplacesIt) {
    // Saved before the sign-in so that the notifier finds it when it starts. Both entries claim to
    // be online, which makes the hiding visible.
    client->saveSnapshot("users", QJsonArray{userMap("u-old", "Cached", true),
                                             userMap("u-bence", "Bence (cached)", true)});
    // Holds the server's list back for 1.5 s; without the delay it could replace the cached one
    // before the test has looked at it.
    server().control("delay-next", {{"path", "/api/users"}, {"ms", 1500}});
    ASSERT_TRUE(client->signIn(demo::kAdminEmail));

    ASSERT_TRUE(waitFor([&] { return users().state().hasValue(); }));
    const QList<AppUser> cached = *users().state().value;
    ASSERT_EQ(cached.size(), 2);
    EXPECT_EQ(cached[0].id, "u-old");
    // An online flag from an earlier run says nothing about now, so it and the last-seen time are
    // dropped from cached users.
    for (const AppUser& u : cached) {
        EXPECT_FALSE(u.online);
        EXPECT_FALSE(u.lastSeenAt);
        EXPECT_EQ(u.batteryPercent, 77);  // battery stays as cached
    }

    // Csilla is not in the snapshot, so finding her means that the fetched list has arrived.
    ASSERT_TRUE(waitFor([&] { return user(demo::kCsillaId).has_value(); }));
    // The fetched list replaces the cached one and is not merged into it, so a user the server
    // does not name disappears.
    EXPECT_FALSE(user("u-old"));
    EXPECT_EQ(user(demo::kBenceId)->displayName, "Bence");
    // The fetched list is the new snapshot, exactly as received.
    const auto saved = awaitTask(client->db().loadSnapshot("users"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 4);
    // userMap writes no createdAt, so this member can only come from the server's own JSON.
    EXPECT_TRUE(saved->at(0).toObject().contains("createdAt"));
}

TEST_F(UsersNotifierTest, UnreachableServerKeepsTheSnapshotAndWithoutOneEndsInError) {
    client->saveSnapshot("users", QJsonArray{userMap("u-bence", "Bence", true)});
    // Twenty failures, so that the explicit refresh and the second client's fetch below fail as
    // well as the first one.
    server().control("fail-next", {{"path", "/api/users"}, {"count", 20}});
    ASSERT_TRUE(client->signIn(demo::kAdminEmail));
    ASSERT_TRUE(waitFor([&] { return users().state().hasValue(); }));
    // Waits for the failed refresh to end; the one cached user must still be there afterwards.
    awaitTask(users().refreshUsers());
    ASSERT_EQ(users().state().value->size(), 1);
    EXPECT_FALSE(users().state().value->at(0).online);

    // A second directory means a second, empty database: with no snapshot to fall back on, the
    // failed fetch becomes the state.
    QTemporaryDir otherDir;
    ChatClient fresh(otherDir.path(), server().baseUrl());
    ASSERT_TRUE(fresh.signIn(demo::kAdminEmail));
    auto& freshUsers = fresh.container.read(usersProvider);
    ASSERT_TRUE(waitFor([&] { return freshUsers.state().hasError(); }));
    EXPECT_FALSE(freshUsers.state().hasValue());
}

TEST_F(UsersNotifierTest, PresenceUpdateForAVisibleContact) {
    signInAs(demo::kAdminEmail);
    const QDateTime before = user(demo::kBenceId)->lastSeenAt.value();

    emitToUser(server(), demo::kAdminId, "presence:update",
               {{"userId", demo::kBenceId}, {"online", true}});
    ASSERT_TRUE(waitFor([&] { return user(demo::kBenceId)->online; }));
    // Coming online leaves the last-seen time alone; only going offline moves it.
    EXPECT_EQ(user(demo::kBenceId)->lastSeenAt, before);

    emitToUser(server(), demo::kAdminId, "presence:update",
               {{"userId", demo::kBenceId}, {"online", false}});
    ASSERT_TRUE(waitFor([&] { return !user(demo::kBenceId)->online; }));
    // The event carries no time, so the client stamps its own. The comparison can be exact because
    // the test's clock stands still between advances.
    EXPECT_EQ(user(demo::kBenceId)->lastSeenAt, client->clock.now());
    EXPECT_FALSE(user(demo::kBenceId)->batteryPercent);
}

TEST_F(UsersNotifierTest, PresenceOfSomeoneNotConnectedStaysHidden) {
    // Bence and Csilla only have an open request between them.
    signInAs(demo::kBenceEmail);
    emitToUser(server(), demo::kBenceId, "presence:update",
               {{"userId", demo::kCsillaId}, {"online", true}});
    emitToUser(server(), demo::kBenceId, "presence:update",
               {{"userId", demo::kAdminId}, {"online", true}});
    // Both events go to the same socket in order, so once the admin is online Csilla's event has
    // been handled too and her empty fields are a result, not a delay.
    ASSERT_TRUE(waitFor([&] { return user(demo::kAdminId)->online; }));
    const AppUser csilla = *user(demo::kCsillaId);
    EXPECT_FALSE(csilla.online);
    EXPECT_FALSE(csilla.lastSeenAt);
    EXPECT_FALSE(csilla.batteryPercent);
}

TEST_F(UsersNotifierTest, EventsWithoutIdsOrForUnknownUsersChangeNothing) {
    signInAs(demo::kAdminEmail);
    const QList<AppUser> before = *users().state().value;
    // Counts change signals, not differences in the list.
    int changes = 0;
    QObject::connect(&users(), &NotifierBase::changed, [&] { ++changes; });
    emitToUser(server(), demo::kAdminId, "presence:update", {{"online", true}});
    emitToUser(server(), demo::kAdminId, "presence:update",
               {{"userId", "u-stranger"}, {"online", true}});
    emitToUser(server(), demo::kAdminId, "user:updated",
               {{"user", userMap("u-stranger", "Stranger", true)}});
    emitToUser(server(), demo::kAdminId, "user:updated", {{"user", "not a map"}});
    // A marker event shows that everything before it has been handled.
    emitToUser(server(), demo::kAdminId, "presence:update",
               {{"userId", demo::kBenceId}, {"online", true}});
    ASSERT_TRUE(waitFor([&] { return user(demo::kBenceId)->online; }));
    // A signal does not mean a changed list: one event about a stranger still announces a change,
    // though no user is added.
    EXPECT_EQ(changes, 2);  // the unknown user's update and the marker
    EXPECT_EQ(users().state().value->size(), before.size());
    EXPECT_FALSE(user("u-stranger"));
}

// An update without the online flag cannot say whether the user is there. The notifier keeps the
// flag it has and asks the server for the list, once for a run of updates.
TEST_F(UsersNotifierTest, UserUpdatesWithoutOnlineKeepItAndShareOneDebouncedRefresh) {
    signInAs(demo::kAdminEmail);
    emitToUser(server(), demo::kAdminId, "presence:update",
               {{"userId", demo::kBenceId}, {"online", true}});
    ASSERT_TRUE(waitFor([&] { return user(demo::kBenceId)->online; }));
    const int fetchesBefore = requestCount(server(), "GET", "/api/users");

    for (const char* name : {"Bence 1", "Bence 2", "Bence 3"}) {
        QJsonObject map = userMap(demo::kBenceId, name, false);
        // The member has to be absent, not false: an update with online set to false would be
        // taken at its word.
        map.remove("online");
        emitToUser(server(), demo::kAdminId, "user:updated", {{"user", map}});
        client->clock.advance(300);
    }
    ASSERT_TRUE(waitFor([&] { return user(demo::kBenceId)->displayName == "Bence 3"; }));
    EXPECT_TRUE(user(demo::kBenceId)->online);
    // 900 ms have gone by in steps of 300, and still nothing has been fetched.
    EXPECT_EQ(requestCount(server(), "GET", "/api/users"), fetchesBefore);

    client->clock.advance(800);
    // The events changed nothing on the server, so the refreshed list brings its own name back,
    // which shows that the refresh has been applied.
    ASSERT_TRUE(waitFor([&] { return user(demo::kBenceId)->displayName == "Bence"; }));
    EXPECT_EQ(requestCount(server(), "GET", "/api/users"), fetchesBefore + 1);

    // An update that carries the flag takes it and schedules nothing.
    emitToUser(server(), demo::kAdminId, "user:updated",
               {{"user", userMap(demo::kBenceId, "Bence 4", false)}});
    ASSERT_TRUE(waitFor([&] { return user(demo::kBenceId)->displayName == "Bence 4"; }));
    EXPECT_FALSE(user(demo::kBenceId)->online);
    // Well past the 800 ms that released the refresh above; the real pause then lets a stray
    // request reach the server before the count is read.
    client->clock.advance(2000);
    QTest::qWait(200);
    EXPECT_EQ(requestCount(server(), "GET", "/api/users"), fetchesBefore + 1);
}

TEST_F(UsersNotifierTest, ABotsNewAvatarEvictsTheOldOneAPersonsDoesNot) {
    signInAs(demo::kAdminEmail);
    MediaCache& cache = MediaCache::instance();
    ApiClient* api = &client->api();
    // The cache is looked up by absolute address, so the relative path must be resolved in the
    // same way as for the download.
    const auto cached = [&](const QString& file) {
        return cache.manager().fileFromCache(cache.absoluteUrl(api, file)).has_value();
    };
    // Returns only once the new address is in the state, so the steps below cannot overtake each
    // other.
    const auto update = [&](const QString& id, const QString& avatar) {
        QJsonObject map = userMap(id, id, false);
        map["avatarUrl"] = avatar;
        // userMap writes no isBot member, so the bot's update has to say it here.
        if (id == demo::kBotId) map["isBot"] = true;
        emitToUser(server(), demo::kAdminId, "user:updated", {{"user", map}});
        ASSERT_TRUE(waitFor([&] { return user(id)->avatarUrl == avatar; }));
    };
    const QString bot1 = "/api/media/file/gen-bot-1.png";
    const QString bence1 = "/api/media/file/gen-bence-1.png";
    update(demo::kBotId, bot1);
    update(demo::kBenceId, bence1);
    // Both first pictures must be in the cache before the addresses change; otherwise there would
    // be nothing to evict and nothing to keep.
    awaitTask(cache.getFile(api, bot1));
    awaitTask(cache.getFile(api, bence1));
    update(demo::kBotId, "/api/media/file/gen-bot-2.png");
    update(demo::kBenceId, "/api/media/file/gen-bence-2.png");
    // The eviction may end after the update is shown, so it is waited for. Bence's update has been
    // handled by then, and his old file must still be there.
    EXPECT_TRUE(waitFor([&] { return !cached(bot1); }));
    EXPECT_TRUE(cached(bence1));
}

TEST_F(UsersNotifierTest, ReconnectRefetchesTheList) {
    signInAs(demo::kAdminEmail);
    const int before = requestCount(server(), "GET", "/api/users");
    server().control("drop-sockets");
    ASSERT_TRUE(waitFor([&] { return !client->socket().isConnected(); }));
    // The test opens the socket again itself, with the token the client already holds.
    client->socket().connect(*client->api().accessToken());
    // More than before is enough; the exact number of fetches is left open.
    ASSERT_TRUE(waitFor([&] { return requestCount(server(), "GET", "/api/users") > before; }));
}

// Offline, nobody says who leaves: a partner online when the socket went is
// shown as last seen then, not as online now, once the socket has been away
// for a moment. A quick reconnect (a token refresh) changes nothing shown,
// and the next connect brings the server's presence back.
TEST_F(UsersNotifierTest, PresenceWhileOfflineIsTheLastKnownNotOnlineNow) {
    signInAs(demo::kAdminEmail);
    QTemporaryDir benceDir;
    ChatClient bence(benceDir.path(), server().baseUrl());
    ASSERT_TRUE(bence.signIn(demo::kBenceEmail));
    // Bence is online here because his own client is connected, not because of an event sent by
    // the test.
    ASSERT_TRUE(waitFor([&] { return user(demo::kBenceId)->online; }));

    server().control("drop-sockets");
    ASSERT_TRUE(waitFor([&] { return !client->socket().isConnected(); }));
    // One millisecond short of the grace: nothing shown may change yet.
    client->clock.advance(UsersNotifier::kPresenceStaleAfterMs - 1);
    EXPECT_TRUE(user(demo::kBenceId)->online);
    // The clock has moved by the grace less 1 ms since the drop, so taking that away gives the
    // moment the socket went. That moment is the last-seen time, not the end of the grace.
    const QDateTime lost =
        client->clock.now().addMSecs(-(UsersNotifier::kPresenceStaleAfterMs - 1));
    client->clock.advance(1);
    ASSERT_FALSE(user(demo::kBenceId)->online);
    EXPECT_EQ(user(demo::kBenceId)->lastSeenAt, lost);

    // Back online (Bence's client reconnected too): the server's word again.
    bence.socket().connect(*bence.api().accessToken());
    client->socket().connect(*client->api().accessToken());
    ASSERT_TRUE(waitFor([&] { return user(demo::kBenceId)->online; }));
    // A reconnect shorter than the grace leaves it alone.
    client->socket().connect(*client->api().accessToken());
    ASSERT_TRUE(waitFor([&] { return client->socket().isConnected(); }));
    // A whole grace passes with the socket up. If the wait begun by a disconnect were still
    // running, Bence would go offline here.
    client->clock.advance(UsersNotifier::kPresenceStaleAfterMs);
    EXPECT_TRUE(user(demo::kBenceId)->online);
}
