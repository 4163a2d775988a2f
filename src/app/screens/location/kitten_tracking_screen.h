#pragma once
// The live map of the household's collar cats: the base map (satellite by
// default) with the garden overlay, the zones and label zones, and the cats
// as pins, split or stacked where they share a spot, with the map buttons
// that frame the cats, go home and switch the map style.

#include "core/location/map_tiles.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

class ProviderContainer;

class KittenTrackingScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page registry")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool satellite READ satellite NOTIFY styleChanged)
    Q_PROPERTY(QVariantList rasterLayers READ rasterLayers NOTIFY styleChanged)
    Q_PROPERTY(QVariantList zones READ zones NOTIFY petsChanged)
    Q_PROPERTY(QVariantList markers READ markers NOTIFY petsChanged)
    // Today's walk per cat (kittenWalkPillsVariant).
    Q_PROPERTY(QVariantMap walkPills READ walkPills NOTIFY petsChanged)

public:
    explicit KittenTrackingScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    QVariantMap texts() const;
    bool satellite() const { return m_style == KittenMapStyle::satellite; }
    QVariantList rasterLayers();
    QVariantList zones() const;
    QVariantList markers() const;
    QVariantMap walkPills() const;

    // Where the camera goes ({"lat", "lng", "zoom"}) for a view of that size.
    Q_INVOKABLE QVariantMap kittensFit(double width, double height, double bearing) const;
    Q_INVOKABLE QVariantMap homeFit(double width, double height, double bearing) const;
    Q_INVOKABLE void toggleStyle();

signals:
    void textsChanged();
    void styleChanged();
    void petsChanged();

private:
    MapCamera cameraFor(double width, double height, double bearing) const;

    ProviderContainer& m_container;
    KittenMapLayerCache m_layers;
    KittenMapStyle m_style = KittenMapStyle::satellite;
};
