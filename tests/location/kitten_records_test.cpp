// The collar records as the server writes them: which values read, which
// make a record unreadable, what is written back, the snap-mode texts, the
// vitals flags, the tracking state's home-card flags and the offline cache.
#include "core/location/kitten_tracking_state.h"
#include "models/json/json_text.h"
#include "models/record_parse_error.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Numbers must keep their written form through this parser, because 57 and 57.0 are told apart
// below.
JsonNode json(const char* text) {
    return parseJsonText(QByteArray(text));
}

// Lets RecordParseError pass through, so a test can wrap the call in EXPECT_THROW.
TractivePet pet(const char* text) {
    return TractivePet::fromJson(json(text));
}

}  // namespace

TEST(KittenRecordsTest, APetReadsItsDefaultsAndTheIdFromPetId) {
    const TractivePet p = pet(R"({"petId": "p-7", "trackerId": "T"})");
    EXPECT_EQ(p.id, "p-7");
    EXPECT_EQ(p.name, "Pet");
    EXPECT_EQ(p.activityState, "active");
    EXPECT_FALSE(p.liveActive);
    EXPECT_FALSE(p.batteryPercent);
    EXPECT_FALSE(p.trackerOnline);
    // Writing settles on one spelling: an id that came in as "petId" goes out as "id" only.
    const QJsonObject written = p.toJson();
    EXPECT_EQ(written.value("id").toString(), "p-7");
    EXPECT_FALSE(written.contains("petId"));
    EXPECT_FALSE(written.contains("lat")) << "unset fields are not written";
    // These keys are written even when the record read had none of them but the tracker id, so the
    // defaults become explicit on the way out.
    for (const char* key : {"trackerId", "name", "activityState", "liveActive", "supportsVitals"})
        EXPECT_TRUE(written.contains(key)) << key;
    // "id" wins over "petId".
    EXPECT_EQ(pet(R"({"id": "a", "petId": "b"})").id, "a");
}

// The numeric fields differ in strictness: the two vitals rates accept a fraction and cut it off,
// the battery level takes integers only, and a coordinate may be written as an integer.
TEST(KittenRecordsTest, NumbersTimesAndTheirWrongTypes) {
    const TractivePet p = pet(R"({"id": "p", "heartRateBpm": 71.9, "respiratoryRateRpm": -3.7,
        "batteryPercent": 57, "lat": 47, "speed": 1.5, "lastUpdateAt": "not a date",
        "lastSyncedAt": "2026-12-14T10:00:00Z", "trackerOnline": false})");
    EXPECT_EQ(p.heartRateBpm, 71);
    // Rounding down would give -4 here, and rounding to the nearest would turn the heart rate of
    // 71.9 into 72.
    EXPECT_EQ(p.respiratoryRateRpm, -3) << "truncated toward zero";
    EXPECT_EQ(p.batteryPercent, 57);
    EXPECT_EQ(p.lat, 47.0);
    EXPECT_FALSE(p.lastUpdateAt) << "a text that is no date reads as none";
    ASSERT_TRUE(p.lastSyncedAt);
    EXPECT_EQ(p.lastSyncedAt->toUTC(), QDateTime(QDate(2026, 12, 14), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(p.trackerOnline, false);

    // Each text spoils a single field, and that is enough to reject the whole record. A date that
    // is a number throws, while the date text above that can't be parsed just reads as none; the
    // heart rate, lenient about fractions, still refuses a string.
    const char* unreadable[] = {
        R"({"id": "p", "batteryPercent": 57.0})",  // an integer written with a fraction
        R"({"id": "p", "batteryPercent": "57"})",
        R"({"id": "p", "lastUpdateAt": 1765000000})",
        R"({"id": "p", "lat": "47.5"})",
        R"({"id": "p", "liveActive": "true"})",
        R"({"id": "p", "name": 5})",
        R"({"id": "p", "heartRateBpm": "70"})",
    };
    for (const char* text : unreadable) EXPECT_THROW(pet(text), RecordParseError) << text;
}

TEST(KittenRecordsTest, APetWrittenAndReadAgainIsTheSame) {
    const TractivePet p = pet(R"({"id": "p", "trackerId": "T", "name": "Mici",
        "displayName": "Mici cica", "lat": 47.1, "lng": 19.2, "rawLat": 47.11, "rawLng": 19.21,
        "lastUpdateAt": "2026-12-14T10:00:00.000Z", "activityState": "sleeping",
        "zoneId": "house:main", "zoneName": "House", "liveActive": true,
        "liveRequestedByName": "Anna", "batteryPercent": 80, "trackerOnline": true,
        "trackerStatus": "online", "trackerModelNumber": "TG7", "trackerHwEdition": "LILAC",
        "trackerCharging": false, "dailyWalkMeters": 512.5, "dailyWalkDay": "2026-12-14",
        "supportsVitals": true, "heartRateBpm": 120, "heartRangeLower": 90,
        "vitalsFetchedAt": "2026-12-14T09:00:00Z"})");
    // Goes through real JSON text and not just the object, so the written form has to be readable
    // too: a battery level of 80 written as 80.0 would throw on the way back in.
    const QByteArray text = QJsonDocument(p.toJson()).toJson();
    EXPECT_EQ(TractivePet::fromJson(parseJsonText(text)), p);
    // Times are written in UTC with milliseconds and a closing Z.
    EXPECT_TRUE(text.contains("\"lastUpdateAt\": \"2026-12-14T10:00:00.000Z\""));
}

