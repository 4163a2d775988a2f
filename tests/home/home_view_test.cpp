// The home on screen, signed in against the dev server: the empty home's
// header, people and cards; a conversation in the panel hides the bar; the
// Server tab; the new group and forward pages; the ticket card. With
// QUILLO_SCREENSHOT_DIR each state is written as a PNG (ctest also runs these
// in a real window under Xvfb as home_real_window).

#include "chat_client_fixture.h"
#include "core/chat/conversations_notifier.h"
#include "core/db/local_db.h"
#include "core/people/users_notifier.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/session_position.h"
#include "core/shell/toasts.h"
#include "dev_server_view_fixture.h"
#include "platform/recording_notification_layer.h"
#include "root/app_root.h"
#include "screens/home/forward_screen.h"
#include "screens/home/home_screen.h"
#include "screens/home/new_group_screen.h"
#include "services/notifications/notification_service.h"
#include "view_fixture.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

// Shows the home in a QQuickView in one of two ways. showHome() puts a single HomeScreen on a
// model made here, enough for the cards; showPages() shows the navigator's whole page stack,
// needed wherever a test goes back or pushes a page. Items are found by object name, often a
// prefix followed by an id. The client, its navigator and the server's data outlive a view, so a
// test that loops over languages has to undo what it opened.
class HomeView : public DevServerViewTest {
protected:
    void SetUp() override {
        DevServerViewTest::SetUp();
        HomeScreenModel::resetSessionRestoreForTest();
        client = std::make_unique<ChatClient>(dir.path(), server->baseUrl());
        // Notifications are recorded, and clicked as a user would.
        layer = &static_cast<RecordingNotificationLayer&>(client->container.overrideWith(
            notificationLayerProvider,
            std::unique_ptr<NotificationLayer>(std::make_unique<RecordingNotificationLayer>())));
        // Created after the notification layer is replaced, so whatever the app root and the
        // sign-in start up finds the recording layer in the container.
        app = std::make_unique<AppRoot>(client->container);
        AppRoot::setInstance(app.get());
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
        auto& list = client->container.read(conversationsProvider);
        auto& users = client->container.read(usersProvider);
        ASSERT_TRUE(waitFor([&] { return list.state().hasValue() && users.state().hasValue(); }));
    }
    void TearDown() override {
        // The view goes first, because its items are bound to models that use the container. The
        // home pointer is dropped with it, then the app root goes, and the client that owns the
        // container last.
        closeView();
        home = nullptr;
        app.reset();
        client.reset();
        ViewTest::TearDown();
    }
    // Each state is shown in a view of its own.
    void ensureView() {
        // A view that is still open is kept. A test that wants a fresh one calls closeView()
        // first, as the language loops do at the end of a pass.
        if (view) return;
        view = std::make_unique<QQuickView>();
        // The QML texts below import Quillo, whose module is found in the resources under this
        // path.
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The root item follows the view's size, so resizing the view resizes the home.
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setColor(Qt::white);
    }
    void showHome(const QString& locale) {
        ensureView();
        view->resize(1120, 780);
        client->container.read(appLocalizationsProvider).setLocale(locale);
        // Nothing owns the model until it is given to the root item below. It is passed as an
        // initial property because homeModel is required and must be set when the root is created.
        home = new HomeScreenModel(client->container);
        showText(R"(
import QtQuick
import Quillo
Item {
    id: box
    width: 1120; height: 780
    required property HomeScreenModel homeModel
    HomeScreen { anchors.fill: parent; model: box.homeModel }
}
)",
                 {{"homeModel", QVariant::fromValue(home)}});
        view->resize(1120, 780);
        // From here the root item owns the model, so it goes when the view is closed and the next
        // showHome() makes a new one.
        home->setParent(root);
        settle(300);
    }
    // The signed-in page stack as the app shows it: the navigator's home at
    // the root, pushed pages in their frames above it.
    void showPages(const QString& locale) {
        // The locale is set before the QML is loaded, so the first texts on screen are already in
        // the language under test.
        ensureView();
        view->resize(1120, 780);  // the stack takes the window's size when shown
        client->container.read(appLocalizationsProvider).setLocale(locale);
        showText(R"(
import QtQuick
import Quillo
AppPageStack {
    width: 1120; height: 780
    selfFramedKinds: ["HomeScreen"]
}
)",
                 {{"navigator", QVariant::fromValue(&navigator())}});
        view->resize(1120, 780);
        settle(300);
        // The home here is the navigator's own, the model of the first route in its stack. The
        // fixture just borrows the pointer and must not delete it.
        home =
            qobject_cast<HomeScreenModel*>(navigator().modelFor(navigator().routes().first().id));
        ASSERT_NE(home, nullptr);
    }
    AppNavigator& navigator() { return client->container.read(appNavigatorProvider); }
    // English pictures carry no language mark, so "home_empty" becomes home_empty.png or
    // home_empty_hu.png.
    QString suffix(const QString& locale) { return locale == "hu" ? "_hu.png" : ".png"; }

    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<AppRoot> app;
    // Owned by the container, which took the layer in SetUp, so it is valid until the client is
    // reset.
    RecordingNotificationLayer* layer = nullptr;
    HomeScreenModel* home = nullptr;
};

