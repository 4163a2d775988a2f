// The zone editors as the household reaches them. The founder opens the
// zone list from the map's app bar, draws a zone by clicking its corners,
// names it and saves it (it is listed), then deletes it; from the cats'
// settings page they reshape a yard label by dragging a corner and rename
// it in the dialog, and redraw the house outline. A viewer opens the same
// screens and finds no editing control. The same in Hungarian.

#include "core/base/prefs.h"
#include "core/location/map_tiles.h"

#include "journey.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// The tests act through clicks and typing on named items, then check two sides: what the screen
// shows, and what the server holds through zones(), zoneWithId() and writes(). Helpers that use
// the ASSERT macros return void, because a failed ASSERT leaves the function with a plain return.
class KittenZoneEditorsJourney : public Journey {
protected:
    // Sends both tile layers to the test server's second origin. The callers run this before
    // startApp, so the hosts are in the preferences when the app starts; mapSettled() later needs
    // tiles that really arrive.
    void useLocalTiles() {
        const QString tiles = server().origin2Url().toString();
        Prefs::instance().setString(kKittenStreetTileHostKey, tiles);
        Prefs::instance().setString(kKittenImageryTileHostKey, tiles);
    }
    // The way in through the chat. The map opens from the danger panel, so a listed cat has to be
    // on screen before the panel is clicked. It ends on the map, whose app bar holds the buttons
    // the tests press next.
    void openMap(const char* email, const QString& language = QStringLiteral("en")) {
        useLocalTiles();
        startApp(language);
        signIn(QString::fromLatin1(email));
        click(QStringLiteral("railEntry_") + kDirectChat);
        ASSERT_TRUE(waitShown(QStringLiteral("kittenDangerLine")));
        click(QStringLiteral("kittenDangerPanel"));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenMap")));
    }
    // The way in through the settings, ending on the cats' page where openFromSettings() takes
    // over.
    void openKittenSettings(const char* email, const QString& language = QStringLiteral("en")) {
        useLocalTiles();
        startApp(language);
        signIn(QString::fromLatin1(email));
        click(QStringLiteral("railSettings"));
        ASSERT_TRUE(
            scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsKittenRow")));
        ASSERT_TRUE(waitShown(QStringLiteral("settingsKittenHomeCard")));
    }
    // Takes the object name of a row on the page that openKittenSettings() opened. The editors
    // share the name zoneEditorMap, so this wait fits whichever row was clicked; the caller then
    // waits for the name of its own screen.
    void openFromSettings(const QString& row) {
        ASSERT_TRUE(scrollIntoView(QStringLiteral("settingsKittenList"), row));
        click(row);
        ASSERT_TRUE(waitShown(QStringLiteral("zoneEditorMap")));
    }
    // Looks the item up anew on each call, so no pointer is kept while screens come and go. It is
    // null while no such map exists.
    QQuickItem* map() const { return find(QStringLiteral("zoneEditorMap")); }
    // The editor framed its zones and the tiles in view came.
    bool mapSettled() {
        // A missing map or a failed call counts as not settled, as pending starts out true.
        // Nothing pending is not enough either: a map that has not asked for its first tile has
        // nothing pending, so at least one tile must also be drawn.
        return waitFor([&] {
            QQuickItem* m = map();
            bool pending = true;
            if (!m || !QMetaObject::invokeMethod(m, "tilesPending", Q_RETURN_ARG(bool, pending)))
                return false;
            return !pending && m->property("drawnTiles").toInt() > 0;
        });
    }
    // Asks the server's test endpoint, not the app, so the checks see what was stored. Each call
    // is a new request, which lets a test compare values from before and after a save.
    QJsonArray zones() { return server().get("/api/test/tractive-zones").value("zones").toArray(); }
    // Returns the first zone with this name, or an empty object. Reading from the empty object
    // gives empty strings and arrays, so a missing zone fails the expectations that follow and
    // does not crash them.
    QJsonObject zoneNamed(const QString& name) {
        for (const auto& z : zones())
            if (z.toObject().value("name").toString() == name) return z.toObject();
        return {};
    }
    // An empty result doubles as the sign that the zone is gone, which the tests check with
    // isEmpty() after deleting or clearing.
    QJsonObject zoneWithId(const QString& id) {
        for (const auto& z : zones())
            if (z.toObject().value("id").toString() == id) return z.toObject();
        return {};
    }
    // Clicks the map at fractions of its size.
    void clickMap(double fx, double fy) {
        // Fractions keep the clicks independent of the window's size: on a map of 400 by 600,
        // (0.3, 0.7) lands at (120, 420). They count from the top left, so a larger fy lies lower.
        // The map must be shown already.
        clickItem(map(), QPointF(map()->width() * fx, map()->height() * fy));
    }
    // Counts the recorded zone requests that are not GET, so zero means the app tried to change
    // nothing.
    int writes() {
        int n = 0;
        for (const auto& r : server().requests()) {
            const QJsonObject o = r.toObject();
            // The whole right side is one bool, added as 0 or 1: two GETs and one POST to the
            // geofences give 1.
            n += o.value("method").toString() != "GET" &&
                 o.value("path").toString().startsWith("/api/tractive/geofences");
        }
        return n;
    }
};

}  // namespace

