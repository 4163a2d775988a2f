/*
 * Backs the map of past cat tracks. KittenTrackHistory holds the selection, the time window, the
 * loaded points and the load status; this model turns them into chips, lines and a status card for
 * QML. Cats, zones and layer switches come from shared providers, whose listeners are translated
 * into the model's own signals. User actions go to the history object or a provider, and the
 * visible change comes back through those signals. The map style is the one display choice kept
 * here. QML has to call start() once to begin the first load.
 */
#include "screens/location/kitten_history_screen.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/location/kitten_daily_walk.h"
#include "core/location/kitten_track_history.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/location/kitten_zones.h"
#include "core/net/api_client.h"
#include "core/prefs/kitten_tracking_prefs.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "l10n/text_pair.h"
#include "screens/location/kitten_tracking_screen.h"
#include "widgets/location/kitten_status.h"
#include "widgets/location/tile_map_item.h"

#include <QTimeZone>

namespace {

// Registers the page during static initialization. The model gets no parent here, so the caller of
// the factory has to take ownership.
const PageRegistration historyPage{
    {QStringLiteral("KittenHistoryScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/location/KittenHistoryScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return new KittenHistoryScreenModel(c);
     }}};

namespace HistoryTexts {
const TextPair title{"Track history", "Útvonal előzmények"};
const TextPair back{"Back", "Vissza"};
const TextPair window{"Time range", "Időszak"};
const TextPair last6{"Last 6 hours", "Utolsó 6 óra"};
const TextPair last12{"Last 12 hours", "Utolsó 12 óra"};
const TextPair last24{"Last 24 hours", "Utolsó 24 óra"};
const TextPair last48{"Last 48 hours", "Utolsó 48 óra"};
const TextPair failed{"Could not load tracks — tap to retry",
                      "Az útvonal betöltése sikertelen — koppints az újrapróbáláshoz"};
const TextPair empty{"No track points in this time range", "Nincs útvonalpont ebben az időszakban"};
const TextPair map{"Map", "Térkép"};
const TextPair satellite{"Satellite", "Műhold"};
}  // namespace HistoryTexts

// petColor() wraps its index at 4, so the length of this list and that divisor must change
// together.
const QRgb kHistoryPalette[] = {0xFF7C4DFF, 0xFF26A69A, 0xFFFF7043, 0xFF42A5F5};
// Indexed by historyNameHash(), whose result runs from 0 to 4. Removing a colour without lowering
// the divisor there would read past the end.
const QRgb kHistoryFallbackColors[] = {0xFFEDE9FF, 0xFFE6F7F2, 0xFFFDEAF2, 0xFFFFF3E0, 0xFFE8F2FE};

// The same pastel for the same name on every run (qHash is seeded).
int historyNameHash(const QString& name) {
    // This is 32-bit FNV-1a taken over UTF-16 units instead of bytes. The multiplication relies on
    // unsigned wraparound, and the remainder is taken before the cast to int, so the index can't
    // be negative. The name "a" hashes to 3826002220, which leaves 0 and picks the first colour;
    // an empty name leaves 1.
    quint32 h = 2166136261u;
    for (const QChar c : name) h = (h ^ c.unicode()) * 16777619u;
    return int(h % 5);
}

}  // namespace

KittenHistoryScreenModel::KittenHistoryScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_history(std::make_unique<KittenTrackHistory>(container)) {
    // Selection, window, tracks and load status all sit in the history object, so its one signal
    // is passed straight on as the notification for every property built from them.
    connect(m_history.get(), &KittenTrackHistory::changed, this,
            &KittenHistoryScreenModel::historyChanged);
    connect(m_history.get(), &KittenTrackHistory::fitRequested, this,
            &KittenHistoryScreenModel::fitRequested);
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        emit historyChanged();
    });
    // Chips and lines follow the pet list and the polygons follow the geofences. Comparing the two
    // states spares QML a rebuild when some other part of the tracking state changes.
    container.read(kittenTrackingProvider)
        .listen(this, [this](const KittenTrackingState& before, const KittenTrackingState& after) {
            if (before.pets != after.pets) emit historyChanged();
            if (before.geofences != after.geofences) emit zonesChanged();
        });
    // The texts are announced too, because the caption of this switch changes between its show and
    // hide wording.
    container.read(showGeofencesOnMapProvider).listen(this, [this](bool, bool) {
        emit zonesChanged();
        emit textsChanged();
    });
    container.read(showLabelZonesOnMapProvider).listen(this, [this](bool, bool) {
        emit zonesChanged();
        emit textsChanged();
    });
    // walkPills has zonesChanged as its NOTIFY signal, so new walk data has to be announced
    // through it.
    container.read(kittenDailyWalkProvider).listen(this, [this](const auto&, const auto&) {
        emit zonesChanged();
    });
}

