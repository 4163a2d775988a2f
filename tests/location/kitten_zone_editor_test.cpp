// The three zone editors against the dev server's household: what each
// mode sends, what a refused save keeps, ids that need encoding in the path,
// and that nobody but the founder can cause a write.
#include "screens/location/kitten_zone_editor.h"
#include "await_task.h"
#include "chat_client_fixture.h"
#include "core/location/kitten_tracking_api.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/net/api_errors.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"

#include <QSignalSpy>

namespace {

using Kind = KittenZoneEditorModel::Kind;

// Base corner for the shapes the tests draw or plant. draw() and ownZone() step away from it in
// 0.0001 degree steps, so a corner moved to 47.6 or 47.7 can't be confused with an untouched one.
constexpr double kEditorLat = 47.5149;
constexpr double kEditorLng = 19.0779;

// Each test gets its own directory and client; open() adds a signed-in user and a started editor.
// The tests then compare three views: the editor model, the client's tracking state (hasZone) and
// what the server holds or received (serverZones, writes).
class KittenZoneEditorTest : public DevServerTest {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;
    // Built on the client's container, so it must go before the client does. Declaring it last
    // gives that order on destruction too, and TearDown does the same by hand.
    std::unique_ptr<KittenZoneEditorModel> editor;

    void SetUp() override {
        DevServerTest::SetUp();
        // This is set outside any client, so it is cleared before the client is built; otherwise
        // data preloaded elsewhere in the process could stand in for what the server sends.
        setPreloadedKittenTrackingCache(std::nullopt);
        client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
    }
    void TearDown() override {
        editor.reset();
        client.reset();
    }
    // Changes the server's zones or access levels behind the client's back. The ASSERT only leaves
    // this helper, so after a failed control call the test is marked failed but runs on.
    void tractive(const QJsonObject& body) {
        ASSERT_TRUE(server().control("tractive", body).value("ok").toBool());
    }
    KittenTrackingNotifier& tracking() { return client->container.read(kittenTrackingProvider); }
    // Signs in, switches to the real tracking source, waits for its first load, and only then
    // builds and starts the editor. It returns a reference, so it has to use EXPECT: the ASSERT
    // macros need a void function.
    KittenZoneEditorModel& open(Kind kind, const char* email = demo::kAdminEmail) {
        EXPECT_TRUE(client->signIn(email));
        auto& t = client->useRealKittenTracking();
        // Being loaded is not enough: a refresh still under way could add requests after the log
        // is cleared below.
        EXPECT_TRUE(waitFor([&] { return t.state().loaded && !t.state().refreshing; }));
        // Drops the requests made while signing in and loading, so that writes() shows only what
        // the test itself causes.
        server().control("clear-requests");
        editor = std::make_unique<KittenZoneEditorModel>(client->container, kind);
        editor->start();
        return *editor;
    }
    // Reads the zones straight from the server, so a change that exists only in the client's state
    // can't satisfy a check.
    QJsonArray serverZones() {
        return server().get("/api/test/tractive-zones").value("zones").toArray();
    }
    // An unknown id gives an empty object, which lets tests use isEmpty() to check that a zone is
    // gone.
    QJsonObject serverZone(const QString& id) {
        for (const auto& z : serverZones())
            if (z.toObject().value("id").toString() == id) return z.toObject();
        return {};
    }
    // Keeps the logged requests that are not GETs and whose path lies under /api/tractive/, in log
    // order. Zone refreshes and requests to other parts of the server therefore don't count as
    // writes.
    QJsonArray writes() {
        QJsonArray out;
        for (const auto& r : server().requests()) {
            const QJsonObject o = r.toObject();
            if (o.value("method").toString() != "GET" &&
                o.value("path").toString().startsWith("/api/tractive/"))
                out.append(o);
        }
        return out;
    }
    QString toastText() { return client->container.read(appToastProvider).text(); }
    // Asks the client's tracking state, not the server. A test can wait on this after a delete and
    // then check the server separately.
    bool hasZone(const QString& id) {
        for (const GeofenceZone& z : tracking().state().geofences)
            if (z.id == id) return true;
        return false;
    }
    // Goes through addPoint(), so it adds nothing unless drawing is on. Every second corner is
    // shifted in longitude: three corners lie at offsets (0, 0), (0.0001, 0.0001) and (0.0002, 0),
    // which form a triangle and not a line.
    static void draw(KittenZoneEditorModel& e, int corners) {
        for (int i = 0; i < corners; ++i)
            e.addPoint(kEditorLat + 0.0001 * i, kEditorLng + (i % 2 ? 0.0001 : 0));
    }
    // An enabled, editable zone in the server's format. Its three corners share one longitude,
    // which is enough for tests that look at names, ids, corner counts or single coordinates.
    static QJsonObject ownZone(const QString& id, const QString& name, const QString& type) {
        QJsonArray polygon;
        for (int i = 0; i < 3; ++i)
            polygon.append(QJsonObject{{"lat", kEditorLat + i * 0.0001}, {"lng", kEditorLng}});
        return {{"id", id},           {"name", name},    {"type", type},
                {"polygon", polygon}, {"enabled", true}, {"readOnly", false}};
    }
};

}  // namespace

