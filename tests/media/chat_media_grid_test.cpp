// The shared-media grid of a conversation against the dev server: pages of
// 60 back to the first photo, only photos and videos and none hidden on this
// device; a reply closes the grid and reaches the chat header; forward opens
// the forward page; a failed load says so. In a window: the cells with their
// thumbnails, a tap opening the gallery, the empty grid, in English and
// Hungarian.
#include "chat_client_fixture.h"
#include "core/chat/contact_prefs.h"
#include "core/chat/conversations_notifier.h"
#include "core/media/media_cache.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "models/message.h"
#include "screens/chat/chat_header.h"
#include "screens/media/chat_media_grid_screen.h"
#include "view_fixture.h"
#include "widgets/media/media_image_provider.h"

#include <QDir>
#include <QQmlComponent>
#include <QSignalSpy>

namespace {

const QString kChat = QString::fromLatin1(demo::kDirectConversationId);
constexpr int kSeeded = 3;  // the demo chat's two photos and a video

class ChatMediaGridTest : public DevServerTest {
protected:
    // The folders are declared before the client, so they are destroyed after it. otherDir stands
    // for a second device in the tests that run once per language.
    QTemporaryDir dir;
    QTemporaryDir otherDir;
    std::unique_ptr<ChatClient> anna;

    void SetUp() override {
        DevServerTest::SetUp();
        // The client is built signed out. Tests put their messages on the server first where they
        // need some, then call signIn, and build the grid last.
        anna = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
    }
    void TearDown() override { anna.reset(); }

    void signIn(const char* locale = "en") {
        anna->container.read(appLocalizationsProvider).setLocale(locale);
        ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    }
    // `photos` photos, then `videos` videos and `files` files, a minute
    // apart, all newer than the demo chat's media; ids "m-grid-<n>", oldest first.
    void addMedia(int photos, int videos, int files) {
        // The index decides both the kind and the age: photos take the lowest numbers, then
        // videos, then files. With addMedia(70, 3, 4) the photos are 0 to 69, the videos 70 to 72
        // and the files 73 to 76, so the files are the newest.
        QJsonArray messages;
        // Message i is dated i minutes after a start 150 minutes ago, so up to 150 messages stay
        // in the past. The 77 of the largest call here end about 74 minutes ago.
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-150 * 60);
        const int total = photos + videos + files;
        for (int i = 0; i < total; ++i) {
            const bool video = i >= photos && i < photos + videos;
            const bool file = i >= photos + videos;
            // A photo gets nothing but its url, so the grid has no thumbnail address of its own to
            // show for it; a video gets a thumbnail and a duration below.
            QJsonObject media{{"url", video  ? "/api/media/file/video-1.mp4"
                                      : file ? "/api/media/file/notes.pdf"
                                             : "/api/media/file/photo-2.png"}};
            if (video) media.insert("thumbUrl", "/api/media/file/video-1_thumb.png");
            if (video) media.insert("durationMs", 65000);
            messages.append(
                QJsonObject{{"id", QString("m-grid-%1").arg(i)},
                            {"senderId", demo::kBenceId},
                            {"type", video  ? "video"
                                     : file ? "file"
                                            : "image"},
                            {"media", media},
                            {"createdAt", start.addSecs(60 * i).toString(Qt::ISODate)}});
        }
        server().control("add-messages", {{"conversationId", kChat}, {"messages", messages}});
    }
    // Reads the ids through the model's rows and roles, the way a view does, so the result is in
    // the order the grid shows them.
    static QStringList idsOf(const ChatMediaGridScreenModel& grid) {
        QStringList out;
        auto* items = grid.items();
        for (int i = 0; i < items->rowCount(); ++i)
            out << items->data(items->index(i), ChatMediaGridListModel::MessageIdRole).toString();
        return out;
    }
    // Counts the media requests that reached the server. Comparing the count before and after a
    // call shows whether that call sent one.
    int mediaRequests() {
        return requestCount(server(), "GET", QString("/api/conversations/%1/media").arg(kChat));
    }
};

}  // namespace

