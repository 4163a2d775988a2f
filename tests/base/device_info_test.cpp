/*
 * Checks the texts that describe this device, first as pure functions and then as read from the
 * running process. The table tests pass names, sizes and ratios in directly, so their results do
 * not depend on the machine. The later tests read the environment, the open windows and the
 * process's memory, and compare with values worked out on the spot or with loose bounds. The
 * client label is built from the version, the platform and the resolution text, so the resolution
 * rules show up in it too.
 */
#include "core/base/device_info.h"
#include "await_task.h"
#include "core/updates/app_version.h"

#include <QCoroTask>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

const QString kMid = QStringLiteral(" \u00B7 ");

TEST(DeviceInfo, DeviceLabels) {
    // A computer name that is present wins even when it is empty, and then gives the generic
    // label; the host name counts only when there is no computer name. Each ".local" is removed,
    // not just the last: "a.local.b.local" becomes "a.b".
    const struct {
        std::optional<QString> computerName;
        QString hostName;
        QString label;
    } cases[] = {
        {QStringLiteral("DESK-7"), QStringLiteral("ignored"), QStringLiteral("DESK-7 (Windows)")},
        {std::nullopt, QStringLiteral("kitchen.local"), QStringLiteral("kitchen (Windows)")},
        {std::nullopt, QStringLiteral("a.local.b.local"), QStringLiteral("a.b (Windows)")},
        {std::nullopt, QStringLiteral("study"), QStringLiteral("study (Windows)")},
        {std::nullopt, QString(), QStringLiteral("Windows PC")},
        {QString(), QStringLiteral("study"), QStringLiteral("Windows PC")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceInfo::deviceLabelFor(c.computerName, c.hostName), c.label)
            << c.hostName.toStdString();
    }
}

TEST(DeviceInfo, ClientLabels) {
    // 7 characters and 40 nines make 47, and "-windows" brings that to 55. The separator and the
    // 14 characters of the resolution would make 72, over the limit of 64, so the resolution is
    // left out whole rather than cut short.
    const QString longVersion = QStringLiteral("v1.6.3-") + QString(40, QLatin1Char('9'));
    const struct {
        QString version;
        QString resolution;
        QString label;
    } cases[] = {
        {QStringLiteral("v1.6.3-260708"), QStringLiteral("2560\u00D71440@1.25"),
         QStringLiteral("v1.6.3-260708-windows") + kMid + QStringLiteral("2560\u00D71440@1.25")},
        {QStringLiteral("v1.6.3-260708"), QString(), QStringLiteral("v1.6.3-260708-windows")},
        {longVersion, QStringLiteral("2560\u00D71440@1.25"),
         longVersion + QStringLiteral("-windows")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceInfo::buildClientLabel(c.version, c.resolution), c.label);
        EXPECT_LE(DeviceInfo::buildClientLabel(c.version, c.resolution).size(), 64);
    }
    // Exactly 64 characters still carries the resolution.
    const QString res = QStringLiteral("1920\u00D71080@1");
    // 8 is the length of "-windows" and 3 that of the separator. With 11 characters of resolution,
    // 42 remain for the version; a 43rd makes 65 and the resolution is dropped.
    const QString version(64 - 8 - 3 - res.size(), QLatin1Char('v'));
    EXPECT_EQ(DeviceInfo::buildClientLabel(version, res).size(), 64);
    EXPECT_TRUE(DeviceInfo::buildClientLabel(version, res).endsWith(res));
    EXPECT_FALSE(DeviceInfo::buildClientLabel(version + QLatin1Char('v'), res).endsWith(res));
}

TEST(DeviceInfo, ResolutionTexts) {
    // The detail adds the logical size, which is the physical size divided by the ratio and then
    // rounded: 2000 / 1.5 gives 1333, and 1800.6 / 2 gives 900. A side of zero or less gives empty
    // texts, not a size with a zero in it.
    const struct {
        QSizeF physical;
        double ratio;
        QString shortText;
        QString detail;
    } cases[] = {
        {{2560, 1440},
         1.25,
         QStringLiteral("2560\u00D71440@1.25"),
         QStringLiteral("2560\u00D71440 (2048\u00D71152 @1.25\u00D7)")},
        {{1920, 1080},
         1.0,
         QStringLiteral("1920\u00D71080@1"),
         QStringLiteral("1920\u00D71080 (1920\u00D71080 @1\u00D7)")},
        {{3000, 2000},
         1.5,
         QStringLiteral("3000\u00D72000@1.5"),
         QStringLiteral("3000\u00D72000 (2000\u00D71333 @1.5\u00D7)")},
        {{2880.4, 1800.6},
         2.0,
         QStringLiteral("2880\u00D71801@2"),
         QStringLiteral("2880\u00D71801 (1440\u00D7900 @2\u00D7)")},
        {{0, 1080}, 1.0, QString(), QString()},
        {{1920, -1}, 1.0, QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceInfo::resolutionText(c.physical, c.ratio), c.shortText);
        EXPECT_EQ(DeviceInfo::resolutionDetailText(c.physical, c.ratio), c.detail);
    }
}