TEST_F(KittenZoneEditorTest, CreateBodiesFollowTheEditor) {
    const QList<GeoPoint> corners{{47.1, 19.1}, {47.2, 19.2}, {47.3, 19.1}};
    const QJsonObject zone = KittenZoneEditorModel::createBody(Kind::zones, "  Yard ", corners);
    // Compares the whole object, so an extra key fails as well as a missing one. A plain zone
    // carries no colour, while the label below gets a fixed one.
    EXPECT_EQ(zone, (QJsonObject{{"name", "Yard"},
                                 {"type", "neutral"},
                                 {"polygon", QJsonArray{QJsonObject{{"lat", 47.1}, {"lng", 19.1}},
                                                        QJsonObject{{"lat", 47.2}, {"lng", 19.2}},
                                                        QJsonObject{{"lat", 47.3}, {"lng", 19.1}}}},
                                 {"enabled", true}}));
    const QJsonObject label = KittenZoneEditorModel::createBody(Kind::labels, "Tree", corners);
    EXPECT_EQ(label.value("type").toString(), "label");
    EXPECT_EQ(label.value("color").toString(), "#FFC107");
    EXPECT_TRUE(label.value("enabled").toBool());
}

TEST_F(KittenZoneEditorTest, TheFounderDrawsAZoneThatIsSavedListedAndFitted) {
    KittenZoneEditorModel& e = open(Kind::zones);
    ASSERT_TRUE(waitFor([&] { return e.rows().size() == 3; }))
        << "garden, house and road; the label zone has its own editor";
    e.toggleDrawing();
    // The spaces around the name are there to be trimmed: the server must end up with "Yard".
    e.setName("  Yard  ");
    draw(e, 4);
    EXPECT_EQ(e.pointsText(), "4 points");
    // Takes back the last of the four corners, so the saved polygon must have three.
    e.undo();
    e.save();
    // save() answers later. The fourth row shows that the new zone has reached the client's list,
    // so the request log and the server can be read after this.
    ASSERT_TRUE(waitFor([&] { return e.rows().size() == 4; }));

    const QJsonObject sent = writes().last().toObject();
    EXPECT_EQ(sent.value("method").toString(), "POST");
    EXPECT_EQ(sent.value("path").toString(), "/api/tractive/geofences");
    const QJsonObject created = serverZones().last().toObject();
    EXPECT_EQ(created.value("name").toString(), "Yard");
    EXPECT_EQ(created.value("type").toString(), "neutral");
    EXPECT_EQ(created.value("polygon").toArray().size(), 3);
    // A successful save ends drawing and empties both draft and name, leaving the editor ready for
    // the next zone.
    EXPECT_FALSE(e.drawing());
    EXPECT_TRUE(e.draft().isEmpty());
    EXPECT_EQ(e.name(), "");
    const QVariantMap row = e.rows().last().toMap();
    EXPECT_EQ(row.value("title").toString(), "Yard");
    EXPECT_EQ(row.value("subtitle").toString(), "3 points · neutral");
    EXPECT_TRUE(row.value("deletable").toBool());
}