TEST_F(ChatMediaGridTest, PagesBackThroughEveryPhotoAndVideoNewestFirst) {
    addMedia(70, 3, 4);
    signIn();
    // Hidden on this device: not in the grid.
    anna->container.read(contactPrefsProvider).hideMessage(kChat, "m-grid-10");
    // Building the model starts the first load, so the messages and the hidden id must be in place
    // before this line.
    ChatMediaGridScreenModel grid(anna->container, kChat);
    ASSERT_TRUE(waitFor([&] { return !grid.loading(); }));
    EXPECT_TRUE(grid.hasMore());
    // The first page is the 60 newest media: 4 files, 3 videos, 53 photos.
    QStringList ids = idsOf(grid);
    // The 60 newest of the 77 added messages are numbers 76 down to 17. Without the files 76 to 73
    // that leaves 72 down to 17, which is 56 items. The hidden m-grid-10 lies on the next page.
    ASSERT_EQ(ids.size(), 56);
    EXPECT_EQ(ids.front(), "m-grid-72");
    EXPECT_EQ(ids.last(), "m-grid-17");
    auto* items = grid.items();
    EXPECT_EQ(items->data(items->index(0), ChatMediaGridListModel::TypeRole), "video");
    EXPECT_EQ(items->data(items->index(0), ChatMediaGridListModel::ThumbRole),
              "/api/media/file/video-1_thumb.png");
    EXPECT_EQ(items->data(items->index(0), ChatMediaGridListModel::DurationMsRole).toLongLong(),
              65000);
    // Rows 0 to 2 are the videos 72 to 70, so row 3 is the newest photo. It has no thumbnail, and
    // its role gives the address of the full file instead.
    EXPECT_EQ(items->data(items->index(3), ChatMediaGridListModel::ThumbRole),
              "/api/media/file/photo-2.png");

    grid.loadMore();
    // The second page brings the 17 remaining messages, 16 to 0, and the three seeded ones. That
    // is 20, fewer than a page, so hasMore turns false.
    ASSERT_TRUE(waitFor([&] { return !grid.loading() && !grid.hasMore(); }));
    ids = idsOf(grid);
    // 70 photos and 3 videos, less the hidden one, plus the seeded three: 75.
    EXPECT_EQ(ids.size(), 73 - 1 + kSeeded);
    EXPECT_FALSE(ids.contains("m-grid-10"));
    EXPECT_EQ(ids.last(), "m-ab-media-1");
    // A set drops duplicates, so equal sizes mean that no item came twice across the page
    // boundary.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(ids.contains(QString("m-grid-%1").arg(70 + 3 + i)));
    // The gallery gets the same items, with the full media record of each.
    const GalleryMediaItems gallery = grid.galleryItems();
    // The grid hands the gallery its items in its own order, so a cell's index can serve as the
    // gallery's start position.
    ASSERT_EQ(gallery.size(), ids.size());
    EXPECT_EQ(gallery.last().messageId, "m-ab-media-1");
    EXPECT_EQ(gallery.last().media.url, "/api/media/file/photo-1.png");
    EXPECT_EQ(gallery.last().senderId, QString("u-bence"));

    const int before = mediaRequests();
    // With hasMore false the call must return without starting a load: loading stays false at once
    // and the server sees no new request.
    grid.loadMore();
    EXPECT_FALSE(grid.loading());
    EXPECT_EQ(mediaRequests(), before);
}

