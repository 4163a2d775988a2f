// A collar pet's state in pills and lines: the collar status, its pill, the
// "Live" title in both languages and today's walk pills with their measured
// columns and colours.
#include "widgets/location/kitten_status.h"
#include "core/location/kitten_daily_walk.h"
#include "core/location/kitten_zones.h"
#include "l10n/app_localizations.h"

#include <QFile>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Sets just the id and the name, so each test turns on by hand the fields its rule reads.
TractivePet pet(const char* id, const char* name) {
    TractivePet p;
    p.id = id;
    p.name = name;
    return p;
}
}  // namespace

TEST(KittenStatusTest, CollarStatusFromTheStatusTextOrTheOnlineFlag) {
    // An empty text and an empty flag are states of their own here, so both are optional. An empty
    // expected value means that nothing is known of the collar, which is not the same as the
    // status unknown.
    struct Case {
        std::optional<QString> text;
        std::optional<bool> online;
        std::optional<KittenTrackerStatus> expected;
    };
    // A status text beats the online flag: "online" with the flag false stays online, and
    // "offline" with the flag true stays offline. A text outside the known words, such as
    // "sleeping", gives unknown and does not fall back to the flag. The flag decides when there is
    // no text.
    const Case cases[] = {
        {"online", false, KittenTrackerStatus::online},
        {"inaccurate", std::nullopt, KittenTrackerStatus::inaccurate},
        {"initializing", std::nullopt, KittenTrackerStatus::initializing},
        {"offline", true, KittenTrackerStatus::offline},
        {"sleeping", true, KittenTrackerStatus::unknown},
        {std::nullopt, false, KittenTrackerStatus::offline},
        {std::nullopt, true, KittenTrackerStatus::online},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        TractivePet p = pet("a", "Mici");
        p.trackerStatus = c.text;
        p.trackerOnline = c.online;
        EXPECT_EQ(kittenTrackerStatusForPet(p), c.expected)
            << c.text.value_or("none").toStdString();
    }
    // An unknown status has no pill, so a caller must test the result before reading its label or
    // colours.
    EXPECT_FALSE(kittenTrackerStatusPill(KittenTrackerStatus::unknown));
    const AppLocalizationsEn en;
    const AppLocalizationsHu hu;
    const auto low = kittenTrackerStatusPill(KittenTrackerStatus::inaccurate);
    // Stops the test here if the pill is missing, because the lines below read through it.
    ASSERT_TRUE(low);
    EXPECT_EQ(en.text(low->label), "Low GPS");
    EXPECT_EQ(hu.text(low->label), "Gyenge GPS");
    // rgba() puts alpha in the top byte, so the leading FF also checks that the colour is fully
    // opaque.
    EXPECT_EQ(low->background.rgba(), 0xFFFFF3E0);
    EXPECT_EQ(low->text.rgba(), 0xFFE65100);
    EXPECT_EQ(hu.text(kittenTrackerStatusPill(KittenTrackerStatus::online)->label),
              QString::fromUtf8("Elérhető"));
}

TEST(KittenStatusTest, ALivePetsTitle) {
    TractivePet p = pet("a", "Mici");
    EXPECT_EQ(kittenTrackingPetTitle(AppLocalizationsEn(), p), "Mici");
    // The live flag alone adds the word before the name; the name itself stays as it is in both
    // languages.
    p.liveActive = true;
    EXPECT_EQ(kittenTrackingPetTitle(AppLocalizationsEn(), p), QString::fromUtf8("Live · Mici"));
    EXPECT_EQ(kittenTrackingPetTitle(AppLocalizationsHu(), p), QString::fromUtf8("Élő · Mici"));
}

