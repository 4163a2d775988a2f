// The pet tracking's shared texts in both languages, the collar pictures,
// the walk distance, the day and poll period of the daily walk in two time
// zones, and the pin badges and helpers of the zone rules.
#include "core/location/kitten_texts.h"
#include "core/location/kitten_daily_walk.h"
#include "core/location/kitten_zones.h"
#include "l10n/app_localizations.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A fixed "now" is handed to the functions under test, so the ages are exact and do not depend on
// when the test runs.
const QDateTime kTextsNow(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
const AppLocalizationsEn en;
const AppLocalizationsHu hu;

// A negative number of seconds gives a time after "now", which the tables use for a collar clock
// that runs ahead.
QDateTime textsAgo(qint64 seconds) {
    return kTextsNow.addSecs(-seconds);
}

}  // namespace

TEST(KittenTextsTest, UpdatedLabelsInBothLanguages) {
    // Ages are cut down, never rounded up: 59 * 60 + 59 = 3599 s is still 59 minutes, 119 minutes
    // is 1 hour, and 23 * 3600 + 3599 = 86399 s is 23 hours, one second short of a day. A time in
    // the future counts as just now. English changes between singular and plural, Hungarian keeps
    // one form.
    struct Case {
        std::optional<qint64> ageSeconds;
        const char* english;
        const char* hungarian;
    } cases[] = {
        {std::nullopt, "Updated: unknown", "Frissítve: ismeretlen"},
        {-30, "Updated: just now", "Frissítve: épp most"},
        {59, "Updated: just now", "Frissítve: épp most"},
        {60, "Updated: 1 minute ago", "Frissítve: 1 perce"},
        {119, "Updated: 1 minute ago", "Frissítve: 1 perce"},
        {59 * 60 + 59, "Updated: 59 minutes ago", "Frissítve: 59 perce"},
        {119 * 60, "Updated: 1 hour ago", "Frissítve: 1 órája"},
        {23 * 3600 + 3599, "Updated: 23 hours ago", "Frissítve: 23 órája"},
        {24 * 3600, "Updated: 1 day ago", "Frissítve: 1 napja"},
        {3 * 24 * 3600, "Updated: 3 days ago", "Frissítve: 3 napja"},
    };
    for (const Case& c : cases) {
        // An empty age becomes an empty time, which is not the same as an age of zero. The type is
        // spelled out because a plain QDateTime and nullopt have no common type for the
        // conditional.
        const std::optional<QDateTime> time =
            c.ageSeconds ? std::optional<QDateTime>(textsAgo(*c.ageSeconds)) : std::nullopt;
        EXPECT_EQ(kittenPositionUpdatedLabel(en, time, kTextsNow), QString::fromUtf8(c.english));
        EXPECT_EQ(kittenPositionUpdatedLabel(hu, time, kTextsNow), QString::fromUtf8(c.hungarian));
    }
    // The relative form is the same text without the lead word: 300 s gives 5 minutes, and a
    // missing time gives the bare word for unknown.
    EXPECT_EQ(kittenPositionUpdatedRelative(en, textsAgo(300), kTextsNow), "5 minutes ago");
    EXPECT_EQ(kittenPositionUpdatedRelative(hu, std::nullopt, kTextsNow), "ismeretlen");
}

TEST(KittenTextsTest, PinAgeLabelsInBothLanguages) {
    // A pin age has no "just now": it starts at 1 minute, even for a time 10 s in the future.
    // Above that it is cut down, so 110 s is 1 minute, 120 s is 2, and 50 hours, or 2.08 days, is
    // 2 days.
    struct Case {
        qint64 ageSeconds;
        const char* english;
        const char* hungarian;
    } cases[] = {
        {-10, "pin 1 min old", "pin 1 perce"},        {110, "pin 1 min old", "pin 1 perce"},
        {120, "pin 2 min old", "pin 2 perce"},        {3600, "pin 1 hr old", "pin 1 órája"},
        {5 * 3600, "pin 5 hr old", "pin 5 órája"},    {24 * 3600, "pin 1 day old", "pin 1 napja"},
        {50 * 3600, "pin 2 days old", "pin 2 napja"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kittenPositionSinceLabel(en, textsAgo(c.ageSeconds), kTextsNow), c.english);
        EXPECT_EQ(kittenPositionSinceLabel(hu, textsAgo(c.ageSeconds), kTextsNow),
                  QString::fromUtf8(c.hungarian));
    }
}

