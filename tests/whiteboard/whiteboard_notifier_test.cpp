// The board's notifier with two signed-in clients against the dev server:
// the snapshot, every command and the events they bring back to both, the
// live-stroke throttle on the virtual clock, overlapping loads, and events
// the server should never send.

#include "chat_client_fixture.h"
#include "core/base/async.h"
#include "core/whiteboard/whiteboard_controller.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs two clients, Anna and Bence, through the notifier and compares what they see after
// commands, server events and loads. A command goes to the server, which answers the sender and
// sends an event to both; the tests wait for the event's effect in the state, since the answer
// alone does not change the board. Seeds set the server's board without telling the clients, so
// they show only after a load. To prove that something was ignored, a test sends a recognisable
// event after it and waits for that one.
QJsonObject strokeJson(const QString& id, const QString& userId, const QString& tool = "pen") {
    return {{"id", id},
            {"userId", userId},
            {"points",
             QJsonArray{QJsonObject{{"x", 0.1}, {"y", 0.1}}, QJsonObject{{"x", 0.9}, {"y", 0.9}}}},
            {"color", "#2196F3"},
            {"width", 6},
            {"tool", tool}};
}

// An empty createdAt leaves the key out altogether, which makes the layer an undated one.
QJsonObject layerJson(const QString& id, const QString& userId, const QString& createdAt) {
    QJsonObject o{{"id", id},      {"userId", userId}, {"mediaUrl", "/api/media/files/" + id},
                  {"x", 0.1},      {"y", 0.2},         {"width", 0.5},
                  {"height", 0.25}};
    if (!createdAt.isEmpty()) o.insert("createdAt", createdAt);
    return o;
}

// Three points, so it can be committed as it is; its first two serve as an earlier stage of the
// same live stroke.
const QVector<BoardPoint> kLine{{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}};

class WhiteboardNotifierTest : public DevServerTest {
protected:
    // The error hook is in place before the clients exist, so errors during sign-in are collected
    // too.
    void SetUp() override {
        DevServerTest::SetUp();
        previousHook = setUncaughtErrorHook([this](const QString& where, const QString& error) {
            uncaught << where + ": " + error;
        });
        anna = std::make_unique<ChatClient>(dir.path() + "/anna", server().baseUrl());
        bence = std::make_unique<ChatClient>(dir.path() + "/bence", server().baseUrl());
        ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
        ASSERT_TRUE(bence->signIn(demo::kBenceEmail));
    }
    void TearDown() override {
        bence.reset();
        anna.reset();
        // Restored last: the hook writes to this fixture, and the clients could still report
        // errors while they are taken down.
        setUncaughtErrorHook(previousHook);
    }
    // The notifier is made by its first read, and that starts its first load. Seed the server
    // before this call if the first load is to see the seed.
    WhiteboardNotifier& board(ChatClient& c) { return c.container.read(whiteboardProvider); }
    // The notifier made and its first load over.
    WhiteboardNotifier& loaded(ChatClient& c) {
        WhiteboardNotifier& n = board(c);
        // A new state begins with loading set, so this cannot pass before the load has run.
        EXPECT_TRUE(waitFor([&] { return !n.state().loading; }));
        return n;
    }
    // Sends an event from the server itself, so the payload may be one that no client would
    // produce.
    void emitToAll(const QString& event, const QJsonObject& payload) {
        server().control("emit", {{"event", event}, {"payload", payload}});
    }
    // Counts what both clients sent together and does not wait.
    int sentCount(const QString& event) {
        int n = 0;
        for (const auto& e : server().socketEvents())
            if (e.toObject().value("event").toString() == event) ++n;
        return n;
    }

    QTemporaryDir dir;
    std::unique_ptr<ChatClient> anna;
    std::unique_ptr<ChatClient> bence;
    UncaughtErrorHook previousHook;
    // What the hook collected, as "where: error".
    QStringList uncaught;
};

