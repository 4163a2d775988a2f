// The chat screen in a window, against the dev server: the empty chat, a
// group chat with day chips, the new-messages divider, the typing bubble,
// the floating date and confetti, in English and Hungarian; an embedded chat
// whose conversation is gone asks to be closed.
#include "app_view_fixture.h"
#include "chat_client_fixture.h"
#include "core/chat/chat_controller.h"
#include "core/chat/chat_search.h"
#include "core/chat/contact_prefs.h"
#include "core/chat/conversations_notifier.h"
#include "core/people/users_notifier.h"
#include "core/shell/localizations.h"
#include "core/shell/offline_banner.h"
#include "platform/window_manager.h"
#include "root/app_root.h"
#include "screens/chat/chat_screen.h"
#include "view_fixture.h"
#include "widgets/chat/particle_burst_item.h"

#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Shows the real screen in a window and reads both its items and its model. Other people act
// through HTTP requests to the server, so their messages reach the screen the way they would from
// another device. The two check functions hold the steps that the English and Hungarian tests
// share.
class ChatScreenViewTest : public AppViewTest {
protected:
    // Signs in afresh at each call and returns a token for direct requests. The app's own session
    // isn't involved, so a test can act as somebody other than the reader.
    QString tokenOf(const char* email) {
        return server->signIn(email).object().value("accessToken").toString();
    }
    // The admin creates the group, with one other member. A failed request isn't reported here; it
    // yields an empty id.
    QString newGroup(const QString& name) {
        const auto answer =
            server->request("POST", "/api/conversations/group",
                            QJsonObject{{"name", name}, {"memberIds", QJsonArray{demo::kBenceId}}},
                            tokenOf(demo::kAdminEmail));
        return answer.object().value("conversation").toObject().value("id").toString();
    }
    // Wraps the screen in a small host item that passes the id in and counts the close requests,
    // because an embedded chat asks its owner to close it and doesn't do so itself. The id has to
    // be supplied at creation, since the host declares it as required.
    void showChat(const QString& id) {
        showText(R"(
import QtQuick
import Quillo
Item {
    id: host
    width: 520; height: 760
    required property string chatId
    property int closes: 0
    ChatScreen {
        objectName: "screenUnderTest"
        anchors.fill: parent
        conversationId: host.chatId
        embedded: true
        onCloseRequested: host.closes += 1
    }
}
)",
                 {{"chatId", id}});
        // The model is taken from the screen item and isn't owned by the test. The assertion that
        // follows leaves this helper alone, so the calling test goes on after a failure.
        model = item("screenUnderTest")->property("model").value<ChatScreenModel*>();
        ASSERT_NE(model, nullptr);
    }
    // Lets the view render; the screen's after-frame steps run with it.
    void frames(int ms = 150) { settle(ms); }
    // Sends the message over HTTP with the other person's token and asserts that the server
    // accepted it. The helper returns nothing because a fatal assertion can only be used in a void
    // function.
    void postAs(const char* email, const QString& conversationId, const QString& text) {
        ASSERT_EQ(
            server
                ->request("POST", QString("/api/conversations/%1/messages").arg(conversationId),
                          QJsonObject{{"type", "text"}, {"text", text}}, tokenOf(email))
                .status,
            200);
    }

    void checkEmptyChat(const char* locale, const char* title);
    void checkGroupChat(const char* locale);

    // Null until showChat has run, so a test must open a chat before it uses the model.
    ChatScreenModel* model = nullptr;
};

}  // namespace

// An empty group chat, as English and Hungarian readers see it.
void ChatScreenViewTest::checkEmptyChat(const char* locale, const char* title) {
    signInAndLoad(locale);
    const QString id = newGroup(QStringLiteral("Garden"));
    // The group was made on the server after the client had signed in and loaded. The test waits
    // until the client's own list knows it, so that the screen opens on a conversation that can be
    // found.
    ASSERT_TRUE(waitFor([&] {
        return client->container.read(conversationsProvider).conversationById(id).has_value();
    }));
    showChat(id);
    ASSERT_TRUE(waitFor([&] { return shown("chatEmptyState"); }));
    frames(300);
    EXPECT_GT(grab(QString("chat-empty-%1.png").arg(locale)).width(), 0);
    // The title arrives as UTF-8 bytes and has to be decoded as such, or the accented Hungarian
    // letters wouldn't match.
    EXPECT_EQ(item("chatEmptyState")->property("title").toString(), QString::fromUtf8(title));
    EXPECT_EQ(textOf("chatTitle"), "Garden");
}