TEST(KittenTextsTest, ThePinAgeShowsOnlyWhenTheServerSyncedSinceAnOldFix) {
    TractivePet pet{.id = "p", .trackerId = "t"};
    EXPECT_FALSE(kittenPositionFixSinceLabel(en, pet, kTextsNow)) << "no fix time";
    // The fix is 10 minutes old, enough for an age, but the sync came just 30 s after it, so the
    // pin is as recent as the server's news and no age is shown.
    pet.lastUpdateAt = textsAgo(600);
    pet.lastSyncedAt = textsAgo(570);
    EXPECT_FALSE(kittenPositionFixSinceLabel(en, pet, kTextsNow)) << "synced 30 s after the fix";
    // Now the sync is 300 s later than the fix: the server has been heard since, and the pin has
    // stayed old.
    pet.lastSyncedAt = textsAgo(300);
    EXPECT_EQ(kittenPositionFixSinceLabel(en, pet, kTextsNow), "pin 10 min old");
    // With no sync time to compare, the age of the fix alone decides.
    pet.lastSyncedAt.reset();
    EXPECT_EQ(kittenPositionFixSinceLabel(hu, pet, kTextsNow), "pin 10 perce");
    // 60 s is below the 90 s limit, so the label goes away even with no sync time.
    pet.lastUpdateAt = textsAgo(60);
    EXPECT_FALSE(kittenPositionFixSinceLabel(en, pet, kTextsNow)) << "a fix under 90 s old";
}

TEST(KittenTextsTest, ZoneNamesAndActivities) {
    // The id "house:main" picks the translated word for the house, and the zone's own name is
    // ignored. The garden has another id and keeps its name in both languages.
    const GeofenceZone house{.id = "house:main", .name = "Home sweet home"};
    const GeofenceZone garden{.id = "g", .name = "Garden"};
    EXPECT_EQ(kittenGeofenceZoneName(en, house), "House");
    EXPECT_EQ(kittenGeofenceZoneName(hu, house), QString::fromUtf8("Ház"));
    EXPECT_EQ(kittenGeofenceZoneName(hu, garden), "Garden");
    EXPECT_EQ(kittenActivityLabel(hu, "sleeping"), "Alszik");
    EXPECT_EQ(kittenActivityLabel(en, "resting"), "Resting");
    // An activity that is not known reads as active, so a new word from the server still gives a
    // translated label.
    EXPECT_EQ(kittenActivityLabel(hu, "zooming"), QString::fromUtf8("Aktív"));
}

TEST(KittenTextsTest, CollarPicturesBySizeModelAndEdition) {
    // The model picks the collar's size: "tg7xyz", "CAT6" and "x-cat-6" all give the small one, so
    // case does not matter and extra characters around the code are allowed. Without a model the
    // larger cat5 pictures are used. The edition then picks the colour: "lilac" and "Purple" share
    // lavender, and a small collar without an edition is brown. With neither value there is no
    // picture.
    struct Case {
        std::optional<QString> edition, model;
        std::optional<QString> asset;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {"lilac", "tg7xyz", "assets/trackers/cat-6-mini-lavender.png"},
        {"Purple", "CAT6", "assets/trackers/cat-6-mini-lavender.png"},
        {"Jet Black", "TG7", "assets/trackers/cat-6-mini-black.png"},
        {"DB", "x-cat-6", "assets/trackers/cat-6-mini-black.png"},
        {"Brown", "TG7", "assets/trackers/cat-6-mini-brown.png"},
        {std::nullopt, "TG7", "assets/trackers/cat-6-mini-brown.png"},
        {"Dark Brown", "TG5", "assets/trackers/cat5-dark-blue.png"},
        {"MINT", "TG5", "assets/trackers/cat5-mint.png"},
        {"Ocean Blue", std::nullopt, "assets/trackers/cat5-dark-blue.png"},
        {"Brown", std::nullopt, "assets/trackers/cat5-brown.png"},
    };
    for (const Case& c : cases) {
        const auto asset = kittenTrackerDeviceAsset(c.edition, c.model);
        EXPECT_EQ(asset, c.asset) << c.edition.value_or("-").toStdString() << " "
                                  << c.model.value_or("-").toStdString();
        if (asset) {
            // A name that the function can return is of no use unless the picture is built in, so
            // the resource is looked up too.
            EXPECT_TRUE(QFile::exists(":/qt/qml/Quillo/" + *asset)) << asset->toStdString();
        }
    }
    // The size depends on the model as well: the small collar is taller than wide, while the
    // picture used without a model is wider than tall. A lower-case code is enough to match.
    EXPECT_EQ(kittenTrackerDeviceDisplaySize(QString("tg7")), QSizeF(34.68, 38.76));
    EXPECT_EQ(kittenTrackerDeviceDisplaySize(std::nullopt), QSizeF(40.12, 25.16));
}

