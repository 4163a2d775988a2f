/*
 * Turns a pet's record and its stored vitals history into maps, chart points and texts that QML
 * can bind to. The getters keep no copies: they read the pet and the providers at each call, and
 * contentChanged tells QML to read them again after a new pet, new history days or a language
 * switch. The history itself is loaded separately: attach waits for a window, then for a frame,
 * and only then starts the load, whose result comes back through the history listener.
 */
#include "widgets/pet_health/kitten_vitals_models.h"

#include "core/base/async.h"
#include "core/pet_health/kitten_vitals.h"
#include "core/pet_health/kitten_vitals_display.h"
#include "core/shell/layout_insets.h"
#include "core/shell/localizations.h"
#include "widgets/pet_health/kelvix_trend_plot.h"

#include <QDateTime>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantMap>

namespace {

// A missing bound becomes an invalid QVariant, which QML sees as undefined and the plot takes as
// no reference value. A 0 here would instead count as a real bound.
QVariant vitalsBound(const std::optional<qint64>& value) {
    return value ? QVariant(double(*value)) : QVariant();
}

}  // namespace

QVariantList kittenVitalsCompactLineMaps(const AppLocalizations& l10n, const TractivePet* pet) {
    QVariantList maps;
    for (const KittenVitalLineData& line : kittenVitalsCompactLines(l10n, pet))
        maps << QVariantMap{{QStringLiteral("kind"), line.kind == KittenVitalKind::heart
                                                         ? QStringLiteral("heart")
                                                         : QStringLiteral("respiratory")},
                            {QStringLiteral("icon"), kittenVitalsKindIconName(line.kind)},
                            {QStringLiteral("iconColor"), kittenVitalsKindColor(line.kind)},
                            {QStringLiteral("valueText"), line.valueText},
                            {QStringLiteral("color"), kittenVitalsStatusColor(line.status)}};
    return maps;
}

KittenVitalsSectionModel::KittenVitalsSectionModel(ProviderContainer& container,
                                                   std::optional<TractivePet> pet,
                                                   const QColor& accent, QObject* parent)
    : QObject(parent), m_container(container), m_pet(std::move(pet)), m_accent(accent) {
    m_container.read(kittenVitalsHistoryProvider)
        .listen(this, [this](const KittenVitalsHistoryState& before,
                             const KittenVitalsHistoryState& after) {
            // Only a change in this pet's own days is passed on, so a load for another pet does
            // not rebuild the charts. Without a pet there is no id to compare, and the signal goes
            // out for each history change.
            if (!m_pet || before.daysFor(m_pet->id) != after.daysFor(m_pet->id))
                emit contentChanged();
        });
    m_container.read(appLocalizationsProvider).onSwitch(this, [this] { emit contentChanged(); });
}

void KittenVitalsSectionModel::setPet(std::optional<TractivePet> pet) {
    // An equal record stops here, so a host may hand over the pet on each tracking update without
    // making QML rebuild the chips and charts.
    if (pet == m_pet) return;
    m_pet = std::move(pet);
    emit contentChanged();
}

bool KittenVitalsSectionModel::shown() const {
    return m_pet && m_pet->showVitalsUi();
}

QVariantList KittenVitalsSectionModel::chips() const {
    QVariantList maps;
    // shown() is true only with a pet present, so this check must come before *m_pet is read
    // below. The two chart getters rely on it in the same way.
    if (!shown()) return maps;
    const auto& l10n = m_container.read(appLocalizationsProvider).texts();
    for (const KittenVitalChipData& chip : kittenVitalsSectionChips(l10n, *m_pet))
        maps << QVariantMap{{QStringLiteral("kind"), chip.kind == KittenVitalKind::heart
                                                         ? QStringLiteral("heart")
                                                         : QStringLiteral("respiratory")},
                            {QStringLiteral("icon"), kittenVitalsKindIconName(chip.kind)},
                            {QStringLiteral("iconColor"), kittenVitalsKindColor(chip.kind)},
                            {QStringLiteral("title"), chip.title},
                            {QStringLiteral("subtitle"), chip.subtitle},
                            {QStringLiteral("color"), kittenVitalsStatusColor(chip.status)}};
    return maps;
}

QVariantList KittenVitalsSectionModel::heartPoints() const {
    if (!shown()) return {};
    // The days come from the provider's current state, so the list stays without loaded readings
    // until the load begun by attach has stored them. The current time is taken anew at each call.
    const auto days = m_container.read(kittenVitalsHistoryProvider).state().daysFor(m_pet->id);
    return kelvixChartPointMaps(
        kittenVitalsChartPoints(days, KittenVitalKind::heart, QDateTime::currentDateTime()));
}

