// The signed-in home against the dev server: selection, tabs and back, the
// saved position and its one restore, notification targets, a conversation
// that goes away while open, the people strip, the requests banner and the
// activity figures.

#include "screens/home/home_screen.h"
#include "chat_client_fixture.h"
#include "core/base/prefs.h"
#include "core/chat/connections_notifier.h"
#include "core/chat/conversations_notifier.h"
#include "core/diagnostics/app_stats.h"
#include "core/people/users_notifier.h"
#include "core/shell/app_navigator.h"
#include "core/shell/home_shell.h"
#include "core/shell/localizations.h"
#include "core/shell/session_position.h"
#include "root/app_root.h"
#include "screens/home/home_cards.h"
#include "screens/home/windows_home_tab.h"
#include "services/notifications/notification_service.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Runs the home's model without a window. A test signs in and waits for the lists, makes the home,
// then acts on the model, the navigator or a provider and reads back the panel, the tab and the
// saved position. Client and home are built on the same container, so what a test changes through
// a provider reaches the home under test.
class HomeTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        // The restore flag is static and outlives a home, so a test that ran earlier in the same
        // process could leave it up. Reset here, the restore tests do not depend on the order they
        // run in.
        HomeScreenModel::resetSessionRestoreForTest();
        client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
    }
    void TearDown() override {
        // The home was built on the client's container, so it has to go while that container is
        // still there.
        home.reset();
        client.reset();
    }
    // Returns once both lists hold a value. A home made earlier could look for a conversation in a
    // list that has not loaded yet, and the tests would depend on how fast the server answers.
    void signInAndLoad(const char* email = demo::kAdminEmail) {
        ASSERT_TRUE(client->signIn(email));
        auto& list = client->container.read(conversationsProvider);
        auto& users = client->container.read(usersProvider);
        ASSERT_TRUE(waitFor([&] { return list.state().hasValue() && users.state().hasValue(); }));
    }
    // The home as the navigator makes it, after its first turn of the loop.
    void makeHome() {
        home.reset();  // one home at a time, as the app has
        home = std::make_unique<HomeScreenModel>(client->container);
        // Part of the home's start runs on the loop. A parked notification, for one, is expected
        // to be open by the time this returns.
        FakeClock::settle();
    }
    AppNavigator& navigator() { return client->container.read(appNavigatorProvider); }
    QString tokenOf(const char* email) {
        return server().signIn(email).object().value("accessToken").toString();
    }
    // Reads the stored position, not the model, so the tests check what a later start would find.
    // No value means the empty home.
    static std::optional<QString> savedConversation() {
        return loadSavedSessionPosition().conversationId;
    }

    // Declared before the client, so it is destroyed after it: the client keeps its files in this
    // directory.
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<HomeScreenModel> home;
};

// Back undoes one thing at a time: an open selection is cleared first, then tab 1 gives way to tab
// 0, and after that the home has nothing left to undo.
TEST_F(HomeTest, SelectionHidesTheBarAndBackClearsItThenLeavesServerForHome) {
    signInAndLoad();
    makeHome();
    EXPECT_TRUE(home->signedIn());
    EXPECT_TRUE(home->barVisible());

    home->selectConversation(QString::fromLatin1(demo::kGroupConversationId));
    EXPECT_EQ(home->panelKind(), "chat");
    EXPECT_FALSE(home->barVisible());
    // Read with no wait in between: selecting has to store the position at once.
    EXPECT_EQ(savedConversation(), demo::kGroupConversationId);

    // Back from the app with no page above the home reaches the home's handler.
    navigator().popAppRoute();
    EXPECT_EQ(home->panelKind(), "empty");
    EXPECT_TRUE(home->barVisible());
    EXPECT_EQ(savedConversation(), std::nullopt);

    home->selectTab(1);
    EXPECT_EQ(loadSavedSessionPosition().homeTab, 1);
    // The handler is asked directly because its answer matters here. True means the home used the
    // back itself, false that it had nothing to undo and the caller may go on.
    EXPECT_TRUE(client->container.read(homeShellProvider).handleBack());
    EXPECT_EQ(home->homeTab(), 0);
    EXPECT_FALSE(client->container.read(homeShellProvider).handleBack());
    EXPECT_EQ(home->homeTab(), 0);
}