// Pages end inside a millisecond shared by more items than a page holds:
// every one of them still shows once, in the server's order.
TEST_F(ChatMediaGridTest, ItemsSharingAPageBoundarysMillisecondAreNeitherSkippedNorRepeated) {
    QJsonArray messages;
    // The text is made once and shared by all 130 messages, so their times are equal to the
    // millisecond. A page position made of the time alone could not tell them apart.
    const QString at = QDateTime::currentDateTimeUtc().addSecs(-3600).toString(Qt::ISODateWithMs);
    for (int i = 0; i < 130; ++i)
        messages.append(QJsonObject{{"id", QString("m-same-%1").arg(i)},
                                    {"senderId", demo::kBenceId},
                                    {"type", "image"},
                                    {"media", QJsonObject{{"url", "/api/media/file/photo-2.png"}}},
                                    {"createdAt", at}});
    server().control("add-messages", {{"conversationId", kChat}, {"messages", messages}});
    signIn();
    QStringList expected;
    // The expected order is the server's own, taken in one request whose limit of 200 exceeds the
    // 133 items, so no page boundary plays a part in it. The request signs in separately and uses
    // that token, not the client's.
    const auto listed =
        server().request("GET", QString("/api/conversations/%1/media?limit=200").arg(kChat), {},
                         server().signIn(demo::kAdminEmail).json["accessToken"].toString());
    for (const QJsonValue& item : listed.json["items"].toArray())
        expected << item["messageId"].toString();
    ASSERT_EQ(expected.size(), 130 + kSeeded);

    ChatMediaGridScreenModel grid(anna->container, kChat);
    ASSERT_TRUE(waitFor([&] { return !grid.loading(); }));
    EXPECT_EQ(idsOf(grid).size(), 60);
    // The 133 items come as 60, 60 and 13, so two further loads are enough. The cap of five ends
    // the test with a failure below if hasMore stayed true, where an open loop would hang.
    for (int page = 0; page < 5 && grid.hasMore(); ++page) {
        grid.loadMore();
        ASSERT_TRUE(waitFor([&] { return !grid.loading(); }));
    }
    EXPECT_FALSE(grid.hasMore());
    // Comparing the whole lists catches a skipped item, a repeated one and a changed order alike.
    EXPECT_EQ(idsOf(grid), expected);
}

TEST_F(ChatMediaGridTest, AReplyClosesTheGridAndReachesTheChatHeader) {
    signIn();
    auto& conversations = anna->container.read(conversationsProvider);
    ASSERT_TRUE(waitFor([&] { return conversations.conversationById(kChat).has_value(); }));
    auto& navigator = anna->container.read(appNavigatorProvider);
    ChatHeaderModel header(anna->container, kChat);
    // The spy is attached before the grid opens, so the signal that follows the reply cannot be
    // missed.
    QSignalSpy picked(&header, &ChatHeaderModel::sharedMediaPicked);
    // Depths are compared with this starting value, so the test does not depend on how many pages
    // are open after sign-in.
    const int depth = navigator.routeCount();
    header.openMediaGrid();
    ASSERT_EQ(navigator.routeCount(), depth + 1);
    const QVariantMap top = navigator.routeAt(navigator.routeCount() - 1);
    EXPECT_EQ(top.value("kind"), "ChatMediaGridScreen");
    // The route carries the page's model as a plain QObject pointer. The test works on that model
    // directly, without a window, and does not touch it again once the reply has closed its route.
    auto* grid = qobject_cast<ChatMediaGridScreenModel*>(top.value("model").value<QObject*>());
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(waitFor([&] { return !grid->loading(); }));
    ASSERT_EQ(idsOf(*grid), QStringList({"m-ab-media-3", "m-ab-media-2", "m-ab-media-1"}));

    // An id the grid does not show is ignored.
    grid->reply("m-ab-1");
    EXPECT_EQ(navigator.routeCount(), depth + 1);
    grid->reply("m-ab-media-2");
    // The pick may reach the header through the event loop, so it is waited for before the route
    // count is checked.
    ASSERT_TRUE(waitFor([&] { return picked.count() == 1; }));
    EXPECT_EQ(picked.front().front().toString(), "m-ab-media-2");
    EXPECT_EQ(navigator.routeCount(), depth);
}

TEST_F(ChatMediaGridTest, ForwardOpensTheForwardPageWithTheItem) {
    signIn();
    auto& navigator = anna->container.read(appNavigatorProvider);
    // Here the page is pushed by name with its arguments, not through the chat header, and the
    // navigator supplies the model for it.
    navigator.push(AppPage{"ChatMediaGridScreen", {{"conversationId", kChat}}});
    auto* grid = qobject_cast<ChatMediaGridScreenModel*>(
        navigator.routeAt(navigator.routeCount() - 1).value("model").value<QObject*>());
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(waitFor([&] { return !grid->loading(); }));
    grid->forward("m-ab-media-1");
    // Read without waiting: the forward page must be on top as soon as forward returns.
    const QVariantMap top = navigator.routeAt(navigator.routeCount() - 1);
    EXPECT_EQ(top.value("kind"), "ForwardScreen");
    // The page takes a list of whole messages. The grid holds media items, so the id, the type and
    // the media record must all survive the way into a Message.
    const auto messages = top.value("args").toMap().value("messages").value<QList<Message>>();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front().id, "m-ab-media-1");
    EXPECT_EQ(messages.front().type, "image");
    ASSERT_TRUE(messages.front().media.has_value());
    EXPECT_EQ(messages.front().media->url, "/api/media/file/photo-1.png");
}

