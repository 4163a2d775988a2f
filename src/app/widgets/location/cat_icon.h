#pragma once
// A small filled cat silhouette from one vector outline, so that it scales
// to any size and takes any colour. Its box is size × 71.5/58.1 wide and
// size high.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QRectF>

class QPainter;

struct CatIconPath {
    // The outline in its design space: control points span (40.5, 39.3) to
    // (112.0, 97.4).
    static QPainterPath outline();
    static constexpr QRectF kDesignRect{40.5, 39.3, 71.5, 58.1};
    static QSizeF boxFor(double size) { return {size * 71.5 / 58.1, size}; }
    // Fills the cat into a box of that size at the painter's origin.
    static void draw(QPainter* painter, QSizeF box, const QColor& colour);
};

class CatIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY colorChanged)
    // The height; the width follows.
    Q_PROPERTY(double size MEMBER m_size WRITE setIconSize NOTIFY sizeChanged)

public:
    explicit CatIcon(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    void setColor(const QColor& color);
    void setIconSize(double size);

signals:
    void colorChanged();
    void sizeChanged();

private:
    QColor m_color = Qt::black;
    double m_size = 24;
};
