/*
 * Gathers a kitten's health report from the cache and derives its chart points, weight figures,
 * weight and activity comparison and display texts. The builder awaits its cache reads one after
 * another and returns a single payload; the chart and insight functions then work from that
 * payload alone, without the cache. A missing kitten means no report, while a missing or damaged
 * blood panel or vitals record only leaves a gap. Record dates stay texts and are parsed where
 * needed, so each function decides what an unreadable date costs.
 */
#include "services/pet_health/kelvix_health_report_build.h"

#include "core/base/calendar_days.h"
#include "core/base/clock.h"
#include "core/shell/formatting.h"
#include "models/iso_time.h"
#include "models/record_parse_error.h"

#include <QLoggingCategory>
#include <QRegularExpression>

namespace {

Q_LOGGING_CATEGORY(lcReportBuild, "quillo.pethealth.report")

QList<KelvixWeightRecord> reportSortedWeighIns(const QList<KelvixWeightRecord>& records) {
    // Works on a copy and compares the dates as texts, which matches time order as long as they
    // share one ISO form. The stable sort keeps weigh-ins of equal date in their given order, so
    // the last one listed counts as the latest.
    QList<KelvixWeightRecord> sorted = records;
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const KelvixWeightRecord& a, const KelvixWeightRecord& b) { return a.date < b.date; });
    return sorted;
}

// Grams per day between two weigh-ins; none under one whole day apart.
std::optional<double> reportGramsPerDay(const KelvixWeightRecord& first, const QDateTime& firstAt,
                                        const KelvixWeightRecord& last, const QDateTime& lastAt) {
    // The limit of one day prevents a division by zero and also turns away a reversed pair. From
    // 4000 g to 4300 g in 10 days gives 30 g per day.
    const qint64 days = wallClockDaysBetween(firstAt, lastAt);
    if (days < 1) return std::nullopt;
    return double(last.weightGrams - first.weightGrams) / double(days);
}

}  // namespace

// The parameters are taken by value so that they live in the coroutine frame across the waits. A
// failure while reading the kitten or the avatar is not caught here and reaches the caller.
QCoro::Task<std::optional<KelvixHealthReportPayload>> buildKelvixHealthReportPayloadFromCache(
    KelvixHealthCache cache, QString kittenId, LocalizationsPtr l10n,
    QList<TractivePet> trackerPets, QDateTime now, QTimeZone zone) {
    auto readingKitten = cache.readKitten(kittenId);
    const std::optional<KelvixKitten> kitten = co_await std::move(readingKitten);
    if (!kitten) {
        std::optional<KelvixHealthReportPayload> none;
        co_return none;
    }

    auto readingAvatar = cache.readAvatarBytes(kittenId);
    std::optional<QByteArray> avatar = co_await std::move(readingAvatar);

    QList<KelvixBloodTestDetail> panels;
    for (const KelvixBloodTest& test : kitten->bloodTests) {
        try {
            // A panel that is not in the cache is skipped silently, so the list can be shorter
            // than the kitten's own list of tests. Only parse errors are swallowed; any other
            // exception ends the build.
            auto readingPanel = cache.readBloodTest(kittenId, test.id);
            std::optional<KelvixBloodTestDetail> panel = co_await std::move(readingPanel);
            if (panel) panels << *panel;
        } catch (const RecordParseError& e) {
            // One damaged row costs the report that panel, not the report.
            qCWarning(lcReportBuild) << "cached blood panel unreadable:" << e.what();
        }
    }

    QList<KittenVitalsDay> vitals;
    // Vitals are cached under the tracker's pet id, not the kitten id, and the two are linked by
    // name. Without a match the vitals stay empty.
    if (const TractivePet* pet = kelvixPetForName(trackerPets, kitten->name)) {
        const QString petId = pet->id;
        try {
            auto readingVitals = cache.readVitals(petId);
            std::optional<QList<KittenVitalsDay>> days = co_await std::move(readingVitals);
            if (days) vitals = *days;
        } catch (const RecordParseError& e) {
            qCWarning(lcReportBuild) << "cached vitals unreadable:" << e.what();
        }
    }

    KelvixHealthReportPayload payload;
    // The instant stays the same; only its expression moves to the report's zone.
    payload.generatedAt = now.toTimeZone(zone);
    payload.zone = zone;
    payload.languageCode = l10n ? l10n->localeName() : QStringLiteral("en");
    payload.accentArgb = kelvixKittenAccentArgb(kitten->sex);
    payload.kitten = *kitten;
    // Sorted once here, so the weight chart gets its records oldest first.
    payload.weightRecords = reportSortedWeighIns(kitten->weightRecords);
    payload.vaccinations = kitten->vaccinations;
    payload.bloodTestDetails = panels;
    payload.dailyActivities = kitten->dailyActivities;
    payload.events = kitten->events;
    payload.noteItems = kitten->noteItems;
    payload.vitalsDays = vitals;
    payload.avatarBytes = avatar;
    std::optional<KelvixHealthReportPayload> result = std::move(payload);
    co_return result;
}

