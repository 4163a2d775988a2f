/*
 * Drives the connection-request flow against a development server, with a signed-in client for
 * each person and scripted answers in place of dialogs. A test sets the answers, runs a tap or a
 * sheet action to its end, then checks the dialogs asked, the toast, the conversations pushed and
 * the requests the server counted. What one person does reaches the other's client only some time
 * later, so the tests poll with waitFor before they read that side. The checks build on a seeded,
 * still open request from Csilla to Bence.
 */
#include "screens/people/connection_requests.h"

#include "chat_client_fixture.h"
#include "core/chat/connections_notifier.h"
#include "core/people/users_notifier.h"
#include "core/shell/toasts.h"

#include <gtest/gtest.h>

namespace {

// Answers each dialog from a script ("" dismisses it) and keeps what was asked.
class ScriptedDialogs final : public ConnectionDialogs {
public:
    // Used up from the front, one per dialog. Once the list is empty every further dialog is
    // dismissed, so an unexpected one cannot block a test and still shows up in `asked`.
    QStringList answers;
    QList<ConnectionDialog> asked;
    QCoro::Task<std::optional<QString>> ask(ConnectionDialog dialog) override {
        // Recorded before the answer is looked up, so dismissed and unscripted dialogs count too.
        asked.append(dialog);
        // takeFirst() must not be called on an empty list, hence the check.
        const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
        if (answer.isEmpty()) co_return std::nullopt;
        co_return answer;
    }
};

// One signed-in person with the flow's dependencies.
struct Person {
    // The result goes into `ok` because gtest's ASSERT macros cannot be used in a constructor;
    // SetUp checks it afterwards.
    Person(const QString& dir, const QUrl& server, const char* email) : client(dir, server) {
        ok = client.signIn(email);
        auto& users = client.container.read(usersProvider);
        auto& connections = client.container.read(connectionsProvider);
        // Both lists must have loaded before a test starts, since user() and the incomingPending()
        // checks read them directly. The && skips the wait when sign-in has already failed.
        ok = ok &&
             waitFor([&] { return users.state().hasValue() && connections.state().hasValue(); });
    }
    // The result points at this person's members and captures `this`, so the person must outlive
    // each flow started with it. Pushed chats are written down instead of opening a screen.
    ConnectionFlowDeps deps() {
        return {&client.container, &dialogs, [this](const QString& id) { pushedChats << id; }};
    }
    // Dereferences the lookup without a check, so the id must already be in the loaded list;
    // someone added later needs a refreshUsers() first.
    AppUser user(const QString& id) { return *client.container.read(usersProvider).userById(id); }
    // Runs a tap to its end; `opened` gets a conversation given to the callback.
    void tap(const QString& userId, QStringList* opened = nullptr) {
        // Without a list this stays an empty std::function, which the flow can tell from a real
        // callback.
        std::function<void(const QString&)> callback;
        if (opened) callback = [opened](const QString& id) { opened->append(id); };
        awaitTask(handlePersonTap(deps(), &context, user(userId), callback));
    }
    AppToast& toast() { return client.container.read(appToastProvider); }
    ConnectionsNotifier& connections() { return client.container.read(connectionsProvider); }

    // Declared first and therefore destroyed last, after the dialogs and the context that flows
    // use along with it.
    ChatClient client;
    bool ok = false;
    ScriptedDialogs dialogs;
    QStringList pushedChats;
    // Plays the view that a flow belongs to. It lives as long as the person, so flows tied to it
    // are not cut short.
    QObject context;
};

// Two people on one server, each with a data directory of their own, so they share nothing on the
// client side.
class ConnectionRequestsTest : public DevServerTest {
protected:
    QTemporaryDir dir;
    std::unique_ptr<Person> bence;
    std::unique_ptr<Person> csilla;

    void SetUp() override {
        DevServerTest::SetUp();
        bence =
            std::make_unique<Person>(dir.path() + "/bence", server().baseUrl(), demo::kBenceEmail);
        csilla = std::make_unique<Person>(dir.path() + "/csilla", server().baseUrl(),
                                          demo::kCsillaEmail);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a
        // half-loaded person.
        ASSERT_TRUE(bence->ok && csilla->ok);
    }
    // Ends both clients while their data directory still exists.
    void TearDown() override {
        bence.reset();
        csilla.reset();
    }
    // Counts the link-state lookups for one person. A count that stays the same across a tap
    // proves the tap was decided without asking the server.
    int statusRequests(const QString& userId) {
        return requestCount(server(), "GET", "/api/connections/status/" + userId);
    }
};

}  // namespace