TEST_F(WhiteboardNotifierTest, TheSnapshotIsAppliedWithLayersInTimeOrder) {
    // Seeded before Anna's notifier is first read, so the very first load brings it.
    server().control(
        "whiteboard-seed",
        {{"strokes",
          QJsonArray{strokeJson("s1", demo::kAdminId), strokeJson("s2", demo::kBenceId)}},
         {"images", QJsonArray{layerJson("late", demo::kAdminId, "2026-12-02T00:00:00Z"),
                               layerJson("undated", demo::kBenceId, ""),
                               layerJson("early", demo::kAdminId, "2026-12-01T00:00:00Z")}},
         {"referenceViewport",
          QJsonObject{{"width", 1280}, {"height", 720}, {"sourceUserId", "u-anna"}}},
         {"archive", QJsonObject{{"strokes", QJsonArray{}},
                                 {"images", QJsonArray{}},
                                 {"archivedAt", "2026-12-03T10:00:00.000Z"}}}});
    const BoardViewState& s = loaded(*anna).state();
    ASSERT_EQ(s.strokes.size(), 2);
    EXPECT_EQ(s.strokes.at(0).id, "s1");
    EXPECT_EQ(s.strokes.at(1).color.rgb(), QColor(0x21, 0x96, 0xF3).rgb());
    ASSERT_EQ(s.images.size(), 3);
    // The seed's order was late, undated, early. A layer without a time goes first and the rest
    // follow by time.
    EXPECT_EQ(s.images.at(0).id, "undated");
    EXPECT_EQ(s.images.at(2).id, "late");
    EXPECT_EQ(s.referenceViewport.width, 1280);
    EXPECT_EQ(s.referenceViewport.sourceUserId, "u-anna");
    // Both lists in the archive are empty, and it still counts as available.
    EXPECT_TRUE(s.archiveAvailable);
    ASSERT_TRUE(s.archivedAt);
    EXPECT_FALSE(s.syncError);
}

TEST_F(WhiteboardNotifierTest, ACommittedStrokeReachesBothAndUndoTakesTheSendersLast) {
    WhiteboardNotifier& a = loaded(*anna);
    WhiteboardNotifier& b = loaded(*bence);
    // Awaiting one commit before the next fixes the order: Anna's stroke is first on both boards
    // and Bence's second.
    awaitTask(a.commitStroke(QColor(0xE5, 0x39, 0x35), kLine, BoardTool::pen, 4));
    // The notifier sends colour and width as given. White and the doubled width of an eraser are
    // the caller's business, so 20 goes in and 20 comes out.
    awaitTask(b.commitStroke(QColor(Qt::white), kLine, BoardTool::eraser, 20));
    ASSERT_TRUE(
        waitFor([&] { return a.state().strokes.size() == 2 && b.state().strokes.size() == 2; }));
    // Both clients sent a stroke, so Bence's is picked by user. An empty object comes back when
    // there is none, and the checks below then fail.
    const QJsonObject sent = [&] {
        for (const auto& e : server().socketEvents())
            if (e.toObject().value("event") == "whiteboard:stroke" &&
                e.toObject().value("userId") == demo::kBenceId)
                return e.toObject().value("payload").toObject();
        return QJsonObject();
    }();
    EXPECT_EQ(sent.value("tool").toString(), "eraser");
    EXPECT_EQ(sent.value("color").toString(), "#FFFFFF");
    EXPECT_EQ(sent.value("width").toDouble(), 20);
    EXPECT_EQ(sent.value("points").toArray().size(), 3);
    EXPECT_EQ(a.state().strokes.at(0).userId, demo::kAdminId);
    EXPECT_EQ(b.state().strokes.at(1).tool, BoardTool::eraser);

    // Bence's stroke is the newest on the board, but undo goes by sender and takes Anna's.
    awaitTask(a.undo());
    ASSERT_TRUE(waitFor([&] { return b.state().strokes.size() == 1; }));
    EXPECT_EQ(b.state().strokes.at(0).userId, demo::kBenceId);
    // Nothing of Anna's is left to undo: the server refuses and nothing changes.
    awaitFailure<SocketAckRefusedError>(a.undo());
    EXPECT_EQ(a.state().strokes.size(), 1);
}

TEST_F(WhiteboardNotifierTest, AStrokeOfOnePointIsNotSent) {
    WhiteboardNotifier& a = loaded(*anna);
    // The task ends without an error: too short a stroke is dropped quietly, before anything is
    // sent.
    awaitTask(a.commitStroke(QColor(Qt::red), {{0.5, 0.5}}, BoardTool::pen, 4));
    EXPECT_EQ(sentCount("whiteboard:stroke"), 0);
}

