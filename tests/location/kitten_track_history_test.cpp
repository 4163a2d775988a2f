// The track history against the dev server's household: the window sent,
// two requests in flight at most, one retry after a time-out and none after
// a refusal, the newest load winning, unreadable and empty answers, the
// chips, and pet ids that need encoding in the path.
#include "core/location/kitten_track_history.h"
#include "chat_client_fixture.h"
#include "core/prefs/kitten_tracking_prefs.h"
#include "screens/location/kitten_history_screen.h"

#include <QUrlQuery>

namespace {

using namespace std::chrono_literals;

class KittenHistoryTest : public DevServerTest {
protected:
    // Each test has its own folder for the client's data, removed together with the fixture.
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<KittenHistoryScreenModel> screen;

    void SetUp() override {
        DevServerTest::SetUp();
        // Clears the preloaded tracking state, so that no cats from an earlier test are there
        // before the server answers.
        setPreloadedKittenTrackingCache(std::nullopt);
        client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
    }
    void TearDown() override {
        // The screen model is built on the client's container, so it has to go before the client
        // does.
        screen.reset();
        client.reset();
    }
    // One cat, Mici, with a position.
    static QJsonObject onlyMici() {
        QJsonObject mici{{"id", "pet-mici"},
                         {"trackerId", "TRK-MICI"},
                         {"name", "Mici"},
                         {"lat", 47.5},
                         {"lng", 19.0}};
        return QJsonObject{{"pets", QJsonArray{mici}}};
    }
    // A failed ASSERT in a helper marks the test as failed but returns from the helper alone; the
    // test itself runs on.
    void tractive(const QJsonObject& body) {
        ASSERT_TRUE(server().control("tractive", body).value("ok").toBool());
    }
    // A straight line north in steps of 0.0001 degrees: walk(47.60, 6) runs from 47.60 to 47.6005.
    // The start and the number of points tell one track from another.
    static QJsonArray walk(double lat, int points) {
        QJsonArray out;
        for (int i = 0; i < points; ++i)
            out.append(QJsonObject{{"lat", lat + i * 0.0001}, {"lng", 19.0779}});
        return out;
    }
    // A short receive limit only where a time-out is the point: elsewhere an
    // answer held back on purpose, with the machine busy, would run past it,
    // be retried on the test clock that nobody moves, and never land.
    KittenTrackHistory& open(
        std::chrono::milliseconds receiveLimit = KittenTrackHistory::kReceiveTimeout) {
        EXPECT_TRUE(client->signIn(demo::kAdminEmail));
        auto& tracking = client->useRealKittenTracking();
        // The history asks for the cats that tracking knows, so the list must have arrived and no
        // refresh may still be changing it.
        EXPECT_TRUE(
            waitFor([&] { return tracking.state().loaded && !tracking.state().refreshing; }));
        // Drops what signing in and tracking have sent, so the counts start with the history's own
        // requests.
        server().control("clear-requests");
        screen = std::make_unique<KittenHistoryScreenModel>(client->container);
        // Set before start(), so that the first load already runs under this limit.
        screen->history().setReceiveTimeout(receiveLimit);
        screen->start();
        return screen->history();
    }
    QJsonArray historyRequests(const QString& petPath = {}) {
        QJsonArray out;
        for (const auto& r : server().requests()) {
            const QString path = r.toObject().value("path").toString();
            // The vitals have paths that end in the same word and are not track requests, so they
            // are left out of the counts.
            if (!path.endsWith("/history") || path.contains("/vitals/")) continue;
            if (!petPath.isEmpty() && path != "/api/tractive/pets/" + petPath + "/history")
                continue;
            out.append(r);
        }
        return out;
    }
    // The ids come in the order of the tracks, which the tests compare as well.
    static QStringList ids(const KittenTrackHistory& h) {
        QStringList out;
        for (const auto& [id, points] : h.tracks()) out.append(id);
        return out;
    }
    bool settled(const KittenTrackHistory& h) {
        // Not loading is also true before the load has begun, so at least one request must have
        // been seen too.
        return waitFor([&] { return !h.loading() && !historyRequests().isEmpty(); });
    }
};

}  // namespace

