// The home's left rail against the dev server: its model follows the
// conversation list by diff, the first load shows the loader, a failure
// Retry, and the rail shows its entries, badges, selection and footer.

#include "app_view_fixture.h"
#include "chat_client_fixture.h"
#include "core/chat/conversations_notifier.h"
#include "core/diagnostics/feedback_tickets.h"
#include "core/people/users_notifier.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "root/app_root.h"
#include "view_fixture.h"
#include "widgets/home/chat_avatar_rail_model.h"
#include "widgets/home/desktop_left_rail_model.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Checks the home's left rail on two levels: its list model alone, through the signals it sends,
// and the whole rail in a window, through what is shown and clicked. Changes are mostly made on
// the server as another user, so they reach the model through the client as they would in use. The
// rail model is built from the client's container and handed to a small QML page, which keeps the
// selected id itself. Tests for the loader and for Retry must prepare the server before the rail
// is shown, because showing it starts the first load. Two plain tests cover the badge text and the
// ticket counts.
class RailTest : public AppViewTest {
protected:
    // The view is closed first because its page is bound to the rail model, and the model goes
    // before the base class cleans up, since it was built from the client's container.
    void TearDown() override {
        closeView();
        rail.reset();
        AppViewTest::TearDown();
    }
    // Reading the providers starts them; the wait ends when both have a value. Tests that want to
    // see the first load must not call this, as the conversations would already be there.
    void signInAndLoad() {
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
        auto& list = client->container.read(conversationsProvider);
        auto& users = client->container.read(usersProvider);
        ASSERT_TRUE(waitFor([&] { return list.state().hasValue() && users.state().hasValue(); }));
    }
    // Signs in with a separate request, so the test client stays signed in as its own user.
    QString tokenOf(const char* email) {
        return server->signIn(email).object().value("accessToken").toString();
    }
    // Changes data on the server as Bence, so the client learns of it from the server and not from
    // a local update.
    void postAsBence(const QString& path, const QJsonObject& body) {
        ASSERT_EQ(server->request("POST", path, body, tokenOf(demo::kBenceEmail)).status, 200);
    }
    static QStringList ids(const ChatAvatarRailModel& model) {
        QStringList out;
        for (const ChatRailRow& row : model.rows()) out << row.id;
        return out;
    }
    // Gives -1 when the id has no row, which is how a test sees that a conversation has left the
    // rail.
    static int rowOf(const ChatAvatarRailModel& model, const QString& id) {
        return int(ids(model).indexOf(id));
    }
    // Sets the language, builds a new rail model and loads a page around it. Assigning rail
    // destroys the previous model, so a view that still uses it has to be closed first. The page
    // writes a chosen id to selected, which the rail reads back as selectedId; it starts as null,
    // so nothing is chosen.
    void showRail(const QString& locale = "en") {
        client->container.read(appLocalizationsProvider).setLocale(locale);
        rail = std::make_unique<DesktopLeftRailModel>(client->container);
        showText(R"(
import QtQuick
import Quillo
DesktopChrome {
    id: frame
    width: 900; height: 720
    required property DesktopLeftRailModel railModel
    property var selected: null
    leftRail: DesktopLeftRail {
        model: frame.railModel
        chromeState: frame.windowState
        selectedId: frame.selected
        onSelect: (id) => frame.selected = id
    }
}
)",
                 {{"railModel", QVariant::fromValue(rail.get())}});
        settle(100);
    }
    // Searches the item itself and then its children, depth first. It is needed because each entry
    // has parts with the same names, such as "railBadge", so a search from the root would not tell
    // whose badge it found. A null start gives null.
    static QQuickItem* inside(QQuickItem* from, const QString& name) {
        if (!from) return nullptr;
        if (from->objectName() == name) return from;
        for (QQuickItem* child : from->childItems())
            if (QQuickItem* found = inside(child, name)) return found;
        return nullptr;
    }
    // The border is a grouped property, so it is read as an object first and its colour after
    // that. An entry that is not selected has a ring with alpha 0.
    QColor ringOf(const QString& entry) {
        QQuickItem* ring = inside(item(entry), "railItemRing");
        return ring->property("border").value<QObject*>()->property("color").value<QColor>();
    }
    // False until showRail() has built the model, then true once the list has loaded.
    bool railReady() { return rail && rail->body()->status() == ChatAvatarRailModel::Ready; }

    std::unique_ptr<DesktopLeftRailModel> rail;
};

}  // namespace