TEST_F(WhiteboardNotifierTest, LiveStrokesOfOneAuthorAreTakenAtMostEvery30Ms) {
    WhiteboardNotifier& a = loaded(*anna);
    WhiteboardNotifier& b = loaded(*bence);
    // Only Anna's clock is advanced in this test, never Bence's, so the limit examined is that of
    // the receiver.
    b.emitLiveStroke(QColor(Qt::blue), kLine.mid(0, 2), BoardTool::pen, 5);
    ASSERT_TRUE(waitFor([&] { return findLiveStroke(a.state().liveStrokes, demo::kBenceId); }));
    EXPECT_EQ(findLiveStroke(a.state().liveStrokes, demo::kBenceId)->points.size(), 2);

    // 20 ms after the accepted copy is too soon, so the three-point copy must be dropped.
    anna->clock.advance(20);
    b.emitLiveStroke(QColor(Qt::blue), kLine, BoardTool::pen, 5);
    // A later event proves the dropped one has been handled by then.
    emitToAll("whiteboard:stroke:live", {{"userId", "u-csilla"}, {"points", QJsonArray{}}});
    // The other author gets in at the same moment, so the limit is kept per author.
    ASSERT_TRUE(waitFor([&] { return a.state().liveStrokes.size() == 2; }));
    EXPECT_EQ(findLiveStroke(a.state().liveStrokes, demo::kBenceId)->points.size(), 2);

    // Now 20 + 10 = 30 ms have passed since the accepted copy. The dropped one did not start the
    // count again, or this would be only 10 ms.
    anna->clock.advance(10);
    b.emitLiveStroke(QColor(Qt::blue), kLine, BoardTool::pen, 5);
    ASSERT_TRUE(waitFor(
        [&] { return findLiveStroke(a.state().liveStrokes, demo::kBenceId)->points.size() == 3; }));
    // The author keeps its place in the order.
    EXPECT_EQ(a.state().liveStrokes.at(0).first, demo::kBenceId);

    // The committed stroke replaces the live one.
    awaitTask(b.commitStroke(QColor(Qt::blue), kLine, BoardTool::pen, 5));
    ASSERT_TRUE(waitFor([&] { return a.state().strokes.size() == 1; }));
    EXPECT_FALSE(findLiveStroke(a.state().liveStrokes, demo::kBenceId));
    // Only the author of the committed stroke loses the live one.
    EXPECT_TRUE(findLiveStroke(a.state().liveStrokes, "u-csilla"));
}

TEST_F(WhiteboardNotifierTest, ClearBlankAndRestoreActOnBoth) {
    WhiteboardNotifier& a = loaded(*anna);
    WhiteboardNotifier& b = loaded(*bence);
    awaitTask(a.commitStroke(QColor(Qt::red), kLine, BoardTool::pen, 4));
    awaitTask(b.commitStroke(QColor(Qt::red), kLine, BoardTool::pen, 4));
    // The numbers are x, y, width and height as shares of the board.
    awaitTask(a.addImage("/api/media/files/x", std::nullopt, 0, 0, 0.5, 0.5));
    ASSERT_TRUE(
        waitFor([&] { return b.state().strokes.size() == 2 && b.state().images.size() == 1; }));

    // Takes Anna's stroke and her image, leaving one stroke of two and no images.
    awaitTask(a.clearMine());
    ASSERT_TRUE(
        waitFor([&] { return b.state().strokes.size() == 1 && b.state().images.isEmpty(); }));
    EXPECT_EQ(b.state().strokes.at(0).userId, demo::kBenceId);

    awaitTask(a.blankBoard());
    ASSERT_TRUE(waitFor([&] { return b.state().archiveAvailable; }));
    EXPECT_TRUE(b.state().strokes.isEmpty());
    EXPECT_TRUE(b.state().archivedAt);

    // Bence restores what Anna blanked: the archive is not tied to the user who made it.
    awaitTask(b.restoreBoard());
    ASSERT_TRUE(waitFor([&] { return !a.state().archiveAvailable; }));
    // Back is the one stroke that was there when the board was blanked, not those cleared before
    // it.
    EXPECT_EQ(a.state().strokes.size(), 1);
    // A restore uses up the archive, so the second one is refused.
    awaitFailure<SocketAckRefusedError>(a.restoreBoard());

    awaitTask(b.clearAll());
    ASSERT_TRUE(waitFor([&] { return a.state().strokes.isEmpty(); }));
}