QCoro::Task<std::optional<KelvixHealthReportPayload>> buildKelvixHealthReportPayloadFromCache(
    KelvixHealthCache cache, QString kittenId, LocalizationsPtr l10n,
    QList<TractivePet> trackerPets, const Clock& clock) {
    // This overload is no coroutine. It reads the clock during the call and passes on the
    // resulting time, so the clock reference is not needed while the returned task waits.
    return buildKelvixHealthReportPayloadFromCache(std::move(cache), std::move(kittenId),
                                                   std::move(l10n), std::move(trackerPets),
                                                   clock.now(), QTimeZone::systemTimeZone());
}

QString reportChartWindowCutoff(const QDateTime& now, const QTimeZone& zone) {
    // 150 calendar days (five months of 30), so a daylight-saving change
    // between then and now does not move the cutoff by a day.
    return calendarDateIn(now, zone).addDays(-150).toString(Qt::ISODate);
}

QList<ReportChartPoint> weightChartPoints(const KelvixHealthReportPayload& payload) {
    // The points are in kilograms, so 4250 g is plotted as 4.25.
    const QList<KelvixWeightRecord> inWindow = reportRecordsSinceMonths<KelvixWeightRecord>(
        payload.weightRecords, [](const KelvixWeightRecord& r) { return r.date; },
        payload.generatedAt, payload.zone);
    QList<ReportChartPoint> points;
    for (const KelvixWeightRecord& r : inWindow)
        points << ReportChartPoint{shortReportDate(r.date, payload.languageCode, payload.zone),
                                   double(r.weightGrams) / 1000};
    return points;
}

QList<ReportChartPoint> activityChartPoints(const KelvixHealthReportPayload& payload) {
    QList<KelvixDailyActivity> withDistance;
    // Days without a distance are left out instead of being drawn as zero. A recorded distance of
    // zero stays, unlike in the weight and activity comparison.
    for (const KelvixDailyActivity& a : payload.dailyActivities)
        if (a.distanceMeters) withDistance << a;
    const QList<KelvixDailyActivity> inWindow = reportRecordsSinceMonths<KelvixDailyActivity>(
        withDistance, [](const KelvixDailyActivity& a) { return a.activityDate; },
        payload.generatedAt, payload.zone);
    QList<ReportChartPoint> points;
    for (const KelvixDailyActivity& a : inWindow)
        points << ReportChartPoint{
            shortReportDate(a.activityDate, payload.languageCode, payload.zone),
            *a.distanceMeters / 1000};
    return points;
}

