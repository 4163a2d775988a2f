/*
 * Feeds the home's cat card straight from the tracking and daily walk states. The model keeps no
 * cat data of its own: the getters work out their values on each call, and the one signal,
 * changed(), tells the view to read them again. It is sent when either state or the language
 * changes, and by a timer that runs only while the card is shown, so that ages move on without new
 * data.
 */
#include "screens/home/kitten_home_card.h"

#include "core/base/clock.h"
#include "core/location/kitten_daily_walk.h"
#include "core/location/kitten_map_markers.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/location/kitten_zones.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "l10n/text_pair.h"
#include "widgets/location/kitten_status.h"
#include "widgets/settings/settings_common.h"

#include <QTimeZone>

namespace {
const TextPair kCardTitle{"Kittens", "Macskák"};
const TextPair kCardLive{"LIVE", "ÉLŐ"};
// Ends with its separator and a space, so rows() can put the distance straight after it.
const TextPair kCardToday{"Today · ", "Ma · "};
const TextPair kCardOpenMap{"Open the kittens' map", "A macskák térképének megnyitása"};
// The zone line's colour where the pet's zone gives none.
const QColor kCardZoneColor(0xFF8A7FC2);
}  // namespace

KittenHomeCardModel::KittenHomeCardModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    // Made before the followTick() call at the end of the constructor, which uses the timer
    // without a check.
    m_ageTick = container.read(clockProvider).clock().createTimer(this);
    connect(m_ageTick.get(), &AppTimer::timeout, this, &KittenHomeCardModel::changed);
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit changed(); });
    // A tracking change can show or hide the card, so the timer is brought in line before the view
    // hears of it. The walk state has no part in shown(), which is why its change below only sends
    // the signal.
    connect(&container.read(kittenTrackingProvider), &NotifierBase::changed, this, [this] {
        followTick();
        emit changed();
    });
    connect(&container.read(kittenDailyWalkProvider), &NotifierBase::changed, this,
            &KittenHomeCardModel::changed);
    // The tracking state may already call for the card, and no change signal would come for that.
    followTick();
}

KittenHomeCardModel::~KittenHomeCardModel() = default;

// Only a shown card has ages to keep current: a hidden one leaves the home
// idle.
void KittenHomeCardModel::followTick() {
    // The isActive() checks leave a running timer alone; otherwise tracking updates arriving every
    // 10 seconds would keep beginning the 30 seconds anew.
    if (shown() && !m_ageTick->isActive())
        m_ageTick->start(kAgeTickMs);
    else if (!shown() && m_ageTick->isActive())
        m_ageTick->stop();
}

// Loading wins: the card stays hidden while showHomeCardLoading() holds, even if showHomeCard() is
// true.
bool KittenHomeCardModel::shown() const {
    const auto& state = m_container.read(kittenTrackingProvider).state();
    return state.showHomeCard() && !state.showHomeCardLoading();
}

// False for an empty list of pets; one pet tracked live is enough for the mark.
bool KittenHomeCardModel::live() const {
    const auto& pets = m_container.read(kittenTrackingProvider).state().pets;
    return std::any_of(pets.begin(), pets.end(), [](const TractivePet& p) { return p.liveActive; });
}

QString KittenHomeCardModel::title() const {
    return m_container.read(appLocalizationsProvider).texts().text(kCardTitle).toUpper();
}

QString KittenHomeCardModel::liveText() const {
    return m_container.read(appLocalizationsProvider).texts().text(kCardLive);
}

QString KittenHomeCardModel::accessibleName() const {
    return m_container.read(appLocalizationsProvider).texts().text(kCardOpenMap);
}

QVariantList KittenHomeCardModel::rows() const {
    const auto& state = m_container.read(kittenTrackingProvider).state();
    const auto& walk = m_container.read(kittenDailyWalkProvider).state();
    const AppLocalizations& l10n = m_container.read(appLocalizationsProvider).texts();
    // The time is read once for the whole list, so all rows measure their ages from the same
    // moment. The day key uses the system's time zone, so "today" follows the user's calendar day
    // and not the UTC one.
    const QDateTime now = m_container.read(clockProvider).clock().now();
    const QString today = kittenLocalDayKey(now, QTimeZone::systemTimeZone());
    QVariantList out;
    for (const TractivePet& pet : state.pets) {
        const KittenPetZoneUi zone = kittenPetZoneUi(l10n, pet, state.geofences, kCardZoneColor,
                                                     state.mapPositionPrefs(), now);
        QVariantMap zoneLine = kittenPetZoneActivityLine(l10n, pet, zone, now);
        QString walkText;
        // The walk text stays empty until the walks have been fetched, and also when there is no
        // distance for this pet today, so a missing value is not shown as a walk of zero.
        if (walk.hasFetched)
            if (const auto meters = kittenWalkMetersFor(pet, walk, today))
                walkText = l10n.text(kCardToday) + formatKittenWalkDistance(*meters);
        // A pet named "mici" gets the initial "M", one without a name gets "?". An unknown
        // charging state counts as not charging. The emoji is chosen with the whole list at hand,
        // not from this pet alone.
        out.append(
            QVariantMap{{QStringLiteral("id"), pet.id},
                        {QStringLiteral("initial"),
                         pet.name.isEmpty() ? QStringLiteral("?") : pet.name.left(1).toUpper()},
                        {QStringLiteral("pastel"), settingsPastelColor(pet.name)},
                        {QStringLiteral("photo"), KittenTrackingNotifier::petPhotoPath(pet)},
                        {QStringLiteral("outside"), zone.outsideSafeZone},
                        {QStringLiteral("nameLine"),
                         kittenPetNameWithBattery(pet.name, pet.batteryPercent,
                                                  pet.trackerCharging.value_or(false))},
                        {QStringLiteral("zoneLine"), zoneLine},
                        {QStringLiteral("walk"), walkText},
                        {QStringLiteral("activity"), kittenHomeActivityKind(pet)},
                        {QStringLiteral("emoji"), kittenActiveCatEmoji(state.pets, pet.id)},
                        {QStringLiteral("device"), kittenTrackerDeviceColumn(l10n, pet)}});
    }
    return out;
}

void KittenHomeCardModel::open() {
    m_container.read(appNavigatorProvider)
        .push(AppPage{QStringLiteral("KittenTrackingScreen"), {}},
              AppPage{QStringLiteral("HomeScreen"), {}});
}

void KittenHomeCardModel::cardShown() {
    // Once the frame that drew the card is out, and only if it still shows.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The call was queued, so the tracking state may have hidden the card since; the watch
            // tier is set only if it still shows. If the model is destroyed first, Qt drops the
            // call.
            if (shown())
                m_container.read(kittenTrackingProvider).setWatchTier(QStringLiteral("home"));
        },
        Qt::QueuedConnection);
}