TEST(KittenRecordsTest, ZonesAndPointsReadTheirIdsAndDefaults) {
    const GeofenceZone named = GeofenceZone::fromJson(json(R"({"name": "Garden"})"));
    EXPECT_EQ(named.id, "Garden") << "the name is the id of last resort";
    EXPECT_EQ(named.type, "neutral");
    EXPECT_TRUE(named.enabled);
    EXPECT_FALSE(named.readOnly);
    EXPECT_TRUE(named.polygon.isEmpty());
    // The id is looked up as "_id", then "id", then "name"; here all three are present and "_id"
    // wins.
    EXPECT_EQ(GeofenceZone::fromJson(json(R"({"_id": "a", "id": "b", "name": "n"})")).id, "a");
    EXPECT_EQ(GeofenceZone::fromJson(json(R"({"id": "b", "name": "n"})")).id, "b");

    const GeofenceZone zone = GeofenceZone::fromJson(json(
        R"({"_id": "z", "name": "Road", "type": "danger", "enabled": false, "readOnly": true,
            "color": "#FF0000", "polygon": [{"lat": 1, "lng": 2}, {"lat": 3.5, "lng": 4}]})"));
    EXPECT_EQ(zone.polygon, (QList<GeoPoint>{{1, 2}, {3.5, 4}}));
    EXPECT_EQ(zone.color, "#FF0000");
    const QJsonObject written = zone.toJson();
    // As with pets, whichever key the id was read from, it is written as "id".
    EXPECT_EQ(written.value("id").toString(), "z");
    EXPECT_FALSE(written.contains("_id"));
    EXPECT_EQ(written.value("polygon").toArray().size(), 2);
    EXPECT_FALSE(GeofenceZone{}.toJson().contains("color")) << "written only when set";

    // One point with a missing or mistyped coordinate rejects the whole zone; it isn't skipped,
    // which would quietly change the zone's outline.
    for (const char* bad :
         {R"({"polygon": [{"lat": 1}]})", R"({"polygon": [{"lat": "1", "lng": 2}]})",
          R"({"polygon": {"lat": 1, "lng": 2}})", R"({"enabled": "yes"})"})
        EXPECT_THROW(GeofenceZone::fromJson(json(bad)), RecordParseError) << bad;
}

// The match is exact and case-sensitive. Any other text, the empty one included, gives the default
// mode and doesn't throw, unlike the wrong types in the records above.
TEST(KittenRecordsTest, SnapModesReadLeniently) {
    const std::pair<const char*, KittenMapHomeSnapMode> cases[] = {
        {"off", KittenMapHomeSnapMode::off},
        {"stale_only", KittenMapHomeSnapMode::staleOnly},
        {"default", KittenMapHomeSnapMode::defaultSnap},
        {"STALE_ONLY", KittenMapHomeSnapMode::defaultSnap},
        {"", KittenMapHomeSnapMode::defaultSnap},
    };
    for (const auto& [text, mode] : cases) {
        EXPECT_EQ(kittenMapHomeSnapModeFromWire(text), mode) << text;
    }
    EXPECT_EQ(kittenMapHomeSnapModeWire(KittenMapHomeSnapMode::staleOnly), "stale_only");
    EXPECT_EQ(kittenMapHomeSnapModeWire(KittenMapHomeSnapMode::defaultSnap), "default");
}

TEST(KittenRecordsTest, VitalsShowOnlyForCollarsThatMeasureThem) {
    struct Case {
        const char* json;
        // supportsVitals is the gate: without it a heart rate of 80 shows nothing. With it, one
        // reading or one non-empty status is enough, so "OK" shows the vitals without any number,
        // while an empty status counts as none. A baseline status on the respiratory rate alone
        // marks the vitals as calculating.
        bool calculating, show;
    } cases[] = {
        {R"({"supportsVitals": false, "heartRateBpm": 80})", false, false},
        {R"({"supportsVitals": true})", false, false},
        {R"({"supportsVitals": true, "heartRateBpm": 0, "respiratoryRateRpm": 1})", false, true},
        {R"({"supportsVitals": true, "respiratoryRateStatus": "CALCULATING_BASELINE"})", true,
         true},
        {R"({"supportsVitals": true, "heartRateStatus": ""})", false, false},
        {R"({"supportsVitals": true, "heartRateStatus": "OK"})", false, true},
    };
    // These records carry no id at all, and they still read without throwing.
    for (const Case& c : cases) {
        const TractivePet p = pet(c.json);
        EXPECT_EQ(p.isVitalsBaselineCalculating(), c.calculating) << c.json;
        EXPECT_EQ(p.showVitalsUi(), c.show) << c.json;
    }
}