// Walks one home through its states in turn: empty, a conversation from the rail, back, a chat
// from a person chip, back, the Server tab, back. Each part starts from the empty home the one
// before has left, so the steps cannot be reordered freely.
TEST_F(HomeView, TheEmptyHomeThePanelBackAndTheServerTabInBothLanguages) {
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        showPages(locale);
        ASSERT_TRUE(waitFor([&] { return shown("personChip_" + QString(demo::kBenceId)); }));
        ASSERT_TRUE(waitFor([&] { return shown("activityChips"); }));
        // Time for the layout and animations to come to rest before the texts are read and the
        // picture is taken.
        settle(400);
        EXPECT_EQ(textOf("homeFirstName"), "Anna");
        EXPECT_TRUE(textOf("homeGreeting").endsWith(",")) << textOf("homeGreeting").toStdString();
        EXPECT_FALSE(textOf("homeDate").isEmpty());
        EXPECT_TRUE(shown("pastelNavBar"));
        EXPECT_EQ(textOf("newGroupTitle"),
                  locale == "hu" ? "Csoportos beszélgetés indítása" : "Start a group chat");
        grab("home_empty" + suffix(locale));

        // A rail entry shows its conversation in the panel and hides the bar.
        click("railEntry_" + QString(demo::kGroupConversationId));
        ASSERT_TRUE(waitFor([&] { return shown("chatScreen"); }));
        EXPECT_EQ(item("chatScreen")->property("conversationId").toString(),
                  demo::kGroupConversationId);
        EXPECT_FALSE(shown("pastelNavBar"));
        EXPECT_FALSE(shown("desktopEmptyHome"));

        // The app's back: the selection goes, the empty home and the bar come back.
        navigator().popAppRoute();
        ASSERT_TRUE(waitFor([&] { return shown("desktopEmptyHome"); }));
        EXPECT_TRUE(shown("pastelNavBar"));
        // The chat item may be destroyed already or still exist unseen; both count as gone. item()
        // comes first so that shown() is asked about an item that exists.
        EXPECT_FALSE(item("chatScreen") && shown("chatScreen"));

        // A person chip goes through the connection flow: Bence is a
        // contact, so his chat opens in the panel.
        ASSERT_TRUE(waitFor([&] { return shown("personChip_" + QString(demo::kBenceId)); }));
        settle(300);
        click("personChip_" + QString(demo::kBenceId));
        ASSERT_TRUE(waitFor([&] { return shown("chatScreen"); }));
        EXPECT_EQ(item("chatScreen")->property("conversationId").toString(),
                  demo::kDirectConversationId);
        EXPECT_FALSE(shown("pastelNavBar"));
        navigator().popAppRoute();
        ASSERT_TRUE(waitFor([&] { return shown("desktopEmptyHome"); }));

        // The bar's Server item; the rail goes with the Home tab.
        click("navItem1");
        // Waits for both halves of the change, since for a moment both tabs or neither could be
        // visible.
        ASSERT_TRUE(waitFor([&] { return shown("statsScreen") && !shown("homeTabContent"); }));
        EXPECT_EQ(home->homeTab(), 1);
        EXPECT_FALSE(shown("desktopLeftRail"));
        EXPECT_TRUE(shown("pastelNavBar"));
        settle(300);
        grab("home_server" + suffix(locale));

        // Back from the Server tab leads to the Home tab; once more is not the home's.
        navigator().popAppRoute();
        // With no selection open, the same back that cleared the panel earlier now changes the
        // tab.
        ASSERT_TRUE(waitFor([&] { return shown("homeTabContent") && !shown("statsScreen"); }));
        EXPECT_EQ(home->homeTab(), 0);
        EXPECT_TRUE(shown("desktopEmptyHome"));
        EXPECT_TRUE(shown("desktopLeftRail"));
        closeView();
        // The navigator lives on after the view, so a page left on it would still be there in the
        // next language.
        navigator().popToHome();
    }
}

TEST_F(HomeView, AConversationDeletedWhileOpenGivesBackTheEmptyHome) {
    showPages("en");
    click("railEntry_" + QString(demo::kGroupConversationId));
    ASSERT_TRUE(waitFor([&] { return shown("chatScreen"); }));
    auto& list = client->container.read(conversationsProvider);
    // Deleted through the notifier, with no click in the chat, so the panel has to follow the list
    // by itself.
    awaitTask(list.deleteForMe(QString::fromLatin1(demo::kGroupConversationId)));
    ASSERT_TRUE(waitFor([&] { return shown("desktopEmptyHome"); }));
    EXPECT_FALSE(item("chatScreen") && shown("chatScreen"));
    EXPECT_TRUE(shown("pastelNavBar"));
}