TEST_F(ChatScreenViewTest, EmptyChatInEnglish) {
    checkEmptyChat("en", "No messages yet");
}

TEST_F(ChatScreenViewTest, EmptyChatInHungarian) {
    checkEmptyChat("hu", "Még nincsenek üzenetek");
}

// A group chat with history over the past days, a message that arrives
// while the window has no focus (divider, confetti), someone typing, then
// scrolled back (floating date, scroll-to-latest).
void ChatScreenViewTest::checkGroupChat(const char* locale) {
    QJsonArray history;
    // Takes the time from the client's clock, the same one the app is given, so the days in the
    // history fit what the screen regards as today.
    const QDateTime now = client->clock.now();
    const char* texts[] = {"Who is cooking on Sunday?",
                           "I can do it",
                           "Great, thanks!",
                           "Shopping list is on the fridge",
                           "Got the eggs",
                           "Cats fed",
                           "Movie tonight?"};
    // Two people take turns, with even entries from "u-csilla". Entry 0 is dated seven days and an
    // hour back and entry 6 one day and an hour back, so each message falls on a day of its own
    // and calls for its own chip.
    for (int i = 0; i < 7; ++i) {
        history.append(
            QJsonObject{{"senderId", i % 2 ? demo::kBenceId : "u-csilla"},
                        {"text", texts[i]},
                        {"createdAt", now.addDays(-(7 - i)).addSecs(-3600).toString(Qt::ISODate)}});
    }
    // The history goes in before the sign-in, so it is part of what the chat loads when it opens
    // and doesn't arrive as new messages.
    server->control("seed-history",
                    {{"conversationId", demo::kGroupConversationId}, {"messages", history}});
    signInAndLoad(locale);
    showChat(demo::kGroupConversationId);
    ASSERT_TRUE(waitFor([&] { return shown("chatMessageList"); }));
    frames(300);
    EXPECT_TRUE(model->isGroup());

    // Focus has to be gone before the message is posted. A message that arrives while the reader
    // is looking at the chat would have no reason to get a divider.
    client->container.read(windowFocusedProvider).set(false);
    // The text holds both confetti triggers, the word with three a's and the party face.
    postAs(demo::kBenceEmail, demo::kGroupConversationId, QStringLiteral("Yaaay! We won 🥳"));
    // Renders a little on each attempt, since the model naming an anchor isn't enough: the divider
    // must also be visible in the list.
    ASSERT_TRUE(waitFor([&] {
        frames(50);
        return !model->dividerMessageId().isEmpty() && shown("newMessagesDivider");
    }));
    // The layer is made by its first burst.
    ASSERT_TRUE(waitFor([&] { return item("confettiLayer") != nullptr; }));
    // The cast gives null when the item is of another type, so the assertion also proves that the
    // layer really is a particle item.
    auto* confetti = qobject_cast<ParticleBurstItem*>(item("confettiLayer"));
    ASSERT_NE(confetti, nullptr);
    EXPECT_TRUE(waitFor([&] { return confetti->particleCount() > 0; }));

    // Has the server send a typing event to the admin's account, naming another member as the one
    // typing. Nothing is stored, so this can't be set up by posting a message.
    server->control("emit", {{"event", "typing"},
                             {"userId", demo::kAdminId},
                             {"payload", QJsonObject{{"conversationId", demo::kGroupConversationId},
                                                     {"userId", "u-csilla"},
                                                     {"typing", true}}}});
    ASSERT_TRUE(waitFor([&] { return shown("typingBubble"); }));
    frames(400);
    // A row carries a day label only where it starts a section, so counting the non-empty labels
    // counts the chips. The seeded week gives seven days; the check asks for at least five, which
    // leaves some room for how the days fall.
    int chips = 0;
    for (const ChatRowFacts& facts : model->list()->facts()) chips += !facts.dayLabel.isEmpty();
    EXPECT_GE(chips, 5);
    grab(QString("chat-group-%1.png").arg(locale));

    auto* list = item("chatMessageList");
    ASSERT_NE(list, nullptr);
    // The list runs from newest to oldest, so its end is the top of the history. This is the same
    // as the reader scrolling all the way up.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    frames(50);
    // A function written in QML hands its result back as a QVariant, so the variable must have
    // that type for the call to succeed.
    QVariant top;
    QMetaObject::invokeMethod(list, "topIndex", Q_RETURN_ARG(QVariant, top));
    // Moving the list from code isn't a scroll by the reader, so the test reports it to the model
    // itself. The first call gives the distance from the newest message, the second the movement
    // and the topmost row, from which the floating date is taken.
    model->listScrolled(list->property("offsetFromNewest").toDouble(),
                        list->property("maxOffset").toDouble());
    model->listScrollMoved(30, top.toInt());
    ASSERT_TRUE(waitFor([&] { return model->floatingDateVisible(); }));
    frames(300);
    EXPECT_FALSE(model->floatingDateLabel().isEmpty());
    EXPECT_TRUE(shown("scrollToLatest"));
    grab(QString("chat-group-history-%1.png").arg(locale));
}

