#pragma once
// The badges under a video thumbnail: its quality class and its length, each
// a white label with its letters cut out, so the picture shows through them.
// When the message does not say the video's pixel size, the labels ask the
// run-wide probe for it and show the quality once it is known.

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QObject>
#include <QQuickPaintedItem>
#include <QString>

#include <optional>

// "SD", "HD", "2K" by the shorter side; none unless both sides are at least 1.
std::optional<QString> videoQualityShortLabel(std::optional<qint64> width,
                                              std::optional<qint64> height);
// "1:05"; none unless the length is above 0.
std::optional<QString> formatVideoDurationLabel(std::optional<qint64> durationMs);

class VideoKnockoutBadge : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
public:
    static constexpr int kRadius = 4;
    static constexpr int kPadX = 5;
    static constexpr int kPadY = 2;
    static constexpr int kFontPx = 10;

    explicit VideoKnockoutBadge(QQuickItem* parent = nullptr);
    QString label() const { return m_label; }
    void setLabel(const QString& label);
    void paint(QPainter* painter) override;
    // The badge as painted, at a device-pixel ratio (also for tests).
    static QImage render(const QString& label, qreal dpr);
    static QSizeF badgeSize(const QString& label);

signals:
    void labelChanged();

private:
    QString m_label;
};

class VideoThumbLabels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY inputChanged)
    // -1 when the record does not say.
    Q_PROPERTY(int mediaWidth READ mediaWidth WRITE setMediaWidth NOTIFY inputChanged)
    Q_PROPERTY(int mediaHeight READ mediaHeight WRITE setMediaHeight NOTIFY inputChanged)
    Q_PROPERTY(double durationMs READ durationMs WRITE setDurationMs NOTIFY inputChanged)
    Q_PROPERTY(QString messageId READ messageId WRITE setMessageId NOTIFY inputChanged)
    Q_PROPERTY(QString quality READ quality NOTIFY labelsChanged)
    Q_PROPERTY(QString duration READ duration NOTIFY labelsChanged)
public:
    explicit VideoThumbLabels(QObject* parent = nullptr);

    QString url() const { return m_url; }
    void setUrl(const QString& url);
    int mediaWidth() const { return m_width; }
    void setMediaWidth(int width);
    int mediaHeight() const { return m_height; }
    void setMediaHeight(int height);
    double durationMs() const { return m_durationMs; }
    void setDurationMs(double ms);
    QString messageId() const { return m_messageId; }
    void setMessageId(const QString& id);
    QString quality() const;
    QString duration() const;

signals:
    void inputChanged();
    void labelsChanged();

private:
    void mediaChanged();
    void probed(const QString& url, QSize size);

    QString m_url;
    int m_width = -1;
    int m_height = -1;
    double m_durationMs = 0;
    QString m_messageId;
    // What the probe found for this URL, while the record lacks a side.
    std::optional<QSize> m_probed;
    bool m_probeDue = false;
};
