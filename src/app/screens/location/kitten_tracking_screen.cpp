/*
 * Backs the live map of the cats: it builds the markers, trails, zones, pet rows, banner and
 * camera targets that QML draws. The shared tracking state supplies pets and geofences, and
 * KittenLiveTracking supplies trails, waiting flags and the refresh mode. Getters compute their
 * results on each read, so the constructor's main work is to turn source changes into the right
 * signals. QML calls start() to begin live tracking. Two free functions, for the walk pills and
 * the zone polygons, also serve the history screen.
 */
#include "screens/location/kitten_tracking_screen.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/location/kitten_daily_walk.h"
#include "core/location/kitten_live_tracking.h"
#include "core/location/kitten_map_markers.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/location/kitten_zones.h"
#include "core/net/api_client.h"
#include "core/prefs/kitten_tracking_prefs.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "l10n/text_pair.h"
#include "widgets/location/kitten_status.h"
#include "widgets/location/tile_map_item.h"

#include <QTimeZone>

namespace {

// Registers the page during static initialization. The model is made without a parent, so
// ownership passes to whoever calls the factory.
const PageRegistration trackingPage{
    {QStringLiteral("KittenTrackingScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/location/KittenTrackingScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         // Route id 0 means that the page doesn't know its route yet; the constructor then asks
         // trackingScreenRouteId() for one.
         return new KittenTrackingScreenModel(c, 0);
     }}};

const TextPair kTitle{"Kitten Finder", "Macskakereső"};
const TextPair kBack{"Back", "Vissza"};
const TextPair kZoomKittens{"Zoom to kittens", "Macskák megmutatása"};
const TextPair kZoomHome{"Zoom home", "Otthon"};
const TextPair kMap{"Map", "Térkép"};
const TextPair kSatellite{"Satellite", "Műhold"};
const TextPair kLiveOn{"Live tracking on", "Élő követés bekapcsolva"};
// The requester's name is appended directly, so both languages have to keep the closing separator
// and its space.
const TextPair kLiveOnBy{"Live tracking on · ", "Élő követés · "};
const TextPair kWaitingForGps{"Waiting for GPS", "GPS-re várakozás"};
const TextPair kUpdatingFrequently{"Updating frequently", "Gyakori frissítés bekapcsolva"};
const TextPair kFrequentRefresh{"Frequent refresh", "Gyakori frissítés"};
const TextPair kLiveSwitch{"Live tracking", "Élő követés"};
const TextPair kHistory{"Track history", "Útvonal előzmények"};
const TextPair kHouseZoneAction{"House zone", "Ház zóna"};
const TextPair kLabelZonesAction{"Yard label zones", "Udvar címke zónák"};
const TextPair kGeofencesAction{"Geofences", "Geokerítések"};
// The zone line's colour where the pet's zone has none of its own.
const QColor kPanelZoneColor(0xFF8A7FC2);

// A missing fit becomes an empty map, which QML can tell apart from a real position such as 0, 0.
QVariantMap fitToVariant(const std::optional<MapCameraFit>& fit) {
    if (!fit) return {};
    return {{QStringLiteral("lat"), fit->center.lat},
            {QStringLiteral("lng"), fit->center.lng},
            {QStringLiteral("zoom"), fit->zoom}};
}

// Needs the whole pet list as well as the pet, because the emoji and the trail colour are looked
// up by id within that list. Callers should pass the full list, not the filtered one, so that a
// marker agrees with the trail drawn for the same cat.
QVariantMap petEntry(const TractivePet& pet, const QList<TractivePet>& all, const QDateTime& now) {
    QString badge;
    if (kittenMapShowSleepBadge(pet, now)) badge = QStringLiteral("sleep");
    // Checked second on purpose: if both conditions hold, the active badge replaces the sleep
    // badge.
    if (kittenMapShowActiveBadge(pet, now)) badge = QStringLiteral("active");
    return {{QStringLiteral("id"), pet.id},
            {QStringLiteral("name"), pet.name},
            {QStringLiteral("initial"),
             pet.name.isEmpty() ? QStringLiteral("?") : pet.name.left(1).toUpper()},
            {QStringLiteral("photo"), KittenTrackingNotifier::petPhotoPath(pet)},
            {QStringLiteral("live"), pet.liveActive},
            {QStringLiteral("badge"), badge},
            {QStringLiteral("emoji"), kittenActiveCatEmoji(all, pet.id)},
            {QStringLiteral("trail"), kittenTrailColorForPet(all, pet.id)}};
}

// The app's navigator makes a page's model before it puts the route on the
// stack: the map's route is the one pushed next.
int trackingScreenRouteId(ProviderContainer& container) {
    // With no navigator in the container there is no route to wait for, and the id stays 0.
    return container.exists(appNavigatorProvider) ? KittenLiveTracking::kNextPushedRoute : 0;
}

}  // namespace

