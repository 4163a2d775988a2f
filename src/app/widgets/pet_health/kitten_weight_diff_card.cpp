/*
 * Joins the weight changes with the tracked pets by name and offers the result to QML as up to two
 * chips. Changes of the gate, the tracking state, the diffs or the language all run through one
 * handler, which first starts or stops the age timer and then emits changed. The getters compute
 * from the providers' current state at each call. A tap goes through open, which holds a flag from
 * the tap until the pushed page closes.
 */
#include "widgets/pet_health/kitten_weight_diff_card.h"

#include "core/base/clock.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/net/api_client.h"
#include "core/pet_health/kelvix_lists.h"
#include "core/pet_health/kelvix_prefs.h"
#include "core/pet_health/kitten_health_card_rules.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "models/kitten_records.h"
#include "widgets/pet_health/kitten_vitals_models.h"
#include "widgets/settings/settings_common.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <stdexcept>

namespace {

// The diff's own photo; else the matched collar pet's picture on the own
// server when it has one; else none.
QString weightDiffPhotoUrl(const ApiClient& api, const KelvixWeightDiff& diff,
                           const TractivePet* pet) {
    if (diff.profileImageUrl && !diff.profileImageUrl->isEmpty()) return *diff.profileImageUrl;
    // Either field only shows that the pet has a picture; the address is built from the pet's id
    // alone.
    if (!pet || (!pet->customAvatarUrl && !pet->tractiveProfilePictureId)) return {};
    try {
        return api.mediaUrl(KittenTrackingNotifier::petAvatarPath(pet->id), false);
    } catch (const std::invalid_argument&) {
        return {};  // no id, no picture
    }
}

QVariantMap homeChipCornerMap(const HomeKittenChipCorners& c) {
    return {{QStringLiteral("topLeft"), c.topLeft},
            {QStringLiteral("topRight"), c.topRight},
            {QStringLiteral("bottomRight"), c.bottomRight},
            {QStringLiteral("bottomLeft"), c.bottomLeft}};
}

}  // namespace

KittenWeightDiffCardModel::KittenWeightDiffCardModel(ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_ageTick(container.read(clockProvider).clock().createTimer(this)) {
    // A tick only makes QML read the age texts again. It skips followTick, as passing time does
    // not change whether an age is shown.
    connect(m_ageTick.get(), &AppTimer::timeout, this, &KittenWeightDiffCardModel::changed);
    // The timer is settled before the signal, so a listener that asks ageTickRunning sees the new
    // state.
    const auto follow = [this] {
        followTick();
        emit changed();
    };
    connect(&container.read(kelvixShowHealthProvider), &NotifierBase::changed, this, follow);
    connect(&container.read(kittenTrackingProvider), &NotifierBase::changed, this, follow);
    connect(&container.read(kelvixWeightDiffsProvider), &NotifierBase::changed, this, follow);
    container.read(appLocalizationsProvider).onSwitch(this, follow);
    // State already present at construction sends no signal, so the timer is settled once by hand.
    followTick();
}

// Defined here because the header only declares AppTimer, and destroying the unique_ptr needs the
// complete type.
KittenWeightDiffCardModel::~KittenWeightDiffCardModel() = default;

bool KittenWeightDiffCardModel::shown() const {
    return m_container.read(kelvixShowHealthProvider).state();
}

bool KittenWeightDiffCardModel::attached() const {
    const auto& state = m_container.read(kittenTrackingProvider).state();
    // The loading placeholder counts as well, so the corners do not change when the real card
    // replaces it.
    return state.showHomeCard() || state.showHomeCardLoading();
}

QString KittenWeightDiffCardModel::view() const {
    if (!shown()) return QStringLiteral("none");
    const auto& diffs = m_container.read(kelvixWeightDiffsProvider).state();
    // A value wins over an error: diffs once loaded stay visible if the state also carries an
    // error. Without a value, an error hides the card, and no error means loading.
    if (!diffs.value) return diffs.hasError() ? QStringLiteral("none") : QStringLiteral("loading");
    return diffs.value->isEmpty() ? QStringLiteral("none") : QStringLiteral("chips");
}

QVariantList KittenWeightDiffCardModel::chips() const {
    // The "chips" view implies that the diffs hold a value, which the dereference below depends
    // on.
    if (view() != QLatin1String("chips")) return {};
    const auto& l10n = m_container.read(appLocalizationsProvider).texts();
    const ApiClient& api = m_container.read(apiProvider);
    const QList<TractivePet>& pets = m_container.read(kittenTrackingProvider).state().pets;
    const QDateTime now = m_container.read(clockProvider).clock().now();
    const QList<KelvixWeightDiff> ordered =
        kittenHomeOrderedDiffs(*m_container.read(kelvixWeightDiffsProvider).state().value);
    QVariantList out;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, ordered.size()); ++i) {
        const KelvixWeightDiff& diff = ordered.at(i);
        const TractivePet* pet = kelvixPetForName(pets, diff.name);
        // This also guards the age text below, which dereferences both pet and vitalsFetchedAt. A
        // diff whose name matches no pet still gets its chip, without an age.
        const bool ageShown = pet && pet->showVitalsUi() && pet->vitalsFetchedAt;
        out << QVariantMap{
            {QStringLiteral("name"), diff.name},
            {QStringLiteral("diffText"), kittenHomeDiffLabel(diff)},
            {QStringLiteral("diffColor"), kittenHealthWeightChangeColor(kittenHomeDiffGrams(diff))},
            {QStringLiteral("photoUrl"), weightDiffPhotoUrl(api, diff, pet)},
            {QStringLiteral("initial"), kittenHealthAvatarInitial(diff.name)},
            {QStringLiteral("pastel"), settingsPastelColor(diff.name)},
            {QStringLiteral("vitalsLines"), kittenVitalsCompactLineMaps(l10n, pet)},
            {QStringLiteral("ageShown"), ageShown},
            {QStringLiteral("ageText"),
             ageShown ? formatVitalsDataAgeLabel(*pet->vitalsFetchedAt, now) : QString()}};
    }
    return out;
}

