// The chat screen's header, selection, reply preview, jump and search in a
// window against the dev server, in English and Hungarian: a direct chat
// (online, typing, encrypted) and a group, selection mode with its circles,
// the reply preview of a quote, a quote tapped five pages back that the
// list scrolls to and highlights, and the search
// jump-to-unread chip and its tap, and the search page with results whose
// hit is jumped to. QUILLO_SCREENSHOT_DIR keeps the pictures.
#include "app_view_fixture.h"
#include "chat_client_fixture.h"
#include "core/chat/chat_search.h"
#include "core/chat/conversations_notifier.h"
#include "core/link_preview/outside_web.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/people/users_notifier.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/offline_banner.h"
#include "root/app_root.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/chat_search_screen.h"
#include "view_fixture.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

class ChatActionsViewTest : public AppViewTest {
protected:
    void TearDown() override {
        closeView();
        search.reset();
        bence.reset();
        AppViewTest::TearDown();
    }
    QString tokenOf(const char* email) {
        return server->signIn(email).object().value("accessToken").toString();
    }
    QString post(const char* email, const QString& conversationId, const QJsonObject& payload) {
        return server
            ->request("POST", QString("/api/conversations/%1/messages").arg(conversationId),
                      payload, tokenOf(email))
            .object()
            .value("message")
            .toObject()
            .value("id")
            .toString();
    }
    void seedHistory(const QString& conversationId, int count) {
        QJsonArray history;
        const QDateTime start = client->clock.now().addDays(-20);
        for (int i = 0; i < count; ++i)
            history.append(
                QJsonObject{{"id", QString("m-deep-%1").arg(i)},
                            {"senderId", i % 3 ? demo::kBenceId : demo::kAdminId},
                            {"text", QString("Older message number %1").arg(i)},
                            {"createdAt", start.addSecs(300 * i).toString(Qt::ISODate)}});
        server->control("seed-history",
                        {{"conversationId", conversationId}, {"messages", history}});
    }
    void typing(const char* userId, const QString& conversationId) {
        server->control("emit", {{"event", "typing"},
                                 {"userId", demo::kAdminId},
                                 {"payload", QJsonObject{{"conversationId", conversationId},
                                                         {"userId", userId},
                                                         {"typing", true}}}});
    }
    void showChat(const QString& id) {
        showText(R"(
import QtQuick
import Quillo
Item {
    width: 560; height: 760
    required property string chatId
    ChatScreen {
        objectName: "screenUnderTest"
        anchors.fill: parent
        conversationId: chatId
        embedded: true
    }
}
)",
                 {{"chatId", id}});
        model = item("screenUnderTest")->property("model").value<ChatScreenModel*>();
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(waitFor([&] { return shown("chatMessageList") && model->listSettled(); }));
        settle(300);
    }
    // Runs the view and the virtual clock (the jump's polls) until `done`.
    bool runUntil(const std::function<bool()>& done, int ms = 30000) {
        return waitFor(
            [&] {
                settle(10);
                if (!model->jumpInProgress() || !model->list()) return done();
                client->clock.advance(16);
                return done();
            },
            ms);
    }
    void checkDirectHeader(const char* locale, const char* subtitle);
    void checkGroupAndSelection(const char* locale, const char* title);
    void checkReplyPreviewAndJump(const char* locale);
    void checkSearch(const char* locale, const char* hint);
    void checkUnreadChip(const char* locale, const char* manyText);
    void checkKittenPanelAndPeek(const char* locale, const char* peekText, const char* outside);
    // The visible rows of the kitten danger panel.
    QList<QQuickItem*> kittenRows() {
        QList<QQuickItem*> rows;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            for (QQuickItem* child : at->childItems()) {
                if (child->objectName() == "kittenDangerRow" && child->isVisible())
                    rows.append(child);
                walk(child);
            }
        };
        walk(item("kittenDangerPanel"));
        return rows;
    }
    // The delegate of list row `row` when it is built and lies inside the
    // list's visible area, else none.
    QQuickItem* delegateAt(int row) {
        QQuickItem* list = item("chatMessageList");
        QQuickItem* found = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, found),
                                  Q_ARG(int, row));
        if (!found) return nullptr;
        const QRectF area = found->mapRectToItem(list, found->boundingRect());
        return area.bottom() > 0 && area.top() < list->height() ? found : nullptr;
    }

    // The header's strip blurs exactly while rows lie under it, and only
    // where the scene graph can blur at all (not in software, where its
    // tint alone stands in); its blur layer exists only while it blurs.
    void expectHeaderBlur(bool rowsBehind) {
        QQuickItem* strip = item("frostedHeaderStrip");
        ASSERT_NE(strip, nullptr);
        QQuickItem* blur = strip->findChild<QQuickItem*>("frostedBlur");
        ASSERT_NE(blur, nullptr);
        ASSERT_TRUE(waitFor([&] {
            settle(10);
            return strip->property("contentBehind").toBool() == rowsBehind;
        }));
        const bool blurs = rowsBehind && strip->property("blurs").toBool();
        EXPECT_TRUE(waitFor([&] {
            return blur->property("active").toBool() == blurs &&
                   blur->childItems().isEmpty() == !blurs;
        })) << "rows behind: "
            << rowsBehind;
    }

    QTemporaryDir benceDir;
    std::unique_ptr<ChatClient> bence;
    std::unique_ptr<ChatSearchModel> search;
    ChatScreenModel* model = nullptr;
    QQuickItem* delegateHolder = nullptr;
};

}  // namespace

