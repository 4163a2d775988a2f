#include "chat_client_fixture.h"
#include "core/base/prefs.h"
#include "core/chat/conversations_notifier.h"
#include "core/emoji/sticker_history.h"
#include "core/media/media_prefetch.h"
#include "core/net/api_errors.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "e2e/device_key_store.h"
#include "screens/settings/settings_storage_screen.h"
#include "services/storage/storage_service.h"
#include "storage_sandbox.h"
#include "view_fixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The storage page shown offscreen next to the signed-in client: the view
// fixture's window and helpers, driven from a server test.
class PageView : public ViewTest {
public:
    void TestBody() override {}
    using ViewTest::click;
    using ViewTest::item;
    using ViewTest::settle;
    using ViewTest::SetUp;
    using ViewTest::show;
    using ViewTest::shown;
    using ViewTest::TearDown;

    // Scrolls the page so the item's middle is inside the window, then taps it.
    void tap(const QString& objectName) {
        QQuickItem* target = item(objectName);
        ASSERT_NE(target, nullptr) << objectName.toStdString();
        auto* body = item("storageBody");
        ASSERT_NE(body, nullptr);
        auto* flickable = body->property("contentItem").value<QQuickItem*>();
        const double inContent = target->mapToItem(flickable, QPointF(0, 0)).y();
        const double most =
            std::max(0.0, body->property("contentHeight").toDouble() - body->height());
        body->setProperty("contentY", std::clamp(inContent - 80, 0.0, most));
        settle(50);
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        ASSERT_TRUE(
            body->mapRectToScene(QRectF(0, 0, body->width(), body->height())).contains(centre))
            << objectName.toStdString();
        click(objectName);
    }
};

// A signed-in client whose files lie where the real client keeps them, in a
// home that also holds the user's and other programs' files, with a local
// store full of everything the wipe is meant to remove.
class StorageServerTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        home.reset();
        home.populate(/*withDatabase=*/false);
        client = std::make_unique<ChatClient>(home.support(), server().baseUrl());
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
        fillLocalStore();
    }
    void TearDown() override {
        client.reset();
        DevServerTest::TearDown();
    }

    QJsonArray serverMessages(const char* email) {
        const QString token = server().signIn(email).object().value("accessToken").toString();
        return server()
            .request("GET",
                     QString("/api/conversations/%1/messages?limit=100")
                         .arg(demo::kDirectConversationId),
                     QJsonValue(QJsonValue::Null), token)
            .object()
            .value("messages")
            .toArray();
    }

    void fillLocalStore() {
        LocalDb& db = client->db();
        QList<QJsonObject> cached;
        for (const auto& m : serverMessages(demo::kBenceEmail)) cached << m.toObject();
        ASSERT_FALSE(cached.isEmpty());
        seeded = cached.size();
        ASSERT_TRUE(awaitTask(db.upsertMessages(cached)));
        ASSERT_TRUE(awaitTask(db.enqueueOutbox(demo::kDirectConversationId, "out-1", std::nullopt,
                                               QJsonObject{{"text", "unsent"}})));
        ASSERT_TRUE(awaitTask(
            db.saveDraft(demo::kDirectConversationId, std::nullopt, std::nullopt, "draft")));
        keys().saveSessionKey(demo::kDirectConversationId, QByteArray(32, '\x07'));
        deviceId = keys().deviceId();

        Prefs& prefs = Prefs::instance();
        for (const char* key :
             {"sticker_history", "animated_emoji_history", "device_issue_log_v1",
              "offline_debug_log_v1", "home_weather_cache_v1", "kitten_tracking_cache_v1",
              "last_conversation_id", "hidden_media_c-anna-bence", "contact_avatar_u-bence"})
            prefs.setString(key, "[]");
        prefs.setString("app_language", "hu");
        prefs.setBool("media_prefetch_enabled", true);
        prefs.sync();
    }

    DeviceKeyStore& keys() { return client->container.read(deviceKeyStoreProvider); }
    int cachedMessages() {
        return awaitTask(client->db().loadMessages(demo::kDirectConversationId, 100)).size();
    }

    // Everything the wipe removes, and what it keeps.
    void expectWiped() {
        EXPECT_EQ(cachedMessages(), 0);
        EXPECT_TRUE(awaitTask(client->db().loadOutbox()).isEmpty());
        EXPECT_FALSE(awaitTask(client->db().loadDraft(demo::kDirectConversationId)).has_value());
        EXPECT_FALSE(keys().loadSessionKey(demo::kDirectConversationId).has_value());
        EXPECT_EQ(keys().deviceId(), deviceId);
        Prefs& prefs = Prefs::instance();
        for (const char* key :
             {"sticker_history", "animated_emoji_history", "device_issue_log_v1",
              "offline_debug_log_v1", "home_weather_cache_v1", "kitten_tracking_cache_v1",
              "last_conversation_id", "hidden_media_c-anna-bence", "contact_avatar_u-bence"})
            EXPECT_FALSE(prefs.contains(key)) << key;
        EXPECT_EQ(prefs.string("app_language"), "hu");
        EXPECT_EQ(prefs.boolean("media_prefetch_enabled"), true);
        EXPECT_TRUE(client->session().state().me.has_value());

        const StorageBreakdown b = awaitTask(StorageService::measure());
        for (StorageCategory c :
             {StorageCategory::mediaCache, StorageCategory::imageCache, StorageCategory::tempFiles,
              StorageCategory::appUpdates, StorageCategory::contactAvatars})
            EXPECT_EQ(b.bytesOf(c), 0) << int(c);
        home.expectForeignIntact();
    }

    // Nothing of the local store was touched.
    void expectNothingWiped() {
        EXPECT_EQ(cachedMessages(), seeded);
        EXPECT_EQ(awaitTask(client->db().loadOutbox()).size(), 1);
        EXPECT_TRUE(keys().loadSessionKey(demo::kDirectConversationId).has_value());
        EXPECT_TRUE(Prefs::instance().contains("sticker_history"));
        const StorageBreakdown b = awaitTask(StorageService::measure());
        const sandbox::Placed placed;
        EXPECT_EQ(b.bytesOf(StorageCategory::mediaCache), placed.media);
        EXPECT_EQ(b.bytesOf(StorageCategory::tempFiles), placed.temporary);
        EXPECT_EQ(b.bytesOf(StorageCategory::appUpdates), placed.updates);
        home.expectForeignIntact();
    }

    sandbox::Home home;
    std::unique_ptr<ChatClient> client;
    QString deviceId;
    qsizetype seeded = 0;  // messages of the direct conversation
};

