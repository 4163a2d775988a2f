/*
 * Checks when an incoming message, reaction or pet alert becomes a desktop notification, and what
 * a click on one does. Tests act as other people through the dev server; the events reach Anna's
 * client over her socket, the service decides, and a recording layer in place of the desktop notes
 * what it was asked to show or cancel. Other tests hand notifications or clicks to the service
 * directly, without signing in. Throttle and grace run on the client's own test clock, so a window
 * stays open until the test steps over it.
 */
#include "services/notifications/notification_service.h"

#include "chat_client_fixture.h"
#include "core/chat/chat_search.h"
#include "core/chat/conversations_notifier.h"
#include "core/people/users_notifier.h"
#include "core/shell/localizations.h"
#include "platform/recording_notification_layer.h"

#include <gtest/gtest.h>

namespace {

// Anna's client with a recording notification layer; the other people act
// through the dev server's REST API and their own sockets.
class NotificationServiceTest : public DevServerTest {
protected:
    // Declared before anna, so the folder outlives the client that was given a path inside it.
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> anna;
    // Borrowed: the container owns the layer, so the pointer is dead once anna is reset.
    RecordingNotificationLayer* layer = nullptr;

    void SetUp() override {
        DevServerTest::SetUp();
        anna = std::make_unique<ChatClient>(dir.path() + "/anna", server().baseUrl());
        // overrideWith hands back the installed layer as its base type, hence the cast. It runs
        // before a test first reads the service, so that the service starts out with the recorder.
        layer = &static_cast<RecordingNotificationLayer&>(anna->container.overrideWith(
            notificationLayerProvider,
            std::unique_ptr<NotificationLayer>(std::make_unique<RecordingNotificationLayer>())));
    }
    void TearDown() override {
        // This is static and outlives the fixture: an open conversation left set here would
        // silence its messages in the next test.
        ChatVisibility::foregroundConversationId.reset();
        anna.reset();
    }

    NotificationService& service() { return anna->container.read(notificationServiceProvider); }

    // Signed in with the lists loaded (the conversation list stores every
    // new message too), bound and past the start-up grace.
    void signInAndBind() {
        ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
        auto& users = anna->container.read(usersProvider);
        auto& conversations = anna->container.read(conversationsProvider);
        ASSERT_TRUE(
            waitFor([&] { return users.state().hasValue() && conversations.state().hasValue(); }));
        service().bindIncomingMessages();
        awaitTask(service().ensureReady());
        ASSERT_TRUE(service().initialised());
        // One past the limit, so the result does not hang on whether the limit itself still counts
        // as grace.
        anna->clock.advance(NotificationService::kGraceMs + 1);
    }

    // Signs in anew on each call, so with Anna's address the token stands for a second device of
    // hers, apart from the client under test.
    QString tokenOf(const char* email) {
        return server().signIn(email).object().value("accessToken").toString();
    }
    // Posts a text message as that user; its id.
    QString post(const QString& token, const QString& conversationId, const QString& text) {
        const auto r =
            server().request("POST", "/api/conversations/" + conversationId + "/messages",
                             QJsonObject{{"type", "text"}, {"text", text}}, token);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; after a refusal the id comes back empty.
        EXPECT_EQ(r.status, 200) << r.error().toStdString();
        return r.object().value("message").toObject().value("id").toString();
    }
    // Serves as a barrier where nothing should be shown: once the id is in Anna's database the
    // message has reached her client, and a missing notification is not just a late one.
    bool stored(const QString& messageId) {
        return waitFor([&] { return awaitTask(anna->db().hasMessageId(messageId)); });
    }
    // Lets the socket events that are on their way arrive and be handled.
    void settle() { QTest::qWait(300); }
};

}  // namespace