TEST_F(ChatMediaGridTest, AFailedLoadSaysSoAndCanBeRetried) {
    // One pass per language, each with its own client folder and a server put back to its seeded
    // state, so the three seeded items are what the retry finds.
    for (const auto& [locale, text] : {std::pair{"en", "Couldn't load the media"},
                                       std::pair{"hu", "Nem sikerült betölteni a médiát"}}) {
        anna.reset();
        server().control("reset");
        // A new device each time: the first run's session stays in its own folder.
        anna = std::make_unique<ChatClient>(
            locale == std::string("en") ? dir.path() : otherDir.path(), server().baseUrl());
        signIn(locale);
        // The fault is set after sign-in and before the model is built, because building it sends
        // the request that is meant to fail.
        server().control("fail-next", {{"path", QString("/api/conversations/%1/media").arg(kChat)},
                                       {"status", 500}});
        ChatMediaGridScreenModel grid(anna->container, kChat);
        ASSERT_TRUE(waitFor([&] { return !grid.loading(); }));
        // After a failed first load both flags hold: nothing is in the list, and failed is what
        // makes emptyText give the error and not the note for a chat without media.
        EXPECT_TRUE(grid.failed());
        EXPECT_TRUE(grid.empty());
        EXPECT_EQ(grid.emptyText(), QString::fromUtf8(text));
        // No separate retry call is needed: after a failure loadMore asks for the same page again,
        // here the first.
        grid.loadMore();
        ASSERT_TRUE(waitFor([&] { return !grid.loading(); }));
        EXPECT_FALSE(grid.failed());
        EXPECT_EQ(idsOf(grid).size(), kSeeded);
    }
}

// Photos a day apart at local noon, `perDay` a day, ids "m-day-<d>-<n>".
static void addMediaOnDays(DevServer& server, const QList<int>& daysAgo, int perDay,
                           bool withBroken = false) {
    QJsonArray messages;
    for (int d : daysAgo) {
        // Noon is far from both midnights, so the seconds taken off per photo cannot move one into
        // another local day. Photo n lies n seconds before noon, which makes n = 0 the newest of
        // its day.
        const QDateTime noon(QDate::currentDate().addDays(-d), QTime(12, 0));
        for (int n = 0; n < perDay; ++n) {
            QJsonObject media{{"url", "/api/media/file/photo-2.png"}};
            // Photos with and without a size take turns. The senders vary as well: numbers 0, 3, 6
            // and so on come from the admin, the rest from the other user.
            if (n % 2) media.insert("size", 2048);
            messages.append(
                QJsonObject{{"id", QString("m-day-%1-%2").arg(d).arg(n)},
                            {"senderId", n % 3 ? demo::kBenceId : demo::kAdminId},
                            {"type", "image"},
                            {"media", media},
                            {"createdAt", noon.addSecs(-n).toUTC().toString(Qt::ISODate)}});
        }
    }
    // Dated 30 seconds after noon on the first day of the list, so it is newer than that day's
    // photos and lands on the same page as they do. daysAgo must not be empty.
    if (withBroken)
        messages.append(
            QJsonObject{{"id", "m-broken"},
                        {"senderId", demo::kBenceId},
                        {"type", "image"},
                        {"media", "not a media map"},
                        {"createdAt",
                         QDateTime(QDate::currentDate().addDays(-daysAgo.first()), QTime(12, 0, 30))
                             .toUTC()
                             .toString(Qt::ISODate)}});
    server.control("add-messages",
                   {{"conversationId", QString::fromLatin1(demo::kDirectConversationId)},
                    {"messages", messages}});
}

// Collects the keys of the heading lines, not their texts, so two states of the grid can be
// compared without regard to language or date format.
static QStringList headingsOf(const ChatMediaGridScreenModel& grid) {
    QStringList out;
    for (const ChatMediaGridLine& line : grid.lines()->rows())
        if (!line.heading.isEmpty()) out << line.key;
    return out;
}