TEST_F(KittenZoneEditorTest, ZoneListRowsNameTheHouseAndTheVendorsZones) {
    // Set before the editor is opened. The house gets its Hungarian title and subtitle, while the
    // stored names Garden and Road are shown as they are.
    client->container.read(appLocalizationsProvider).setLocale("hu");
    KittenZoneEditorModel& e = open(Kind::zones);
    ASSERT_TRUE(waitFor([&] { return e.rows().size() == 3; }));
    struct Row {
        const char* id;
        const char* title;
        const char* subtitle;
        bool deletable;
        bool house;
    };
    // The rows are compared by position, so this also fixes their order. Only the vendor's garden
    // can't be deleted; the house can, and is marked by its own flag.
    const Row expected[] = {{"tractive:garden", "Garden", "Tractive-ból", false, false},
                            {"house:main", "Ház", "Ház zóna", true, true},
                            {"z-road", "Road", "4 points · danger", true, false}};
    for (int i = 0; i < 3; ++i) {
        const QVariantMap row = e.rows().at(i).toMap();
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(row.value("id").toString(), expected[i].id);
        EXPECT_EQ(row.value("title").toString(), expected[i].title);
        EXPECT_EQ(row.value("subtitle").toString(), expected[i].subtitle);
        EXPECT_EQ(row.value("deletable").toBool(), expected[i].deletable);
        EXPECT_EQ(row.value("house").toBool(), expected[i].house);
    }
}

TEST_F(KittenZoneEditorTest, SaveChecksCornersBeforeTheNameAndSendsNothing) {
    KittenZoneEditorModel& e = open(Kind::zones);
    struct Case {
        int corners;
        const char* name;
        const char* toast;
    };
    // The first case breaks both rules at once and expects the message about points, which proves
    // the order of the checks. A name of spaces counts as no name.
    const Case cases[] = {{2, "", "Add at least 3 points"},
                          {2, "Yard", "Add at least 3 points"},
                          {3, "   ", "Enter a zone name"},
                          {3, "", "Enter a zone name"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.corners << " '" << c.name << "'");
        // The editor is reused between cases. A refused save leaves drawing on, so only the first
        // round switches it on, and the old corners are removed with undo() before new ones are
        // drawn.
        if (!e.drawing()) e.toggleDrawing();
        while (!e.draft().isEmpty()) e.undo();
        draw(e, c.corners);
        e.setName(c.name);
        e.save();
        // No wait is needed: these checks refuse the save before any request is made, so the toast
        // is there when save() returns.
        EXPECT_EQ(toastText(), c.toast);
        EXPECT_TRUE(e.drawing());
        EXPECT_EQ(e.draft().size(), c.corners);
    }
    EXPECT_TRUE(writes().isEmpty());
}

TEST_F(KittenZoneEditorTest, DrawingOffDropsTheCornersButKeepsTheName) {
    KittenZoneEditorModel& e = open(Kind::zones);
    e.toggleDrawing();
    e.setName("Yard");
    draw(e, 2);
    // Switching drawing off is the cancel. It empties the draft at once but leaves the name,
    // unlike startEditZone(), which clears both.
    e.toggleDrawing();
    EXPECT_TRUE(e.draft().isEmpty());
    e.addPoint(kEditorLat, kEditorLng);
    EXPECT_TRUE(e.draft().isEmpty()) << "taps outside drawing add nothing";
    e.toggleDrawing();
    EXPECT_EQ(e.name(), "Yard");
    EXPECT_EQ(e.pointCount(), 0);
}