TEST_F(NotificationServiceTest, GroupMessageTitledWithGroupAndThrottledPerConversation) {
    signInAndBind();
    const QString bence = tokenOf(demo::kBenceEmail);

    // The conversation list stores the message as well, and may do so before
    // the service asks whether it is new: the message still counts as new.
    const QString first = post(bence, demo::kGroupConversationId, "Dinner at :party_popper: 7?");
    ASSERT_TRUE(waitFor([&] { return layer->shown.size() == 1; }));
    const NotificationRequest shown = layer->shown.first();
    EXPECT_EQ(shown.title, "Bence in Family");
    EXPECT_TRUE(shown.body.startsWith("Dinner at ")) << shown.body.toStdString();
    EXPECT_EQ(shown.payload, demo::kGroupConversationId);
    EXPECT_EQ(shown.id, NotificationService::messageNotificationId(demo::kGroupConversationId));
    EXPECT_TRUE(shown.silent) << "the app is in the foreground";
    EXPECT_TRUE(stored(first));

    anna->clock.advance(10000);
    const QString second = post(bence, demo::kGroupConversationId, "or 8");
    EXPECT_TRUE(stored(second));
    settle();
    EXPECT_EQ(layer->shown.size(), 1) << "a second message within 45 s shows nothing";

    // Now 50 s after the first notification but 40 s after the held-back message: the 45 s run
    // from the last one shown, and a message that was throttled does not start them again.
    anna->clock.advance(40000);
    service().updateLifecycle(false);
    post(bence, demo::kGroupConversationId, "hello?");
    ASSERT_TRUE(waitFor([&] { return layer->shown.size() == 2; }));
    EXPECT_EQ(layer->shown.last().body, "hello?");
    EXPECT_FALSE(layer->shown.last().silent) << "in the background the desktop plays its sound";
    // Of the three messages the throttled "or 8" left no line, so the history holds what was
    // notified, not what arrived.
    EXPECT_EQ(service().history(demo::kGroupConversationId).size(), 2);
}

TEST_F(NotificationServiceTest, AlreadyStoredOwnOpenAndGraceShowNothing) {
    signInAndBind();
    const QString bence = tokenOf(demo::kBenceEmail);
    const QString annaElsewhere = tokenOf(demo::kAdminEmail);

    // Anna's own message from her other device.
    const QString own = post(annaElsewhere, demo::kDirectConversationId, "from my phone");
    EXPECT_TRUE(stored(own));  // by the conversation list, not by the service

    // The conversation on screen, even with the window in the background.
    ChatVisibility::foregroundConversationId = demo::kDirectConversationId;
    service().updateLifecycle(false);
    const QString open = post(bence, demo::kDirectConversationId, "you're reading this");
    EXPECT_TRUE(stored(open));
    ChatVisibility::foregroundConversationId.reset();

    // The 5 s after a resume.
    service().updateLifecycle(true);
    // The test clock stands still after the resume, so the message falls in the grace however long
    // the posting takes.
    const QString early = post(bence, demo::kDirectConversationId, "too early");
    EXPECT_TRUE(stored(early));
    settle();
    EXPECT_TRUE(layer->shown.isEmpty());

    // A message delivered again after it was stored is not new.
    anna->clock.advance(NotificationService::kGraceMs + 1);
    // Same id as the stored message, sent again as a socket event. The clock is past the grace by
    // now, so the known id is what holds it back.
    emitToUser(server(), demo::kAdminId, "message:new",
               {{"message", QJsonObject{{"id", early},
                                        {"conversationId", demo::kDirectConversationId},
                                        {"senderId", demo::kBenceId},
                                        {"type", "text"},
                                        {"text", "too early"},
                                        {"createdAt", "2026-01-01T10:00:00.000Z"}}}});
    settle();
    EXPECT_TRUE(layer->shown.isEmpty());

    // The next new one notifies.
    post(bence, demo::kDirectConversationId, "now?");
    // Little over 5 s have passed on the clock since the messages above were held back, far less
    // than the 45 s throttle. That this one shows means a suppressed message does not start the
    // throttle.
    ASSERT_TRUE(waitFor([&] { return layer->shown.size() == 1; }));
    EXPECT_EQ(layer->shown.first().title, "Bence");
}

TEST_F(NotificationServiceTest, ReactionToMyMessageHasItsOwnThrottle) {
    signInAndBind();
    // Reactions go out as a socket event with an acknowledgement, so Bence needs a whole client
    // here and not just a token.
    ChatClient bence(dir.path() + "/bence", server().baseUrl());
    ASSERT_TRUE(bence.signIn(demo::kBenceEmail));
    const QString benceToken = tokenOf(demo::kBenceEmail);
    const QString annaToken = tokenOf(demo::kAdminEmail);

    post(benceToken, demo::kDirectConversationId, "hi");
    ASSERT_TRUE(waitFor([&] { return layer->shown.size() == 1; }));

    const QString mine = post(annaToken, demo::kDirectConversationId, "hi Bence");
    const auto react = [&](const char* emoji) {
        awaitTask(bence.socket().emitWithAck("message:react",
                                             {{"messageId", mine},
                                              {"conversationId", demo::kDirectConversationId},
                                              {"emoji", emoji}}));
    };
    react("👍");
    ASSERT_TRUE(waitFor([&] { return layer->shown.size() == 2; }))
        << "the message throttle does not hold back a reaction";
    const NotificationRequest reaction = layer->shown.last();
    EXPECT_EQ(reaction.title, "Bence");
    EXPECT_EQ(reaction.body, "Bence reacted 👍 to your message");
    EXPECT_EQ(reaction.id, layer->shown.first().id) << "one notification per conversation";
    EXPECT_EQ(layer->onScreen().size(), 1);

    react("❤️");
    settle();
    EXPECT_EQ(layer->shown.size(), 2) << "a second reaction within 45 s";

    // Past the 45 s of the first reaction, so the throttle cannot be the reason for the silence
    // and the removal must be.
    anna->clock.advance(46000);
    react("❤️");  // the same emoji again takes the reaction back
    settle();
    EXPECT_EQ(layer->shown.size(), 2) << "a removed reaction does not notify";
}