QVariantMap KittenWeightDiffCardModel::leftCorners() const {
    return homeChipCornerMap(homeKittenHealthChipBorderRadius(attached(), true));
}

QVariantMap KittenWeightDiffCardModel::rightCorners() const {
    return homeChipCornerMap(homeKittenHealthChipBorderRadius(attached(), false));
}

bool KittenWeightDiffCardModel::ageTickRunning() const {
    return m_ageTick->isActive();
}

// Only a shown age label needs the tick: without one the home stays idle.
void KittenWeightDiffCardModel::followTick() {
    // Going through chips() covers the other conditions too: a closed gate or missing diffs give
    // no chips, so the timer stops.
    bool ageShown = false;
    for (const QVariant& chip : chips())
        ageShown = ageShown || chip.toMap().value(QStringLiteral("ageShown")).toBool();
    // A timer already running is left alone, so frequent data changes do not disturb its current
    // 30 s interval.
    if (ageShown && !m_ageTick->isActive())
        m_ageTick->start(kAgeTickMs);
    else if (!ageShown && m_ageTick->isActive())
        m_ageTick->stop();
}

void KittenWeightDiffCardModel::setOpening(bool opening) {
    if (m_opening == opening) return;
    m_opening = opening;
    emit openingChanged();
}

void KittenWeightDiffCardModel::open() {
    // The flag rises at once, before the queued push, so a second tap in the same frame ends here.
    if (m_opening) return;
    setOpening(true);
    // After the frame of the tap: the card may be gone by then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The diffs or the gate may have changed since the tap. With nothing left to show, the
            // flag is lowered so that a later tap works again.
            if (view() == QLatin1String("none")) {
                setOpening(false);
                return;
            }
            AppNavigator& navigator = m_container.read(appNavigatorProvider);
            const int route = navigator.push(AppPage{QStringLiteral("KittenHealthListScreen"), {}},
                                             AppPage{QStringLiteral("HomeScreen"), {}});
            // The route's result arrives when the page closes, and only then is the card open to
            // taps again. With this as the context, the callback does not run on a destroyed
            // model.
            auto closing = navigator.routeResult(route);
            QCoro::connect(std::move(closing), this,
                           [this](const QVariant&) { setOpening(false); });
        },
        Qt::QueuedConnection);
}
