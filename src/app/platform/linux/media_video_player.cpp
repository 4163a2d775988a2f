// The video player on Linux: QMediaPlayer on its GStreamer backend, drawing
// into the sink of a QML VideoOutput.

#include "platform/video_player.h"

#include "core/base/async.h"

#include <QAudioOutput>
#include <QCoro/QCoroSignal>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QSize>
#include <QTimer>
#include <QUrl>
#include <QVideoSink>

namespace {

// Give up on a file the backend neither loads nor rejects.
constexpr int kLoadLimitMs = 15000;
// A seek the backend never confirms is taken as done after this long.
constexpr int kSeekLimitMs = 1500;

// Wraps one QMediaPlayer for one source that is fixed at construction. Loading starts in the
// constructor, and m_loaded fires once when its outcome is known. The interface's changed signal
// stands for any change, and the getters read the current values straight from the backend.
class MediaVideoPlayer : public VideoPlayer {
public:
    // The source is set last, so that a status or error reported during setSource already finds
    // its handler.
    explicit MediaVideoPlayer(const QUrl& source) {
        m_player.setAudioOutput(&m_audio);
        connect(&m_player, &QMediaPlayer::positionChanged, this, &VideoPlayer::changed);
        connect(&m_player, &QMediaPlayer::durationChanged, this, &VideoPlayer::changed);
        connect(&m_player, &QMediaPlayer::playbackStateChanged, this, &VideoPlayer::changed);
        connect(&m_player, &QMediaPlayer::metaDataChanged, this, &VideoPlayer::changed);
        connect(
            &m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                // Either status means the file can be played. Later ones, such as a new
                // BufferedMedia during playback, find the latch fired and change nothing.
                if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
                    settle(true);
                else if (status == QMediaPlayer::InvalidMedia)
                    settle(false);
                emit changed();
            });
        connect(&m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error error, const QString&) {
                    if (error != QMediaPlayer::NoError) settle(false);
                });
        m_player.setSource(source);
    }
    // The handlers are cut off first, so stopping emits no changed signal from a half-destroyed
    // object. The video output is detached before the player goes.
    ~MediaVideoPlayer() override {
        m_player.disconnect(this);
        m_player.stop();
        m_player.setVideoOutput(nullptr);
    }

    // Waits for the outcome of loading and returns false for a rejected file or one that passes
    // the time limit. Once the outcome is known, further calls return it at once.
    QCoro::Task<bool> initialize() override {
        if (!m_loaded.isFired()) {
            QTimer limit;
            limit.setSingleShot(true);
            // The timer lives in the coroutine, so it ends with the wait. Its timeout settles the
            // player for good: media that loads afterwards no longer counts as initialized.
            connect(&limit, &QTimer::timeout, this, [this] { settle(false); });
            limit.start(kLoadLimitMs);
            auto loading = qCoro(&m_loaded, &AsyncLatch::fired);
            co_await std::move(loading);
        }
        co_return m_initialized;
    }
    bool isInitialized() const override { return m_initialized; }
    qint64 durationMs() const override { return m_player.duration(); }
    qint64 positionMs() const override { return m_player.position(); }
    bool isPlaying() const override {
        return m_player.playbackState() == QMediaPlayer::PlayingState;
    }
    // Width over height, so 1920 by 1080 gives about 1.78. The result is 0 while the resolution is
    // unknown or has an empty side, which also avoids dividing by zero.
    double aspectRatio() const override {
        const QSize size = m_player.metaData().value(QMediaMetaData::Resolution).toSize();
        return size.isEmpty() ? 0 : double(size.width()) / double(size.height());
    }
    // Resumes on the first position change after the request or when the limit runs out. It does
    // not tell the caller which of the two it was.
    QCoro::Task<void> seekTo(qint64 ms) override {
        AsyncLatch reached;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &reached, &AsyncLatch::fire);
        const auto moved = connect(&m_player, &QMediaPlayer::positionChanged, &reached,
                                   [&reached](qint64) { reached.fire(); });
        m_player.setPosition(ms);
        // Moving to the current position, such as 0 at the start, may bring no change signal.
        // Without this check such a seek would wait for the whole limit.
        if (m_player.position() == ms) reached.fire();
        if (!reached.isFired()) {
            limit.start(kSeekLimitMs);
            auto waiting = qCoro(&reached, &AsyncLatch::fired);
            co_await std::move(waiting);
        }
        // The handler refers to the local latch, so the connection must not outlive this call.
        disconnect(moved);
    }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void setVideoSink(QVideoSink* sink) override { m_player.setVideoSink(sink); }
    void setVolume(double volume) override { m_audio.setVolume(float(volume)); }

private:
    // The first outcome wins: an error after a successful load leaves m_initialized true.
    void settle(bool ok) {
        if (m_loaded.isFired()) return;
        // Set before firing, because a waiting initialize may resume inside fire and reads this
        // value.
        m_initialized = ok;
        m_loaded.fire();
    }

    QMediaPlayer m_player;
    QAudioOutput m_audio;
    AsyncLatch m_loaded;
    bool m_initialized = false;
};

// Both ways only start the loading and return a player even for a bad file. The caller learns the
// outcome from initialize.
class MediaVideoPlayerFactory : public VideoPlayerFactory {
public:
    std::unique_ptr<VideoPlayer> open(const QString& path) override {
        return std::make_unique<MediaVideoPlayer>(QUrl::fromLocalFile(path));
    }
    std::unique_ptr<VideoPlayer> openUrl(const QUrl& url) override {
        return std::make_unique<MediaVideoPlayer>(url);
    }
};

}  // namespace

// Has to run before the first media object is made, because Qt Multimedia picks its backend then.
std::unique_ptr<VideoPlayerFactory> createPlatformVideoPlayerFactory() {
    // Qt 6.4's ffmpeg backend stops the program on a machine without a sound
    // device; GStreamer plays the video and leaves the sound out.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", QByteArrayLiteral("gstreamer"));
    return std::make_unique<MediaVideoPlayerFactory>();
}