TEST_F(ChatMediaGridTest, ADaysSectionGoesOnAcrossPagesAndAMalformedItemIsDroppedAlone) {
    // Today's three seeded items, 50 photos three days ago, 20 five days ago
    // (the first page ends inside that day), and one item without a media map.
    addMediaOnDays(server(), {3}, 50, true);
    addMediaOnDays(server(), {5}, 20);
    signIn();
    ChatMediaGridScreenModel grid(anna->container, kChat);
    ASSERT_TRUE(waitFor([&] { return !grid.loading(); }));
    // The server listed 60; the malformed one is left out, and the page still
    // counts as full, so the older ones are asked for.
    EXPECT_EQ(idsOf(grid).size(), 3 + 50 + 6);
    EXPECT_FALSE(idsOf(grid).contains("m-broken"));
    // The grid shows 59 items here. If the end were judged by the items kept and not by those
    // listed, 59 would look like a last short page and the other 14 would never load.
    EXPECT_TRUE(grid.hasMore());
    const QStringList before = headingsOf(grid);
    ASSERT_EQ(before.size(), 3);
    grid.loadMore();
    ASSERT_TRUE(waitFor([&] { return !grid.loading() && !grid.hasMore(); }));
    EXPECT_EQ(idsOf(grid).size(), 3 + 50 + 20);
    // The day that went on in the second page is still one section.
    EXPECT_EQ(headingsOf(grid), before);
    // Walks the lines as the view shows them: a heading starts a section, and the rows up to the
    // next heading belong to it. before[2] is the key of the oldest day, whose rows come from both
    // pages.
    const auto& lines = grid.lines()->rows();
    int fiveDaysAgo = 0;
    bool inLastDay = false;
    for (const ChatMediaGridLine& line : lines) {
        if (!line.heading.isEmpty()) {
            inLastDay = line.key == before[2];
            continue;
        }
        EXPECT_LE(line.cells.size(), 3);
        if (inLastDay) fiveDaysAgo += line.cells.size();
    }
    // 6 cells from the first page and 14 from the second, under the one heading.
    EXPECT_EQ(fiveDaysAgo, 20);
    // Every cell knows its place in the whole list, for the gallery.
    int expected = 0;
    // The index runs on over rows and headings. If rows added by the second page counted from zero
    // again, a tap there would open the wrong picture.
    for (const ChatMediaGridLine& line : lines)
        for (const ChatMediaGridCellData& cell : line.cells) EXPECT_EQ(cell.index, expected++);
}

TEST_F(ChatMediaGridTest, AFailedLaterPageIsTriedAgainOnTheNextScroll) {
    addMedia(70, 0, 0);
    signIn();
    ChatMediaGridScreenModel grid(anna->container, kChat);
    ASSERT_TRUE(waitFor([&] { return !grid.loading(); }));
    ASSERT_EQ(idsOf(grid).size(), 60);
    server().control("fail-next", {{"path", QString("/api/conversations/%1/media").arg(kChat)},
                                   {"status", 500}});
    grid.loadMore();
    // The wait is for loading alone, since hasMore stays true after a failure; waiting for it to
    // turn false would run into the time limit.
    ASSERT_TRUE(waitFor([&] { return !grid.loading(); }));
    // Silent: the grid keeps what it has and shows no error in the middle.
    EXPECT_TRUE(grid.failed());
    // failed tells of the latest load, failedFirst of a grid that never got its first page. That
    // difference lets the view keep its cells here and show the error page in the other case.
    EXPECT_FALSE(grid.failedFirst());
    EXPECT_TRUE(grid.hasMore());
    EXPECT_EQ(idsOf(grid).size(), 60);
    grid.loadMore();
    ASSERT_TRUE(waitFor([&] { return !grid.loading() && !grid.hasMore(); }));
    EXPECT_EQ(idsOf(grid).size(), 70 + kSeeded);
}