TEST_F(WhiteboardNotifierTest, AnImageLayerComesBackOnlyByItsEvent) {
    WhiteboardNotifier& a = loaded(*anna);
    // The layer returned here is read from the server's answer. x lies left of the board and the
    // width exceeds it, and x must come back unclamped.
    const BoardImageLayer layer = awaitTask(a.addImage(
        "/api/media/files/pic", QStringLiteral("/api/media/files/pic-t"), -0.2, 0.1, 1.5, 0.4));
    EXPECT_EQ(layer.x, -0.2);
    EXPECT_EQ(layer.thumbUrl, "/api/media/files/pic-t");
    ASSERT_TRUE(waitFor([&] { return a.state().images.size() == 1; }));
    // The event and the answer describe the same layer, so it is on the board once.
    EXPECT_EQ(a.state().images.at(0).id, layer.id);

    // An answer that says ok but holds no layer is not a success: there is nothing to return, so
    // the call fails as an unreadable record.
    server().control("ack-next",
                     {{"event", "whiteboard:image:add"}, {"ack", QJsonObject{{"ok", true}}}});
    awaitFailure<RecordParseError>(a.addImage("/api/media/files/p2", std::nullopt, 0, 0, 1, 1));
}

TEST_F(WhiteboardNotifierTest, EventsTheServerShouldNotSendChangeNothing) {
    WhiteboardNotifier& a = loaded(*anna);
    server().control("whiteboard-seed",
                     {{"strokes", QJsonArray{strokeJson("s1", demo::kBenceId)}},
                      {"images", QJsonArray{layerJson("i1", demo::kBenceId, "")}}});
    // The first load was over before the seed, so a second one has to fetch it.
    awaitTask(a.load());
    // With a stroke, an image and a live stroke present, a wrongly applied clear, undo or removal
    // would show.
    emitToAll("whiteboard:stroke:live", {{"userId", demo::kBenceId}, {"points", QJsonArray{}}});
    ASSERT_TRUE(waitFor([&] { return a.state().liveStrokes.size() == 1; }));

    // Counts notifications, so even a change that leaves the same content would be noticed.
    int changes = 0;
    QObject context;
    a.listen(&context, [&](const BoardViewState&, const BoardViewState&) { ++changes; });
    // In order: an image already on the board, an update for an unknown image, "mine" without a
    // user, an unknown scope, a viewport without height, live strokes with no user and with an
    // empty one, undo and removal without an id, and a stroke that has nothing but an id.
    const std::pair<const char*, QJsonObject> ignored[] = {
        {"whiteboard:image:added", layerJson("i1", demo::kBenceId, "")},
        {"whiteboard:image:updated", layerJson("unknown", demo::kBenceId, "")},
        {"whiteboard:clear", {{"scope", "mine"}}},
        {"whiteboard:clear", {{"scope", "some"}, {"userId", demo::kBenceId}}},
        {"whiteboard:viewport", {{"width", 1024}}},
        {"whiteboard:stroke:live", {{"points", QJsonArray{}}}},
        {"whiteboard:stroke:live", {{"userId", ""}}},
        {"whiteboard:undo", {}},
        {"whiteboard:image:removed", {}},
        {"whiteboard:stroke", {{"id", "broken"}}},
    };
    for (const auto& [event, payload] : ignored) emitToAll(event, payload);
    // A marker after them: when it is in, every event before it was handled.
    emitToAll("whiteboard:viewport", {{"width", 800}, {"height", 600}});
    ASSERT_TRUE(waitFor([&] { return a.state().referenceViewport.width == 800; }));
    // The marker's change alone.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(a.state().strokes.size(), 1);
    EXPECT_EQ(a.state().images.size(), 1);
    EXPECT_EQ(a.state().liveStrokes.size(), 1);
    // Only the unreadable stroke is reported as an error; the others are passed over in silence.
    ASSERT_EQ(uncaught.size(), 1);
    EXPECT_TRUE(uncaught.at(0).contains("whiteboard:stroke")) << uncaught.at(0).toStdString();

    // A known stroke id again: only the author's live stroke goes.
    emitToAll("whiteboard:stroke", strokeJson("s1", demo::kBenceId));
    ASSERT_TRUE(waitFor([&] { return a.state().liveStrokes.empty(); }));
    // The repeated id was not added a second time.
    EXPECT_EQ(a.state().strokes.size(), 1);
    // "mine" with a user takes their layers too, and keeps live strokes.
    anna->clock.advance(30);
    emitToAll("whiteboard:stroke:live", {{"userId", demo::kBenceId}, {"points", QJsonArray{}}});
    ASSERT_TRUE(waitFor([&] { return a.state().liveStrokes.size() == 1; }));
    emitToAll("whiteboard:clear", {{"scope", "mine"}, {"userId", demo::kBenceId}});
    ASSERT_TRUE(waitFor([&] { return a.state().strokes.isEmpty(); }));
    EXPECT_TRUE(a.state().images.isEmpty());
    EXPECT_EQ(a.state().liveStrokes.size(), 1);
}

