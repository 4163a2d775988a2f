// A collar pet's state in pills and lines: the collar status, its pill, the
// "Live" title in both languages and today's walk pills with their measured
// columns and colours.
#include "widgets/location/kitten_status.h"
#include "core/location/kitten_daily_walk.h"
#include "l10n/app_localizations.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>

namespace {
TractivePet pet(const char* id, const char* name) {
    TractivePet p;
    p.id = id;
    p.name = name;
    return p;
}
}  // namespace

TEST(KittenStatusTest, CollarStatusFromTheStatusTextOrTheOnlineFlag) {
    struct Case {
        std::optional<QString> text;
        std::optional<bool> online;
        std::optional<KittenTrackerStatus> expected;
    };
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
    EXPECT_FALSE(kittenTrackerStatusPill(KittenTrackerStatus::unknown));
    const AppLocalizationsEn en;
    const AppLocalizationsHu hu;
    const auto low = kittenTrackerStatusPill(KittenTrackerStatus::inaccurate);
    ASSERT_TRUE(low);
    EXPECT_EQ(en.text(low->label), "Low GPS");
    EXPECT_EQ(hu.text(low->label), "Gyenge GPS");
    EXPECT_EQ(low->background.rgba(), 0xFFFFF3E0);
    EXPECT_EQ(low->text.rgba(), 0xFFE65100);
    EXPECT_EQ(hu.text(kittenTrackerStatusPill(KittenTrackerStatus::online)->label),
              QString::fromUtf8("Elérhető"));
}

TEST(KittenStatusTest, ALivePetsTitle) {
    TractivePet p = pet("a", "Mici");
    EXPECT_EQ(kittenTrackingPetTitle(AppLocalizationsEn(), p), "Mici");
    p.liveActive = true;
    EXPECT_EQ(kittenTrackingPetTitle(AppLocalizationsEn(), p), QString::fromUtf8("Live · Mici"));
    EXPECT_EQ(kittenTrackingPetTitle(AppLocalizationsHu(), p), QString::fromUtf8("Élő · Mici"));
}

TEST(KittenStatusTest, WalkPillsLineUpInNameOrder) {
    const QList<TractivePet> pets{pet("m", "Mici"), pet("b", "Bogyó"), pet("c", "Cirmi")};
    KittenDailyWalkState walk;
    walk.hasFetched = true;
    walk.metersByPetId = {{"m", 640}, {"c", 1234}};
    const QFont font = kittenWalkPillFont();
    const auto layout = kittenDailyWalkPills(pets, walk, "2026-06-01", 0, font);
    ASSERT_EQ(layout.pills.size(), 3);
    EXPECT_EQ(layout.pills[0].name, QString::fromUtf8("Bogyó"));
    EXPECT_EQ(layout.pills[0].distance, QString::fromUtf8("—"));
    EXPECT_EQ(layout.pills[0].background.rgba(), 0xFFE8F5E9);
    EXPECT_EQ(layout.pills[1].name, "Cirmi");
    EXPECT_EQ(layout.pills[1].text.rgba(), 0xFF7B1FA2);
    EXPECT_EQ(layout.pills[2].distance, "640 m");

    const QFontMetricsF metrics(font);
    double names = 0, distances = 0;
    for (const auto& p : layout.pills) {
        names = std::max(names, std::ceil(metrics.horizontalAdvance(p.name)));
        distances = std::max(distances, std::ceil(metrics.horizontalAdvance(p.distance)));
    }
    EXPECT_EQ(layout.nameWidth, names);
    EXPECT_EQ(layout.distanceWidth, distances);
    EXPECT_EQ(layout.pillWidth, names + 8 + distances + 22 + 2);
    EXPECT_EQ(layout.nameWidth, std::ceil(layout.nameWidth));
    // A narrow space limits the width; an unbounded one does not.
    EXPECT_EQ(kittenDailyWalkPills(pets, walk, "2026-06-01", 60, font).pillWidth, 60);
    EXPECT_EQ(kittenDailyWalkPills(pets, walk, "2026-06-01", INFINITY, font).pillWidth,
              layout.pillWidth);

    // While the first answer is on its way a pet without a distance waits.
    KittenDailyWalkState loading;
    loading.loading = true;
    EXPECT_EQ(kittenDailyWalkPills(pets, loading, "2026-06-01", 0, font).pills[0].distance,
              QString::fromUtf8("…"));
    EXPECT_TRUE(kittenDailyWalkPills({}, walk, "2026-06-01", 0, font).pills.isEmpty());
}