TEST(RailBadgeText, CountsAbove99AreCut) {
    // Covers both edges: zero and below give no text, 99 is still written out, and 100 is the
    // first count shown as "99+".
    const std::pair<qint64, const char*> cases[] = {{-1, ""},   {0, ""},      {1, "1"},
                                                    {99, "99"}, {100, "99+"}, {12345, "99+"}};
    for (const auto& [count, text] : cases) EXPECT_EQ(railBadgeText(count), text) << count;
}

TEST(OpenFeedbackCounts, OnlyOpenTicketsCountAndNoListCountsNothing) {
    EXPECT_EQ(openFeedbackCounts(FeedbackTicketsState::loading()), (OpenFeedbackCounts{0, 0}));
    const QList<FeedbackTicket> tickets{{"1", "bug", "open"},       {"2", "bug", "open"},
                                        {"3", "bug", "open"},       {"4", "bug", "resolved"},
                                        {"5", "feature", "closed"}, {"6", "idea", "open"}};
    // Tickets 1 to 3 are the open bugs. The second count is 1 because of the open "idea", as the
    // only "feature" ticket is closed: an open ticket that is not a bug counts there.
    EXPECT_EQ(openFeedbackCounts(FeedbackTicketsState::data(tickets)), (OpenFeedbackCounts{3, 1}));
    // A failed reload keeps the last list.
    FeedbackTicketsState failedReload = FeedbackTicketsState::data(tickets);
    // Only the status changes and the tickets stay in the state, so the counts must come from the
    // list even after an error.
    failedReload.status = FeedbackTicketsState::Status::error;
    EXPECT_EQ(openFeedbackCounts(failedReload), (OpenFeedbackCounts{3, 1}));
}

TEST_F(RailTest, ModelFollowsTheConversationListWithoutAReset) {
    signInAndLoad();
    // Built after the lists have loaded, so the rows exist from the start. The spies are attached
    // afterwards and count only later changes.
    ChatAvatarRailModel model(client->container);
    // Checks the model's signals against its rows throughout the test and aborts at the first
    // mismatch, such as a row added without being announced.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    ASSERT_EQ(ids(model), (QStringList{"__mediabank__", "__board__", "__notes__", "__divider__",
                                       demo::kGroupConversationId, demo::kDirectConversationId}));
    // Row 3 is the divider. It has an id among the rows, but the role gives null.
    EXPECT_TRUE(model.data(model.index(3), ChatAvatarRailModel::EntryIdRole).isNull());
    const QModelIndex family = model.index(4);
    EXPECT_EQ(model.data(family, ChatAvatarRailModel::KindRole).toString(), "group");
    EXPECT_EQ(model.data(family, ChatAvatarRailModel::NameRole).toString(), "Family");
    EXPECT_EQ(model.data(family, ChatAvatarRailModel::BadgeTextRole).toString(), "1");
    const QModelIndex direct = model.index(5);
    const QVariantMap bence = model.data(direct, ChatAvatarRailModel::UserRole).toMap();
    EXPECT_EQ(bence.value("id").toString(), demo::kBenceId);
    EXPECT_EQ(bence.value("displayName").toString(), "Bence");
    // Anna and Bence are connected (the connection list arrives a moment later).
    EXPECT_TRUE(waitFor(
        [&] { return model.data(model.index(5), ChatAvatarRailModel::ShowOnlineRole).toBool(); }));

    // A new conversation: one row more.
    postAsBence("/api/conversations/group",
                {{"name", "Garden"}, {"memberIds", QJsonArray{demo::kAdminId}}});
    ASSERT_TRUE(waitFor([&] { return model.rowCount() == 7; }));
    // One signal for one new row; a rebuilt list would announce more or reset the model.
    EXPECT_EQ(inserted.count(), 1);

    // A new message: the direct chat's unread count changes (and it moves up).
    changed.clear();
    postAsBence(QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId),
                {{"type", "text"}, {"text", "On my way"}});
    ASSERT_TRUE(waitFor([&] {
        const int row = rowOf(model, demo::kDirectConversationId);
        return model.data(model.index(row), ChatAvatarRailModel::BadgeTextRole).toString() == "2";
    }));
    // Row 4 is the first place below the divider, so the chat has passed both Garden and Family.
    EXPECT_EQ(rowOf(model, demo::kDirectConversationId), 4);
    ASSERT_GE(changed.count(), 1);
    // The third argument of dataChanged is the list of changed roles.
    EXPECT_TRUE(
        changed.last().at(2).value<QList<int>>().contains(ChatAvatarRailModel::UnreadCountRole));

    // Presence: only the user role of that row changes.
    changed.clear();
    emitToUser(*server, demo::kAdminId, "presence:update",
               {{"userId", demo::kBenceId}, {"online", true}});
    ASSERT_TRUE(waitFor([&] {
        const int row = rowOf(model, demo::kDirectConversationId);
        return model.data(model.index(row), ChatAvatarRailModel::UserRole)
            .toMap()
            .value("online")
            .toBool();
    }));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0].at(0).toModelIndex().row(), rowOf(model, demo::kDirectConversationId));
    EXPECT_EQ(changed[0].at(2).value<QList<int>>(), QList<int>{ChatAvatarRailModel::UserRole});

    // Hidden from the chat list: its row goes.
    awaitTask(client->container.read(conversationsProvider)
                  .setHiddenFromChats(demo::kGroupConversationId, true));
    ASSERT_TRUE(waitFor([&] { return rowOf(model, demo::kGroupConversationId) < 0; }));
    // Counted over the whole test, so it also shows that the chat which moved up earlier was not
    // removed and inserted again.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(reset.count(), 0);
}