TEST_F(StorageServerTest, EmptyChatsHidesTheOldHistoryFromThisUserOnlyAndWipesTheDevice) {
    auto& conversations = client->container.read(conversationsProvider);
    ASSERT_TRUE(waitFor([&] {
        return conversations.state().hasValue() && !conversations.state().value->isEmpty();
    }));
    auto& stickers = client->container.read(stickerHistoryProvider);
    // The server announces each emptied conversation, and the list fetched on
    // that may come back at any moment: the emptying is seen as it happens.
    bool emptied = false;
    QObject listening;
    conversations.listen(&listening,
                         [&](const ConversationsState&, const ConversationsState& next) {
                             if (next.hasValue() && next.value->isEmpty()) emptied = true;
                         });

    awaitTask(StorageService::performEmptyChats(&client->container));

    EXPECT_EQ(requestCount(server(), "POST", StorageService::kEmptyAllPath), 1);
    EXPECT_TRUE(serverMessages(demo::kAdminEmail).isEmpty());
    EXPECT_EQ(serverMessages(demo::kBenceEmail).size(), seeded);
    EXPECT_TRUE(emptied);
    ASSERT_TRUE(conversations.state().hasValue());
    for (const Conversation& c : *conversations.state().value)
        EXPECT_TRUE(c.clearedAt.has_value())
            << "listed with its old history: " << c.id.toStdString();
    EXPECT_TRUE(stickers.state().value->isEmpty());
    expectWiped();
}

TEST_F(StorageServerTest, FullResetBringsTheHistoryBackAndReloadsTheList) {
    awaitTask(StorageService::performEmptyChats(&client->container));
    ASSERT_TRUE(serverMessages(demo::kAdminEmail).isEmpty());
    // Things cached again since, which the reset removes as well.
    home.populate(/*withDatabase=*/false);
    fillLocalStore();

    auto& conversations = client->container.read(conversationsProvider);
    awaitTask(StorageService::performFullReset(&client->container));

    EXPECT_EQ(requestCount(server(), "POST", StorageService::kRestoreAllPath), 1);
    EXPECT_EQ(serverMessages(demo::kAdminEmail).size(), seeded);
    EXPECT_EQ(serverMessages(demo::kBenceEmail).size(), seeded);
    ASSERT_TRUE(conversations.state().hasValue());
    EXPECT_FALSE(conversations.state().value->isEmpty());
    expectWiped();
}

