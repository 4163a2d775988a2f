#pragma once
// Painted parts of the upload views: the bar's moving track (fill capsule
// and shimmer), the badge's progress ring and a video row's still frame.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>

class QProcess;

// The fill's box on a track of `width` at loop value t; progress < 0 means
// none (a breathing band sliding right).
struct UploadTrackFill {
    double left = 0;
    double width = 0;
};
UploadTrackFill uploadTrackFill(double width, double progress, double t);

class UploadTrack : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed)
    Q_PROPERTY(double loop READ loop WRITE setLoop NOTIFY changed)

public:
    explicit UploadTrack(QQuickItem* parent = nullptr);
    double progress() const { return m_progress; }
    void setProgress(double p);
    double loop() const { return m_loop; }
    void setLoop(double t);
    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    double m_progress = -1;
    double m_loop = 0;
};

class UploadRing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed)
    // 0 preparing a video (cyan), 1 uploading, 2 idle (yellow).
    Q_PROPERTY(int ringStyle READ ringStyle WRITE setRingStyle NOTIFY changed)

public:
    explicit UploadRing(QQuickItem* parent = nullptr);
    double progress() const { return m_progress; }
    void setProgress(double p);
    int ringStyle() const { return m_style; }
    void setRingStyle(int style);
    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    double m_progress = 0;
    int m_style = 2;
};

// A still of a local video (its first frame, at most 160 px wide), asked of
// ffmpeg once, a turn after the item is made; `ready` once there is one.
class UploadVideoStill : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    explicit UploadVideoStill(QQuickItem* parent = nullptr);
    ~UploadVideoStill() override;
    QString path() const { return m_path; }
    void setPath(const QString& path);
    bool ready() const { return !m_image.isNull(); }
    void paint(QPainter* painter) override;

signals:
    void pathChanged();
    void readyChanged();

private:
    void request();

    QString m_path;
    QImage m_image;
    bool m_requested = false;
    QPointer<QProcess> m_process;
};

// A local photo decoded at the item's pixel width, cropped to fill; `ready`
// once it decoded (an unreadable file leaves the fallback showing).
class UploadPhotoThumb : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    explicit UploadPhotoThumb(QQuickItem* parent = nullptr);
    QString path() const { return m_path; }
    void setPath(const QString& path);
    bool ready() const { return !m_image.isNull(); }
    void paint(QPainter* painter) override;

signals:
    void pathChanged();
    void readyChanged();

private:
    QString m_path;
    QImage m_image;
};