TEST_F(HomeTest, ReservedIdsShowTheirModulesAndTheirCloseReturnsToTheEmptyHome) {
    signInAndLoad();
    makeHome();
    const std::pair<const char*, const char*> cases[] = {
        {"__mediabank__", "mediabank"}, {"__notes__", "notes"}, {"__board__", "board"}};
    for (const auto& [id, kind] : cases) {
        home->selectConversation(QString::fromLatin1(id));
        EXPECT_EQ(home->panelKind(), kind);
        EXPECT_FALSE(home->panelTitle().isEmpty()) << id;
        // A reserved id is no conversation: the list not holding it changes nothing.
        FakeClock::settle();
        EXPECT_EQ(home->selection(), QString::fromLatin1(id));
        EXPECT_EQ(savedConversation(), QString::fromLatin1(id));
        // A null QVariant means no selection, which is how a panel's close gets back to the empty
        // home.
        home->selectConversation(QVariant());
        EXPECT_EQ(home->panelKind(), "empty");
    }
}

TEST_F(HomeTest, AConversationDeletedForOneselfWhileOpenGivesBackTheEmptyHome) {
    signInAndLoad();
    makeHome();
    home->selectConversation(QString::fromLatin1(demo::kGroupConversationId));
    // Created after the selection, so the count below holds just the signals sent from the
    // deletion on.
    QSignalSpy focus(home.get(), &HomeScreenModel::dropFocus);
    auto& list = client->container.read(conversationsProvider);
    // The delete goes through the list's notifier, not the home. The home has to notice by itself
    // that its open id has left the list, hence the wait for the selection to clear.
    awaitTask(list.deleteForMe(QString::fromLatin1(demo::kGroupConversationId)));
    ASSERT_TRUE(waitFor([&] { return !home->selection(); }));
    EXPECT_EQ(home->panelKind(), "empty");
    EXPECT_TRUE(home->barVisible());
    EXPECT_EQ(focus.count(), 1);
    EXPECT_EQ(savedConversation(), std::nullopt);
}

TEST_F(HomeTest, ANotificationTappedBeforeTheHomeExistsOpensItsConversationWhenItBinds) {
    signInAndLoad();
    auto& notifications = client->container.read(notificationServiceProvider);
    // No home is bound yet, so the service has to hold the payload, here a plain conversation id,
    // and hand it over when makeHome() binds one.
    notifications.dispatchNotificationPayload(QString::fromLatin1(demo::kDirectConversationId));
    makeHome();
    EXPECT_EQ(home->selection(), QString::fromLatin1(demo::kDirectConversationId));
    EXPECT_EQ(home->homeTab(), 0);

    // Gone: taps are parked again.
    home.reset();
    notifications.dispatchNotificationPayload(QStringLiteral("c-later"));
    // Built without makeHome(), whose settle could let the selection come and go before the spy is
    // connected.
    home = std::make_unique<HomeScreenModel>(client->container);
    // The selection is also empty before the parked tap is handled, so an empty selection alone
    // would end the wait at once. Asking for at least one move as well proves that the id was
    // opened and then given up.
    QSignalSpy moves(home.get(), &HomeScreenModel::positionChanged);
    // That conversation does not exist: it opens, the list is asked once
    // more, then the empty home shows instead of a chat that never loads.
    ASSERT_TRUE(waitFor([&] { return moves.count() >= 1 && !home->selection(); }));
    EXPECT_EQ(savedConversation(), std::nullopt);
}

