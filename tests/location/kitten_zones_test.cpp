// The zone rules of the tracked pets: the point test, which zone wins where
// zones overlap, where the map puts a pet (the server's snapped position or
// the collar's own fix), the server's zone fields as a fall-back, whether a
// pet is outside its safe area, and the zone line the chat panel shows.
#include "core/location/kitten_zones.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

namespace {

// A fixed time in UTC that the tests pass in as the present, so the age of a fix doesn't depend on
// when they run.
const QDateTime kNow = QDateTime::fromString("2026-06-01T12:00:00Z", Qt::ISODate);

// An axis-aligned square of the given half size around a centre.
QList<GeoPoint> square(double lat, double lng, double half) {
    // The corners go round the ring in order and the first is not repeated. square(0, 0, 1) runs
    // from (-1, -1) to (1, 1).
    return {{lat - half, lng - half},
            {lat - half, lng + half},
            {lat + half, lng + half},
            {lat + half, lng - half}};
}

// Without a name the id is used as the name. This matters where names count, as in the ranking of
// "In House" and in the fall-back by zone name.
GeofenceZone zone(const char* id, const char* type, QList<GeoPoint> polygon,
                  const char* name = nullptr) {
    GeofenceZone z;
    z.id = id;
    z.name = name ? name : id;
    z.type = type;
    z.polygon = std::move(polygon);
    return z;
}

// Sets only the server's position. The collar's raw fix and the server's zone fields stay unset
// until a test fills them in.
TractivePet petAt(double lat, double lng) {
    TractivePet p;
    p.id = "p1";
    p.trackerId = "t1";
    p.lat = lat;
    p.lng = lng;
    return p;
}

// About 0.001 degrees of latitude are 111 m.
constexpr double k120m = 0.00108;
// The two distances lie on either side of the ghost snap limit: the cases treat 120 m as far
// enough away for the raw fix to win, and 60 m as too close.
constexpr double k60m = 0.00054;

}  // namespace

TEST(KittenZonesTest, PointTestNeedsThreeVerticesAndFollowsTheEdges) {
    const auto triangle = QList<GeoPoint>{{0, 0}, {0, 10}, {10, 0}};
    // The long edge is the line where both coordinates add up to 10. (2, 2) gives 4 and lies
    // inside; (6, 6) gives 12 and lies beyond it.
    EXPECT_TRUE(pointInPolygon({2, 2}, triangle));
    EXPECT_FALSE(pointInPolygon({6, 6}, triangle));  // beyond the long edge
    EXPECT_FALSE(pointInPolygon({-1, 2}, triangle));
    EXPECT_FALSE(pointInPolygon({1, 1}, {{0, 0}, {0, 10}}));
    // A concave ring: the notch is outside.
    const auto u = QList<GeoPoint>{{0, 0}, {0, 3}, {3, 3}, {3, 2}, {1, 2}, {1, 1}, {3, 1}, {3, 0}};
    // In the base that joins the two arms. The next point has the same longitude but sits at
    // latitude 2, between the arms, where a test of the bounding box alone would say inside.
    EXPECT_TRUE(pointInPolygon({0.5, 1.5}, u));
    EXPECT_FALSE(pointInPolygon({2, 1.5}, u));
}

TEST(KittenZonesTest, OverlappingZonesResolveByRankThenSize) {
    const auto bigSafe = zone("safe-big", "safe", square(0, 0, 10));
    const auto smallSafe = zone("safe-small", "safe", square(0, 0, 2));
    const auto danger = zone("danger", "danger", square(0, 0, 5));
    const auto house = zone("house:main", "safe", square(0, 0, 8), "House");
    // Neutral and with an ordinary id, so only its name can lift it above the smaller safe zone.
    const auto namedHouse = zone("h2", "neutral", square(0, 0, 8), "In House");
    struct Case {
        const char* what;
        QList<GeofenceZone> zones;
        const char* expected;
    };
    // The point (0.5, 0.5) lies in every one of these squares, so rank and size alone decide. The
    // winner stands second in each list, so taking the first zone that contains the point would
    // fail.
    const Case cases[] = {
        {"danger inside a larger safe zone", {bigSafe, danger}, "danger"},
        {"danger wins over a smaller safe zone", {smallSafe, danger}, "danger"},
        {"house over a smaller safe zone", {smallSafe, house}, "house:main"},
        {"a zone named In House ranks as the house", {smallSafe, namedHouse}, "h2"},
        {"the smaller of two safe zones", {bigSafe, smallSafe}, "safe-small"},
    };
    for (const auto& c : cases) {
        const auto found = resolveKittenZoneAt(c.zones, 0.5, 0.5);
        ASSERT_TRUE(found) << c.what;
        EXPECT_EQ(found->id, c.expected) << c.what;
    }
    auto disabled = bigSafe;
    disabled.enabled = false;
    EXPECT_FALSE(resolveKittenZoneAt({disabled}, 0.5, 0.5));
    EXPECT_FALSE(resolveKittenZoneAt({zone("two", "safe", {{0, 0}, {1, 1}})}, 0.5, 0.5));
    // (5, 5) lies outside a square that reaches only to 2.
    EXPECT_FALSE(resolveKittenZoneAt({smallSafe}, 5, 5));
}