TEST_F(ConnectionRequestsTest, AcceptingAnIncomingRequestPushesTheChatEvenWithACallback) {
    // Csilla asked Bence (seeded); Bence taps her and accepts.
    bence->dialogs.answers = {"accept"};
    // Passed only to show that it stays unused: the accepted chat must land in pushedChats
    // instead.
    QStringList viaCallback;
    bence->tap(demo::kCsillaId, &viaCallback);
    ASSERT_EQ(bence->dialogs.asked.size(), 1);
    const ConnectionDialog& asked = bence->dialogs.asked.first();
    EXPECT_EQ(asked.title, "Connection request");
    EXPECT_EQ(asked.body, "Csilla wants to connect with you.");
    ASSERT_EQ(asked.actions.size(), 3);
    EXPECT_EQ(asked.actions.last().first, "Accept");
    EXPECT_EQ(bence->toast().text(), "Connected with Csilla");
    EXPECT_EQ(bence->toast().kind(), AppToast::Success);
    ASSERT_EQ(bence->pushedChats.size(), 1);
    EXPECT_TRUE(viaCallback.isEmpty()) << "accepting always pushes its own chat screen";

    // Csilla hears of it and now reaches the same chat directly.
    ASSERT_TRUE(waitFor([&] { return csilla->connections().isConnectedWith(demo::kBenceId); }));
    // Taken right before the tap, so earlier lookups do not matter, only whether this tap adds
    // one.
    const int before = statusRequests(demo::kBenceId);
    QStringList opened;
    csilla->tap(demo::kBenceId, &opened);
    // Compares ids, not just counts: Csilla must get the very conversation that Bence's accept
    // pushed, this time through her callback.
    EXPECT_EQ(opened, bence->pushedChats);
    EXPECT_EQ(statusRequests(demo::kBenceId), before) << "connected: no link-state question";
    EXPECT_TRUE(csilla->dialogs.asked.isEmpty());
}

TEST_F(ConnectionRequestsTest, DeclinedThenRequestedAgainThenAcceptedFromTheSheet) {
    // Bence declines from the sheet (no toast, no dialog).
    const QList<UserConnection> open = bence->connections().incomingPending();
    ASSERT_EQ(open.size(), 1);
    // The false makes this an open decline, which is why Csilla is told about it below.
    awaitTask(declineFromSheet(bence->deps(), open.first().id, false));
    ASSERT_TRUE(waitFor([&] { return bence->connections().incomingPending().isEmpty(); }));

    // Csilla is told her request was declined and asks again.
    csilla->dialogs.answers = {"again"};
    csilla->tap(demo::kBenceId);
    ASSERT_EQ(csilla->dialogs.asked.size(), 1);
    EXPECT_EQ(csilla->dialogs.asked.first().body,
              "Bence declined your connection request. Send another request?");
    EXPECT_EQ(csilla->toast().text(), "Connection request sent to Bence");
    // The seeded request did not come in through this route, so the one counted here is Csilla's
    // second.
    EXPECT_EQ(requestCount(server(), "POST", "/api/connections/request"), 1);

    // The new request reaches Bence; accepting it from the sheet opens the chat.
    ASSERT_TRUE(waitFor([&] { return bence->connections().incomingPending().size() == 1; }));
    // Kept as a copy, because accepting changes the pending list it is taken from.
    const UserConnection again = bence->connections().incomingPending().first();
    EXPECT_EQ(again.otherUser.id, demo::kCsillaId);
    awaitTask(acceptFromSheet(bence->deps(), &bence->context, again));
    EXPECT_EQ(bence->pushedChats.size(), 1);
    EXPECT_TRUE(bence->dialogs.asked.isEmpty());
}

TEST_F(ConnectionRequestsTest, SilentDeclineLeavesTheRequesterWaiting) {
    const UserConnection open = bence->connections().incomingPending().first();
    awaitTask(declineFromSheet(bence->deps(), open.id, true));
    ASSERT_TRUE(waitFor([&] { return bence->connections().incomingPending().isEmpty(); }));

    // Seen from Csilla's side the request is still pending: she reads the same "sent" toast as
    // after a real request, but nothing is posted and no dialog tells her of the decline.
    csilla->tap(demo::kBenceId);
    EXPECT_TRUE(csilla->dialogs.asked.isEmpty());
    EXPECT_EQ(csilla->toast().text(), "Connection request sent to Bence");
    EXPECT_EQ(requestCount(server(), "POST", "/api/connections/request"), 0)
        << "a pending request is only reported";
}

