#pragma once
// Painted items behind the brand icons: an image tinted with one colour, an
// image clipped to a rounded square, and the gradient brand bubble with its
// soft shadow. Painted with QPainter so they look the same on every scene
// graph backend, software included.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

// The smallest copy of a PNG icon shipped beside it for at least `pixels`
// ("name_<size>.png" next to "name.png"), else the icon itself. Takes and
// gives a path as loadIconImage takes it.
QString sizedIconPath(const QString& path, int pixels);
// Loads an icon asset ("qrc:/...", ":/..." or a file path; SVG or raster) at
// the given pixel size; a null image when it cannot be read.
QImage loadIconImage(const QString& source, const QSize& pixelSize);
// Blurs the image in place (three box passes approximate a Gaussian).
void blurImage(QImage& image, int radius);

// A painted icon that draws nothing while it is hidden (itself or through an
// ancestor) and is drawn when it is shown. Qt Quick paints hidden painted
// items too: an icon inside a hidden part (a loader's emblem, a closed
// dialog's button) would decode and scale its art before the first frame for
// nothing.
class ShownPaintedItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit ShownPaintedItem(QQuickItem* parent = nullptr);

protected:
    // Whether paint() should draw: false while the item is hidden.
    bool drawsNow() const { return isVisible(); }
    void itemChange(ItemChange change, const ItemChangeData& value) override;
};

class TintedIcon : public ShownPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    // Replaces the image's colours where it is opaque; keeps the alpha.
    // Transparent: the image's own colours.
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit TintedIcon(QQuickItem* parent = nullptr);
    QString source() const { return m_source; }
    void setSource(const QString& source);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void colorChanged();

private:
    QString m_source;
    QColor m_color = Qt::transparent;
    QImage m_cache;
    QSize m_cacheSize;
};

class RoundedImage : public ShownPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit RoundedImage(QQuickItem* parent = nullptr);
    QString source() const { return m_source; }
    void setSource(const QString& source);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void radiusChanged();

private:
    QString m_source;
    qreal m_radius = 0;
    // The icon at the item's device pixels, cropped to cover them.
    QImage m_cache;
    QSize m_cacheSize;
};

// Paints the brand bubble of `iconSize` centred in the item; the item is
// larger than the icon (0.3 of its size on every side) to leave room for the shadow.
class BrandBubble : public ShownPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal iconSize READ iconSize WRITE setIconSize NOTIFY iconSizeChanged)

public:
    explicit BrandBubble(QQuickItem* parent = nullptr);
    qreal iconSize() const { return m_iconSize; }
    void setIconSize(qreal size);
    void paint(QPainter* painter) override;

signals:
    void iconSizeChanged();

private:
    qreal m_iconSize = 72;
    QImage m_cache;
    QSize m_cacheSize;
};