TEST(KittenRecordsTest, HomeCardFlagsFollowTheGatesThePetsAndTheLoading) {
    // The same state is changed step by step, so each expectation rests on the flags set before
    // it; homeCardEnabled is left at its default, which is on.
    KittenTrackingState state{.serverEnabled = true, .hasAccess = true};
    EXPECT_TRUE(state.showHomeCardLoading()) << "not loaded yet";
    state.loaded = true;
    EXPECT_FALSE(state.showHomeCard());
    EXPECT_FALSE(state.showHomeCardLoading()) << "loaded, no pets, not refreshing";
    // With no pets to show yet, a refresh brings the loading card back even though the state is
    // already loaded.
    state.refreshing = true;
    EXPECT_TRUE(state.showHomeCardLoading());
    // One pet is enough for the card, and it shows while refreshing is still set.
    state.pets = {TractivePet{.id = "p", .trackerId = "t"}};
    EXPECT_TRUE(state.showHomeCard());
    // The user-facing switch overrides the rest: the pet and both access flags are still there,
    // yet the card goes.
    state.homeCardEnabled = false;
    EXPECT_FALSE(state.showHomeCard());
    EXPECT_EQ(KittenTrackingState{}.mapPositionPrefs(), KittenMapPositionPrefs{});
}

TEST(KittenRecordsTest, TheCacheKeepsWhatItShouldAndDropsIncompleteEntries) {
    // Fields are moved off their defaults where possible, so a value that comes back must have
    // gone through the cache and can't be a default that happens to match.
    KittenTrackingState state{.serverEnabled = true, .hasAccess = true, .loaded = true};
    state.geofenceAlertsLiveOnly = true;
    state.homeCardEnabled = false;
    state.mapHomeSnapMode = KittenMapHomeSnapMode::off;
    // The snooze time and the busy ids belong to the running session; they are set here to prove
    // that they do not survive the round trip.
    state.alertSnoozeUntil = QDateTime::currentDateTimeUtc();
    state.liveToggleBusyPetIds = {"p"};
    state.pets = {TractivePet{.id = "p", .trackerId = "t", .batteryPercent = 40}};
    state.geofences = {GeofenceZone{.id = "z", .name = "Garden"}};
    const QJsonObject cache = encodeKittenTrackingCache(state);
    EXPECT_FALSE(cache.contains("loaded"));
    EXPECT_FALSE(cache.contains("alertSnoozeUntil"));
    EXPECT_EQ(cache.value("mapHomeSnapMode").toString(), "off");

    const KittenTrackingState back = decodeKittenTrackingCache(cache);
    // The cache holds no "loaded" key, so decoding sets the flag itself: a state restored from the
    // cache counts as loaded.
    EXPECT_TRUE(back.loaded);
    EXPECT_FALSE(back.refreshing);
    EXPECT_FALSE(back.alertSnoozeUntil);
    EXPECT_TRUE(back.liveToggleBusyPetIds.isEmpty());
    EXPECT_EQ(back.pets, state.pets);
    EXPECT_EQ(back.geofences, state.geofences);
    EXPECT_FALSE(back.homeCardEnabled);
    EXPECT_TRUE(back.geofenceAlertsLiveOnly);
    EXPECT_EQ(back.mapHomeSnapMode, KittenMapHomeSnapMode::off);

    // Pets without a tracker id and zones without a name are dropped; absent
    // flags take their defaults.
    const KittenTrackingState sparse = decodeKittenTrackingCache(
        QJsonDocument::fromJson(R"({"pets": [{"id": "a", "trackerId": ""}, {"id": "b",
            "trackerId": "t"}], "geofences": [{"id": "z", "name": ""}, {"id": "y", "name": "Y"}],
            "mapHomeSnapMode": "sideways"})")
            .object());
    // The size check is an ASSERT because the next line indexes the list, which must not happen
    // when it is empty.
    ASSERT_EQ(sparse.pets.size(), 1);
    EXPECT_EQ(sparse.pets[0].id, "b");
    ASSERT_EQ(sparse.geofences.size(), 1);
    EXPECT_EQ(sparse.geofences[0].id, "y");
    // Absent flags do not share one default: server access stays off until stated, while tracking
    // and the geofence alerts start on.
    EXPECT_FALSE(sparse.serverEnabled);
    EXPECT_TRUE(sparse.trackingEnabled);
    EXPECT_TRUE(sparse.geofenceAlertsEnabled);
    // "sideways" is no known mode, so it falls back to the default as in the snap mode test.
    EXPECT_EQ(sparse.mapHomeSnapMode, KittenMapHomeSnapMode::defaultSnap);

    // A wrong type is not dropped like an incomplete entry; it fails the whole decode. This pet
    // has no tracker id either and would be dropped, yet it throws, so each record is read before
    // it is filtered. Callers have to be ready for RecordParseError from a cache.
    EXPECT_THROW(
        decodeKittenTrackingCache(
            QJsonDocument::fromJson(R"({"pets": [{"id": "a", "lastUpdateAt": 5}]})").object()),
        RecordParseError);
}
