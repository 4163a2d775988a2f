/*
 * Tests a Reed-Solomon code that appends 24 parity bytes to the data, so 77 bytes become a
 * 101-byte codeword and up to 24 / 2 = 12 wrong bytes can be corrected. Messages come from
 * randomBytes, are encoded, altered by damage and decoded again. The generators have fixed seeds,
 * so a failing round can be repeated. Beyond twelve errors the tests accept a refusal or a
 * different valid codeword, but not the original message.
 */
#include "e2e/visual_code/reed_solomon.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

QByteArray randomBytes(QRandomGenerator& rng, int n) {
    QByteArray out(n, '\0');
    for (int i = 0; i < n; ++i) out[i] = char(rng.bounded(256));
    return out;
}

// Changes `count` distinct bytes of the codeword to a different value.
QByteArray damage(QRandomGenerator& rng, QByteArray cw, int count) {
    std::vector<int> positions(size_t(cw.size()));
    std::iota(positions.begin(), positions.end(), 0);
    for (int i = 0; i < count; ++i) {
        // A partial shuffle: position i is swapped with one from i to the end, so no position is
        // picked twice. `count` must not exceed the codeword's size.
        const int j = i + int(rng.bounded(int(positions.size()) - i));
        std::swap(positions[i], positions[j]);
        const int p = positions[i];
        // The XOR value is 1 to 255 and never 0, so the byte is sure to change.
        cw[p] = char(cw.at(p) ^ (1 + rng.bounded(255)));
    }
    return cw;
}

}  // namespace

TEST(ReedSolomon, GeneratorAndZeroMessage) {
    ReedSolomon rs;
    // 24 parity bytes need a polynomial of degree 24, which has 25 coefficients, highest power
    // first.
    ASSERT_EQ(rs.generator().size(), 25u);
    EXPECT_EQ(rs.generator().front(), 1);
    EXPECT_EQ(rs.encode(QByteArray(77, '\0')), QByteArray(101, '\0'));
}

TEST(ReedSolomon, MatchesQrCodeParity) {
    // The generator for 24 parity bytes as ISO/IEC 18004 lists it, by the
    // logarithms of its coefficients.
    ReedSolomon rs;
    // The last entry can be checked by hand: the roots are alpha^0 to alpha^23, their exponents
    // add up to 276, and 276 - 255 = 21.
    const int logs[25] = {0,   229, 121, 135, 48,  211, 117, 251, 126, 159, 180, 169, 152,
                          192, 226, 228, 218, 111, 0,   117, 232, 87,  96,  227, 21};
    for (int i = 0; i < 25; ++i) EXPECT_EQ(rs.generator()[size_t(i)], rs.alphaPow(logs[i])) << i;
}

TEST(ReedSolomon, CleanCodewordDecodes) {
    ReedSolomon rs;
    QRandomGenerator rng(1);
    const QByteArray msg = randomBytes(rng, 77);
    const QByteArray cw = rs.encode(msg);
    ASSERT_EQ(cw.size(), 101);
    EXPECT_EQ(cw.left(77), msg);
    EXPECT_EQ(rs.decode(cw), msg);
}

TEST(ReedSolomon, CorrectsUpToTwelveErrorsAnywhere) {
    ReedSolomon rs;
    for (quint32 seed : {1u, 2u, 3u, 17u, 99u, 1234u, 40000u, 777777u}) {
        QRandomGenerator rng(seed);
        for (int round = 0; round < 40; ++round) {
            const QByteArray msg = randomBytes(rng, 77);
            const QByteArray cw = rs.encode(msg);
            const int errors = 1 + int(rng.bounded(12));
            const auto decoded = rs.decode(damage(rng, cw, errors));
            ASSERT_TRUE(decoded.has_value()) << "seed " << seed << " errors " << errors;
            EXPECT_EQ(*decoded, msg);
        }
        // Exactly twelve, including the first and the last byte.
        const QByteArray msg = randomBytes(rng, 77);
        QByteArray cw = rs.encode(msg);
        // Ten random positions plus both ends make 12 errors, or 11 or 10 if the random ones
        // already include an end.
        QByteArray bad = damage(rng, cw, 10);
        bad[0] = char(bad.at(0) ^ 0x5a);
        bad[100] = char(bad.at(100) ^ 0xa5);
        // If an end was already damaged, the second XOR may restore its original value; such a
        // round is skipped because that end would no longer be wrong.
        if (bad.at(0) == cw.at(0) || bad.at(100) == cw.at(100)) continue;
        // Counts the positions where the two codewords differ.
        const int diff =
            int(std::inner_product(bad.begin(), bad.end(), cw.begin(), 0, std::plus<>(),
                                   [](char a, char b) { return a != b ? 1 : 0; }));
        if (diff <= 12) {
            EXPECT_EQ(rs.decode(bad), msg) << "seed " << seed;
        }
    }
}

TEST(ReedSolomon, MoreDamageFailsOrLandsOnAnotherCodeword) {
    // With 13 or more damaged bytes the decoder may only fail or land on
    // another valid codeword; it must never return bytes that are not the data
    // of a codeword that re-encodes to something within 12 bytes of the input.
    ReedSolomon rs;
    QRandomGenerator rng(5);
    int failures = 0;
    for (int round = 0; round < 300; ++round) {
        const QByteArray msg = randomBytes(rng, 77);
        // 13 to 52 distinct bytes are damaged.
        const QByteArray bad = damage(rng, rs.encode(msg), 13 + int(rng.bounded(40)));
        const auto decoded = rs.decode(bad);
        if (!decoded) {
            ++failures;
            continue;
        }
        const QByteArray again = rs.encode(*decoded);
        int diff = 0;
        for (int i = 0; i < 101; ++i) diff += again.at(i) != bad.at(i);
        EXPECT_LE(diff, 12);
        // The original codeword is at least 13 bytes away, out of reach of a 12-byte correction.
        EXPECT_NE(*decoded, msg);
    }
    EXPECT_GT(failures, 290);
}

TEST(ReedSolomon, NeverThrowsOnArbitraryInput) {
    ReedSolomon rs;
    QRandomGenerator rng(11);
    for (int round = 0; round < 2000; ++round) {
        const int n = int(rng.bounded(130));
        const QByteArray junk = randomBytes(rng, n);
        const auto decoded = rs.decode(junk);
        if (decoded) {
            // Lengths run from 0 to 129, and a result must be the input without its parity, e.g.
            // 77 bytes for 101. Below 24 this can never hold, so any result for such input fails
            // the test.
            EXPECT_EQ(decoded->size(), n - 24);
        }
    }
}
