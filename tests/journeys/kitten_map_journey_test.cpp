// The cats' live map as a person reaches it today: from a chat, a tap on the
// danger panel opens the map with the garden, the zones and the cats' pins;
// a drag moves it, the wheel zooms it, the map button switches between the
// satellite and the street map (whose tiles then come), the home button
// frames the home zone, and the back button returns to the chat. The same
// in Hungarian. Tiles come from the dev server's second origin, set as the
// tile hosts; none of them, nor the garden's, carries a token or a cookie.
// In the chat the danger rows show the cats' photos (the initial where one
// fails), and a zone alert slides in under them until a click takes it away.

#include "core/base/prefs.h"
#include "core/location/map_tiles.h"
#include "core/prefs/kitten_tracking_prefs.h"

#include "journey.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

class KittenMapJourney : public Journey {
protected:
    void openMap(const QString& language = QStringLiteral("en")) {
        const QString tiles = server().origin2Url().toString();
        Prefs::instance().setString(kKittenStreetTileHostKey, tiles);
        Prefs::instance().setString(kKittenImageryTileHostKey, tiles);
        startApp(language);
        signIn(QString::fromLatin1(demo::kAdminEmail));
        click(QStringLiteral("railEntry_") + kDirectChat);
        ASSERT_TRUE(waitShown(QStringLiteral("kittenDangerLine")));
        click(QStringLiteral("kittenDangerPanel"));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenMap")));
    }
    QQuickItem* map() const { return find(QStringLiteral("kittenMap")); }
    double mapValue(const char* name) const { return map()->property(name).toDouble(); }
    // The tiles the view wants have come and are drawn.
    bool tilesShown() {
        return waitFor([&] {
            bool pending = true;
            if (!map() ||
                !QMetaObject::invokeMethod(map(), "tilesPending", Q_RETURN_ARG(bool, pending)))
                return false;
            return !pending && map()->property("drawnTiles").toInt() > 0;
        });
    }
    QStringList origin2Paths() {
        QStringList out;
        for (const QJsonValue& r : server().origin2Requests())
            out.append(r.toObject().value("path").toString());
        return out;
    }
    void expectNoCredentialsSent() {
        for (const QJsonValue& r : server().origin2Requests()) {
            EXPECT_TRUE(r.toObject().value("authorization").isNull());
            EXPECT_TRUE(r.toObject().value("cookie").isNull());
        }
        for (const QJsonValue& r :
             server().control("garden-tile-requests").value("requests").toArray()) {
            EXPECT_TRUE(r.toObject().value("authorization").isNull());
            EXPECT_TRUE(r.toObject().value("cookie").isNull());
        }
    }
};

}  // namespace

TEST_F(KittenMapJourney, TheDangerPanelOpensTheMapThatPansZoomsAndSwitchesStyle) {
    openMap();
    ASSERT_TRUE(waitForText("Kitten Finder", "kittenTrackingTitle"));
    ASSERT_TRUE(waitFor([&] { return !findAll(QStringLiteral("kittenMapMarker")).isEmpty(); }));
    ASSERT_TRUE(tilesShown());
    ASSERT_TRUE(waitFor([&] {
        for (const QString& p : origin2Paths())
            if (p.contains("/World_Imagery/")) return true;
        return false;
    })) << "the satellite map is the first";

    // The wheel zooms out around the pointer: all three cats show, Cirmi and
    // Bogyó outside, Mici at home.
    const QPointF middle(map()->width() / 2, map()->height() / 2);
    const double zoom = mapValue("zoom");
    wheel(map(), middle, -480);
    EXPECT_NEAR(mapValue("zoom"), zoom - 2, 1e-6);
    ASSERT_TRUE(waitFor([&] { return findAll(QStringLiteral("kittenMapMarker")).size() == 3; }))
        << findAll(QStringLiteral("kittenMapMarker")).size();
    ASSERT_TRUE(tilesShown());
    screenshot(QStringLiteral("kitten_map_satellite"));

    // A drag moves the map with the pointer.
    const double lat = mapValue("centerLat"), lng = mapValue("centerLng");
    drag(map(), middle, middle + QPointF(-160, 120));
    EXPECT_GT(mapValue("centerLat"), lat) << "dragged up: the map shows what lies south";
    EXPECT_GT(mapValue("centerLng"), lng);

    // The street map, then home.
    server().control("clear-origin2-requests");
    click(QStringLiteral("kittenMapStyle"));
    ASSERT_TRUE(waitFor([&] {
        for (const QString& p : origin2Paths())
            if (p.startsWith("/rastertiles/voyager/")) return true;
        return false;
    }));
    ASSERT_TRUE(tilesShown());
    click(QStringLiteral("kittenMapZoomHome"));
    EXPECT_GE(mapValue("zoom"), 17);
    screenshot(QStringLiteral("kitten_map_street"));
    expectNoCredentialsSent();

    click(QStringLiteral("kittenTrackingBack"));
    ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
}

