// The chat screen's message actions against the dev server: the delete
// confirmation and its refusal, the multi-selection with its forward and
// delete (a failed delete among several is reported), reply and edit
// handed to the composer, retry of a failed message, and transcribe and
// translate with their progress, error and time-out toasts in both
// languages, and Save through the save dialog.
#include "chat_fixture.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "screens/chat/chat_screen.h"
#include "services/media/media_dialogs.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using Kind = ChatMessageActions::Kind;

// The save dialog answers with one path (or is cancelled without one).
struct AnsweringDialogs : MediaDialogs {
    // Has to be set before the action that opens the dialog, since the coroutine hands back
    // whatever is here when it runs. The same value answers both kinds of dialog.
    std::optional<QString> answer;
    // The file names offered to the save dialog, in the order of the calls, so a test can check
    // what the user would have seen filled in.
    QStringList proposed;
    // Returns without awaiting anything, so no dialog is ever left open and the save goes on at
    // once.
    QCoro::Task<std::optional<QString>> saveFile(QString, QString proposedName) override {
        proposed << proposedName;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> chooseFolder(QString) override { co_return answer; }
};

// Runs the actions of a real ChatScreenModel on Anna's client. Messages are posted through the
// server, an action is started by its kind, and the result is read from the chat, the toast, the
// navigator or the server's own list of messages. Faults are set on the server just before the
// action they are meant for.
class ChatMessageActionsTest : public ChatFixture {
protected:
    // Owns the actions object too: the reference from openActions is valid only as long as this
    // screen lives.
    std::unique_ptr<ChatScreenModel> screen;

    // The screen was built on Anna's container, so it is destroyed before the fixture tears down
    // the rest.
    void TearDown() override {
        screen.reset();
        ChatFixture::TearDown();
    }
    // Sets the language, signs in, opens the chat and then builds the screen on the same
    // conversation. The actions are not there from the start, so it waits for them before handing
    // out the reference.
    ChatMessageActions& openActions(const char* locale = "en",
                                    const QString& id = demo::kDirectConversationId) {
        anna->container.read(appLocalizationsProvider).setLocale(locale);
        signIn(*anna, demo::kAdminEmail, id);
        open(id);
        screen = std::make_unique<ChatScreenModel>(anna->container, id);
        EXPECT_TRUE(waitFor([&] { return screen->actions() != nullptr; }));
        return *screen->actions();
    }
    // Posts as the given account and waits until the message has reached Anna's chat, so the
    // caller can act on the returned id at once.
    QString post(const char* email, const QString& text,
                 const QString& conversationId = demo::kDirectConversationId) {
        const QString id = postAs(email, {{"type", "text"}, {"text", text}}, conversationId)
                               .value("id")
                               .toString();
        EXPECT_TRUE(waitFor([&] { return findIn(*chat, id).has_value(); }));
        return id;
    }
    // Asks the server, not Anna's copy of the chat. An id the server does not list also gives
    // false, just as a standing message does.
    bool deletedOnServer(const QString& id) {
        for (const auto& m : serverMessages())
            if (m.toObject().value("id").toString() == id)
                return m.toObject().value("deleted").toBool();
        return false;
    }
    AppToast& toast() { return anna->container.read(appToastProvider); }
    // The server answers the next delete with an error. The toast must show the app's own text in
    // the chosen language, not the server's "Not now", and the message must still stand on the
    // server.
    void refusedDelete(const char* locale, const char* text) {
        auto& actions = openActions(locale);
        const QString mine = post(demo::kAdminEmail, "stays");
        server().control("ack-next",
                         {{"event", "message:delete"}, {"ack", QJsonObject{{"error", "Not now"}}}});
        actions.handle(mine, Kind::Delete);
        actions.answerConfirm(true);
        ASSERT_TRUE(waitFor([&] { return toast().isVisible(); })) << locale;
        EXPECT_EQ(toast().text(), QString::fromUtf8(text));
        EXPECT_EQ(toast().kind(), AppToast::Error);
        EXPECT_FALSE(deletedOnServer(mine));
    }
    AppNavigator& navigator() { return anna->container.read(appNavigatorProvider); }
    // A service that answers after the client's limit: the time-out toast,
    // in the app's language, instead of the service's late answer.
    void slowServiceEndsInTheTimeOutToast(const char* locale, const char* transcribeText,
                                          const char* translateText);
    // A voice note from Bence. Its file name matters: the server's transcript quotes it, as in
    // "Transcript of note.ogg".
    QString postVoice() {
        const QString id = postAs(demo::kBenceEmail,
                                  {{"type", "audio"},
                                   {"media", QJsonObject{{"url", "/api/media/file/gen-voice.bin"},
                                                         {"mimeType", "audio/ogg"},
                                                         {"name", "note.ogg"}}}})
                               .value("id")
                               .toString();
        EXPECT_TRUE(waitFor([&] { return findIn(*chat, id).has_value(); }));
        return id;
    }
};

}  // namespace

