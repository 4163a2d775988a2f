#include "e2e/visual_code/visual_code_format.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

QByteArray randomBlob(QRandomGenerator& rng) {
    QByteArray blob(77, '\0');
    for (int i = 0; i < 77; ++i) blob[i] = char(rng.bounded(256));
    blob[0] = 1;
    return blob;
}

}  // namespace

TEST(VisualCodeFormat, SlotsPerRing) {
    const auto slotList = VisualCodeFormat::buildSlots();
    ASSERT_EQ(slotList.size(), 899u);
    const int expected[12] = {50, 57, 63, 69, 75, 82, 88, 72, 79, 84, 88, 92};
    std::map<int, int> perRing;
    for (const auto& s : slotList) perRing[int(std::lround(s.radius * 100))]++;
    int ring = 0;
    for (const auto& [radius, count] : perRing) {
        EXPECT_EQ(radius, 40 + 5 * ring);
        EXPECT_EQ(count, expected[ring]) << "ring " << ring + 1;
        ++ring;
    }
    EXPECT_EQ(ring, 12);
    // Bit 807 is the first slot of the outermost ring, slot 808 its next one.
    EXPECT_NEAR(slotList[807].radius, 0.95, 1e-9);
    EXPECT_EQ(slotList[807].angle, 0.0);
    EXPECT_NEAR(slotList[808].radius, 0.95, 1e-9);
    EXPECT_GT(slotList[808].angle, 0.0);
    EXPECT_NEAR(slotList[806].radius, 0.90, 1e-9);
}

TEST(VisualCodeFormat, MarkerSectorsAreStrictAndOnlyOuterRingsGiveWay) {
    const double deg = VisualCodeFormat::kPi / 180;
    EXPECT_TRUE(VisualCodeFormat::nearMarker(90 * deg + 9.99 * deg));
    EXPECT_FALSE(VisualCodeFormat::nearMarker(0.17453292519943295 + 90 * deg + 1e-12));
    EXPECT_TRUE(VisualCodeFormat::nearMarker(365 * deg));  // wraps round to the 10 degree marker
    EXPECT_FALSE(VisualCodeFormat::nearMarker(359 * deg));
    EXPECT_TRUE(VisualCodeFormat::nearMarker(182 * deg));
    EXPECT_FALSE(VisualCodeFormat::nearMarker(135 * deg));

    int innerNearMarker = 0;
    for (const auto& s : VisualCodeFormat::buildSlots()) {
        if (s.radius < 0.74 && VisualCodeFormat::nearMarker(s.angle)) ++innerNearMarker;
        if (s.radius >= 0.74) {
            EXPECT_FALSE(VisualCodeFormat::nearMarker(s.angle));
        }
    }
    EXPECT_GT(innerNearMarker, 0);  // ring 7 keeps its slotList in the marker sectors
}

TEST(VisualCodeFormat, MarkerPoints) {
    const auto points = VisualCodeFormat::codeMarkerPoints();
    EXPECT_NEAR(points[0].x, 0.0, 1e-12);
    EXPECT_NEAR(points[0].y, 0.84, 1e-12);
    EXPECT_NEAR(std::atan2(points[2].y, points[2].x), (254.0 - 360.0) * VisualCodeFormat::kPi / 180,
                1e-12);
    const auto specs = VisualCodeFormat::allMarkerDrawSpecs();
    EXPECT_EQ(specs[0].sizeFactor, 1.34);
    EXPECT_EQ(specs[3].sizeFactor, 0.85);
    EXPECT_NEAR(specs[3].angle, 182 * VisualCodeFormat::kPi / 180, 1e-15);
}

TEST(VisualCodeEncoder, RefusesBlobsOfOtherLengths) {
    VisualCodeEncoder encoder;
    for (int n : {0, 76, 78}) {
        try {
            encoder.encodeToBits(QByteArray(n, '\1'));
            ADD_FAILURE() << n;
        } catch (const VisualCodeArgumentError& e) {
            EXPECT_EQ(std::string(e.what()), "Blob must be 77 bytes, got " + std::to_string(n));
        }
    }
}

TEST(VisualCodeEncoder, BitOrderIsMostSignificantFirst) {
    VisualCodeEncoder encoder;
    QByteArray blob(77, '\0');
    blob[0] = char(0x81);
    const auto bits = encoder.encodeToBits(blob);
    ASSERT_EQ(bits.size(), 808u);
    EXPECT_TRUE(bits[0]);
    for (int i = 1; i < 7; ++i) EXPECT_FALSE(bits[size_t(i)]);
    EXPECT_TRUE(bits[7]);
}

TEST(VisualCodeEncoder, RoundTripWithDamageAndBitCounts) {
    VisualCodeEncoder encoder;
    QRandomGenerator rng(3);
    for (int round = 0; round < 50; ++round) {
        const QByteArray blob = randomBlob(rng);
        auto bits = encoder.encodeToBits(blob);
        EXPECT_EQ(encoder.decodeFromBits(bits), blob);

        // Up to 12 damaged bytes, any number of bits flipped within each.
        const int damaged = int(rng.bounded(13));
        for (int b = 0; b < damaged; ++b) {
            const int byte = int(rng.bounded(101));
            const int mask = 1 + int(rng.bounded(255));
            for (int j = 0; j < 8; ++j)
                if (mask & (1 << j)) bits[size_t(byte * 8 + j)] = !bits[size_t(byte * 8 + j)];
        }
        EXPECT_EQ(encoder.decodeFromBits(bits), blob) << damaged;
    }
    const auto bits = encoder.encodeToBits(randomBlob(rng));
    EXPECT_FALSE(encoder.decodeFromBits(std::vector<bool>(bits.begin(), bits.end() - 1)));
    auto longer = bits;
    longer.resize(900, true);
    EXPECT_TRUE(encoder.decodeFromBits(longer).has_value());
}