// Tests the line builder alone, without server or client. Today's date and the time zone come in
// through the context, so the result does not depend on the clock or zone of the machine.
TEST(ChatMediaGridLines, HeadingsAndRowsOfThreeByLocalDay) {
    const QTimeZone zone("Europe/Budapest");
    const QDate today(2026, 12, 17);
    // Makes a photo at five past the given local hour, stored in UTC. A null sender leaves
    // senderId unset, as for an item whose sender is not known.
    auto item = [&](const char* id, QDate day, int hour, const char* sender) {
        MediaGridItem out;
        out.messageId = id;
        out.type = "image";
        out.media.url = QString("/api/media/file/%1.png").arg(id);
        out.createdAt = QDateTime(day, QTime(hour, 5), zone).toUTC();
        if (sender) out.senderId = QString(sender);
        return out;
    };
    // 00:30 in Budapest on the 17th is still the 16th in UTC: local days count.
    QList<MediaGridItem> items{item("a", today, 9, "u-anna"),
                               item("b", today, 0, "u-bence"),
                               item("c", today.addDays(-1), 22, nullptr),
                               item("d", today.addDays(-1), 21, "u-ghost"),
                               item("e", today.addDays(-1), 20, "u-bence"),
                               item("f", today.addDays(-1), 19, "u-bence"),
                               item("g", QDate(2026, 11, 2), 12, "u-bence")};
    // The helper sets minute 5, so the time is replaced here: 00:30 in Budapest in December is
    // 23:30 UTC on the 16th. Grouping by the UTC day would put this item under yesterday.
    items[1].createdAt = QDateTime(today, QTime(0, 30), zone).toUTC();
    // u-anna is the user's own id, and Bence is the one person in the list. The sender u-ghost is
    // in neither place, to show what a cell does with an id it cannot name.
    ChatMediaGridLineContext context{
        "hu",
        "Ma",
        "Tegnap",
        "u-anna",
        QList<AppUser>{AppUser{.id = "u-bence", .displayName = "Bence"}},
        today,
        zone};
    // Matched to the items by position, so the two lists must have the same length and order.
    const QStringList thumbs{"ta", "tb", "tc", "td", "te", "tf", "tg"};
    const QList<ChatMediaGridLine> lines = buildChatMediaGridLines(items, thumbs, context);
    QStringList shape;
    // Turns the lines into short texts: a heading as "# text", a cell as id@time, with * for an
    // own item and +name where a sender is shown. "b@0:30+Bence" is item b, sent by Bence at half
    // past midnight.
    for (const ChatMediaGridLine& line : lines) {
        if (!line.heading.isEmpty()) {
            shape << "# " + line.heading;
            continue;
        }
        QStringList cells;
        for (const ChatMediaGridCellData& c : line.cells)
            cells << QString("%1@%2%3%4")
                         .arg(c.item.messageId, c.time, c.mine ? "*" : "",
                              c.senderId ? "+" + c.senderName : "");
        shape << cells.join(" ");
    }
    // Three headings and four rows of cells. This check does not stop the test, and value() gives
    // an empty text for a missing index, so a short list fails the checks on it without reading
    // past its end.
    EXPECT_EQ(shape.size(), 7) << shape.join("\n").toStdString();
    EXPECT_EQ(shape.value(0), "# Ma");
    EXPECT_EQ(shape.value(1), "a@9:05* b@0:30+Bence");
    EXPECT_EQ(shape.value(2), "# Tegnap");
    // Yesterday has four items, which makes a row of three and a row of one. c has no sender and d
    // an unknown one, and both show no name.
    EXPECT_EQ(shape.value(3), "c@22:05 d@21:05 e@20:05+Bence");
    EXPECT_EQ(shape.value(4), "f@19:05+Bence");
    EXPECT_TRUE(shape.value(5).startsWith("# ")) << shape.value(5).toStdString();
    // Just the month's short name is checked, so the rest of the date format is left open.
    EXPECT_TRUE(shape.value(5).contains("nov")) << shape.value(5).toStdString();
    EXPECT_EQ(shape.value(6), "g@12:05+Bence");
    // The thumbnail first, the full file once when it fails.
    EXPECT_EQ(lines[1].cells[0].thumb, "ta");
    EXPECT_EQ(lines[1].cells[0].fallback, "/api/media/file/a.png");
    EXPECT_EQ(lines[6].cells[0].index, 6);
}

namespace {

// Puts the real QML page in a window, with thumbnails served by a media cache that downloads
// through the test's client. The view uses the cache and the cache uses the client, so they must
// be taken down in that order. A QML warning during a test makes it fail.
class ChatMediaGridViewTest : public ChatMediaGridTest {
protected:
    std::unique_ptr<QmlWarningCatcher> catcher;
    std::unique_ptr<MediaCache> cache;
    std::unique_ptr<QQuickView> view;
    // Not owned here: showGrid gives it to the page, and it goes when the view does.
    ChatMediaGridScreenModel* grid = nullptr;

