// The chat screen's model against the dev server, with Bence as the second
// client: the first page opens without animation or effects, his messages
// scroll into view or raise the scroll-to-latest button, the typing row
// comes and goes, the divider stands above the first unread message while
// the window has no focus, the lifecycle moves the foreground conversation,
// scrolling up pages history and a conversation that is gone closes.
#include "chat_fixture.h"
#include "core/base/clock.h"
#include "core/base/heap_release.h"
#include "core/base/prefs.h"
#include "core/chat/contact_prefs.h"
#include "core/people/typing_notifier.h"
#include "core/shell/app_lifecycle.h"
#include "core/shell/localizations.h"
#include "core/shell/offline_banner.h"
#include "core/shell/session_position.h"
#include "screens/chat/chat_screen.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTimeZone>

namespace {

struct CountingHeapRelease : HeapRelease {
    int count = 0;
    void release() override { ++count; }
};

class ChatScreenModelTest : public ChatFixture {
protected:
    std::unique_ptr<ChatScreenModel> screen;

    void TearDown() override {
        screen.reset();
        ChatFixture::TearDown();
    }
    // Opens the screen as the view would: the list reports a position away
    // from its oldest end, and frames are rendered until the first page is in.
    ChatScreenModel& openScreen(const QString& id = demo::kDirectConversationId) {
        screen = std::make_unique<ChatScreenModel>(anna->container, id);
        screen->listScrolled(0, 5000);
        EXPECT_TRUE(waitFor([&] {
            screen->frameRendered();
            return screen->listSettled();
        }));
        frames(3);
        return *screen;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            QCoreApplication::processEvents();
            screen->frameRendered();
        }
    }
    QString postFromBence(const QString& text) {
        return postAs(demo::kBenceEmail, {{"type", "text"}, {"text", text}}).value("id").toString();
    }
    bool showsMessage(const QString& id) { return screen->list()->listIndexOf(id) >= 0; }
    int readReceiptsFromAnna() {
        int n = 0;
        for (const auto& e : server().socketEvents()) {
            const QJsonObject o = e.toObject();
            n += o.value("event").toString() == "receipt:read" &&
                 o.value("userId").toString() == demo::kAdminId;
        }
        return n;
    }
};

}  // namespace

TEST_F(ChatScreenModelTest, OpensOnTheNewestPageWithoutAnimationOrEffects) {
    // Written before Anna signs in: one that reached her while the chat opened
    // would rightly arrive as a new message, with its effects.
    postFromBence(QStringLiteral("Yaaay! 🥳 ❤️"));
    signIn(*anna, demo::kAdminEmail);
    screen = std::make_unique<ChatScreenModel>(anna->container, demo::kDirectConversationId);
    EXPECT_EQ(ChatVisibility::foregroundConversationId, demo::kDirectConversationId);
    QSignalSpy scrolls(screen.get(), &ChatScreenModel::scrollToBottomRequested);
    QSignalSpy confetti(screen.get(), &ChatScreenModel::playConfetti);
    QSignalSpy hearts(screen.get(), &ChatScreenModel::playHearts);
    screen->listScrolled(0, 5000);
    ASSERT_TRUE(waitFor([&] {
        screen->frameRendered();
        return screen->listSettled();
    }));
    frames(3);
    EXPECT_EQ(screen->content(), ChatScreenModel::List);
    ASSERT_GE(scrolls.size(), 1);
    EXPECT_FALSE(scrolls.first().first().toBool()) << "the first page is jumped to";
    EXPECT_TRUE(screen->enterAnimationIds().isEmpty());
    EXPECT_EQ(confetti.size(), 0);
    EXPECT_EQ(hearts.size(), 0);
    EXPECT_TRUE(waitFor([&] { return screen->title() == "Bence"; }))
        << screen->title().toStdString();
}

