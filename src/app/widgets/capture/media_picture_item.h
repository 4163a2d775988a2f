#pragma once
// A decoded picture drawn into a rectangle of the item: the editors show the
// very picture (upright, as their model decoded it) that their frame or
// strokes refer to, so the two can never disagree on its turn or placement.

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>

class MediaPictureItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // A QImage in a QVariant, as a screen model hands it out.
    Q_PROPERTY(QVariant picture READ pictureValue WRITE setPictureValue NOTIFY changed)
    // Where the picture lies, in the item's coordinates.
    Q_PROPERTY(QRectF imageRect READ imageRect WRITE setImageRect NOTIFY changed)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY changed)

public:
    explicit MediaPictureItem(QQuickItem* parent = nullptr);
    QImage picture() const { return m_picture; }
    void setPicture(const QImage& picture);
    QVariant pictureValue() const { return QVariant::fromValue(m_picture); }
    void setPictureValue(const QVariant& value) { setPicture(value.value<QImage>()); }
    QRectF imageRect() const { return m_rect; }
    void setImageRect(const QRectF& rect);
    bool hasPicture() const { return !m_picture.isNull(); }
    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    QImage m_picture;
    QRectF m_rect;
};
