// The ISO-8601 date-time reader shared by every time field.

#include "models/iso_time.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Builds the expected instants; parts left out are zero, so utc(2024, 5, 1, 9) is 09:00:00.000.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

struct TimeCase {
    // Becomes part of the test's name, so it must be unique within its table and use only letters,
    // digits and underscores.
    const char* name;
    const char* text;
    std::optional<QDateTime> expected;  // nullopt: refused
};

class IsoTimes : public ::testing::TestWithParam<TimeCase> {};

TEST_P(IsoTimes, ParseOrRefuse) {
    const TimeCase& c = GetParam();
    const std::optional<QDateTime> got = parseIsoDateTime(QString::fromUtf8(c.text));
    // Stops on a mismatch, so when `got` holds a value below, `expected` holds one too.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
    if (got) {
        EXPECT_EQ(*got, *c.expected) << c.text;
        // Equality of two QDateTime values compares instants only, so the conversion to UTC needs
        // its own check.
        EXPECT_EQ(got->timeSpec(), Qt::UTC);
    }
}

// Offsets are subtracted to reach UTC: 11:30 at +02:30 is 09:00, and 01:00 at +03:00 falls on the
// day before, at 22:00. Fractions are read as parts of a second and cut to milliseconds, so ".5"
// is 500 and ".123456" is 123. A fraction without digits, an offset of one digit and text left
// over after the zone are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, IsoTimes,
    ::testing::Values(
        TimeCase{"Zulu", "2024-05-01T09:00:00Z", utc(2024, 5, 1, 9)},
        TimeCase{"LowerZulu", "2024-05-01t09:00:00z", utc(2024, 5, 1, 9)},
        TimeCase{"Millis", "2024-05-01T09:00:00.123Z", utc(2024, 5, 1, 9, 0, 0, 123)},
        TimeCase{"Micros", "2024-05-01T09:00:00.123456Z", utc(2024, 5, 1, 9, 0, 0, 123)},
        TimeCase{"OneFractionDigit", "2024-05-01T09:00:00.5Z", utc(2024, 5, 1, 9, 0, 0, 500)},
        TimeCase{"Offset", "2024-05-01T11:30:00+02:30", utc(2024, 5, 1, 9)},
        TimeCase{"CompactOffset", "2024-05-01T04:00:00-0500", utc(2024, 5, 1, 9)},
        TimeCase{"HourOffset", "2024-05-01T04:00-05", utc(2024, 5, 1, 9)},
        TimeCase{"SpaceSeparator", "2024-05-01 09:00:00Z", utc(2024, 5, 1, 9)},
        TimeCase{"OffsetCrossesDay", "2024-05-01T01:00:00+03:00", utc(2024, 4, 30, 22)},
        TimeCase{"LeapDay", "2024-02-29T00:00:00Z", utc(2024, 2, 29)},
        TimeCase{"NotLeapYear", "2023-02-29T00:00:00Z", std::nullopt},
        TimeCase{"Month13", "2024-13-01T00:00:00Z", std::nullopt},
        TimeCase{"Hour24", "2024-05-01T24:00:00Z", std::nullopt},
        TimeCase{"Minute60", "2024-05-01T10:60:00Z", std::nullopt},
        TimeCase{"Empty", "", std::nullopt}, TimeCase{"Words", "yesterday", std::nullopt},
        TimeCase{"TrailingText", "2024-05-01T09:00:00Zx", std::nullopt},
        TimeCase{"ShortYear", "24-05-01", std::nullopt},
        TimeCase{"EmptyFraction", "2024-05-01T09:00:00.Z", std::nullopt},
        TimeCase{"BadOffset", "2024-05-01T09:00:00+2", std::nullopt},
        TimeCase{"Epoch", "1714554000", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IsoTime, WithoutZoneIsLocalTime) {
    const std::optional<QDateTime> t = parseIsoDateTime(u"2024-05-01T09:00:00");
    ASSERT_TRUE(t);
    // The zone and the clock fields are checked instead of an instant, so the result does not
    // depend on the zone of the machine.
    EXPECT_EQ(t->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(t->time(), QTime(9, 0));
    const std::optional<QDateTime> d = parseIsoDateTime(u"2024-05-01");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->date(), QDate(2024, 5, 1));
    EXPECT_EQ(d->time(), QTime(0, 0));
}

TEST(IsoTime, WrittenAsUtcWithMillisAndZ) {
    EXPECT_EQ(isoDateTimeText(utc(2024, 5, 1, 9, 0, 0, 7)), "2024-05-01T09:00:00.007Z");
    // The offset is in seconds: 7200 is two hours, so 11:00 here is written as 09:00Z.
    const QDateTime plusTwo(QDate(2024, 5, 1), QTime(11, 0), QTimeZone(7200));
    EXPECT_EQ(isoDateTimeText(plusTwo), "2024-05-01T09:00:00.000Z");
    // The text read back is in UTC while plusTwo keeps its offset; they are equal because they
    // mark the same instant.
    EXPECT_EQ(parseIsoDateTime(isoDateTimeText(plusTwo)), plusTwo);
}

}  // namespace