TEST_F(ChatScreenModelTest, IncomingMessageScrollsNearTheBottomElseRaisesTheButton) {
    signIn(*anna, demo::kAdminEmail);
    openScreen();
    QSignalSpy scrolls(screen.get(), &ChatScreenModel::scrollToBottomRequested);
    QSignalSpy confetti(screen.get(), &ChatScreenModel::playConfetti);

    const QString first = postFromBence(QStringLiteral("Yaaay!"));
    ASSERT_TRUE(waitFor([&] { return showsMessage(first); }));
    frames(2);
    ASSERT_EQ(scrolls.size(), 1);
    EXPECT_TRUE(scrolls.first().first().toBool()) << "animated";
    EXPECT_TRUE(screen->enterAnimationIds().contains(first));
    EXPECT_EQ(confetti.size(), 1);
    EXPECT_FALSE(screen->showScrollToLatest());

    // Scrolled back through history: the reader stays where they are.
    screen->listScrolled(121, 5000);
    EXPECT_TRUE(screen->showScrollToLatest());
    screen->listScrolled(120, 5000);
    EXPECT_FALSE(screen->showScrollToLatest()) << "120 px counts as the newest end";
    screen->listScrolled(600, 5000);
    const QString second = postFromBence(QStringLiteral("are you there?"));
    ASSERT_TRUE(waitFor([&] { return showsMessage(second); }));
    frames(3);
    EXPECT_EQ(scrolls.size(), 1);
    EXPECT_TRUE(screen->showScrollToLatest());
    screen->scrollToBottom(true);
    EXPECT_EQ(scrolls.size(), 2);
    EXPECT_FALSE(screen->showScrollToLatest());
    EXPECT_EQ(confetti.size(), 1);
}

TEST_F(ChatScreenModelTest, OwnMessageIsJumpedToThenScrolledToWhenConfirmed) {
    signIn(*anna, demo::kAdminEmail);
    openScreen();
    QSignalSpy scrolls(screen.get(), &ChatScreenModel::scrollToBottomRequested);
    ASSERT_TRUE(screen->send(QStringLiteral("on my way")));
    ASSERT_TRUE(waitFor([&] {
        frames(1);
        const ChatMessageListModel& messages = *screen->messages();
        return messages.rowCount() > 0 && !messages.messageAt(0).pending &&
               messages.messageAt(0).text == QStringLiteral("on my way");
    }));
    frames(3);
    QList<bool> animated;
    for (const auto& call : scrolls) animated << call.first().toBool();
    // The optimistic copy is jumped to; the confirmed copy and the
    // composer's own scroll are animated.
    EXPECT_TRUE(animated.contains(false));
    EXPECT_TRUE(animated.contains(true));
    EXPECT_EQ(screen->enterAnimationIds().size(), 1) << "the server's copy does not animate again";
}

TEST_F(ChatScreenModelTest, TypingRowComesAndGoes) {
    signIn(*anna, demo::kAdminEmail);
    startBence();
    openScreen();
    ChatListModel* list = screen->list();
    QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int rows = list->rowCount();
    bence->socket().emitTyping(demo::kDirectConversationId, true);
    ASSERT_TRUE(waitFor([&] { return list->rowCount() == rows + 1; }));
    EXPECT_EQ(list->data(list->index(0), ChatListModel::RowKindRole).toInt(),
              ChatListModel::TypingRow);
    EXPECT_EQ(list->data(list->index(1), ChatListModel::RowKindRole).toInt(),
              ChatListModel::MessageRow);
    bence->socket().emitTyping(demo::kDirectConversationId, false);
    ASSERT_TRUE(waitFor([&] { return list->rowCount() == rows; }));
    EXPECT_EQ(list->data(list->index(0), ChatListModel::RowKindRole).toInt(),
              ChatListModel::MessageRow);
}

TEST_F(ChatScreenModelTest, DividerWhileUnfocusedAndReceiptOnFocus) {
    signIn(*anna, demo::kAdminEmail);
    openScreen();
    anna->clock.advance(1000);  // the read receipt of the opening
    auto& focus = anna->container.read(windowFocusedProvider);
    focus.set(false);
    server().control("clear-socket-events");

    const QString oldest = postFromBence(QStringLiteral("one"));
    ASSERT_TRUE(waitFor([&] {
        frames(1);
        return screen->dividerMessageId() == oldest;
    })) << screen->dividerMessageId().toStdString();
    EXPECT_TRUE(screen->dividerVisible());
    EXPECT_EQ(screen->unreadSnapshot(), 1);
    // More messages while away: the divider stays above the first unread one.
    postFromBence(QStringLiteral("two"));
    const QString newest = postFromBence(QStringLiteral("three"));
    ASSERT_TRUE(waitFor([&] {
        frames(1);
        return showsMessage(newest) && anna->container.read(conversationsProvider)
                                               .conversationById(demo::kDirectConversationId)
                                               ->unreadCount == 3;
    }));
    frames(2);
    EXPECT_EQ(screen->dividerMessageId(), oldest);
    const int dividerRow = screen->dividerRow();
    EXPECT_TRUE(screen->list()
                    ->data(screen->list()->index(dividerRow), ChatListModel::DividerAnchorRole)
                    .toBool());
    anna->clock.advance(2000);
    QTest::qWait(200);
    EXPECT_EQ(readReceiptsFromAnna(), 0) << "no receipt while the window has no focus";

    focus.set(true);
    frames(2);
    EXPECT_FALSE(screen->dividerVisible()) << "folds away";
    EXPECT_EQ(screen->dividerMessageId(), oldest) << "still anchored while it folds";
    anna->clock.advance(ChatScreenModel::kDividerFoldMs);
    EXPECT_TRUE(screen->dividerMessageId().isEmpty());
    anna->clock.advance(ChatController::kReadReceiptDelayMs);
    EXPECT_TRUE(waitFor([&] { return readReceiptsFromAnna() == 1; }));
}

