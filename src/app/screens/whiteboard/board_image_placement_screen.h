#pragma once
// Placing a chosen image on a preview of the board's frame before it is
// uploaded: pinch, wheel or +/- keys scale it, a drag or the arrow keys move
// it; "Add to board" closes the page with the placement as a map {x, y,
// width, height}; back closes it with nothing. A file that cannot be read
// closes the page at once with an error toast.

#include "core/base/providers.h"
#include "widgets/whiteboard/board_placement.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QUrl>

class BoardImagePlacementScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QUrl imageUrl READ imageUrl CONSTANT)
    Q_PROPERTY(bool decoded READ decoded CONSTANT)
    Q_PROPERTY(QSizeF frameSize READ frameSize NOTIFY placementChanged)
    Q_PROPERTY(QRectF imageRect READ imageRect NOTIFY placementChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY placementChanged)
    Q_PROPERTY(qreal scale READ scale NOTIFY placementChanged)

public:
    BoardImagePlacementScreenModel(ProviderContainer& container, QString imagePath,
                                   double referenceWidth, double referenceHeight,
                                   QObject* parent = nullptr);

    QVariantMap texts() const;
    QUrl imageUrl() const { return m_decoded ? QUrl::fromLocalFile(m_path) : QUrl(); }
    bool decoded() const { return m_decoded; }
    QSizeF frameSize() const { return m_frame; }
    QRectF imageRect() const;
    bool canConfirm() const { return placement().has_value(); }
    qreal scale() const { return m_scale; }
    std::optional<BoardImagePlacement> placement() const;

    Q_INVOKABLE void setRoom(qreal width, qreal height);
    Q_INVOKABLE void beginScale();
    // The gesture's scale since it began.
    Q_INVOKABLE void updateScale(qreal gestureScale);
    Q_INVOKABLE void zoomBy(qreal factor);
    Q_INVOKABLE void moveBy(qreal dx, qreal dy);
    // Closes the page with the placement.
    Q_INVOKABLE void confirm();
    // Closes the page with nothing when the file could not be read.
    Q_INVOKABLE void checkDecoded();

signals:
    void textsChanged();
    void placementChanged();

private:
    ProviderContainer& m_container;
    QString m_path;
    double m_aspect;
    QSizeF m_imageSize;
    bool m_decoded = false;
    QSizeF m_frame;
    double m_scale = 1;
    double m_scaleAtStart = 1;
    QPointF m_offset;
};