QVariantList KittenVitalsSectionModel::respiratoryPoints() const {
    if (!shown()) return {};
    const auto days = m_container.read(kittenVitalsHistoryProvider).state().daysFor(m_pet->id);
    return kelvixChartPointMaps(
        kittenVitalsChartPoints(days, KittenVitalKind::respiratory, QDateTime::currentDateTime()));
}

QVariant KittenVitalsSectionModel::heartBandMin() const {
    // The bands depend on the pet alone, not on shown(), and either end may be missing without the
    // other.
    return m_pet ? vitalsBound(m_pet->heartRangeLower) : QVariant();
}
QVariant KittenVitalsSectionModel::heartBandMax() const {
    return m_pet ? vitalsBound(m_pet->heartRangeUpper) : QVariant();
}
QVariant KittenVitalsSectionModel::respiratoryBandMin() const {
    return m_pet ? vitalsBound(m_pet->respiratoryRangeLower) : QVariant();
}
QVariant KittenVitalsSectionModel::respiratoryBandMax() const {
    return m_pet ? vitalsBound(m_pet->respiratoryRangeUpper) : QVariant();
}

QString KittenVitalsSectionModel::todayText() const {
    // The text is looked up at each call, so the contentChanged sent on a language switch is
    // enough to bring all the labels below into the new language.
    return m_container.read(appLocalizationsProvider).text(KittenVitalsTexts::todaysAverage);
}
QString KittenVitalsSectionModel::heartTitle() const {
    return m_container.read(appLocalizationsProvider).text(KittenVitalsTexts::heartRate);
}
QString KittenVitalsSectionModel::respiratoryTitle() const {
    return m_container.read(appLocalizationsProvider).text(KittenVitalsTexts::respiratoryRate);
}
QString KittenVitalsSectionModel::dataButtonText() const {
    return m_container.read(appLocalizationsProvider).text(KittenVitalsTexts::showActivityData);
}
QString KittenVitalsSectionModel::areaText() const {
    return m_container.read(appLocalizationsProvider).text(KelvixTrendTexts::areaChart);
}
QString KittenVitalsSectionModel::barText() const {
    return m_container.read(appLocalizationsProvider).text(KelvixTrendTexts::barChart);
}
QString KittenVitalsSectionModel::disclaimerText() const {
    return m_container.read(appLocalizationsProvider).text(KittenVitalsTexts::disclaimer);
}

void KittenVitalsSectionModel::attach(QQuickItem* item) {
    // Nothing happens without an item or a pet, once the load was requested, or while a frame is
    // awaited. A call without a pet changes no state, so a later attach can still start the load.
    if (!item || !m_pet || m_historyRequested || m_waitingForFrame) return;
    if (item->window()) {
        requestHistoryAfterFrame(item);
        return;
    }
    // Not in a window yet: wait until it is placed in one.
    QPointer<QQuickItem> guarded(item);
    // The lambda has to cut its own connection, but the handle exists only once connect has
    // returned. Both therefore share a heap slot, filled by the assignment below before a later
    // window change reads it.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(item, &QQuickItem::windowChanged, this, [this, guarded, connection] {
        // windowChanged also fires when an item leaves its window; the connection then stays and
        // waits for the next one.
        if (!guarded || !guarded->window()) return;
        disconnect(*connection);
        requestHistoryAfterFrame(guarded);
    });
}

void KittenVitalsSectionModel::requestHistoryAfterFrame(QQuickItem* item) {
    // Set before the wait begins, so further attach calls return early. Both callers have checked
    // that the item has a window.
    m_waitingForFrame = true;
    QQuickWindow* window = item->window();
    deferAfterFrame(window, this, [this] {
        m_waitingForFrame = false;
        // The state may have moved on during the wait. Two attach calls made before the item had a
        // window can both get here, and the second stops at the flag; a pet removed meanwhile
        // leaves the flag unset, so a later attach can try again.
        if (m_historyRequested || !m_pet) return;
        // Raised before the load starts and not lowered again, so this model does not repeat a
        // load that fails.
        m_historyRequested = true;
        fireAndForget(m_container.read(kittenVitalsHistoryProvider).loadHistory(m_pet->id),
                      QStringLiteral("vitals section history"));
    });
    // The window may be idle: ask for the frame the load waits for.
    window->update();
}
