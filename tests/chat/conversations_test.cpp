/*
 * Checks the conversation list and the sticker packs of a signed-in client against a development
 * server, from the first load to sign-out. The list may start from a snapshot in the local
 * database and is then replaced by the server's reply; socket events, a reconnect and the
 * notifier's own commands fetch it again. Tests act as the signed-in user through the notifier and
 * as other members through raw requests, and poll where a change arrives by event. Sticker packs
 * use their snapshot differently: it stands in when a request fails or the client is offline.
 * Further tests cover purging one conversation's local data and keeping accounts apart.
 */
#include "core/chat/conversations_notifier.h"

#include "chat_client_fixture.h"
#include "core/chat/connections_notifier.h"
#include "core/chat/contact_prefs.h"
#include "core/media/media_cache.h"
#include "core/net/api_errors.h"
#include "core/people/users_notifier.h"

#include <gtest/gtest.h>

namespace {

// A minimal group in the server's JSON form, without a last message, for planting in a snapshot.
QJsonObject conversationMap(const QString& id, const QString& name) {
    return QJsonObject{{"id", id},     {"type", "group"},        {"members", QJsonArray{"u-anna"}},
                       {"name", name}, {"admins", QJsonArray{}}, {"unreadCount", 0}};
}

class ConversationsTest : public DevServerTest {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;

    void SetUp() override {
        DevServerTest::SetUp();
        client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
    }
    void TearDown() override { client.reset(); }

    ConversationsNotifier& conversations() { return client->container.read(conversationsProvider); }
    // Gives an empty list while nothing is loaded, so it can be polled during sign-in and called
    // after a logout.
    QStringList ids() {
        QStringList out;
        if (conversations().state().value)
            for (const Conversation& c : *conversations().state().value) out << c.id;
        return out;
    }
    std::optional<Conversation> byId(const QString& id) {
        return conversations().conversationById(id);
    }
    // Waits for an id that comes from the server. A mere value would not be enough, because a
    // snapshot can supply one before the reply is in.
    void signInAs(const char* email) {
        ASSERT_TRUE(client->signIn(email));
        ASSERT_TRUE(waitFor([&] { return ids().contains(demo::kGroupConversationId); }));
    }
    // Acts as another member straight against the server.
    DevServer::Response as(const char* email, const QByteArray& method, const QString& path,
                           const QJsonValue& body = QJsonValue(QJsonValue::Null)) {
        // Each call signs in anew and uses that token directly, so the client under test keeps its
        // own session.
        const QString token = server().signIn(email).object().value("accessToken").toString();
        return server().request(method, path, body, token);
    }
};

}  // namespace

TEST_F(ConversationsTest, SnapshotFirstThenTheServersList) {
    // Must be saved before the sign-in, which starts the load that reads it.
    client->saveSnapshot("conversations", QJsonArray{conversationMap("c-cached", "Cached")});
    // Holds the server's reply back for 1500 ms; without the delay it could replace the snapshot
    // before the next check sees it.
    server().control("delay-next", {{"path", "/api/conversations"}, {"ms", 1500}});
    ASSERT_TRUE(client->signIn(demo::kAdminEmail));
    ASSERT_TRUE(waitFor([&] { return conversations().state().hasValue(); }));
    EXPECT_EQ(ids(), QStringList{"c-cached"});
    ASSERT_TRUE(waitFor([&] { return ids().contains(demo::kGroupConversationId); }));
    // The reply replaces the snapshot's list and is not merged into it, so a conversation the
    // server does not name disappears.
    EXPECT_FALSE(ids().contains("c-cached"));
    const Conversation family = *byId(demo::kGroupConversationId);
    EXPECT_EQ(family.admins, QStringList{demo::kAdminId});
    EXPECT_EQ(family.unreadCount, 1);
    EXPECT_EQ(family.lastMessagePreview, "I will bring dessert, @Csilla");
}

TEST_F(ConversationsTest, WithoutSnapshotAndServerTheListFailsUntilAReconnect) {
    // The temporary folder is new for each test, so there is no snapshot to fall back on and the
    // failure shows as an error.
    server().control("fail-next", {{"path", "/api/conversations"}});
    ASSERT_TRUE(client->signIn(demo::kAdminEmail));
    ASSERT_TRUE(waitFor([&] { return conversations().state().hasError(); }));
    server().control("drop-sockets");
    ASSERT_TRUE(waitFor([&] { return !client->socket().isConnected(); }));
    server().control("clear-requests");
    // A new socket connection is what triggers the refetch; "fail-next" was used up by the first
    // request, so this one succeeds.
    client->socket().connect(*client->api().accessToken());
    ASSERT_TRUE(waitFor([&] { return conversations().state().hasValue(); }));
    EXPECT_EQ(ids().size(), 2);
}