// A nonzero route id is used as given, while 0 is resolved from the container. The live tracker is
// made in the initializer list, so it exists before the connections below refer to it.
KittenTrackingScreenModel::KittenTrackingScreenModel(ProviderContainer& container, int routeId,
                                                     QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_live(std::make_unique<KittenLiveTracking>(
          container, routeId != 0 ? routeId : trackingScreenRouteId(container))) {
    // The rows carry a waiting flag per cat that comes from the live tracker, so they have to
    // refresh together with the live properties.
    connect(m_live.get(), &KittenLiveTracking::changed, this, [this] {
        emit liveChanged();
        emit rowsChanged();
    });
    connect(m_live.get(), &KittenLiveTracking::activeChanged, this,
            &KittenTrackingScreenModel::activeChanged);
    connect(m_live.get(), &KittenLiveTracking::frameRequested, this,
            &KittenTrackingScreenModel::frameRequested);
    // Rows and banner contain finished sentences in the chosen language, so announcing the static
    // texts alone would leave them in the old one.
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        emit rowsChanged();
        emit liveChanged();
    });
    container.read(kittenTrackingProvider)
        .listen(this, [this](const KittenTrackingState& before, const KittenTrackingState& after) {
            // The tracking state can change in ways this page doesn't draw, so just the parts it
            // uses are compared. The position preferences decide which cats appear and where, and
            // the busy ids feed the live switches in the rows.
            if (before.pets != after.pets || before.geofences != after.geofences ||
                before.mapPositionPrefs() != after.mapPositionPrefs() ||
                before.liveToggleBusyPetIds != after.liveToggleBusyPetIds) {
                emit petsChanged();
                emit markersChanged();
                emit rowsChanged();
                emit liveChanged();
            }
            // Polygons depend on the geofences alone, so they aren't rebuilt when a cat merely
            // moves.
            if (before.geofences != after.geofences) emit zonesChanged();
        });
    // Each layer switch changes both what is drawn and its own show or hide caption, so one
    // handler announces both.
    const auto layerSwitched = [this](bool, bool) {
        emit zonesChanged();
        emit textsChanged();
    };
    container.read(showGeofencesOnMapProvider).listen(this, layerSwitched);
    container.read(showLabelZonesOnMapProvider).listen(this, layerSwitched);
    // "5 minutes ago" and "pin 12 min old" would otherwise stand still.
    m_ageTick = container.read(clockProvider).clock().createTimer(this);
    connect(m_ageTick.get(), &AppTimer::timeout, this, &KittenTrackingScreenModel::rowsChanged);
    // The tick just asks for a new read. petRows() takes the current time on every call, so the
    // ages come out right without anything being stored. Timer and rows use the same clock
    // provider, which keeps them in step if that clock is replaced.
    m_ageTick->start(30'000);
    container.read(kittenDailyWalkProvider).listen(this, [this](const auto&, const auto&) {
        emit petsChanged();
    });
    // Started after the listener above is in place, so a walk result that changes the state
    // reaches the page. The task is detached and the constructor doesn't wait for it.
    fireAndForget(refreshKittenDailyWalk(&container), QStringLiteral("kitten map daily walk"));
}

KittenTrackingScreenModel::~KittenTrackingScreenModel() = default;

// Kept apart from construction so that the page decides when tracking begins; the constructor
// itself only creates the tracker and connects it.
void KittenTrackingScreenModel::start() {
    m_live->start();
}

// Returns before the switch request has finished. Meanwhile the row's busy flag comes from the
// tracking state, not from this call.
void KittenTrackingScreenModel::setPetLive(const QString& petId, bool on) {
    fireAndForget(m_live->setPetLive(petId, on), QStringLiteral("kitten live switch"));
}