TEST_F(KittenHistoryTest, EveryCatIsFetchedForOneWindowTwoAtATime) {
    tractive({{"tracks", QJsonObject{{"pet-cirmi", walk(47.51, 5)}, {"pet-bogyo", QJsonArray{}}}}});
    // Holding each answer for 300 ms makes the requests overlap. With instant answers the highest
    // number in flight could stay at 1 and prove nothing about the limit.
    for (const char* pet : {"pet-mici", "pet-cirmi", "pet-bogyo"})
        server().control("delay-next", {{"path", QString("/api/tractive/pets/%1/history").arg(pet)},
                                        {"ms", 300}});
    KittenTrackHistory& history = open();
    ASSERT_TRUE(settled(history));
    ASSERT_TRUE(waitFor([&] { return historyRequests().size() == 3; }));

    EXPECT_EQ(history.selectedPetIds(), (QStringList{"pet-mici", "pet-cirmi", "pet-bogyo"}));
    EXPECT_EQ(ids(history), (QStringList{"pet-mici", "pet-cirmi"}))
        << "an empty track draws nothing";
    // An empty answer is not kept, so choosing this cat again later asks the server again.
    EXPECT_FALSE(history.isCached("pet-bogyo"));
    // Two cats have something to draw, so one empty track does not bring up a card.
    EXPECT_EQ(screen->card(), "");
    const QJsonObject inFlight =
        server().get("/api/test/max-in-flight?prefix=/api/tractive/pets/pet-");
    // Three cats are waiting at the start, so the third request goes out only after one of the
    // first two is done.
    EXPECT_EQ(inFlight.value("max").toInt(), 2);

    // One window: "from" 24 h before "to", both UTC with milliseconds.
    QSet<QString> windows;
    for (const auto& r : historyRequests()) {
        const QUrlQuery q(r.toObject().value("query").toString());
        // The colons of the time may be percent-encoded in the query, so the value is decoded
        // fully before it is matched.
        const QString from = q.queryItemValue("from", QUrl::FullyDecoded);
        const QString to = q.queryItemValue("to", QUrl::FullyDecoded);
        EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)")
                        .match(from)
                        .hasMatch())
            << from.toStdString();
        EXPECT_EQ(QDateTime::fromString(from, Qt::ISODateWithMs)
                      .secsTo(QDateTime::fromString(to, Qt::ISODateWithMs)),
                  24 * 3600);
        windows.insert(from + to);
    }
    // Three requests leave one entry in the set: the third, sent later, carries the same times to
    // the millisecond and does not take a new "now".
    EXPECT_EQ(windows.size(), 1);
}

