/*
 * Checks the list model behind the chat overview: what its roles return, and that live changes
 * reach a view as precise row signals instead of a reset. The fixture signs in the administrator
 * and waits for conversations and users, so a model built in a test starts with settled rows. The
 * second test then changes the data from outside, through another member's requests or the
 * conversations notifier, and counts the move, insert, remove and change signals. Models are local
 * to the test body, so they are gone before TearDown drops the container they were given.
 */
#include "screens/chat/conversation_list_model.h"

#include "chat_client_fixture.h"
#include "core/chat/contact_prefs.h"
#include "core/chat/conversations_notifier.h"
#include "core/people/users_notifier.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class ConversationListModelTest : public DevServerTest {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;

    void SetUp() override {
        DevServerTest::SetUp();
        client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
        auto& list = client->container.read(conversationsProvider);
        auto& users = client->container.read(usersProvider);
        // Both lists are needed first: a load that finished later would change rows while the
        // spies are counting.
        ASSERT_TRUE(waitFor([&] { return list.state().hasValue() && users.state().hasValue(); }));
    }
    void TearDown() override { client.reset(); }

    // Gives -1 for an absent id, so it can be polled while a row is still on its way.
    static int rowOf(const ConversationListModel& model, const QString& id) {
        for (int i = 0; i < model.rowCount(); ++i)
            if (model.rows()[i].id == id) return i;
        return -1;
    }
    QString tokenOf(const char* email) {
        return server().signIn(email).object().value("accessToken").toString();
    }
};

}  // namespace

TEST_F(ConversationListModelTest, RowsShowTitlesSummariesAndUnreadCounts) {
    // Set before the model is built; the direct chat below then shows "Benci" as its title in
    // place of the contact's own name.
    client->container.read(contactPrefsProvider).setNickname(demo::kBenceId, "Benci");
    ConversationListModel model(client->container);
    // Checks the model's consistency now and again at its change signals; in Fatal mode a
    // violation aborts the whole test program.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 2);
    // Newest conversation first, as the server orders them.
    const QModelIndex family = model.index(0);
    EXPECT_EQ(model.data(family, ConversationListModel::IdRole).toString(),
              demo::kGroupConversationId);
    EXPECT_EQ(model.data(family, ConversationListModel::TitleRole).toString(), "Family");
    EXPECT_EQ(model.data(family, ConversationListModel::UnreadCountRole).toLongLong(), 1);
    // The time role gives a short age, here 20 minutes, not a clock time.
    EXPECT_EQ(model.data(family, ConversationListModel::LastMessageTimeRole).toString(), "20m");
    const QModelIndex direct = model.index(1);
    EXPECT_EQ(model.data(direct, ConversationListModel::TitleRole).toString(), "Benci");
    EXPECT_EQ(model.data(direct, ConversationListModel::LastMessagePreviewRole).toString(),
              "See you tonight!");
}

TEST_F(ConversationListModelTest, EventsMoveAndChangeRowsWithoutAReset) {
    ConversationListModel model(client->container);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The spies are attached after construction, so the initial filling of the model is not
    // counted.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // Bence writes in the direct chat: it moves to the top with its new summary.
    const QString bence = tokenOf(demo::kBenceEmail);
    ASSERT_EQ(
        server()
            .request("POST",
                     QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId),
                     QJsonObject{{"type", "text"}, {"text", "On my way"}}, bence)
            .status,
        200);
    // The direct chat starts in row 1, below the family group, and the newer message lifts it to
    // row 0.
    ASSERT_TRUE(waitFor([&] { return rowOf(model, demo::kDirectConversationId) == 0; }));
    EXPECT_EQ(model.data(model.index(0), ConversationListModel::LastMessagePreviewRole).toString(),
              "On my way");
    EXPECT_EQ(model.data(model.index(0), ConversationListModel::UnreadCountRole).toLongLong(), 2);
    // One move means the reorder was reported as such, not as a removal and an insertion, which
    // would lose a view's selection.
    EXPECT_EQ(moved.count(), 1);

    // A new group arrives with "conversation:new"; hiding one removes its row.
    ASSERT_EQ(
        server()
            .request("POST", "/api/conversations/group",
                     QJsonObject{{"name", "Garden"}, {"memberIds", QJsonArray{demo::kAdminId}}},
                     bence)
            .status,
        200);
    ASSERT_TRUE(waitFor([&] { return model.rowCount() == 3; }));
    EXPECT_EQ(inserted.count(), 1);
    // The new message rightly changed row data earlier; clearing the spy limits the last check to
    // what hiding a conversation causes.
    changed.clear();
    auto& list = client->container.read(conversationsProvider);
    awaitTask(list.setHiddenFromChats(demo::kGroupConversationId, true));
    ASSERT_TRUE(waitFor([&] { return model.rowCount() == 2; }));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(rowOf(model, demo::kGroupConversationId), -1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(changed.count(), 0);  // the other rows stayed as they were
}