TEST_F(ChatScreenModelTest, LifecycleMovesTheForegroundAndReloadsTheNewestPage) {
    signIn(*anna, demo::kAdminEmail);
    openScreen();
    auto& lifecycle = anna->container.read(appLifecycleProvider);
    lifecycle.set(AppLifecycleState::hidden);
    EXPECT_FALSE(ChatVisibility::foregroundConversationId.has_value());
    EXPECT_EQ(loadSavedSessionPosition().conversationId, demo::kDirectConversationId);

    const QString path = QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId);
    const int fetches = requestCount(server(), "GET", path);
    lifecycle.set(AppLifecycleState::resumed);
    EXPECT_EQ(ChatVisibility::foregroundConversationId, demo::kDirectConversationId);
    EXPECT_TRUE(waitFor([&] { return requestCount(server(), "GET", path) > fetches; }));

    // Leaving the chat while the app runs forgets the saved conversation;
    // closing while hidden keeps it.
    screen.reset();
    EXPECT_FALSE(loadSavedSessionPosition().conversationId.has_value());
    EXPECT_FALSE(ChatVisibility::foregroundConversationId.has_value());
    openScreen();
    lifecycle.set(AppLifecycleState::paused);
    screen.reset();
    EXPECT_EQ(loadSavedSessionPosition().conversationId, demo::kDirectConversationId);
}

TEST_F(ChatScreenModelTest, ScrollingUpPagesOlderHistory) {
    auto counting = std::make_unique<CountingHeapRelease>();
    const CountingHeapRelease* heapReleases = counting.get();
    anna->container.overrideWith(heapReleaseProvider,
                                 std::unique_ptr<HeapRelease>(std::move(counting)));
    signIn(*anna, demo::kAdminEmail);
    for (int i = 0; i < ChatController::kPageSize + 10; ++i)
        postFromBence(QStringLiteral("history %1").arg(i));
    openScreen();
    ChatListModel* list = screen->list();
    QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int loaded = int(list->messageRows().size());
    ASSERT_EQ(loaded, ChatController::kPageSize);
    server().control(
        "delay-next",
        {{"method", "GET"},
         {"path", QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId)},
         {"ms", 300}});
    screen->listScrolled(3000, 3300);  // within 400 px of the oldest message
    ASSERT_TRUE(waitFor([&] { return list->rowCount() == loaded + 1; }));
    EXPECT_EQ(list->data(list->index(loaded), ChatListModel::RowKindRole).toInt(),
              ChatListModel::LoadingRow);
    ASSERT_TRUE(waitFor([&] { return list->messageRows().size() > loaded; }));
    EXPECT_EQ(list->rowCount(), int(list->messageRows().size())) << "the loading row went";
    EXPECT_TRUE(screen->enterAnimationIds().isEmpty()) << "older history never animates";
    // What the page's passing freed goes back to the system once no page
    // has come for a while.
    EXPECT_EQ(heapReleases->count, 0);
    anna->clock.advance(ChatScreenModel::kHeapReleaseDelayMs - 100);
    EXPECT_EQ(heapReleases->count, 0);
    anna->clock.advance(200);
    EXPECT_EQ(heapReleases->count, 1);
}

TEST_F(ChatScreenModelTest, ConversationThatIsGoneCloses) {
    signIn(*anna, demo::kAdminEmail);
    screen = std::make_unique<ChatScreenModel>(anna->container, QStringLiteral("c-not-there"));
    QSignalSpy gone(screen.get(), &ChatScreenModel::conversationGone);
    EXPECT_TRUE(waitFor([&] { return gone.size() == 1; }));
    EXPECT_EQ(screen->content(), ChatScreenModel::Loader);
    EXPECT_FALSE(screen->ready());
    QTest::qWait(50);
    EXPECT_EQ(gone.size(), 1) << "once";
}