    void SetUp() override {
        ChatMediaGridTest::SetUp();
        catcher = std::make_unique<QmlWarningCatcher>();
    }
    void TearDown() override {
        // The view goes first because its image provider refers to the cache. Events still queued
        // then run before the warnings are read, so a warning raised while the page closes counts
        // too. The cache goes before the base class drops the client it points to.
        view.reset();
        QCoreApplication::processEvents();
        EXPECT_TRUE(catcher->warnings().isEmpty()) << catcher->warnings().join('\n').toStdString();
        catcher.reset();
        cache.reset();
        ChatMediaGridTest::TearDown();
    }
    // Needs a signed-in client, and any fault or message must be set on the server before the
    // call. It returns once the first load has ended, whether it succeeded or failed.
    void showGrid(const QString& conversationId) {
        MediaCache::Options options;
        options.supportDir = dir.path() + "/cache";
        cache = std::make_unique<MediaCache>(options);
        ApiClient* client = &anna->api();
        cache->setApiClient(client);
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine takes ownership of the provider, so it is not deleted here.
        view->engine()->addImageProvider(
            QLatin1String(MediaImageProvider::kId),
            new MediaImageProvider(*cache, [client] { return client; }));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(520, 640);
        // The page is built from a component so that its model is there from the first binding on.
        QQmlComponent component(view->engine(),
                                QUrl("qrc:/qt/qml/Quillo/screens/media/ChatMediaGridScreen.qml"));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        grid = new ChatMediaGridScreenModel(anna->container, conversationId);
        auto* page = qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{"model", QVariant::fromValue(grid)}}));
        ASSERT_NE(page, nullptr);
        // The model belongs to the page and the page to the window's content item, so resetting
        // the view frees both. The visual parent set below makes the page appear but owns nothing.
        grid->setParent(page);
        page->setParentItem(view->contentItem());
        page->setParent(view->contentItem());
        // The view's resize mode acts on a root object it loaded itself. This page is added by
        // hand and needs its size set.
        page->setSize(view->size());
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_TRUE(waitFor([&] { return !grid->loading(); }));
    }
    // Delegates have only a visual parent: searched through the item tree.
    static QQuickItem* findIn(QQuickItem* item, const QString& name) {
        // A null start gives null, so a search inside another search's result needs no check
        // between them. The first match in depth-first order wins.
        if (!item) return nullptr;
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findIn(child, name)) return found;
        return nullptr;
    }
    QQuickItem* find(const QString& name) const { return findIn(view->contentItem(), name); }
    void shoot(const QString& name) {
        QTest::qWait(600);
        // The picture is taken even when no folder is named, so the page is drawn in ordinary runs
        // too; the variable decides just whether a file is written.
        const QImage shot = view->grabWindow();
        const QString folder = qEnvironmentVariable("QUILLO_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            shot.save(QDir(folder).filePath(name + ".png"));
        }
    }
    void cellsAndGallery(const char* locale, const char* title);
};

}  // namespace

void ChatMediaGridViewTest::cellsAndGallery(const char* locale, const char* title) {
    // Photos are 0 to 7, the video is 8 and the file 9. The newest message is thus one the grid
    // must leave out, and the newest cell is the video's.
    addMedia(8, 1, 1);
    signIn(locale);
    showGrid(kChat);
    ASSERT_TRUE(waitFor([&] { return find("mediaCell_m-grid-8") != nullptr; }));
    EXPECT_EQ(find("chatMediaGridTitle")->property("text").toString(), QString::fromUtf8(title));
    EXPECT_FALSE(find("chatMediaGridEmpty")->isVisible());
    EXPECT_EQ(find("mediaCell_m-grid-9"), nullptr);  // the file
    // The thumbnails come through the media cache and its image provider.
    for (const char* id : {"mediaCell_m-grid-8", "mediaCell_m-grid-7"}) {
        ASSERT_NE(find(id), nullptr) << id;
        // Found afresh each time: a row may be built again as the senders arrive.
        ASSERT_TRUE(waitFor([&] {
            // While a row is being rebuilt the cell or its picture can be missing for a moment.
            // That counts as not ready yet, and the wait goes on.
            QQuickItem* picture = findIn(find(id), "mediaCellPicture");
            return picture && picture->property("status").toInt() == 2;
        })) << id;
    }
    shoot(QString("chat_media_grid_%1").arg(locale));

    auto& navigator = anna->container.read(appNavigatorProvider);
    QQuickItem* photo = find("mediaCell_m-grid-3");
    ASSERT_NE(photo, nullptr);
    // The click goes to the window, so the cell's centre is first turned into scene coordinates.
    const QPointF middle = photo->mapToScene(QPointF(photo->width() / 2, photo->height() / 2));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, middle.toPoint());
    ASSERT_TRUE(waitFor([&] { return navigator.top().page.kind == "MediaGalleryScreen"; }));
    // Newest first: the video m-grid-8, then the photos 7 down to 3.
    const QVariantMap args = navigator.top().page.args;
    // The order is 8, 7, 6, 5, 4, 3, so m-grid-3 is at index 5. Had the file been counted, it
    // would be 6.
    EXPECT_EQ(args.value("initialIndex").toInt(), 5);
    EXPECT_TRUE(args.value("popWithResult").toBool());
    EXPECT_EQ(args.value("items").value<GalleryMediaItems>()[5].messageId, "m-grid-3");
    navigator.pop();
}

