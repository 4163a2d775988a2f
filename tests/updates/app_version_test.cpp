// The build's labels and the size and time texts of the update views.

#include "core/updates/app_version.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(AppVersion, BuildLabelAndNumber) {
    // These literals pin the current release, so a version change must also update the bump, stamp
    // and resolved-label tests below.
    EXPECT_EQ(appVersionLabel(), "v1.6.3-260708");
    EXPECT_EQ(appBuildNumber(), 10603);
    // The number is major * 10000 + minor * 100 + patch, so 1.6.3 gives 10603. A part that is not
    // numeric counts as 0, while text without exactly three parts gives 0 as a whole.
    const struct {
        const char* version;
        int number;
    } cases[] = {{"1.6.3", 10603}, {"2.0.0", 20000}, {"1.x.3", 10003},
                 {"1.6", 0},       {"1.6.3.1", 0},   {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(buildNumberOfVersion(c.version), c.number) << c.version;
}

TEST(AppVersion, BumpNeverLetsAPartReachTen) {
    // A 9 carries into the part on its left: 1.9.9 becomes 2.0.0. Text without three parts comes
    // back unchanged.
    const struct {
        const char* from;
        const char* to;
    } cases[] = {{"1.6.3", "1.6.4"},
                 {"1.6.9", "1.7.0"},
                 {"1.9.9", "2.0.0"},
                 {"1.6", "1.6"},
                 {"a.b.c", "0.0.1"}};
    for (const auto& c : cases) EXPECT_EQ(bumpSemver(c.from), c.to) << c.from;
    EXPECT_EQ(bumpSemver(), "1.6.4");
}

TEST(AppVersion, StampsAndNextReleaseLabel) {
    EXPECT_EQ(todayBuildStamp(QDate(2026, 7, 8)), "260708");
    EXPECT_EQ(todayBuildStamp(QDate(2031, 12, 1)), "311201");
    // The stamp is yyMMdd. This label bumps the patch, whereas the next one keeps the current
    // version.
    EXPECT_EQ(nextReleaseVersionLabel(QDate(2026, 12, 14)), "v1.6.4-261214");
    EXPECT_EQ(versionLabelForBuildStamp("261214"), "v1.6.3-261214");
}

TEST(AppVersion, ResolvedVersionLabels) {
    // Only exactly six digits, after trimming, count as a stamp and gain the version; other text
    // is just trimmed.
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"260708", "v1.6.3-260708"},
        {"  260708 ", "v1.6.3-260708"},
        {" v1.7.0-261001 ", "v1.7.0-261001"},
        {"v1.7.0", "v1.7.0"},
        {"1.7.0", "1.7.0"},
        {"26070", "26070"},
        {"2607081", "2607081"},
        {"26o708", "26o708"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatResolvedVersionLabel(c.text), c.shown) << c.text;
}

TEST(AppVersion, ByteSizes) {
    // 1536 bytes is 1.5 KB: the plain text rounds it to 2 KB, the progress text keeps two decimals
    // and is padded to nine characters.
    const struct {
        qint64 bytes;
        const char* plain;
        const char* progress;
    } cases[] = {
        {0, "0 B", "      0 B"},
        {-5, "-5 B", "     -5 B"},
        {512, "512 B", "    512 B"},
        {1023, "1023 B", "   1023 B"},
        {1024, "1 KB", "  1.00 KB"},
        {1536, "2 KB", "  1.50 KB"},
        {1048576, "1.0 MB", "  1.00 MB"},
        {1572864, "1.5 MB", "  1.50 MB"},
        {2147483648LL, "2.00 GB", "  2.00 GB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatByteSize(c.bytes), c.plain) << c.bytes;
        EXPECT_EQ(formatByteSizeProgress(c.bytes), c.progress) << c.bytes;
    }
}

TEST(AppVersion, RemainingTime) {
    EXPECT_EQ(formatEta(std::nullopt), "\u2014");
    // Remainders are cut, not rounded: 3725s is 1h 2m 5s and drops the seconds.
    const struct {
        std::chrono::milliseconds d;
        const char* text;
    } cases[] = {{0ms, "0s"},     {59999ms, "59s"}, {60s, "1m 0s"},
                 {125s, "2m 5s"}, {3600s, "1h 0m"}, {3725s, "1h 2m"}};
    for (const auto& c : cases) EXPECT_EQ(formatEta(c.d), c.text) << c.d.count();
}