TEST_F(ChatScreenModelTest, ListForwardsDiffsWithoutReset) {
    signIn(*anna, demo::kAdminEmail);
    QString last;
    for (int i = 0; i < 30; ++i) last = postFromBence(QStringLiteral("n %1").arg(i));
    openScreen();
    ASSERT_TRUE(waitFor([&] { return showsMessage(last); }));
    QTest::qWait(300);
    screen->list()->flush();
    ChatListModel* list = screen->list();
    QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(list, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(list, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(list, &QAbstractItemModel::dataChanged);
    const QString id = postFromBence(QStringLiteral("fresh"));
    ASSERT_TRUE(waitFor([&] { return showsMessage(id); }));
    list->flush();
    EXPECT_EQ(resets.size(), 0);
    ASSERT_EQ(inserts.size(), 1);
    EXPECT_EQ(inserts.first().at(1).toInt(), 0);
    EXPECT_EQ(inserts.first().at(2).toInt(), 0);
    // Only the rows around the new head changed their facts (at most the
    // old head's group end and the new head's own facts).
    for (const auto& change : changes) {
        const auto from = change.at(0).value<QModelIndex>().row();
        const auto to = change.at(1).value<QModelIndex>().row();
        EXPECT_LE(to - from, 1) << from << ".." << to;
        EXPECT_LE(to, 1);
    }
}

namespace {

// Checks that every reported change lies within rows [first, last].
void expectChangesWithin(const QSignalSpy& changes, int first, int last) {
    for (const auto& change : changes) {
        const int from = change.at(0).value<QModelIndex>().row();
        const int to = change.at(1).value<QModelIndex>().row();
        EXPECT_GE(from, first) << from << ".." << to;
        EXPECT_LE(to, last) << from << ".." << to;
    }
}

// What each row's bubble is shown with: the roles the bubble layout makes.
QList<QVariantList> layoutRoles(const ChatMessageListModel& model) {
    QList<QVariantList> out;
    for (int i = 0; i < model.rowCount(); ++i) {
        QVariantList roles;
        for (int role : {ChatMessageListModel::BubbleRole, ChatMessageListModel::MetaRole,
                         ChatMessageListModel::ReplyRole, ChatMessageListModel::ReactionChipsRole,
                         ChatMessageListModel::ContentRole})
            roles.append(model.data(model.index(i), role));
        out.append(roles);
    }
    return out;
}

}  // namespace

// A page of older history only adds rows at the oldest end: the rows it
// leaves laid out (groups, day chips, implied receipts across the page's
// edge) are the ones a full layout of the whole history makes.
TEST_F(ChatScreenModelTest, PagedHistoryIsLaidOutAsAWholeHistoryIs) {
    const int history = ChatController::kPageSize * 2 + 17;
    QJsonArray messages;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
    for (int i = 0; i < history; ++i) {
        // Runs of one sender of varying length, crossing days and pages.
        const bool bence = (i / (1 + i % 4)) % 2;
        messages.append(QJsonObject{{"senderId", bence ? demo::kBenceId : demo::kAdminId},
                                    {"text", QStringLiteral("page %1").arg(i)},
                                    {"createdAt", start.addSecs(i * 3517).toString(Qt::ISODate)}});
    }
    server().control("seed-history",
                     {{"conversationId", demo::kDirectConversationId}, {"messages", messages}});
    signIn(*anna, demo::kAdminEmail);
    openScreen();
    ChatMessageListModel* model = screen->messages();
    model->setChatWidth(640);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);
    while (model->rowCount() < history) {
        const int loaded = model->rowCount();
        // Every row shown as its page came, so that a row that gained an
        // older neighbour later must have been laid out again.
        layoutRoles(*model);
        screen->listScrolled(5000, 5000);
        ASSERT_TRUE(waitFor([&] { return model->rowCount() > loaded; })) << loaded;
        // The page went in after the rows already listed.
        EXPECT_EQ(inserts.last().at(1).toInt(), loaded);
    }
    EXPECT_EQ(removals.size(), 0);
    const QList<ChatMessageRow> paged = model->rows();
    const QList<QVariantList> pagedLayouts = layoutRoles(*model);

    // A new width lays every row out again; back at the old one the rows
    // must be what paging made.
    model->setChatWidth(641);
    model->setChatWidth(640);
    const QList<ChatMessageRow>& whole = model->rows();
    const QList<QVariantList> wholeLayouts = layoutRoles(*model);
    ASSERT_EQ(paged.size(), whole.size());
    for (int i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(paged[i].olderId, whole[i].olderId) << i;
        EXPECT_EQ(pagedLayouts[i], wholeLayouts[i]) << "row " << i << " of " << history;
    }
}

// The list keeps the layouts of the rows it showed last; a row laid out long
// before (here the newest, read first) must still follow a new width, be
// reported to the view, and read as a list laid out at that width shows it.
TEST_F(ChatScreenModelTest, RowsLaidOutLongAgoFollowANewWidth) {
    const int history = ChatMessageListModel::kKeptLayouts + ChatController::kPageSize + 13;
    QJsonArray messages;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-20);
    for (int i = 0; i < history; ++i) {
        messages.append(QJsonObject{{"senderId", i % 3 ? demo::kBenceId : demo::kAdminId},
                                    {"text", QStringLiteral("row %1").arg(i)},
                                    {"createdAt", start.addSecs(i * 1800).toString(Qt::ISODate)}});
    }
    server().control("seed-history",
                     {{"conversationId", demo::kDirectConversationId}, {"messages", messages}});
    signIn(*anna, demo::kAdminEmail);
    openScreen();
    ChatMessageListModel* model = screen->messages();
    model->setChatWidth(640);
    while (model->rowCount() < history) {
        const int loaded = model->rowCount();
        layoutRoles(*model);
        screen->listScrolled(5000, 5000);
        ASSERT_TRUE(waitFor([&] { return model->rowCount() > loaded; })) << loaded;
    }
    ASSERT_TRUE(waitFor([&] { return !model->hasMore() && !model->loadingMore(); }));
    const int rows = model->rowCount();
    const QList<QVariantList> wide = layoutRoles(*model);

    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    model->setChatWidth(420);
    QSet<int> reported;
    for (const auto& change : changes)
        for (int row = change.at(0).value<QModelIndex>().row();
             row <= change.at(1).value<QModelIndex>().row(); ++row)
            reported.insert(row);
    EXPECT_EQ(reported.size(), rows);

    const QList<QVariantList> narrow = layoutRoles(*model);
    ChatMessageListModel fresh(anna->container, demo::kDirectConversationId);
    fresh.setChatWidth(420);
    ASSERT_EQ(fresh.rowCount(), rows);
    const QList<QVariantList> laidOutNarrow = layoutRoles(fresh);
    for (int i = 0; i < rows; ++i) {
        EXPECT_EQ(narrow[i], laidOutNarrow[i]) << "row " << i;
        EXPECT_NE(narrow[i], wide[i]) << "row " << i;
    }
}