TEST_F(HomeView, LeavingTheForegroundSavesWhereTheHomeIs) {
    showPages("en");
    auto& saver = client->container.read(sessionPositionSaverProvider);
    // The home hands over its save function some time after it starts. Hidden before that, the app
    // would have nothing to call and the stored position would stay as it was.
    ASSERT_TRUE(waitFor([&] { return saver.hasSaver(); }));
    click("railEntry_" + QString(demo::kGroupConversationId));
    ASSERT_TRUE(waitFor([&] { return shown("chatScreen"); }));
    // Something else wrote meanwhile; hiding the app writes the home's place again.
    saveSessionPosition(std::nullopt, 1, {});
    app->setLifecycle(AppLifecycle::hidden);
    // The position written in between, no conversation and tab 1, differs from the home's in both
    // fields. Finding the group and tab 0 here proves that hiding the app wrote again.
    const SessionPosition saved = loadSavedSessionPosition();
    EXPECT_EQ(saved.conversationId, QString::fromLatin1(demo::kGroupConversationId));
    EXPECT_EQ(saved.homeTab, 0);
}

// A message arrives while the home is up; its notification, clicked, opens
// the conversation in the home's panel, from above a pushed page too.
TEST_F(HomeView, AClickedNotificationOpensItsConversationInThePanel) {
    auto& notifications = client->container.read(notificationServiceProvider);
    // The service is listening and ready before the message is sent, so the message cannot slip
    // past it.
    notifications.bindIncomingMessages();
    awaitTask(notifications.ensureReady());
    // One millisecond beyond the grace period, so the message below does not fall within it.
    client->clock.advance(NotificationService::kGraceMs + 1);
    showPages("en");
    // A page above the home makes the click do two things: close this page and open the
    // conversation beneath it.
    navigator().pushRoute("settings");
    settle(300);
    ASSERT_EQ(navigator().depth(), 2);

    // Bence signs in straight at the server, apart from the client under test, so his message
    // reaches the home as one from somebody else.
    const QString bence =
        server->signIn(demo::kBenceEmail).object().value("accessToken").toString();
    const auto posted = server->request(
        "POST", QStringLiteral("/api/conversations/%1/messages").arg(demo::kDirectConversationId),
        QJsonObject{{"type", "text"}, {"text", "Dinner at eight?"}}, bence);
    ASSERT_EQ(posted.status, 200);
    ASSERT_TRUE(waitFor([&] { return !layer->onScreen().isEmpty(); }));
    // The payload is the one the service put on the notification, not one written by the test, so
    // both ends of it are checked.
    layer->tap(layer->onScreen().last().payload);

    // Depth 1 alone would also hold if the settings page had closed and nothing had opened, so the
    // chat is waited for too.
    ASSERT_TRUE(waitFor([&] { return navigator().depth() == 1 && shown("chatScreen"); }));
    EXPECT_EQ(item("chatScreen")->property("conversationId").toString(),
              demo::kDirectConversationId);
    EXPECT_EQ(home->selection(), QString::fromLatin1(demo::kDirectConversationId));
    EXPECT_FALSE(shown("pastelNavBar"));
}

TEST_F(HomeView, NewGroupFromTheHomeCardInBothLanguagesThenItsChatReplacesTheForm) {
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        showPages(locale);
        ASSERT_TRUE(waitFor([&] { return shown("newGroupAction"); }));
        settle(400);
        click("newGroupAction");
        ASSERT_TRUE(waitFor([&] { return shown("newGroupScreen"); }));
        settle(400);  // the page's push transition
        // The form is the page on top, so its model is taken from the top route and can be
        // compared with what was typed and ticked.
        auto* group =
            qobject_cast<NewGroupScreenModel*>(navigator().modelFor(navigator().top().id));
        ASSERT_NE(group, nullptr);
        ASSERT_TRUE(waitFor([&] { return shown("tick_" + QString(demo::kBenceId)); }));
        click("groupNameFieldInput");
        // Key events go to the item that has focus in the view, so the click on the name field has
        // to come first.
        for (const char c : std::string("Weekend")) QTest::keyClick(view.get(), c);
        click("tick_" + QString(demo::kBenceId));
        settle(300);
        EXPECT_EQ(group->name(), "Weekend");
        EXPECT_EQ(group->selectedIds(), QStringList{demo::kBenceId});
        EXPECT_EQ(textOf("newGroupPageTitle"), locale == "hu" ? "Új csoport" : "New group");
        grab("new_group" + suffix(locale));
        // The group is created in the last pass alone. The English pass leaves a filled form
        // behind without sending it, so the Hungarian one starts from the same conversations.
        if (locale == "hu") {
            click("createGroupButton");
            ASSERT_TRUE(waitFor([&] { return navigator().top().page.kind == "ChatScreen"; }));
            // Home and chat make two. Had the chat been pushed above the form instead of taking
            // its place, the depth would be 3.
            EXPECT_EQ(navigator().depth(), 2);
            // The form leaves with the replace transition.
            EXPECT_TRUE(
                waitFor([&] { return !item("newGroupScreen") || !shown("newGroupScreen"); }));
            // Back from the group's chat leads home, not to the form.
            navigator().popAppRoute();
            ASSERT_TRUE(waitFor([&] { return navigator().depth() == 1; }));
            settle(300);
            EXPECT_FALSE(item("newGroupScreen") && shown("newGroupScreen"));
        }
        closeView();
        navigator().popToHome();
    }
}