TEST_F(ChatMediaGridViewTest, CellsOpenTheGalleryEnglish) {
    cellsAndGallery("en", "Shared media");
}

TEST_F(ChatMediaGridViewTest, CellsOpenTheGalleryHungarian) {
    cellsAndGallery("hu", "Megosztott média");
}

TEST_F(ChatMediaGridViewTest, AChatWithoutMediaShowsTheEmptyNote) {
    signIn("hu");
    const QString token =
        server().signIn(demo::kAdminEmail).object().value("accessToken").toString();
    // The group is made straight through the server's interface, before the grid opens, and has no
    // messages with media. The garden chat's seeded items must not show up in it.
    const QString group =
        server()
            .request("POST", "/api/conversations/group",
                     QJsonObject{{"name", "Garden"}, {"memberIds", QJsonArray{demo::kBenceId}}},
                     token)
            .object()
            .value("conversation")
            .toObject()
            .value("id")
            .toString();
    showGrid(group);
    // No wait is needed: showGrid has already seen the load end.
    ASSERT_TRUE(find("chatMediaGridEmpty")->isVisible());
    EXPECT_EQ(grid->emptyText(), "Még nincs fotó vagy videó ebben a csevegésben.");
    shoot("chat_media_grid_empty_hu");
}

TEST_F(ChatMediaGridViewTest, AFailedFirstLoadShowsItsErrorWithRetry) {
    for (const auto& [locale, retry] : {std::pair{"en", "Retry"}, std::pair{"hu", "Újra"}}) {
        // The cache downloads with the client's token: both go before the client.
        view.reset();
        cache.reset();
        anna.reset();
        server().control("reset");
        anna = std::make_unique<ChatClient>(
            locale == std::string("en") ? dir.path() : otherDir.path(), server().baseUrl());
        signIn(locale);
        server().control("fail-next", {{"path", QString("/api/conversations/%1/media").arg(kChat)},
                                       {"status", 500}});
        // Builds a new cache, view and model for this pass. The model of the pass before went with
        // its view, and this call sets the pointer anew.
        showGrid(kChat);
        QQuickItem* button = find("chatMediaGridRetry");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(waitFor([&] { return button->isVisible(); }));
        EXPECT_EQ(button->property("text").toString(), QString::fromUtf8(retry));
        // The list is empty here too, but the note for a chat without media would be wrong after
        // an error, so the two must not show together.
        EXPECT_FALSE(find("chatMediaGridEmpty")->isVisible());
        shoot(QString("chat_media_grid_failed_%1").arg(locale));
        const QPointF middle =
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, middle.toPoint());
        // The fault was good for one request, so the retry succeeds. m-ab-media-1 is the oldest
        // seeded item, the last cell of the page.
        ASSERT_TRUE(waitFor([&] { return find("mediaCell_m-ab-media-1") != nullptr; }));
        EXPECT_FALSE(button->isVisible());
        // Today's section heading over the cells.
        QQuickItem* heading = find("gridDayHeading");
        ASSERT_NE(heading, nullptr);
        EXPECT_FALSE(heading->property("text").toString().isEmpty());
    }
}
