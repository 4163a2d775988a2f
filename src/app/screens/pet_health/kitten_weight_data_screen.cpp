/*
 * Builds the month and year pages of a kitten's weigh-ins. For each page the records pass through
 * a filter, become chart points sorted oldest first, and end as statistics and rows. The screen
 * model derives from KelvixDataScreenModel and supplies the texts and the rebuild() override,
 * which fills page 0 with the current month and page 1 with the current year. Both pages are
 * computed from one reading of the clock, so they agree on what today is.
 */
#include "screens/pet_health/kitten_weight_data_screen.h"

#include "core/base/calendar_days.h"
#include "core/base/clock.h"
#include "core/base/rounding.h"
#include "core/pet_health/kelvix_activity_points.h"
#include "core/pet_health/kelvix_health_data_common.h"
#include "core/pet_health/kitten_health_detail_rules.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"

#include <algorithm>

namespace {

namespace WT = KittenDetailTexts;

const PageRegistration kittenWeightDataRegistration{
    {QStringLiteral("KittenWeightDataScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/pet_health/KittenWeightDataScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         // A missing "accent" argument yields an invalid QColor, which is handed on unchanged.
         return new KittenWeightDataScreenModel(
             c, page.args.value(QStringLiteral("kittenId")).toString(),
             page.args.value(QStringLiteral("accent")).value<QColor>());
     }}};

QString gramsText(qint64 grams) {
    return QString::number(grams) + QStringLiteral(" g");
}

}  // namespace

// Without a month the whole year passes. For year 2024 and month 5, a weigh-in of 31 May 2024
// stays, while 1 June 2024 and 31 May 2023 are dropped.
QList<KelvixWeightRecord> filterKelvixWeights(const QList<KelvixWeightRecord>& records, int year,
                                              std::optional<int> month) {
    QList<KelvixWeightRecord> out;
    for (const KelvixWeightRecord& record : records) {
        const auto at = parseActivityDate(record.date);
        if (!at) continue;
        const QDate day = ownCalendarDate(*at);
        if (day.year() != year || (month && day.month() != *month)) continue;
        out << record;
    }
    return out;
}

QList<KelvixChartPoint> kittenWeightChartPoints(const QList<KelvixWeightRecord>& records,
                                                const AppLocalizations& l10n, const QDateTime& now,
                                                const QTimeZone& zone) {
    QList<KelvixWeightRecord> sorted = records;
    // The date is compared as text, which gives time order only if the records write it in one
    // sortable format. The stable sort keeps weigh-ins with equal text in input order, and this
    // order decides which one counts as the last.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.date < b.date; });
    const QDateTime localNow = now.toTimeZone(zone);
    QList<KelvixChartPoint> points;
    points.reserve(sorted.size());
    for (const KelvixWeightRecord& record : sorted) {
        // The fallback changes only the point's date, not its place, which the text sort has
        // already settled. Records from rebuild() do not reach it, since the filter drops dates
        // that fail the same parse.
        const QDateTime date = parseActivityDate(record.date).value_or(localNow);
        points.append({date, double(record.weightGrams), gramsText(record.weightGrams),
                       formatKelvixDayLabel(date, l10n, now, zone), QString()});
    }
    return points;
}

KelvixDataPage kittenWeightDataPage(const QString& label, const QList<KelvixChartPoint>& points,
                                    const AppLocalizations& l10n) {
    KelvixDataPage page;
    page.label = label;
    page.rows = kelvixDataRows(points);
    // An empty period keeps its label but gets no statistics. Leaving here also protects last()
    // and the division below, neither of which allows an empty list.
    if (points.isEmpty()) return page;
    double sum = 0;
    for (const KelvixChartPoint& point : points) sum += point.value;
    // Needs the points oldest first, because the last weight is taken from the end of the list.
    // Weigh-ins of 3250 and 3301 grams give a last weight of "3301 g", an average of 3275.5 shown
    // as "3276 g", and a count of 2.
    page.stats = {{QStringLiteral("weight_scale"), l10n.text(WT::lastWeight),
                   gramsText(roundHalfAwayFromZeroToInt(points.last().value))},
                  {QStringLiteral("chart_line"), kelvixDataStatLabel(l10n.text(WT::average)),
                   gramsText(roundHalfAwayFromZeroToInt(sum / points.size()))},
                  {QStringLiteral("calendar"), kelvixDataStatLabel(l10n.text(WT::daysTracked)),
                   QString::number(points.size())}};
    return page;
}

KittenWeightDataScreenModel::KittenWeightDataScreenModel(ProviderContainer& container,
                                                         QString kittenId, QColor accent,
                                                         QObject* parent)
    : KelvixDataScreenModel(container, std::move(kittenId), accent, 0, parent) {
    // Called from this constructor's body, where virtual calls already reach this class's
    // rebuild(); during the base constructor they would not.
    follow();
}

QVariantMap KittenWeightDataScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("title"), l10n.text(WT::weightHistory)},
            {QStringLiteral("home"), l10n.text(WT::home)},
            {QStringLiteral("empty"), l10n.text(WT::notEnoughWeighIns)}};
}

// Looks at the whole record, not at the two periods, so a kitten last weighed two years ago gives
// true although both pages are empty.
bool KittenWeightDataScreenModel::hasWeighIns() const {
    return kitten() && !kitten()->weightRecords.isEmpty();
}

void KittenWeightDataScreenModel::rebuild() {
    const auto& l10n = m_container.read(appLocalizationsProvider).texts();
    // Comes before the first use of kitten() below, so that the pages are built from the state
    // just taken.
    takeDetailState();
    const QList<KelvixWeightRecord> records =
        kitten() ? kitten()->weightRecords : QList<KelvixWeightRecord>();
    const QDateTime now = m_container.read(clockProvider).clock().now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // Today is the calendar day in the system's zone, and the periods are calendar ones: on 1
    // March the month page holds only March weigh-ins.
    const QDate today = calendarDateIn(now, zone);
    pageModel(0)->setPage(kittenWeightDataPage(
        l10n.text(WT::thisMonth),
        kittenWeightChartPoints(filterKelvixWeights(records, today.year(), today.month()), l10n,
                                now, zone),
        l10n));
    pageModel(1)->setPage(kittenWeightDataPage(
        l10n.text(WT::thisYear),
        kittenWeightChartPoints(filterKelvixWeights(records, today.year()), l10n, now, zone),
        l10n));
    emit changed();
}
