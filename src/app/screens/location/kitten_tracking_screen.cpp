#include "screens/location/kitten_tracking_screen.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/location/kitten_daily_walk.h"
#include "core/location/kitten_map_markers.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/location/kitten_zones.h"
#include "core/net/api_client.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "l10n/text_pair.h"
#include "widgets/location/kitten_status.h"
#include "widgets/location/tile_map_item.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimeZone>

namespace {

const PageRegistration trackingPage{
    {QStringLiteral("KittenTrackingScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/location/KittenTrackingScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return new KittenTrackingScreenModel(c);
     }}};

const TextPair kTitle{"Kitten Finder", "Macskakereső"};
const TextPair kBack{"Back", "Vissza"};
const TextPair kZoomKittens{"Zoom to kittens", "Macskák megmutatása"};
const TextPair kZoomHome{"Zoom home", "Otthon"};
const TextPair kMap{"Map", "Térkép"};
const TextPair kSatellite{"Satellite", "Műhold"};

QVariantMap fitToVariant(const std::optional<MapCameraFit>& fit) {
    if (!fit) return {};
    return {{QStringLiteral("lat"), fit->center.lat},
            {QStringLiteral("lng"), fit->center.lng},
            {QStringLiteral("zoom"), fit->zoom}};
}

QVariantMap petEntry(const TractivePet& pet, const QList<TractivePet>& all, const QDateTime& now) {
    QString badge;
    if (kittenMapShowSleepBadge(pet, now)) badge = QStringLiteral("sleep");
    if (kittenMapShowActiveBadge(pet, now)) badge = QStringLiteral("active");
    const bool hasPhoto =
        (pet.customAvatarUrl && !pet.customAvatarUrl->isEmpty()) ||
        (pet.tractiveProfilePictureId && !pet.tractiveProfilePictureId->isEmpty());
    return {{QStringLiteral("id"), pet.id},
            {QStringLiteral("name"), pet.name},
            {QStringLiteral("initial"),
             pet.name.isEmpty() ? QStringLiteral("?") : pet.name.left(1).toUpper()},
            {QStringLiteral("photo"),
             hasPhoto ? KittenTrackingNotifier::petAvatarPath(pet.id) : QString()},
            {QStringLiteral("live"), pet.liveActive},
            {QStringLiteral("badge"), badge},
            {QStringLiteral("emoji"), kittenActiveCatEmoji(all, pet.id)},
            {QStringLiteral("trail"), kittenTrailColorForPet(all, pet.id)}};
}

}  // namespace

KittenTrackingScreenModel::KittenTrackingScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit textsChanged(); });
    container.read(kittenTrackingProvider)
        .listen(this, [this](const KittenTrackingState& before, const KittenTrackingState& after) {
            if (before.pets != after.pets || before.geofences != after.geofences ||
                before.mapPositionPrefs() != after.mapPositionPrefs())
                emit petsChanged();
        });
    container.read(kittenDailyWalkProvider).listen(this, [this](const auto&, const auto&) {
        emit petsChanged();
    });
    fireAndForget(refreshKittenDailyWalk(&container), QStringLiteral("kitten map daily walk"));
}

QVariantMap KittenTrackingScreenModel::walkPills() const {
    const auto& state = m_container.read(kittenTrackingProvider).state();
    const QDateTime now = m_container.read(clockProvider).clock().now();
    const QString today = kittenLocalDayKey(now, QTimeZone::systemTimeZone());
    return kittenWalkPillsVariant(
        kittenDailyWalkPills(state.pets, m_container.read(kittenDailyWalkProvider).state(), today,
                             0, kittenWalkPillFont()));
}

QVariantMap KittenTrackingScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("title"), l10n.text(kTitle)},
            {QStringLiteral("back"), l10n.text(kBack)},
            {QStringLiteral("zoomKittens"), l10n.text(kZoomKittens)},
            {QStringLiteral("zoomHome"), l10n.text(kZoomHome)},
            {QStringLiteral("style"), l10n.text(satellite() ? kMap : kSatellite)}};
}

QVariantList KittenTrackingScreenModel::rasterLayers() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const bool highDensity = screen && screen->devicePixelRatio() > 1;
    const QString server = m_container.read(apiProvider).baseUrl();
    return {TileMapItem::rasterLayerToVariant(m_layers.base(highDensity, m_style)),
            TileMapItem::rasterLayerToVariant(m_layers.garden(server))};
}

QVariantList KittenTrackingScreenModel::zones() const {
    const auto& zones = m_container.read(kittenTrackingProvider).state().geofences;
    QVariantList out;
    // Label zones over the others.
    for (bool labels : {false, true}) {
        for (const MapPolygon& p : kittenGeofencePolygonLayer(zones, labels)) {
            QVariantList points;
            for (const GeoPoint& g : p.points)
                points.append(
                    QVariantMap{{QStringLiteral("lat"), g.lat}, {QStringLiteral("lng"), g.lng}});
            out.append(QVariantMap{{QStringLiteral("points"), points},
                                   {QStringLiteral("fill"), p.fill},
                                   {QStringLiteral("border"), p.border},
                                   {QStringLiteral("borderWidth"), p.borderWidth}});
        }
    }
    return out;
}

QVariantList KittenTrackingScreenModel::markers() const {
    const auto& state = m_container.read(kittenTrackingProvider).state();
    const QDateTime now = m_container.read(clockProvider).clock().now();
    const QList<TractivePet> shown =
        kittenPetsForMapDisplay(state.pets, state.mapPositionPrefs(), now);
    QVariantList out;
    for (const QList<TractivePet>& group : groupKittenPetsByLocation(shown)) {
        const double lat = *group.first().lat, lng = *group.first().lng;
        if (group.size() == 2) {
            out.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("split")},
                                   {QStringLiteral("lat"), lat},
                                   {QStringLiteral("lng"), lng},
                                   {QStringLiteral("left"), petEntry(group[0], state.pets, now)},
                                   {QStringLiteral("right"), petEntry(group[1], state.pets, now)}});
            continue;
        }
        for (const TractivePet& pet : group)
            out.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("single")},
                                   {QStringLiteral("lat"), lat},
                                   {QStringLiteral("lng"), lng},
                                   {QStringLiteral("pet"), petEntry(pet, state.pets, now)}});
    }
    return out;
}

MapCamera KittenTrackingScreenModel::cameraFor(double width, double height, double bearing) const {
    MapCamera camera;
    camera.size = QSizeF(width, height);
    camera.rotation = bearing;
    return camera;
}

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

QVariantMap KittenTrackingScreenModel::homeFit(double width, double height, double bearing) const {
    const auto& state = m_container.read(kittenTrackingProvider).state();
    return fitToVariant(zoomMapToKittenHome(cameraFor(width, height, bearing), state.geofences));
}

void KittenTrackingScreenModel::toggleStyle() {
    m_style = satellite() ? KittenMapStyle::standard : KittenMapStyle::satellite;
    emit styleChanged();
    emit textsChanged();
}