TEST_F(HomeTest, KittenTrackingTapKeepsTheSelectionAndPushesTheMapAboveTheHome) {
    signInAndLoad();
    makeHome();
    home->selectConversation(QString::fromLatin1(demo::kGroupConversationId));
    // Starting from tab 1 makes the tap's move to tab 0 visible.
    home->selectTab(1);
    // This payload names a page, not a conversation. It must not land in the panel as a selection,
    // so the open group stays while the map page goes on top of the navigator's stack.
    client->container.read(notificationServiceProvider)
        .dispatchNotificationPayload(QStringLiteral("kitten_tracking"));
    EXPECT_EQ(home->homeTab(), 0);
    EXPECT_EQ(home->selection(), QString::fromLatin1(demo::kGroupConversationId));
    EXPECT_EQ(navigator().top().page.kind, "KittenTrackingScreen");
}

TEST_F(HomeTest, TheSavedPositionIsRestoredOncePerProcessWhenTheSettingIsOn) {
    signInAndLoad();
    // The first two fields are what was stored, the last two what the home must show. A tab out of
    // range is pulled to the nearest valid one, so 7 gives 1 and -3 gives 0. A reserved id and an
    // id missing from the list both come back as no selection, but the stored tab still counts:
    // "c-gone" with tab 1 opens tab 1.
    struct Case {
        int savedTab;
        QString savedConversation;
        int tab;
        std::optional<QString> selection;
    } cases[] = {
        {1, QString::fromLatin1(demo::kGroupConversationId), 1,
         QString::fromLatin1(demo::kGroupConversationId)},
        {0, QString::fromLatin1(demo::kDirectConversationId), 0,
         QString::fromLatin1(demo::kDirectConversationId)},
        {7, QString(), 1, std::nullopt},
        {-3, QString(), 0, std::nullopt},
        {0, QStringLiteral("__notes__"), 0, std::nullopt},
        {1, QStringLiteral("c-gone"), 1, std::nullopt},
    };
    client->container.read(openLastTabOnStartProvider).setEnabled(true);
    for (const Case& c : cases) {
        // The case before has raised the flag, and with it up this case's home would restore
        // nothing.
        HomeScreenModel::resetSessionRestoreForTest();
        // Stored before the home is made, so the restore finds it. An empty string in the table
        // stands for no conversation.
        saveSessionPosition(
            c.savedConversation.isEmpty() ? std::nullopt : std::optional(c.savedConversation),
            c.savedTab, {});
        makeHome();
        QSignalSpy restored(home.get(), &HomeScreenModel::restoreFinished);
        // Stops one millisecond short of the delay, when the home must still be on its first tab;
        // the single millisecond after it makes the restore due.
        client->clock.advance(HomeScreenModel::kRestoreDelayMs - 1);
        EXPECT_EQ(home->homeTab(), 0) << "before 2 s";
        client->clock.advance(1);
        // The signal may already have come while the clock was advanced. QSignalSpy::wait() looks
        // for a new signal, so calling it then would run the full 5 s and fail; the count is
        // checked first.
        ASSERT_TRUE(restored.count() == 1 || restored.wait(5000)) << c.savedTab;
        EXPECT_EQ(home->homeTab(), c.tab) << c.savedTab;
        EXPECT_EQ(home->selection(), c.selection) << c.savedConversation.toStdString();
        EXPECT_TRUE(HomeScreenModel::sessionRestoreApplied());
    }
    // A later home in the same process restores nothing.
    saveSessionPosition(QString::fromLatin1(demo::kGroupConversationId), 1, {});
    // The setting is still on and the stored position is valid, so the raised flag alone keeps
    // this home from restoring.
    makeHome();
    client->clock.advance(HomeScreenModel::kRestoreDelayMs);
    FakeClock::settle();
    EXPECT_EQ(home->homeTab(), 0);
    EXPECT_EQ(home->selection(), std::nullopt);
}

// The setting is never switched on here, so this also relies on it being off by default. The flag
// records a restore that was applied, not one that was passed over.
TEST_F(HomeTest, WithTheSettingOffNothingIsRestoredAndTheFlagStaysDown) {
    signInAndLoad();
    saveSessionPosition(QString::fromLatin1(demo::kGroupConversationId), 1, {});
    makeHome();
    client->clock.advance(HomeScreenModel::kRestoreDelayMs * 2);
    FakeClock::settle();
    EXPECT_EQ(home->homeTab(), 0);
    EXPECT_EQ(home->selection(), std::nullopt);
    EXPECT_FALSE(HomeScreenModel::sessionRestoreApplied());
}