TEST_F(WhiteboardNotifierTest, BlankWithoutATimeUsesTheLocalClock) {
    WhiteboardNotifier& a = loaded(*anna);
    emitToAll("whiteboard:blank", {});
    ASSERT_TRUE(waitFor([&] { return a.state().archiveAvailable; }));
    // The virtual clock stands still unless advanced, so the times can be compared exactly.
    EXPECT_EQ(a.state().archivedAt, anna->clock.now());
    emitToAll("whiteboard:blank", {{"archivedAt", "not a date"}});
    // When this viewport is in, the blank event before it has been handled.
    emitToAll("whiteboard:viewport", {{"width", 500}, {"height", 500}});
    ASSERT_TRUE(waitFor([&] { return a.state().referenceViewport.width == 500; }));
    EXPECT_EQ(a.state().archivedAt, anna->clock.now());
}

TEST_F(WhiteboardNotifierTest, OfOverlappingLoadsOnlyTheNewestStartedApplies) {
    WhiteboardNotifier& a = loaded(*anna);
    server().control("whiteboard-seed",
                     {{"strokes", QJsonArray{strokeJson("old", demo::kAdminId)}}});
    server().control("delay-next", {{"path", "/api/whiteboard"}, {"ms", 1500}});
    // Started but not awaited, so the two loads overlap. The delay set above applies to this
    // request only.
    auto older = a.load(true);
    // Let the older request reach the server before the board changes.
    ASSERT_TRUE(waitFor([&] { return requestCount(server(), "GET", "/api/whiteboard") >= 2; }));
    server().control("whiteboard-seed",
                     {{"strokes", QJsonArray{strokeJson("new", demo::kAdminId)}}});
    // The newer load finishes while the older answer is still held back.
    awaitTask(a.load(true));
    ASSERT_EQ(a.state().strokes.size(), 1);
    EXPECT_EQ(a.state().strokes.at(0).id, "new");
    // The overtaken load ends normally, but its answer must be thrown away: applied now, it would
    // bring "old" back.
    awaitTask(std::move(older));
    ASSERT_EQ(a.state().strokes.size(), 1);
    EXPECT_EQ(a.state().strokes.at(0).id, "new");
}

TEST_F(WhiteboardNotifierTest, AFailedLoadKeepsTheBoardAndSaysWhy) {
    WhiteboardNotifier& a = loaded(*anna);
    server().control("whiteboard-seed",
                     {{"strokes", QJsonArray{strokeJson("s1", demo::kAdminId)}}});
    awaitTask(a.load());
    // A status of 200 is not enough: a body that is a list instead of an object counts as a failed
    // load.
    server().control("fail-next",
                     {{"path", "/api/whiteboard"}, {"status", 200}, {"body", QJsonArray{}}});
    // A load does not throw on failure. The task ends as usual, and the reason is left in
    // syncError.
    awaitTask(a.load());
    EXPECT_FALSE(a.state().loading);
    ASSERT_TRUE(a.state().syncError);
    EXPECT_FALSE(a.state().syncError->isEmpty());
    EXPECT_EQ(a.state().strokes.size(), 1);

    server().control("fail-next", {{"path", "/api/whiteboard"}, {"status", 503}});
    awaitTask(a.load(true));
    EXPECT_TRUE(a.state().syncError);
    // fail-next covers a single request, so this load succeeds and takes the error away.
    awaitTask(a.load(true));
    EXPECT_FALSE(a.state().syncError);
    // Without a reference viewport the snapshot brings back the default.
    EXPECT_EQ(a.state().referenceViewport, BoardViewport{});
}