// Defined here because the header only forward-declares KittenTrackHistory, and the unique_ptr
// needs the complete type to delete it.
KittenHistoryScreenModel::~KittenHistoryScreenModel() = default;

void KittenHistoryScreenModel::start() {
    // Sets the flag and tests its old value in one step, so a second call from QML returns without
    // starting another bootstrap.
    if (std::exchange(m_started, true)) return;
    fireAndForget(m_history->bootstrap(), QStringLiteral("track history start"));
}

// Negative places count as 0, and places past the palette start over: place 5 gives 5 % 4 = 1, the
// second colour. With more than four cats, some therefore share a colour.
QColor KittenHistoryScreenModel::petColor(int indexInList) {
    return QColor::fromRgba(kHistoryPalette[std::max(0, indexInList) % 4]);
}

QVariantMap KittenHistoryScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    using namespace HistoryTexts;
    // The zones, labels and style entries name what a tap will do, not the current state: on the
    // satellite map the style entry reads "Map". The satellite text needs its HistoryTexts prefix
    // because the plain name finds the member function first.
    return {{QStringLiteral("title"), l10n.text(title)},
            {QStringLiteral("back"), l10n.text(back)},
            {QStringLiteral("window"), l10n.text(window)},
            {QStringLiteral("windows"),
             QVariantList{QVariantMap{{"hours", 6}, {"label", l10n.text(last6)}},
                          QVariantMap{{"hours", 12}, {"label", l10n.text(last12)}},
                          QVariantMap{{"hours", 24}, {"label", l10n.text(last24)}},
                          QVariantMap{{"hours", 48}, {"label", l10n.text(last48)}}}},
            {QStringLiteral("failed"), l10n.text(failed)},
            {QStringLiteral("empty"), l10n.text(empty)},
            {QStringLiteral("zones"), l10n.text(showZones() ? KittenMapSwitchTexts::hideZones
                                                            : KittenMapSwitchTexts::showZones)},
            {QStringLiteral("labels"), l10n.text(showLabels() ? KittenMapSwitchTexts::hideLabels
                                                              : KittenMapSwitchTexts::showLabels)},
            {QStringLiteral("style"), l10n.text(satellite() ? map : HistoryTexts::satellite)}};
}

// Not const, unlike the other getters, since the layer cache member goes into the call.
QVariantList KittenHistoryScreenModel::rasterLayers() {
    return kittenMapRasterLayers(m_layers, m_style, m_container.read(apiProvider).baseUrl());
}

bool KittenHistoryScreenModel::showZones() const {
    return m_container.read(showGeofencesOnMapProvider).state();
}

bool KittenHistoryScreenModel::showLabels() const {
    return m_container.read(showLabelZonesOnMapProvider).state();
}

QVariantList KittenHistoryScreenModel::zones() const {
    return kittenMapZonePolygons(m_container);
}

QVariantList KittenHistoryScreenModel::chips() const {
    const auto& pets = m_container.read(kittenTrackingProvider).state().pets;
    QVariantList out;
    for (int i = 0; i < pets.size(); ++i) {
        const TractivePet& pet = pets[i];
        // Both fields are optional and may also be present but empty, so either counts as a photo
        // only when it has content. Without one the photo path stays empty, and the entry still
        // carries an initial and a fallback colour.
        const bool hasPhoto =
            (pet.customAvatarUrl && !pet.customAvatarUrl->isEmpty()) ||
            (pet.tractiveProfilePictureId && !pet.tractiveProfilePictureId->isEmpty());
        out.append(
            QVariantMap{{QStringLiteral("id"), pet.id},
                        {QStringLiteral("name"), pet.name},
                        {QStringLiteral("initial"),
                         pet.name.isEmpty() ? QStringLiteral("?") : pet.name.left(1).toUpper()},
                        {QStringLiteral("selected"), m_history->selectedPetIds().contains(pet.id)},
                        {QStringLiteral("color"), petColor(i)},
                        {QStringLiteral("photo"),
                         hasPhoto ? KittenTrackingNotifier::petAvatarPath(pet.id) : QString()},
                        {QStringLiteral("fallback"),
                         QColor::fromRgba(kHistoryFallbackColors[historyNameHash(pet.name)])}});
    }
    return out;
}

