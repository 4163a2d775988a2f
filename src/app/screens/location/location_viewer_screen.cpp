/*
 * Backs the map page of one shared location and registers that page with the shell. The point
 * travels as a variant map in the page arguments, is rebuilt when the page is created, and stays
 * fixed while the model lives. Construction starts a coroutine that asks for location access,
 * takes a first fix and then watches for more; each fix replaces the last and refreshes the own
 * position and its circle. Style and language changes have signals of their own, so the page
 * rereads just the properties tied to them.
 */
#include "screens/location/location_viewer_screen.h"

#include "core/base/async.h"
#include "core/base/prefs.h"
#include "core/location/map_tiles.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/weather/home_weather.h"
#include "l10n/text_pair.h"
#include "widgets/location/tile_map_item.h"

#include <QColor>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

#include <cmath>

Q_LOGGING_CATEGORY(lcLocationViewer, "quillo.location.viewer")

namespace {
namespace LocationViewerTexts {
// The map's buttons read the same in both languages.
const TextPair close = TextPair::englishOnly("Close");
const TextPair standard = TextPair::englishOnly("Standard map");
const TextPair satellite = TextPair::englishOnly("Satellite view");
const TextPair centerOnMe = TextPair::englishOnly("Center on me");
const TextPair centerOnShared = TextPair::englishOnly("Center on shared location");
const TextPair showBoth = TextPair::englishOnly("Show both");
const TextPair sharedLocation = TextPair::englishOnly("Shared location");
// Ends in the sign itself because accuracyLine() appends the rounded number directly.
const TextPair accuracy = TextPair::englishOnly("GPS accuracy \u00B1");
const TextPair blueDot = TextPair::englishOnly("Blue dot = your current location");
}  // namespace LocationViewerTexts

const char kStreetHostDefault[] = "https://tile.openstreetmap.org";
const char kImageryHostDefault[] = "https://server.arcgisonline.com";
// Key shared by openLocationViewer(), which writes the argument, and the registration below, which
// reads it back.
const QString kLocationArg = QStringLiteral("location");

// Reads the setting on every call, so a changed host takes effect the next time the layers are
// built. Trailing slashes are cut because the URL templates start with one; a host ending in "//"
// loses both.
QString tileHost(const char* key, const char* fallback) {
    QString host =
        Prefs::instance().string(QString::fromLatin1(key), QString::fromLatin1(fallback));
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    return host;
}

// Optional fields are left out of the map when unset, so that locationFromArgs() can tell a
// missing value from an empty label or an accuracy of 0. Both functions must use the same keys.
QVariantMap locationToArgs(const LocationInfo& location) {
    QVariantMap map{{QStringLiteral("lat"), location.lat}, {QStringLiteral("lng"), location.lng}};
    if (location.label) map.insert(QStringLiteral("label"), *location.label);
    if (location.accuracy) map.insert(QStringLiteral("accuracy"), *location.accuracy);
    return map;
}

// A missing lat or lng becomes 0, while a missing label or accuracy stays unset.
LocationInfo locationFromArgs(const QVariantMap& map) {
    LocationInfo location;
    location.lat = map.value(QStringLiteral("lat")).toDouble();
    location.lng = map.value(QStringLiteral("lng")).toDouble();
    if (map.contains(QStringLiteral("label")))
        location.label = map.value(QStringLiteral("label")).toString();
    if (map.contains(QStringLiteral("accuracy")))
        location.accuracy = map.value(QStringLiteral("accuracy")).toDouble();
    return location;
}

// The page name must match the one openLocationViewer() pushes.
const PageRegistration locationViewerRegistration{
    {QStringLiteral("LocationViewerScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/location/LocationViewerScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         return new LocationViewerScreenModel(
             c, locationFromArgs(page.args.value(kLocationArg).toMap()));
     }}};

}  // namespace

QString locationStreetTileHost() {
    return tileHost(kLocationStreetTileHostKey, kStreetHostDefault);
}

QString locationImageryTileHost() {
    return tileHost(kLocationImageryTileHostKey, kImageryHostDefault);
}

LocationViewerScreenModel::LocationViewerScreenModel(ProviderContainer& container,
                                                     LocationInfo location, QObject* parent)
    : QObject(parent), m_container(container), m_location(std::move(location)) {
    // The label may be the translated fallback, so it is announced together with the button texts.
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit textsChanged(); });
    // A QCoro task runs at once up to its first suspension, so part of startTracking() executes
    // inside this constructor and relies on the members already being initialised.
    fireAndForget(startTracking(), QStringLiteral("location viewer own position"));
}

LocationViewerScreenModel::~LocationViewerScreenModel() = default;