// Bence online, then typing, in an encrypted direct chat.
void ChatActionsViewTest::checkDirectHeader(const char* locale, const char* subtitle) {
    server->request("POST",
                    QString("/api/e2e/conversations/%1/enable").arg(demo::kDirectConversationId),
                    QJsonValue(QJsonValue::Null), tokenOf(demo::kAdminEmail));
    signInAndLoad(locale);
    showChat(demo::kDirectConversationId);
    // Bence comes online while the chat is open.
    bence = std::make_unique<ChatClient>(benceDir.path(), server->baseUrl());
    ASSERT_TRUE(bence->signIn(demo::kBenceEmail));
    EXPECT_EQ(textOf("chatTitle"), "Bence");
    ASSERT_TRUE(waitFor([&] { return model->header()->subtitle() == QString::fromUtf8(subtitle); }))
        << model->header()->subtitle().toStdString();
    settle(200);
    EXPECT_EQ(textOf("chatSubtitle"), QString::fromUtf8(subtitle));
    EXPECT_TRUE(shown("chatLock"));
    EXPECT_TRUE(shown("chatSearch"));
    EXPECT_TRUE(shown("chatSharedMedia"));
    EXPECT_FALSE(shown("chatKittenPaw"));
    EXPECT_TRUE(shown("chatBack")) << "embedded with a container that closes it";
    EXPECT_TRUE(item("chatHeaderUserAvatar")->property("showsDot").toBool());
    grab(QString("chat-header-direct-online-%1.png").arg(locale));

    typing(demo::kBenceId, demo::kDirectConversationId);
    ASSERT_TRUE(waitFor([&] { return model->header()->typing(); }));
    settle(200);
    EXPECT_EQ(textOf("chatSubtitle"), model->header()->subtitle());
    grab(QString("chat-header-direct-typing-%1.png").arg(locale));
}

TEST_F(ChatActionsViewTest, DirectHeaderInEnglish) {
    checkDirectHeader("en", "Online now");
}

TEST_F(ChatActionsViewTest, DirectHeaderInHungarian) {
    checkDirectHeader("hu", "Jelenleg online");
}