TEST_F(ChatMessageActionsTest, DeleteAsksFirstAndOnlyAYesDeletes) {
    auto& actions = openActions();
    const QString mine = post(demo::kAdminEmail, "delete me");
    actions.handle(mine, Kind::Delete);
    ASSERT_TRUE(actions.confirmOpen());
    EXPECT_EQ(actions.confirmTitle(), "Delete message?");
    EXPECT_EQ(actions.confirmBody(), "It will be removed for everyone.");
    actions.answerConfirm(false);  // dismissed
    EXPECT_FALSE(actions.confirmOpen());
    // Real time, to give a delete sent by mistake the chance to reach the server before the check.
    QTest::qWait(200);
    EXPECT_FALSE(deletedOnServer(mine));

    actions.handle(mine, Kind::Delete);
    actions.answerConfirm(true);
    // The dialog reports its closing as a no even after a yes. The first answer counts, so this
    // one must not call off the delete.
    actions.answerConfirm(false);  // the dialog's close after the answer changes nothing
    EXPECT_TRUE(waitFor([&] { return deletedOnServer(mine); }));
    // The server's copy and Anna's are checked separately: the message has to turn into a deleted
    // one in the open chat as well.
    EXPECT_TRUE(waitFor([&] { return findIn(*chat, mine)->deleted; }));
    EXPECT_FALSE(toast().isVisible());
}

// A delete the server refuses stays, and the user is told in their language.
TEST_F(ChatMessageActionsTest, ARefusedDeleteShowsTheErrorInEnglish) {
    refusedDelete("en", "Could not delete message");
}

TEST_F(ChatMessageActionsTest, ARefusedDeleteShowsTheErrorInHungarian) {
    refusedDelete("hu", "Nem sikerült törölni az üzenetet");
}

TEST_F(ChatMessageActionsTest, ReplyAndEditGoToTheComposer) {
    auto& actions = openActions();
    const QString theirs = post(demo::kBenceEmail, "quote me");
    const QString mine = post(demo::kAdminEmail, "fix me");
    // Reply and edit are only announced by the screen, with the message's id as the first
    // argument; the composer is the one to act on them.
    QSignalSpy replies(screen.get(), &ChatScreenModel::replyRequested);
    QSignalSpy edits(screen.get(), &ChatScreenModel::editRequested);
    actions.handle(theirs, Kind::Reply);
    actions.handle(mine, Kind::Edit);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies.first().first().toString(), theirs);
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits.first().first().toString(), mine);
    // Through the bubble's own report, as a menu row sends it.
    screen->messages()->actionRequested(theirs, ChatMessageListModel::Action::Reply);
    // The count goes from one to two: a menu row in the bubble and a direct call to the actions
    // end in the same signal.
    EXPECT_EQ(replies.size(), 2);
}

TEST_F(ChatMessageActionsTest, ForwardOpensTheForwardScreenWithTheMessage) {
    auto& actions = openActions();
    const QString theirs = post(demo::kBenceEmail, "pass it on");
    actions.handle(theirs, Kind::Forward);
    ASSERT_EQ(navigator().top().page.kind, "ForwardScreen");
    // The page receives the whole messages and not just their ids.
    const auto messages = navigator().top().page.args.value("messages").value<QList<Message>>();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().id, theirs);
}