TEST_F(NotificationServiceTest, TitlesAndBodiesFollowTheLanguage) {
    signInAndBind();
    anna->container.read(appLocalizationsProvider).setLocale("hu");
    const QString bence = tokenOf(demo::kBenceEmail);
    const auto r = server().request(
        "POST", "/api/conversations/" + QString(demo::kGroupConversationId) + "/messages",
        QJsonObject{{"type", "audio"},
                    {"media", QJsonObject{{"url", "/media/a.m4a"}, {"mimeType", "audio/mp4"}}}},
        bence);
    ASSERT_EQ(r.status, 200) << r.error().toStdString();
    ASSERT_TRUE(waitFor([&] { return layer->shown.size() == 1; }));
    EXPECT_EQ(layer->shown.first().title, "Bence itt: Family");
    EXPECT_EQ(layer->shown.first().body, "Hangüzenet");
}

TEST_F(NotificationServiceTest, PreviewTexts) {
    auto& l10n = anna->container.read(appLocalizationsProvider);
    struct Case {
        const char* json;
        const char* en;
        const char* hu;
    } cases[] = {
        {R"({"type":"text","text":""})", "New message", "Új üzenet"},
        {R"({"type":"text","encrypted":true,"ciphertext":"x"})", "New message", "Új üzenet"},
        {R"({"type":"image","media":{"url":"/m"}})", "Photo", "Fotó"},
        {R"({"type":"video","media":{"url":"/m"}})", "Video", "Videó"},
        {R"({"type":"file","media":{"url":"/m","name":"tax.pdf"}})", "tax.pdf", "tax.pdf"},
        {R"({"type":"file","media":{"url":"/m"}})", "File", "Fájl"},
        {R"({"type":"location","location":{"lat":1,"lng":2}})", "Location", "Hely"},
        {R"({"type":"contact","contact":{"name":"Dóra"}})", "Dóra", "Dóra"},
        {R"({"type":"contact"})", "Contact", "Névjegy"},
        {R"({"type":"sticker"})", "Sticker", "Matrica"},
        {R"({"type":"emoji"})", "Emoji", "Emoji"},
        {R"({"type":"system","text":"joined"})", "New message", "Új üzenet"},
    };
    // Text that is empty, encrypted or from the system falls back to the general wording, so
    // "joined" does not appear; a file or contact shows its name and, lacking one, the name of its
    // kind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        QJsonObject o = QJsonDocument::fromJson(c.json).object();
        o.insert("id", "m1");
        o.insert("conversationId", "c1");
        o.insert("senderId", "u1");
        o.insert("createdAt", "2026-01-01T10:00:00.000Z");
        const Message m = Message::fromJson(o);
        l10n.setLocale("en");
        EXPECT_EQ(service().previewFor(m), QString::fromUtf8(c.en));
        // The same message object again: the text is made at the call from the current language,
        // not kept from the English one.
        l10n.setLocale("hu");
        EXPECT_EQ(service().previewFor(m), QString::fromUtf8(c.hu));
    }
}