TEST_F(KittenZoneEditorsJourney, TheFounderDrawsAZoneFromTheMapAndDeletesIt) {
    openMap(demo::kAdminEmail);
    click(QStringLiteral("kittenTrackingGeofences"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenGeofencesScreen")));
    ASSERT_TRUE(waitForText(QStringLiteral("Geofences"), QStringLiteral("zoneEditorTitle")));
    ASSERT_TRUE(waitShown(QStringLiteral("zoneRow_tractive:garden")));
    ASSERT_TRUE(scrollIntoView(QStringLiteral("zoneEditorList"), QStringLiteral("zoneRow_z-road")));
    // Asked once the rows around it are there; in a list still empty, the label would be missing
    // for the wrong reason.
    EXPECT_FALSE(find(QStringLiteral("zoneRow_z-flowerbed"))) << "yard labels are listed apart";

    click(QStringLiteral("zoneEditorEdit"));
    click(QStringLiteral("zoneEditorNameInput"));
    type(QStringLiteral("Yard"));
    clickMap(0.3, 0.3);
    clickMap(0.7, 0.3);
    EXPECT_TRUE(waitForText(QStringLiteral("2 points"), QStringLiteral("zoneEditorCount")));

    // Saving with two corners says what is missing and keeps them.
    click(QStringLiteral("zoneEditorSave"));
    EXPECT_TRUE(waitForText(QStringLiteral("Add at least 3 points"), QStringLiteral("toastText")));
    // Two more corners make four and Undo takes back the last, leaving the three a zone needs. Had
    // the refused save dropped the first two, the count would end at 1.
    clickMap(0.6, 0.7);
    clickMap(0.35, 0.65);
    click(QStringLiteral("zoneEditorUndo"));
    ASSERT_TRUE(waitForText(QStringLiteral("3 points"), QStringLiteral("zoneEditorCount")));
    // The dots follow the count once the map has placed them.
    EXPECT_TRUE(waitFor([&] { return findAll(QStringLiteral("zoneEditorDraftDot")).size() == 3; }))
        << findAll(QStringLiteral("zoneEditorDraftDot")).size() << " dots";
    ASSERT_TRUE(mapSettled());
    screenshot(QStringLiteral("kitten_zone_list_drawing"));

    click(QStringLiteral("zoneEditorSave"));
    // The panel closes when the save is through, so the server is read after that.
    ASSERT_TRUE(waitGone(QStringLiteral("zoneEditorPanel")));
    // The zone is looked up by name because its id is not known before the save. The id is then
    // needed for the names of its row and its delete button.
    const QJsonObject yard = zoneNamed(QStringLiteral("Yard"));
    // The test picked no type while drawing, so this is the type a new zone gets by default.
    EXPECT_EQ(yard.value("type").toString(), "neutral");
    EXPECT_EQ(yard.value("polygon").toArray().size(), 3);
    const QString id = yard.value("id").toString();
    // The new zone is listed last, under the fold of the short list.
    ASSERT_TRUE(
        scrollIntoView(QStringLiteral("zoneEditorList"), QStringLiteral("zoneRowDelete_") + id));
    EXPECT_TRUE(waitForText(QStringLiteral("Yard"), QStringLiteral("zoneRowTitle")));
    EXPECT_TRUE(
        waitForText(QStringLiteral("3 points · neutral"), QStringLiteral("zoneRowSubtitle")));
    click(QStringLiteral("zoneRowDelete_") + id);
    ASSERT_TRUE(waitGone(QStringLiteral("zoneRow_") + id));
    EXPECT_TRUE(zoneWithId(id).isEmpty());

    click(QStringLiteral("zoneEditorBack"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenMap")));
}

TEST_F(KittenZoneEditorsJourney, TheFounderReshapesAndRenamesAYardLabelFromSettings) {
    openKittenSettings(demo::kAdminEmail);
    openFromSettings(QStringLiteral("settingsKittenLabelZones"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenLabelZonesScreen")));
    ASSERT_TRUE(waitShown(QStringLiteral("zoneRow_z-flowerbed")));
    ASSERT_TRUE(waitForText(QStringLiteral("Flowerbed"), QStringLiteral("labelZoneNameChipText")));
    ASSERT_TRUE(mapSettled());
    screenshot(QStringLiteral("kitten_label_zones"));

    // Reshape: the map stops panning; the first corner is dragged.
    click(QStringLiteral("zoneRowEditShape_z-flowerbed"));
    ASSERT_TRUE(waitShown(QStringLiteral("zoneEditorHandle_0")));
    EXPECT_EQ(findAll(QStringLiteral("zoneEditorHandle_*")).size(), 4);
    // With panning on, the same drag could move the map in place of the corner.
    EXPECT_FALSE(map()->property("panEnabled").toBool());
    EXPECT_TRUE(waitGone(QStringLiteral("labelZoneNameChip")));
    // Read before the drag, as the value to compare the saved corner with.
    const double lat0 = zoneWithId("z-flowerbed")["polygon"].toArray().first()["lat"].toDouble();
    // The handle follows the pointer, so the drag is given in the map's
    // coordinates: from the handle's middle 40 px up.
    // Where the handle stands once the editing panel above the map has laid
    // out: the panel grows after the handles show, moving the map and the
    // handle on it down, and a grip taken before that presses beside it.
    QQuickItem* handle = find(QStringLiteral("zoneEditorHandle_0"));
    ASSERT_NO_FATAL_FAILURE(awaitStill(handle));
    // Taken in the map's coordinates, which stay put while the handle moves. A grip at (200, 150)
    // is dragged to (200, 110): y grows downward, so 40 less is up, which is north on the map.
    const QPointF grip = handle->mapToItem(map(), QPointF(22, 22));
    const double centerLat = map()->property("centerLat").toDouble();
    drag(map(), grip, grip - QPointF(0, 40));
    ASSERT_TRUE(waitShown(QStringLiteral("zoneEditorHandle_0")));
    EXPECT_DOUBLE_EQ(map()->property("centerLat").toDouble(), centerLat) << "the map held still";
    ASSERT_TRUE(mapSettled());
    screenshot(QStringLiteral("kitten_label_zones_reshape"));
    click(QStringLiteral("zoneEditorSave"));
    ASSERT_TRUE(waitGone(QStringLiteral("zoneEditorPanel")));
    // No wait is needed here: the panel is already gone, and the handles must have gone with it.
    EXPECT_FALSE(find(QStringLiteral("zoneEditorHandle_0")));
    EXPECT_TRUE(map()->property("panEnabled").toBool());
    // Strictly greater, so a corner saved where it stood fails too.
    EXPECT_GT(zoneWithId("z-flowerbed")["polygon"].toArray().first()["lat"].toDouble(), lat0)
        << "dragged up: the corner moved north";

    // Rename through the dialog, answered with the keyboard.
    click(QStringLiteral("zoneRowRename_z-flowerbed"));
    ASSERT_TRUE(waitShown(QStringLiteral("zoneRenameField")));
    // Selects the old name, so that typing replaces it and does not add to it.
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("Roses"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitForText(QStringLiteral("Roses"), QStringLiteral("zoneRowTitle")));
    // The name stands in two places, the row and the chip on the map, and both must take the new
    // one.
    EXPECT_TRUE(waitForText(QStringLiteral("Roses"), QStringLiteral("labelZoneNameChipText")));
    EXPECT_EQ(zoneWithId("z-flowerbed")["name"].toString(), "Roses");
}

TEST_F(KittenZoneEditorsJourney, TheFounderRedrawsTheHouseInHungarian) {
    openKittenSettings(demo::kAdminEmail, QStringLiteral("hu"));
    openFromSettings(QStringLiteral("settingsKittenHouseZone"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenHouseGeofenceScreen")));
    ASSERT_TRUE(waitForText(QString::fromUtf8("Ház zóna"), QStringLiteral("zoneEditorTitle")));
    ASSERT_TRUE(
        waitForText(QString::fromUtf8("A ház zóna aktív. A bent lévő macskák „Ház” jelennek meg."),
                    QStringLiteral("zoneEditorNote")));

    // Editing starts from the saved four corners; the last one goes, a new
    // one is clicked in its place.
    click(QStringLiteral("zoneEditorEdit"));
    ASSERT_TRUE(waitForText(QStringLiteral("4 pont"), QStringLiteral("zoneEditorCount")));
    EXPECT_FALSE(find(QStringLiteral("zoneEditorClearHouse"))) << "no clearing while editing";
    // The count goes from 4 to 3 and, with the click, back to 4.
    click(QStringLiteral("zoneEditorUndo"));
    clickMap(0.5, 0.25);
    ASSERT_TRUE(waitForText(QStringLiteral("4 pont"), QStringLiteral("zoneEditorCount")));
    ASSERT_TRUE(mapSettled());
    screenshot(QStringLiteral("kitten_house_editor_hu"));
    click(QStringLiteral("zoneEditorSave"));
    EXPECT_TRUE(waitForText(QString::fromUtf8("Ház zóna mentve"), QStringLiteral("toastText")));
    ASSERT_TRUE(waitShown(QStringLiteral("zoneEditorNote")));
    // The redrawn outline is stored under the same id, so it replaces the house and adds no second
    // one.
    EXPECT_EQ(zoneWithId("house:main")["polygon"].toArray().size(), 4);

    // Clearing asks first; Cancel keeps the house.
    click(QStringLiteral("zoneEditorClearHouse"));
    click(QStringLiteral("choice_no"));
    EXPECT_FALSE(zoneWithId("house:main").isEmpty());
    click(QStringLiteral("zoneEditorClearHouse"));
    click(QStringLiteral("choice_yes"));
    // The note changes once the house is cleared, so waiting for it comes before asking the
    // server.
    ASSERT_TRUE(waitForText(
        QString::fromUtf8("Még nincs ház zóna. Koppints a ház ikonra a körvonal rajzolásához."),
        QStringLiteral("zoneEditorNote")));
    EXPECT_TRUE(zoneWithId("house:main").isEmpty());
}

// Goes through both editors and saves in neither: the drawing is left with Back, the reshaping
// with Cancel. The count of writes at the end covers both.
TEST_F(KittenZoneEditorsJourney, HungarianZoneListAndLabelEditor) {
    openMap(demo::kAdminEmail, QStringLiteral("hu"));
    click(QStringLiteral("kittenTrackingGeofences"));
    ASSERT_TRUE(waitForText(QString::fromUtf8("Geokerítések"), QStringLiteral("zoneEditorTitle")));
    ASSERT_TRUE(waitForText(QString::fromUtf8("Tractive-ból"), QStringLiteral("zoneRowSubtitle")));
    ASSERT_TRUE(waitForText(QString::fromUtf8("Ház zóna"), QStringLiteral("zoneRowSubtitle")));
    click(QStringLiteral("zoneEditorEdit"));
    click(QStringLiteral("zoneEditorNameInput"));
    type(QStringLiteral("Kert"));
    clickMap(0.3, 0.3);
    clickMap(0.7, 0.35);
    clickMap(0.5, 0.7);
    ASSERT_TRUE(waitForText(QStringLiteral("3 pont"), QStringLiteral("zoneEditorCount")));
    ASSERT_TRUE(mapSettled());
    screenshot(QStringLiteral("kitten_zone_list_drawing_hu"));
    // Leaves with three points drawn and a name typed, enough to save, yet nothing may be sent.
    click(QStringLiteral("zoneEditorBack"));

    click(QStringLiteral("kittenTrackingLabelZones"));
    ASSERT_TRUE(
        waitForText(QString::fromUtf8("Udvar címke zónák"), QStringLiteral("zoneEditorTitle")));
    ASSERT_TRUE(waitShown(QStringLiteral("zoneRow_z-flowerbed")));
    click(QStringLiteral("zoneRowEditShape_z-flowerbed"));
    ASSERT_TRUE(waitForText(QString::fromUtf8("Húzd a pontokat a zóna átformálásához"),
                            QStringLiteral("zoneEditorHint")));
    ASSERT_TRUE(mapSettled());
    screenshot(QStringLiteral("kitten_label_zones_reshape_hu"));
    click(QStringLiteral("zoneEditorCancelShape"));
    // The name chips are hidden while a shape is edited, so their return shows that the reshaping
    // has ended.
    ASSERT_TRUE(waitForText(QStringLiteral("Flowerbed"), QStringLiteral("labelZoneNameChipText")));
    screenshot(QStringLiteral("kitten_label_zones_hu"));
    EXPECT_EQ(writes(), 0) << "cancelling sends nothing";
}

// Visits the three editors from the map. On each, a row or the note is awaited before a control is
// checked as absent, so that the screen has had time to fill.
TEST_F(KittenZoneEditorsJourney, AViewerSeesTheZonesWithoutEditingControls) {
    openMap(demo::kBenceEmail);
    click(QStringLiteral("kittenTrackingGeofences"));
    ASSERT_TRUE(waitShown(QStringLiteral("zoneRow_house:main")));
    ASSERT_TRUE(scrollIntoView(QStringLiteral("zoneEditorList"), QStringLiteral("zoneRow_z-road")));
    EXPECT_FALSE(find(QStringLiteral("zoneEditorEdit")));
    EXPECT_FALSE(find(QStringLiteral("zoneRowDelete_z-road")));
    click(QStringLiteral("zoneRow_house:main"));
    EXPECT_FALSE(find(QStringLiteral("kittenHouseGeofenceScreen")))
        << "the house row opens nothing";
    click(QStringLiteral("zoneEditorBack"));

    click(QStringLiteral("kittenTrackingLabelZones"));
    ASSERT_TRUE(waitShown(QStringLiteral("zoneRow_z-flowerbed")));
    EXPECT_FALSE(find(QStringLiteral("zoneEditorEdit")));
    EXPECT_FALSE(find(QStringLiteral("zoneRowEditShape_z-flowerbed")));
    click(QStringLiteral("zoneRow_z-flowerbed"));
    EXPECT_FALSE(find(QStringLiteral("zoneRenameField"))) << "a tap on the row renames nothing";
    click(QStringLiteral("zoneEditorBack"));

    click(QStringLiteral("kittenTrackingHouseZone"));
    ASSERT_TRUE(waitShown(QStringLiteral("zoneEditorNote")));
    EXPECT_FALSE(find(QStringLiteral("zoneEditorEdit")));
    EXPECT_FALSE(find(QStringLiteral("zoneEditorClearHouse")));
    ASSERT_TRUE(waitForText(QStringLiteral("House zone is active. Kittens inside show as House."),
                            QStringLiteral("zoneEditorNote")));
    ASSERT_TRUE(mapSettled());
    screenshot(QStringLiteral("kitten_house_viewer"));
    // Covers the whole visit, including the taps on the rows.
    EXPECT_EQ(writes(), 0);
}