TEST_F(KittenHistoryTest, ATimeOutIsRetriedOnceTwoSecondsLaterAndARefusalNever) {
    struct Case {
        const char* what;
        const char* control;
        QJsonObject extra;
        int requests;
    };
    // The refusal first: two time-outs in a row put the session in its
    // degraded state, where the client holds requests back.
    const Case cases[] = {
        {"a refusal", "fail-next", {{"status", 500}}, 1},
        {"time-outs", "delay-next", {{"ms", 1500}, {"count", 2}}, 2},
    };
    tractive(onlyMici());
    KittenTrackHistory* history = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject body = c.extra;
        body["path"] = "/api/tractive/pets/pet-mici/history";
        // The fault is set up before the load begins, because opening the screen or retrying sends
        // the request straight away.
        server().control(c.control, body);
        if (!history) {
            history = &open(400ms);
        } else {
            // From the second case on, the same screen tries again, so the earlier requests are
            // cleared to keep the counts per case.
            server().control("clear-requests");
            screen->retry();
        }
        ASSERT_TRUE(waitFor([&] { return historyRequests().size() == 1; }));
        if (c.requests == 2) {
            // The first attempt times out; the second waits 2 s on the clock.
            QTest::qWait(700);
            // The real wait of 700 ms outlasts the 400 ms limit, so the time-out has happened and
            // the retry now hangs on the test clock. At 1900 ms nothing may be sent; the next 100
            // ms complete the 2 s.
            client->clock.advance(1900);
            FakeClock::settle();
            EXPECT_EQ(historyRequests().size(), 1);
            client->clock.advance(100);
            ASSERT_TRUE(waitFor([&] { return historyRequests().size() == 2; }));
        }
        ASSERT_TRUE(waitFor([&] { return !history->loading(); }));
        QTest::qWait(200);
        // The short wait before this gives an unwanted further attempt time to show up in the
        // count.
        EXPECT_EQ(historyRequests().size(), c.requests);
        EXPECT_TRUE(history->loadFailed());
        EXPECT_TRUE(history->failedPetIds().contains("pet-mici"));
        EXPECT_EQ(screen->card(), "failed");
    }
}

TEST_F(KittenHistoryTest, AWindowChangeDropsTheOlderLoadsAnswers) {
    tractive({{"tracks", QJsonObject{{"pet-mici", walk(47.50, 4)}}}});
    // The first answer is held back for 900 ms, long enough for the window to change while it is
    // still on its way.
    server().control("delay-next", {{"path", "/api/tractive/pets/pet-mici/history"}, {"ms", 900}});
    KittenTrackHistory& history = open();
    ASSERT_TRUE(waitFor([&] { return historyRequests("pet-mici").size() == 1; }));
    // The server now has a track of another length and start, so the points show which load they
    // came from.
    tractive({{"tracks", QJsonObject{{"pet-mici", walk(47.60, 6)}}}});
    // A new window starts its own load at once and does not wait for the one under way.
    history.setWindowHours(6);
    ASSERT_TRUE(waitFor([&] { return historyRequests("pet-mici").size() == 2; }));
    // Both answers are in once the slow one lands.
    QTest::qWait(1200);
    ASSERT_TRUE(waitFor([&] { return !history.loading(); }));
    ASSERT_EQ(ids(history).first(), "pet-mici");
    // Six points belong to the newer load. Four would mean that the late answer had overwritten
    // it.
    EXPECT_EQ(history.tracks().first().second.size(), 6) << "the 6 h window's answer";
    EXPECT_EQ(history.tracks().first().second.first().lat, 47.60);
    EXPECT_EQ(screen->windowHours(), 6);
}

TEST_F(KittenHistoryTest, UnreadableAndEmptyAnswersGiveTheirCards) {
    struct Case {
        const char* what;
        QJsonValue body;
        QString card;
    };
    // An answer that cannot be read counts as a failure, and one bad point is enough for that. A
    // missing, null or empty list is a valid answer with nothing in it, so it gives the empty
    // card.
    const Case cases[] = {
        {"points not a list", QJsonObject{{"points", "many"}}, "failed"},
        {"a point without lat", QJsonObject{{"points", QJsonArray{QJsonObject{{"lng", 1}}}}},
         "failed"},
        {"no points key", QJsonObject{{"other", 1}}, "empty"},
        {"null points", QJsonObject{{"points", QJsonValue::Null}}, "empty"},
        {"an empty list", QJsonObject{{"points", QJsonArray{}}}, "empty"},
    };
    // With a single cat the card depends on one answer, and no other track can hide it.
    tractive(onlyMici());
    KittenTrackHistory* history = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the whole body of the answer and not just the points, which is how the
        // malformed shapes get through.
        tractive({{"trackBodies", QJsonObject{{"pet-mici", c.body}}}});
        server().control("clear-requests");
        if (!history)
            history = &open();
        else
            screen->retry();
        // Both conditions are needed: a load that has not sent its request yet may look finished.
        ASSERT_TRUE(waitFor([&] { return historyRequests().size() == 1 && !history->loading(); }));
        EXPECT_EQ(screen->card(), c.card);
        EXPECT_TRUE(history->tracks().isEmpty());
    }
}