std::optional<ReportWeightInsight> computeReportWeightInsight(
    const KelvixHealthReportPayload& payload) {
    // A weigh-in whose date does not read is left out here as in the
    // comparison window: one bad date must not cost the whole report.
    struct Dated {
        KelvixWeightRecord record;
        QDateTime at;
    };
    QList<Dated> weighIns;
    for (const KelvixWeightRecord& r : reportSortedWeighIns(payload.weightRecords)) {
        if (auto at = parseIsoDateTime(r.date)) weighIns.append({r, *at});
    }
    // From here on there is a latest weigh-in. If it is the only one, just its weight is filled in
    // and the change and both rates stay empty.
    if (weighIns.isEmpty()) return std::nullopt;

    const Dated& latest = weighIns.last();
    ReportWeightInsight insight;
    insight.lastGrams = latest.record.weightGrams;
    if (weighIns.size() >= 2) {
        const Dated& previous = weighIns[weighIns.size() - 2];
        insight.changeGrams = latest.record.weightGrams - previous.record.weightGrams;
        // A previous weight of zero leaves the percentage empty, as it cannot be divided by. From
        // 4000 g to 4200 g the change is 200 g and 5 percent.
        if (previous.record.weightGrams > 0)
            insight.changePercent =
                double(*insight.changeGrams) / double(previous.record.weightGrams) * 100;
        insight.previousDate = previous.record.date;
        // The overall rate runs from the very first weigh-in to the latest, whereas the change
        // above looks only at the last two.
        insight.growthGramsPerDay = reportGramsPerDay(weighIns.first().record, weighIns.first().at,
                                                      latest.record, latest.at);
    }

    // The 30 days up to the latest weigh-in, on the wall clock of each date.
    const QDateTime latestWall(latest.at.date(), latest.at.time(), QTimeZone::utc());
    // Both sides of the comparison carry their written date and time relabelled as UTC, so
    // differing offsets and daylight saving do not matter. A weigh-in exactly 30 days before the
    // latest still counts.
    const QDateTime cutoff = latestWall.addDays(-30);
    QList<Dated> recent;
    for (const Dated& d : weighIns)
        if (QDateTime(d.at.date(), d.at.time(), QTimeZone::utc()) >= cutoff) recent << d;
    // The latest weigh-in is always in this list, so two entries mean there is one to compare it
    // with. Otherwise the overall rate stands in. Two recent weigh-ins less than a day apart give
    // no rate, and the overall one is not used then.
    if (recent.size() >= 2)
        insight.last30DaysGramsPerDay = reportGramsPerDay(recent.first().record, recent.first().at,
                                                          recent.last().record, recent.last().at);
    else
        insight.last30DaysGramsPerDay = insight.growthGramsPerDay;
    return insight;
}

QDate reportSubtractMonths(const QDate& day) {
    // Calendar months, not the 150 days of reportChartWindowCutoff, so the two windows can start
    // on different days.
    return calendarMonthsBack(day, 5);
}

std::optional<ReportWeightActivityComparison> buildReportWeightActivityComparison(
    const KelvixHealthReportPayload& payload) {
    const QList<KelvixWeightRecord> weighIns = reportSortedWeighIns(payload.weightRecords);
    QList<KelvixDailyActivity> activities;
    for (const KelvixDailyActivity& a : payload.dailyActivities)
        if (a.distanceMeters && *a.distanceMeters > 0) activities << a;
    if (weighIns.isEmpty() || activities.isEmpty()) return std::nullopt;

    // The window ends at the latest weigh-in, not today. If that date cannot be read there is no
    // comparison at all, while other unreadable dates lose only their own point.
    const std::optional<QDateTime> latest = parseLenientIsoDateTime(weighIns.last().date);
    if (!latest) return std::nullopt;
    const QDate end = ownCalendarDate(*latest);
    const QDate start = reportSubtractMonths(end);

    // Calendar days from the window's start, or none outside the window.
    const auto offsetOf = [&](const QString& text) -> std::optional<int> {
        const std::optional<QDateTime> at = parseLenientIsoDateTime(text);
        if (!at) return std::nullopt;
        const QDate day = ownCalendarDate(*at);
        // Both ends belong to the window. Activity recorded after the latest weigh-in is left out.
        if (day < start || day > end) return std::nullopt;
        // The first day has offset 0, so in a window that starts on 15 January the 20th has offset
        // 5.
        return int(calendarDaysBetween(start, day));
    };

    ReportWeightActivityComparison comparison;
    comparison.windowStart = localMidnight(start, payload.zone);
    comparison.windowEnd = localMidnight(end, payload.zone);
    // Weight points fill only the grams and activity points only the kilometres. The shared day
    // offset is what lines the two series up.
    for (const KelvixWeightRecord& r : weighIns)
        if (auto offset = offsetOf(r.date))
            comparison.weightPoints << ReportComparisonDayPoint{*offset, r.weightGrams, {}};
    for (const KelvixDailyActivity& a : activities)
        if (auto offset = offsetOf(a.activityDate))
            comparison.activityPoints
                << ReportComparisonDayPoint{*offset, {}, *a.distanceMeters / 1000};
    // Weight points need no such check, because the latest weigh-in lies on the window's last day
    // and is always among them.
    if (comparison.activityPoints.isEmpty()) return std::nullopt;
    return comparison;
}

