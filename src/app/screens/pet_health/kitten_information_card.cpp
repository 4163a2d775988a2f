/*
 * Supplies a kitten's information card with its photo, profile rows, last weight and, for admins,
 * two numbers that stay hidden until asked for. The screen hands in the record through
 * setKitten(), and attach() puts off the request for the numbers until a frame has been drawn. One
 * request serves both numbers: m_loading bars a second one meanwhile, and m_loaded bars it for
 * good afterwards. A reveal asked for too early is remembered and carried out by
 * finishSensitive().
 */
#include "screens/pet_health/kitten_information_card.h"

#include "core/base/clock.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/net/api_client.h"
#include "core/pet_health/kelvix_image.h"
#include "core/pet_health/kitten_health_card_rules.h"
#include "core/pet_health/kitten_health_detail_rules.h"
#include "core/session/session.h"
#include "core/shell/layout_insets.h"
#include "core/shell/localizations.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// The numbers, or none when the request failed (the card then shows what it
// holds and never asks again).
QCoro::Task<std::optional<KelvixSensitiveFields>> fetchKittenSensitive(KelvixService* service,
                                                                       QString kittenId) {
    // Every exception becomes an empty result here, so the caller has a single path to
    // finishSensitive() and its loading state always ends.
    try {
        auto asking = service->getKittenSensitiveFields(kittenId);
        KelvixSensitiveFields fields = co_await std::move(asking);
        co_return fields;
    } catch (...) {
        co_return std::nullopt;
    }
}

}  // namespace

KittenInformationCardModel::KittenInformationCardModel(ProviderContainer& container,
                                                       QObject* parent)
    : QObject(parent), m_container(container) {
    // A new session can change the role, and with it whether the sensitive rows exist. The load is
    // tried again here for a user who becomes admin later, but not before attach(), which keeps
    // the request behind the first frame.
    m_container.read(sessionProvider).listen(this, [this](const auto&, const auto&) {
        emit changed();
        if (m_attached) ensureSensitiveLoaded();
    });
    // The photo is resolved with the collar pet of the same name, so it can change with the
    // tracking state.
    m_container.read(kittenTrackingProvider).listen(this, [this](const auto&, const auto&) {
        emit changed();
    });
    m_container.read(appLocalizationsProvider).onSwitch(this, [this] { emit changed(); });
}

// A number is replaced only when the record's own value differs from the previous record's. If the
// record has no microchip number before and after a reload, a number fetched in between therefore
// stays. A record that brings a number counts as loaded, and no request follows.
void KittenInformationCardModel::setKitten(const KelvixKitten& kitten, const QColor& accent) {
    // Tested first in both conditions below, as m_kitten is still empty on the first call and must
    // not be dereferenced.
    const bool first = !m_kitten;
    if (first || kitten.microchipNumber != m_kitten->microchipNumber) {
        m_microchip = kitten.microchipNumber;
        if (kitten.microchipNumber) m_loaded = true;
    }
    if (first || kitten.passportNumber != m_kitten->passportNumber) {
        m_passport = kitten.passportNumber;
        if (kitten.passportNumber) m_loaded = true;
    }
    // Stored only after the comparisons, which need the previous record.
    m_kitten = kitten;
    m_accent = accent;
    emit changed();
}

QString KittenInformationCardModel::header() const {
    return m_container.read(appLocalizationsProvider).text(KittenDetailTexts::information);
}

QString KittenInformationCardModel::photoUrl() const {
    if (!m_kitten) return {};
    const auto& pets = m_container.read(kittenTrackingProvider).state().pets;
    const KittenHealthImageSource image = resolveKittenHealthImage(
        m_container.read(apiProvider), *m_kitten, kelvixPetForName(pets, m_kitten->name),
        &KittenTrackingNotifier::petAvatarPath);
    return image.url.value_or(QString());
}

QString KittenInformationCardModel::initial() const {
    return kittenHealthAvatarInitial(m_kitten ? m_kitten->name : QString());
}

QString KittenInformationCardModel::sexSymbol() const {
    return m_kitten ? kittenHealthSexIcon(m_kitten->sex) : QString();
}

QVariantList KittenInformationCardModel::rows() const {
    QVariantList out;
    if (!m_kitten) return out;
    // The day is taken in local time: an instant of 23:30 UTC is already the next day at UTC+2.
    const QDate today = m_container.read(clockProvider).clock().now().toLocalTime().date();
    for (const KittenInfoRow& row :
         kittenProfileRows(m_container.read(appLocalizationsProvider).texts(), *m_kitten, today))
        out << QVariantMap{{QStringLiteral("label"), row.label},
                           {QStringLiteral("value"), row.value}};
    return out;
}

// False while no user is known. The comparison is exact, so "Admin" would not pass.
bool KittenInformationCardModel::canViewSensitive() const {
    const auto& me = m_container.read(sessionProvider).state().me;
    return me && me->role == QLatin1String("admin");
}