namespace {

// Listed here rather than taken from the list model: a fact role the model
// forgot to report when it changes must show up as a stale row below.
const QList<int> kFactRoles = {
    ChatListModel::HiddenRole,           ChatListModel::DayLabelRole,
    ChatListModel::DividerAnchorRole,    ChatListModel::FirstInGroupRole,
    ChatListModel::LastInGroupRole,      ChatListModel::ShowSenderNameRole,
    ChatListModel::ImpliedReadRole,      ChatListModel::AnimateEnterRole,
    ChatListModel::EnterAfterTypingRole, ChatListModel::TypingRowHeightRole,
    ChatListModel::HighlightedRole,      ChatListModel::GalleryIndexRole,
};

// What a view holds of the list's facts: each row's read when it goes in,
// and the roles of a reported change read again, nothing else.
class FactsMirror {
public:
    explicit FactsMirror(ChatListModel* list) : m_list(list) {
        for (int i = 0; i < list->rowCount(); ++i) m_rows << read(i, kFactRoles);
        QObject::connect(list, &QAbstractItemModel::rowsInserted, list,
                         [this](const QModelIndex&, int first, int last) {
                             for (int i = first; i <= last; ++i)
                                 m_rows.insert(i, read(i, kFactRoles));
                         });
        QObject::connect(list, &QAbstractItemModel::rowsRemoved, list,
                         [this](const QModelIndex&, int first, int last) {
                             m_rows.remove(first, last - first + 1);
                         });
        QObject::connect(
            list, &QAbstractItemModel::rowsMoved, list,
            [this](const QModelIndex&, int start, int end, const QModelIndex&, int dest) {
                const auto block = m_rows.mid(start, end - start + 1);
                m_rows.remove(start, block.size());
                const int at = dest > end ? dest - int(block.size()) : dest;
                for (int k = 0; k < block.size(); ++k) m_rows.insert(at + k, block[k]);
            });
        QObject::connect(
            list, &QAbstractItemModel::dataChanged, list,
            [this](const QModelIndex& tl, const QModelIndex& br, const QList<int>& roles) {
                for (int i = tl.row(); i <= br.row(); ++i) {
                    const QMap<int, QVariant> now = read(i, roles.isEmpty() ? kFactRoles : roles);
                    for (auto it = now.begin(); it != now.end(); ++it)
                        if (kFactRoles.contains(it.key())) m_rows[i][it.key()] = it.value();
                }
            });
    }
    // The rows whose facts the view shows differently from the list's own.
    QList<int> staleRows() const {
        QList<int> stale;
        if (m_rows.size() != m_list->rowCount()) return {-1};
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i] != read(i, kFactRoles)) stale << i;
        return stale;
    }

