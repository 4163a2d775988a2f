/*
 * Checks the connection-request sheet and dialog as drawn in a real QML window, with the model
 * talking to a development server. A test opens the sheet or taps a person through the model,
 * waits until the items are visible, clicks them by name and waits for flowFinished before it
 * looks at the outcome. The signed-in client, the model and the view build on each other, so they
 * are set up in that order and taken down in reverse.
 */
#include "screens/people/connection_requests.h"

#include "chat_client_fixture.h"
#include "core/chat/connections_notifier.h"
#include "core/people/users_notifier.h"
#include "core/shell/toasts.h"
#include "dev_server_view_fixture.h"

#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class ConnectionRequestsViewTest : public DevServerViewTest {
protected:
    void SetUp() override {
        DevServerViewTest::SetUp();
        bence = std::make_unique<ChatClient>(dir.path(), server->baseUrl());
        ASSERT_TRUE(bence->signIn(demo::kBenceEmail));
        auto& users = bence->container.read(usersProvider);
        auto& connections = bence->container.read(connectionsProvider);
        ASSERT_TRUE(
            waitFor([&] { return users.state().hasValue() && connections.state().hasValue(); }));
        // Needs the loaded users and connections awaited above. Chats it wants to open are only
        // noted in `pushed`.
        model = new ConnectionRequestsModel(bence->container,
                                            [this](const QString& id) { pushed << id; });
        view->resize(480, 800);
        showText(R"(
            import QtQuick
            import Quillo
            Rectangle {
                id: page
                required property ConnectionRequestsModel requests
                width: 480; height: 800
                color: Theme.pageBackground
                ConnectionRequestsHost { model: page.requests }
            })",
                 {{"requests", QVariant::fromValue(model)}});
        view->resize(480, 800);
    }
    void TearDown() override {
        // The QML page is bound to the model, and the model uses the client's container, so the
        // view closes first, then the model goes, then the client.
        closeView();
        delete model;
        bence.reset();
        ViewTest::TearDown();
    }

    QTemporaryDir dir;
    std::unique_ptr<ChatClient> bence;
    ConnectionRequestsModel* model = nullptr;
    QStringList pushed;
};

}  // namespace

TEST_F(ConnectionRequestsViewTest, SheetListsRequestsAndDeclines) {
    model->openIncomingSheet();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("connectionSheetHeader"); }));
    settle(300);
    EXPECT_EQ(textOf("connectionSheetHeader"), "Connection requests");
    EXPECT_EQ(textOf("connectionRowName"), "Csilla");
    grab("connection_requests_sheet.png");
    QQuickItem* row = item("connectionRow_cn-csilla-bence");
    ASSERT_NE(row, nullptr);
    // Maps the row's lower edge into window coordinates: being visible is not enough, since a row
    // could still be drawn beyond the 800 pixel height.
    EXPECT_LE(row->mapToScene(QPointF(0, row->height())).y(), view->height())
        << "the request row lies below the window edge";
    // Connected before the click, so the signal cannot slip by unseen.
    QSignalSpy finished(model, &ConnectionRequestsModel::flowFinished);
    click("sheetDecline");
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(model->sheetOpen());
    EXPECT_EQ(requestCount(*server, "POST", "/api/connections/cn-csilla-bence/decline"), 1);
    ASSERT_TRUE(waitFor(
        [&] { return bence->container.read(connectionsProvider).incomingPending().isEmpty(); }));
    // The only request has been declined, so opening again must leave the sheet closed rather than
    // show an empty one.
    model->openIncomingSheet();
    EXPECT_FALSE(model->sheetOpen()) << "nothing to answer: no sheet";
}

TEST_F(ConnectionRequestsViewTest, TappingSomeoneWhoAskedShowsTheQuestionAndAccepting) {
    QSignalSpy finished(model, &ConnectionRequestsModel::flowFinished);
    // Does not wait for the answer: the flow stays open until a choice is clicked below.
    model->tapPerson(demo::kCsillaId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("choiceDialogBody"); }));
    settle(300);
    EXPECT_EQ(textOf("choiceDialogTitle"), "Connection request");
    EXPECT_EQ(textOf("choiceDialogBody"), "Csilla wants to connect with you.");
    EXPECT_TRUE(shown("choice_silent"));
    EXPECT_TRUE(shown("choice_decline"));
    grab("connection_request_dialog.png");
    click("choice_accept");
    // QSignalSpy::wait() only notices new emissions. If the flow already finished during the
    // click, waiting would run the full 10 seconds and fail, so the count is checked first.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
    EXPECT_EQ(bence->container.read(appToastProvider).text(), "Connected with Csilla");
    EXPECT_EQ(pushed.size(), 1);
    EXPECT_FALSE(model->dialogOpen());
}
