/*
 * Checks message search and shared media against a running server, then the grouping of media by
 * day and the foreground state without one. The server tests post their own messages, call the
 * function under test, and compare both its result and the last request on record, so a wrong
 * parameter shows even when the result happens to be right. Answers that the server wouldn't
 * normally give are injected through its control requests. The foreground test works on static
 * state shared by the whole program and puts it back at the end.
 */
#include "core/chat/chat_search.h"

#include "chat_client_fixture.h"
#include "core/net/api_errors.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Derives the media address from the id, so an item can be recognised by either. Only the id and
// the time matter to the grouping test.
MediaGridItem itemAt(const QString& id, const QDateTime& at) {
    MediaGridItem item;
    item.messageId = id;
    item.type = "image";
    item.media.url = "/media/" + id;
    item.createdAt = at;
    return item;
}

class ChatSearchTest : public DevServerTest {
protected:
    // Holds the client's files. It is declared before the client and so outlives it, even if the
    // teardown doesn't run.
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;
    QString bearer;

    // The token is taken from the client after its sign-in has been asserted, since reading an
    // empty optional would be undefined. Messages posted with it come from the same account that
    // searches.
    void SetUp() override {
        DevServerTest::SetUp();
        client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
        bearer = *client->api().accessToken();
    }
    void TearDown() override { client.reset(); }

    // Posts directly to the server, without the client. On failure the answer's body is printed,
    // as the status alone wouldn't tell what was wrong with the payload.
    void send(const QJsonObject& payload) {
        const auto r = server().request(
            "POST", QString("/api/conversations/%1/messages").arg(demo::kGroupConversationId),
            payload, bearer);
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
    }
    // Reads the newest GET on the path, so it must be called after the awaited request and before
    // another one to the same path.
    QUrlQuery lastQuery(const QString& path) {
        return QUrlQuery(lastRequest(server(), "GET", path).value("query").toString());
    }
};

}  // namespace