TEST_F(KittenHistoryTest, ChipsKeepOneCatSelectedAndDrawKeptTracksWithoutARequest) {
    tractive({{"tracks", QJsonObject{{"pet-cirmi", walk(47.51, 3)}}}});
    KittenTrackHistory& history = open();
    ASSERT_TRUE(settled(history));
    // All three tracks must have been asked for before the chips are touched, so that later
    // requests come from the chips.
    ASSERT_TRUE(waitFor([&] { return historyRequests().size() == 3; }));

    history.togglePet("pet-mici");
    history.togglePet("pet-bogyo");
    EXPECT_EQ(history.selectedPetIds(), QStringList{"pet-cirmi"});
    // Cirmi is the last one selected, so this tap is ignored; an empty selection would leave
    // nothing to draw.
    history.togglePet("pet-cirmi");
    EXPECT_EQ(history.selectedPetIds(), QStringList{"pet-cirmi"}) << "the only one stays";
    // Deselecting Mici left Bogyó selected without a kept track, which
    // started a load of its own.
    ASSERT_TRUE(waitFor([&] { return !history.loading(); }));

    // Mici's track is kept: back at once, no request.
    server().control("clear-requests");
    // A cat chosen again goes to the end of the selection, so Mici now comes after Cirmi although
    // the first load had it in front.
    history.togglePet("pet-mici");
    EXPECT_EQ(ids(history), (QStringList{"pet-cirmi", "pet-mici"}));
    // Bogyó's was empty, so it is asked for again.
    history.togglePet("pet-bogyo");
    ASSERT_TRUE(waitFor([&] { return historyRequests().size() == 1 && !history.loading(); }));
    EXPECT_EQ(historyRequests().first().toObject().value("path").toString(),
              "/api/tractive/pets/pet-bogyo/history");
    const QVariantList chips = screen->chips();
    // The chips stand for all the cats, selected or not, so their number does not follow the
    // selection.
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[1].toMap()["color"].value<QColor>(), QColor(0xFF26A69A));
    // Three cats are selected but two lines are drawn, as Bogyó's track has no points.
    EXPECT_EQ(screen->lines().size(), 2);
}

TEST_F(KittenHistoryTest, IdsWithSlashAndQuestionMarkReachTheirOwnTrack) {
    // Put into a path as it stands, the first id would break at its slash and its question mark:
    // "/mici" would become a path step and "x=1" a query. The second cat is named like the part
    // before the slash, so a cut-off id would reach a real cat with an empty track.
    tractive({{"pets", QJsonArray{QJsonObject{{"id", "cats/mici?x=1"},
                                              {"trackerId", "T1"},
                                              {"name", "Mici"},
                                              {"lat", 47.5},
                                              {"lng", 19.0}},
                                  QJsonObject{{"id", "cats"},
                                              {"trackerId", "T2"},
                                              {"name", "Other"},
                                              {"lat", 47.5},
                                              {"lng", 19.0}}}},
              {"tracks", QJsonObject{{"cats/mici?x=1", walk(47.52, 3)}, {"cats", QJsonArray{}}}}});
    KittenTrackHistory& history = open();
    // One request per cat, and both must be answered before the tracks are compared.
    ASSERT_TRUE(waitFor([&] { return historyRequests().size() == 2 && !history.loading(); }));
    EXPECT_EQ(ids(history), QStringList{"cats/mici?x=1"});
    // The three points show that the encoded id was read back as the same cat on the server.
    EXPECT_EQ(history.tracks().first().second.size(), 3);
}
