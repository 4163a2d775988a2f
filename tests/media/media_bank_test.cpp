// The media bank's state against the dev server: the list as the server
// sends it (and what a bad answer leaves), a second device that sees an
// upload after one reload, the 400 ms debounce on the virtual clock, bulk
// deletions that fail as a whole, an id that holds "/" and "?", and the list
// of whoever is signed in. Also the day runs of the grid.
#include "chat_client_fixture.h"
#include "core/media/media_bank_api.h"
#include "core/media/media_bank_notifier.h"
#include "services/upload/media_service.h"

#include <QFile>
#include <QUrl>

namespace {

// These tests drive real chat clients, built by the fixture, against the dev server and read the
// bank through mediaBankProvider. A usual test signs in, waits until the first load is over, sets
// up the server through its control calls, acts on the notifier, then compares the notifier's list
// with the requests the server counted. Two clocks are in play: socket events and answers arrive
// in real time, while the reload debounce moves only when a test advances a client's virtual
// clock. The last test needs neither server nor client and checks the grouping by day on plain
// items.
MediaBankItem bankItem(const QString& id, const QDateTime& createdAt) {
    MediaBankItem item;
    item.id = id;
    item.type = QStringLiteral("image");
    item.media.url = QStringLiteral("/api/media/file/") + id + QStringLiteral(".png");
    item.createdAt = createdAt;
    return item;
}

// Builds an item in the JSON shape the server sends, with null for the optional media fields.
// Slashes are taken out of the id for the file URL only, so "a/b" keeps its id but points to
// gen-ab.png.
QJsonObject rawItem(const QString& id, const QString& createdAt = "2026-12-10T10:00:00.000Z") {
    return {
        {"id", id},
        {"type", "image"},
        {"media", QJsonObject{{"url", "/api/media/file/gen-" + QString(id).remove('/') + ".png"},
                              {"thumbUrl", QJsonValue::Null},
                              {"mimeType", "image/png"},
                              {"size", 10},
                              {"name", QJsonValue::Null},
                              {"durationMs", QJsonValue::Null},
                              {"width", QJsonValue::Null},
                              {"height", QJsonValue::Null}}},
        {"createdAt", createdAt}};
}

QStringList idsOf(const MediaBankNotifier& bank) {
    QStringList ids;
    for (const MediaBankItem& item : bank.current().items) ids << item.id;
    return ids;
}

}  // namespace

// Each client of a test keeps its own files; the bank uploads through the
// app's media service, as the root sets it up.
class MediaBankTest : public DevServerTest {
protected:
    QTemporaryDir dir;
    QTemporaryDir otherDir;
    QTemporaryDir files;
    std::unique_ptr<ChatClient> anna;

    void SetUp() override {
        DevServerTest::SetUp();
        anna = makeClient(dir.path());
    }
    void TearDown() override { anna.reset(); }

    // The uploader override is set before the client is handed out, so no test can read the bank
    // with another uploader in place.
    std::unique_ptr<ChatClient> makeClient(const QString& folder) {
        auto client = std::make_unique<ChatClient>(folder, server().baseUrl());
        client->container.overrideWith(
            mediaBankUploaderProvider,
            std::unique_ptr<MediaBankUploader>(new MediaServiceBankUploader));
        return client;
    }
    static MediaBankNotifier& bankOf(ChatClient& client) {
        return client.container.read(mediaBankProvider);
    }
    // True as soon as the state stops loading, whether or not the load went well, so a test that
    // needs certain items still has to check them.
    static bool loaded(ChatClient& client) { return !bankOf(client).state().isLoading(); }
    // Counted at the server, so the requests of both devices add up when a test runs two clients.
    int listRequests() { return requestCount(server(), "GET", "/api/media-bank"); }
    void setBank(const QString& userId, const QJsonArray& items) {
        server().control("media-bank", {{"userId", userId}, {"items", items}});
    }
    // The content is 2048 times the letter p and no real picture, so a test that expects the type
    // "image" does not get it from the bytes. The file is closed, and so written out, when f goes
    // out of scope.
    QString pictureFile(const QString& name) {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(2048, 'p'));
        return path;
    }
};