TEST_F(KittenZoneEditorTest, ARefusedSaveShowsItsErrorAndKeepsTheDrawing) {
    KittenZoneEditorModel& e = open(Kind::labels);
    e.toggleDrawing();
    e.setName("Tree");
    draw(e, 3);
    // The server no longer counts this user as the founder.
    tractive({{"access", QJsonObject{{"u-anna", "viewer"}}}});
    // The client still believes it is the founder, so the editor sends the request and the refusal
    // comes from the server.
    e.save();
    // Waits for the toast as well as for busy to end, so the checks below can't run before the
    // server's answer has been handled.
    ASSERT_TRUE(waitFor([&] { return !e.busy() && !toastText().isEmpty(); }));
    EXPECT_EQ(toastText(), "Could not save zone");
    EXPECT_EQ(client->container.read(appToastProvider).kind(), AppToast::Error);
    EXPECT_TRUE(e.drawing());
    EXPECT_EQ(e.draft().size(), 3);
    EXPECT_EQ(e.name(), "Tree");

    // Save again once the server takes it.
    tractive({{"access", QJsonObject{{"u-anna", "founder"}}}});
    // Nothing is drawn or typed again: this save works only because the refused one kept its three
    // corners and the name.
    e.save();
    ASSERT_TRUE(waitFor([&] { return !e.drawing(); }));
    const QJsonObject created = serverZones().last().toObject();
    EXPECT_EQ(created.value("name").toString(), "Tree");
    EXPECT_EQ(created.value("type").toString(), "label");
    EXPECT_EQ(created.value("color").toString(), "#FFC107");
    EXPECT_EQ(e.name(), "") << "a saved label zone clears its name";
}

TEST_F(KittenZoneEditorTest, IdsWithSlashOrQuestionMarkReachTheirOwnZone) {
    // "a" and "a/b" side by side: an unencoded "a/b" or "a?b" would reach
    // "a" (or a path that is not a zone at all).
    tractive({{"zones",
               QJsonArray{ownZone("a", "Plain", "label"), ownZone("a/b", "Slash", "label"),
                          ownZone("a?b", "Question", "label"), ownZone("a#b", "Hash", "label")}}});
    // Opened after the zones are planted, so that the first load already brings these four. The
    // "#" belongs in the set because, unencoded, it starts a fragment, which is not part of the
    // request path.
    KittenZoneEditorModel& e = open(Kind::labels);
    ASSERT_TRUE(waitFor([&] { return e.rows().size() == 4; }));

    for (const char* id : {"a/b", "a?b", "a#b"}) {
        SCOPED_TRACE(id);
        const QString renamed = QString("Renamed %1").arg(id);
        // Padded with spaces, so the wait below also checks trimming: "  Renamed a/b " must come
        // back as "Renamed a/b".
        e.renameZone(id, "  " + renamed + " ");
        ASSERT_TRUE(waitFor([&] { return e.zoneName(id) == renamed; }));
        EXPECT_EQ(serverZone(id).value("name").toString(), renamed);
        // Checked after each rename, because a cut-off id would have renamed "a" instead.
        EXPECT_EQ(serverZone("a").value("name").toString(), "Plain");
    }

    e.startEditZone("a/b");
    // Moves the corner in the editor's working copy. The server hears of it only through
    // saveShape().
    e.moveCorner(0, 47.6, 19.2);
    e.saveShape();
    ASSERT_TRUE(waitFor([&] { return !e.editing(); }));
    EXPECT_DOUBLE_EQ(serverZone("a/b").value("polygon").toArray().first()["lat"].toDouble(), 47.6);
    EXPECT_DOUBLE_EQ(serverZone("a").value("polygon").toArray().first()["lat"].toDouble(),
                     kEditorLat);

    e.deleteZone("a?b");
    // The client's list loses the zone first in this test; the server is then asked to confirm
    // that "a?b" went and "a" stayed.
    ASSERT_TRUE(waitFor([&] { return !hasZone("a?b"); }));
    EXPECT_TRUE(hasZone("a"));
    EXPECT_TRUE(serverZone("a?b").isEmpty());
    EXPECT_FALSE(serverZone("a").isEmpty());
}

