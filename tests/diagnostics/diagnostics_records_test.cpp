// What the diagnostic and persona screens make of the server's records:
// weather usage levels and sources, job sections and runs, persona runs.
#include "core/diagnostics/diagnostics_records.h"
#include "core/shell/localizations.h"
#include "models/record_parse_error.h"
#include "screens/diagnostics/background_jobs_debug_screen.h"
#include "screens/diagnostics/debug_screen.h"
#include "screens/diagnostics/nivora_debug_screen.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {
// An empty list gives an empty map, so a missing card or job fails a value comparison instead of
// reading past the end of the list.
QVariantMap first(const QVariantList& list) {
    return list.isEmpty() ? QVariantMap() : list.first().toMap();
}
}  // namespace

// Three kinds of input are told apart: an absent or null field takes its default, a non-number
// among the sources is dropped, and a wrong type in a field of the record itself throws.
TEST(WeatherUsage, ParsesDefaultsSkipsNonNumbersAndRefusesWrongTypes) {
    const OwmUsage empty = OwmUsage::fromJson({});
    EXPECT_EQ(empty.totalCalls, 0);
    EXPECT_EQ(empty.limit, 1000);
    EXPECT_EQ(empty.perUserLimit, 1);
    EXPECT_EQ(empty.nivoraLimit, 100);

    // Fractions are cut, not rounded: 12.9 becomes 12 and 3.7 becomes 3. The null limit counts as
    // absent and gives 1000, and the text "4" of u-b is left out of the map rather than converted.
    const OwmUsage u = OwmUsage::fromJson(
        QJsonObject{{"totalCalls", 12.9},
                    {"limit", QJsonValue::Null},
                    {"bySource", QJsonObject{{"u-a", 3.7}, {"u-b", "4"}, {"nivora", 2}}}});
    EXPECT_EQ(u.totalCalls, 12);
    EXPECT_EQ(u.limit, 1000);
    EXPECT_EQ(u.bySource, (QMap<QString, int>{{"u-a", 3}, {"nivora", 2}}));
    // Null fell back to the default above, but text in the same field is an error.
    EXPECT_THROW(OwmUsage::fromJson(QJsonObject{{"limit", "many"}}), RecordParseError);
}

TEST(WeatherUsage, LevelsAndRatios) {
    // Each row holds one edge. 550 of 1000 is 0.55 and already has the middle colour, while 549
    // stays in the lowest, so that step includes its own value; 0.85 has the top colour. A limit
    // of 0 gives ratio 0 instead of a division by zero, and 2000 of 1000 is capped at 1.
    const struct {
        int count, limit;
        double ratio;
        const char* color;
    } cases[] = {{850, 1000, 0.85, "#FFE57373"},
                 {550, 1000, 0.55, "#FFFFB74D"},
                 {549, 1000, 0.549, "#FF5CCBB4"},
                 {5, 0, 0, "#FF5CCBB4"},
                 {2000, 1000, 1, "#FFE57373"}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(usageRatio(c.count, c.limit), c.ratio) << c.count << "/" << c.limit;
        EXPECT_EQ(usageLevelColor(usageRatio(c.count, c.limit)), c.color) << c.count;
    }
}