TEST_F(StorageServerTest, EmptyChatsRefusedByTheServerWipesNothing) {
    server().control("fail-next", {{"path", StorageService::kEmptyAllPath}, {"status", 503}});
    awaitFailure<ApiError>(StorageService::performEmptyChats(&client->container));
    EXPECT_EQ(serverMessages(demo::kAdminEmail).size(), seeded);
    expectNothingWiped();
}

TEST_F(StorageServerTest, FullResetWithTheServerDownWipesNothing) {
    server().stop();
    struct Restart {
        DevServer& s;
        ~Restart() { s.restart(); }
    } restart{server()};
    awaitFailure<ApiError>(StorageService::performFullReset(&client->container));
    expectNothingWiped();
}

// From the page: a refused or unreachable server ends busy with an error
// toast that says nothing was deleted, and nothing was.
TEST_F(StorageServerTest, ThePageSaysSoWhenTheServerFailsTheHistoryRequest) {
    SettingsStorageScreenModel model(client->container);
    AppToast& toast = client->container.read(appToastProvider);
    const struct {
        const char* action;
        const char* path;
        const char* text;
    } cases[] = {
        {"emptyChats", StorageService::kEmptyAllPath,
         "Couldn't free space \u2014 nothing was deleted. Check your connection and try again."},
        {"fullReset", StorageService::kRestoreAllPath,
         "Couldn't reset \u2014 nothing was deleted. Check your connection and try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        toast.hide();
        server().control("fail-next", {{"path", c.path}, {"status", 503}});
        model.confirmAction(c.action);
        EXPECT_TRUE(model.busy());
        ASSERT_TRUE(waitFor([&] { return !model.busy(); }));
        EXPECT_TRUE(toast.isVisible());
        EXPECT_EQ(toast.kind(), AppToast::Error);
        EXPECT_EQ(toast.text(), QString::fromUtf8(c.text));
        expectNothingWiped();
    }

    // And when it answers, the page reports success in the active language.
    client->container.read(appLocalizationsProvider).setLocale("hu");
    model.confirmAction("fullReset");
    ASSERT_TRUE(waitFor([&] { return !model.busy(); }));
    EXPECT_EQ(toast.kind(), AppToast::Success);
    EXPECT_EQ(toast.text(),
              "Helyi adatok t\u00F6r\u00F6lve \u2014 a cseveg\u00E9sek "
              "\u00FAjrat\u00F6lt\u0151dnek a szerverr\u0151l");
    expectWiped();
}

// On the page: while "Empty chats" waits for the server, tapping Rescan and
// every clean-up row starts nothing (no question, no request, no second run);
// the prefetch switch still switches the prefetcher. Once the server answers,
// the run ends as usual.
TEST_F(StorageServerTest, WhileAnActionWaitsForTheServerThePageIgnoresTapsButNotTheSwitch) {
    PageView page;
    page.SetUp();
    SettingsStorageScreenModel model(client->container);
    AppToast& toast = client->container.read(appToastProvider);
    page.show("screens/settings/SettingsStorageScreen.qml",
              {{"model", QVariant::fromValue(&model)}});
    ASSERT_TRUE(waitFor([&] { return model.status() == "data"; }));
    page.settle(50);

    server().control("hold-history-requests", {{"hold", true}});
    page.tap("storageAction_emptyChats");
    page.settle(100);
    ASSERT_TRUE(page.shown("storageDialogConfirm"));
    page.click("storageDialogConfirm");
    ASSERT_TRUE(waitFor(
        [&] { return requestCount(server(), "POST", StorageService::kEmptyAllPath) == 1; }));
    ASSERT_TRUE(waitFor([&] { return !page.shown("storageDialogTitle"); }));
    ASSERT_TRUE(model.busy());
    EXPECT_TRUE(page.shown("storageRescanBusy"));
    EXPECT_FALSE(page.shown("storageRescan"));

    for (const char* row : {"storageRescan", "storageAction_clearCaches", "storageAction_clearTemp",
                            "storageAction_clearUpdates", "storageAction_vacuumDb",
                            "storageAction_emptyChats", "storageAction_fullReset"}) {
        SCOPED_TRACE(row);
        if (QString(row) == "storageRescan")
            page.click(row);
        else
            page.tap(row);
        page.settle(50);
        EXPECT_FALSE(page.shown("storageDialogTitle"));
        EXPECT_FALSE(toast.isVisible());
        EXPECT_TRUE(model.busy());
    }
    EXPECT_EQ(requestCount(server(), "POST", StorageService::kRestoreAllPath), 0);
    EXPECT_EQ(requestCount(server(), "POST", StorageService::kEmptyAllPath), 1);
    // Nothing of the wipe ran before the server answered.
    EXPECT_EQ(cachedMessages(), seeded);

    model.setPrefetchEnabled(false);
    page.tap("storagePrefetch");
    EXPECT_TRUE(model.prefetchEnabled());
    EXPECT_TRUE(MediaPrefetch::instance().isEnabled());
    EXPECT_EQ(Prefs::instance().boolean("media_prefetch_enabled"), true);

    server().control("hold-history-requests", {{"hold", false}});
    ASSERT_TRUE(waitFor([&] { return !model.busy(); }));
    EXPECT_EQ(toast.kind(), AppToast::Success);
    EXPECT_EQ(toast.text(), "Phone storage freed \u2014 only new messages will download");
    EXPECT_EQ(requestCount(server(), "POST", StorageService::kEmptyAllPath), 1);
    EXPECT_EQ(requestCount(server(), "POST", StorageService::kRestoreAllPath), 0);
    expectWiped();
    page.TearDown();
}

// With the server stopped, either history action from the page ends with an
// error toast saying nothing was deleted, and nothing was.
TEST_F(StorageServerTest, WithTheServerDownThePageWipesNothingAndSaysSo) {
    SettingsStorageScreenModel model(client->container);
    ASSERT_TRUE(waitFor([&] { return model.status() == "data"; }));
    AppToast& toast = client->container.read(appToastProvider);
    server().stop();
    struct Restart {
        DevServer& s;
        ~Restart() { s.restart(); }
    } restart{server()};
    const struct {
        const char* action;
        const char* text;
    } cases[] = {
        {"fullReset",
         "Couldn't reset \u2014 nothing was deleted. Check your connection and try again."},
        {"emptyChats",
         "Couldn't free space \u2014 nothing was deleted. Check your connection and try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        toast.hide();
        model.confirmAction(c.action);
        ASSERT_TRUE(waitFor([&] { return !model.busy(); }));
        EXPECT_TRUE(toast.isVisible());
        EXPECT_EQ(toast.kind(), AppToast::Error);
        EXPECT_EQ(toast.text(), QString::fromUtf8(c.text));
        expectNothingWiped();
    }
}

// A local database that cannot be written (a folder stands where its journal
// goes): the other wipe steps still run, the messages stay, and the action
// fails naming what it could not clear instead of passing for done. On the
// page the error toast does not claim that nothing was deleted.
TEST_F(StorageServerTest, ADatabaseThatCannotBeClearedFailsTheWipeAfterTheOtherSteps) {
    const QString blocker = client->db().path() + "-journal";
    ASSERT_TRUE(QDir().mkpath(blocker));
    const auto failed =
        awaitFailure<StorageWipeIncomplete>(StorageService::performEmptyChats(&client->container));
    EXPECT_STREQ(failed.what(), "StorageService could not clear the local database");
    EXPECT_TRUE(serverMessages(demo::kAdminEmail).isEmpty());
    EXPECT_FALSE(keys().loadSessionKey(demo::kDirectConversationId).has_value());
    EXPECT_FALSE(Prefs::instance().contains("sticker_history"));
    const StorageBreakdown b = awaitTask(StorageService::measure());
    EXPECT_EQ(b.bytesOf(StorageCategory::mediaCache), 0);
    EXPECT_EQ(b.bytesOf(StorageCategory::tempFiles), 0);
    home.expectForeignIntact();

    // The page, for both history actions: the clean-up's own error text.
    SettingsStorageScreenModel model(client->container);
    AppToast& toast = client->container.read(appToastProvider);
    for (const char* action : {"fullReset", "emptyChats"}) {
        SCOPED_TRACE(action);
        toast.hide();
        model.confirmAction(action);
        ASSERT_TRUE(waitFor([&] { return !model.busy(); }));
        EXPECT_TRUE(toast.isVisible());
        EXPECT_EQ(toast.kind(), AppToast::Error);
        EXPECT_EQ(toast.text(), "Couldn't finish the clean-up. Try again.");
    }

    // Reading needs the journal's place free as well.
    ASSERT_TRUE(QDir(blocker).removeRecursively());
    EXPECT_EQ(cachedMessages(), seeded);
}

}  // namespace