TEST_F(KittenZoneEditorTest, ReshapeAndRenameSendOnlyWhatChanged) {
    KittenZoneEditorModel& e = open(Kind::labels);
    ASSERT_TRUE(waitFor([&] { return e.rows().size() == 1; }));
    // This is the name the zone already has, so the rename must end without a request.
    e.renameZone("z-flowerbed", "Flowerbed");
    e.renameZone("z-flowerbed", "   ");
    EXPECT_EQ(toastText(), "Enter a zone name");
    EXPECT_TRUE(writes().isEmpty()) << "the same name or only spaces send nothing";

    e.startEditZone("z-flowerbed");
    // An ASSERT because the steps below count on four corners: index 2 must exist and index 9 must
    // not.
    ASSERT_EQ(e.editCorners().size(), 4);
    EXPECT_EQ(e.editingZoneId(), "z-flowerbed");
    EXPECT_TRUE(e.chips().isEmpty()) << "no names while reshaping";
    EXPECT_TRUE(e.rows().first().toMap().value("selected").toBool());
    e.moveCorner(2, 47.52, 19.08);
    e.moveCorner(9, 1, 1);  // no such corner
    e.saveShape();
    ASSERT_TRUE(waitFor([&] { return !e.editing(); }));
    const QJsonObject patch = writes().last().toObject();
    EXPECT_EQ(patch.value("method").toString(), "PATCH");
    // The body holds the polygon and nothing else, so a reshape can't overwrite a name or type
    // that changed on the server in the meantime.
    EXPECT_EQ(patch.value("body").toObject().keys(), QStringList{"polygon"});
    const QJsonArray polygon = serverZone("z-flowerbed").value("polygon").toArray();
    // Still four corners: the move of corner 9 was ignored and did not append a point.
    ASSERT_EQ(polygon.size(), 4);
    EXPECT_DOUBLE_EQ(polygon.at(2)["lat"].toDouble(), 47.52);
    EXPECT_DOUBLE_EQ(polygon.at(2)["lng"].toDouble(), 19.08);
}

TEST_F(KittenZoneEditorTest, LabelModesExcludeEachOther) {
    KittenZoneEditorModel& e = open(Kind::labels);
    ASSERT_TRUE(waitFor([&] { return e.rows().size() == 1; }));
    e.toggleDrawing();
    e.setName("Patio");
    draw(e, 3);
    // The line has one point more than the draft because the first corner is repeated at the end.
    // With two corners, checked at the end of this test, no closing point is added.
    EXPECT_EQ(e.polylines().first().toMap().value("points").toList().size(), 4)
        << "three corners close into a ring";
    e.startEditZone("z-flowerbed");
    EXPECT_FALSE(e.drawing());
    EXPECT_TRUE(e.draft().isEmpty());
    EXPECT_EQ(e.name(), "") << "reshaping drops the draft and its name";
    // This call means two things. While a zone is being reshaped it only ends that; a second call
    // is needed to start drawing.
    e.toggleDrawing();
    EXPECT_FALSE(e.editing()) << "the app bar button first leaves reshaping";
    EXPECT_FALSE(e.drawing());
    e.toggleDrawing();
    EXPECT_TRUE(e.drawing());
    draw(e, 2);
    EXPECT_EQ(e.polylines().first().toMap().value("points").toList().size(), 2)
        << "two corners stay an open line";
}