TEST(WeatherUsage, CardOrdersSourcesAndNamesThem) {
    LocalizationsNotifier en("en");
    OwmUsage u;
    u.totalCalls = 7;
    // With a zero limit the percentage must read 0% while the caption still prints the real
    // figures, 7 / 0.
    u.limit = 0;
    u.perUserLimit = 5;
    u.nivoraLimit = 50;
    // The map keeps its keys sorted, which differs from the order by count, so the expected labels
    // can only come from the card sorting the sources by falling count: 4, 3, 2, 1.
    u.bySource = {{"u-anna", 2}, {"nivora", 4}, {"abcdefghijkl", 1}, {"12345678", 3}};
    const QVariantMap card =
        weatherUsageCard(u, en, [](const QString& id) -> std::optional<QString> {
            // The padded name must come out trimmed as "Anna". The other ids have no name, so the
            // card falls back to the id: the 8 characters of 12345678 stay whole, while the 12 of
            // abcdefghijkl are cut to six and an ellipsis.
            if (id == "u-anna") return QStringLiteral("  Anna ");
            return std::nullopt;
        });
    EXPECT_EQ(card.value("percent"), "0%");
    EXPECT_EQ(card.value("total"), "7");
    EXPECT_EQ(card.value("caption"), "7 / 0 total across all users and Nivora");
    QStringList labels, figures;
    for (const QVariant& s : card.value("sources").toList()) {
        labels.append(s.toMap().value("label").toString());
        figures.append(s.toMap().value("figures").toString());
    }
    EXPECT_EQ(labels, QStringList({"Nivora", "12345678", "Anna", "abcdef\u2026"}));
    // Nivora is measured against its own limit of 50, the other sources against the per-user limit
    // of 5.
    EXPECT_EQ(figures, QStringList({"4 / 50", "3 / 5", "2 / 5", "1 / 5"}));
    EXPECT_EQ(first(card.value("sources").toList()).value("color"), "#FF7C6FF0");
}

TEST(BackgroundJobs, SectionsRunsAndToggles) {
    LocalizationsNotifier en("en");
    // The present time is passed in, which makes the fallback for an unreadable start time a value
    // the test can compare exactly.
    const QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC);
    // Five elements go in and four jobs come out, because the bare text at the end is skipped. The
    // null jobKey and the unfamiliar category "misc" do not cost a job its place.
    const QJsonObject answer{
        {"jobs",
         QJsonArray{
             QJsonObject{
                 {"jobKey", QJsonValue::Null}, {"displayName", "Walks"}, {"category", "nivora"}},
             QJsonObject{
                 {"displayName", "Digest"},
                 {"lastRun",
                  QJsonObject{{"id", "r1"}, {"startedAt", "not a time"}, {"status", "error"}}},
                 {"recentRuns", QJsonArray{QJsonObject{{"status", "error"}}, 7}}},
             QJsonObject{
                 {"displayName", "Sweeper"},
                 {"category", "scheduler"},
                 {"lastRun",
                  QJsonObject{{"startedAt", "2026-12-13T08:00:00Z"}, {"status", "success"}}},
                 {"recentRuns", QJsonArray{QJsonObject{{"status", "success"}},
                                           QJsonObject{{"startedAt", "2026-12-12T08:00:00Z"},
                                                       {"status", "partial"},
                                                       {"summary", "half"}}}}},
             QJsonObject{{"displayName", "Other"}, {"category", "misc"}}, "not a job"}}};
    const auto jobs = backgroundJobsFromAnswer(answer, now);
    ASSERT_EQ(jobs.size(), 4);
    // Digest names no category and is filed under "cron".
    EXPECT_EQ(jobs[1].category, "cron");
    // The unreadable "not a time" is replaced by the given now; the run is kept.
    EXPECT_EQ(jobs[1].lastRun->startedAt, now);
    // The number 7 among the recent runs is skipped, which leaves one run.
    EXPECT_EQ(jobs[1].recentRuns.size(), 1);

    // The zone is passed in so that the printed times do not depend on the machine. Sections have
    // a fixed order of their own: Walks comes first in the answer, yet its section is last, and
    // "misc" adds no fourth section.
    const QVariantList sections = backgroundJobSections(jobs, en, QTimeZone::utc());
    ASSERT_EQ(sections.size(), 3);
    QStringList titles;
    for (const QVariant& s : sections) titles.append(s.toMap().value("title").toString());
    EXPECT_EQ(titles,
              QStringList({"Scheduled crons", "Background schedulers", "Nivora database writes"}));
    const QVariantMap digest = first(sections[0].toMap().value("jobs").toList());
    // A single recent run is not enough to unfold a job; Sweeper below has two and can be
    // unfolded.
    EXPECT_FALSE(digest.value("expandable").toBool());
    EXPECT_EQ(digest.value("statusColor"), "#FFE57373");
    const QVariantMap sweeper = first(sections[1].toMap().value("jobs").toList());
    EXPECT_TRUE(sweeper.value("expandable").toBool());
    EXPECT_EQ(sweeper.value("lastRun"), "Last run: Dec 13, 2026 08:00");
    // The first run listed is the second entry of recentRuns, the one of December 12. Its line
    // holds the time and the status, without the summary "half".
    const QVariantMap earlier = first(sweeper.value("runs").toList());
    EXPECT_EQ(earlier.value("line"), "Dec 12, 2026 08:00 \u00B7 partial");
    EXPECT_EQ(earlier.value("color"), "#FFFFB74D");
    const QVariantMap walks = first(sections[2].toMap().value("jobs").toList());
    // A job without a lastRun still gets a line of text, with an empty status beside it.
    EXPECT_EQ(walks.value("lastRun"), "Last run: Never");
    EXPECT_EQ(walks.value("status"), "");

    // The same parsed jobs are laid out again with another language, so the wording is chosen when
    // the sections are built and not when the answer is parsed.
    LocalizationsNotifier hu("hu");
    EXPECT_EQ(
        first(backgroundJobSections(jobs, hu, QTimeZone::utc())[2].toMap().value("jobs").toList())
            .value("lastRun"),
        "Utols\u00F3 fut\u00E1s: M\u00E9g nem futott");

    // A non-object in the list is skipped, but an object with a field of the wrong type makes the
    // whole answer fail.
    EXPECT_THROW(backgroundJobsFromAnswer(
                     QJsonObject{{"jobs", QJsonArray{QJsonObject{{"displayName", 5}}}}}, now),
                 RecordParseError);
    // The same split one level down: a stray element inside recentRuns is skipped, while a
    // recentRuns that is no list throws.
    EXPECT_THROW(backgroundJobsFromAnswer(
                     QJsonObject{{"jobs", QJsonArray{QJsonObject{{"recentRuns", "x"}}}}}, now),
                 RecordParseError);
    // A "jobs" value that is no list reads as no jobs at all, without an error.
    EXPECT_TRUE(backgroundJobsFromAnswer(QJsonObject{{"jobs", "none"}}, now).isEmpty());
}