// Gives an empty list to anyone but an admin. Both rows get the same loading and loaded state,
// because one request covers them, but each has its own shown flag.
QVariantList KittenInformationCardModel::sensitiveRows() const {
    QVariantList out;
    if (!canViewSensitive()) return out;
    namespace T = KittenDetailTexts;
    const auto& l10n = m_container.read(appLocalizationsProvider);
    auto row = [&](const char* kind, const TextPair& label, const std::optional<QString>& value,
                   bool shown) {
        const KittenSensitiveDisplay display =
            kittenSensitiveDisplay(value, shown, m_loading, m_loaded);
        out << QVariantMap{{QStringLiteral("kind"), QLatin1String(kind)},
                           {QStringLiteral("label"), l10n.text(label)},
                           {QStringLiteral("value"), display.value},
                           {QStringLiteral("toggle"), display.toggle},
                           {QStringLiteral("loading"), m_loading},
                           {QStringLiteral("pill"), l10n.text(shown ? T::hide : T::show)}};
    };
    row("microchip", T::transponder, m_microchip, m_microchipShown);
    row("passport", T::passport, m_passport, m_passportShown);
    return out;
}

// An empty map stands for no kitten or no panel from the weight records, so a reader must expect
// the keys to be absent.
QVariantMap KittenInformationCardModel::lastWeight() const {
    if (!m_kitten) return {};
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const auto panel = kittenLastWeightPanel(l10n.texts(), m_kitten->weightRecords);
    if (!panel) return {};
    return {{QStringLiteral("label"), l10n.text(KittenDetailTexts::lastWeight)},
            {QStringLiteral("grams"), panel->grams},
            {QStringLiteral("kilograms"), panel->kilograms},
            {QStringLiteral("dateLine"), panel->dateLine},
            {QStringLiteral("hasChange"), panel->hasChange},
            {QStringLiteral("changeText"), panel->changeText},
            {QStringLiteral("percentText"), panel->percentText},
            {QStringLiteral("direction"), panel->direction},
            {QStringLiteral("color"), panel->color}};
}

// Only the first call with an item counts. m_attached is set before the frame arrives, so repeated
// calls cannot queue a second load.
void KittenInformationCardModel::attach(QQuickItem* item) {
    if (m_attached || !item) return;
    m_attached = true;
    if (item->window()) {
        deferAfterFrame(item->window(), this, [this] { ensureSensitiveLoaded(); });
        return;
    }
    // Made before it was placed in a window: after the first frame there.
    auto placed = std::make_shared<QMetaObject::Connection>();
    *placed = connect(item, &QQuickItem::windowChanged, this, [this, placed](QQuickWindow* window) {
        // The signal also comes with a null window when an item leaves one; the handler then keeps
        // waiting.
        if (!window) return;
        disconnect(*placed);
        deferAfterFrame(window, this, [this] { ensureSensitiveLoaded(); });
    });
}

// Can be called at any time: it does nothing without an admin or a kitten, during a request, or
// once loaded. m_loading is set before changed() and before the request starts, so a call made in
// response to the signal stops at the guard.
void KittenInformationCardModel::ensureSensitiveLoaded() {
    if (!canViewSensitive() || m_loading || m_loaded || !m_kitten) return;
    m_loading = true;
    ++m_requests;
    emit changed();
    auto fetching = fetchKittenSensitive(&m_container.read(kelvixServiceProvider), m_kitten->id);
    // With this as the context, the result is dropped if the card is destroyed before the answer
    // arrives.
    QCoro::connect(std::move(fetching), this, [this](std::optional<KelvixSensitiveFields> fields) {
        finishSensitive(std::move(fields));
    });
}

// A number missing from the answer leaves the held one untouched. Failure also sets m_loaded,
// which is what rules out another request.
void KittenInformationCardModel::finishSensitive(std::optional<KelvixSensitiveFields> fields) {
    if (fields) {
        if (fields->microchipNumber) m_microchip = fields->microchipNumber;
        if (fields->passportNumber) m_passport = fields->passportNumber;
    }
    m_loading = false;
    m_loaded = true;
    // Pending reveals are carried out only now, together with the end of loading, so one changed()
    // shows the final state. The flags are then cleared, or a later finish would flip the rows
    // back.
    if (m_flipMicrochipWhenLoaded) m_microchipShown = !m_microchipShown;
    if (m_flipPassportWhenLoaded) m_passportShown = !m_passportShown;
    m_flipMicrochipWhenLoaded = m_flipPassportWhenLoaded = false;
    emit changed();
}

void KittenInformationCardModel::toggleMicrochip() {
    toggle(true);
}

void KittenInformationCardModel::togglePassport() {
    toggle(false);
}

// Two early taps on the same hidden number set the same flag twice, so it is flipped once and ends
// up shown.
void KittenInformationCardModel::toggle(bool microchip) {
    bool& shown = microchip ? m_microchipShown : m_passportShown;
    // m_loading is checked as well as m_loaded, because setKitten() can mark the card loaded while
    // a request is still running.
    if (!shown && (m_loading || !m_loaded)) {
        // Revealing waits for the numbers; hiding never asks for them.
        (microchip ? m_flipMicrochipWhenLoaded : m_flipPassportWhenLoaded) = true;
        ensureSensitiveLoaded();
        return;
    }
    shown = !shown;
    emit changed();
}