private:
    QMap<int, QVariant> read(int row, const QList<int>& roles) const {
        QMap<int, QVariant> values;
        for (int role : roles) values.insert(role, m_list->data(m_list->index(row), role));
        return values;
    }
    ChatListModel* m_list;
    QList<QMap<int, QVariant>> m_rows;
};

}  // namespace

// A page of older history works out only the rows it touches; every row's
// facts (day chips, groups, hidden rows, implied receipts, gallery places
// counted from the oldest) must still be what a list made afresh over the
// same messages has, and what a view that heard only the reported changes
// shows.
TEST_F(ChatScreenModelTest, PagedFactsMatchAFreshListAndWhatTheViewHeard) {
    const int history = ChatController::kPageSize * 2 + 17;
    QJsonArray messages;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
    for (int i = 0; i < history; ++i) {
        const bool bence = (i / (1 + i % 3)) % 2;
        QJsonObject m{{"id", QStringLiteral("f-%1").arg(i)},
                      {"senderId", bence ? demo::kBenceId : demo::kAdminId},
                      {"text", QStringLiteral("facts %1").arg(i)},
                      {"createdAt", start.addSecs(i * 3517).toString(Qt::ISODate)}};
        if (i % 7 == 3) {
            m["type"] = "image";
            m["media"] = QJsonObject{{"url", QStringLiteral("/api/media/files/gen-f%1.png").arg(i)},
                                     {"mimeType", "image/png"}};
        }
        if (i == 40) m["deleted"] = true;
        messages.append(m);
    }
    server().control("seed-history",
                     {{"conversationId", demo::kDirectConversationId}, {"messages", messages}});
    signIn(*anna, demo::kAdminEmail);
    // Hidden on this device: the first page's oldest message (the row
    // above it meets the next page across it) and one deep in history.
    openScreen();
    const QString edgeId = screen->list()->messageRows().last().id;
    screen.reset();
    const ContactPrefs& prefs = anna->container.read(contactPrefsProvider);
    for (const QString& id : {edgeId, QStringLiteral("f-10")})
        prefs.hideMessage(demo::kDirectConversationId, id);
    openScreen();
    ASSERT_EQ(screen->list()->messageRows().last().id, edgeId);
    ChatListModel* list = screen->list();
    list->flush();
    FactsMirror view(list);
    auto expectFresh = [&](const char* when) {
        list->flush();
        ChatListModel fresh(screen->messages());
        Clock* clock = &anna->container.read(clockProvider).clock();
        fresh.setNow([clock] { return clock->now(); });
        fresh.setInputs(list->inputs());
        const QList<ChatRowFacts>& mine = list->facts();
        const QList<ChatRowFacts>& whole = fresh.facts();
        ASSERT_EQ(mine.size(), whole.size()) << when;
        for (int i = 0; i < whole.size(); ++i)
            EXPECT_TRUE(mine[i] == whole[i])
                << when << ": row " << i << " (" << whole[i].id.toStdString() << ")";
        EXPECT_EQ(view.staleRows(), QList<int>{}) << when;
    };
    expectFresh("first page");
    int galleryRows = 0;
    while (list->messageRows().size() < history) {
        const auto loaded = list->messageRows().size();
        QSignalSpy changes(list, &QAbstractItemModel::dataChanged);
        screen->listScrolled(5000, 5000);
        ASSERT_TRUE(waitFor([&] {
            return list->messageRows().size() > loaded &&
                   list->rowCount() == int(list->messageRows().size());
        })) << loaded;
        expectFresh("after a page");
        // Above the page's edge (the nearest shown row that had no older
        // neighbour) only gallery places move.
        int edge = int(loaded) - 2;
        while (edge > 0 && list->facts()[edge].hidden) --edge;
        for (const auto& change : changes)
            for (int row = change.at(0).value<QModelIndex>().row();
                 row < edge && row <= change.at(1).value<QModelIndex>().row(); ++row)
                EXPECT_GE(list->facts()[row].galleryIndex, 0) << "row " << row << " of " << loaded;
        galleryRows = 0;
        for (const ChatRowFacts& f : list->facts()) galleryRows += f.galleryIndex >= 0;
    }
    EXPECT_GT(galleryRows, 10);

    // A newer incoming message changes every older row's implied receipt.
    const QString fresh = postFromBence(QStringLiteral("newest"));
    ASSERT_TRUE(waitFor([&] { return showsMessage(fresh); }));
    expectFresh("after a new message");
}

