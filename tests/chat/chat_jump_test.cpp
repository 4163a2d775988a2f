// Jumping to a message against the dev server: a quote deep in history
// pages older messages in one page after the other, asks the list to show
// the row and highlights it for 1.4 s; a second tap meanwhile starts
// nothing; a message the server does not have, one beyond 30 pages and one
// hidden on this device end in their toasts; the reply preview opens for a
// loaded quote and jumps for one that is not loaded.
#include "chat_fixture.h"
#include "core/chat/contact_prefs.h"
#include "core/people/users_notifier.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "screens/chat/chat_screen.h"

#include <QSignalSpy>

namespace {

class ChatJumpTest : public ChatFixture {
protected:
    std::unique_ptr<ChatScreenModel> screen;
    QStringList answered;

    void TearDown() override {
        screen.reset();
        ChatFixture::TearDown();
    }
    // `count` older messages, the oldest first ("m-deep-0"), a minute apart.
    void seedHistory(int count) {
        QJsonArray history;
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
        for (int i = 0; i < count; ++i)
            history.append(QJsonObject{{"id", QString("m-deep-%1").arg(i)},
                                       {"senderId", i % 2 ? demo::kBenceId : demo::kAdminId},
                                       {"text", QString("deep %1").arg(i)},
                                       {"createdAt", start.addSecs(60 * i).toString(Qt::ISODate)}});
        server().control("seed-history",
                         {{"conversationId", demo::kDirectConversationId}, {"messages", history}});
    }
    QString replyFromBence(const QString& quotedId) {
        return postAs(demo::kBenceEmail,
                      {{"type", "text"}, {"text", "about that"}, {"replyToId", quotedId}})
            .value("id")
            .toString();
    }
    // The screen as the view opens it; the list answers every reveal at
    // once, as a laid-out list does (the real list is the view test's).
    ChatScreenModel& openScreen(const char* locale = "en") {
        anna->container.read(appLocalizationsProvider).setLocale(locale);
        signIn(*anna, demo::kAdminEmail);
        auto& users = anna->container.read(usersProvider);
        EXPECT_TRUE(waitFor([&] { return users.state().hasValue(); }));
        open();
        screen = std::make_unique<ChatScreenModel>(anna->container, demo::kDirectConversationId);
        screen->listScrolled(0, 5000);
        EXPECT_TRUE(waitFor([&] {
            screen->frameRendered();
            return screen->listSettled();
        }));
        QObject::connect(screen.get(), &ChatScreenModel::revealRequested, screen.get(),
                         [this](int row, const QString& id) {
                             EXPECT_EQ(row, screen->list()->listIndexOf(id));
                             answered << id;
                             screen->revealAnswered(id, true);
                         });
        return *screen;
    }
    bool jumpEnded() {
        anna->clock.advance(16);
        return !screen->jumpInProgress();
    }
    int olderPageRequests() {
        int n = 0;
        for (const auto& r : server().requests()) {
            const QJsonObject o = r.toObject();
            n += o.value("path").toString().endsWith("/messages") &&
                 o.value("query").toString().contains("before=");
        }
        return n;
    }
    AppToast& toast() { return anna->container.read(appToastProvider); }
    void notFound(int history, int maxPages) {
        seedHistory(history);
        openScreen("hu");
        server().control("clear-requests");
        screen->scrollToMessage("m-nowhere");
        ASSERT_TRUE(waitFor([&] { return jumpEnded(); }, 60000));
        EXPECT_TRUE(answered.isEmpty());
        EXPECT_LE(olderPageRequests(), maxPages);
        EXPECT_TRUE(toast().isVisible());
        EXPECT_EQ(toast().text(), "Az eredeti üzenet nem található");
        EXPECT_TRUE(screen->highlightedMessageId().isEmpty());
    }
};

}  // namespace

