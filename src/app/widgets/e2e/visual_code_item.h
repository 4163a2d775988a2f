#pragma once
// The dot code of a transfer code on screen: rastered on a worker at 2.5
// times the view's device pixels (640 to 1600) and painted without smoothing,
// so dot edges stay sharp. The previous picture stays on show until the
// raster of a new code arrives; only the newest request's result is shown.

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>

class VisualCodeImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray blob READ blob WRITE setBlob NOTIFY blobChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(int rasterSide READ rasterSide NOTIFY readyChanged)

public:
    explicit VisualCodeImage(QQuickItem* parent = nullptr);

    QByteArray blob() const { return m_blob; }
    void setBlob(const QByteArray& blob);
    bool ready() const { return !m_image.isNull(); }
    int rasterSide() const { return m_image.width(); }

    void paint(QPainter* painter) override;

    // The raster's side for a view of `size` logical pixels at `ratio`.
    static int rasterSideFor(double size, double ratio);

signals:
    void blobChanged();
    void readyChanged();

protected:
    void componentComplete() override;

private:
    void ensureRaster(bool force);

    QByteArray m_blob;
    QByteArray m_rasterBlob;
    QImage m_image;
    int m_generation = 0;
};