// Three selected: one of Bence's, one of Anna's deleted since, one of
// Anna's that stands. Only the last is asked about and deleted; forward
// hands the standing ones over newest first, whatever the order of taps.
TEST_F(ChatMessageActionsTest, SelectionDeletesOnlyOwnStandingMessagesAndForwardsInChatOrder) {
    auto& actions = openActions();
    const QString older = post(demo::kAdminEmail, "older of mine");
    const QString theirs = post(demo::kBenceEmail, "bence says");
    const QString gone = post(demo::kAdminEmail, "soon gone");
    // Selecting from the menu turns the mode on with this message already in it, so two more taps
    // make three.
    actions.handle(older, Kind::Select);
    EXPECT_TRUE(actions.selectionMode());
    actions.toggleSelect(theirs);
    actions.toggleSelect(gone);
    EXPECT_EQ(actions.selectionTitle(), "3 selected");

    // Deleted after it was selected, so it is still among the three when the forward starts. The
    // forward has to leave it out by its state at that moment.
    awaitTask(chat->deleteMessage(gone));
    ASSERT_TRUE(waitFor([&] { return findIn(*chat, gone)->deleted; }));

    actions.forwardSelected();
    ASSERT_EQ(navigator().top().page.kind, "ForwardScreen");
    const auto forwarded = navigator().top().page.args.value("messages").value<QList<Message>>();
    ASSERT_EQ(forwarded.size(), 2);
    // Bence's message is the newer one and comes first, although the older one was tapped before
    // it.
    EXPECT_EQ(forwarded[0].id, theirs);
    EXPECT_EQ(forwarded[1].id, older);
    EXPECT_FALSE(actions.selectionMode()) << "a forward ends the selection";
    // Takes the forward screen off again, so the rest of the test goes on from the chat.
    navigator().pop();

    actions.handle(older, Kind::Select);
    actions.toggleSelect(theirs);
    actions.toggleSelect(gone);  // deleted: cannot be selected
    EXPECT_EQ(actions.selectedCount(), 2);
    actions.deleteSelected();
    ASSERT_TRUE(actions.confirmOpen());
    // Two messages are selected but only one is Anna's own, so the question counts one.
    EXPECT_EQ(actions.confirmBody(), "Delete 1 messages?");
    actions.answerConfirm(false);
    EXPECT_EQ(actions.selectedCount(), 2) << "not confirmed: the selection stays";
    actions.deleteSelected();
    actions.answerConfirm(true);
    // The selection ends with the yes itself; the delete on the server is awaited only afterwards.
    EXPECT_FALSE(actions.selectionMode());
    EXPECT_TRUE(waitFor([&] { return deletedOnServer(older); }));
    // Bence's message was selected too, and the confirmed delete must have passed it over.
    EXPECT_FALSE(deletedOnServer(theirs));
}

TEST_F(ChatMessageActionsTest, SelectionEdgesEndOrKeepTheMode) {
    auto& actions = openActions();
    const QString theirs = post(demo::kBenceEmail, "only theirs");
    const QString mine = post(demo::kAdminEmail, "mine");
    // Only other people's messages: no dialog, the mode ends.
    actions.handle(theirs, Kind::Select);
    // There is nothing here that Anna may delete, so asking would be pointless: the selection just
    // ends.
    actions.deleteSelected();
    EXPECT_FALSE(actions.confirmOpen());
    EXPECT_FALSE(actions.selectionMode());
    // Toggling the only one off ends the mode; back ends it too.
    actions.handle(mine, Kind::Select);
    actions.toggleSelect(mine);
    EXPECT_FALSE(actions.selectionMode());
    actions.handle(mine, Kind::Select);
    // True means the back press was used up by ending the selection. The second press finds
    // nothing to end and returns false, which leaves it to the caller.
    EXPECT_TRUE(screen->handleBack());
    EXPECT_FALSE(actions.selectionMode());
    EXPECT_FALSE(screen->handleBack());
    // Only deleted messages: forward does nothing and keeps the selection.
    actions.handle(theirs, Kind::Select);
    // Bence deletes his own message from his own client, after Anna has selected it. Anna's chat
    // learns of it through the server, so her selection is left holding only a deleted message.
    startBence();
    benceChat = bence->container.acquire(chatProvider, QString(demo::kDirectConversationId));
    ASSERT_TRUE(waitFor([&] { return findIn(*benceChat, theirs).has_value(); }));
    awaitTask(benceChat->deleteMessage(theirs));
    ASSERT_TRUE(waitFor([&] {
        // The lookup is kept in a variable so that it is made once and checked for a value before
        // its flag is read.
        const auto m = findIn(*chat, theirs);
        return m && m->deleted;
    }));
    const int depth = navigator().depth();
    actions.forwardSelected();
    // No page was pushed, so the stack is as deep as before.
    EXPECT_EQ(navigator().depth(), depth);
    EXPECT_TRUE(actions.selectionMode());
}

