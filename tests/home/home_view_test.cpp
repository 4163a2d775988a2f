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
#include "root/app_root.h"
#include "screens/home/forward_screen.h"
#include "screens/home/home_screen.h"
#include "screens/home/new_group_screen.h"
#include "view_fixture.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

class HomeView : public ViewTest {
protected:
    static void SetUpTestSuite() {
        server = new DevServer;
        ASSERT_TRUE(server->start()) << server->startError().toStdString();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        server->control("reset");
        HomeScreenModel::resetSessionRestoreForTest();
        ViewTest::SetUp();
        client = std::make_unique<ChatClient>(dir.path(), server->baseUrl());
        app = std::make_unique<AppRoot>(client->container);
        AppRoot::setInstance(app.get());
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
        auto& list = client->container.read(conversationsProvider);
        auto& users = client->container.read(usersProvider);
        ASSERT_TRUE(waitFor([&] { return list.state().hasValue() && users.state().hasValue(); }));
    }
    void TearDown() override {
        closeView();
        home = nullptr;
        app.reset();
        client.reset();
        ViewTest::TearDown();
    }
    // Each state is shown in a view of its own.
    void ensureView() {
        if (view) return;
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setColor(Qt::white);
    }
    void showHome(const QString& locale) {
        ensureView();
        client->container.read(appLocalizationsProvider).setLocale(locale);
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
        home->setParent(root);
        settle(300);
    }
    // A pushed page in its frame, as the page stack shows it.
    void showPage(const QString& url, QObject* model) {
        ensureView();
        showText(
            R"(
import QtQuick
import Quillo
AppRouteShell {
    width: 1120; height: 780
}
)",
            {{"pageUrl", url},
             {"pageProperties",
              QVariantMap{{"model", QVariant::fromValue(model)},
                          {"navigator",
                           QVariant::fromValue(&client->container.read(appNavigatorProvider))}}}});
        view->resize(1120, 780);
        settle(300);
    }
    QString suffix(const QString& locale) { return locale == "hu" ? "_hu.png" : ".png"; }

    static DevServer* server;
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<AppRoot> app;
    HomeScreenModel* home = nullptr;
};

DevServer* HomeView::server = nullptr;

TEST_F(HomeView, TheTicketCardUpcomingAndRecent) {
    const qint64 now = client->clock.now().toMSecsSinceEpoch();
    JournalItemRow row;
    row.localId = "t-upcoming";
    row.kind = "ticket";
    row.title = "Budapest → Lisbon";
    row.ticketCategory = "flight";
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
    row.localId = "t-upcoming";
    row.title = "Night train to Vienna";
    row.ticketCategory = "train";
    row.ticketDateMs = now - 40 * 60 * 1000;
    ASSERT_TRUE(awaitTask(client->db().saveJournalItem(row)));
    for (const QString locale : {"en", "hu"}) {
        showHome(locale);
        ASSERT_TRUE(waitFor([&] { return shown("ticketDismiss"); }));
        settle(300);
        grab("ticket_recent" + suffix(locale));
        closeView();
    }
}

}  // namespace