namespace {
// Builds a run with the fields the tests rely on and lays the extra ones over it. It sets no
// status, duration or reply, so a test that passes nothing sees how their absence is handled.
QJsonObject nivoraRun(QJsonObject extra) {
    QJsonObject run{{"id", "n1"},
                    {"at", "2026-12-13T14:05:00Z"},
                    {"conversationId", "c1"},
                    {"triggerMessageId", "m1"}};
    // Insert replaces a key that is already there, so passing a null "id" overwrites "n1" and
    // breaks just that field.
    for (auto it = extra.begin(); it != extra.end(); ++it) run.insert(it.key(), it.value());
    return run;
}
}  // namespace

TEST(NivoraRuns, StatusLabelsInBothLanguages) {
    LocalizationsNotifier en("en");
    LocalizationsNotifier hu("hu");
    // A skip reason is shown as the server sent it in both languages, and a missing one becomes
    // "?". A status outside the known ones is shown as it is, a missing one as "unknown", and both
    // share the grey colour.
    const struct {
        QJsonObject fields;
        const char* english;
        const char* hungarian;
        const char* color;
    } cases[] = {
        {{{"status", "success"}}, "OK", "OK", "#FF34C759"},
        {{{"status", "error"}}, "Failed", "Sikertelen", "#FFFF3B30"},
        {{{"status", "skipped"}, {"skipReason", "busy"}},
         "Skipped (busy)",
         "Kihagyva (busy)",
         "#FFFF9500"},
        {{{"status", "skipped"}}, "Skipped (?)", "Kihagyva (?)", "#FFFF9500"},
        {{{"status", "in_progress"}}, "In progress\u2026", "Folyamatban\u2026", "#FF007AFF"},
        {{{"status", "weird"}}, "weird", "weird", "#FF8E8E93"},
        {{}, "unknown", "unknown", "#FF8E8E93"},
    };
    for (const auto& c : cases) {
        // One parsed run gives both labels, so the record itself holds no language. The colour
        // depends on the status alone.
        const NivoraDebugLog log = NivoraDebugLog::fromJson(nivoraRun(c.fields));
        EXPECT_EQ(nivoraStatusLabel(log, en), c.english);
        EXPECT_EQ(nivoraStatusLabel(log, hu), c.hungarian);
        EXPECT_EQ(nivoraStatusColor(log.status), c.color) << c.english;
    }
}

