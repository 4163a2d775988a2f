/*
 * Builds the two period pages of a kitten's daily distances, this month and this year, and
 * registers the screen with the page registry. The constructor ties changes of the tracking and
 * walk providers to rebuild(), which reads the clock, cuts the recorded activities to each period
 * and hands them to kittenActivityDataPage(). That function turns them into chart points, and
 * takes rows, figures and today's value from those same points. The collar walk from todayWalkKm()
 * goes to the month page alone.
 */
#include "screens/pet_health/kitten_daily_activity_screen.h"

#include "core/base/calendar_days.h"
#include "core/base/clock.h"
#include "core/location/kitten_daily_walk.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/pet_health/kelvix_activity_points.h"
#include "core/pet_health/kelvix_prefs.h"
#include "core/pet_health/kitten_health_detail_rules.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"

#include <algorithm>

namespace {

namespace DT = KittenDetailTexts;

// The arguments are read by name from the page's args. An opener that leaves out "initialPage"
// gets 0, the month page.
const PageRegistration kittenDailyActivityRegistration{
    {QStringLiteral("KittenDailyActivityScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/pet_health/KittenDailyActivityScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         return new KittenDailyActivityScreenModel(
             c, page.args.value(QStringLiteral("kittenId")).toString(),
             page.args.value(QStringLiteral("accent")).value<QColor>(),
             page.args.value(QStringLiteral("initialPage")).toInt());
     }}};

}  // namespace

KelvixDataPage kittenActivityDataPage(const QString& label,
                                      const QList<KelvixDailyActivity>& activities,
                                      std::optional<double> todayWalkKm,
                                      const AppLocalizations& l10n, const QDateTime& now,
                                      const QTimeZone& zone) {
    QList<KelvixChartPoint> points = buildActivityChartPoints(activities, l10n, now, zone);
    // The walk is merged before the rows and figures are worked out, so both count it. Merged
    // later, the total would disagree with the listed days.
    if (todayWalkKm) points = mergeTodayWalkIntoPoints(points, l10n, todayWalkKm, now, zone);
    KelvixDataPage page;
    page.label = label;
    page.rows = kelvixDataRows(points);
    // With no points the page keeps its label and rows but gets neither stats nor a value for
    // today, since there is nothing to average.
    if (points.isEmpty()) return page;
    const KelvixActivityFigures figures = kelvixActivityFigures(points);
    page.stats = {
        {QStringLiteral("route"), kelvixDataStatLabel(l10n.text(DT::totalDistance)), figures.total},
        {QStringLiteral("chart_line"), kelvixDataStatLabel(l10n.text(DT::average)),
         figures.average},
        {QStringLiteral("calendar"), kelvixDataStatLabel(l10n.text(DT::daysTracked)),
         figures.days}};
    // Today's value comes from the points first, as they already hold the merged walk; the bare
    // walk is used only when the points have no entry for today. With neither, todayValue keeps
    // its default.
    const std::optional<double> today = todayKmFromPoints(points, now, zone);
    if (const std::optional<double> shown = today ? today : todayWalkKm)
        page.todayValue = formatActivityKm(*shown);
    return page;
}

KittenDailyActivityScreenModel::KittenDailyActivityScreenModel(ProviderContainer& container,
                                                               QString kittenId, QColor accent,
                                                               int initialPage, QObject* parent)
    : KelvixDataScreenModel(container, std::move(kittenId), accent, initialPage, parent) {
    // The handler drops the old and new state it is given, because rebuild() reads the current
    // state from the container itself.
    auto relisten = [this](const auto&, const auto&) { rebuild(); };
    m_container.read(kittenTrackingProvider).listen(this, relisten);
    m_container.read(kittenDailyWalkProvider).listen(this, relisten);
    follow();
}

QVariantMap KittenDailyActivityScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("title"), l10n.text(DT::showActivityData)},
            {QStringLiteral("home"), l10n.text(DT::home)},
            {QStringLiteral("empty"), l10n.text(DT::noActivity)},
            {QStringLiteral("todaysDistance"), l10n.text(KelvixActivityTexts::todaysDistance)}};
}

std::optional<double> KittenDailyActivityScreenModel::todayWalkKm() const {
    if (!kitten()) return std::nullopt;
    const TractivePet* pet =
        kelvixPetForName(m_container.read(kittenTrackingProvider).state().pets, kitten()->name);
    if (!pet) return std::nullopt;
    const QDateTime now = m_container.read(clockProvider).clock().now();
    // The walk is looked up under the day key of the system time zone, the zone rebuild() also
    // uses, so both agree on which day is today.
    const auto meters = kittenWalkMetersFor(*pet, m_container.read(kittenDailyWalkProvider).state(),
                                            kittenLocalDayKey(now, QTimeZone::systemTimeZone()));
    // No measurement and 0 m both count as no walk, so the month page is built without a merge.
    // 1250 m comes out as 1.25 km.
    if (!meters || *meters <= 0) return std::nullopt;
    return *meters / 1000.0;
}

void KittenDailyActivityScreenModel::rebuild() {
    const auto& l10n = m_container.read(appLocalizationsProvider).texts();
    takeDetailState();
    // Without a kitten both pages are still set, from an empty list, so an earlier kitten's days
    // do not stay on them.
    const QList<KelvixDailyActivity> activities =
        kitten() ? kitten()->dailyActivities : QList<KelvixDailyActivity>();
    const QDateTime now = m_container.read(clockProvider).clock().now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // The periods follow the calendar date in the zone, not a rolling span: on 3 March the first
    // page takes March alone and the second everything dated in that year.
    const QDate today = calendarDateIn(now, zone);
    pageModel(0)->setPage(kittenActivityDataPage(
        l10n.text(DT::thisMonth), filterActivities(activities, today.year(), today.month()),
        todayWalkKm(), l10n, now, zone));
    // The year page is given no walk, so its figures and today's value rest on the recorded
    // activities only.
    pageModel(1)->setPage(kittenActivityDataPage(l10n.text(DT::thisYear),
                                                 filterActivities(activities, today.year()),
                                                 std::nullopt, l10n, now, zone));
    emit changed();
}
