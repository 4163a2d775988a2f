#pragma once
// The trim strip's painted background (MediaTrimStrip.qml draws the handles
// and the playhead over it): a row of frame thumbnails or a bar waveform, and
// the range arithmetic the handles and the playhead use.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QList>
#include <QQuickPaintedItem>
#include <QVariantList>

// A recording's level samples as the strip's bars: 56 bars of 0.15 for none,
// the levels themselves up to 56, else 56 bars, each the loudest level of its
// share (samples that are not numbers skipped) clamped to [0.08, 1].
QList<double> downsampleWaveformBars(const QList<double>& levels);

// Where a handle or the playhead lands for a fraction of the strip's width,
// in whole milliseconds of a medium `durationMs` long; the handles keep
// `minDurationMs` between them, the playhead stays within the kept span.
qint64 trimStartForFraction(double fraction, qint64 durationMs, qint64 endMs, qint64 minDurationMs);
qint64 trimEndForFraction(double fraction, qint64 durationMs, qint64 startMs, qint64 minDurationMs);
qint64 trimSeekForFraction(double fraction, qint64 durationMs, qint64 startMs, qint64 endMs);

class MediaTrimBackground : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // JPEG bytes per cell; an empty entry is a placeholder cell.
    Q_PROPERTY(QVariantList thumbnails READ thumbnails WRITE setThumbnails NOTIFY changed)
    Q_PROPERTY(QVariantList waveform READ waveform WRITE setWaveform NOTIFY changed)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY changed)
    Q_PROPERTY(QVariantList waveformGradient READ waveformGradient WRITE setWaveformGradient NOTIFY
                   changed)
    Q_PROPERTY(bool roundedBars READ roundedBars WRITE setRoundedBars NOTIFY changed)
    // How many thumbnail cells hold a picture (for tests and the strip).
    Q_PROPERTY(int decodedCount READ decodedCount NOTIFY changed)

public:
    explicit MediaTrimBackground(QQuickItem* parent = nullptr);

    QVariantList thumbnails() const { return m_thumbnails; }
    void setThumbnails(const QVariantList& thumbnails);
    QVariantList waveform() const { return m_waveform; }
    void setWaveform(const QVariantList& waveform);
    bool loading() const { return m_loading; }
    void setLoading(bool loading);
    QVariantList waveformGradient() const { return m_gradient; }
    void setWaveformGradient(const QVariantList& gradient);
    bool roundedBars() const { return m_roundedBars; }
    void setRoundedBars(bool rounded);
    int decodedCount() const;

    Q_INVOKABLE qint64 startFor(double fraction, qint64 durationMs, qint64 endMs,
                                qint64 minDurationMs) const {
        return trimStartForFraction(fraction, durationMs, endMs, minDurationMs);
    }
    Q_INVOKABLE qint64 endFor(double fraction, qint64 durationMs, qint64 startMs,
                              qint64 minDurationMs) const {
        return trimEndForFraction(fraction, durationMs, startMs, minDurationMs);
    }
    Q_INVOKABLE qint64 seekFor(double fraction, qint64 durationMs, qint64 startMs,
                               qint64 endMs) const {
        return trimSeekForFraction(fraction, durationMs, startMs, endMs);
    }

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    QVariantList m_thumbnails;
    QList<QImage> m_images;
    QVariantList m_waveform;
    QVariantList m_gradient;
    bool m_loading = false;
    bool m_roundedBars = false;
};