TEST_F(ConnectionRequestsTest, IncomingDialogDeclineAndDismiss) {
    // The empty answer dismisses the dialog. That must leave the request open, or the second tap
    // below would have nothing to decline.
    bence->dialogs.answers = {""};
    bence->tap(demo::kCsillaId);
    EXPECT_EQ(requestCount(server(), "POST", "/api/connections/cn-csilla-bence/decline"), 0);
    EXPECT_TRUE(bence->toast().text().isEmpty());

    bence->dialogs.answers = {"decline"};
    bence->tap(demo::kCsillaId);
    EXPECT_EQ(bence->toast().text(), "Connection declined");
    EXPECT_EQ(bence->toast().kind(), AppToast::Message);
    const QJsonObject body =
        lastRequest(server(), "POST", "/api/connections/cn-csilla-bence/decline")
            .value("body")
            .toObject();
    // toBool(false) reads a missing "silent" as false, so the check holds whether the field is
    // left out or sent as false; only an explicit true fails it.
    EXPECT_NE(body.value("silent").toBool(false), true);
}

TEST_F(ConnectionRequestsTest, StrangersOneselfBotsAndAdministrators) {
    server().control("add-user",
                     {{"id", "u-dora"}, {"email", "dora@quillo.test"}, {"displayName", "Dóra"}});
    // The list loaded at sign-in does not hold Dóra yet, and user("u-dora") needs her there.
    awaitTask(bence->client.container.read(usersProvider).refreshUsers());

    // A stranger: "Cancel" sends nothing, "Send request" sends one.
    bence->dialogs.answers = {"cancel", "send"};
    bence->tap("u-dora");
    EXPECT_EQ(requestCount(server(), "POST", "/api/connections/request"), 0);
    bence->tap("u-dora");
    ASSERT_EQ(bence->dialogs.asked.size(), 2);
    EXPECT_EQ(bence->dialogs.asked.first().title, "Request connection");
    EXPECT_EQ(bence->dialogs.asked.first().body,
              "Send a connection request to Dóra? You can chat once they accept.");
    EXPECT_EQ(requestCount(server(), "POST", "/api/connections/request"), 1);
    EXPECT_EQ(bence->toast().text(), "Connection request sent to Dóra");

    // Oneself: nothing at all; the bot: straight to the chat.
    bence->tap(demo::kBenceId);
    QStringList opened;
    bence->tap(demo::kBotId, &opened);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(statusRequests(demo::kBotId), 0);
    // Still the two dialogs about Dóra, so neither the tap on oneself nor the one on the bot asked
    // anything.
    EXPECT_EQ(bence->dialogs.asked.size(), 2);

    // Two administrators chat without a connection.
    server().control("add-user", {{"id", "u-eszter"},
                                  {"email", "eszter@quillo.test"},
                                  {"displayName", "Eszter"},
                                  {"role", "admin"}});
    ChatClient anna(dir.path() + "/anna", server().baseUrl());
    ASSERT_TRUE(anna.signIn(demo::kAdminEmail));
    auto& users = anna.container.read(usersProvider);
    // Also makes the dereference of userById("u-eszter") below valid.
    ASSERT_TRUE(waitFor([&] { return users.userById("u-eszter").has_value(); }));
    ScriptedDialogs none;
    QObject context;
    QStringList pushed;
    // Anna is a bare client, so her dependencies are put together here. No callback is given, and
    // the chat therefore goes to `pushed`.
    awaitTask(handlePersonTap({&anna.container, &none, [&](const QString& id) { pushed << id; }},
                              &context, *users.userById("u-eszter")));
    EXPECT_EQ(pushed.size(), 1);
    EXPECT_TRUE(none.asked.isEmpty());
    EXPECT_EQ(statusRequests("u-eszter"), 0);
}

TEST_F(ConnectionRequestsTest, FailuresEndInAnErrorToastAndAGoneViewStopsQuietly) {
    // Answers the status lookup of the next tap with an error; the toast must carry the server's
    // own text.
    server().control("fail-next", {{"path", "/api/connections/status/u-csilla"},
                                   {"status", 500},
                                   {"body", QJsonObject{{"error", "Database on fire"}}}});
    bence->tap(demo::kCsillaId);
    EXPECT_EQ(bence->toast().kind(), AppToast::Error);
    EXPECT_EQ(bence->toast().text(), "Database on fire");
    EXPECT_TRUE(bence->dialogs.asked.isEmpty());

    // The view goes away while the link state is on its way: no dialog.
    bence->toast().hide();
    // The 300 ms delay keeps the flow waiting for its answer long enough for the context to be
    // deleted meanwhile.
    server().control("delay-next", {{"path", "/api/connections/status/u-csilla"}, {"ms", 300}});
    // A raw pointer, because the test itself ends this object's life in the middle of the flow.
    auto* context = new QObject;
    // The task is kept rather than awaited at once: the flow runs up to its first wait and then
    // hands control back here.
    auto flow = handlePersonTap(bence->deps(), context, bence->user(demo::kCsillaId));
    delete context;
    // The flow must still come to an end without its view, and awaiting it keeps it from running
    // on past the test.
    awaitTask(std::move(flow));
    EXPECT_TRUE(bence->dialogs.asked.isEmpty());
}