TEST_F(ConversationsTest, NewMessageIsStoredThenTheListRefetched) {
    signInAs(demo::kAdminEmail);
    const auto sent = as(demo::kBenceEmail, "POST",
                         QString("/api/conversations/%1/messages").arg(demo::kGroupConversationId),
                         QJsonObject{{"type", "text"}, {"text", "Cake is ready"}});
    ASSERT_EQ(sent.status, 200);
    const QString messageId = sent.object().value("message").toObject().value("id").toString();
    ASSERT_TRUE(waitFor(
        [&] { return byId(demo::kGroupConversationId)->lastMessagePreview == "Cake is ready"; }));
    // The group had 1 unread message after sign-in, and Bence's makes 2.
    EXPECT_EQ(byId(demo::kGroupConversationId)->unreadCount, 2);
    // No polling is needed: the message is stored before the refetch that brought the new preview.
    EXPECT_TRUE(awaitTask(client->db().hasMessageId(messageId)));
}

TEST_F(ConversationsTest, AnAdminsRenameReachesEveryMember) {
    signInAs(demo::kBenceEmail);
    const QString path = QString("/api/conversations/%1").arg(demo::kGroupConversationId);
    // Only the group's admin may rename it.
    EXPECT_EQ(as(demo::kBenceEmail, "PATCH", path, QJsonObject{{"name", "Mine"}}).status, 403);
    ASSERT_EQ(as(demo::kAdminEmail, "PATCH", path, QJsonObject{{"name", "Household"}}).status, 200);
    // Bence's client took no part in the rename, so the new name can only have come to it from the
    // server.
    ASSERT_TRUE(waitFor([&] { return byId(demo::kGroupConversationId)->name == "Household"; }));
}

TEST_F(ConversationsTest, CommandsChangeTheServerAndRefreshTheList) {
    signInAs(demo::kBenceEmail);
    auto& connections = client->container.read(connectionsProvider);
    ASSERT_TRUE(waitFor([&] { return connections.state().hasValue(); }));

    // Not connected with Csilla yet: refused, and nothing refetched.
    const int fetches = requestCount(server(), "GET", "/api/conversations");
    const ApiError refused = awaitFailure<ApiError>(conversations().openDirect(demo::kCsillaId));
    EXPECT_EQ(refused.statusCode, 403);
    EXPECT_EQ(requestCount(server(), "GET", "/api/conversations"), fetches);

    const QList<UserConnection> incoming = connections.incomingPending();
    ASSERT_EQ(incoming.size(), 1);
    // Accepting has to come before the next openDirect, which the server would otherwise refuse
    // with 403 as above.
    awaitTask(connections.acceptConnection(incoming[0].id));
    const Conversation direct = awaitTask(conversations().openDirect(demo::kCsillaId));
    EXPECT_EQ(direct.type, "direct");
    // Needs no waitFor: the command's task ends only after the list has been refreshed. The checks
    // after the later commands rely on this too.
    EXPECT_TRUE(ids().contains(direct.id));
    // Opening it again gives the same conversation.
    EXPECT_EQ(awaitTask(conversations().openDirect(demo::kCsillaId)).id, direct.id);

    const Conversation group =
        awaitTask(conversations().createGroup("Games", {demo::kCsillaId, demo::kAdminId}));
    EXPECT_EQ(group.admins, QStringList{demo::kBenceId});
    // Two ids were passed and the creator is added, which makes three; the creator is also the
    // group's only admin.
    EXPECT_EQ(group.members.size(), 3);
    EXPECT_TRUE(ids().contains(group.id));

    auto& visible = client->container.read(visibleChatsProvider);
    const ConversationMeState hidden =
        awaitTask(conversations().setHiddenFromChats(group.id, true));
    EXPECT_TRUE(hidden.hiddenFromChats);
    // A hidden conversation stays in the full list with its flag set; only the list of visible
    // chats leaves it out.
    EXPECT_TRUE(byId(group.id)->hiddenFromChats);
    ASSERT_TRUE(visible.state().hasValue());
    for (const Conversation& c : *visible.state().value) EXPECT_NE(c.id, group.id);
    EXPECT_TRUE(awaitTask(conversations().meState(group.id)).hiddenFromChats);

    awaitTask(conversations().clearChat(demo::kGroupConversationId));
    // Clearing empties the summary and the unread count but keeps the conversation, unlike
    // deleteForMe below, which takes it out of the list.
    EXPECT_FALSE(byId(demo::kGroupConversationId)->lastMessagePreview);
    EXPECT_EQ(byId(demo::kGroupConversationId)->unreadCount, 0);

    awaitTask(conversations().deleteForMe(demo::kDirectConversationId));
    EXPECT_FALSE(ids().contains(demo::kDirectConversationId));

    // Another member's conversation stays out of reach.
    const ApiError notMember =
        awaitFailure<ApiError>(conversations().clearChat("c-does-not-exist"));
    EXPECT_EQ(notMember.statusCode, 404);

    conversations().clearLocalList();
    EXPECT_TRUE(ids().isEmpty());
}