TEST(KittenStatusTest, WalkPillsLineUpInNameOrder) {
    // The list is out of name order on purpose: m, b, c must come out as Bogyó, Cirmi, Mici.
    const QList<TractivePet> pets{pet("m", "Mici"), pet("b", "Bogyó"), pet("c", "Cirmi")};
    KittenDailyWalkState walk;
    walk.hasFetched = true;
    // Bogyó has no entry. With the fetch done, a missing distance is shown as a dash and not as "0
    // m".
    walk.metersByPetId = {{"m", 640}, {"c", 1234}};
    const QFont font = kittenWalkPillFont();
    // The fourth argument is the space for the pills. Zero sets no limit: the width checked
    // further down is the full width of both columns.
    const auto layout = kittenDailyWalkPills(pets, walk, "2026-06-01", 0, font);
    // The indexed reads below need three pills, so a wrong count ends the test here.
    ASSERT_EQ(layout.pills.size(), 3);
    EXPECT_EQ(layout.pills[0].name, QString::fromUtf8("Bogyó"));
    EXPECT_EQ(layout.pills[0].distance, QString::fromUtf8("—"));
    EXPECT_EQ(layout.pills[0].background.rgba(), 0xFFE8F5E9);
    EXPECT_EQ(layout.pills[1].name, "Cirmi");
    EXPECT_EQ(layout.pills[1].text.rgba(), 0xFF7B1FA2);
    EXPECT_EQ(layout.pills[2].distance, "640 m");

    // Measures with the font the layout was given, so the expected widths hold for whichever font
    // the machine really supplies.
    const QFontMetricsF metrics(font);
    double names = 0, distances = 0;
    for (const auto& p : layout.pills) {
        // Each column is as wide as its widest text, rounded up to a whole number, which keeps the
        // names and the distances of different pills in line.
        names = std::max(names, std::ceil(metrics.horizontalAdvance(p.name)));
        distances = std::max(distances, std::ceil(metrics.horizontalAdvance(p.distance)));
    }
    EXPECT_EQ(layout.nameWidth, names);
    EXPECT_EQ(layout.distanceWidth, distances);
    // The pill is both columns plus fixed extras of 8, 22 and 2. Columns of 40 and 50 would give
    // 40 + 8 + 50 + 22 + 2 = 122.
    EXPECT_EQ(layout.pillWidth, names + 8 + distances + 22 + 2);
    EXPECT_EQ(layout.nameWidth, std::ceil(layout.nameWidth));
    // A narrow space limits the width; an unbounded one does not.
    EXPECT_EQ(kittenDailyWalkPills(pets, walk, "2026-06-01", 60, font).pillWidth, 60);
    EXPECT_EQ(kittenDailyWalkPills(pets, walk, "2026-06-01", INFINITY, font).pillWidth,
              layout.pillWidth);

    // While the first answer is on its way a pet without a distance waits.
    KittenDailyWalkState loading;
    // No metres and no finished fetch are set here, so the first pill shows an ellipsis where the
    // fetched state above gave a dash.
    loading.loading = true;
    EXPECT_EQ(kittenDailyWalkPills(pets, loading, "2026-06-01", 0, font).pills[0].distance,
              QString::fromUtf8("…"));
    // The pills come from the pets, not from the distances: without pets the metres kept for "m"
    // and "c" draw nothing.
    EXPECT_TRUE(kittenDailyWalkPills({}, walk, "2026-06-01", 0, font).pills.isEmpty());
}

TEST(KittenStatusTest, BatteryLineColoursAndSymbolByTheClampedLevel) {
    struct Case {
        std::optional<qint64> percent;
        const char* shown;
        QRgb colour;
        bool alert;
    };
    // The rows sit on both sides of the limits: 13 is the last red level with an alert, 14 is
    // already orange, and 65 is the first green one. A level out of range keeps its number in the
    // text but takes the colour of the nearest valid level: 120 counts as 100 and is green, -5
    // counts as 0 and is red.
    const Case cases[] = {
        {13, "13", 0xFFE53935, true},    {14, "14", 0xFFE65100, false},
        {64, "64", 0xFFFF9800, false},   {65, "65", 0xFF43A047, false},
        {120, "120", 0xFF43A047, false}, {-5, "-5", 0xFFE53935, true},
        {std::nullopt, "", 0, false},
    };
    for (const auto& c : cases) {
        const QVariantMap line =
            kittenPetNameWithBattery("Mici", c.percent, true, "now", "refresh");
        const std::string label = QString::number(c.percent.value_or(-1)).toStdString();
        EXPECT_EQ(line["battery"].toString(), c.shown) << label;
        EXPECT_EQ(line["batteryAlert"].toBool(), c.alert) << label;
        // The call passes true for charging in every row, yet the line reports it only when there
        // is a level to show beside it.
        EXPECT_EQ(line["charging"].toBool(), c.percent.has_value()) << label;
        // Without a level the colour is not compared, so the 0 in the last row is just a filler.
        if (c.percent) EXPECT_EQ(line["batteryColor"].value<QColor>().rgba(), c.colour) << label;
        EXPECT_EQ(line["suffix"].toString(), "now");
        EXPECT_EQ(line["suffixIcon"].toString(), "refresh");
    }
    EXPECT_EQ(kittenPetNameWithBattery("Mici", 50, false)["suffixIcon"].toString(), "")
        << "no icon without a suffix";
}