// The page can close during any wait, which destroys this model while the coroutine is suspended.
// Hence both guarded pointers are checked after each co_await, before a member or the provider is
// touched.
QCoro::Task<void> LocationViewerScreenModel::startTracking() {
    QPointer<LocationViewerScreenModel> self(this);
    QPointer<LocationProvider> positions = &m_container.read(locationProvider).provider();
    try {
        auto checking = positions->checkPermission();
        LocationPermission permission = co_await std::move(checking);
        if (!self || !positions) co_return;
        // The user is asked just for this state; any other result goes straight to the check
        // below.
        if (permission == LocationPermission::denied) {
            auto asking = positions->requestPermission();
            permission = co_await std::move(asking);
            if (!self || !positions) co_return;
        }
        // Without access the screen works without an own position.
        if (permission != LocationPermission::granted) co_return;
        // The watch starts after this first fix has arrived. If the request throws, no watch is
        // set up and the own position stays unset.
        auto locating = positions->currentPosition(LocationAccuracy::high, 15000);
        const GeoFix fix = co_await std::move(locating);
        if (!self || !positions) co_return;
        setOwn(fix);
        // The model owns the watch, so updates end when the model is destroyed.
        m_watch = positions->watchPosition(LocationAccuracy::high, 10);
        connect(m_watch.get(), &PositionWatch::positionChanged, this,
                [this](const GeoFix& next) { setOwn(next); });
    } catch (const std::exception& e) {
        // Location off, refused or missing: the map goes on without it.
        qCInfo(lcLocationViewer).noquote() << "no own position:" << e.what();
    }
}

// Stores the whole fix before signalling, so coordinates and circle are read from the same one.
void LocationViewerScreenModel::setOwn(const GeoFix& fix) {
    m_own = fix;
    emit ownPositionChanged();
}

QString LocationViewerScreenModel::label() const {
    // Trimming serves just the blank test: "  " falls back to the standard text, while " Home" is
    // returned with its space.
    if (m_location.label && !m_location.label->trimmed().isEmpty()) return *m_location.label;
    return m_container.read(appLocalizationsProvider).text(LocationViewerTexts::sharedLocation);
}

QString LocationViewerScreenModel::coordinates() const {
    // Fixed notation with six decimals and a point in every language: 52.5 and 13.4 give
    // "52.500000, 13.400000".
    return QString::number(m_location.lat, 'f', 6) + QStringLiteral(", ") +
           QString::number(m_location.lng, 'f', 6);
}

QString LocationViewerScreenModel::accuracyLine() const {
    // Rounding NaN or infinity to an integer has no defined result, so such values count as no
    // accuracy. 12.6 becomes "±13 m".
    if (!m_location.accuracy || !std::isfinite(*m_location.accuracy)) return {};
    return LocationViewerTexts::accuracy.en() +
           QString::number(std::llround(*m_location.accuracy)) + QStringLiteral(" m");
}

// The two styles use different keys as well as different templates. The imagery path puts the row
// before the column, {z}/{y}/{x}, whereas the street path uses {z}/{x}/{y}; swapping them would
// load the wrong tiles.
QVariantList LocationViewerScreenModel::rasterLayers() const {
    RasterTileLayerSpec layer;
    if (m_satellite) {
        layer.key = QStringLiteral("location-satellite");
        layer.urlTemplate =
            locationImageryTileHost() +
            QStringLiteral("/ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}");
        layer.fallbackTemplate = layer.urlTemplate;
        layer.maxNativeZoom = 18;
        layer.retina = false;
    } else {
        layer.key = QStringLiteral("location-standard");
        layer.urlTemplate = locationStreetTileHost() + QStringLiteral("/{z}/{x}/{y}.png");
    }
    return {TileMapItem::rasterLayerToVariant(layer)};
}

QVariantList LocationViewerScreenModel::circles() const {
    // A fix with zero or negative accuracy still shows the own position, but without a circle.
    if (!m_own || m_own->accuracyM <= 0) return {};
    return {QVariantMap{{QStringLiteral("lat"), m_own->latitude},
                        {QStringLiteral("lng"), m_own->longitude},
                        {QStringLiteral("radius"), m_own->accuracyM},
                        {QStringLiteral("fill"), QColor(33, 150, 243, 46)},
                        {QStringLiteral("border"), QColor(33, 150, 243, 140)},
                        {QStringLiteral("borderWidth"), 1.5}}};
}

QVariantMap LocationViewerScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    namespace T = LocationViewerTexts;
    return {{QStringLiteral("close"), l10n.text(T::close)},
            {QStringLiteral("standard"), l10n.text(T::standard)},
            {QStringLiteral("satellite"), l10n.text(T::satellite)},
            {QStringLiteral("centerOnMe"), l10n.text(T::centerOnMe)},
            {QStringLiteral("centerOnShared"), l10n.text(T::centerOnShared)},
            {QStringLiteral("showBoth"), l10n.text(T::showBoth)},
            {QStringLiteral("blueDot"), l10n.text(T::blueDot)}};
}

void LocationViewerScreenModel::toggleStyle() {
    m_satellite = !m_satellite;
    emit styleChanged();
}

void LocationViewerScreenModel::close() {
    m_container.read(appNavigatorProvider).pop();
}

// The location is copied into the page arguments, so later changes to the caller's object do not
// reach the open page.
void openLocationViewer(ProviderContainer& container, const LocationInfo& location) {
    container.read(appNavigatorProvider)
        .push(AppPage{QStringLiteral("LocationViewerScreen"),
                      {{kLocationArg, locationToArgs(location)}}},
              std::nullopt, true);
}