TEST(KittenTextsTest, WalkDistances) {
    // The unit is chosen before rounding, so 999.6 is still in metres and reads "1000 m", while
    // 1000 reads "1.00 km". Shorter walks in kilometres have two decimals, which turns 9999 m into
    // "10.00 km"; 12345 m has one decimal and reads "12.3 km".
    const std::pair<double, const char*> cases[] = {
        {0, "0 m"},        {640.4, "640 m"},   {999.6, "1000 m"},  {1000, "1.00 km"},
        {1234, "1.23 km"}, {9999, "10.00 km"}, {12345, "12.3 km"},
    };
    for (const auto& [meters, text] : cases) EXPECT_EQ(formatKittenWalkDistance(meters), text);
}

TEST(KittenTextsTest, TheWalkDayAndPollPeriodFollowTheLocalZone) {
    const QTimeZone budapest("Europe/Budapest");  // UTC+01:00 in December
    const QTimeZone stJohns("America/St_Johns");  // UTC-03:30 in December
    // A zone is invalid when the system has no data for it, and the results below would then say
    // nothing about the functions.
    ASSERT_TRUE(budapest.isValid() && stJohns.isValid());
    // 23:30 UTC is 00:30 on the 15th in Budapest and 20:00 on the 14th in St John's, so one moment
    // belongs to two walk days.
    const QDateTime lateUtc(QDate(2026, 12, 14), QTime(23, 30), Qt::UTC);
    EXPECT_EQ(kittenUtcOffsetMinutes(lateUtc, budapest), 60);
    // West of Greenwich the offset is negative, and it need not be whole hours: -3.5 * 60 = -210.
    EXPECT_EQ(kittenUtcOffsetMinutes(lateUtc, stJohns), -210);
    EXPECT_EQ(kittenLocalDayKey(lateUtc, budapest), "2026-12-15");
    EXPECT_EQ(kittenLocalDayKey(lateUtc, stJohns), "2026-12-14");
    // 01:00 UTC less 3:30 is 21:30 of the evening before, so the day goes back to 1 January.
    const QDateTime earlyUtc(QDate(2026, 1, 2), QTime(1, 0), Qt::UTC);
    EXPECT_EQ(kittenLocalDayKey(earlyUtc, stJohns), "2026-01-01");

    // The rows pin both ends of each period of the day: 12600 s, or 3.5 hours, from midnight to
    // 6:59, then 600 s until 20:59, then 3600 s until midnight.
    struct Case {
        QTime local;
        int seconds;
    } cases[] = {{QTime(6, 59), 12600}, {QTime(7, 0), 600},    {QTime(20, 59), 600},
                 {QTime(21, 0), 3600},  {QTime(23, 59), 3600}, {QTime(0, 0), 12600}};
    for (const QTimeZone& zone : {budapest, stJohns}) {
        for (const Case& c : cases) {
            // Each time is built as wall-clock time in the zone under test. The same local hour is
            // 4.5 hours apart in the two zones, yet it must give the same period.
            const QDateTime at(QDate(2026, 12, 14), c.local, zone);
            EXPECT_EQ(kittenDailyWalkRefreshIntervalMs(at, zone), c.seconds * 1000)
                << zone.id().toStdString() << " " << c.local.toString().toStdString();
        }
    }
}

TEST(KittenTextsTest, TodaysWalkTakesTheLargerOfThePetAndThePoll) {
    KittenDailyWalkState walk;
    walk.metersByPetId = {{"p", 1200}, {"q", 800}};
    TractivePet p{.id = "p", .trackerId = "t"};
    p.dailyWalkMeters = 1500;
    // The pet's own distance counts for this day alone. On the 14th the larger of 1500 and 1200
    // wins; on the 15th the 1500 is out of date and the polled 1200 is left.
    p.dailyWalkDay = "2026-12-14";
    EXPECT_EQ(kittenWalkMetersFor(p, walk, "2026-12-14"), 1500);
    EXPECT_EQ(kittenWalkMetersFor(p, walk, "2026-12-15"), 1200) << "yesterday's own value";
    const TractivePet q{.id = "q", .trackerId = "t"};
    // This pet has no distance of its own, so the polled value stands by itself.
    EXPECT_EQ(kittenWalkMetersFor(q, walk, "2026-12-14"), 800);
    // With neither source the result is empty and not 0, so a missing distance can be told from a
    // cat that has not walked.
    EXPECT_FALSE(kittenWalkMetersFor(TractivePet{.id = "r"}, walk, "2026-12-14"));
}