// The group's header, then two messages selected: the selection header, the
// check circles, and a tap that toggles a row.
void ChatActionsViewTest::checkGroupAndSelection(const char* locale, const char* title) {
    signInAndLoad(locale);
    const QString mine = post(demo::kAdminEmail, demo::kGroupConversationId,
                              {{"type", "text"}, {"text", "Dinner at seven?"}});
    const QString theirs = post(demo::kBenceEmail, demo::kGroupConversationId,
                                {{"type", "text"}, {"text", "Sounds good, I'll bring bread"}});
    const QString other = post("csilla@quillo.test", demo::kGroupConversationId,
                               {{"type", "text"}, {"text", "Count me in!"}});
    showChat(demo::kGroupConversationId);
    EXPECT_EQ(textOf("chatTitle"), "Family");
    EXPECT_TRUE(shown("chatHeaderGroupAvatar"));
    expectHeaderBlur(false);  // six rows, all below the header
    grab(QString("chat-header-group-%1.png").arg(locale));

    ASSERT_TRUE(waitFor([&] { return model->list()->listIndexOf(other) >= 0; }));
    model->messages()->actionRequested(mine, ChatMessageListModel::Action::Select);
    model->actions()->toggleSelect(theirs);
    settle(200);
    EXPECT_TRUE(shown("chatSelectionHeader"));
    EXPECT_EQ(textOf("selectionTitle"), QString::fromUtf8(title));
    grab(QString("chat-selection-%1.png").arg(locale));

    // A tap on a row toggles it; the bubble itself takes no input.
    const int row = model->list()->listIndexOf(other);
    // The row's delegate exists once the list has laid out after the scroll.
    ASSERT_TRUE(runUntil([&] {
        QMetaObject::invokeMethod(item("chatMessageList"), "itemAtIndex",
                                  Q_RETURN_ARG(QQuickItem*, delegateHolder), Q_ARG(int, row));
        return delegateHolder != nullptr;
    }));
    QQuickItem* tapArea = nullptr;
    for (QQuickItem* a : delegateHolder->findChildren<QQuickItem*>("selectRow")) tapArea = a;
    ASSERT_NE(tapArea, nullptr);
    const QPointF centre =
        tapArea->mapToScene(QPointF(tapArea->width() / 2, tapArea->height() / 2));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    EXPECT_TRUE(waitFor([&] { return model->actions()->selectedCount() == 3; }));
    click("selectionCancel");
    EXPECT_TRUE(waitFor([&] { return !shown("chatSelectionHeader"); }));
}

TEST_F(ChatActionsViewTest, GroupHeaderAndSelectionInEnglish) {
    checkGroupAndSelection("en", "2 selected");
}

TEST_F(ChatActionsViewTest, GroupHeaderAndSelectionInHungarian) {
    checkGroupAndSelection("hu", "2 kijelölve");
}

// A long press on a quote previews it; a tap on a quote five pages back
// pages them in, and the list brings the row into view highlighted.
void ChatActionsViewTest::checkReplyPreviewAndJump(const char* locale) {
    seedHistory(demo::kDirectConversationId, 250);
    signInAndLoad(locale);
    const QString photo =
        post(demo::kBenceEmail, demo::kDirectConversationId,
             {{"type", "text"}, {"text", "The cat found the sunniest spot in the house again 😺"}});
    post(demo::kAdminEmail, demo::kDirectConversationId,
         {{"type", "text"}, {"text", "So jealous"}, {"replyToId", photo}});
    const QString deepReply =
        post(demo::kBenceEmail, demo::kDirectConversationId,
             {{"type", "text"}, {"text", "Remember this one?"}, {"replyToId", "m-deep-3"}});
    showChat(demo::kDirectConversationId);

    model->messages()->tapQuote(deepReply, photo, true);
    ASSERT_TRUE(waitFor([&] { return shown("replyPreviewSender"); }));
    settle(300);
    EXPECT_EQ(textOf("replyPreviewSender"), "Bence");
    EXPECT_TRUE(textOf("replyPreviewText").startsWith("The cat found"));
    grab(QString("chat-reply-preview-%1.png").arg(locale));
    click("replyPreviewGo");
    ASSERT_TRUE(runUntil([&] { return model->highlightedMessageId() == photo; }));
    settle(300);

    client->clock.advance(2000);
    model->messages()->tapQuote(deepReply, "m-deep-3", false);
    model->messages()->tapQuote(deepReply, "m-deep-200", false);  // ignored: a jump runs
    ASSERT_TRUE(runUntil([&] { return !model->jumpInProgress(); }));
    EXPECT_EQ(model->highlightedMessageId(), "m-deep-3");
    const int row = model->list()->listIndexOf("m-deep-3");
    ASSERT_GE(row, 0);
    // The row's delegate exists once the list has laid out after the scroll.
    ASSERT_TRUE(runUntil([&] { return (delegateHolder = delegateAt(row)) != nullptr; }));
    settle(300);
    grab(QString("chat-jump-highlight-%1.png").arg(locale));
}