TEST_F(ChatSearchTest, SearchSendsTheFilterAndReturnsTheServersMatches) {
    send({{"type", "text"}, {"text", "Recipe: https://example.test/cake"}});
    send({{"type", "image"},
          {"media", QJsonObject{{"url", "/media/cake.jpg"}, {"name", "cake.jpg"}}}});
    const QString path =
        QString("/api/conversations/%1/messages/search").arg(demo::kGroupConversationId);
    ApiClient* api = &client->api();

    struct Case {
        ChatSearchFilter filter;
        const char* query;
        const char* filterText;
        // The photo has no caption, so "cake" finds it by its media, and it stands first because
        // it was sent last. "DINNER" finds "Dinner at 7?", so case doesn't matter. The two blank
        // queries list whatever the filter lets through.
        QStringList texts;  // the matches' text, newest first ("" for no text)
    } cases[] = {
        {ChatSearchFilter::all, "  cake ", "all", {"", "Recipe: https://example.test/cake"}},
        {ChatSearchFilter::text, "DINNER", "text", {"Dinner at 7?"}},
        {ChatSearchFilter::media, "", "media", {""}},
        {ChatSearchFilter::links, "   ", "links", {"Recipe: https://example.test/cake"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filterText);
        const QList<Message> found =
            awaitTask(searchMessages(api, demo::kGroupConversationId, c.filter, QString(c.query)));
        QStringList texts;
        // A missing text becomes an empty string, so each match keeps its place in the comparison.
        for (const Message& m : found) texts << m.text.value_or(QString());
        EXPECT_EQ(texts, c.texts);
        const QUrlQuery sent = lastQuery(path);
        EXPECT_EQ(sent.queryItemValue("filter"), c.filterText);
        EXPECT_EQ(sent.queryItemValue("limit"), "50");
        const QString trimmed = QString(c.query).trimmed();
        // A query of spaces must leave the parameter out altogether, while "  cake " is sent as
        // "cake".
        EXPECT_EQ(sent.hasQueryItem("q"), !trimmed.isEmpty());
        if (!trimmed.isEmpty()) {
            EXPECT_EQ(sent.queryItemValue("q"), trimmed);
        }
    }
    // Another household's conversation is out of reach.
    const ApiError refused =
        awaitFailure<ApiError>(searchMessages(api, "c-elsewhere", ChatSearchFilter::all, "x"));
    EXPECT_EQ(refused.statusCode, 404);
}

TEST_F(ChatSearchTest, SharedMediaPagesAndSkipsItemsThatDoNotParse) {
    // Sent in the order 0, 1, 2, so the newest-first page starts with "2.jpg".
    for (int i = 0; i < 3; ++i)
        send({{"type", "image"}, {"media", QJsonObject{{"url", QString("/media/%1.jpg").arg(i)}}}});
    const QString path = QString("/api/conversations/%1/media").arg(demo::kGroupConversationId);
    ApiClient* api = &client->api();

    const QList<MediaGridItem> page = awaitTask(fetchChatMedia(api, demo::kGroupConversationId));
    ASSERT_EQ(page.size(), 3);
    EXPECT_EQ(page[0].media.url, "/media/2.jpg");
    EXPECT_EQ(page[0].senderId, QString(demo::kAdminId));
    const QUrlQuery first = lastQuery(path);
    // Compares the whole parameter list, which also proves that the first page is asked for
    // without a "before" time.
    EXPECT_EQ(first.queryItems(),
              (QList<QPair<QString, QString>>{{"type", "all"}, {"limit", "60"}}));

    // The boundary is the time of the middle item, "1.jpg". The answer holds just "0.jpg", so the
    // boundary item itself is left out and pages don't overlap.
    const QList<MediaGridItem> older =
        awaitTask(fetchChatMedia(api, demo::kGroupConversationId, page[1].createdAt));
    ASSERT_EQ(older.size(), 1);
    EXPECT_EQ(older[0].media.url, "/media/0.jpg");
    // The time is compared to the millisecond. The messages were sent in quick succession, so
    // whole seconds could cut the page in the wrong place.
    EXPECT_EQ(QDateTime::fromString(lastQuery(path).queryItemValue("before"), Qt::ISODateWithMs),
              page[1].createdAt);

    // An item without its media map (or with a broken time) is dropped alone.
    const QJsonObject good{{"messageId", "m-1"},
                           {"type", "image"},
                           {"media", QJsonObject{{"url", "/media/x.jpg"}}},
                           {"createdAt", "2026-12-14T10:00:00.000Z"},
                           {"senderId", QJsonValue::Null}};
    QJsonObject noMedia = good;
    noMedia["media"] = "x";
    QJsonObject badTime = good;
    badTime["createdAt"] = "yesterday";
    // With status 200 this replaces the next answer instead of failing it. The good item stands
    // between the two broken ones, so stopping at the first bad item would lose it.
    server().control("fail-next",
                     {{"path", path},
                      {"status", 200},
                      {"body", QJsonObject{{"items", QJsonArray{noMedia, good, badTime}}}}});
    const QList<MediaGridItem> mixed = awaitTask(fetchChatMedia(api, demo::kGroupConversationId));
    ASSERT_EQ(mixed.size(), 1);
    EXPECT_EQ(mixed[0].messageId, "m-1");
    // A null sender is allowed: the item is kept and its sender stays empty.
    EXPECT_FALSE(mixed[0].senderId);
}

TEST(MediaByDayTest, RunsOfOneLocalDayBecomeGroups) {
    const QTimeZone zone("Europe/Budapest");
    // Takes a Budapest wall time and returns it in UTC, the way items arrive. Item "b" at 00:01 on
    // the 14th is thus 23:01 UTC on the 13th, and grouping by the UTC date would put it in the
    // wrong day.
    const auto at = [&](int day, int h, int m) {
        return QDateTime(QDate(2026, 12, day), QTime(h, m), zone).toUTC();
    };
    const QList<MediaGridItem> items{
        itemAt("a", at(14, 9, 0)),   itemAt("b", at(14, 0, 1)),   // today
        itemAt("c", at(13, 23, 59)), itemAt("d", at(13, 8, 0)),   // yesterday, before midnight
        itemAt("e", at(13, 7, 0)),   itemAt("f", at(12, 12, 0)),  // the day before
        itemAt("g", at(14, 1, 0)),                                // today again: a new group
    };
    // A group ends wherever the day changes from one item to the next. Item "g" shares its day
    // with "a" and "b" but isn't next to them, so it opens a fourth group and the items keep their
    // order.
    const QList<MediaDayGroup> groups = groupMediaByDay(items, zone);
    struct Expected {
        QDate day;
        QStringList ids;
        // The position of the group's first item in the flat list, which is the sum of the sizes
        // before it: 0, then 2, then 2 + 3 = 5, then 5 + 1 = 6.
        int startIndex;
    } expected[] = {
        {QDate(2026, 12, 14), {"a", "b"}, 0},
        {QDate(2026, 12, 13), {"c", "d", "e"}, 2},
        {QDate(2026, 12, 12), {"f"}, 5},
        {QDate(2026, 12, 14), {"g"}, 6},
    };
    // Fatal on purpose, because the loop below indexes four groups.
    ASSERT_EQ(groups.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(groups[i].day, expected[i].day);
        EXPECT_EQ(groups[i].startIndex, expected[i].startIndex);
        QStringList ids;
        for (const MediaGridItem& item : groups[i].items) ids << item.messageId;
        EXPECT_EQ(ids, expected[i].ids);
    }
    EXPECT_TRUE(groupMediaByDay({}, zone).isEmpty());
}

TEST(ChatVisibilityTest, ForegroundNeedsTheConversationFocusAndAVisibleApp) {
    struct Case {
        const char* name;
        std::optional<QString> shown;
        bool pausedOrHidden;
        bool focused;
        bool foreground;
    } cases[] = {
        {"shown and focused", QString("c-1"), false, true, true},
        {"no focus", QString("c-1"), false, false, false},
        {"app hidden", QString("c-1"), true, true, false},
        {"another conversation", QString("c-2"), false, true, false},
        {"nothing shown", std::nullopt, false, true, false},
    };
    // The state is static, so each row sets both values anew and doesn't depend on the row before
    // it. The question is the same each time: whether "c-1" is in front.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChatVisibility::foregroundConversationId = c.shown;
        ChatVisibility::appPausedOrHidden = c.pausedOrHidden;
        EXPECT_EQ(ChatVisibility::isConversationForeground("c-1", c.focused), c.foreground);
    }
    ChatVisibility::foregroundConversationId = QString("c-2");
    // Clearing names the conversation it is meant for. A request for "c-1" leaves "c-2" in place,
    // so a chat that closes late can't wipe out the one opened after it.
    ChatVisibility::clearIfShowing("c-1");
    EXPECT_EQ(ChatVisibility::foregroundConversationId, QString("c-2"));
    ChatVisibility::clearIfShowing("c-2");
    EXPECT_FALSE(ChatVisibility::foregroundConversationId);
    // Static values outlast the test, so it ends with nothing in front and the app not hidden,
    // ready for whatever runs next in the same process.
    ChatVisibility::appPausedOrHidden = false;
}
