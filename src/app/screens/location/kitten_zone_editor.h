#pragma once
// The three zone editors over the pet map: the household's zones (list,
// draw a new one, delete), the house outline (draw anew, clear) and the yard
// label zones (create, reshape by dragging corners, rename, delete). One
// model, one kind per page: they share the drawing, the map layers and the
// fitting, and differ in what they list and what they send.
//
// Only the founder edits: for anyone else every command is refused here, so
// no control a screen forgets to hide can cause a write. A write goes to the
// server first and then the tracking notifier reloads the zones; a refused
// write keeps the drawing and its name so Save can be tapped again.

#include "core/location/map_tiles.h"
#include "l10n/text_pair.h"
#include "models/kitten_records.h"

#include <QtQml/qqmlregistration.h>
#include <QJsonObject>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class ProviderContainer;

class KittenZoneEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page registry")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    // "zones", "house" or "labels".
    Q_PROPERTY(QString kindName READ kindName CONSTANT)
    Q_PROPERTY(bool founder READ founder NOTIFY changed)
    // The zone list: drawing a new zone; the house: editing its outline;
    // the label zones: creating one.
    Q_PROPERTY(bool drawing READ drawing NOTIFY changed)
    // The label zone being reshaped, or "".
    Q_PROPERTY(QString editingZoneId READ editingZoneId NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // {"lat", "lng"} per corner: the draft and the corners being reshaped.
    Q_PROPERTY(QVariantList draftPoints READ draftPointsVariant NOTIFY changed)
    Q_PROPERTY(QVariantList editPoints READ editPointsVariant NOTIFY changed)
    // The corners the count row speaks of.
    Q_PROPERTY(int pointCount READ pointCount NOTIFY changed)
    Q_PROPERTY(QString pointsText READ pointsText NOTIFY changed)
    // One row per listed zone: {"id", "title", "subtitle", "color",
    // "house", "deletable", "selected"}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // The map's layers as TileMapItem lists.
    Q_PROPERTY(QVariantList polygons READ polygons NOTIFY changed)
    Q_PROPERTY(QVariantList polylines READ polylines NOTIFY changed)
    // Label names on the map: {"text", "lat", "lng"}.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(QString dotColor READ dotColor CONSTANT)
    Q_PROPERTY(bool housePresent READ housePresent NOTIFY changed)
    Q_PROPERTY(bool showOtherZones READ showOtherZones NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool satellite READ satellite NOTIFY styleChanged)
    Q_PROPERTY(QVariantList rasterLayers READ rasterLayers NOTIFY styleChanged)
    Q_PROPERTY(QVariantMap homeCenter READ homeCenter CONSTANT)
    Q_PROPERTY(int initialZoom READ initialZoom CONSTANT)
    Q_PROPERTY(bool zonesFitted READ zonesFitted NOTIFY changed)

public:
    enum class Kind { zones, house, labels };

    KittenZoneEditorModel(ProviderContainer& container, Kind kind, QObject* parent = nullptr);
    ~KittenZoneEditorModel() override;

    Kind kind() const { return m_kind; }
    QString kindName() const;
    QVariantMap texts() const;
    bool founder() const;
    bool drawing() const { return m_drawing; }
    QString editingZoneId() const { return m_editingZoneId.value_or(QString()); }
    bool editing() const { return m_editingZoneId.has_value(); }
    QString name() const { return m_name; }
    void setName(const QString& name);
    const QList<GeoPoint>& draft() const { return m_draft; }
    const QList<GeoPoint>& editCorners() const { return m_edit; }
    QVariantList draftPointsVariant() const;
    QVariantList editPointsVariant() const;
    int pointCount() const;
    QString pointsText() const;
    QVariantList rows() const;
    QVariantList polygons() const;
    QVariantList polylines() const;
    QVariantList chips() const;
    QString dotColor() const;
    bool housePresent() const;
    bool showOtherZones() const { return m_showOtherZones; }
    bool busy() const { return m_busy; }
    bool satellite() const { return m_style == KittenMapStyle::satellite; }
    QVariantList rasterLayers();
    QVariantMap homeCenter() const;
    int initialZoom() const;
    bool zonesFitted() const { return m_zonesFitted; }

    // After the first frame: reload the zones, then fit them.
    Q_INVOKABLE void start();
    // The app bar's edit button: drawing on or off; for the label zones it
    // first leaves reshaping.
    Q_INVOKABLE void toggleDrawing();
    Q_INVOKABLE void addPoint(double lat, double lng);
    Q_INVOKABLE void undo();
    Q_INVOKABLE void save();
    Q_INVOKABLE void deleteZone(const QString& zoneId);
    Q_INVOKABLE void clearHouse();
    Q_INVOKABLE void startEditZone(const QString& zoneId);
    Q_INVOKABLE void moveCorner(int index, double lat, double lng);
    Q_INVOKABLE void cancelEdit();
    Q_INVOKABLE void saveShape();
    // The rename dialog's answer (untrimmed).
    Q_INVOKABLE void renameZone(const QString& zoneId, const QString& answer);
    Q_INVOKABLE QString zoneName(const QString& zoneId) const;
    Q_INVOKABLE void toggleStyle();
    Q_INVOKABLE void toggleOtherZones();
    // Where the camera goes to show the zones ({} to stay); marks the zones
    // fitted once it found points.
    Q_INVOKABLE QVariantMap zonesFit(double width, double height, double bearing);
    Q_INVOKABLE QVariantMap homeFit(double width, double height, double bearing) const;

    // The request bodies, for the tests.
    static QJsonObject createBody(Kind kind, const QString& name, const QList<GeoPoint>& points);

signals:
    void changed();
    void nameChanged();
    void styleChanged();
    // The screen fits the zones after its next frame.
    void fitRequested();

private:
    const QList<GeofenceZone>& zones() const;
    QList<GeofenceZone> listedZones() const;
    QList<GeoPoint> fitPoints() const;
    void toast(const TextPair& text, bool error = false);
    void clearCreate();
    void clearEdit();
    void reloadThenFit(bool fit);
    void setBusy(bool busy);

    ProviderContainer& m_container;
    const Kind m_kind;
    KittenMapLayerCache m_layers;
    KittenMapStyle m_style;
    QList<GeoPoint> m_draft;
    QList<GeoPoint> m_edit;
    std::optional<QString> m_editingZoneId;
    QString m_name;
    bool m_drawing = false;
    bool m_showOtherZones = true;
    bool m_zonesFitted = false;
    bool m_started = false;
    bool m_busy = false;
};