QString shortReportDate(const QString& text, const QString& languageCode) {
    return shortReportDate(text, languageCode, QTimeZone::systemTimeZone());
}

QString shortReportDate(const QString& text, const QString& languageCode, const QTimeZone& zone) {
    const std::optional<QDateTime> parsed = parseLenientIsoDateTime(text);
    // Ten characters are the length of an ISO date, so a text with a readable date part but a
    // broken time still shows its date.
    if (!parsed) return text.left(10);
    const QDateTime local = wallTimeIn(*parsed, zone);
    const QString formatted = formatSkeleton(local, QStringLiteral("yMMMd"), languageCode, zone);
    // An empty result from the formatter falls back to the ISO date, so the label is not blank.
    if (formatted.isEmpty()) return local.date().toString(Qt::ISODate);
    return formatted;
}

QString formatReportDateTime(const QDateTime& time, const QString& languageCode) {
    return formatReportDateTime(time, languageCode, QTimeZone::systemTimeZone());
}

QString formatReportDateTime(const QDateTime& time, const QString& languageCode,
                             const QTimeZone& zone) {
    if (!time.isValid() || !zone.isValid()) return isoDateTimeText(time);
    const QString date = formatSkeleton(time, QStringLiteral("yMMMd"), languageCode, zone);
    const QString clock = formatSkeleton(time, QStringLiteral("jm"), languageCode, zone);
    // If either half is missing, the whole text falls back to the ISO form instead of showing a
    // date without its time.
    if (date.isEmpty() || clock.isEmpty()) return isoDateTimeText(time);
    return date + QLatin1Char(' ') + clock;
}

QString formatReportSex(const std::optional<QString>& sex) {
    if (!sex || sex->isEmpty()) return {};
    const QString upper = sex->toUpper();
    const bool female = upper.contains(QLatin1String("FEMALE"));
    // "FEMALE" contains "MALE", so this is true for females too. The tests for female must
    // therefore stay ahead of those for male below.
    const bool male = upper.contains(QLatin1String("MALE"));
    const bool neutered = upper.contains(QLatin1String("NEUTER"));
    if (female && neutered) return QStringLiteral("Female · neutered");
    if (male && neutered) return QStringLiteral("Male · neutered");
    if (female) return QStringLiteral("Female");
    if (male) return QStringLiteral("Male");
    // A value that names neither sex keeps its own letter case and only loses its underscores:
    // "not_known" becomes "not known".
    QString text = *sex;
    return text.replace(u'_', u' ');
}

QString formatReportBloodParam(const QString& name) {
    static const QRegularExpression kReportParamLead(QStringLiteral("^[\\s•→↳·\\-–—]+"));
    static const QRegularExpression kReportParamSpace(QStringLiteral("^\\s+"));
    QString text = name.trimmed();
    // Repeats until a pass removes nothing, and ends because each pass can only shorten the text.
    // "• → WBC" becomes "WBC", while a hyphen inside a name stays, since both patterns match only
    // at the start.
    for (;;) {
        QString next = text;
        next.remove(kReportParamLead);
        next.remove(kReportParamSpace);
        if (next == text) break;
        text = next;
    }
    // A name made only of markers or blanks becomes "-", so the result is never empty.
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QList<KittenVitalsDay> reportUsableVitals(const QList<KittenVitalsDay>& days) {
    QList<KittenVitalsDay> usable;
    for (const KittenVitalsDay& d : days) {
        const QString notEnough = QStringLiteral("NOT_ENOUGH_DATA");
        // One marked status drops the whole day, even if the other reading is good. A missing
        // status counts as unmarked.
        if (d.heartRateStatus.value_or(QString()).contains(notEnough) ||
            d.respiratoryRateStatus.value_or(QString()).contains(notEnough))
            continue;
        // One of the two readings is enough, so users of the result must still check each for
        // being absent.
        if (d.heartRateBpm || d.respiratoryRateRpm) usable << d;
    }
    return usable;
}