TEST_F(ConversationsTest, PurgeEvictsMediaThenRemovesLocalRows) {
    signInAs(demo::kAdminEmail);
    Message image;
    image.id = "m-img";
    image.conversationId = demo::kGroupConversationId;
    image.type = "image";
    // An image brings two files, the picture and its thumbnail, and both have to be evicted.
    image.media = MediaInfo{.url = "/api/media/file/gen-purge-a.png",
                            .thumbUrl = QString("/api/media/file/gen-purge-a_t.png")};
    Message sticker;
    sticker.id = "m-st";
    sticker.type = "sticker";
    // A sticker's file lies in the same cache, so the purge has to handle it as well: two files
    // from the image and one from here make three.
    sticker.sticker =
        StickerRef{.packId = "cats", .file = "cat.png", .url = "/api/media/file/gen-purge-c.png"};
    Message text;
    text.id = "m-text";
    text.type = "text";

    // This row holds no media addresses, so the purge can learn them only from the messages handed
    // to it.
    QJsonObject stored{{"id", "m-img"},
                       {"conversationId", demo::kGroupConversationId},
                       {"createdAt", "2026-12-14T10:00:00.000Z"}};
    ASSERT_TRUE(awaitTask(client->db().upsertMessages({stored})));
    ContactPrefs prefs;
    prefs.hideMessage(demo::kGroupConversationId, "m-img");
    // The three files are in the media cache before the purge.
    MediaCache& cache = MediaCache::instance();
    ApiClient* api = &client->api();
    const QStringList files{"/api/media/file/gen-purge-a.png", "/api/media/file/gen-purge-a_t.png",
                            "/api/media/file/gen-purge-c.png"};
    for (const QString& file : files) awaitTask(cache.getFile(api, file));
    // The cache is keyed by absolute address, so the server-relative path is resolved before the
    // lookup.
    const auto cached = [&](const QString& file) {
        return cache.manager().fileFromCache(cache.absoluteUrl(api, file)).has_value();
    };
    QStringList purged;
    // Connected before the purge, since a signal is not repeated for late listeners.
    QObject::connect(&conversations(), &ConversationsNotifier::conversationPurged,
                     [&](const QString& id) { purged << id; });

    // Takes the messages from the caller; the text message has no file and must pass through
    // without trouble.
    awaitTask(purgeConversationLocally(&client->container, demo::kGroupConversationId,
                                       {image, text, sticker}));
    for (const QString& file : files) EXPECT_FALSE(cached(file)) << file.toStdString();
    EXPECT_FALSE(awaitTask(client->db().hasMessageId("m-img")));
    // The hidden ids go too, although they are kept in the preferences and not in the database.
    EXPECT_TRUE(prefs.hiddenMessageIds(demo::kGroupConversationId).isEmpty());
    EXPECT_EQ(purged, QStringList{demo::kGroupConversationId});
}

