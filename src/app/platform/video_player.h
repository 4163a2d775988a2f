#pragma once
// What screens need of a video player: open a local file, learn whether it
// can play and how long it is, seek, play and pause, and draw its frames into
// a QML VideoOutput's sink. Linux plays through QMediaPlayer (GStreamer); the
// recording player stands in for it in tests and reports what was asked of it.

#include "core/base/providers.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>

class QVideoSink;

class VideoPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~VideoPlayer() override = default;

    // Completes with true once the video can play, false when the file cannot
    // be played.
    virtual QCoro::Task<bool> initialize() = 0;
    virtual bool isInitialized() const = 0;
    virtual qint64 durationMs() const = 0;
    virtual qint64 positionMs() const = 0;
    virtual bool isPlaying() const = 0;
    // Width ÷ height of the picture as shown; 0 while unknown.
    virtual double aspectRatio() const = 0;
    // Completes when the seek is done (or given up on).
    virtual QCoro::Task<void> seekTo(qint64 ms) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Where the frames go (a VideoOutput's videoSink); null detaches.
    virtual void setVideoSink(QVideoSink* sink) = 0;
    // 0 (silent) to 1.
    virtual void setVolume(double volume) = 0;

signals:
    // Any of the values above changed (the position during playback too).
    void changed();
};

class VideoPlayerFactory {
public:
    virtual ~VideoPlayerFactory() = default;
    virtual std::unique_ptr<VideoPlayer> open(const QString& path) = 0;
    // A video streamed from a network address.
    virtual std::unique_ptr<VideoPlayer> openUrl(const QUrl& url) = 0;
};

std::unique_ptr<VideoPlayerFactory> createPlatformVideoPlayerFactory();
extern const Provider<VideoPlayerFactory> videoPlayerFactoryProvider;

// Stands in for the platform's player: a file is playable unless its path is
// listed as unreadable; its length is the given one; play moves nothing on its
// own: tests move the position with advanceTo.
class RecordingVideoPlayer : public VideoPlayer {
    Q_OBJECT
public:
    RecordingVideoPlayer(QString path, qint64 durationMs, bool readable, QObject* parent = nullptr);

    QCoro::Task<bool> initialize() override;
    bool isInitialized() const override { return m_initialized; }
    qint64 durationMs() const override { return m_durationMs; }
    qint64 positionMs() const override { return m_positionMs; }
    bool isPlaying() const override { return m_playing; }
    double aspectRatio() const override { return 16.0 / 9.0; }
    QCoro::Task<void> seekTo(qint64 ms) override;
    void play() override;
    void pause() override;
    void setVideoSink(QVideoSink* sink) override { m_sink = sink; }
    void setVolume(double volume) override { m_volume = volume; }
    double volume() const { return m_volume; }

    // The position moves as if playback had reached `ms`.
    void advanceTo(qint64 ms);

    QString path() const { return m_path; }
    QList<qint64> seeks() const { return m_seeks; }
    QVideoSink* sink() const { return m_sink; }

private:
    QString m_path;
    qint64 m_durationMs;
    bool m_readable;
    bool m_initialized = false;
    bool m_playing = false;
    qint64 m_positionMs = 0;
    QList<qint64> m_seeks;
    QVideoSink* m_sink = nullptr;
    double m_volume = 1;
};

class RecordingVideoPlayerFactory : public VideoPlayerFactory {
public:
    std::unique_ptr<VideoPlayer> open(const QString& path) override;
    // Recorded with the address as its path.
    std::unique_ptr<VideoPlayer> openUrl(const QUrl& url) override;

    qint64 durationMs = 6000;
    QStringList unreadable;
    // Every local file, or every network address, cannot be played.
    bool filesUnreadable = false;
    bool urlsUnreadable = false;
    // The players handed out and not yet destroyed, newest last.
    QList<QPointer<RecordingVideoPlayer>> players;
    RecordingVideoPlayer* last() const;
};
