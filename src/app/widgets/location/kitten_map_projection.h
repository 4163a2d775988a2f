#pragma once
// How a pet map turns a coordinate into a point of its own item and back.
// The tile map implements it; what is drawn over a map at a coordinate (the
// label-zone editor's vertex handles and name chips) places itself and
// turns drags back into coordinates through it alone.
//
// WebMercatorProjection is the plain one: a centre, a zoom level and the
// item's size, with 256-pixel tiles.

#include "models/kitten_records.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointF>
#include <QVariantMap>

class KittenMapProjection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A map provides it")
    // False until the map has been laid out once; nothing can be placed or
    // dragged before.
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    // Grows at every change of the view, so that bindings follow it.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    using QObject::QObject;

    virtual bool ready() const = 0;
    int revision() const { return m_revision; }
    // The point of the map item at a coordinate.
    virtual QPointF pointAt(GeoPoint coordinate) const = 0;
    // The coordinate under a point of the map item.
    virtual GeoPoint coordinateAt(QPointF point) const = 0;

    Q_INVOKABLE QPointF toPoint(double lat, double lng) const { return pointAt({lat, lng}); }
    // {"lat", "lng"} under the point.
    Q_INVOKABLE QVariantMap toCoordinate(QPointF point) const;

signals:
    void changed();

protected:
    void bump() {
        ++m_revision;
        emit changed();
    }

private:
    int m_revision = 0;
};

class WebMercatorProjection : public KittenMapProjection {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double centerLat READ centerLat WRITE setCenterLat NOTIFY changed)
    Q_PROPERTY(double centerLng READ centerLng WRITE setCenterLng NOTIFY changed)
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY changed)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY changed)

public:
    using KittenMapProjection::KittenMapProjection;

    bool ready() const override { return m_width > 0 && m_height > 0; }
    QPointF pointAt(GeoPoint coordinate) const override;
    GeoPoint coordinateAt(QPointF point) const override;

    double centerLat() const { return m_centerLat; }
    double centerLng() const { return m_centerLng; }
    double zoom() const { return m_zoom; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    void setCenterLat(double v) { set(m_centerLat, v); }
    void setCenterLng(double v) { set(m_centerLng, v); }
    void setZoom(double v) { set(m_zoom, v); }
    void setWidth(double v) { set(m_width, v); }
    void setHeight(double v) { set(m_height, v); }

private:
    void set(double& field, double value) {
        if (field == value) return;
        field = value;
        bump();
    }
    // The world pixel of a coordinate at the current zoom.
    QPointF world(GeoPoint coordinate) const;

    double m_centerLat = 0;
    double m_centerLng = 0;
    double m_zoom = 17;
    double m_width = 0;
    double m_height = 0;
};