TEST_F(ConversationsTest, StickerPacksFromTheServerThenFromTheSnapshot) {
    ASSERT_TRUE(client->signIn(demo::kAdminEmail));
    auto& packs = client->container.read(stickerPacksProvider);
    // Waits for the end of loading rather than for a value, so that a failed load reaches the
    // assertion below instead of running into the timeout.
    ASSERT_TRUE(waitFor([&] { return !packs.state().isLoading(); }));
    ASSERT_TRUE(packs.state().hasValue());
    ASSERT_EQ(packs.state().value->size(), 2);
    EXPECT_EQ(packs.state().value->at(0).stickers.size(), 3);
    EXPECT_EQ(packs.state().value->at(0).stickers[0].packId, "cats");

    // A failing request falls back to the snapshot the first load kept.
    server().control("fail-next", {{"path", "/api/stickers/packs"}});
    awaitTask(packs.reload());
    ASSERT_TRUE(packs.state().hasValue());
    EXPECT_EQ(packs.state().value->size(), 2);

    // Online without a snapshot, the failure shows.
    QTemporaryDir otherDir;
    // A second client with its own folder, and so its own database without the snapshot the first
    // client kept. Declared after the folder, it is destroyed before it.
    ChatClient fresh(otherDir.path(), server().baseUrl());
    ASSERT_TRUE(fresh.signIn(demo::kAdminEmail));
    // Set before the provider is read below, so that its first load is the one that fails.
    server().control("fail-next", {{"path", "/api/stickers/packs"}});
    auto& freshPacks = fresh.container.read(stickerPacksProvider);
    ASSERT_TRUE(waitFor([&] { return !freshPacks.state().isLoading(); }));
    EXPECT_TRUE(freshPacks.state().hasError());
}

TEST_F(ConversationsTest, SignOutDropsTheListsAndTheNextAccountSeesOnlyItsOwn) {
    signInAs(demo::kAdminEmail);
    auto& users = client->container.read(usersProvider);
    auto& connections = client->container.read(connectionsProvider);
    ASSERT_TRUE(
        waitFor([&] { return users.state().hasValue() && connections.state().hasValue(); }));

    awaitTask(client->session().logout());
    // The lists are already empty when logout ends, so nothing of the old account can be shown
    // while the cleanup is still running.
    EXPECT_FALSE(conversations().state().hasValue());
    EXPECT_FALSE(users.state().hasValue());
    EXPECT_FALSE(connections.state().hasValue());
    // Local data is removed by a separate task that may outlast the logout; the snapshot check has
    // to wait for it.
    awaitTask(client->session().whenLoggedOutCleanupDone());
    EXPECT_FALSE(awaitTask(client->db().loadSnapshot("conversations")));

    ASSERT_TRUE(client->signIn(demo::kCsillaEmail));
    ASSERT_TRUE(waitFor([&] { return conversations().state().hasValue(); }));
    // An exact comparison: the administrator's direct chat with Bence must not survive into
    // Csilla's list.
    EXPECT_EQ(ids(), QStringList{demo::kGroupConversationId});
    ASSERT_TRUE(waitFor([&] { return connections.state().hasValue(); }));
    // The other user of a connection is never the account itself; an entry naming Csilla would
    // come from someone else's list.
    for (const UserConnection& c : *connections.state().value)
        EXPECT_NE(c.otherUser.id, demo::kCsillaId);
}

TEST_F(ConversationsTest, StickerPacksOfflineComeFromTheSnapshotOrAreEmpty) {
    ASSERT_TRUE(client->signIn(demo::kAdminEmail));
    client->socket().disconnect();
    client->session().markDegraded("test");
    // The client must count as offline before the sticker provider is read below, or its first
    // load would go to the server.
    ASSERT_TRUE(waitFor([&] { return client->container.read(isOfflineProvider).state(); }));
    // Empties the server's request log, so the count at the end covers only what happens from here
    // on.
    server().control("clear-requests");

    auto& packs = client->container.read(stickerPacksProvider);
    ASSERT_TRUE(waitFor([&] { return !packs.state().isLoading(); }));
    ASSERT_TRUE(packs.state().hasValue());
    // Offline without a snapshot is an empty list and no error, whereas the same lack online shows
    // the failure.
    EXPECT_TRUE(packs.state().value->isEmpty());

    // The sticker carries no pack id of its own; it takes "saved" from the pack around it when it
    // is read.
    QJsonObject pack{{"id", "saved"},
                     {"name", "Saved"},
                     {"stickers", QJsonArray{QJsonObject{{"file", "a.png"}, {"url", "/s/a.png"}}}}};
    ASSERT_TRUE(awaitTask(client->db().saveSnapshot("sticker_packs", {pack})));
    // Writing the snapshot does not change the loaded state, so a reload is needed to pick it up.
    awaitTask(packs.reload());
    ASSERT_EQ(packs.state().value->size(), 1);
    EXPECT_EQ(packs.state().value->at(0).stickers.at(0).packId, "saved");
    // Offline, no request was even tried.
    EXPECT_EQ(requestCount(server(), "GET", "/api/stickers/packs"), 0);
}