TEST_F(KittenZoneEditorTest, AShapeWithTooFewCornersIsNotSavedAndAFailedOneStays) {
    QJsonObject thin = ownZone("z-thin", "Thin", "label");
    // One corner, planted through the control call, gives a zone that can be opened for reshaping
    // but is too small to save.
    thin["polygon"] = QJsonArray{QJsonObject{{"lat", kEditorLat}, {"lng", kEditorLng}}};
    tractive({{"zones", QJsonArray{thin, ownZone("z-ok", "Ok", "label")}}});
    KittenZoneEditorModel& e = open(Kind::labels);
    ASSERT_TRUE(waitFor([&] { return e.rows().size() == 2; }));
    e.startEditZone("z-thin");
    e.saveShape();
    EXPECT_EQ(toastText(), "Add at least 3 points");
    EXPECT_TRUE(e.editing());

    // Moves straight from one zone to another without leaving reshaping first.
    e.startEditZone("z-ok");
    e.moveCorner(0, 47.7, 19.3);
    tractive({{"access", QJsonObject{{"u-anna", "viewer"}}}});
    e.saveShape();
    // Waits for the exact text. The message about three points may still be showing, so a wait for
    // just any toast could end before the server has answered.
    ASSERT_TRUE(waitFor([&] { return toastText() == "Could not save zone shape"; }));
    EXPECT_EQ(e.editingZoneId(), "z-ok");
    EXPECT_DOUBLE_EQ(e.editCorners().first().lat, 47.7) << "the moved corner stays";
}

TEST_F(KittenZoneEditorTest, DeletingTheZoneBeingReshapedLeavesReshaping) {
    KittenZoneEditorModel& e = open(Kind::labels);
    ASSERT_TRUE(waitFor([&] { return e.rows().size() == 1; }));
    e.startEditZone("z-flowerbed");
    e.deleteZone("z-flowerbed");
    // Checked without waiting: reshaping ends as soon as the delete is asked for, while the row
    // disappears only later.
    EXPECT_FALSE(e.editing());
    ASSERT_TRUE(waitFor([&] { return e.rows().isEmpty(); }));
    // The first 18 characters are exactly "No yard labels yet", so any further text for the
    // founder is not compared. The test for other users checks their full sentence.
    EXPECT_EQ(e.texts().value("empty").toString().left(18), "No yard labels yet");
}

TEST_F(KittenZoneEditorTest, TheHouseEditorStartsFromTheSavedOutlineAndSavesThroughTheNotifier) {
    KittenZoneEditorModel& e = open(Kind::house);
    ASSERT_TRUE(waitFor([&] { return e.housePresent(); }));
    e.toggleDrawing();
    EXPECT_EQ(e.pointCount(), 4) << "editing starts from the saved outline";
    // Two undos take the saved outline from four corners to two, one below the limit. The point
    // added further down brings it back to three, which can be saved.
    e.undo();
    e.undo();
    e.save();
    EXPECT_EQ(toastText(), "Add at least 3 points");
    EXPECT_TRUE(writes().isEmpty());
    e.addPoint(47.516, 19.079);
    e.save();
    ASSERT_TRUE(waitFor([&] { return !e.drawing(); }));
    EXPECT_EQ(toastText(), "House zone saved");
    EXPECT_EQ(serverZone("house:main").value("polygon").toArray().size(), 3);

    // Cancelling sends nothing and the next edit starts from the saved outline.
    e.toggleDrawing();
    e.addPoint(47.6, 19.2);
    e.toggleDrawing();
    // Drawing goes on, gets a fourth corner, goes off and comes on again. Finding three points
    // shows that the draft was reloaded from the saved outline and not carried over.
    e.toggleDrawing();
    EXPECT_EQ(e.pointCount(), 3);
    e.toggleDrawing();

    // A refused save keeps the outline being drawn.
    tractive({{"access", QJsonObject{{"u-anna", "viewer"}}}});
    e.toggleDrawing();
    // Three saved corners and this one make four, the count that must remain after the refusal.
    e.addPoint(47.6, 19.2);
    e.save();
    // The earlier "House zone saved" toast may still be there, so the wait names the new text.
    ASSERT_TRUE(waitFor([&] { return toastText() == "Could not save house zone"; }));
    EXPECT_TRUE(e.drawing());
    EXPECT_EQ(e.pointCount(), 4);
}