TEST_F(HomeView, TheForwardPageInBothLanguagesSendsAndCloses) {
    // The messages exist in memory alone. The forward page is given the messages themselves, so
    // they need not be in a conversation, and the second is a copy with its own id to make the
    // title count two.
    Message m;
    m.id = "m1";
    m.type = "text";
    m.text = "Hello";
    Message n = m;
    n.id = "m2";
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        showPages(locale);
        openForwardScreen(navigator(), {m, n});
        ASSERT_TRUE(waitFor([&] { return shown("forwardScreen"); }));
        settle(400);
        ASSERT_TRUE(
            waitFor([&] { return shown("forwardTo_" + QString(demo::kDirectConversationId)); }));
        settle(300);
        const bool english = locale == "en";
        EXPECT_EQ(textOf("forwardTitle"), english ? QStringLiteral("Forward 2 messages")
                                                  : QStringLiteral("2 üzenet továbbítása"));
        grab("forward" + suffix(locale));
        // One click on a conversation both sends and closes the page, with no confirming step; the
        // depth going back to 1 shows the close.
        click("forwardTo_" + QString(demo::kDirectConversationId));
        ASSERT_TRUE(waitFor([&] { return navigator().depth() == 1; }));
        // The toast is read from its provider, not from the screen, as the page that caused it is
        // gone by now.
        EXPECT_EQ(client->container.read(appToastProvider).text(),
                  english ? QStringLiteral("Forwarded to Bence")
                          : QStringLiteral("Továbbítva ide: Bence"));
        // The forwarded copies have reached the server before the client closes.
        ASSERT_TRUE(waitFor([&] { return awaitTask(client->db().outboxCount()) == 0; }));
        closeView();
        navigator().popToHome();
    }
}

TEST_F(HomeView, TheTicketCardUpcomingAndRecent) {
    // Times are set from the client's clock, the one the card counts by, so the texts come out the
    // same on any day the test runs.
    const qint64 now = client->clock.now().toMSecsSinceEpoch();
    JournalItemRow row;
    row.localId = "t-upcoming";
    row.kind = "ticket";
    row.title = "Budapest → Lisbon";
    row.ticketCategory = "flight";
    // 2 * 60 + 15 = 135 minutes, or 8,100,000 ms ahead, which the card shows as "In 2h 15m".
    row.ticketDateMs = now + (2 * 60 + 15) * 60 * 1000;
    ASSERT_TRUE(awaitTask(client->db().saveJournalItem(row)));
    for (const QString locale : {"en", "hu"}) {
        showHome(locale);
        ASSERT_TRUE(waitFor([&] { return shown("homeUpcomingTicketCard"); }));
        settle(300);
        EXPECT_EQ(textOf("ticketDetail"),
                  locale == "hu" ? "Repülő · In 2h 15m" : "Flight · In 2h 15m");
        grab("ticket_upcoming" + suffix(locale));
        closeView();
    }
    // The id is kept, so this save is meant to take the upcoming ticket's place, and the card has
    // just one ticket to choose.
    row.localId = "t-upcoming";
    row.title = "Night train to Vienna";
    row.ticketCategory = "train";
    // 40 minutes ago is past the departure but within the two hours for which a recent ticket is
    // still shown.
    row.ticketDateMs = now - 40 * 60 * 1000;
    ASSERT_TRUE(awaitTask(client->db().saveJournalItem(row)));
    for (const QString locale : {"en", "hu"}) {
        showHome(locale);
        // Waits for the dismiss button and not just for the card, since the button belongs to the
        // recent state that the picture should show.
        ASSERT_TRUE(waitFor([&] { return shown("ticketDismiss"); }));
        settle(300);
        grab("ticket_recent" + suffix(locale));
        closeView();
    }
}

}  // namespace