TEST(KittenZoneHelpersTest, BadgesFollowLiveActivityAndTheGhostSnap) {
    // A live pet gets neither badge, whatever it does. A resting pet loses the sleep badge once
    // its fix is old: 120 s keeps it and 360 s does not, while a sleeping one keeps it after an
    // hour. An offset of 0.00108 degrees of latitude is about 120 m; it takes the active badge
    // away but leaves a sleeper's badge alone.
    struct Case {
        const char* what;
        const char* activity;
        bool live;
        qint64 fixAgeSeconds;
        double rawOffset;  // degrees of latitude between the raw fix and the server's
        bool active, sleep;
    } cases[] = {
        {"active", "active", false, 60, 0, true, false},
        {"sleeping", "sleeping", false, 3600, 0, false, true},
        {"resting, fresh fix", "resting", false, 120, 0, false, true},
        {"resting, 6 minutes", "resting", false, 360, 0, false, false},
        {"live", "active", true, 60, 0, false, false},
        {"live sleeper", "sleeping", true, 60, 0, false, false},
        {"ghost snap", "active", false, 60, 0.00108, false, false},
        {"sleeper 120 m away", "sleeping", false, 600, 0.00108, false, true},
    };
    for (const Case& c : cases) {
        TractivePet pet{.id = "p", .trackerId = "t", .lat = 47.0, .lng = 19.0};
        pet.rawLat = 47.0 + c.rawOffset;
        // The longitudes are equal, so the distance between the two positions comes from the
        // latitude offset alone.
        pet.rawLng = 19.0;
        pet.activityState = c.activity;
        pet.liveActive = c.live;
        pet.lastUpdateAt = textsAgo(c.fixAgeSeconds);
        EXPECT_EQ(kittenMapShowActiveBadge(pet, kTextsNow), c.active) << c.what;
        EXPECT_EQ(kittenMapShowSleepBadge(pet, kTextsNow), c.sleep) << c.what;
    }
}

TEST(KittenZoneHelpersTest, LabelZonesHouseAndDisplayPositions) {
    const GeofenceZone label{
        .id = "l", .name = "Bed", .type = "label", .polygon = {{1, 1}, {1, 3}, {3, 3}}};
    const GeofenceZone house{.id = "house:main", .name = "House", .type = "safe"};
    const QList<GeofenceZone> zones{house, label, GeofenceZone{.id = "x", .name = "X"}};
    // The type "label" decides: the safe house and the zone without a type are both left out.
    EXPECT_EQ(kittenLabelGeofenceZones(zones), QList<GeofenceZone>{label});
    EXPECT_EQ(houseGeofenceFromZones(zones), house);
    EXPECT_TRUE(isHouseGeofenceZoneName("In House"));
    EXPECT_FALSE(isHouseGeofenceZoneName("house"));
    // The three points are the corners of the label zone's polygon.
    EXPECT_EQ(kittenLabelZoneMapPoints(zones).size(), 3);
    const GeoPoint centre = kittenLabelZoneCentroid(label.polygon);
    // The centre is the plain mean of the corners: (1 + 1 + 3) / 3 for the latitude and (1 + 3 +
    // 3) / 3 for the longitude.
    EXPECT_DOUBLE_EQ(centre.lat, 5.0 / 3);
    EXPECT_DOUBLE_EQ(centre.lng, 7.0 / 3);
    EXPECT_EQ(kittenLabelZoneCentroid({{4, 5}}), (GeoPoint{4, 5}));
    // An empty polygon has no mean, so the map's default centre stands in and nothing is divided
    // by zero.
    EXPECT_EQ(kittenLabelZoneCentroid({}), kittenMapDefaultCenter());

    TractivePet placed{.id = "a", .trackerId = "t", .lat = 1, .lng = 2, .rawLat = 1.5};
    const TractivePet unplaced{.id = "b", .trackerId = "t"};
    const KittenMapPositionPrefs raw{.useRawGps = true};
    // With raw GPS chosen the shown latitude changes from 1 to the raw 1.5, even though no raw
    // longitude is set.
    EXPECT_EQ(kittenPetForMapDisplay(placed, raw, kTextsNow).lat, 1.5);
    EXPECT_EQ(kittenPetForMapDisplay(placed, raw, kTextsNow).rawLat, 1.5);
    // A pet without a position comes back unchanged, with no made-up place.
    EXPECT_EQ(kittenPetForMapDisplay(unplaced, raw, kTextsNow), unplaced);
    // The list of points leaves out the unplaced pet, while the list of pets below keeps it, so
    // the two can differ in length. With default preferences the point is the server's position
    // and not the raw one.
    EXPECT_EQ(kittenPetMapDisplayPoints({unplaced, placed}, {}, kTextsNow),
              (QList<GeoPoint>{{1, 2}}));
    EXPECT_EQ(kittenPetsForMapDisplay({placed, unplaced}, raw, kTextsNow).size(), 2);
}

