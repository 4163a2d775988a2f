#pragma once
// The blurred copy of what lies behind a frosted surface: a small texture of
// the backdrop's area under the surface, scaled back up and averaged (see
// the layer's QML in the source). The layer is made only while active.

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>

class FrostedBlur : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // What lies behind: a sibling below the surface (never its ancestor).
    Q_PROPERTY(QQuickItem* backdrop READ backdrop WRITE setBackdrop NOTIFY changed)
    // The surface whose area is blurred.
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY changed)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY changed)
    Q_PROPERTY(qreal borderRadius READ borderRadius WRITE setBorderRadius NOTIFY changed)
    // The blur is made only while active (never where the scene graph
    // draws in software, which has no shader effects).
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)

public:
    explicit FrostedBlur(QQuickItem* parent = nullptr);

    QQuickItem* backdrop() const { return m_backdrop; }
    void setBackdrop(QQuickItem* item);
    QQuickItem* target() const { return m_target; }
    void setTarget(QQuickItem* item);
    qreal blur() const { return m_blur; }
    void setBlur(qreal blur);
    qreal borderRadius() const { return m_radius; }
    void setBorderRadius(qreal radius);
    bool active() const { return m_active; }
    void setActive(bool active);

    void componentComplete() override;

signals:
    void changed();

private:
    void makeLayer();

    QPointer<QQuickItem> m_layer;
    bool m_active = false;
    QPointer<QQuickItem> m_backdrop;
    QPointer<QQuickItem> m_target;
    qreal m_blur = 20;
    qreal m_radius = 0;
};