TEST_F(HomeTest, ThePeopleStripListsActivePeopleBotsFirstAndTheBannerCountsRequests) {
    signInAndLoad(demo::kBenceEmail);
    makeHome();
    WindowsHomeTabModel* tab = home->tab();
    // Stays attached for the whole test, so it checks the model's signals and indexes while the
    // strip fills and again when the accepted connection changes a row.
    QAbstractItemModelTester tester(tab->people());
    ASSERT_TRUE(waitFor([&] { return tab->peopleStatus() == "shown"; }));
    QStringList names;
    for (const PersonChipRow& row : tab->people()->rows()) names << row.firstName;
    // Order matters in this comparison, and Bence, who is signed in, is not in his own strip.
    EXPECT_EQ(names, (QStringList{"Nivora", "Anna", "Csilla"}));
    EXPECT_EQ(tab->firstName(), "Bence");
    // Csilla's request to Bence is still open: the banner names her.
    ASSERT_TRUE(waitFor([&] { return !tab->requestsText().isEmpty(); }));
    EXPECT_EQ(tab->requestsText(), "Csilla wants to connect");

    // Answered, it is no request any more.
    auto& connections = client->container.read(connectionsProvider);
    awaitTask(connections.acceptConnection("cn-csilla-bence"));
    ASSERT_TRUE(waitFor([&] { return tab->requestsText().isEmpty(); }));
    // Connected now: Csilla's presence is Bence's to see.
    ASSERT_TRUE(waitFor([&] {
        // The row is looked up by id on every try, since rows may be replaced when the connection
        // changes. A missing row counts as not yet.
        for (const PersonChipRow& row : tab->people()->rows())
            if (row.id == demo::kCsillaId) return row.showPresence;
        return false;
    }));
}

TEST_F(HomeTest, TheActivityFiguresAreFetchedOnceAndShownAsChips) {
    signInAndLoad();
    makeHome();
    HomeCardsModel* cards = home->cards();
    EXPECT_EQ(cards->statsStatus(), "loading");
    // Two calls while the figures are loading must share one request; the server's own count
    // further down proves it.
    cards->loadStats();
    cards->loadStats();
    ASSERT_TRUE(waitFor([&] { return cards->statsStatus() == "data"; }));
    EXPECT_EQ(requestCount(server(), "GET", "/api/stats/app"), 1);
    const QVariantList chips = cards->activityChips();
    // Fatal on purpose: the lines below index into the list.
    ASSERT_EQ(chips.size(), 5);
    EXPECT_TRUE(chips[2].toMap().value("label").toString().endsWith(" chats"));
    EXPECT_TRUE(chips[3].toMap().value("label").toString() == "3 members");
}

// The unit is chosen from the value before rounding. 12345 / 1000 = 12.345 gives "12.3k", while
// 999999 is still under a million, so its 999.999 rounds up to "1000.0k" and not to "1.0M". Values
// under 1000 are printed whole.
TEST(HomeCompactCount, UsesOneDecimalAboveAThousand) {
    const std::pair<double, const char*> cases[] = {
        {0, "0"},          {999, "999"},     {1000, "1.0k"}, {12345, "12.3k"}, {999999, "1000.0k"},
        {1500000, "1.5M"}, {2500000, "2.5M"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(compactCount(value), text) << value;
}

// A name without a space is returned whole, and with several spaces the first one decides.
TEST(HomeFirstName, IsThePartBeforeTheFirstSpace) {
    EXPECT_EQ(firstNameOf("Anna Kovács"), "Anna");
    EXPECT_EQ(firstNameOf("Zoe"), "Zoe");
    EXPECT_EQ(firstNameOf("Mary Ann Lee"), "Mary");
}

}  // namespace
