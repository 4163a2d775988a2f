// The health report laid out on the device for a full saved record: a
// kitten with five months of weigh-ins and walks (all three charts), eight
// blood panels of 30 results, vitals, vaccinations, events and notes, read
// from a real SQLite cache. Reports the time from the first cache read to
// the PDF's bytes, the peak resident memory meanwhile, the UI thread's
// longest stall (the charts, the pages and the encoding run off it), the
// pages and the file's size.

#include "core/pet_health/kelvix_health_cache.h"
#include "l10n/app_localizations.h"
#include "models/json/json_node.h"
#include "services/pet_health/kelvix_health_report_build.h"
#include "services/pet_health/kelvix_health_report_pdf.h"

#include <QDate>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include "bench_support.h"

namespace {

// Shared by the panel list in fullKitten and the loop that writes the panels' details, so each
// listed panel gets its results. The dates are built as "2026-0%1-15" from b + 1, so this has to
// stay at 9 or below: panel 7 gives 2026-08-15, while a tenth would give 2026-010-15.
constexpr int kPanels = 8;

// Weigh-ins, walks and events are dated back from `today`, so they stay equally recent whenever
// the benchmark runs; vaccinations and panels have fixed dates.
QJsonObject fullKitten(const QDate& today) {
    QJsonArray weights, walks, vaccinations, panels, events, notes;
    // Oldest first, five days apart: i = 0 is 145 days ago at 3000 g, i = 29 is today at 3000 +
    // 1160 - 50 = 4110 g. The i % 3 term makes the growth uneven.
    for (int i = 0; i < 30; ++i)
        weights.append(QJsonObject{{"id", QStringLiteral("w%1").arg(i)},
                                   {"date", today.addDays(-145 + i * 5).toString(Qt::ISODate)},
                                   {"weightGrams", 3000 + i * 40 - (i % 3) * 25}});
    // One walk a day, newest first, back to 149 days ago. The remainder scatters the distances
    // between 300 and 1699 m: i = 27 gives 1431 % 1400 = 31, so 331 m.
    for (int i = 0; i < 150; ++i)
        walks.append(QJsonObject{{"id", QStringLiteral("a%1").arg(i)},
                                 {"activityDate", today.addDays(-i).toString(Qt::ISODate)},
                                 {"distanceMeters", 300 + (i * 53) % 1400}});
    for (int i = 0; i < 6; ++i)
        vaccinations.append(
            QJsonObject{{"id", QStringLiteral("v%1").arg(i)},
                        {"vaccineName", QStringLiteral("Vaccine %1").arg(i)},
                        {"vaccinationDate", QStringLiteral("2026-0%1-01").arg(i + 1)},
                        {"validUntil", QStringLiteral("2027-0%1-01").arg(i + 1)}});
    // Only the id and date go here; the 30 results of each panel come from benchPanel and are
    // written to the cache separately under the same id.
    for (int b = 0; b < kPanels; ++b)
        panels.append(QJsonObject{{"id", QStringLiteral("bt-%1").arg(b)},
                                  {"testDate", QStringLiteral("2026-0%1-15").arg(b + 1)}});
    for (int i = 0; i < 11; ++i)
        events.append(
            QJsonObject{{"id", QStringLiteral("e%1").arg(i)},
                        {"title", QStringLiteral("Check-up %1").arg(i)},
                        {"eventAt", today.addDays(-i * 30).toString(Qt::ISODate)},
                        {"description", QStringLiteral("Weighed, vaccinated, all fine.")}});
    // The text holds ő and ű, which Latin-1 lacks, so letters beyond that set occur in both
    // language runs.
    for (int i = 0; i < 7; ++i)
        notes.append(
            QJsonObject{{"id", QStringLiteral("n%1").arg(i)},
                        {"title", QStringLiteral("Jegyzet %1").arg(i)},
                        {"content", QStringLiteral("Nedves táp naponta kétszer, ő és ű.")}});
    return QJsonObject{{"id", "k-bench"},
                       {"name", "Cirmos Őzike"},
                       {"species", "cat"},
                       {"breed", "European Shorthair"},
                       {"sex", "FEMALE"},
                       {"birthDate", "2024-04-12"},
                       {"adoptionDate", "2024-07-01"},
                       {"origin", "Menhely"},
                       {"microchipNumber", "900123000000001"},
                       {"weightRecords", weights},
                       {"dailyActivities", walks},
                       {"vaccinations", vaccinations},
                       {"bloodTests", panels},
                       {"events", events},
                       {"noteItems", notes}};
}

// The id and date repeat the formulas in fullKitten; change them together, or the details no
// longer belong to the listed panels.
KelvixBloodTestDetail benchPanel(int b) {
    KelvixBloodTestDetail d;
    d.id = QStringLiteral("bt-%1").arg(b);
    d.testDate = QStringLiteral("2026-0%1-15").arg(b + 1);
    d.labName = QStringLiteral("Kisállat Labor");
    for (int r = 0; r < 30; ++r) {
        KelvixTestResult result;
        // The flag follows the row number, not the value: rows 1, 8, 15, 22 and 29 are HIGH, five
        // in a panel.
        result.flag = r % 7 == 1 ? QStringLiteral("HIGH") : QStringLiteral("NORMAL");
        // Runs from 4 to 11.25, so the rows from 21 on (9.25) lie above the reference maximum of
        // 9.
        result.value = 4 + r * 0.25;
        result.unit = QStringLiteral("g/L");
        result.paramName = QStringLiteral("Parameter %1").arg(r);
        KelvixBloodTestParameter p;
        p.name = result.paramName;
        p.catRefMin = 1;
        p.catRefMax = 9;
        result.parameter = p;
        d.testResults << result;
    }
    d.resultCount = d.testResults.size();
    return d;
}

// Takes its arguments by value, so the coroutine keeps its own copies while it is suspended. It
// awaits the payload from the cache first, then the PDF made from it.
QCoro::Task<QByteArray> buildReport(KelvixHealthCache cache, LocalizationsPtr l10n) {
    auto building = buildKelvixHealthReportPayloadFromCache(cache, QStringLiteral("k-bench"), l10n,
                                                            {}, QDateTime::currentDateTime(),
                                                            QTimeZone::systemTimeZone());
    std::optional<KelvixHealthReportPayload> payload = co_await std::move(building);
    // Empty bytes stand for a failed build; the benchmark's check for the PDF header turns them
    // into an error.
    if (!payload) co_return QByteArray();
    auto generating = generateKelvixHealthReportPdfBytes(std::move(*payload), true);
    QByteArray bytes = co_await std::move(generating);
    co_return bytes;
}

void BM_LocalHealthReportOfAFullRecord(benchmark::State& state) {
    // Declared before the database, so it is destroyed after it and the directory outlasts the
    // open file.
    QTemporaryDir dir;
    LocalDbOptions options;
    options.path = dir.filePath(QStringLiteral("quillo.db"));
    LocalDb db(options);
    KelvixHealthCache cache(&db);
    // Waits for each write to finish. The cache is filled once, outside the measured loop, and
    // each iteration reads the same record again.
    QCoro::waitFor(cache.writeKitten(QStringLiteral("k-bench"),
                                     JsonNode::fromQJson(fullKitten(QDate::currentDate()))));
    for (int b = 0; b < kPanels; ++b)
        QCoro::waitFor(cache.writeBloodTest(QStringLiteral("k-bench"),
                                            QStringLiteral("bt-%1").arg(b),
                                            bloodDetailToCacheJson(benchPanel(b))));
    // The benchmark's argument picks the language: 0 is English, 1 is Hungarian.
    const LocalizationsPtr l10n =
        lookupAppLocalizations(QString::fromLatin1(state.range(0) ? "hu" : "en"));
    for (auto _ : state) {
        const double before = residentMb();
        StallMeter meter;
        QElapsedTimer took;
        took.start();
        QByteArray bytes;
        bool done = false;
        auto work = buildReport(cache, l10n);
        // The callback writes to locals of this iteration, so the iteration has to stay in the
        // wait below until it has run.
        QCoro::connect(std::move(work), &meter.timer, [&](QByteArray b) {
            bytes = std::move(b);
            done = true;
        });
        // If the wait gives up, `bytes` is still empty and the header check below reports the
        // error.
        waitUntil([&] { return done; }, 120000, 1);
        const double seconds = double(took.nsecsElapsed()) / 1e9;
        // Manual time is given in seconds. It comes from `took`, which starts just before
        // buildReport is called, so the setup of the meter is left out.
        state.SetIterationTime(seconds);
        // Each iteration overwrites the counters, so the reported values are those of the last
        // one, not an average.
        state.counters["rss_before_MB"] = before;
        state.counters["rss_peak_MB"] = meter.peakMb;
        state.counters["longest_ui_stall_ms"] = double(meter.longest);
        state.counters["pdf_KB"] = double(bytes.size()) / 1024.0;
        // "/Type /Page" also matches the page tree's "/Type /Pages", so those are subtracted: six
        // pages under one tree node count 7 - 1 = 6.
        state.counters["pages"] = double(bytes.count("/Type /Page") - bytes.count("/Type /Pages"));
        if (!bytes.startsWith("%PDF")) state.SkipWithError("no PDF");
    }
    state.SetLabel(state.range(0) ? "hu" : "en");
}
BENCHMARK(BM_LocalHealthReportOfAFullRecord)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before QGuiApplication is constructed, which is when Qt picks its platform
    // plugin. It replaces any value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Qt and the benchmark library have taken out their own arguments by now; whatever is left is
    // unknown and ends the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