TEST_F(ChatScreenModelTest, InThousandsOfRowsANewMessageOrReceiptChangesOnlyItsRows) {
    constexpr int kHistory = 2000;
    QJsonArray history;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-40);
    for (int i = 0; i < kHistory; ++i)
        history.append(QJsonObject{{"senderId", i % 2 ? demo::kBenceId : demo::kAdminId},
                                   {"text", QStringLiteral("older %1").arg(i)},
                                   {"createdAt", start.addSecs(i * 600).toString(Qt::ISODate)}});
    server().control("seed-history",
                     {{"conversationId", demo::kDirectConversationId}, {"messages", history}});
    signIn(*anna, demo::kAdminEmail);
    openScreen();
    ChatListModel* list = screen->list();
    // Scrolled up page after page until the whole history is in the list.
    while (list->messageRows().size() < kHistory) {
        const auto loaded = list->messageRows().size();
        screen->listScrolled(5000, 5000);
        ASSERT_TRUE(waitFor([&] {
            // The loading row has gone with the page.
            return list->messageRows().size() > loaded &&
                   list->rowCount() == int(list->messageRows().size());
        })) << loaded;
    }
    list->flush();
    QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(list, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moves(list, &QAbstractItemModel::rowsMoved);
    QSignalSpy changes(list, &QAbstractItemModel::dataChanged);

    // A message from Bence: one row at the newest end; at most the old head
    // (its group end) changes besides it.
    const QString fresh = postFromBence(QStringLiteral("fresh"));
    ASSERT_TRUE(waitFor([&] { return showsMessage(fresh); }));
    list->flush();
    ASSERT_EQ(inserts.size(), 1);
    EXPECT_EQ(inserts.first().at(1).toInt(), 0);
    EXPECT_EQ(inserts.first().at(2).toInt(), 0);
    expectChangesWithin(changes, 0, 1);

    // Anna answers; once the server's copy is in, Bence reads it: only her
    // row takes the receipt.
    ASSERT_TRUE(screen->send(QStringLiteral("on my way")));
    ASSERT_TRUE(waitFor([&] {
        frames(1);
        const Message& newest = screen->messages()->messageAt(0);
        return newest.text == QStringLiteral("on my way") && !newest.pending &&
               !newest.hasTemporaryId();
    }));
    QTest::qWait(100);
    list->flush();
    const QString mine = list->messageRows().first().id;
    ASSERT_FALSE(list->data(list->index(0), ChatMessageListModel::ReadRole).toBool());
    inserts.clear();
    removals.clear();
    moves.clear();
    changes.clear();
    emitToUser(server(), demo::kAdminId, "receipt:read",
               {{"conversationId", demo::kDirectConversationId},
                {"userId", demo::kBenceId},
                {"untilMessageId", mine}});
    ASSERT_TRUE(waitFor(
        [&] { return list->data(list->index(0), ChatMessageListModel::ReadRole).toBool(); }));
    list->flush();
    EXPECT_FALSE(changes.isEmpty());
    expectChangesWithin(changes, 0, 0);
    EXPECT_EQ(inserts.size(), 0);
    EXPECT_EQ(removals.size(), 0);
    EXPECT_EQ(moves.size(), 0);
    EXPECT_EQ(resets.size(), 0);
}

