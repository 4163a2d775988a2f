/*
 * Splits the item's QML properties by what a change costs: source and decodeWidth have setters
 * that can start a load, while the shape and colour members only cause a repaint. The read-only
 * results share statusChanged, so bindings to them are refreshed together whenever a load changes
 * phase.
 */
#pragma once
// A chat picture clipped to four corner radii, with an optional outline over
// its edge. `source` is an image provider URL ("image://media/...") or a
// local file, decoded `decodeWidth` pixels wide in the background; when it
// fails and `fallbackSource` is set, that one is tried once.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>

class QQuickImageResponse;

class RoundedMediaPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString fallbackSource MEMBER m_fallback NOTIFY sourceChanged)
    Q_PROPERTY(int decodeWidth READ decodeWidth WRITE setDecodeWidth NOTIFY decodeWidthChanged)
    Q_PROPERTY(bool contain MEMBER m_contain NOTIFY shapeChanged)
    Q_PROPERTY(double topLeftRadius MEMBER m_topLeft NOTIFY shapeChanged)
    Q_PROPERTY(double topRightRadius MEMBER m_topRight NOTIFY shapeChanged)
    Q_PROPERTY(double bottomRightRadius MEMBER m_bottomRight NOTIFY shapeChanged)
    Q_PROPERTY(double bottomLeftRadius MEMBER m_bottomLeft NOTIFY shapeChanged)
    Q_PROPERTY(QColor outline MEMBER m_outline NOTIFY shapeChanged)
    Q_PROPERTY(QColor background MEMBER m_background NOTIFY shapeChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString loadedSource READ loadedSource NOTIFY statusChanged)
    Q_PROPERTY(QSize decodedSize READ decodedSize NOTIFY statusChanged)

public:
    // Null stands for an empty source. Error is reached only after a differing fallback, if one is
    // set, has failed too; while it is being tried the status is Loading again.
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit RoundedMediaPicture(QQuickItem* parent = nullptr);
    ~RoundedMediaPicture() override;

    QString source() const { return m_source; }
    void setSource(const QString& source);
    int decodeWidth() const { return m_decodeWidth; }
    void setDecodeWidth(int width);
    Status status() const { return m_status; }
    // The URL last given to load, so it differs from source while the fallback is being tried or
    // shown.
    QString loadedSource() const { return m_loading; }
    // Empty during a load and after a failure, because load clears the image first.
    QSize decodedSize() const { return m_image.size(); }

    void paint(QPainter* painter) override;
    void componentComplete() override;

signals:
    void sourceChanged();
    void decodeWidthChanged();
    void shapeChanged();
    void statusChanged();

private:
    void load(const QString& source);
    void finish(int ticket, QImage image);
    void dropResponse();

    QString m_source;
    // Read only when a load fails; setting it starts no request by itself.
    QString m_fallback;
    QString m_loading;
    int m_decodeWidth = 300;
    bool m_contain = false;
    double m_topLeft = 0;
    double m_topRight = 0;
    double m_bottomRight = 0;
    double m_bottomLeft = 0;
    QColor m_outline = Qt::transparent;
    QColor m_background = Qt::transparent;
    Status m_status = Null;
    QImage m_image;
    // Number of the latest load; an answer carrying an older number is ignored.
    int m_ticket = 0;
    // Becomes null by itself if the response is deleted elsewhere, so no dangling pointer is kept.
    QPointer<QQuickImageResponse> m_response;
};