TEST_F(ChatJumpTest, AQuoteSixPagesBackIsPagedInShownAndHighlighted) {
    seedHistory(300);
    openScreen();
    const QString reply = replyFromBence("m-deep-0");
    ASSERT_TRUE(waitFor([&] { return findIn(*chat, reply).has_value(); }));
    server().control("clear-requests");
    QSignalSpy highlights(screen.get(), &ChatScreenModel::highlightChanged);

    screen->messages()->tapQuote(reply, "m-deep-0", false);
    EXPECT_TRUE(screen->jumpInProgress());
    ASSERT_TRUE(waitFor([&] { return jumpEnded(); }, 30000));
    EXPECT_EQ(answered, QStringList{"m-deep-0"});
    EXPECT_EQ(screen->highlightedMessageId(), "m-deep-0");
    EXPECT_GE(olderPageRequests(), 5);
    EXPECT_FALSE(toast().isVisible());
    // The row carries the highlight until 1.4 s have passed.
    const int row = screen->list()->listIndexOf("m-deep-0");
    EXPECT_TRUE(screen->list()->index(row).data(ChatListModel::HighlightedRole).toBool());
    anna->clock.advance(ChatScreenModel::kHighlightMs - 20);
    EXPECT_EQ(screen->highlightedMessageId(), "m-deep-0");
    anna->clock.advance(40);
    EXPECT_TRUE(screen->highlightedMessageId().isEmpty());
    EXPECT_FALSE(screen->list()->index(row).data(ChatListModel::HighlightedRole).toBool());
}

TEST_F(ChatJumpTest, ASecondTapDuringAJumpStartsNothing) {
    seedHistory(200);
    openScreen();
    const QString first = replyFromBence("m-deep-0");
    const QString second = replyFromBence("m-deep-50");
    ASSERT_TRUE(waitFor([&] { return findIn(*chat, second).has_value(); }));
    // Slow pages, so the second tap lands while the first jump pages.
    server().control(
        "delay-next",
        {{"path", QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId)},
         {"ms", 200},
         {"count", 10}});
    screen->messages()->tapQuote(first, "m-deep-0", false);
    screen->messages()->tapQuote(second, "m-deep-50", false);
    screen->scrollToMessage("m-deep-50");
    ASSERT_TRUE(waitFor([&] { return jumpEnded(); }, 30000));
    EXPECT_EQ(answered, QStringList{"m-deep-0"});
    EXPECT_EQ(screen->highlightedMessageId(), "m-deep-0");
}

// Missing on the server: paging stops when the history ends. Deeper than
// 30 pages: it stops after 30. Both end in the toast.
// A scroll to the newest end waiting for its frames when the jump starts
// (here the one for an own photo) is dropped, not run under the jump.
TEST_F(ChatJumpTest, AScrollScheduledBeforeAJumpDoesNotPullTheListAway) {
    seedHistory(120);
    openScreen();
    const QString reply = replyFromBence("m-deep-0");
    ASSERT_TRUE(waitFor([&] { return findIn(*chat, reply).has_value(); }));
    screen->frameRendered();  // the reply's own scroll, near the bottom
    const QString photo =
        postAs(demo::kAdminEmail, {{"type", "image"},
                                   {"media", QJsonObject{{"url", "/api/media/file/photo-1.png"},
                                                         {"mimeType", "image/png"}}}})
            .value("id")
            .toString();
    ASSERT_TRUE(waitFor([&] { return findIn(*chat, photo).has_value(); }));
    QSignalSpy scrolls(screen.get(), &ChatScreenModel::scrollToBottomRequested);
    screen->frameRendered();  // the own photo at the head: a scroll after two frames
    ASSERT_TRUE(scrolls.isEmpty());

    screen->messages()->tapQuote(reply, "m-deep-0", false);
    ASSERT_TRUE(screen->jumpInProgress());
    ASSERT_TRUE(waitFor(
        [&] {
            screen->frameRendered();
            return jumpEnded();
        },
        30000));
    EXPECT_EQ(screen->highlightedMessageId(), "m-deep-0");
    screen->frameRendered();
    EXPECT_TRUE(scrolls.isEmpty());

    // Without a jump the same scroll runs after its frames.
    const QString second =
        postAs(demo::kAdminEmail, {{"type", "image"},
                                   {"media", QJsonObject{{"url", "/api/media/file/photo-2.png"},
                                                         {"mimeType", "image/png"}}}})
            .value("id")
            .toString();
    ASSERT_TRUE(waitFor([&] { return findIn(*chat, second).has_value(); }));
    screen->frameRendered();
    screen->frameRendered();
    EXPECT_EQ(scrolls.size(), 1);
}