// Two own messages deleted together while the server refuses one: the user
// is told, instead of believing both are gone for everyone.
TEST_F(ChatMessageActionsTest, AMultiDeleteReportsTheDeleteThatFailed) {
    auto& actions = openActions();
    const QString first = post(demo::kAdminEmail, "first");
    const QString second = post(demo::kAdminEmail, "second");
    actions.handle(first, Kind::Select);
    actions.toggleSelect(second);
    // The rule covers one acknowledgement only, so of the two deletes that follow one is refused
    // and the other goes through.
    server().control("ack-next",
                     {{"event", "message:delete"}, {"ack", QJsonObject{{"error", "Server busy"}}}});
    actions.deleteSelected();
    EXPECT_EQ(actions.confirmBody(), "Delete 2 messages?");
    actions.answerConfirm(true);
    ASSERT_TRUE(waitFor([&] { return toast().isVisible(); }));
    EXPECT_EQ(toast().kind(), AppToast::Error);
    EXPECT_EQ(toast().text(), "Could not delete 1 of 2 messages");
    // The one the server took is gone; the other stands.
    EXPECT_NE(deletedOnServer(first), deletedOnServer(second));
}

TEST_F(ChatMessageActionsTest, RetryDeliversAFailedMessage) {
    auto& actions = openActions();
    server().control("ack-next",
                     {{"event", "message:send"}, {"ack", QJsonObject{{"error", "Server busy"}}}});
    // The send counts as accepted even though the server will refuse the message; the failure
    // shows later, as a mark on the message itself.
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "try again"}})));
    ASSERT_TRUE(waitFor([&] { return messages().first().failed; }));
    // The newest message is first in the list. Until the server takes it, it goes by this local
    // id, which is what a retry is given.
    const QString tempId = messages().first().id;
    auto& outbox = anna->container.read(outboxServiceProvider);
    // The failed mark does not say that the outbox has finished, so its idle state is awaited too
    // before the next fault is set.
    ASSERT_TRUE(waitFor([&] { return !outbox.busy(); }));
    // A failing retry says so and leaves the message to retry.
    server().control("ack-next",
                     {{"event", "message:send"}, {"ack", QJsonObject{{"error", "Server busy"}}}});
    // This retry goes through the message list, as a tap on the bubble does; the later one goes
    // through the menu action.
    screen->messages()->retry(tempId);
    ASSERT_TRUE(waitFor([&] { return toast().isVisible(); }));
    EXPECT_EQ(toast().text(), "Could not send — tap the message to retry");
    ASSERT_TRUE(waitFor([&] { return findIn(*chat, tempId) && findIn(*chat, tempId)->failed; }));
    ASSERT_TRUE(waitFor([&] { return !outbox.busy(); }));
    // Clears the toast of the failed retry, so the last check of the test can only be upset by a
    // new one.
    toast().hide();
    actions.handle(tempId, Kind::Retry);
    // Once delivered, the message no longer goes by its local id, so the end of that id marks the
    // success.
    ASSERT_TRUE(waitFor([&] { return !findIn(*chat, tempId).has_value(); }));
    // Three attempts were made, two of them refused, and the server must hold the text once.
    EXPECT_EQ(serverCopies("try again"), 1);
    EXPECT_FALSE(toast().isVisible());
}