TEST_F(ChatActionsViewTest, ReplyPreviewAndJumpInEnglish) {
    checkReplyPreviewAndJump("en");
}

TEST_F(ChatActionsViewTest, ReplyPreviewAndJumpInHungarian) {
    checkReplyPreviewAndJump("hu");
}

// Two messages arrive while the window is away, after one that was already
// unread (the newest of the seeded chat, which the client never cached).
// The chat opens with the divider above the oldest of the three, not above
// the oldest of the two it had received live; scrolled back into the history
// the chip counts the three, and its tap brings the first of them into view
// highlighted.
void ChatActionsViewTest::checkUnreadChip(const char* locale, const char* manyText) {
    seedHistory(demo::kDirectConversationId, 60);
    signInAndLoad(locale);
    client->container.read(windowFocusedProvider).set(false);
    auto& conversations = client->container.read(conversationsProvider);
    const auto unreadInList = [&] {
        const auto c = conversations.conversationById(demo::kDirectConversationId);
        return c ? c->unreadCount : -1;
    };
    ASSERT_EQ(unreadInList(), 1);
    const QString first = "m-ab-3";
    post(demo::kBenceEmail, demo::kDirectConversationId,
         {{"type", "text"}, {"text", "Are you home yet?"}});
    post(demo::kBenceEmail, demo::kDirectConversationId,
         {{"type", "text"}, {"text", "The plumber is here"}});
    ASSERT_TRUE(waitFor([&] { return unreadInList() == 3; }));
    showChat(demo::kDirectConversationId);
    ASSERT_TRUE(waitFor([&] {
        settle(20);
        return !model->dividerMessageId().isEmpty();
    }));
    ASSERT_EQ(model->dividerMessageId().toStdString(), first.toStdString());
    expectHeaderBlur(true);  // the newest end of a long history
    const int unread = model->unreadSnapshot();
    EXPECT_EQ(unread, 3);
    // Back into the history, as a scroll of the wheel would go.
    QQuickItem* list = item("chatMessageList");
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    ASSERT_TRUE(waitFor([&] {
        settle(20);
        return shown("jumpToUnread");
    }));
    settle(300);
    EXPECT_EQ(item("jumpToUnread")->property("text").toString(),
              QString::fromUtf8(manyText).arg(unread));
    grab(QString("chat-unread-chip-%1.png").arg(locale));

    click("jumpToUnread");
    // Paging back through the history takes long on a loaded machine.
    ASSERT_TRUE(runUntil([&] { return model->highlightedMessageId() == first; }, 90000));
    const int row = model->list()->listIndexOf(first);
    ASSERT_TRUE(runUntil([&] { return delegateAt(row) != nullptr; }));
    settle(200);
    grab(QString("chat-unread-jumped-%1.png").arg(locale));
}