TEST_F(ChatJumpTest, AMessageMissingOnTheServerEndsInTheToast) {
    notFound(120, 4);
}

TEST_F(ChatJumpTest, PagingStopsAfterThirtyPages) {
    notFound(1600, 30);
    EXPECT_EQ(olderPageRequests(), 30);
}

TEST_F(ChatJumpTest, AHiddenMessageIsNotLoaded) {
    seedHistory(120);
    openScreen();
    anna->container.read(contactPrefsProvider).hideMessage(demo::kDirectConversationId, "m-deep-0");
    server().control("clear-requests");
    screen->scrollToMessage("m-deep-0");
    EXPECT_FALSE(screen->jumpInProgress());
    EXPECT_EQ(toast().text(), "That message is hidden on this device");
    QTest::qWait(100);
    EXPECT_EQ(olderPageRequests(), 0);
}

TEST_F(ChatJumpTest, ALongPressPreviewsALoadedQuoteAndJumpsToAnUnloadedOne) {
    seedHistory(120);
    openScreen("hu");
    const QString loadedQuote =
        postAs(demo::kBenceEmail, {{"type", "text"}, {"text", "  see this  "}})
            .value("id")
            .toString();
    const QString reply = replyFromBence(loadedQuote);
    ASSERT_TRUE(waitFor([&] { return findIn(*chat, reply).has_value(); }));

    screen->messages()->tapQuote(reply, loadedQuote, true);
    const QVariantMap preview = screen->replyPreview();
    EXPECT_EQ(preview.value("sender").toString(), "Bence");
    EXPECT_EQ(preview.value("text").toString(), "see this");
    EXPECT_EQ(screen->goToMessageText(), "Ugrás az üzenetre");
    EXPECT_FALSE(screen->jumpInProgress()) << "the list stays where it is";
    screen->goToPreviewedMessage();
    EXPECT_TRUE(screen->replyPreview().isEmpty());
    ASSERT_TRUE(waitFor([&] { return jumpEnded(); }));
    EXPECT_EQ(screen->highlightedMessageId(), loadedQuote);

    // Not loaded: the long press jumps straight away.
    anna->clock.advance(2000);
    screen->messages()->tapQuote(reply, "m-deep-0", true);
    EXPECT_TRUE(screen->replyPreview().isEmpty());
    ASSERT_TRUE(waitFor([&] { return jumpEnded(); }, 30000));
    EXPECT_EQ(screen->highlightedMessageId(), "m-deep-0");
}

// A location without text shows its kind; a sender nobody knows is "message".
TEST_F(ChatJumpTest, ThePreviewNamesKindsAndUnknownSenders) {
    openScreen();
    const QString place =
        postAs(demo::kBenceEmail,
               {{"type", "location"}, {"location", QJsonObject{{"lat", 47.5}, {"lng", 19.04}}}})
            .value("id")
            .toString();
    ASSERT_FALSE(place.isEmpty());
    ASSERT_TRUE(waitFor([&] { return findIn(*chat, place).has_value(); }));
    screen->showReplyPreview(place);
    EXPECT_EQ(screen->replyPreview().value("label").toString(), "Location");
    EXPECT_EQ(screen->replyPreview().value("icon").toString(), "place");
    screen->closeReplyPreview();

    server().control(
        "add-messages",
        {{"conversationId", demo::kDirectConversationId},
         {"messages", QJsonArray{QJsonObject{
                          {"id", "m-stranger"},
                          {"senderId", "u-gone"},
                          {"text", "hello"},
                          {"createdAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}}}}});
    awaitTask(chat->refreshLatest());
    ASSERT_TRUE(findIn(*chat, "m-stranger").has_value());
    screen->showReplyPreview("m-stranger");
    EXPECT_EQ(screen->replyPreview().value("sender").toString(), "message");
}