// Each answer of the server, and what the user then sees.
TEST_F(ChatMessageActionsTest, TranscribeShowsProgressThenItsResultOrError) {
    auto& actions = openActions();
    const QString voice = postVoice();
    const QString path = QString("/api/conversations/%1/messages/%2/transcribe")
                             .arg(demo::kDirectConversationId, voice);
    struct Case {
        const char* name;
        QJsonObject fault;      // a fail-next rule, or none
        const char* toastText;  // the final error toast, or "" for none
    };
    // The two failures come first, while the note has no transcript yet, and the real answer comes
    // last. An empty transcript is an error despite its status 200 and gets the app's own text; a
    // refusal shows the server's text.
    const Case cases[] = {
        {"empty",
         {{"path", path}, {"status", 200}, {"body", QJsonObject{{"transcript", ""}}}},
         "Couldn't transcribe this voice note"},
        {"refused",
         {{"path", path}, {"status", 500}, {"body", QJsonObject{{"error", "Engine down"}}}},
         "Engine down"},
        {"answered", {}, ""},
    };
    for (const Case& c : cases) {
        toast().hide();
        // Without a fault rule the server gives its normal answer, which is what the last case is
        // after.
        if (!c.fault.isEmpty()) server().control("fail-next", c.fault);
        // Holds the answer back for 300 ms, so the progress toast has its time before the result
        // replaces it.
        server().control("delay-next", {{"path", path}, {"ms", 300}});
        actions.handle(voice, Kind::Transcribe);
        EXPECT_EQ(toast().text(), "Transcribing...") << c.name;
        // The progress toast is up as soon as the action returns. It also resets the kind to Info,
        // so the wait for an Error below cannot be met by the toast of the case before.
        EXPECT_EQ(toast().kind(), AppToast::Info) << c.name;
        if (*c.toastText) {
            ASSERT_TRUE(waitFor([&] { return toast().kind() == AppToast::Error; })) << c.name;
            EXPECT_EQ(toast().text(), QString::fromUtf8(c.toastText)) << c.name;
        } else {
            // Success has no toast of its own: the progress toast goes away and the transcript is
            // found on the message.
            ASSERT_TRUE(waitFor([&] { return !toast().isVisible(); })) << c.name;
            EXPECT_EQ(findIn(*chat, voice)->transcript.value_or(QString()),
                      "Transcript of note.ogg");
        }
    }
}

TEST_F(ChatMessageActionsTest, TranslateAsksInTheAppLanguageAndReportsAnEmptyAnswer) {
    auto& actions = openActions("hu");
    const QString theirs = post(demo::kBenceEmail, "good morning");
    server().control("clear-requests");
    actions.handle(theirs, Kind::Translate);
    EXPECT_EQ(toast().text(), "Fordítás...");
    // Translations are kept by language, and the key asked for is the app's own, here "hu".
    ASSERT_TRUE(
        waitFor([&] { return !findIn(*chat, theirs)->translations.value("hu").isEmpty(); }));
    EXPECT_EQ(findIn(*chat, theirs)->translations.value("hu"), "[hu] good morning");
    EXPECT_TRUE(waitFor([&] { return !toast().isVisible(); }));

    const QString path = QString("/api/conversations/%1/messages/%2/translate")
                             .arg(demo::kDirectConversationId, theirs);
    // The message already has a translation, yet asking again sends a new request. This one is
    // answered with status 200 and no text, which counts as a failure.
    server().control("fail-next",
                     {{"path", path}, {"status", 200}, {"body", QJsonObject{{"translation", ""}}}});
    actions.handle(theirs, Kind::Translate);
    ASSERT_TRUE(waitFor([&] { return toast().kind() == AppToast::Error; }));
    EXPECT_EQ(toast().text(), "Nem sikerült lefordítani az üzenetet");
}