TEST_F(NotificationServiceTest, ClickedNotificationsAreRoutedOrParked) {
    // The layer gets its click callback during initialisation, so this must come before the first
    // tap.
    awaitTask(service().ensureReady());
    // Clicked before any screen listens: the newest of each kind waits.
    layer->tap("c-old");
    layer->tap("c-family");
    layer->tap("journal_ticket:t-7");
    // A ticket prefix with no id, like the empty payload below, is dropped and does not push out
    // the payload already waiting: t-7 and c-family survive.
    layer->tap("journal_ticket:");
    layer->tap("kitten_tracking");
    layer->tap("");
    QStringList opened;
    service().bindConversationOpened([&](const QString& id) { opened << "chat " + id; });
    service().bindJournalTicketOpened([&](const QString& id) { opened << "ticket " + id; });
    service().bindKittenTrackingOpened([&] { opened << "kittens"; });
    // Binding hands over a parked click at once, inside the bind call, so the order of this list
    // is the order of binding.
    EXPECT_EQ(opened, QStringList({"chat c-family", "ticket t-7", "kittens"}));

    opened.clear();
    layer->tap("c-anna-bence");
    layer->tap("journal_ticket:");
    EXPECT_EQ(opened, QStringList({"chat c-anna-bence"}));

    // Without handlers (the home is gone) a click is parked again.
    service().clearNavigationHandlers();
    layer->tap("c-later");
    opened.clear();
    service().bindConversationOpened([&](const QString& id) { opened << "chat " + id; });
    // c-family was used up when first handed over, so just the click made without handlers is
    // delivered.
    EXPECT_EQ(opened, QStringList({"chat c-later"}));
}

TEST_F(NotificationServiceTest, DismissTakesBackAndForgetsTheMessageThrottleOnly) {
    signInAndBind();
    // The clock stands still from here on, so what shows and what is held back depends on the
    // throttle key alone. The last field is that key: empty means the conversation's message
    // throttle, "reaction:c1" a separate one.
    awaitTask(service().showMessageNotification(
        {"hi", "c1", std::nullopt, false, "u-bence", "Bence", true, "Bence", std::nullopt, {}}));
    awaitTask(service().showMessageNotification({"Bence reacted 👍 to your message", "c1",
                                                 std::nullopt, false, "u-bence", "Bence", true,
                                                 "Bence", std::nullopt, QString("reaction:c1")}));
    ASSERT_EQ(layer->shown.size(), 2);
    ASSERT_EQ(service().history("c1").size(), 2);

    awaitTask(service().dismissConversationNotification("c1"));
    EXPECT_EQ(layer->cancelled, QList<int>{NotificationService::messageNotificationId("c1")});
    EXPECT_TRUE(layer->onScreen().isEmpty());
    EXPECT_TRUE(service().history("c1").isEmpty());

    awaitTask(service().showMessageNotification(
        {"again", "c1", std::nullopt, false, "u-bence", "Bence", true, "Bence", std::nullopt, {}}));
    awaitTask(service().showMessageNotification({"Bence reacted ❤️ to your message", "c1",
                                                 std::nullopt, false, "u-bence", "Bence", true,
                                                 "Bence", std::nullopt, QString("reaction:c1")}));
    // Three, not four: the dismissal cleared the message throttle and "again" went out, while the
    // reaction throttle from the start of the test still held.
    ASSERT_EQ(layer->shown.size(), 3);
    EXPECT_EQ(layer->shown.last().body, "again");
}

TEST_F(NotificationServiceTest, HistoryKeepsTheLastSixLines) {
    awaitTask(service().ensureReady());
    for (int i = 0; i < 8; ++i) {
        // Exactly the throttle length is enough for the next message to show; a throttled one
        // would leave no history line.
        anna->clock.advance(NotificationService::kThrottleMs);
        awaitTask(service().showMessageNotification({QString::number(i),
                                                     "c1",
                                                     std::nullopt,
                                                     false,
                                                     "u-bence",
                                                     "Bence",
                                                     true,
                                                     "Bence",
                                                     std::nullopt,
                                                     {}}));
    }
    const QList<NotifiedLine> lines = service().history("c1");
    ASSERT_EQ(lines.size(), 6);
    // Eight lines, "0" to "7", went in; the two oldest, "0" and "1", have been dropped.
    EXPECT_EQ(lines.first().text, "2");
    EXPECT_EQ(lines.last().text, "7");
    EXPECT_EQ(layer->onScreen().size(), 1) << "one notification id per conversation";
}

TEST_F(NotificationServiceTest, FailuresOfTheDesktop) {
    // Initialisation fails once and is not retried.
    layer->failInitializeWith = "no notification service";
    awaitTask(service().ensureReady());
    EXPECT_FALSE(service().initialised());
    // The cause is gone, yet the second call changes nothing: the outcome of the first attempt is
    // kept.
    layer->failInitializeWith.clear();
    awaitTask(service().ensureReady());
    EXPECT_FALSE(service().initialised());
    awaitTask(service().showMessageNotification(
        {"hi", "c1", std::nullopt, false, "u1", "X", true, "X", std::nullopt, {}}));
    awaitTask(service().dismissConversationNotification("c1"));
    // Neither call reached the layer: without initialisation, showing and dismissing do nothing.
    EXPECT_TRUE(layer->shown.isEmpty());
    EXPECT_TRUE(layer->cancelled.isEmpty());
}

