/*
 * Works out what the weight-versus-activity section of the kitten detail shows.
 * kittenDetailTodayWalkKm() finds today's collar walk by the kitten's name, and
 * kittenDetailComparisonPages() feeds it with the activities and weights into one series per
 * window. The clock time and zone come from the caller, so the walk and the series are worked out
 * for the same moment.
 */
#include "screens/pet_health/kitten_detail_comparison.h"

#include "core/location/kitten_daily_walk.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/pet_health/kelvix_weight_activity_comparison.h"
#include "core/pet_health/kitten_health_detail_rules.h"
#include "core/shell/localizations.h"

std::optional<double> kittenDetailTodayWalkKm(ProviderContainer& container, const QString& name,
                                              const QDateTime& now, const QTimeZone& zone) {
    const TractivePet* pet =
        kelvixPetForName(container.read(kittenTrackingProvider).state().pets, name);
    if (!pet) return std::nullopt;
    const std::optional<double> meters = kittenWalkMetersFor(
        *pet, container.read(kittenDailyWalkProvider).state(), kittenLocalDayKey(now, zone));
    // A walk of 0 m is treated like a missing one, so the callers need only test the optional. 800
    // m comes out as 0.8 km.
    if (!meters || *meters <= 0) return std::nullopt;
    return *meters / 1000;
}

QVariantList kittenDetailComparisonPages(ProviderContainer& container, const KelvixKitten& kitten,
                                         const QDateTime& now, const QTimeZone& zone) {
    namespace T = KittenDetailTexts;
    const auto& l10n = container.read(appLocalizationsProvider);
    const std::optional<double> walk = kittenDetailTodayWalkKm(container, kitten.name, now, zone);
    // Each label is paired with the month count handed to the series builder, so the text and the
    // span it names must be changed together. The order here is the page order that
    // openComparisonData() counts by: 0 is two months, 1 is five.
    const std::pair<const TextPair*, int> windows[] = {{&T::pastTwoMonths, 2},
                                                       {&T::pastFiveMonths, 5}};
    QVariantList pages;
    for (const auto& [label, months] : windows) {
        // Both windows get the same walk, looked up once before the loop.
        const auto series = buildWeightActivityComparisonSeries(
            kitten.dailyActivities, l10n.texts(), months, walk, kitten.weightRecords, now, zone);
        // When the builder yields no series, "series" is an invalid QVariant and "hasChart" is
        // false. The empty text is filled in either way, with the window's label in brackets after
        // it.
        pages << QVariantMap{
            {QStringLiteral("label"), l10n.text(*label)},
            {QStringLiteral("months"), months},
            {QStringLiteral("hasChart"), series.has_value()},
            {QStringLiteral("series"), series ? QVariant::fromValue(*series) : QVariant()},
            {QStringLiteral("emptyText"),
             l10n.text(T::noActivity) + QStringLiteral(" (") + l10n.text(*label) + ")"}};
    }
    return pages;
}

QVariantMap kittenDetailComparisonTexts(ProviderContainer& container) {
    namespace C = KelvixComparisonTexts;
    const auto& l10n = container.read(appLocalizationsProvider);
    return {{QStringLiteral("weightAxis"), l10n.text(C::weightAxis)},
            {QStringLiteral("distanceAxis"), l10n.text(C::distanceAxis)},
            {QStringLiteral("weightLegend"), l10n.text(C::weightLegend)},
            {QStringLiteral("activityLegend"), l10n.text(C::activityLegend)},
            {QStringLiteral("ageFormat"), l10n.text(C::ageOld)}};
}