TEST_F(ChatActionsViewTest, UnreadChipInEnglish) {
    checkUnreadChip("en", "%1 new messages");
}

TEST_F(ChatActionsViewTest, UnreadChipInHungarian) {
    checkUnreadChip("hu", "%1 új üzenet");
}

// The search page over the open chat: the typed text finds two messages
// far back in the history; a click on a hit closes the page and the chat
// pages back to that message and highlights it.
void ChatActionsViewTest::checkSearch(const char* locale, const char* hint) {
    QJsonArray history;
    const QDateTime start = client->clock.now().addDays(-3);
    for (int i = 0; i < 160; ++i) {
        QString text = QString("Older message number %1").arg(i);
        if (i == 20) text = "Vet appointment on Tuesday at 10";
        if (i == 24) text = "Vet says Mici is perfectly healthy";
        history.append(QJsonObject{{"id", QString("m-deep-%1").arg(i)},
                                   {"senderId", i % 3 ? demo::kBenceId : demo::kAdminId},
                                   {"text", text},
                                   {"createdAt", start.addSecs(600 * i).toString(Qt::ISODate)}});
    }
    server->control("seed-history",
                    {{"conversationId", demo::kDirectConversationId}, {"messages", history}});
    signInAndLoad(locale);
    search = std::make_unique<ChatSearchModel>(client->container, demo::kDirectConversationId);
    showText(R"(
import QtQuick
import Quillo
Item {
    width: 560; height: 760
    required property string chatId
    required property ChatSearchModel searchModel
    ChatScreen {
        objectName: "screenUnderTest"
        anchors.fill: parent
        conversationId: chatId
        embedded: true
    }
    ChatSearchScreen {
        objectName: "searchUnderTest"
        anchors.fill: parent
        model: searchModel
    }
}
)",
             {{"chatId", QString(demo::kDirectConversationId)},
              {"searchModel", QVariant::fromValue(search.get())}});
    model = item("screenUnderTest")->property("model").value<ChatScreenModel*>();
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(waitFor([&] { return model->list() && model->listSettled(); }));
    settle(300);
    model->openSearch();  // the page the navigator would show over the chat
    EXPECT_TRUE(shown("chatSearchEmpty"));
    EXPECT_EQ(item("chatSearchField")->property("placeholderText").toString(),
              QString::fromUtf8(hint));
    item("chatSearchField")->forceActiveFocus();
    for (const char c : {'v', 'e', 't'}) QTest::keyClick(view.get(), c);
    QTest::keyClick(view.get(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return search->results().size() == 2 && !search->loading(); }));
    settle(300);
    EXPECT_TRUE(shown("chatSearchResults"));
    grab(QString("chat-search-%1.png").arg(locale));

    // The jump holds the hit's row in view only while its highlight pin runs
    // (1.4 s of real time); rows measured later may carry it away, and on a
    // busy machine the test may look later than that. So the row is looked
    // for at the moment the hit is highlighted.
    bool hitInViewWhenHighlighted = false;
    const auto watch = QObject::connect(model, &ChatScreenModel::highlightChanged, view.get(), [&] {
        if (model->highlightedMessageId() != "m-deep-20") return;
        const int row = model->list()->listIndexOf("m-deep-20");
        hitInViewWhenHighlighted = row >= 0 && delegateAt(row) != nullptr;
    });
    // A real click on the older hit.
    QQuickItem* hit = item("chatSearchHit_m-deep-20");
    ASSERT_NE(hit, nullptr);
    QTest::mouseClick(view.get(), Qt::LeftButton, {},
                      hit->mapToScene(QPointF(hit->width() / 2, hit->height() / 2)).toPoint());
    ASSERT_TRUE(waitFor([&] { return model->jumpInProgress(); }));
    item("searchUnderTest")->setVisible(false);  // the navigator's pop
    ASSERT_TRUE(runUntil([&] { return model->highlightedMessageId() == "m-deep-20"; }));
    QObject::disconnect(watch);
    EXPECT_TRUE(hitInViewWhenHighlighted);
    settle(200);
    grab(QString("chat-search-jumped-%1.png").arg(locale));
}