TEST_F(KittenZoneEditorTest, ClearingTheHouseLeavesTheNoteForAMissingOne) {
    KittenZoneEditorModel& e = open(Kind::house);
    ASSERT_TRUE(waitFor([&] { return e.housePresent(); }));
    EXPECT_EQ(e.texts().value("empty").toString(),
              "House zone is active. Kittens inside show as House.");
    // Removes the zone on the server, not just the drawing, as the lookup of house:main below
    // confirms.
    e.clearHouse();
    ASSERT_TRUE(waitFor([&] { return !e.housePresent(); }));
    EXPECT_TRUE(serverZone("house:main").isEmpty());
    EXPECT_EQ(e.texts().value("empty").toString(),
              "No house zone yet. Tap the home icon to draw the house outline.");
}

TEST_F(KittenZoneEditorTest, TheHouseDeletedFromTheZoneListGoesThroughTheHouseRoute) {
    KittenZoneEditorModel& e = open(Kind::zones);
    ASSERT_TRUE(waitFor([&] { return e.rows().size() == 3; }));
    // Must end without a request. The house delete follows directly, so one removed row and one
    // logged write together show that only the second call had an effect.
    e.deleteZone("tractive:garden");
    e.deleteZone("house:main");
    ASSERT_TRUE(waitFor([&] { return e.rows().size() == 2; }));
    ASSERT_EQ(writes().size(), 1) << "a vendor's zone is never deleted";
    // The house has a route of its own. The general zone route refuses it: the last test gets a
    // 409 for a change to house:main by id.
    EXPECT_EQ(writes().first()["path"].toString(), "/api/tractive/house-geofence");
    EXPECT_EQ(writes().first()["method"].toString(), "DELETE");
}

TEST_F(KittenZoneEditorTest, SomeoneElseGetsNoEditingAndCausesNoWrite) {
    open(Kind::zones, demo::kBenceEmail);
    // open() was needed for signing in and loading as Bence. Its editor is dropped so that the
    // loop can build one of each kind on the same client.
    editor.reset();
    for (Kind kind : {Kind::zones, Kind::house, Kind::labels}) {
        SCOPED_TRACE(int(kind));
        KittenZoneEditorModel e(client->container, kind);
        e.start();
        // Someone who is not the founder still sees the zones. Waiting for them keeps the checks
        // below from passing just because nothing had been loaded yet.
        ASSERT_TRUE(waitFor([&] { return !e.polygons().isEmpty(); }));
        EXPECT_FALSE(e.founder());
        e.toggleDrawing();
        e.setName("Mine");
        draw(e, 3);
        e.save();
        // Every call is tried on every kind of editor, including calls meant for another kind,
        // since a write must not slip out of any of them.
        e.startEditZone("z-flowerbed");
        e.moveCorner(0, 47.6, 19.2);
        e.saveShape();
        e.renameZone("z-flowerbed", "Mine");
        e.deleteZone("z-road");
        e.deleteZone("house:main");
        e.clearHouse();
        EXPECT_FALSE(e.drawing());
        EXPECT_FALSE(e.editing());
        EXPECT_TRUE(e.draft().isEmpty());
        for (const auto& row : e.rows()) EXPECT_FALSE(row.toMap().value("deletable").toBool());
        if (kind == Kind::labels)
            EXPECT_EQ(e.texts().value("empty").toString(), "No yard labels yet.");
    }
    // Gives work queued by the calls above a chance to run, so that a late request would still
    // show up in the log.
    QCoreApplication::processEvents();
    EXPECT_TRUE(writes().isEmpty());
}

TEST_F(KittenZoneEditorTest, FitsTheZonesOnceKnownAndCountsDisabledLabels) {
    QJsonObject off = ownZone("z-off", "Off", "label");
    off["enabled"] = false;
    tractive({{"zones", QJsonArray{off, ownZone("z-on", "On", "label")}}});
    KittenZoneEditorModel& e = open(Kind::labels);
    // start() has already run inside open(), so the spy sees only the fit requests sent from here
    // on.
    QSignalSpy fits(&e, &KittenZoneEditorModel::fitRequested);
    ASSERT_TRUE(waitFor([&] { return e.rows().size() == 2; }));
    ASSERT_TRUE(waitFor([&] { return fits.size() >= 1; }));
    // Asked for with a 400 by 300 view. After a usable result the editor counts the zones as
    // fitted.
    EXPECT_FALSE(e.zonesFit(400, 300, 0).isEmpty());
    EXPECT_TRUE(e.zonesFitted());
    EXPECT_EQ(e.chips().size(), 1) << "a disabled label zone is listed but not named";
    EXPECT_EQ(e.polygons().size(), 1);
}