void KittenTrackingScreenModel::toggleFrequentRefresh() {
    m_live->toggleFrequentRefresh();
}

// The first live cat in list order decides the text, even if a later one is live too. If that cat
// has a requester's name, the name follows the separator; otherwise the plain text is used. With
// no live cat the banner is empty.
QString KittenTrackingScreenModel::liveBanner() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    for (const TractivePet& pet : m_container.read(kittenTrackingProvider).state().pets) {
        if (!pet.liveActive) continue;
        if (pet.liveRequestedByName && !pet.liveRequestedByName->isEmpty())
            return l10n.text(kLiveOnBy) + *pet.liveRequestedByName;
        return l10n.text(kLiveOn);
    }
    return {};
}

bool KittenTrackingScreenModel::waitingForGps() const {
    return m_live->anyWaiting();
}

bool KittenTrackingScreenModel::frequentRefresh() const {
    return m_live->frequentRefresh();
}

bool KittenTrackingScreenModel::mapActive() const {
    return m_live->active();
}

QVariantList KittenTrackingScreenModel::trails() const {
    const auto& pets = m_container.read(kittenTrackingProvider).state().pets;
    QVariantList out;
    for (const TractivePet& pet : pets) {
        const auto trail = m_live->trails().constFind(pet.id);
        // One point makes no line, so a trail needs at least two. Looking it up with constFind
        // leaves the map untouched for a cat without a trail. The comparison with constEnd() needs
        // both trails() calls to refer to the same container.
        if (trail == m_live->trails().constEnd() || trail->size() < 2) continue;
        out.append(QVariantMap{{QStringLiteral("points"), TileMapItem::geoPointsToVariant(*trail)},
                               {QStringLiteral("color"), kittenTrailColorForPet(pets, pet.id)},
                               {QStringLiteral("width"), 5},
                               {QStringLiteral("borderColor"), QColor(Qt::white)},
                               {QStringLiteral("borderWidth"), 2}});
    }
    return out;
}

// The day key is made from the app clock in the system's time zone, so "today" follows the user's
// local date, not the UTC one. Both map screens call this and so show the same pills.
QVariantMap kittenTodayWalkPills(ProviderContainer& container) {
    const auto& state = container.read(kittenTrackingProvider).state();
    const QDateTime now = container.read(clockProvider).clock().now();
    const QString today = kittenLocalDayKey(now, QTimeZone::systemTimeZone());
    return kittenWalkPillsVariant(
        kittenDailyWalkPills(state.pets, container.read(kittenDailyWalkProvider).state(), today, 0,
                             kittenWalkPillFont()));
}

QVariantMap KittenTrackingScreenModel::walkPills() const {
    return kittenTodayWalkPills(m_container);
}

QVariantList KittenTrackingScreenModel::petRows() const {
    const auto& state = m_container.read(kittenTrackingProvider).state();
    const AppLocalizations& l10n = m_container.read(appLocalizationsProvider).texts();
    // Taken once for the whole list, so that titles, zones and activity lines in all rows are
    // measured from the same moment.
    const QDateTime now = m_container.read(clockProvider).clock().now();
    QVariantList rows;
    for (const TractivePet& pet : state.pets) {
        // The zone is worked out once and passed to the activity line, so the line describes the
        // same zone and colour that were chosen here.
        const KittenPetZoneUi zone = kittenPetZoneUi(l10n, pet, state.geofences, kPanelZoneColor,
                                                     state.mapPositionPrefs(), now);
        rows.append(QVariantMap{
            {QStringLiteral("id"), pet.id},
            {QStringLiteral("title"), kittenTrackingPetTitleRow(l10n, pet, now)},
            {QStringLiteral("zoneLine"), kittenPetZoneActivityLine(l10n, pet, zone, now)},
            {QStringLiteral("status"),
             kittenTrackerStatusPillVariant(l10n, kittenTrackerStatusForPet(pet))},
            {QStringLiteral("focused"), !m_focusedPetId.isEmpty() && pet.id == m_focusedPetId},
            {QStringLiteral("live"), pet.liveActive},
            {QStringLiteral("busy"), state.liveToggleBusyPetIds.contains(pet.id)},
            {QStringLiteral("waiting"), m_live->isWaiting(pet.id)}});
    }
    return rows;
}