TEST_F(ChatActionsViewTest, SearchWithResultsInEnglish) {
    checkSearch("en", "Search in chat");
}

TEST_F(ChatActionsViewTest, SearchWithResultsInHungarian) {
    checkSearch("hu", "Keresés a beszélgetésben");
}

// In the chat with the assistant: pets outside their safe zones slide down
// under the header, the paw lists every pet for six seconds, and a peek of
// the persona at the user's place lights the badge next to the title.
void ChatActionsViewTest::checkKittenPanelAndPeek(const char* locale, const char* peekText,
                                                  const char* outside) {
    signInAndLoad(locale);
    const QString botChat = server->openDirectChat(demo::kAdminEmail, demo::kBotId);
    ASSERT_FALSE(botChat.isEmpty());
    post(demo::kAdminEmail, botChat, {{"type", "text"}, {"text", "Where are the cats?"}});
    // A live share of Anna's, pinned under the panel. Its map's tiles come
    // from the test server's second origin.
    OutsideHostOverrides::set({{QStringLiteral("tile.openstreetmap.org"), server->origin2Url()}});
    const std::shared_ptr<void> overridesBack(nullptr,
                                              [](void*) { OutsideHostOverrides::set({}); });
    const QDateTime now = client->clock.now();
    server->control(
        "add-messages",
        {{"conversationId", botChat},
         {"messages",
          QJsonArray{QJsonObject{
              {"id", "m-live-anna"},
              {"senderId", demo::kAdminId},
              {"type", "location"},
              {"createdAt", now.addSecs(-60).toString(Qt::ISODateWithMs)},
              {"location",
               QJsonObject{{"lat", 47.5},
                           {"lng", 19.05},
                           {"isLive", true},
                           {"sessionId", "s-live-anna"},
                           {"updatedAt", now.addSecs(-60).toString(Qt::ISODateWithMs)},
                           {"expiresAt", now.addSecs(3600).toString(Qt::ISODateWithMs)}}}}}}});
    auto& conversations = client->container.read(conversationsProvider);
    ASSERT_TRUE(waitFor([&] { return conversations.conversationById(botChat).has_value(); }));
    showChat(botChat);
    // The banner's top: 4 px under the panel's rows, none while it is hidden.
    const auto bannerTop = [&] {
        return item("liveLocationBanner")->mapToItem(item("chatScreen"), QPointF(0, 0)).y();
    };
    ASSERT_TRUE(waitFor([&] { return shown("liveLocationRow0"); }));
    EXPECT_EQ(bannerTop(), 56 + 4);
    EXPECT_TRUE(shown("chatSharedMedia"));
    EXPECT_FALSE(item("kittenDangerPanel")->isEnabled()) << "hidden, it takes no taps";

    const auto square = [](double lat) {
        return QList<GeoPoint>{
            {lat - 0.01, 18.99}, {lat - 0.01, 19.01}, {lat + 0.01, 19.01}, {lat + 0.01, 18.99}};
    };
    KittenTrackingState tracking{.serverEnabled = true, .hasAccess = true, .trackingEnabled = true};
    tracking.geofences = {
        GeofenceZone{.id = "z-garden", .name = "Garden", .type = "safe", .polygon = square(47.0)},
        GeofenceZone{
            .id = "z-road", .name = "Main road", .type = "danger", .polygon = square(48.0)}};
    const auto pet = [](const char* id, const char* name, double lat, const char* activity) {
        TractivePet p;
        p.id = id;
        p.trackerId = QString("trk-") + id;
        p.name = name;
        p.lat = lat;
        p.lng = 19.0;
        p.activityState = activity;
        return p;
    };
    tracking.pets = {pet("p1", "Mici", 47.0, "sleeping"), pet("p2", "Bolyhos", 48.0, "active"),
                     pet("p3", "Pamacs", 50.0, "resting")};
    client->container.read(kittenTrackingProvider).replace(tracking);
    ASSERT_TRUE(waitFor([&] {
        settle(20);
        return kittenRows().size() == 2 && item("kittenDangerPanel")->isEnabled();
    }));
    settle(400);  // the slide
    EXPECT_TRUE(shown("chatKittenPaw"));
    EXPECT_FALSE(shown("chatSharedMedia"));
    const QString firstLine =
        kittenRows().at(0)->findChild<QQuickItem*>("kittenDangerLine")->property("text").toString();
    EXPECT_TRUE(firstLine.contains("Bolyhos") && firstLine.contains("Main road"));
    const QString secondLine =
        kittenRows().at(1)->findChild<QQuickItem*>("kittenDangerLine")->property("text").toString();
    EXPECT_TRUE(secondLine.contains(QString::fromUtf8(outside))) << secondLine.toStdString();
    // Right under the header, one pixel and two rows high.
    QQuickItem* panel = item("kittenDangerPanel");
    EXPECT_EQ(panel->mapToItem(item("chatScreen"), QPointF(0, 0)).y(), 56);
    EXPECT_EQ(panel->height(), 2 * 28 + 1);
    EXPECT_EQ(bannerTop(), 56 + 2 * 28 + 1 + 4);
    grab(QString("chat-kitten-danger-%1.png").arg(locale));

    click("chatKittenPaw");
    ASSERT_TRUE(waitFor([&] {
        settle(20);
        return kittenRows().size() == 3;
    }));
    settle(400);
    EXPECT_EQ(bannerTop(), 56 + 3 * 28 + 1 + 4);
    grab(QString("chat-kitten-paw-%1.png").arg(locale));
    client->clock.advance(6100);
    ASSERT_TRUE(waitFor([&] {
        settle(20);
        return kittenRows().size() == 2;
    }));

    // The persona peeks.
    // Again if the notice went out while the socket was between connections.
    bool lit = false;
    for (int attempt = 0; attempt < 20 && !lit; ++attempt) {
        server->control("nivora-peek", {{"userId", demo::kAdminId}, {"placeLabel", "Szeged"}});
        lit = waitFor(
            [&] {
                settle(20);
                return shown("nivoraLocationPeekBadge");
            },
            1000);
    }
    ASSERT_TRUE(lit);
    EXPECT_EQ(textOf("nivoraLocationPeekText"), QString::fromUtf8(peekText));
    // After the title, and the pill holds its whole text.
    QQuickItem* title = item("chatTitle");
    QQuickItem* pill = item("nivoraLocationPeekBadge");
    QQuickItem* pillText = item("nivoraLocationPeekText");
    EXPECT_GE(pill->mapToScene(QPointF(0, 0)).x(),
              title->mapToScene(QPointF(title->width(), 0)).x());
    EXPECT_GE(pill->width(), pillText->width() + 12);
    EXPECT_EQ(pillText->property("truncated").toBool(), false);
    settle(300);
    grab(QString("chat-header-peek-%1.png").arg(locale));
    client->clock.advance(12100);
    ASSERT_TRUE(waitFor([&] {
        settle(20);
        return !shown("nivoraLocationPeekBadge");
    }));
    EXPECT_EQ(item("nivoraLocationPeekBadge")->width(), 0);
}

TEST_F(ChatActionsViewTest, KittenPanelAndPeekBadgeInEnglish) {
    checkKittenPanelAndPeek("en", "Nivora checking · Szeged", "Outside zones");
}

TEST_F(ChatActionsViewTest, KittenPanelAndPeekBadgeInHungarian) {
    checkKittenPanelAndPeek("hu", "Nivora ellenőrzi · Szeged", "Zónán kívül");
}