// The server's side: only the founder changes zones, the vendor's zones and
// the house zone are not changed through the zone routes, and bodies are
// checked before anything is stored.
TEST_F(KittenZoneEditorTest, TheServerTakesZoneWritesOnlyFromTheFounderWithSoundBodies) {
    const QJsonArray three{QJsonObject{{"lat", 47.1}, {"lng", 19.1}},
                           QJsonObject{{"lat", 47.2}, {"lng", 19.2}},
                           QJsonObject{{"lat", 47.3}, {"lng", 19.1}}};
    // A body the server would accept from the founder, so the viewer's 403 must come from who is
    // asking and not from what was sent.
    const QJsonObject good{{"name", "Yard"}, {"type", "neutral"}, {"polygon", three}};
    struct Case {
        const char* what;
        const char* email;
        const char* method;
        const char* zoneId;  // none for a create
        QJsonObject body;
        int status;
    };
    // Grouped by user, viewer first, so the loop needs only two sign-ins. The founder's cases then
    // separate bad bodies (400), protected zones (409) and an unknown id (404).
    const Case cases[] = {
        {"viewer creates", demo::kBenceEmail, "POST", nullptr, good, 403},
        {"viewer renames", demo::kBenceEmail, "PATCH", "z-road", {{"name", "Mine"}}, 403},
        {"viewer deletes", demo::kBenceEmail, "DELETE", "z-road", {}, 403},
        {"two corners",
         demo::kAdminEmail,
         "POST",
         nullptr,
         {{"name", "Yard"}, {"type", "neutral"}, {"polygon", QJsonArray{three[0], three[1]}}},
         400},
        {"blank name",
         demo::kAdminEmail,
         "POST",
         nullptr,
         {{"name", "  "}, {"type", "neutral"}, {"polygon", three}},
         400},
        {"unknown type",
         demo::kAdminEmail,
         "POST",
         nullptr,
         {{"name", "Yard"}, {"type", "lava"}, {"polygon", three}},
         400},
        {"empty change", demo::kAdminEmail, "PATCH", "z-road", {}, 400},
        {"vendor zone", demo::kAdminEmail, "DELETE", "tractive:garden", {}, 409},
        {"house by id", demo::kAdminEmail, "PATCH", "house:main", {{"name", "Shed"}}, 409},
        {"missing zone", demo::kAdminEmail, "DELETE", "z-nowhere", {}, 404},
    };
    QString signedIn;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (signedIn != c.email) {
            // The new client is built before the assignment destroys the old one, so for a moment
            // both exist. A directory for each email keeps their stored data apart.
            client = std::make_unique<ChatClient>(dir.path() + "/" + c.email, server().baseUrl());
            ASSERT_TRUE(client->signIn(c.email));
            signedIn = c.email;
        }
        ApiClient* api = &client->api();
        const QString method = c.method;
        // The zone id is null for a create and is read only on the other two branches.
        const auto failure =
            method == "POST"
                ? awaitFailure<ApiError>(KittenTrackingApi::createGeofence(api, c.body))
            : method == "PATCH"
                ? awaitFailure<ApiError>(KittenTrackingApi::patchGeofence(api, c.zoneId, c.body))
                : awaitFailure<ApiError>(KittenTrackingApi::deleteGeofence(api, c.zoneId));
        // An error without an HTTP status counts as 0, which matches no case and so fails the
        // check.
        EXPECT_EQ(failure.statusCode.value_or(0), c.status);
    }
    // The four are the garden, the house, the road and the flowerbed label that the server started
    // with.
    EXPECT_EQ(serverZones().size(), 4) << "nothing was stored or removed";
    EXPECT_EQ(serverZone("z-road").value("name").toString(), "Road");
}
