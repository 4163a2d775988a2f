#pragma once
// A picture from a local file, decoded off the UI thread at a given width,
// scaled to cover the item and clipped to rounded corners (each corner its
// own radius), so cards keep their shape without a shader (the software
// renderer has none).

#include <QtQml/qqmlregistration.h>
#include <QFutureWatcher>
#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>

class RoundedPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int decodeWidth READ decodeWidth WRITE setDecodeWidth NOTIFY sourceChanged)
    Q_PROPERTY(double topRadius READ topRadius WRITE setTopRadius NOTIFY shapeChanged)
    Q_PROPERTY(double bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY shapeChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
public:
    enum class Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit RoundedPicture(QQuickItem* parent = nullptr);
    ~RoundedPicture() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    int decodeWidth() const { return m_decodeWidth; }
    void setDecodeWidth(int width);
    double topRadius() const { return m_topRadius; }
    void setTopRadius(double radius);
    double bottomRadius() const { return m_bottomRadius; }
    void setBottomRadius(double radius);
    Status status() const { return m_status; }
    // The decoded picture's size (for tests).
    Q_INVOKABLE QSize decodedSize() const { return m_image.size(); }

    void paint(QPainter* painter) override;

    // Reads the file scaled down (never up) to `width` pixels; null when unreadable.
    static QImage decodeAtWidth(const QString& path, int width);

signals:
    void sourceChanged();
    void shapeChanged();
    void statusChanged();

private:
    void reload();

    QUrl m_source;
    int m_decodeWidth = 0;
    double m_topRadius = 0;
    double m_bottomRadius = 0;
    Status m_status = Status::Null;
    QImage m_image;
    QFutureWatcher<QImage> m_watcher;
    int m_request = 0;
};