// Leaves room below the map buttons for the pet panel, which grows by 40 per cat. Two cats give 40
// * 2 + 18 + 70 = 168. Without cats the 18 drops out along with the rows, leaving 70.
double KittenTrackingScreenModel::fabBottomInset() const {
    const qsizetype pets = m_container.read(kittenTrackingProvider).state().pets.size();
    return pets == 0 ? 70 : 40.0 * double(pets) + 18 + 70;
}

void KittenTrackingScreenModel::focusPet(const QString& petId) {
    // Choosing the focused cat again changes nothing, so QML is spared a rebuild of markers and
    // rows. An empty id clears the focus.
    if (petId == m_focusedPetId) return;
    m_focusedPetId = petId;
    emit markersChanged();
    emit rowsChanged();
}

QVariantMap KittenTrackingScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    // The style, zones and labels entries describe the result of a tap, so they depend on the
    // current state. Whatever changes that state must also emit textsChanged.
    return {{QStringLiteral("title"), l10n.text(kTitle)},
            {QStringLiteral("back"), l10n.text(kBack)},
            {QStringLiteral("zoomKittens"), l10n.text(kZoomKittens)},
            {QStringLiteral("zoomHome"), l10n.text(kZoomHome)},
            {QStringLiteral("style"), l10n.text(satellite() ? kMap : kSatellite)},
            {QStringLiteral("waitingForGps"), l10n.text(kWaitingForGps)},
            {QStringLiteral("updatingFrequently"), l10n.text(kUpdatingFrequently)},
            {QStringLiteral("frequentRefresh"), l10n.text(kFrequentRefresh)},
            {QStringLiteral("liveSwitch"), l10n.text(kLiveSwitch)},
            {QStringLiteral("history"), l10n.text(kHistory)},
            {QStringLiteral("houseZone"), l10n.text(kHouseZoneAction)},
            {QStringLiteral("labelZones"), l10n.text(kLabelZonesAction)},
            {QStringLiteral("geofences"), l10n.text(kGeofencesAction)},
            {QStringLiteral("zones"), l10n.text(showZones() ? KittenMapSwitchTexts::hideZones
                                                            : KittenMapSwitchTexts::showZones)},
            {QStringLiteral("labels"), l10n.text(showLabels() ? KittenMapSwitchTexts::hideLabels
                                                              : KittenMapSwitchTexts::showLabels)}};
}

QVariantList KittenTrackingScreenModel::rasterLayers() {
    return kittenMapRasterLayers(m_layers, m_style, m_container.read(apiProvider).baseUrl());
}

// Takes the container instead of a model so that both map screens can share it. The caller has to
// watch the geofences and the two layer switches, since nothing here reports a change.
QVariantList kittenMapZonePolygons(ProviderContainer& container) {
    const auto& zones = container.read(kittenTrackingProvider).state().geofences;
    // Slot 0 is the switch for ordinary geofences and slot 1 the one for label zones; the loop
    // below picks the slot by its labels flag.
    const bool shown[] = {container.read(showGeofencesOnMapProvider).state(),
                          container.read(showLabelZonesOnMapProvider).state()};
    QVariantList out;
    // Label zones over the others.
    for (bool labels : {false, true}) {
        if (!shown[labels ? 1 : 0]) continue;
        for (const MapPolygon& p : kittenGeofencePolygonLayer(zones, labels))
            out.append(TileMapItem::polygonToVariant(p));
    }
    return out;
}

QVariantList KittenTrackingScreenModel::zones() const {
    return kittenMapZonePolygons(m_container);
}

bool KittenTrackingScreenModel::showZones() const {
    return m_container.read(showGeofencesOnMapProvider).state();
}

bool KittenTrackingScreenModel::showLabels() const {
    return m_container.read(showLabelZonesOnMapProvider).state();
}

// No signal here: the listener from the constructor reacts to the provider, so a toggle made on
// the history screen updates this page as well.
void KittenTrackingScreenModel::toggleZones() {
    m_container.read(showGeofencesOnMapProvider).toggle();
}

void KittenTrackingScreenModel::toggleLabels() {
    m_container.read(showLabelZonesOnMapProvider).toggle();
}

