#pragma once
// The live map of the household's collar cats: the base map (satellite by
// default) with the garden overlay, the zones and label zones, and the cats
// as pins, split or stacked where they share a spot, with the map buttons
// that frame the cats, go home and switch the map style.

#include "core/base/clock.h"
#include "core/location/map_tiles.h"
#include "l10n/text_pair.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class KittenLiveTracking;
class ProviderContainer;

// Today's walk per cat as the maps' walk pills draw it (the live map and
// the track history show the same pills).
QVariantMap kittenTodayWalkPills(ProviderContainer& container);

// The zone and yard label layers as TileMapItem polygons, labels over the
// others, each only while its persisted map switch is on (the live map and
// the track history share the switches).
QVariantList kittenMapZonePolygons(ProviderContainer& container);

// The two map switches' labels, shown on both maps.
namespace KittenMapSwitchTexts {
inline const TextPair hideZones{"Hide geofences", "Geoker\u00EDt\u00E9sek elrejt\u00E9se"};
inline const TextPair showZones{"Show geofences", "Geoker\u00EDt\u00E9sek mutat\u00E1sa"};
inline const TextPair hideLabels{"Hide yard labels", "Udvar c\u00EDmk\u00E9k elrejt\u00E9se"};
inline const TextPair showLabels{"Show yard labels", "Udvar c\u00EDmk\u00E9k mutat\u00E1sa"};
}  // namespace KittenMapSwitchTexts

class KittenTrackingScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page registry")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool satellite READ satellite NOTIFY styleChanged)
    Q_PROPERTY(QVariantList rasterLayers READ rasterLayers NOTIFY styleChanged)
    Q_PROPERTY(QVariantList zones READ zones NOTIFY zonesChanged)
    // The persisted map switches for the zone and the yard label layers.
    Q_PROPERTY(bool showZones READ showZones NOTIFY zonesChanged)
    Q_PROPERTY(bool showLabels READ showLabels NOTIFY zonesChanged)
    // Ordered so that the focused cat's pin is drawn last, on top.
    Q_PROPERTY(QVariantList markers READ markers NOTIFY markersChanged)
    // One row per cat of the pet panel, in the tracking state's order:
    // {"id", "title" (kittenTrackingPetTitleRow), "zoneLine"
    // (kittenPetZoneActivityLine), "status" (pill), "focused"}. Rebuilt
    // every 30 s so the ages stay current.
    Q_PROPERTY(QVariantList petRows READ petRows NOTIFY rowsChanged)
    Q_PROPERTY(QString focusedPetId READ focusedPetId NOTIFY markersChanged)
    // How far above the bottom edge the map buttons sit: just above the
    // pet panel.
    Q_PROPERTY(double fabBottomInset READ fabBottomInset NOTIFY rowsChanged)
    // Today's walk per cat (kittenWalkPillsVariant).
    Q_PROPERTY(QVariantMap walkPills READ walkPills NOTIFY petsChanged)
    // "Live tracking on · <requester>" of the first live cat; empty when
    // no cat is live.
    Q_PROPERTY(QString liveBanner READ liveBanner NOTIFY liveChanged)
    Q_PROPERTY(bool waitingForGps READ waitingForGps NOTIFY liveChanged)
    Q_PROPERTY(bool frequentRefresh READ frequentRefresh NOTIFY liveChanged)
    // False while another page covers the map: the map view goes, the
    // timers stop and animations stand still.
    Q_PROPERTY(bool mapActive READ mapActive NOTIFY activeChanged)
    // The live cats' trails as TileMapItem polylines.
    Q_PROPERTY(QVariantList trails READ trails NOTIFY liveChanged)

public:
    // `routeId`: the map's route, whose covering pauses the map (0: the
    // top route of the app's navigator when it shows this screen).
    explicit KittenTrackingScreenModel(ProviderContainer& container, int routeId = 0,
                                       QObject* parent = nullptr);
    ~KittenTrackingScreenModel() override;

    QVariantMap texts() const;
    bool satellite() const { return m_style == KittenMapStyle::satellite; }
    QVariantList rasterLayers();
    QVariantList zones() const;
    bool showZones() const;
    bool showLabels() const;
    QVariantList markers() const;
    QVariantMap walkPills() const;
    QVariantList petRows() const;
    QString focusedPetId() const { return m_focusedPetId; }
    double fabBottomInset() const;
    QString liveBanner() const;
    bool waitingForGps() const;
    bool frequentRefresh() const;
    bool mapActive() const;
    QVariantList trails() const;
    KittenLiveTracking& live() { return *m_live; }

    // Where the camera goes ({"lat", "lng", "zoom"}) for a view of that size.
    Q_INVOKABLE QVariantMap kittensFit(double width, double height, double bearing) const;
    Q_INVOKABLE QVariantMap homeFit(double width, double height, double bearing) const;
    Q_INVOKABLE void toggleStyle();
    // Picks the cat whose pin comes to the top; the camera stays.
    Q_INVOKABLE void focusPet(const QString& petId);
    // After the first frame: the watch tier, zones, pets and the timers.
    Q_INVOKABLE void start();
    Q_INVOKABLE void setPetLive(const QString& petId, bool on);
    Q_INVOKABLE void toggleFrequentRefresh();
    Q_INVOKABLE void toggleZones();
    Q_INVOKABLE void toggleLabels();

signals:
    void textsChanged();
    void styleChanged();
    void petsChanged();
    void zonesChanged();
    void markersChanged();
    void rowsChanged();
    void liveChanged();
    void activeChanged();
    // Frame the cats once the current frame is drawn.
    void frameRequested();

private:
    MapCamera cameraFor(double width, double height, double bearing) const;

    ProviderContainer& m_container;
    KittenMapLayerCache m_layers;
    KittenMapStyle m_style = KittenMapStyle::satellite;
    QString m_focusedPetId;
    std::unique_ptr<AppTimer> m_ageTick;
    std::unique_ptr<KittenLiveTracking> m_live;
};
