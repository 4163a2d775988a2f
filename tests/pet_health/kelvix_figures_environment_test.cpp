// With "now" and the zone given, the pet-health figures and texts do not
// depend on the process's own LANG and TZ: a child process of this program,
// started under Hungarian locale settings and a far-away zone with its own
// daylight-saving rules, prints the same texts as this process.

#include "core/pet_health/kelvix_health_data_common.h"
#include "core/pet_health/kelvix_vaccination_summary.h"
#include "models/iso_time.h"
#include "services/pet_health/kelvix_health_report_build.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Builds one long text from the formatters and compares the copy made in this process with one
// made in a child process. The parent starts its own program again, filtered to the printing test,
// with a changed environment and this variable set. The child prints the text between two marker
// lines, and the parent cuts it out of the output and compares. Both sides run the same
// figuresDigest, so its result must depend on nothing but the fixed values inside it.
const char kFiguresChildEnv[] = "QUILLO_FIGURES_CHILD";
// The markers are needed because the test framework writes its own lines to the same output.
const char kFiguresBegin[] = "--- figures ---";
const char kFiguresEnd[] = "--- end of figures ---";

QDateTime figuresParsed(const char* text) {
    return parseIsoDateTime(QString::fromLatin1(text)).value_or(QDateTime());
}

// A line per figure, in both languages, around midnight, a leap day and the
// daylight-saving changes of Budapest.
QString figuresDigest() {
    const QTimeZone zone("Europe/Budapest");
    const AppLocalizationsEn en;
    const AppLocalizationsHu hu;
    QStringList lines;
    const QDateTime nows[] = {
        QDateTime({2024, 3, 31}, {0, 30}, zone), QDateTime({2024, 4, 1}, {0, 30}, zone),
        QDateTime({2024, 10, 28}, {23, 59}, zone), QDateTime({2024, 2, 29}, {23, 30}, zone),
        QDateTime({2024, 5, 9}, {22, 30}, QTimeZone::utc())};
    const char* readings[] = {"2024-03-30T23:30:00", "2024-03-31",           "2024-10-27T23:59:00",
                              "2024-02-28",          "2024-05-09T23:30:00Z", "2024-05-10"};
    // Each "now" adds nine lines, six for the readings and three for the weight range, the
    // vaccination and the report, so a difference can be traced back to its inputs by position.
    for (const QDateTime& now : nows) {
        for (const char* r : readings) {
            const QDateTime d = figuresParsed(r);
            lines << formatKelvixDayLabel(d, en, now, zone) + " | " +
                         formatKelvixDayLabel(d, hu, now, zone) + " | " +
                         formatKelvixComparisonDayLabel(d, en, now, zone) + " | " +
                         formatKelvixComparisonDayLabel(d, hu, now, zone) + " | " +
                         formatKittenAgeAtDate(figuresParsed("2023-02-28"), d) + " | " +
                         formatKittenAgeAxisAtDate(figuresParsed("2023-02-28"), d);
        }
        // Born on 31 March 2023, the kitten turns one on the date of the first "now", 00:30 in
        // Budapest. In UTC that moment is still 30 March, so the wrong zone would change this
        // line.
        const auto baseline =
            kelvixAdultWeightBaseline(figuresParsed("2023-03-31"), QStringLiteral("F"), now, zone);
        lines << (baseline ? QString::number(baseline->lower) : QStringLiteral("none"));
        const KelvixVaccinationSummary s = summarizeVaccinations(
            {KelvixVaccination{"v", "Rabies", "2023-04-01", {}, QStringLiteral("2024-04-30")}}, now,
            zone);
        // The status is printed as its number, and value(0) gives a default entry instead of
        // failing if the list is empty.
        lines << QString::number(int(s.dots.value(0).status));
        lines << formatReportDateTime(now, "en", zone) + " | " +
                     formatReportDateTime(now, "hu", zone) + " | " +
                     reportChartWindowCutoff(now, zone);
    }
    const QList<QDateTime> page = {figuresParsed("2024-05-03"), figuresParsed("2023-05-03")};
    lines << formatKelvixComparisonMonthGroup(page[0], hu, page, zone) + " | " +
                 formatKelvixComparisonMonthGroup(page[0], en, {}, zone);
    // The first moment is already 1 January 2025 in Budapest; the second is a clock time that the
    // spring change skips there.
    lines << shortReportDate("2024-12-31T23:30:00Z", "en", zone) + " | " +
                 shortReportDate("2024-03-31T02:30:00", "hu", zone);
    lines << formatKelvixAxisKm(100.5) + " | " + formatKelvixTableDistance(1250) + " | " +
                 formatKelvixAxisKgFromGrams(4250) +
                 formatKelvixActivityWeather({.tempHighF = 71.5, .tempLowF = 55.2, .rainMm = 2.45},
                                             hu)
                     .value_or("-");
    // 23:30 on 5 March in Budapest is 12:15 on 6 March in the child's zone, so the two processes
    // have different local dates for it.
    lines << kelvixHealthReportFilename(QStringLiteral("Cirmos Öcsi"),
                                        QDateTime({2025, 3, 5}, {23, 30}, zone));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

TEST(KelvixFiguresChild, PrintsTheFigures) {
    // Skips in an ordinary run, where the variable is unset; an empty value counts the same.
    if (qEnvironmentVariableIsEmpty(kFiguresChildEnv))
        GTEST_SKIP() << "run by KelvixFiguresEnvironmentTest only";
    // toStdString writes UTF-8 whatever the locale, and the parent reads it back as UTF-8.
    std::cout << kFiguresBegin << '\n'
              << figuresDigest().toStdString() << '\n'
              << kFiguresEnd << std::endl;
}

TEST(KelvixFiguresEnvironmentTest, SameTextsUnderAnotherLangAndTimeZone) {
    const QString here = figuresDigest();
    // Makes sure the text really holds Hungarian labels, so the final comparison is not between
    // two empty results.
    ASSERT_TRUE(here.contains(QStringLiteral("Tegnap")));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kFiguresChildEnv, "1");
    // Hungarian settings and a zone twelve hours and more away, with its
    // own daylight-saving changes in other months.
    env.insert("TZ", "Pacific/Chatham");
    // LC_ALL overrides LANG and the single LC_ settings, so a value inherited from the parent
    // cannot win.
    env.insert("LANG", "hu_HU.UTF-8");
    env.insert("LC_ALL", "hu_HU.UTF-8");
    env.insert("LANGUAGE", "hu");
    // With inherited sharding the one filtered test could fall to another shard and print nothing.
    // The output setting goes too, as the child could otherwise write its report over the
    // parent's.
    env.remove("GTEST_TOTAL_SHARDS");
    env.remove("GTEST_SHARD_INDEX");
    env.remove("GTEST_OUTPUT");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=KelvixFiguresChild.PrintsTheFigures"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // Needed before the cut: a failed child shows its whole output here.
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
    const qsizetype begin = out.indexOf(QLatin1String(kFiguresBegin));
    const qsizetype end = out.indexOf(QLatin1String(kFiguresEnd));
    ASSERT_TRUE(begin >= 0 && end > begin) << out.toStdString();
    // Takes what lies between the markers; trimming removes the line breaks next to them, which
    // the parent's own text does not have.
    const QString there = out.mid(begin + qsizetype(strlen(kFiguresBegin)),
                                  end - begin - qsizetype(strlen(kFiguresBegin)))
                              .trimmed();
    EXPECT_EQ(there, here);
}
