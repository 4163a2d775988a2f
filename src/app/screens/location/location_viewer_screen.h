#pragma once
// The map of a shared location (LocationViewerScreen.qml): the point as a
// red pin on a street map or satellite imagery, the user's own position as a
// blue dot with its accuracy circle when the device allows it, a card with
// the label, the coordinates and the shared accuracy, and round buttons to
// close, switch the style, centre on either point or frame both. The shared
// point is the one given when the screen opened; the own position never
// moves the map by itself.
//
// Tile hosts are settings (a test points them at the dev server), no token
// goes to them:
//   "location_street_tile_host"   OpenStreetMap's standard tiles
//   "location_imagery_tile_host"  the world-imagery service

#include "core/base/providers.h"
#include "models/message_parts.h"
#include "platform/location_provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

inline constexpr char kLocationStreetTileHostKey[] = "location_street_tile_host";
inline constexpr char kLocationImageryTileHostKey[] = "location_imagery_tile_host";

class LocationViewerScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigator")
    Q_PROPERTY(double lat READ lat CONSTANT)
    Q_PROPERTY(double lng READ lng CONSTANT)
    Q_PROPERTY(QString label READ label NOTIFY textsChanged)
    Q_PROPERTY(QString coordinates READ coordinates CONSTANT)
    // "GPS accuracy ±13 m", or "" without a shared accuracy.
    Q_PROPERTY(QString accuracyLine READ accuracyLine CONSTANT)
    Q_PROPERTY(bool hasOwnPosition READ hasOwnPosition NOTIFY ownPositionChanged)
    Q_PROPERTY(double ownLat READ ownLat NOTIFY ownPositionChanged)
    Q_PROPERTY(double ownLng READ ownLng NOTIFY ownPositionChanged)
    Q_PROPERTY(bool satellite READ satellite NOTIFY styleChanged)
    Q_PROPERTY(QVariantList rasterLayers READ rasterLayers NOTIFY styleChanged)
    // The own accuracy circle, when both the position and its accuracy are known.
    Q_PROPERTY(QVariantList circles READ circles NOTIFY ownPositionChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    static constexpr double kStartZoom = 15;
    static constexpr double kOwnZoom = 16;
    static constexpr double kFitPadding = 72;

    LocationViewerScreenModel(ProviderContainer& container, LocationInfo location,
                              QObject* parent = nullptr);
    ~LocationViewerScreenModel() override;

    double lat() const { return m_location.lat; }
    double lng() const { return m_location.lng; }
    QString label() const;
    QString coordinates() const;
    QString accuracyLine() const;
    bool hasOwnPosition() const { return m_own.has_value(); }
    double ownLat() const { return m_own ? m_own->latitude : 0; }
    double ownLng() const { return m_own ? m_own->longitude : 0; }
    bool satellite() const { return m_satellite; }
    QVariantList rasterLayers() const;
    QVariantList circles() const;
    QVariantMap texts() const;

    Q_INVOKABLE void toggleStyle();
    Q_INVOKABLE void close();

signals:
    void ownPositionChanged();
    void styleChanged();
    void textsChanged();

private:
    QCoro::Task<void> startTracking();
    void setOwn(const GeoFix& fix);

    ProviderContainer& m_container;
    LocationInfo m_location;
    std::optional<GeoFix> m_own;
    bool m_satellite = false;
    std::unique_ptr<PositionWatch> m_watch;
};

QString locationStreetTileHost();
QString locationImageryTileHost();

// Pushes the map of the location as a full-screen page.
void openLocationViewer(ProviderContainer& container, const LocationInfo& location);
