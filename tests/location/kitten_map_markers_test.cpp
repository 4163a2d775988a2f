// Cats on the map: which share a pin, in which order, and the trail colour
// and emoji each keeps by its place in name order.
#include "core/location/kitten_map_markers.h"

#include <gtest/gtest.h>

namespace {

// Latitude and longitude are separate optionals, so a case can leave out just one of them; the
// other fields keep their defaults.
TractivePet cat(const char* id, const char* name, std::optional<double> lat,
                std::optional<double> lng) {
    TractivePet p;
    p.id = id;
    p.name = name;
    p.lat = lat;
    p.lng = lng;
    return p;
}

// Joins each group's ids with "+", so one list comparison checks who shares a pin, the order
// within it and the order of the pins.
QStringList idsOf(const QList<QList<TractivePet>>& groups) {
    QStringList out;
    for (const auto& g : groups) {
        QStringList ids;
        for (const auto& p : g) ids.append(p.id);
        out.append(ids.join('+'));
    }
    return out;
}

}  // namespace

TEST(KittenMapMarkersTest, GroupingBySpot) {
    struct Case {
        const char* what;
        QList<TractivePet> pets;
        QStringList groups;
    };
    // Names sort only inside a pin; the pins keep the input order, so "a" (Mia) stays before "b"
    // (Bella). In the chain, C lies 0.8e-6 from B but 1.6e-6 from A, the cat that opened the
    // group, so C gets its own pin.
    const Case cases[] = {
        {"half a millionth apart share a pin",
         {cat("a", "Mia", 47, 19), cat("b", "Bella", 47 + 0.5e-6, 19)},
         {"b+a"}},
        {"two millionths apart get two pins",
         {cat("a", "Mia", 47, 19), cat("b", "Bella", 47 + 2e-6, 19)},
         {"a", "b"}},
        {"three on one spot stack, sorted by name",
         {cat("c", "Zora", 47, 19), cat("a", "Mia", 47, 19), cat("b", "Bella", 47, 19)},
         {"b+a+c"}},
        {"no position, no pin",
         {cat("a", "Mia", std::nullopt, 19), cat("b", "Bella", 47, std::nullopt)},
         {}},
        {"a chain joins only the first cat's neighbours",
         {cat("a", "A", 47, 19), cat("b", "B", 47 + 0.8e-6, 19), cat("c", "C", 47 + 1.6e-6, 19)},
         {"a+b", "c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idsOf(groupKittenPetsByLocation(c.pets)), c.groups) << c.what;
    // A missing latitude matches nothing, even with equal longitudes.
    EXPECT_FALSE(kittenPetsSameLocation(cat("a", "", std::nullopt, 1), cat("b", "", 1, 1)));
}

TEST(KittenMapMarkersTest, TrailColoursAndEmojiFollowNameOrder) {
    const QList<TractivePet> pets{cat("m", "Mia", 1, 1), cat("b", "Bella", 1, 1),
                                  cat("z", "Zora", 1, 1), cat("c", "Cirmi", 1, 1),
                                  cat("x", "Zsazsa", 1, 1)};
    struct Case {
        const char* id;
        QRgb colour;
        int index;
    };
    // The fifth cat gets the first one's colour again while her index runs on to 4. An unknown id
    // falls back to index 0 and that same colour.
    for (const Case c :
         {Case{"b", 0xFF9E9E9E, 0}, Case{"c", 0xFFFF8C42, 1}, Case{"m", 0xFF2196F3, 2},
          Case{"z", 0xFF4CAF50, 3}, Case{"x", 0xFF9E9E9E, 4}, Case{"nobody", 0xFF9E9E9E, 0}}) {
        EXPECT_EQ(kittenTrailColorForPet(pets, c.id).rgba(), c.colour) << c.id;
        EXPECT_EQ(kittenNameSortIndex(pets, c.id), c.index) << c.id;
    }
    // The place counts within the list passed in: Mia is blue at index 2 among five cats, orange
    // at index 1 here.
    const QList<TractivePet> two{cat("m", "Mia", 1, 1), cat("b", "Bella", 1, 1)};
    EXPECT_EQ(kittenTrailColorForPet(two, "b").rgba(), 0xFF9E9E9E);
    EXPECT_EQ(kittenTrailColorForPet(two, "m").rgba(), 0xFFFF8C42);
    // The first in name order gets the black cat, a cat joined to a black square by U+200D; the
    // second gets the plain cat.
    EXPECT_EQ(kittenActiveCatEmoji(two, "b"), QString::fromUtf8("\U0001F408\u200D\u2B1B"));
    EXPECT_EQ(kittenActiveCatEmoji(two, "m"), QString::fromUtf8("\U0001F408"));
}