TEST(KittenZonesTest, TheMapPlacesThePetByTheSettingsAndTheGhostSnapRule) {
    const KittenMapPositionPrefs snap{false, KittenMapHomeSnapMode::defaultSnap};
    const KittenMapPositionPrefs raw{true, KittenMapHomeSnapMode::defaultSnap};
    const KittenMapPositionPrefs off{false, KittenMapHomeSnapMode::off};
    const KittenMapPositionPrefs stale{false, KittenMapHomeSnapMode::staleOnly};
    const auto minutesAgo = [](int m) { return kNow.addSecs(-60 * m); };
    // The server puts the pet at 47.5 and the raw fix lies north of it by the given offset, so the
    // resulting latitude tells which of the two was used.
    const auto pet = [](double rawOffset, const char* activity, std::optional<QDateTime> at,
                        bool live = false) {
        TractivePet p = petAt(47.5, 19.0);
        p.rawLat = 47.5 + rawOffset;
        p.rawLng = 19.0;
        p.activityState = activity;
        p.lastUpdateAt = at;
        p.liveActive = live;
        return p;
    };
    struct Case {
        const char* what;
        TractivePet pet;
        KittenMapPositionPrefs prefs;
        double expectedLat;
    };
    // In stale-only mode the server's position takes over once the fix is old enough, with the
    // limit itself included: 30 minutes for an active pet, 5 for a resting one. Without a fix time
    // the pet is not treated as stale and the raw fix is used.
    const Case cases[] = {
        {"active, raw fix 120 m away: the raw fix even when snapping",
         pet(k120m, "active", minutesAgo(20)), snap, 47.5 + k120m},
        {"sleeping, 10 min old fix 120 m away: no ghost snap, the server position",
         pet(k120m, "sleeping", minutesAgo(10)), snap, 47.5},
        {"sleeping but live, 120 m away: ghost snap", pet(k120m, "sleeping", minutesAgo(10), true),
         snap, 47.5 + k120m},
        {"raw 60 m away is never a ghost snap", pet(k60m, "active", minutesAgo(1)), snap, 47.5},
        {"raw setting", pet(k60m, "active", minutesAgo(1)), raw, 47.5 + k60m},
        {"snap off", pet(k60m, "resting", minutesAgo(90)), off, 47.5 + k60m},
        {"stale only, active, 29 min", pet(k60m, "active", minutesAgo(29)), stale, 47.5 + k60m},
        {"stale only, active, 30 min", pet(k60m, "active", minutesAgo(30)), stale, 47.5},
        {"stale only, resting, 4 min", pet(k60m, "resting", minutesAgo(4)), stale, 47.5 + k60m},
        {"stale only, resting, 5 min", pet(k60m, "resting", minutesAgo(5)), stale, 47.5},
        {"stale only, no fix time", pet(k60m, "resting", std::nullopt), stale, 47.5 + k60m},
    };
    for (const auto& c : cases) {
        const auto at = kittenMapDisplayCoords(c.pet, c.prefs, kNow);
        ASSERT_TRUE(at) << c.what;
        EXPECT_DOUBLE_EQ(at->lat, c.expectedLat) << c.what;
    }
    // Only lat/lng: placed there in every mode (the raw position falls back).
    for (const auto& prefs : {snap, raw, off, stale}) {
        const auto at = kittenMapDisplayCoords(petAt(1, 2), prefs, kNow);
        ASSERT_TRUE(at);
        EXPECT_EQ(*at, (GeoPoint{1, 2}));
    }
    // With no coordinates of either kind there is no place on the map, and the result is empty,
    // not (0, 0).
    EXPECT_FALSE(kittenMapDisplayCoords(TractivePet{}, snap, kNow));
}

TEST(KittenZonesTest, WithoutAPositionTheServersZoneFieldsDecide) {
    const auto garden = zone("z-garden", "safe", square(0, 0, 1), "Garden");
    const auto street = zone("z-street", "danger", square(5, 5, 1), "Street");
    const QList<GeofenceZone> zones{garden, street};
    const KittenMapPositionPrefs prefs;
    TractivePet p;
    // Id and name point to different zones on purpose: the id must win. Once the id matches no
    // zone, the name is tried.
    p.zoneId = "z-street";
    p.zoneName = "Garden";
    EXPECT_EQ(kittenZoneForPet(p, zones, prefs, kNow)->id, "z-street");
    p.zoneId = "gone";
    EXPECT_EQ(kittenZoneForPet(p, zones, prefs, kNow)->id, "z-garden");
    // "Outside zones" names no zone, not even one called so.
    p.zoneName = "Outside zones";
    EXPECT_FALSE(kittenZoneForPet(p, {garden, zone("o", "safe", square(0, 0, 1), "Outside zones")},
                                  prefs, kNow));
    // With a position outside every zone the server's name does not count.
    TractivePet placed = petAt(20, 20);
    // (20, 20) is in neither zone. Having a position settles the matter, so the matching name must
    // not bring the garden back.
    placed.zoneName = "Garden";
    EXPECT_FALSE(kittenZoneForPet(placed, zones, prefs, kNow));
}