TEST_F(NotificationServiceTest, ShowAndLaunchFailuresAreReportedAndThrottleStays) {
    layer->failLaunchWith = "no launch details";
    awaitTask(service().ensureReady());
    EXPECT_TRUE(service().initialised()) << "launch details are optional";
    EXPECT_EQ(layer->identity->appName, "Quillo");
    EXPECT_EQ(layer->identity->appUserModelId, "brontel.quillo");

    layer->failShowWith = "refused";
    awaitTask(service().showMessageNotification(
        {"hi", "c1", std::nullopt, false, "u1", "X", true, "X", std::nullopt, {}}));
    layer->failShowWith.clear();
    // The layer would accept this one and the clock has not moved, so an empty list below can come
    // from the throttle alone.
    awaitTask(service().showMessageNotification(
        {"hi again", "c1", std::nullopt, false, "u1", "X", true, "X", std::nullopt, {}}));
    EXPECT_TRUE(layer->shown.isEmpty()) << "the failed attempt still counts for the throttle";
    EXPECT_EQ(service().history("c1").size(), 1);
}

TEST_F(NotificationServiceTest, LaunchPayloadIsDispatched) {
    layer->launchedWith = "c-family";
    QString opened;
    // Bound first, so the payload of the click that started the app goes straight to the handler
    // when ensureReady picks it up.
    service().bindConversationOpened([&](const QString& id) { opened = id; });
    awaitTask(service().ensureReady());
    EXPECT_EQ(opened, "c-family");
}

TEST(NotificationIds, StableNonNegative31Bit) {
    const int id = NotificationService::messageNotificationId("c-family");
    EXPECT_GE(id, 0);
    EXPECT_EQ(id, NotificationService::messageNotificationId("c-family"));
    EXPECT_NE(id, NotificationService::messageNotificationId("c-anna-bence"));
    // Forty of the highest UTF-16 code units: large input values have to leave the sign bit clear
    // too.
    EXPECT_GE(NotificationService::messageNotificationId(QString(40, QChar(0xFFFF))), 0);
}

TEST_F(NotificationServiceTest, PetZoneAlertsShowWhileAllowedAndNotSnoozed) {
    signInAndBind();
    auto& tracking = anna->useRealKittenTracking();
    ASSERT_TRUE(waitFor([&] { return tracking.state().hasAccess && tracking.state().loaded; }));
    const auto alert = [&](const char* title) {
        server().control("kitten-alert",
                         {{"payload", QJsonObject{{"title", title},
                                                  {"body", "Mici left the garden"},
                                                  {"alertCategory", "leave_danger"}}}});
    };
    // Outer blanks are trimmed off the title; a title of nothing but blanks, as further down, is
    // empty after that and shows nothing.
    alert("  Mici  ");
    ASSERT_TRUE(waitFor([&] { return layer->shown.size() == 1; }));
    EXPECT_EQ(layer->shown[0].title, "Mici");
    EXPECT_EQ(layer->shown[0].body, "Mici left the garden");
    EXPECT_EQ(layer->shown[0].payload, NotificationService::kKittenTrackingPayload);

    // Snoozed: nothing; zone alerts switched off: nothing; a blank title: nothing.
    awaitTask(tracking.snooze(30));
    alert("Snoozed");
    awaitTask(tracking.snooze(std::nullopt));
    awaitTask(tracking.patchSettings({{"geofenceAlertsEnabled", false}}));
    alert("Switched off");
    awaitTask(tracking.patchSettings({{"geofenceAlertsEnabled", true}}));
    alert("   ");
    alert("Again");
    // The alerts that should show nothing came first, so had one slipped through it would be in
    // the place checked for "Again". The clock has not moved since "Mici", so zone alerts are not
    // under the 45 s throttle.
    ASSERT_TRUE(waitFor([&] { return layer->shown.size() == 2; }));
    settle();
    EXPECT_EQ(layer->shown.size(), 2);
    EXPECT_EQ(layer->shown[1].title, "Again");
    EXPECT_EQ(layer->onScreen().size(), 1) << "a newer alert replaces the older";
}