TEST_F(RailTest, FirstLoadShowsTheLoaderThenTheEntries) {
    ASSERT_TRUE(client->signIn(demo::kAdminEmail));
    // If the list had been loaded already, the delay below would not hit the first load and the
    // loader would not appear.
    ASSERT_FALSE(client->container.exists(conversationsProvider));
    // showRail() settles for only 100 ms, so the checks after it run well within the 1500 ms
    // delay.
    server->control("delay-next", {{"path", "/api/conversations"}, {"ms", 1500}});
    showRail();
    EXPECT_TRUE(shown("railLoader"));
    EXPECT_FALSE(shown("railList"));
    EXPECT_FALSE(shown("railRetry"));
    EXPECT_FALSE(shown("railEntry___mediabank__"));
    ASSERT_TRUE(waitFor([&] { return railReady(); }));
    settle(100);
    EXPECT_FALSE(shown("railLoader"));
    EXPECT_TRUE(shown("railEntry___mediabank__"));
    EXPECT_TRUE(shown(QString("railEntry_") + demo::kDirectConversationId));
}

TEST_F(RailTest, FailedLoadShowsRetryAndRetryRecovers) {
    ASSERT_TRUE(client->signIn(demo::kAdminEmail));
    ASSERT_FALSE(client->container.exists(conversationsProvider));
    server->control("fail-next", {{"path", "/api/conversations"}, {"status", 503}});
    showRail();
    ASSERT_TRUE(waitFor([&] { return rail->body()->status() == ChatAvatarRailModel::Failed; }));
    settle(100);
    EXPECT_TRUE(shown("railRetry"));
    EXPECT_FALSE(shown("railLoader"));
    EXPECT_FALSE(shown("railList"));
    EXPECT_EQ(item("railRetry")->property("tooltip").toString(), "Retry");
    grab("quillo_rail_retry_en.png");

    // A retry that fails too changes nothing.
    server->control("fail-next", {{"path", "/api/conversations"}, {"status", 503}});
    click("railRetry");
    // The status is Failed before and after this retry, so waiting for it would end at once. A
    // fixed pause gives the second failure time to arrive.
    settle(500);
    EXPECT_EQ(rail->body()->status(), ChatAvatarRailModel::Failed);
    // No failure is prepared any more, so this request gets the real list.
    click("railRetry");
    ASSERT_TRUE(waitFor([&] { return railReady(); }));
    settle(100);
    EXPECT_TRUE(shown("railList"));
    EXPECT_FALSE(shown("railRetry"));
    // Three modules, the divider and two conversations.
    EXPECT_EQ(rail->body()->rowCount(), 6);
}