QVariantList KittenHistoryScreenModel::lines() const {
    const auto& pets = m_container.read(kittenTrackingProvider).state().pets;
    QVariantList out;
    // Pet-list order, so the colours and the stacking do not depend on
    // the order the chips were tapped in.
    for (int i = 0; i < pets.size(); ++i) {
        // Matching by id for every listed cat means that a track whose cat is not in the list
        // gives no line. The index i also picks the colour, so a line matches its chip.
        for (const auto& [id, points] : m_history->tracks()) {
            if (id != pets[i].id) continue;
            out.append(QVariantMap{
                {QStringLiteral("petId"), id},
                {QStringLiteral("points"), TileMapItem::geoPointsToVariant(smoothGpsPath(points))},
                {QStringLiteral("color"), petColor(i)},
                {QStringLiteral("width"), 4}});
        }
    }
    return out;
}

int KittenHistoryScreenModel::windowHours() const {
    return m_history->windowHours();
}

bool KittenHistoryScreenModel::loading() const {
    return m_history->loading();
}

// The order of the checks matters. Loading or an empty selection hides the card, so an old result
// doesn't show during a new load. Failure comes before emptiness, so a failed load without tracks
// offers a retry instead of claiming that there are no points.
QString KittenHistoryScreenModel::card() const {
    if (m_history->loading() || m_history->selectedPetIds().isEmpty()) return {};
    if (m_history->loadFailed()) return QStringLiteral("failed");
    if (m_history->tracks().isEmpty()) return QStringLiteral("empty");
    return {};
}

QVariantMap KittenHistoryScreenModel::walkPills() const {
    return kittenTodayWalkPills(m_container);
}

// The property is CONSTANT, so QML isn't told to read it again; it suits a starting position, not
// a point that moves.
QVariantMap KittenHistoryScreenModel::homeCenter() const {
    const GeoPoint home = kittenMapDefaultCenter();
    return {{QStringLiteral("lat"), home.lat}, {QStringLiteral("lng"), home.lng}};
}

// No signal here: the chips and lines refresh when the history object reports its change.
void KittenHistoryScreenModel::togglePet(const QString& petId) {
    m_history->togglePet(petId);
}

void KittenHistoryScreenModel::setWindowHours(int hours) {
    m_history->setWindowHours(hours);
}

void KittenHistoryScreenModel::retry() {
    fireAndForget(m_history->load(true), QStringLiteral("track history retry"));
}

void KittenHistoryScreenModel::toggleStyle() {
    // The style changes before the signals go out, because bindings read the new value while the
    // signals are being delivered.
    m_style = satellite() ? KittenMapStyle::standard : KittenMapStyle::satellite;
    emit styleChanged();
    emit textsChanged();
}

void KittenHistoryScreenModel::toggleZones() {
    m_container.read(showGeofencesOnMapProvider).toggle();
}

void KittenHistoryScreenModel::toggleLabels() {
    m_container.read(showLabelZonesOnMapProvider).toggle();
}

// Fits the loaded points of all tracks together, before the smoothing that lines() applies. If no
// fit comes back, the empty map tells QML to leave the camera alone.
QVariantMap KittenHistoryScreenModel::tracksFit(double width, double height, double bearing) const {
    QList<GeoPoint> all;
    for (const auto& [id, points] : m_history->tracks()) all.append(points);
    MapCamera camera;
    camera.size = QSizeF(width, height);
    camera.rotation = bearing;
    const std::optional<MapCameraFit> fit = fitMapToPoints(camera, all, 48);
    if (!fit) return {};
    return {{QStringLiteral("lat"), fit->center.lat},
            {QStringLiteral("lng"), fit->center.lng},
            {QStringLiteral("zoom"), fit->zoom}};
}