TEST_F(MediaBankTest, LoadsTheBankInTheServersOrder) {
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    MediaBankNotifier& bank = bankOf(*anna);
    ASSERT_TRUE(waitFor([&] { return loaded(*anna); }));
    EXPECT_EQ(idsOf(bank), (QStringList{"mb-seed-1", "mb-seed-2", "mb-seed-3", "mb-seed-4",
                                        "mb-seed-5", "mb-seed-6"}));
    EXPECT_FALSE(bank.current().error.has_value());
    const MediaBankItem video = bank.current().items[1];
    EXPECT_EQ(video.type, "video");
    EXPECT_EQ(video.media.thumbUrl, QString("/api/media/file/video-1_thumb.png"));
    EXPECT_EQ(video.media.durationMs, 65000);
    // One request in all: signing in and reading the bank must not each load the list.
    EXPECT_EQ(listRequests(), 1);
}

TEST_F(MediaBankTest, WhatEachAnswerOfTheListLeaves) {
    struct Case {
        const char* what;
        int status;
        // A QJsonValue rather than an object, because the last case answers with a bare array.
        QJsonValue body;
        QStringList ids;
        std::optional<QString> error;
    };
    QJsonObject noMedia = rawItem("b");
    noMedia.remove("media");
    // The order matters. "A list" leaves a and c in the bank, so the case after it proves that one
    // bad item empties the list: neither the old items nor the good "a" of the same answer stay.
    const Case cases[] = {
        {"no list", 200, QJsonObject{}, {}, std::nullopt},
        {"a null list", 200, QJsonObject{{"items", QJsonValue::Null}}, {}, std::nullopt},
        {"a list",
         200,
         QJsonObject{{"items", QJsonArray{rawItem("a"), rawItem("c")}}},
         {"a", "c"},
         std::nullopt},
        {"one item without media",
         200,
         QJsonObject{{"items", QJsonArray{rawItem("a"), noMedia}}},
         {},
         QString("Something went wrong. Please try again.")},
        {"the server's error",
         500,
         QJsonObject{{"error", "The bank is being moved"}},
         {},
         QString("The bank is being moved")},
        {"not an object",
         200,
         QJsonArray{rawItem("a")},
         {},
         QString("Something went wrong. Please try again.")},
    };
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    MediaBankNotifier& bank = bankOf(*anna);
    ASSERT_TRUE(waitFor([&] { return loaded(*anna); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This sets the answer for the next matching request only, and also serves for status 200
        // with a chosen body. It has to be set anew before each refresh.
        server().control("fail-next", {{"path", "/api/media-bank"},
                                       {"method", "GET"},
                                       {"status", c.status},
                                       {"body", c.body}});
        const int before = listRequests();
        awaitTask(bank.refresh());
        // Exactly one more request, so a failed answer is not retried either.
        EXPECT_EQ(listRequests(), before + 1);
        EXPECT_EQ(idsOf(bank), c.ids);
        EXPECT_EQ(bank.current().error, c.error);
        // A failed refresh still ends in a value: the message sits inside the view state next to
        // the list and does not turn the whole state into an error.
        EXPECT_TRUE(bank.state().hasValue());
    }
}

TEST_F(MediaBankTest, AnUploadOnOneDeviceShowsOnTheOtherAfterOneReload) {
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    auto second = makeClient(otherDir.path());
    ASSERT_TRUE(second->signIn(demo::kAdminEmail));
    MediaBankNotifier& here = bankOf(*anna);
    MediaBankNotifier& there = bankOf(*second);
    ASSERT_TRUE(waitFor([&] { return loaded(*anna) && loaded(*second); }));
    // Taken after both first loads are over, otherwise they would count as reloads.
    const int before = listRequests();
    int heard = 0;
    QObject::connect(&second->socket().onMediaBankChanged(), &SocketEventStream::received,
                     &second->socket(), [&] { ++heard; });

    std::vector<std::pair<MediaUploadPhase, double>> progress;
    const MediaBankItem item = awaitTask(here.uploadFile(
        pictureFile("cat.png"), std::make_shared<ApiCancelToken>(), std::nullopt,
        [&](MediaUploadPhase phase, double f) { progress.emplace_back(phase, f); }));
    EXPECT_EQ(item.media.name, QString("cat.png"));
    EXPECT_EQ(item.type, "image");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front().first, MediaUploadPhase::preparing);
    EXPECT_EQ(progress.back().first, MediaUploadPhase::uploading);
    // This device puts it in front without asking for the list.
    EXPECT_EQ(idsOf(here).value(0), item.id);
    EXPECT_EQ(listRequests(), before);

    // The other hears the change, waits out the debounce and reloads once.
    ASSERT_TRUE(waitFor([&] { return heard == 1; }));
    // The event has arrived but the virtual clock has not moved, so the reload is still waiting.
    EXPECT_FALSE(idsOf(there).contains(item.id));
    // Only the second client's clock moves. The first one's stands still, so no debounced reload
    // of its own can add to the count below.
    second->clock.advance(MediaBankNotifier::kReloadDebounceMs);
    ASSERT_TRUE(waitFor([&] { return idsOf(there).value(0) == item.id; }));
    EXPECT_EQ(listRequests(), before + 1);
    // The item made from the upload's answer and the one read from the reloaded list must compare
    // equal.
    EXPECT_EQ(there.current().items.first(), item);
}

TEST_F(MediaBankTest, ABurstOfChangesReloadsOnceAfterTheLastAndOtherPayloadsNever) {
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    MediaBankNotifier& bank = bankOf(*anna);
    ASSERT_TRUE(waitFor([&] { return loaded(*anna); }));
    const int before = listRequests();
    // A payload that is not an object is dropped by the socket: no timer.
    server().control("emit", {{"event", "mediabank:changed"},
                              {"userId", demo::kAdminId},
                              {"args", QJsonArray{"changed"}}});
    server().control("emit", {{"event", "mediabank:changed"},
                              {"userId", demo::kAdminId},
                              {"args", QJsonArray{QJsonArray{1}}}});
    // 1000 ms is well past the debounce of 400 ms. The real wait that follows runs the event loop,
    // so a request would have time to reach the server.
    anna->clock.advance(1000);
    QTest::qWait(100);
    EXPECT_EQ(listRequests(), before);

    // A list unlike the seeded one, so that the reload can be seen in the ids.
    setBank(demo::kAdminId, QJsonArray{rawItem("fresh")});
    int heard = 0;
    QObject::connect(&anna->socket().onMediaBankChanged(), &SocketEventStream::received,
                     &anna->socket(), [&] { ++heard; });
    for (int i = 0; i < 3; ++i) {
        emitToUser(server(), demo::kAdminId, "mediabank:changed", {{"at", i}});
        // Each event must be in before the clock moves on, or its timer would start at a later
        // virtual time than the sums below assume.
        ASSERT_TRUE(waitFor([&] { return heard == i + 1; }));
        // The events fall at virtual 0, 100 and 200 ms; the clock stays put after the last one.
        anna->clock.advance(i < 2 ? 100 : 0);
    }
    // Now at 200 + 399 = 599 ms. A timer left running from the first event would have fired at
    // 400, one from the second at 500, so silence here shows that each event restarts the wait.
    anna->clock.advance(MediaBankNotifier::kReloadDebounceMs - 1);
    QTest::qWait(100);
    EXPECT_EQ(listRequests(), before);
    // 600 ms, which is 400 after the last event: the one reload is due.
    anna->clock.advance(1);
    ASSERT_TRUE(waitFor([&] { return idsOf(bank) == QStringList{"fresh"}; }));
    // Leaves room for a second reload, which must not come.
    anna->clock.advance(2000);
    QTest::qWait(100);
    EXPECT_EQ(listRequests(), before + 1);
}

TEST_F(MediaBankTest, ABulkDeleteWithOneFailureLeavesTheListAsItWas) {
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    MediaBankNotifier& bank = bankOf(*anna);
    ASSERT_TRUE(waitFor([&] { return loaded(*anna); }));
    const QStringList before = idsOf(bank);
    server().control("fail-next", {{"path", "/api/media-bank/mb-seed-2"},
                                   {"method", "DELETE"},
                                   {"status", 500},
                                   {"body", QJsonObject{{"error", "Disk busy"}}}});
    const ApiError failure =
        awaitFailure<ApiError>(bank.deleteMany({"mb-seed-1", "mb-seed-2", "mb-seed-3"}));
    EXPECT_EQ(apiErrorMessage(failure), "Disk busy");
    // Every request was made; the two that went through are gone on the
    // server, the list here is untouched until the change events reload it.
    for (const char* id : {"mb-seed-1", "mb-seed-2", "mb-seed-3"})
        EXPECT_EQ(requestCount(server(), "DELETE", QString("/api/media-bank/") + id), 1) << id;
    // The virtual clock has not been advanced, so no debounced reload can have changed the list.
    EXPECT_EQ(idsOf(bank), before);

    // An empty selection must end well without sending anything, so all requests are counted here,
    // not just deletions.
    const int requests = int(server().requests().size());
    awaitTask(bank.deleteMany({}));
    EXPECT_EQ(int(server().requests().size()), requests);

    awaitTask(bank.deleteMany({"mb-seed-2", "mb-seed-5"}));
    // mb-seed-1 and mb-seed-3 are already gone on the server but still listed here. That shows a
    // successful bulk delete takes just its own ids out of the local list and does not reload it.
    EXPECT_EQ(idsOf(bank), (QStringList{"mb-seed-1", "mb-seed-3", "mb-seed-4", "mb-seed-6"}));
}

TEST_F(MediaBankTest, AnIdHoldingSlashAndQuestionMarkIsDeletedAlone) {
    const QString odd = "a/b?c=1#d";
    // The neighbours are what a badly encoded path could hit: unescaped, "a/b?c=1#d" would end at
    // the "?" and name the item "a/b". The bank is set before signing in, so the first load
    // already brings these four.
    setBank(demo::kAdminId, QJsonArray{rawItem(odd), rawItem("a"), rawItem("b"), rawItem("a/b")});
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    MediaBankNotifier& bank = bankOf(*anna);
    ASSERT_TRUE(waitFor([&] { return loaded(*anna); }));
    ASSERT_EQ(idsOf(bank).size(), 4);

    awaitTask(bank.deleteItem(odd));
    // The id travels as a single path segment: "/" becomes %2F, "?" %3F, "=" %3D and "#" %23.
    EXPECT_EQ(lastRequest(server(), "DELETE", "/api/media-bank/a%2Fb%3Fc%3D1%23d")
                  .value("method")
                  .toString(),
              "DELETE");
    EXPECT_EQ(idsOf(bank), (QStringList{"a", "b", "a/b"}));
    // The server agrees: only that one went.
    awaitTask(bank.refresh());
    EXPECT_EQ(idsOf(bank), (QStringList{"a", "b", "a/b"}));
    EXPECT_EQ(MediaBankApi::itemPath("x y"), "/api/media-bank/x%20y");
}

TEST_F(MediaBankTest, DeleteAllEmptiesTheBankAndClearsAnError) {
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    MediaBankNotifier& bank = bankOf(*anna);
    ASSERT_TRUE(waitFor([&] { return loaded(*anna); }));
    server().control("fail-next",
                     {{"path", "/api/media-bank"}, {"method", "GET"}, {"status", 503}});
    awaitTask(bank.refresh());
    ASSERT_TRUE(bank.current().error.has_value());
    // A failing deletion leaves the state as it was.
    server().control("fail-next",
                     {{"path", "/api/media-bank"}, {"method", "DELETE"}, {"status", 500}});
    awaitFailure<ApiError>(bank.deleteAll());
    EXPECT_TRUE(bank.current().error.has_value());
    awaitTask(bank.deleteAll());
    // Equal to a fresh view state, so the error left by the failed refresh is gone along with the
    // items.
    EXPECT_EQ(bank.current(), MediaBankViewState{});
    // The one-time failures are used up, so this answer is the server's real list and confirms the
    // deletion there.
    awaitTask(bank.refresh());
    EXPECT_TRUE(idsOf(bank).isEmpty());
}

TEST_F(MediaBankTest, TheNextAccountSeesOnlyItsOwnBank) {
    setBank(demo::kBenceId, QJsonArray{rawItem("bence-1")});
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    MediaBankNotifier& bank = bankOf(*anna);
    ASSERT_TRUE(waitFor([&] { return loaded(*anna); }));
    ASSERT_EQ(idsOf(bank).size(), 6);

    // Anna's answer still on its way when she signs out never shows.
    server().control("delay-next", {{"path", "/api/media-bank"}, {"ms", 600}});
    fireAndForget(bank.refresh(), "test refresh");
    // Lets the request go out, so that the logout falls within the 600 ms its answer is held back.
    QTest::qWait(100);
    awaitTask(anna->session().logout());
    EXPECT_TRUE(bank.state().hasValue());
    // The same notifier lives on across the logout, emptied but not in a loading or failed state.
    EXPECT_TRUE(idsOf(bank).isEmpty());

    awaitTask(anna->session().login(demo::kBenceEmail, demo::kPassword));
    ASSERT_TRUE(waitFor([&] { return idsOf(bank) == QStringList{"bence-1"}; }));
    // Longer than the 600 ms delay, so the first account's late answer has had its time to arrive
    // and must not replace the new list.
    QTest::qWait(800);
    EXPECT_EQ(idsOf(bank), QStringList{"bence-1"});
}

TEST(MediaBankDays, RunsOfTheSameLocalDayInListOrder) {
    const QTimeZone utc(0);
    const QDate a(2026, 12, 10), b(2026, 12, 9);
    const auto at = [&](QDate day, int hour) { return QDateTime(day, QTime(hour, 0), utc); };
    // Days a, a, b, a. The last item shares its day with the first two but is not next to them, so
    // it opens a third group instead of joining the first.
    const QList<MediaBankItem> items{bankItem("1", at(a, 10)), bankItem("2", at(a, 9)),
                                     bankItem("3", at(b, 20)), bankItem("4", at(a, 8))};
    const QList<MediaBankDayGroup> groups = groupBankMediaByDay(items, utc);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].day, a);
    EXPECT_EQ(groups[0].items.size(), 2);
    EXPECT_EQ(groups[0].startIndex, 0);
    EXPECT_EQ(groups[1].day, b);
    // startIndex is the place of the group's first item in the flat list: two items come before
    // this group, three before the next.
    EXPECT_EQ(groups[1].startIndex, 2);
    EXPECT_EQ(groups[2].day, a);
    EXPECT_EQ(groups[2].startIndex, 3);
    // No items give no groups, not one empty group.
    EXPECT_TRUE(groupBankMediaByDay({}, utc).isEmpty());
    // 23:30 UTC is already the next day east of UTC.
    const QTimeZone budapest("Europe/Budapest");
    // In December Budapest is one hour ahead, so 23:30 on the 10th is 00:30 on the 11th there.
    const QList<MediaBankDayGroup> east =
        groupBankMediaByDay({bankItem("late", QDateTime(a, QTime(23, 30), utc))}, budapest);
    ASSERT_EQ(east.size(), 1);
    EXPECT_EQ(east[0].day, a.addDays(1));
}