TEST(KittenZoneHelpersTest, ThePolygonCacheComparesContentAndStaysBounded) {
    // The cache outlives a single test, so it is emptied first; otherwise entries left by others
    // would spoil the exact counts below.
    clearKittenGeofenceCache();
    // A square reaching one degree to each side of the given latitude and of longitude 0.
    const auto square = [](double lat) {
        return QList<GeoPoint>{{lat - 1, -1}, {lat - 1, 1}, {lat + 1, 1}, {lat + 1, -1}};
    };
    QList<GeofenceZone> zones{
        GeofenceZone{.id = "a", .name = "A", .type = "safe", .polygon = square(0)}};
    EXPECT_EQ(resolveKittenZoneAt(zones, 0, 0)->id, "a");
    EXPECT_EQ(resolveKittenZoneAt(zones, 0, 0)->id, "a");
    EXPECT_EQ(kittenGeofenceCacheSize(), 1) << "the same list is converted once";

    // A moved vertex, a new name or a switched-off zone is a new list.
    QList<GeofenceZone> moved = zones;
    // This square covers latitudes 9 to 11, so the point 0, 0 is now outside. A result kept for
    // the old polygon would still find the zone.
    moved[0].polygon = square(10);
    EXPECT_FALSE(resolveKittenZoneAt(moved, 0, 0));
    QList<GeofenceZone> off = zones;
    off[0].enabled = false;
    EXPECT_FALSE(resolveKittenZoneAt(off, 0, 0));
    QList<GeofenceZone> renamed = zones;
    renamed[0].name = "B";
    EXPECT_EQ(resolveKittenZoneAt(renamed, 0, 0)->name, "B");
    // One entry each for the first list, the moved, the switched-off and the renamed one. A zone
    // that gives no match is kept too.
    EXPECT_EQ(kittenGeofenceCacheSize(), 4);

    // A hundred lists that differ just in the id are far more than the 32 entries allowed, so the
    // cache has to let old ones go.
    for (int i = 0; i < 100; ++i) {
        QList<GeofenceZone> other = zones;
        other[0].id = QString::number(i);
        resolveKittenZoneAt(other, 0, 0);
    }
    EXPECT_LE(kittenGeofenceCacheSize(), 32);
    // The first list still gives the right zone, whether its entry was kept or has to be built
    // again.
    EXPECT_EQ(resolveKittenZoneAt(zones, 0, 0)->id, "a");
}

// Run again by ctest with TZ=America/St_Johns (tests/location/extra.cmake):
// the system's own zone, which the client uses, gives the day and offset.
TEST(KittenSystemZoneTest, TheProcessZoneDecidesTheDayAndTheOffset) {
    // The expected values hold in this zone alone, so in other runs the test is skipped and does
    // not fail.
    if (qgetenv("TZ") != "America/St_Johns") GTEST_SKIP() << "needs TZ=America/St_Johns";
    const QTimeZone system = QTimeZone::systemTimeZone();
    // 02:00 UTC on the 15th is 22:30 on the 14th in St John's, so the day, the offset and the poll
    // period all differ from what UTC would give.
    const QDateTime lateUtc(QDate(2026, 12, 15), QTime(2, 0), Qt::UTC);
    EXPECT_EQ(kittenUtcOffsetMinutes(lateUtc, system), -210);
    EXPECT_EQ(kittenLocalDayKey(lateUtc, system), "2026-12-14");
    // 22:30 falls in the hourly evening period. Reading the UTC hour, 2, would give the night's
    // 12600 s.
    EXPECT_EQ(kittenDailyWalkRefreshIntervalMs(lateUtc, system), 3600 * 1000) << "22:30 local";
}