// Runs both services on one voice note in the given language. Each answer is delayed well past the
// client's limit, so only the client's own time-out can end the wait.
void ChatMessageActionsTest::slowServiceEndsInTheTimeOutToast(const char* locale,
                                                              const char* transcribeText,
                                                              const char* translateText) {
    auto& actions = openActions(locale);
    // Shortens the limit so that the test is quick: at 400 ms it is over long before the 4000 ms
    // the server is told to wait.
    actions.setAnswerLimit(std::chrono::milliseconds(400));
    const QString voice = postVoice();
    const struct {
        Kind kind;
        const char* path;
        const char* text;
    } cases[] = {{Kind::Transcribe, "transcribe", transcribeText},
                 {Kind::Translate, "translate", translateText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        toast().hide();
        const QString path = QString("/api/conversations/%1/messages/%2/%3")
                                 .arg(demo::kDirectConversationId, voice, c.path);
        server().control("delay-next", {{"path", path}, {"ms", 4000}});
        actions.handle(voice, c.kind);
        EXPECT_EQ(toast().kind(), AppToast::Info);
        // The progress toast was Info, so the change to Error marks the moment the limit ran out.
        ASSERT_TRUE(waitFor([&] { return toast().kind() == AppToast::Error; }));
        EXPECT_EQ(toast().text(), QString::fromUtf8(c.text));
    }
    // The late answers changed nothing the user sees.
    EXPECT_FALSE(findIn(*chat, voice)->transcript.has_value());
}

TEST_F(ChatMessageActionsTest, ASlowServiceEndsInTheTimeOutToastInEnglish) {
    slowServiceEndsInTheTimeOutToast(
        "en",
        "Transcription timed out — try again; the first attempt may still finish in the "
        "background",
        "Translation timed out — try again in a moment");
}

TEST_F(ChatMessageActionsTest, ASlowServiceEndsInTheTimeOutToastInHungarian) {
    slowServiceEndsInTheTimeOutToast(
        "hu", "Leiratozás időtúllépés — próbáld újra; az első kísérlet a háttérben még futhat",
        "Fordítás időtúllépés — próbáld újra egy pillanat múlva");
}

// Save puts the message's file where the dialog says; a file the server
// does not have ends with the failure toast and writes nothing.
TEST_F(ChatMessageActionsTest, SaveWritesTheFileWhereAskedOrSaysItFailed) {
    // The dialogs are replaced before the screen is built, so the screen finds the answering ones.
    // The container owns the object; the pointer kept here only serves to set the answer and read
    // the proposed names.
    auto* dialogs = static_cast<AnsweringDialogs*>(&anna->container.overrideWith(
        mediaDialogsProvider, std::unique_ptr<MediaDialogs>(new AnsweringDialogs)));
    auto& actions = openActions();
    // Removed with all it contains when the test ends, so saved files do not stay behind.
    QTemporaryDir out;
    // Both messages carry the same name and type; only the address of the file differs, so that
    // alone decides whether the save works.
    auto postFile = [&](const QString& url) {
        const QString id =
            postAs(demo::kBenceEmail, {{"type", "file"},
                                       {"media", QJsonObject{{"url", url},
                                                             {"mimeType", "application/pdf"},
                                                             {"name", "minutes.pdf"}}}})
                .value("id")
                .toString();
        EXPECT_TRUE(waitFor([&] { return findIn(*chat, id).has_value(); }));
        return id;
    };
    const QString file = postFile("/api/media/file/gen-chat-save.pdf");
    // Given without an extension on purpose: the file has to be written as "meeting.pdf", and the
    // toast must name that final path.
    dialogs->answer = out.filePath("meeting");
    actions.handle(file, Kind::Save);
    ASSERT_TRUE(waitFor([&] { return toast().kind() == AppToast::Success; }));
    const QString saved = out.filePath("meeting.pdf");
    EXPECT_EQ(toast().text(), "Saved to " + saved);
    // The dialog was asked once and was offered the name the message gives its file.
    EXPECT_EQ(dialogs->proposed, QStringList{"minutes.pdf"});
    QFile written(saved);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The server's document, whole.
    const QByteArray bytes = written.readAll();
    // Checking the first and the last bytes shows that the file begins as a PDF and was not cut
    // short.
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.endsWith("%%EOF\n"));

    // The message itself is in the chat as usual; only its file is missing from the server, so the
    // save fails although the dialog gave a path.
    const QString missing = postFile("/api/media/file/none-such.pdf");
    dialogs->answer = out.filePath("missing");
    actions.handle(missing, Kind::Save);
    // The toast of the first save was a Success, so an Error can only come from this one.
    ASSERT_TRUE(waitFor([&] { return toast().kind() == AppToast::Error; }));
    EXPECT_EQ(toast().text(), "Could not save the file");
    // Looks under the name the save would have used, with the extension added as in the first one.
    EXPECT_FALSE(QFile::exists(out.filePath("missing.pdf")));
}
