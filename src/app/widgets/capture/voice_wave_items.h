#pragma once
// The two painted waveforms of voice messages: the live one of the voice
// sheet while recording (the newest bars at the right edge, growing leftwards,
// the newest six with a glow) and the bubble player's bars (the played part
// full, the rest faded). Each repaints only when what it shows changed.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QVariantList>

class VoiceLiveWave : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList levels READ levels WRITE setLevels NOTIFY levelsChanged)
    // The count of every sample so far; a new count is what repaints.
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY levelsChanged)

public:
    static constexpr double kPitch = 6.5;
    static constexpr double kBarWidth = 3.5;

    explicit VoiceLiveWave(QQuickItem* parent = nullptr);
    QVariantList levels() const;
    void setLevels(const QVariantList& levels);
    int count() const { return m_count; }
    void setCount(int count);
    int paints() const { return m_paints; }
    void paint(QPainter* painter) override;

signals:
    void levelsChanged();

private:
    QList<double> m_levels;
    int m_count = -1;
    int m_paints = 0;
};

// The 28 decorative bars of a voice message, from its id: the same id gives
// the same bars in every run, each within [0.22, 0.9922].
QList<double> voiceMessageBars(const QString& messageId);

class VoiceMessageWave : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString messageId READ messageId WRITE setMessageId NOTIFY changed)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed)
    Q_PROPERTY(QVariantList colours READ colours WRITE setColours NOTIFY changed)
    Q_PROPERTY(double unplayedOpacity READ unplayedOpacity WRITE setUnplayedOpacity NOTIFY changed)
    // How many bars are drawn as played (tests).
    Q_PROPERTY(int playedBars READ playedBars NOTIFY changed)

public:
    explicit VoiceMessageWave(QQuickItem* parent = nullptr);
    QString messageId() const { return m_messageId; }
    void setMessageId(const QString& id);
    double progress() const { return m_progress; }
    void setProgress(double progress);
    QVariantList colours() const;
    void setColours(const QVariantList& colours);
    double unplayedOpacity() const { return m_unplayed; }
    void setUnplayedOpacity(double opacity);
    int playedBars() const;
    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    QString m_messageId;
    QList<double> m_bars;
    double m_progress = 0;
    QList<QColor> m_colours;
    double m_unplayed = 0.5;
};