TEST(DeviceInfo, FormatsPixelRatios) {
    // At most two decimals, with trailing zeros dropped: 2.999 rounds to 3.00 and is written as 3.
    const std::pair<double, const char*> cases[] = {
        {1.0, "1"},     {2.0, "2"},         {1.25, "1.25"}, {1.5, "1.5"},
        {1.75, "1.75"}, {1.333333, "1.33"}, {2.999, "3"}};
    for (const auto& [ratio, text] : cases) {
        EXPECT_EQ(DeviceInfo::formatDpr(ratio), QString::fromLatin1(text)) << ratio;
    }
}

TEST(DeviceInfo, FormatsByteCounts) {
    // The unit is chosen before rounding, so one byte short of a megabyte reads 1024.0 KB and not
    // 1.0 MB. In the last case 104858 bytes are just over a tenth of a megabyte.
    const std::pair<qint64, const char*> cases[] = {{0, "0 B"},
                                                    {1023, "1023 B"},
                                                    {1024, "1.0 KB"},
                                                    {1536, "1.5 KB"},
                                                    {1048575, "1024.0 KB"},
                                                    {1048576, "1.0 MB"},
                                                    {5 * 1048576 + 104858, "5.1 MB"}};
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(DeviceInfo::formatByteCount(bytes), QString::fromLatin1(text)) << bytes;
    }
}

TEST(DeviceInfo, PayloadCarriesTheThreeValuesInOrder) {
    const DeviceInfo info = DeviceInfo::fromParts(QStringLiteral("DESK-7"), QString(),
                                                  QStringLiteral("v1.6.3-260708"), QString());
    // A list and not a map, so the comparison covers the order as well. The empty resolution
    // leaves no separator behind in the client label.
    const QList<std::pair<QString, QString>> expected = {
        {QStringLiteral("platform"), QStringLiteral("windows")},
        {QStringLiteral("deviceLabel"), QStringLiteral("DESK-7 (Windows)")},
        {QStringLiteral("clientLabel"), QStringLiteral("v1.6.3-260708-windows")}};
    EXPECT_EQ(info.payload(), expected);
}

TEST(DeviceInfo, DetectUsesTheComputerNameOrElseTheHostName) {
    qputenv("COMPUTERNAME", "DESK-7");
    EXPECT_EQ(awaitTask(DeviceInfo::detect()).deviceLabel, QStringLiteral("DESK-7 (Windows)"));
    qunsetenv("COMPUTERNAME");
    // Without the variable the label depends on the machine that runs the test, so only its ending
    // and the missing ".local" can be checked.
    const DeviceInfo info = awaitTask(DeviceInfo::detect());
    EXPECT_EQ(info.platform, QStringLiteral("windows"));
    EXPECT_TRUE(info.deviceLabel.endsWith(QStringLiteral(" (Windows)")));
    EXPECT_FALSE(info.deviceLabel.contains(QStringLiteral(".local")));
    EXPECT_TRUE(info.clientLabel.startsWith(appVersionLabel() + QStringLiteral("-windows")));
}

TEST(DeviceInfo, ResolutionComesFromTheFirstWindow) {
    // No window is open yet, so there is no resolution and the client label stops after the
    // platform.
    EXPECT_EQ(DeviceInfo::screenResolutionSync(), QString());
    EXPECT_EQ(DeviceInfo::clientLabelSync(), appVersionLabel() + QStringLiteral("-windows"));
    {
        QWindow window;
        window.resize(800, 600);
        window.show();
        // The expected size follows the window's own ratio, because the scale differs between
        // screens: at 1.25, 800 by 600 becomes 1000 by 750.
        const QString dpr = DeviceInfo::formatDpr(window.devicePixelRatio());
        const int w = qRound(800 * window.devicePixelRatio());
        const int h = qRound(600 * window.devicePixelRatio());
        EXPECT_EQ(DeviceInfo::screenResolutionSync(),
                  QStringLiteral("%1\u00D7%2@%3").arg(w).arg(h).arg(dpr));
        EXPECT_TRUE(
            DeviceInfo::screenResolutionDetailSync().contains(QStringLiteral("(800\u00D7600")));
        EXPECT_EQ(DeviceInfo::clientLabelSync(), appVersionLabel() + QStringLiteral("-windows") +
                                                     kMid + DeviceInfo::screenResolutionSync());
    }
    // The window went away with the block above, and its size must not linger.
    EXPECT_EQ(DeviceInfo::screenResolutionDetailSync(), QString());
}

TEST(DeviceInfo, ReadsTheProcessResidentMemory) {
    const std::optional<qint64> before = DeviceInfo::processMemoryRssBytes();
    ASSERT_TRUE(before.has_value());
    EXPECT_GT(*before, 1 << 20);
    std::vector<char> block(64 << 20, 1);  // touched, so resident
    const std::optional<qint64> after = DeviceInfo::processMemoryRssBytes();
    ASSERT_TRUE(after.has_value());
    // Asks for 48 of the 64 MB, which leaves room for other pages to drop out of memory between
    // the two readings.
    EXPECT_GT(*after, *before + (48 << 20));
    // Using the block after the second reading keeps it from being optimised away or released
    // earlier.
    EXPECT_EQ(block[block.size() - 1], 1);
}

}  // namespace