TEST_F(WhiteboardNotifierTest, JoinAndLeaveFollowTheAcknowledgedJoin) {
    WhiteboardNotifier& a = loaded(*anna);
    // Leaving without having joined must send nothing; the count of one leave further down covers
    // this call too.
    a.leave();
    awaitTask(a.join(QSizeF(1000, 700)));
    EXPECT_TRUE(a.joined());
    // The first joiner's window is the reference for everybody.
    EXPECT_EQ(a.state().referenceViewport.width, 1000);
    WhiteboardNotifier& b = loaded(*bence);
    // Anna's 700 differs from the default height, so Bence's board must have learned it from the
    // server.
    ASSERT_TRUE(waitFor([&] { return b.state().referenceViewport.height == 700; }));
    a.leave();
    // The second leave in a row finds nothing to leave and is not sent.
    a.leave();
    ASSERT_TRUE(waitFor([&] { return sentCount("whiteboard:leave") == 1; }));
    EXPECT_EQ(sentCount("whiteboard:join"), 1);

    // Not connected: nothing is sent yet and the earlier leave stands...
    anna->socket().disconnect();
    // Joining while offline neither fails nor waits for the connection. The wish is kept and
    // joined() stays false.
    awaitTask(a.join(QSizeF(1000, 700)));
    EXPECT_FALSE(a.joined());
    EXPECT_EQ(sentCount("whiteboard:join"), 1);
    // ...the join goes out once the connection is there (a board opened
    // right after sign-in, before the socket is up).
    anna->socket().connect(anna->api().accessToken().value_or(QString()));
    ASSERT_TRUE(waitFor([&] { return a.joined(); }));
    EXPECT_EQ(sentCount("whiteboard:join"), 2);

    // A board left before the connection came back does not join.
    anna->socket().disconnect();
    awaitTask(a.join(QSizeF(1000, 700)));
    // Leaving also drops the wish to join that was kept for the next connection.
    a.leave();
    anna->socket().connect(anna->api().accessToken().value_or(QString()));
    ASSERT_TRUE(waitFor([&] { return anna->socket().isConnected(); }));
    // Waiting for the load after the reconnect gives a wrongly kept join time to go out before the
    // count is checked.
    ASSERT_TRUE(waitFor([&] { return !a.state().loading; }));
    EXPECT_FALSE(a.joined());
    EXPECT_EQ(sentCount("whiteboard:join"), 2);
}

TEST_F(WhiteboardNotifierTest, AReconnectReloadsWithoutANewJoin) {
    WhiteboardNotifier& a = loaded(*anna);
    awaitTask(a.join(QSizeF(800, 600)));
    server().control("clear-requests");
    // No event announces the seed, so s9 can only appear through a reload.
    server().control("whiteboard-seed",
                     {{"strokes", QJsonArray{strokeJson("s9", demo::kBenceId)}}});
    server().control("drop-sockets");
    auto& connected = anna->container.read(socketConnectedProvider);
    // Connecting again makes sense only once the client has noticed the drop.
    ASSERT_TRUE(waitFor([&] { return !connected.state(); }));
    // What the session's reconnect loop does once the server is back.
    anna->socket().connect(anna->api().accessToken().value_or(QString()));
    ASSERT_TRUE(waitFor([&] { return a.state().strokes.size() == 1; }));
    // A drop the board did not ask for leaves it joined, and the server has logged no second join.
    EXPECT_TRUE(a.joined());
    EXPECT_EQ(sentCount("whiteboard:join"), 1);
}

TEST_F(WhiteboardNotifierTest, ACommandWithoutAnAnswerFailsAndChangesNothing) {
    WhiteboardNotifier& a = loaded(*anna);
    SocketService::Limits limits = anna->socket().limits();
    // Only the timeout is changed, to keep the wait for the missing answer short; the other limits
    // stay.
    limits.ackTimeout = std::chrono::milliseconds(300);
    anna->socket().setLimits(limits);
    server().control("withhold-ack", {{"event", "whiteboard:stroke"}});
    awaitFailure<SocketAckTimeoutError>(a.commitStroke(QColor(Qt::red), kLine, BoardTool::pen, 4));
    // The server did store it; the board learns so by the event, not by the answer.
    ASSERT_TRUE(waitFor([&] { return a.state().strokes.size() == 1; }));
}

}  // namespace
