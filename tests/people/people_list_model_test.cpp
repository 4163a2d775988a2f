/*
 * Checks that the people list model turns changes in presence, language and user list into precise
 * row updates and never into a model reset. The fixture signs in an administrator with fixed
 * last-seen times and waits for users and connections, so each model starts from loaded data. A
 * test then builds the model, attaches an item model tester and signal spies, sets off one change
 * and compares the signals and rows that follow.
 */
#include "screens/people/people_list_model.h"

#include "chat_client_fixture.h"
#include "core/chat/connections_notifier.h"
#include "core/chat/contact_prefs.h"
#include "core/people/users_notifier.h"
#include "core/shell/localizations.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class PeopleListModelTest : public DevServerTest {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;

    void SetUp() override {
        DevServerTest::SetUp();
        client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
        // Put in place before sign-in and before any model is built, so the expected labels do not
        // depend on the language of the machine.
        client->container.overrideWith(appLocalizationsProvider,
                                       std::make_unique<LocalizationsNotifier>("en"));
        // The labels count from the client's fixed clock, not the server's day.
        const QDateTime now = client->clock.now();
        // Both times are set before sign-in so that the first user list already carries them. Two
        // hours back gives the label "2h ago"; 26 hours back gives the one for yesterday, "Tegnap"
        // in Hungarian.
        lastSeen(demo::kBenceId, now.addSecs(-2 * 3600));
        lastSeen(demo::kCsillaId, now.addSecs(-26 * 3600));
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
        auto& connections = client->container.read(connectionsProvider);
        auto& users = client->container.read(usersProvider);
        ASSERT_TRUE(waitFor([&] { return users.state().hasValue(); }));
        ASSERT_TRUE(waitFor([&] { return connections.state().hasValue(); }));
    }
    void TearDown() override { client.reset(); }

    void lastSeen(const QString& userId, const QDateTime& at) {
        server().control("set-last-seen",
                         {{"userId", userId}, {"at", at.toUTC().toString(Qt::ISODateWithMs)}});
    }

    // Returns -1 when the id is not listed, so waiting for a row number also waits for the user to
    // appear.
    static int rowOf(const PeopleListModel& model, const QString& id) {
        for (int i = 0; i < model.rowCount(); ++i)
            if (model.rows()[i].id == id) return i;
        return -1;
    }
};

}  // namespace

TEST_F(PeopleListModelTest, PresenceEventChangesOnlyItsRow) {
    PeopleListModel model(client->container);
    // Checks the model's consistency at each signal it sends and aborts on the first breach, so
    // wrong row signals fail here even where no line below looks for them.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 4);
    const int bence = rowOf(model, demo::kBenceId);
    EXPECT_EQ(model.data(model.index(bence), PeopleListModel::PresenceLabelRole).toString(),
              "2h ago");

    // The spies are attached after the model has filled itself, so they count only what the
    // presence event causes.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    emitToUser(server(), demo::kAdminId, "presence:update",
               {{"userId", demo::kBenceId}, {"online", true}});
    ASSERT_TRUE(waitFor([&] { return changed.count() > 0; }));
    // Online state and label change together and must arrive as one signal that names both roles,
    // not as two.
    ASSERT_EQ(changed.count(), 1);
    // The first two arguments are the top-left and bottom-right index; both being Bence's row
    // means the range covers no other person.
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), bence);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), bence);
    const auto roles = changed[0][2].value<QList<int>>();
    EXPECT_TRUE(roles.contains(PeopleListModel::OnlineRole));
    EXPECT_TRUE(roles.contains(PeopleListModel::PresenceLabelRole));
    EXPECT_FALSE(roles.contains(PeopleListModel::NameRole));
    EXPECT_EQ(model.data(model.index(bence), PeopleListModel::PresenceLabelRole).toString(),
              "Online");
    // Counts cannot be negative, so a sum of 0 means that none of the three signals came.
    EXPECT_EQ(reset.count() + inserted.count() + removed.count(), 0);
}

TEST_F(PeopleListModelTest, NicknamesAndLanguageSwitchUpdateRowsInPlace) {
    // Set before the model is built, so the very first rows must show it, with the outer blanks
    // gone: "  Csilli " becomes "Csilli".
    client->container.read(contactPrefsProvider).setNickname(demo::kCsillaId, "  Csilli ");
    PeopleListModel model(client->container);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int csilla = rowOf(model, demo::kCsillaId);
    EXPECT_EQ(model.data(model.index(csilla), PeopleListModel::NameRole).toString(), "Csilli");

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The model already exists at this point, so it has to notice the switch itself and announce
    // new labels for the rows it has.
    client->container.read(appLocalizationsProvider).setLocale("hu");
    ASSERT_TRUE(waitFor([&] { return changed.count() > 0; }));
    EXPECT_EQ(model.data(model.index(csilla), PeopleListModel::PresenceLabelRole).toString(),
              "Tegnap");
    EXPECT_EQ(reset.count(), 0);
}

TEST_F(PeopleListModelTest, RefetchThatDropsAndAddsUsersMovesRowsByDiff) {
    PeopleListModel model(client->container);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The next list comes back reordered, one user short and one user more.
    const auto body = [&] {
        QJsonArray list;
        for (const char* id : {demo::kCsillaId, "u-new", demo::kAdminId, demo::kBenceId}) {
            QJsonObject u{{"id", id},
                          {"email", QString(id) + "@quillo.test"},
                          {"displayName", id},
                          {"role", "user"},
                          {"online", false}};
            list.append(u);
        }
        return QJsonObject{{"users", list}};
    }();
    // Used here with status 200 to have the next fetch of the list return this body instead of the
    // server's own, not to make it fail.
    server().control("fail-next", {{"path", "/api/users"}, {"status", 200}, {"body", body}});
    awaitTask(client->container.read(usersProvider).refreshUsers());
    // Waits for the new user at her final place, index 1, and not merely for some change.
    ASSERT_TRUE(waitFor([&] { return rowOf(model, "u-new") == 1; }));
    QStringList order;
    for (const PersonRow& row : model.rows()) order << row.id;
    EXPECT_EQ(order, (QStringList{demo::kCsillaId, "u-new", demo::kAdminId, demo::kBenceId}));
    // The rows were moved, inserted and removed one by one; a reset would make an attached view
    // drop its state and build everything anew.
    EXPECT_EQ(reset.count(), 0);
}