TEST(KittenStatusTest, MapTitleRowNamesTheLivePetAndTheAgeOfItsLastPosition) {
    const QDateTime now = QDateTime::fromString("2026-06-01T12:00:00Z", Qt::ISODate);
    TractivePet p = pet("a", "Mici");
    p.liveActive = true;
    p.batteryPercent = 40;
    // The two times lie far apart, 3 hours and 5 minutes, so the suffix shows which of them was
    // used.
    p.lastUpdateAt = now.addSecs(-3 * 3600);
    p.lastSyncedAt = now.addSecs(-5 * 60);
    const QVariantMap en = kittenTrackingPetTitleRow(AppLocalizationsEn(), p, now);
    EXPECT_EQ(en["name"].toString(), QString::fromUtf8("Live · Mici"));
    EXPECT_EQ(en["suffix"].toString(), "5 minutes ago")
        << "the sync, not the fix, without \"Updated: \"";
    const QVariantMap hu = kittenTrackingPetTitleRow(AppLocalizationsHu(), p, now);
    EXPECT_EQ(hu["name"].toString(), QString::fromUtf8("Élő · Mici"));
    // A colon would mean that the Hungarian lead word was left in front of the age.
    EXPECT_FALSE(hu["suffix"].toString().contains(":")) << hu["suffix"].toString().toStdString();
    // Without a sync time the row falls back to the time of the fix.
    p.lastSyncedAt.reset();
    EXPECT_EQ(kittenTrackingPetTitleRow(AppLocalizationsEn(), p, now)["suffix"].toString(),
              "3 hours ago");
}

TEST(KittenStatusTest, ZoneLineShowsThePinAgeOnlyForAStaleFix) {
    const QDateTime now = QDateTime::fromString("2026-06-01T12:00:00Z", Qt::ISODate);
    TractivePet p = pet("a", "Mici");
    p.activityState = "sleeping";
    KittenPetZoneUi zone;
    zone.label = "Garden";
    zone.color = QColor(0xFF2E7D32);
    zone.inSafeZone = true;
    // The fix is 720 s old and the server synced 690 s after it, so the pin is stale although the
    // sync is fresh.
    p.lastUpdateAt = now.addSecs(-12 * 60);
    p.lastSyncedAt = now.addSecs(-30);
    QVariantMap line = kittenPetZoneActivityLine(AppLocalizationsEn(), p, zone, now);
    EXPECT_EQ(line["zone"].toString(), "Garden");
    // The emphasis follows the zone's safe flag; it is switched off below and goes away with it.
    EXPECT_TRUE(line["emphasis"].toBool());
    EXPECT_EQ(line["activity"].toString(), "Sleeping");
    EXPECT_EQ(line["fixAge"].toString(), "pin 12 min old");
    // Now the fix is 40 s old and the sync came 10 s later, which is too recent for an age.
    p.lastUpdateAt = now.addSecs(-40);
    zone.inSafeZone = false;
    line = kittenPetZoneActivityLine(AppLocalizationsEn(), p, zone, now);
    EXPECT_EQ(line["fixAge"].toString(), "") << "a fresh fix has no age";
    EXPECT_FALSE(line["emphasis"].toBool());
}

TEST(KittenStatusTest, CollarColumnPictureOrGpsSymbolAndItsPill) {
    TractivePet p = pet("a", "Mici");
    QVariantMap column = kittenTrackerDeviceColumn(AppLocalizationsEn(), p);
    EXPECT_EQ(column["asset"].toString(), "") << "neither edition nor model";
    // With neither a status text nor an online flag there is no status at all, so the map is empty
    // and holds no blank label.
    EXPECT_TRUE(column["status"].toMap().isEmpty());
    p.trackerHwEdition = "MINT";
    p.trackerModelNumber = "TG5";
    p.trackerStatus = "inaccurate";
    column = kittenTrackerDeviceColumn(AppLocalizationsHu(), p);
    // The column gives a qrc: URL, the form QML loads, built from the edition "MINT" and the model
    // "TG5".
    EXPECT_EQ(column["asset"].toString(), "qrc:/qt/qml/Quillo/assets/trackers/cat5-mint.png");
    EXPECT_GT(column["width"].toDouble(), 0);
    EXPECT_EQ(column["status"].toMap()["label"].toString(), "Gyenge GPS");
    // QFile takes the ":/" form of the same resource path and does not open qrc: URLs.
    QFile picture(QStringLiteral(":/qt/qml/Quillo/assets/trackers/cat5-mint.png"));
    EXPECT_TRUE(picture.exists()) << "the picture is in the app's resources";
}

TEST(KittenStatusTest, HomeActivityMarkByActivity) {
    // Sleeping and resting share one mark. A state with no mark of its own, such as "grooming" or
    // an empty one, gets the dot.
    const std::pair<const char*, const char*> cases[] = {{"active", "active"},
                                                         {"sleeping", "sleep"},
                                                         {"resting", "sleep"},
                                                         {"grooming", "dot"},
                                                         {"", "dot"}};
    for (const auto& [state, kind] : cases) {
        TractivePet p = pet("a", "Mici");
        p.activityState = state;
        EXPECT_EQ(kittenHomeActivityKind(p), kind) << state;
    }
}