TEST(KittenZonesTest, OutsideTheSafeAreaUnlessInASafeOrLabelZone) {
    const auto safe = zone("safe", "safe", square(0, 0, 10));
    const auto label = zone("label", "label", square(20, 20, 1));
    // Lies wholly inside the safe zone. At (0.5, 0.5) the smaller zone wins, so the pet counts as
    // outside even though the safe zone contains it too.
    const auto neutralInSafe = zone("corner", "neutral", square(0, 0, 1));
    const auto house = zone("house:main", "neutral", square(40, 40, 1));
    const QList<GeofenceZone> zones{safe, label, neutralInSafe, house};
    const KittenMapPositionPrefs prefs;
    struct Case {
        const char* what;
        TractivePet pet;
        QList<GeofenceZone> zones;
        bool outside;
    };
    // The first and last cases show the two defaults: with no zones defined nobody is outside, but
    // once there are zones, a pet that can't be matched to one is.
    const Case cases[] = {
        {"no zones at all", petAt(90, 90), {}, false},
        {"in no zone", petAt(90, 90), zones, true},
        {"in the safe zone", petAt(5, 5), zones, false},
        {"in a label zone", petAt(20, 20), zones, false},
        {"in a small neutral zone inside the safe zone", petAt(0.5, 0.5), zones, true},
        {"in a house zone that is not safe", petAt(40, 40), zones, true},
        {"no position and no server zone", TractivePet{}, zones, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kittenPetOutsideSafeZone(c.pet, c.zones, prefs, kNow), c.outside) << c.what;
}

TEST(KittenZonesTest, TheZoneLineNamesAndColoursTheZoneInBothLanguages) {
    const AppLocalizationsEn en;
    const AppLocalizationsHu hu;
    // The caller's fall-back colour. It differs from the green, blue and red below, so a result in
    // lilac shows that no zone rule chose the colour.
    const QColor lilac(0xFF8A7FC2);
    const auto garden = zone("z-garden", "safe", square(0, 0, 1), "Garden");
    // Not const, because a later step gives this house a colour of its own.
    auto house = zone("house:main", "safe", square(10, 10, 1), "House");
    const KittenMapPositionPrefs prefs;

    auto ui = kittenPetZoneUi(en, petAt(0.5, 0.5), {garden, house}, lilac, prefs, kNow);
    EXPECT_EQ(ui.label, "Garden");
    EXPECT_EQ(ui.color, QColor(0xFF2E7D32));
    EXPECT_TRUE(ui.inSafeZone);
    EXPECT_FALSE(ui.outsideSafeZone);

    // The house is blue without a colour of its own, even when safe.
    ui = kittenPetZoneUi(hu, petAt(10, 10), {garden, house}, lilac, prefs, kNow);
    // The house is translated from "House" to "Ház", whereas other zones, such as Garden or Barn,
    // keep the name they were given.
    EXPECT_EQ(ui.label, "Ház");
    EXPECT_EQ(ui.color, QColor(0xFF1976D2));
    // The colour is read from the zone passed in, so the call must be made again. A zone's own
    // colour goes before the house blue.
    house.color = "#FF9800";
    EXPECT_EQ(kittenPetZoneUi(en, petAt(10, 10), {house}, lilac, prefs, kNow).color,
              QColor("#FF9800"));

    ui = kittenPetZoneUi(hu, petAt(30, 30), {garden}, lilac, prefs, kNow);
    EXPECT_EQ(ui.label, "Zónán kívül");
    EXPECT_EQ(ui.color, QColor(0xFFD32F2F));
    EXPECT_TRUE(ui.outsideSafeZone);

    // No zones at all: never outside, the caller's colour.
    ui = kittenPetZoneUi(en, petAt(30, 30), {}, lilac, prefs, kNow);
    EXPECT_FALSE(ui.outsideSafeZone);
    EXPECT_EQ(ui.color, lilac);
    // The label and the flag are separate: the text says outside zones although the pet does not
    // count as outside the safe area.
    EXPECT_EQ(ui.label, "Outside zones");

    // Without a position the server's name stands, "In House" read as the house.
    TractivePet unplaced;
    unplaced.zoneName = "In House";
    // The zone list is empty here, so the label can only come from the server's name on the pet.
    EXPECT_EQ(kittenPetZoneUi(hu, unplaced, {}, lilac, prefs, kNow).label, "Ház");
    unplaced.zoneName = "Barn";
    EXPECT_EQ(kittenPetZoneUi(en, unplaced, {}, lilac, prefs, kNow).label, "Barn");

    EXPECT_EQ(kittenActivityLabel(hu, "sleeping"), "Alszik");
    EXPECT_EQ(kittenActivityLabel(en, "resting"), "Resting");
    // A state that isn't known is shown as active, not left blank.
    EXPECT_EQ(kittenActivityLabel(en, "anything"), "Active");
}