namespace {

class LenientIsoTimes : public ::testing::TestWithParam<TimeCase> {};

TEST_P(LenientIsoTimes, ParseOrRefuse) {
    const TimeCase& c = GetParam();
    // Unlike the strict table, this one checks the instant but not the time spec of the result.
    const std::optional<QDateTime> got = parseLenientIsoDateTime(QString::fromUtf8(c.text));
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
    if (got) {
        EXPECT_EQ(*got, *c.expected) << c.text;
    }
}

// ISO 8601 counts a year 0 and QDate does not, so years from 0 downwards shift by one: "0000" is
// QDate's year -1 and "-0044" is -45. Four to six year digits pass here, with or without a sign,
// while three or seven are refused. Compact forms pass when the whole date is compact; "2024-0501"
// mixes both styles and fails. Leniency covers the notation only: month 13 and hour 24 are still
// refused.
INSTANTIATE_TEST_SUITE_P(
    Table, LenientIsoTimes,
    ::testing::Values(
        TimeCase{"Plain", "2024-05-01T09:00:00Z", utc(2024, 5, 1, 9)},
        TimeCase{"SixDigitYear", "+002024-05-01T09:00Z", utc(2024, 5, 1, 9)},
        TimeCase{"FiveDigitYear", "12024-05-01T09:00Z", utc(12024, 5, 1, 9)},
        TimeCase{"NegativeYear", "-0044-03-15T12:00Z", utc(-45, 3, 15, 12)},
        TimeCase{"YearZeroIsOneBc", "0000-01-01T00:00Z", utc(-1, 1, 1)},
        TimeCase{"Compact", "20240501T0900Z", utc(2024, 5, 1, 9)},
        TimeCase{"CompactSeconds", "20240501T090030.25Z", utc(2024, 5, 1, 9, 0, 30, 250)},
        TimeCase{"CommaFraction", "2024-05-01T09:00:00,5Z", utc(2024, 5, 1, 9, 0, 0, 500)},
        TimeCase{"BlankBeforeZone", "2024-05-01 09:00 +02:00", utc(2024, 5, 1, 7)},
        TimeCase{"HourOnly", "2024-05-01T09Z", utc(2024, 5, 1, 9)},
        TimeCase{"SevenDigitYear", "1202400-05-01", std::nullopt},
        TimeCase{"ThreeDigitYear", "202-05-01", std::nullopt},
        TimeCase{"Month13", "2024-13-01", std::nullopt},
        TimeCase{"Hour24", "2024-05-01T24:00Z", std::nullopt},
        TimeCase{"MixedSeparators", "2024-0501", std::nullopt},
        TimeCase{"Slashes", "2024/05/01", std::nullopt},
        TimeCase{"TrailingText", "2024-05-01Tx", std::nullopt},
        TimeCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST(IsoTime, LenientWithoutZoneIsLocalTime) {
    const std::optional<QDateTime> t = parseLenientIsoDateTime(u"20240501");
    ASSERT_TRUE(t);
    // A date alone means midnight in local time, in the compact form as well.
    EXPECT_EQ(*t, QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::LocalTime));
}