// The day chips follow the reader's calendar day, not UTC's. The ctest entry
// chat_local_day runs this with TZ=America/New_York (four hours behind UTC
// on these dates); elsewhere it has nothing to show.
TEST_F(ChatScreenModelTest, DayChipsFollowTheLocalDay) {
    if (QTimeZone::systemTimeZoneId() != "America/New_York")
        GTEST_SKIP() << "runs as chat_local_day, with TZ=America/New_York";
    // 03:00, 05:00 and 06:00 UTC on 10 March: 23:00 on 9 March, then 01:00
    // and 02:00 on 10 March in New York. In UTC all three share one day.
    const QJsonArray history = {
        QJsonObject{{"id", "m-tz-a"},
                    {"senderId", demo::kBenceId},
                    {"text", "late"},
                    {"createdAt", "2025-03-10T03:00:00Z"}},
        QJsonObject{{"id", "m-tz-c"},
                    {"senderId", demo::kBenceId},
                    {"text", "after midnight"},
                    {"createdAt", "2025-03-10T05:00:00Z"}},
        QJsonObject{{"id", "m-tz-b"},
                    {"senderId", demo::kAdminId},
                    {"text", "go to sleep"},
                    {"createdAt", "2025-03-10T06:00:00Z"}},
    };
    server().control("seed-history",
                     {{"conversationId", demo::kDirectConversationId}, {"messages", history}});
    signIn(*anna, demo::kAdminEmail);
    openScreen();
    ChatListModel* list = screen->list();
    const auto chipOf = [&](const QString& id) {
        const int row = list->listIndexOf(id);
        EXPECT_GE(row, 0) << id.toStdString();
        return list->data(list->index(row), ChatListModel::DayLabelRole).toString();
    };
    ASSERT_TRUE(waitFor([&] {
        list->flush();
        return !chipOf("m-tz-c").isEmpty();
    })) << "the first message of 10 March local time opens a section";
    EXPECT_FALSE(chipOf("m-tz-a").isEmpty());
    EXPECT_TRUE(chipOf("m-tz-a").contains("9")) << chipOf("m-tz-a").toStdString();
    EXPECT_FALSE(chipOf("m-tz-a").contains("10")) << chipOf("m-tz-a").toStdString();
    EXPECT_TRUE(chipOf("m-tz-c").contains("10")) << chipOf("m-tz-c").toStdString();
    EXPECT_TRUE(chipOf("m-tz-b").isEmpty()) << "the same local day as the one before";
}

// The day words (chips and floating date) are made once per day and kept:
// a switch of language must still show on both at once.
TEST_F(ChatScreenModelTest, DayWordsFollowALanguageSwitch) {
    const QDateTime now = anna->clock.now();
    const QJsonArray history = {
        QJsonObject{{"id", "m-words-old"},
                    {"senderId", demo::kBenceId},
                    {"text", "from last month"},
                    {"createdAt", now.addDays(-30).toString(Qt::ISODate)}},
        QJsonObject{{"id", "m-words-now"},
                    {"senderId", demo::kBenceId},
                    {"text", "just now"},
                    {"createdAt", now.addSecs(-1).toString(Qt::ISODate)}},
    };
    server().control("seed-history",
                     {{"conversationId", demo::kDirectConversationId}, {"messages", history}});
    signIn(*anna, demo::kAdminEmail);
    auto& l10n = anna->container.read(appLocalizationsProvider);
    l10n.setLocale(QStringLiteral("en"));
    openScreen();
    ChatListModel* list = screen->list();
    const auto chipOf = [&](const QString& id) {
        list->flush();
        const int row = list->listIndexOf(id);
        return row < 0 ? QString()
                       : list->data(list->index(row), ChatListModel::DayLabelRole).toString();
    };
    const auto floatingOver = [&](const QString& id) {
        screen->listScrolled(400, 5000);
        screen->listScrollMoved(1, list->listIndexOf(id));
        return screen->floatingDateLabel();
    };
    // The demo chat has messages of its own today: the old one opens its day.
    ASSERT_TRUE(waitFor([&] { return !chipOf("m-words-old").isEmpty(); }));
    const QString oldDay = chipOf("m-words-old");
    EXPECT_EQ(floatingOver("m-words-now"), "Today");
    EXPECT_EQ(floatingOver("m-words-old"), oldDay);

    l10n.setLocale(QStringLiteral("hu"));
    // A month back is written as a date, in Hungarian order (year first).
    const QString year = QString::number(now.addDays(-30).toLocalTime().date().year());
    ASSERT_FALSE(oldDay.startsWith(year)) << oldDay.toStdString();
    ASSERT_TRUE(waitFor([&] { return chipOf("m-words-old").startsWith(year); }))
        << oldDay.toStdString() << " became " << chipOf("m-words-old").toStdString();
    EXPECT_NE(chipOf("m-words-old"), oldDay);
    EXPECT_EQ(floatingOver("m-words-now"), QString::fromUtf8("Ma"));
    EXPECT_EQ(floatingOver("m-words-old"), chipOf("m-words-old"));
}