// The rail as the user sees it, in both languages. Screenshots:
// QUILLO_SCREENSHOT_DIR.
TEST_F(RailTest, RailShowsEntriesBadgesSelectionAndFooter) {
    signInAndLoad();
    // Three open bugs and a resolved one, as the server lists them.
    auto& tickets = client->container.read(feedbackTicketsProvider);
    for (int i = 0; i < 3; ++i)
        postAsBence("/api/feedback", {{"kind", "bug"}, {"body", QString("Bug %1").arg(i)}});
    // The fourth ticket is a bug as well, but it is resolved, so the badge must stay at 3.
    const FeedbackTicket fixed = awaitTask(tickets.create("Fixed bug", "bug", {}));
    awaitTask(tickets.resolve(fixed.id, "2.6.0"));
    // Waits until the client's own ticket list has caught up, since three of the tickets were
    // posted past it.
    ASSERT_TRUE(waitFor([&] { return openFeedbackCounts(tickets.state()).bugs == 3; }));
    for (const char* locale : {"en", "hu"}) {
        SCOPED_TRACE(locale);
        showRail(locale);
        ASSERT_TRUE(waitFor([&] { return railReady(); }));
        settle(300);
        const QString family = QString("railEntry_") + demo::kGroupConversationId;
        const QString direct = QString("railEntry_") + demo::kDirectConversationId;
        for (const char* module : {"railEntry___mediabank__", "railEntry___board__",
                                   "railEntry___notes__", "railDividerEntry"})
            EXPECT_TRUE(shown(module)) << module;
        EXPECT_TRUE(inside(item(family), "railBadge")->isVisible());
        EXPECT_EQ(inside(item(family), "railBadgeText")->property("text"), "1");
        EXPECT_FALSE(inside(item("railEntry___board__"), "railBadge")->isVisible());
        EXPECT_EQ(textOf("railIdentityName"), app->title());
        EXPECT_FALSE(shown("titleIdentity"));

        // Nothing chosen: only Home has the ring; a conversation takes it.
        const QColor primary = ringOf("railHome");
        // The ring of Home gives the reference colour. It must be visible, or the later comparison
        // with the chosen entry would also pass for two transparent rings.
        EXPECT_GT(primary.alpha(), 0);
        EXPECT_EQ(ringOf(direct).alpha(), 0);
        // The click goes through onSelect to the page and comes back as selectedId, which moves
        // the ring from Home to the chat.
        click(direct);
        settle(50);
        EXPECT_EQ(ringOf(direct), primary);
        EXPECT_EQ(ringOf("railHome").alpha(), 0);

        // Three open bugs, no open feature request.
        EXPECT_TRUE(shown("bugBadge"));
        EXPECT_EQ(item("bugBadge")->property("text").toString(), "3");
        EXPECT_FALSE(shown("featureBadge"));
        QQuickItem* feedback = item("railFeedback");
        // Moves the pointer over the button and leaves it there for 900 ms, so that the tooltip
        // has time to appear before the picture is taken.
        QTest::mouseMove(view.get(),
                         feedback->mapToScene(QPointF(feedback->width() / 2, 30)).toPoint());
        settle(900);
        EXPECT_EQ(feedback->property("tooltip").toString(),
                  QString::fromUtf8(QByteArray(locale) == "hu" ? "Hibák és funkciókérések"
                                                               : "Bugs & feature requests"));
        grab(QStringLiteral("quillo_rail_%1.png").arg(locale));
        // The next round replaces the rail model, so the view bound to the old one goes first. A
        // new view with the same import path and resize mode then takes its place.
        closeView();
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(900, 760);
    }
}

TEST_F(RailTest, FooterButtonsOpenPagesAndTheFooterIsEmptySignedOut) {
    signInAndLoad();
    showRail();
    ASSERT_TRUE(waitFor([&] { return railReady(); }));
    settle(100);
    auto& navigator = client->container.read(appNavigatorProvider);
    click("railSettings");
    EXPECT_EQ(navigator.top().page.kind, "SettingsScreen");
    // Returns to the home page, so the second button is tried from the same starting point as the
    // first.
    navigator.popToHome();
    click("railFeedback");
    EXPECT_EQ(navigator.top().page.kind, "FeedbackScreen");
    navigator.popToHome();

    // The rail stays open during the logout, so this checks that the footer follows the session
    // without being rebuilt.
    awaitTask(client->session().logout());
    settle(100);
    EXPECT_FALSE(shown("desktopRailFooter"));
}