// Filters the cats to those that can be shown, groups them by location and makes one marker per
// pair or per cat. The time is read once, so the filter and the badges agree on it.
QVariantList KittenTrackingScreenModel::markers() const {
    const auto& state = m_container.read(kittenTrackingProvider).state();
    const QDateTime now = m_container.read(clockProvider).clock().now();
    const QList<TractivePet> shown =
        kittenPetsForMapDisplay(state.pets, state.mapPositionPrefs(), now);
    // Gives 10 if the focused cat is among those passed and 0 otherwise. A pair is therefore
    // raised as a whole when either of its two cats is focused.
    const auto zFor = [this](std::initializer_list<const TractivePet*> pets) {
        if (m_focusedPetId.isEmpty()) return 0;
        for (const TractivePet* pet : pets)
            if (pet->id == m_focusedPetId) return 10;
        return 0;
    };
    QVariantList out;
    // Focused markers are collected apart so that they can go at the end. With A, B and C at
    // separate places and B focused, the result is A, C, B; the others keep their order.
    QVariantList focused;
    for (const QList<TractivePet>& group : groupKittenPetsByLocation(shown)) {
        // Dereferences the optional coordinates without a test, so the filter above must let
        // through only cats with a position, and no group may be empty. Every marker of the group
        // uses the first cat's position.
        const double lat = *group.first().lat, lng = *group.first().lng;
        // Exactly two cats share one split marker. A larger group falls through to the loop below:
        // three cats become three single markers at the same coordinates.
        if (group.size() == 2) {
            const int z = zFor({&group[0], &group[1]});
            (z ? focused : out)
                .append(
                    QVariantMap{{QStringLiteral("kind"), QStringLiteral("split")},
                                {QStringLiteral("lat"), lat},
                                {QStringLiteral("lng"), lng},
                                {QStringLiteral("z"), z},
                                {QStringLiteral("left"), petEntry(group[0], state.pets, now)},
                                {QStringLiteral("right"), petEntry(group[1], state.pets, now)}});
            continue;
        }
        for (const TractivePet& pet : group) {
            const int z = zFor({&pet});
            (z ? focused : out)
                .append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("single")},
                                    {QStringLiteral("lat"), lat},
                                    {QStringLiteral("lng"), lng},
                                    {QStringLiteral("z"), z},
                                    {QStringLiteral("pet"), petEntry(pet, state.pets, now)}});
        }
    }
    // z ascending: the focused cat's marker last.
    out.append(focused);
    return out;
}

// Sets just the viewport size and rotation. The remaining camera fields keep their defaults, so a
// fit starts from these inputs and not from the map's present position.
MapCamera KittenTrackingScreenModel::cameraFor(double width, double height, double bearing) const {
    MapCamera camera;
    camera.size = QSizeF(width, height);
    camera.rotation = bearing;
    return camera;
}

// Aims at the cats that the map shows, using the same position preferences as markers(). If none
// has a point to show, it falls back to the home view, so the button still leads somewhere useful.
QVariantMap KittenTrackingScreenModel::kittensFit(double width, double height,
                                                  double bearing) const {
    const auto& state = m_container.read(kittenTrackingProvider).state();
    const QDateTime now = m_container.read(clockProvider).clock().now();
    const QList<GeoPoint> points =
        kittenPetMapDisplayPoints(state.pets, state.mapPositionPrefs(), now);
    const MapCamera camera = cameraFor(width, height, bearing);
    if (points.isEmpty()) return fitToVariant(zoomMapToKittenHome(camera, state.geofences));
    return fitToVariant(fitMapToTrackingView(camera, state.geofences, points));
}

// Uses the geofences but no cat positions, so the home view stays put while the cats move.
QVariantMap KittenTrackingScreenModel::homeFit(double width, double height, double bearing) const {
    const auto& state = m_container.read(kittenTrackingProvider).state();
    return fitToVariant(zoomMapToKittenHome(cameraFor(width, height, bearing), state.geofences));
}

void KittenTrackingScreenModel::toggleStyle() {
    // Must come before the signals: both the layers and the style caption read m_style when QML
    // evaluates them again.
    m_style = satellite() ? KittenMapStyle::standard : KittenMapStyle::satellite;
    emit styleChanged();
    emit textsChanged();
}
