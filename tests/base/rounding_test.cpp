// Halves away from zero on the double's exact value, where printf-style
// formatting would round an exact half to even.

#include "core/base/rounding.h"

#include <gtest/gtest.h>

#include <limits>

TEST(RoundingTest, FixedDecimalTextsRoundHalvesAwayFromZero) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    // 0.125 is exact in binary, so it is a true half and goes up to 0.13. 2.675 is stored slightly
    // below its written value and gives 2.67, while 0.1005 is stored slightly above and gives
    // 0.101. A negative value that rounds to zero loses its sign, as -0.4 does.
    const Case cases[] = {
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.5, 0, "1"},
        {1.5, 0, "2"},
        {2.4999, 0, "2"},
        {12.5, 0, "13"},
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {2.46, 1, "2.5"},
        {2.45, 1, "2.5"},
        {0.456, 2, "0.46"},
        {9.96, 1, "10.0"},
        {999.5, 0, "1000"},
        {15.0, 1, "15.0"},
        {4.2, 1, "4.2"},
        {0.95, 2, "0.95"},
        {-0.4, 0, "0"},
        {-0.04, 1, "0.0"},
        {0.0, 2, "0.00"},
        {123456789.5, 0, "123456790"},
        // Not exact halves in binary: the exact value decides, not a printed copy.
        {2.675, 2, "2.67"},
        {1.005, 2, "1.00"},
        {0.285, 2, "0.28"},
        {0.1005, 3, "0.101"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatFixedHalfAwayFromZero(c.value, c.decimals), QString::fromLatin1(c.expected))
            << c.value << " to " << c.decimals;
}

TEST(RoundingTest, WholeNumbersAndOddValues) {
    EXPECT_EQ(roundHalfAwayFromZero(2.5), 3.0);
    EXPECT_EQ(roundHalfAwayFromZero(-2.5), -3.0);
    EXPECT_EQ(roundHalfAwayFromZero(-2.4), -2.0);
    EXPECT_EQ(roundHalfAwayFromZeroToInt(3.5), 4);
    EXPECT_EQ(roundHalfAwayFromZeroToInt(-3.5), -4);
    // Values too large for the integer stop at its maximum and NaN becomes 0; a plain cast would
    // be undefined for both.
    EXPECT_EQ(roundHalfAwayFromZeroToInt(1e300), std::numeric_limits<qint64>::max());
    EXPECT_EQ(roundHalfAwayFromZeroToInt(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(formatFixedHalfAwayFromZero(std::numeric_limits<double>::infinity(), 1), "inf");
    EXPECT_EQ(formatFixedHalfAwayFromZero(std::numeric_limits<double>::quiet_NaN(), 1), "nan");
    // 1e22 is exact as a double but far beyond 64 bits, so the text cannot be made by way of a
    // qint64.
    EXPECT_EQ(formatFixedHalfAwayFromZero(1e22, 0), "10000000000000000000000");
    // The smallest positive double still rounds to zero with its two decimals kept.
    EXPECT_EQ(formatFixedHalfAwayFromZero(5e-324, 2), "0.00");
}