TEST_F(KittenMapJourney, HungarianMapButtons) {
    openMap(QStringLiteral("hu"));
    ASSERT_TRUE(waitForText(QString::fromUtf8("Macskakereső"), "kittenTrackingTitle"));
    ASSERT_TRUE(waitFor([&] { return !findAll(QStringLiteral("kittenMapMarker")).isEmpty(); }));
    ASSERT_TRUE(tilesShown());
    EXPECT_EQ(find(QStringLiteral("kittenMapStyle"))->property("label").toString(),
              QString::fromUtf8("Térkép"));
    click(QStringLiteral("kittenMapStyle"));
    EXPECT_EQ(find(QStringLiteral("kittenMapStyle"))->property("label").toString(),
              QString::fromUtf8("Műhold"));
    // A double click zooms in a level.
    const double zoom = mapValue("zoom");
    doubleClick(map(), QPointF(map()->width() / 3, map()->height() / 3));
    ASSERT_TRUE(waitFor([&] { return mapValue("zoom") > zoom + 0.5; }));
    ASSERT_TRUE(tilesShown());
    screenshot(QStringLiteral("kitten_map_hu"));
    expectNoCredentialsSent();
}

// The map's zone and yard label buttons hide and show their layers; the
// switches are kept, so the track history opens with the same layers.
TEST_F(KittenMapJourney, TheZoneAndYardLabelButtonsHideTheirLayersAndTheHistoryKeepsThem) {
    openMap();
    const auto polygons = [&](const QString& mapName) {
        QQuickItem* m = find(mapName);
        return m ? int(m->property("polygons").toList().size()) : -1;
    };
    ASSERT_TRUE(waitFor([&] { return polygons("kittenMap") > 0; }));
    const int all = polygons("kittenMap");
    EXPECT_EQ(find(QStringLiteral("kittenMapLabels"))->property("label").toString(),
              QStringLiteral("Hide yard labels"));

    click(QStringLiteral("kittenMapLabels"));
    ASSERT_TRUE(waitFor([&] { return polygons("kittenMap") < all; }));
    const int withoutLabels = polygons("kittenMap");
    EXPECT_GT(withoutLabels, 0);
    EXPECT_EQ(find(QStringLiteral("kittenMapLabels"))->property("label").toString(),
              QStringLiteral("Show yard labels"));
    click(QStringLiteral("kittenMapZones"));
    ASSERT_TRUE(waitFor([&] { return polygons("kittenMap") == 0; }));
    EXPECT_EQ(find(QStringLiteral("kittenMapZones"))->property("label").toString(),
              QStringLiteral("Show geofences"));

    click(QStringLiteral("kittenTrackingHistory"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenHistoryMap")));
    EXPECT_EQ(polygons("kittenHistoryMap"), 0);
    EXPECT_EQ(find(QStringLiteral("kittenHistoryZones"))->property("label").toString(),
              QStringLiteral("Show geofences"));
    click(QStringLiteral("kittenHistoryZones"));
    ASSERT_TRUE(waitFor([&] { return polygons("kittenHistoryMap") == withoutLabels; }));
    click(QStringLiteral("kittenHistoryBack"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenMap")));
    EXPECT_TRUE(waitFor([&] { return polygons("kittenMap") == withoutLabels; }));
}

// The home shows the cats' card: a row per cat with its battery and zone; a
// click on it opens the map, whose panel lists the cats with their collar
// state; a click on a cat's row marks it and brings its pin to the top.
TEST_F(KittenMapJourney, TheHomeCardOpensTheMapWhosePanelPicksACat) {
    const QString tiles = server().origin2Url().toString();
    Prefs::instance().setString(kKittenStreetTileHostKey, tiles);
    Prefs::instance().setString(kKittenImageryTileHostKey, tiles);
    startApp();
    signIn(QString::fromLatin1(demo::kAdminEmail));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenHomeCard")));
    ASSERT_TRUE(waitFor([&] { return findAll(QStringLiteral("kittenPetName")).size() == 3; }));
    ASSERT_TRUE(waitForText(QStringLiteral("KITTENS"), "kittenHomeCardTitle"));
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("kittenHomeCard"))->opacity() == 1; }));
    QStringList zones;
    for (QQuickItem* z : findAll(QStringLiteral("kittenZoneLabel"))) zones.append(shownText(z));
    EXPECT_TRUE(zones.contains(QStringLiteral("Outside zones"))) << zones.join("|").toStdString();
    screenshot(QStringLiteral("kitten_home_card"));
    // The server hears that the home shows the cats.
    EXPECT_TRUE(waitFor([&] {
        for (const QJsonValue& w :
             server().get("/api/test/tractive-watch").value("watch").toArray())
            if (w.toObject().value("tier").toString() == "home") return true;
        return false;
    }));

    click(QStringLiteral("kittenHomeCard"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenPetPanel")));
    ASSERT_TRUE(waitGone(QStringLiteral("kittenHomeCard")));
    ASSERT_TRUE(waitFor([&] { return !findAll(QStringLiteral("kittenMapMarker")).isEmpty(); }));
    wheel(map(), QPointF(map()->width() / 2, map()->height() / 2), -480);
    ASSERT_TRUE(waitFor([&] { return findAll(QStringLiteral("kittenMapMarker")).size() == 3; }));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenPetRow_pet-mici")));
    click(QStringLiteral("kittenPetRow_pet-mici"));
    ASSERT_TRUE(waitFor([&] {
        for (QQuickItem* m : findAll(QStringLiteral("kittenMapMarker")))
            if (m->z() == 10) return true;
        return false;
    })) << "Mici's pin comes to the top";
    screenshot(QStringLiteral("kitten_map_panel"));

    click(QStringLiteral("kittenTrackingBack"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenHomeCard")));
}

TEST_F(KittenMapJourney, HungarianHomeCardAndPanel) {
    const QString tiles = server().origin2Url().toString();
    Prefs::instance().setString(kKittenStreetTileHostKey, tiles);
    Prefs::instance().setString(kKittenImageryTileHostKey, tiles);
    startApp(QStringLiteral("hu"));
    signIn(QString::fromLatin1(demo::kAdminEmail));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenHomeCard")));
    ASSERT_TRUE(waitForText(QString::fromUtf8("MACSKÁK"), "kittenHomeCardTitle"));
    ASSERT_TRUE(waitFor([&] { return findAll(QStringLiteral("kittenPetName")).size() == 3; }));
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("kittenHomeCard"))->opacity() == 1; }));
    screenshot(QStringLiteral("kitten_home_card_hu"));
    click(QStringLiteral("kittenHomeCard"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenPetPanel")));
    ASSERT_TRUE(waitGone(QStringLiteral("kittenHomeCard")));
    screenshot(QStringLiteral("kitten_map_panel_hu"));
}

TEST_F(KittenMapJourney, TheDangerRowsShowPhotosAndAZoneAlertGoesOnAClick) {
    // Bogyó (on the road) has a photo; Cirmi's (outside every zone) fails.
    server().control(
        "tractive-update",
        {{"pets",
          QJsonArray{QJsonObject{{"id", "pet-bogyo"}, {"customAvatarUrl", "/uploads/bogyo.png"}},
                     QJsonObject{{"id", "pet-cirmi"}, {"tractiveProfilePictureId", "pic-9"}}}}});
    // Every load of Cirmi's picture fails (the home card asks for it first).
    server().control(
        "fail-next",
        {{"path", "/api/tractive/pets/pet-cirmi/avatar"}, {"status", 500}, {"count", 100}});
    // The in-chat alerts switch of the cats' settings page is on.
    Prefs::instance().setBool(kittenInChatAlertEnabledPreference().key(), true);
    startApp();
    signIn(QString::fromLatin1(demo::kAdminEmail));
    click(QStringLiteral("railEntry_") + kDirectChat);
    ASSERT_TRUE(waitFor([&] { return findAll(QStringLiteral("kittenDangerRow")).size() == 2; }));
    // Bogyó's photo comes; Cirmi keeps the initial.
    ASSERT_TRUE(waitFor([&] {
        return findAll(QStringLiteral("kittenDangerPhoto")).size() == 1 &&
               findAll(QStringLiteral("kittenDangerInitial")).size() == 1 &&
               shownText(find(QStringLiteral("kittenDangerInitial"))) == QStringLiteral("C");
    }));

    server().control("kitten-alert",
                     {{"payload", QJsonObject{{"title", QString::fromUtf8("Bogyó left the road")},
                                              {"body", "Now in the garden"},
                                              {"petId", "pet-bogyo"},
                                              {"alertCategory", "leave_danger"}}}});
    ASSERT_TRUE(
        waitForText(QString::fromUtf8("Bogyó left the road"), QStringLiteral("kittenAlertTitle")));
    ASSERT_TRUE(waitFor([&] {
        return find(QStringLiteral("kittenAlertBanner")) &&
               find(QStringLiteral("kittenAlertBanner"))->opacity() == 1 &&
               find(QStringLiteral("kittenAlertTitle"))->opacity() == 1;
    }));
    EXPECT_EQ(shownText(find(QStringLiteral("kittenAlertBody"))),
              QStringLiteral("Now in the garden"));
    EXPECT_EQ(find(QStringLiteral("kittenAlertBar"))->property("color").value<QColor>(),
              QColor(0xFFE65100));
    // It lies under the danger panel, not over its rows.
    QQuickItem* lastRow = findAll(QStringLiteral("kittenDangerRow")).last();
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* bar = find(QStringLiteral("kittenAlertBar"));
        return bar && bar->mapToScene(QPointF(0, 0)).y() >=
                          lastRow->mapToScene(QPointF(0, lastRow->height())).y() - 1;
    }));
    screenshot(QStringLiteral("kitten_chat_alert"));

    click(QStringLiteral("kittenAlertTitle"));
    ASSERT_TRUE(waitGone(QStringLiteral("kittenAlertTitle")));
    EXPECT_EQ(findAll(QStringLiteral("kittenDangerRow")).size(), 2);
}