TEST_F(ChatScreenViewTest, GroupChatInEnglish) {
    checkGroupChat("en");
}

TEST_F(ChatScreenViewTest, GroupChatInHungarian) {
    checkGroupChat("hu");
}

TEST_F(ChatScreenViewTest, EmbeddedChatWhoseConversationIsGoneAsksToClose) {
    signInAndLoad("en");
    showChat(QStringLiteral("c-gone"));
    // Waits for exactly one request. The host only counts and keeps the screen alive, so the
    // loader can still be checked afterwards.
    EXPECT_TRUE(waitFor([&] { return root->property("closes").toInt() == 1; }));
    EXPECT_TRUE(shown("chatLoader"));
}

TEST_F(ChatScreenViewTest, ADroppedDocumentIsSentAsAFileUnderItsOwnName) {
    signInAndLoad("en");
    showChat(demo::kDirectConversationId);
    ASSERT_TRUE(waitFor([&] { return shown("chatComposer"); }));
    // The folder and its file are removed when this object goes out of scope. It lives to the end
    // of the test, so the file is still there while the upload reads it.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notes.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 a household list");
    // Closing writes out what is still buffered. Without it the upload could read an empty or
    // partial file.
    file.close();
    // Only local files count.
    EXPECT_FALSE(model->dropFiles({QUrl(QStringLiteral("https://example.org/a.pdf"))}));
    EXPECT_TRUE(model->dropFiles({QUrl::fromLocalFile(path)}));
    // Gets the controller of the conversation on display, so the test can look at its messages
    // directly.
    FamilyRef<ChatController> chat =
        client->container.acquire(chatProvider, QString(demo::kDirectConversationId));
    // The screen may first list its own pending copy, so the wait passes only for a message that
    // is no longer pending. The media is optional and is checked before its name is read.
    ASSERT_TRUE(waitFor([&] {
        for (const Message& m : chat->state().messages)
            if (m.type == QStringLiteral("file") && !m.pending && m.media &&
                m.media->name == QStringLiteral("notes.pdf"))
                return true;
        return false;
    }));
}

// A chat whose newest page more than fills the window opens on that page
// alone: older history pages in when the user scrolls up, not while the
// rows are first measured.
TEST_F(ChatScreenViewTest, OpeningReadsOnlyTheNewestPageUntilScrolledUp) {
    // The 120 messages are a minute apart, from two hours ago to one minute ago. The test needs
    // this number to be larger than a page, otherwise there would be nothing older left to load.
    QJsonArray history;
    const QDateTime now = client->clock.now();
    for (int i = 0; i < 120; ++i)
        history.append(
            QJsonObject{{"senderId", i % 2 ? demo::kBenceId : "u-csilla"},
                        {"text", QString("Message %1 of a long afternoon").arg(i)},
                        {"createdAt", now.addSecs(-(120 - i) * 60).toString(Qt::ISODate)}});
    server->control("seed-history",
                    {{"conversationId", demo::kGroupConversationId}, {"messages", history}});
    signInAndLoad("en");
    // The screen shares this controller: every older page it asks for
    // passes through `loadingMore` at once, as the request starts.
    auto chat = client->container.acquire(chatProvider, QString(demo::kGroupConversationId));
    QStringList olderPagesAt;
    // Serves as the listener's context. It is declared after the list that the callback writes to,
    // so it is destroyed before that list.
    QObject listening;
    chat->listen(&listening, [&](const ChatState& previous, const ChatState& next) {
        // Reacts only when the flag turns from false to true, so one request is noted once however
        // many state changes follow. The number of messages loaded at that moment is kept, which
        // shows from where the page was asked.
        if (next.loadingMore && !previous.loadingMore)
            olderPagesAt << QString::number(next.messages.size());
    });
    showChat(demo::kGroupConversationId);
    // A visible list isn't enough, because the rows may still be being measured. That is the very
    // phase in which a wrong position could ask for older pages too early.
    ASSERT_TRUE(waitFor([&] { return shown("chatMessageList") && model->listSettled(); }));
    frames(300);
    // Comparing with an empty list, instead of checking the length, makes a failure print the
    // sizes at which pages were requested.
    EXPECT_EQ(olderPagesAt, QStringList{});
    EXPECT_EQ(chat->state().messages.size(), ChatController::kPageSize);

    auto* list = item("chatMessageList");
    ASSERT_NE(list, nullptr);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    EXPECT_TRUE(waitFor([&] {
        frames(50);
        return chat->state().messages.size() > ChatController::kPageSize;
    }));
    // The first older request must have started with exactly one page loaded. If none was made,
    // value(0) gives an empty string and the check fails without reading past the end.
    EXPECT_EQ(olderPagesAt.value(0), QString::number(ChatController::kPageSize));
}

