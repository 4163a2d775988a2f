#pragma once
// The cats' tracks of the last 6 to 48 hours on the map: a chip per cat that
// shows or hides its line, a window menu, and the cards for loading, for a
// failed load (tap to retry) and for an empty window.

#include "core/location/map_tiles.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class KittenTrackHistory;
class ProviderContainer;

class KittenHistoryScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page registry")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool satellite READ satellite NOTIFY styleChanged)
    Q_PROPERTY(QVariantList rasterLayers READ rasterLayers NOTIFY styleChanged)
    Q_PROPERTY(QVariantList zones READ zones NOTIFY zonesChanged)
    Q_PROPERTY(bool showZones READ showZones NOTIFY zonesChanged)
    Q_PROPERTY(bool showLabels READ showLabels NOTIFY zonesChanged)
    // One chip per cat in the pet list's order: {"id", "name", "initial",
    // "selected", "color", "photo", "fallback"}.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY historyChanged)
    // The lines as TileMapItem polylines, smoothed.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY historyChanged)
    Q_PROPERTY(int windowHours READ windowHours NOTIFY historyChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY historyChanged)
    // "failed", "empty" or "" for the card over the map.
    Q_PROPERTY(QString card READ card NOTIFY historyChanged)
    Q_PROPERTY(QVariantMap walkPills READ walkPills NOTIFY zonesChanged)
    // Where the map starts: the household's home point.
    Q_PROPERTY(QVariantMap homeCenter READ homeCenter CONSTANT)

public:
    explicit KittenHistoryScreenModel(ProviderContainer& container, QObject* parent = nullptr);
    ~KittenHistoryScreenModel() override;

    QVariantMap texts() const;
    bool satellite() const { return m_style == KittenMapStyle::satellite; }
    QVariantList rasterLayers();
    QVariantList zones() const;
    bool showZones() const;
    bool showLabels() const;
    QVariantList chips() const;
    QVariantList lines() const;
    int windowHours() const;
    bool loading() const;
    QString card() const;
    QVariantMap walkPills() const;
    QVariantMap homeCenter() const;
    KittenTrackHistory& history() { return *m_history; }

    // After the first frame.
    Q_INVOKABLE void start();
    Q_INVOKABLE void togglePet(const QString& petId);
    Q_INVOKABLE void setWindowHours(int hours);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void toggleStyle();
    Q_INVOKABLE void toggleZones();
    Q_INVOKABLE void toggleLabels();
    // Where the camera goes to show every line, or {} to stay.
    Q_INVOKABLE QVariantMap tracksFit(double width, double height, double bearing) const;

    // The colour of a cat's chip and line by its place in the pet list.
    static QColor petColor(int indexInList);

signals:
    void textsChanged();
    void styleChanged();
    void zonesChanged();
    void historyChanged();
    void fitRequested();

private:
    ProviderContainer& m_container;
    std::unique_ptr<KittenTrackHistory> m_history;
    KittenMapLayerCache m_layers;
    KittenMapStyle m_style = KittenMapStyle::satellite;
    bool m_started = false;
};