TEST(NivoraRuns, CardShowsOnlyWhatTheRunHas) {
    LocalizationsNotifier en("en");
    // The edges are in the values: 2345 ms prints as 2.3s, the number 3 among the tools is shown
    // as text, and the raw reply matches the sent one, so the card leaves its raw block empty.
    const NivoraDebugLog same = NivoraDebugLog::fromJson(nivoraRun(
        {{"rawAssistant", "Hi"},
         {"replySent", "Hi"},
         {"durationMs", 2345},
         {"triggerPreview", "hello"},
         {"toolsUsed", QJsonArray{"weather", 3}},
         {"error", "late"},
         {"phases", QJsonArray{QJsonObject{
                        {"at", "2026-12-13T14:05:07Z"}, {"label", "sent"}, {"detail", "ok"}}}}}));
    const QVariantMap card = nivoraLogCard(same, en, QTimeZone::utc());
    EXPECT_EQ(card.value("raw"), "") << "the raw reply equals the sent one";
    EXPECT_TRUE(card.value("hasSent").toBool());
    EXPECT_EQ(card.value("subtitle"), "Dec 13, 14:05 \u00B7 2.3s \u00B7 trigger: hello");
    EXPECT_EQ(card.value("phases").toStringList(), QStringList({"14:05:07  sent \u2014 ok"}));
    QStringList rows;
    for (const QVariant& r : card.value("rows").toList())
        rows.append(r.toMap().value("label").toString() + "=" +
                    r.toMap().value("value").toString());
    // The record has no trigger type, and the row still appears with "text".
    EXPECT_EQ(rows, QStringList(
                        {"Trigger type=text", "Message id=m1", "Tools=weather, 3", "Error=late"}));

    // With no duration a dash keeps its place between the two dots. With nothing sent to compare
    // against, the raw reply is shown.
    const NivoraDebugLog bare = NivoraDebugLog::fromJson(nivoraRun({{"rawAssistant", "raw"}}));
    const QVariantMap bareCard = nivoraLogCard(bare, en, QTimeZone::utc());
    EXPECT_TRUE(bareCard.value("subtitle").toString().contains("\u00B7 \u2014 \u00B7"));
    EXPECT_EQ(bareCard.value("raw"), "raw");
    EXPECT_FALSE(bareCard.value("hasSent").toBool());
}

TEST(NivoraRuns, ABrokenRecordFailsTheWholeLoad) {
    // The untouched record has to load first; otherwise the throws below could come from the base
    // fields and not from the one field each case changes.
    const QJsonArray good{nivoraRun({})};
    EXPECT_EQ(nivoraDebugLogsFromAnswer(QJsonObject{{"logs", good}}).size(), 1);
    // Each answer has one defect: no list, a null id, an unreadable time, text as a duration, a
    // phase without label and detail, and a number beside a good run. Unlike the job list, a stray
    // element here is not skipped, and the good run next to it is lost too.
    const QJsonObject broken[] = {
        {{"logs", "none"}},
        {{"logs", QJsonArray{nivoraRun({{"id", QJsonValue::Null}})}}},
        {{"logs", QJsonArray{nivoraRun({{"at", "yesterday"}})}}},
        {{"logs", QJsonArray{nivoraRun({{"durationMs", "2s"}})}}},
        {{"logs", QJsonArray{nivoraRun(
                      {{"phases", QJsonArray{QJsonObject{{"at", "2026-12-13T14:05:07Z"}}}}})}}},
        {{"logs", QJsonArray{good.first(), 3}}},
    };
    for (const QJsonObject& answer : broken)
        EXPECT_THROW(nivoraDebugLogsFromAnswer(answer), RecordParseError);
}