// Every message of the newest page removed from this device: the page shows
// nothing, so the list is at its top at once and pages in older history.
TEST_F(ChatScreenViewTest, ANewestPageHiddenOnThisDevicePagesInOlderHistory) {
    QJsonArray history;
    const QDateTime now = client->clock.now();
    for (int i = 0; i < 120; ++i)
        history.append(
            QJsonObject{{"senderId", demo::kBenceId},
                        {"text", QString("Photo caption %1").arg(i)},
                        {"createdAt", now.addSecs(-(120 - i) * 60).toString(Qt::ISODate)}});
    server->control("seed-history",
                    {{"conversationId", demo::kGroupConversationId}, {"messages", history}});
    signInAndLoad("en");
    // Acquired before the screen exists, so the first page can be loaded and hidden while no list
    // is there to react to it.
    auto chat = client->container.acquire(chatProvider, QString(demo::kGroupConversationId));
    // Hiding has to wait for the full first page. Any message that came in after the loop below
    // would stay visible and spoil the case.
    ASSERT_TRUE(waitFor([&] {
        return chat->started() && int(chat->state().messages.size()) == ChatController::kPageSize;
    }));
    // Hiding is a preference of this device and leaves the controller's messages in place. That is
    // why the size can still be compared with the page size at the end.
    const ContactPrefs& prefs = client->container.read(contactPrefsProvider);
    for (const Message& m : chat->state().messages)
        prefs.hideMessage(demo::kGroupConversationId, m.id);

    showChat(demo::kGroupConversationId);
    ASSERT_TRUE(waitFor([&] { return shown("chatMessageList"); }));
    // Nothing scrolls the list here, so any growth beyond one page comes from the screen asking by
    // itself.
    EXPECT_TRUE(waitFor([&] {
        frames(50);
        return int(chat->state().messages.size()) > ChatController::kPageSize;
    }));
}

// The window minimised: the chat is no longer in front (notifications and
// receipts follow that); restored, it is again and its newest page reloads.
TEST_F(ChatScreenViewTest, MinimisingClearsTheForegroundAndRestoringReloadsTheNewestPage) {
    signInAndLoad("en");
    showChat(demo::kDirectConversationId);
    ASSERT_TRUE(waitFor([&] { return shown("chatMessageList"); }));
    // The window's minimum size goes to a plugin that cannot pass it on.
    catcher->expectPlatformWarning("This plugin does not support propagateSizeHints()");
    // The app takes ownership of the manager, which wraps the test's own window. From here on,
    // minimising and restoring that window can reach the app.
    app->attachWindow(std::make_unique<QtWindowManager>(view.get()));
    view->requestActivate();
    // Being in front depends on the window having focus, so the foreground conversation is read
    // only once the window is active.
    ASSERT_TRUE(waitFor([&] { return view->isActive(); }));
    EXPECT_EQ(ChatVisibility::foregroundConversationId, demo::kDirectConversationId);

    view->showMinimized();
    ASSERT_TRUE(waitFor([&] { return !ChatVisibility::foregroundConversationId.has_value(); }));
    const QString path = QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId);
    // Counted after the chat has left the foreground, so the requests made when it was opened are
    // part of the baseline and can't pass for the reload.
    const int fetches = requestCount(*server, "GET", path);

    view->showNormal();
    // Showing the window again doesn't by itself promise focus, so it is requested once more.
    view->requestActivate();
    ASSERT_TRUE(waitFor(
        [&] { return ChatVisibility::foregroundConversationId == demo::kDirectConversationId; }));
    EXPECT_TRUE(waitFor([&] { return requestCount(*server, "GET", path) > fetches; }));
}
