/*
 * Provides the platform's player factory, and a simulated player whose calls just store values and
 * emit changed(). Whether a simulated player can play is settled when its factory creates it, from
 * the list of unreadable paths and the flag for its kind of source; initialize() merely reports
 * that.
 */
#include "platform/video_player.h"

const Provider<VideoPlayerFactory> videoPlayerFactoryProvider{
    [](ProviderContainer&) { return createPlatformVideoPlayerFactory(); }};

RecordingVideoPlayer::RecordingVideoPlayer(QString path, qint64 durationMs, bool readable,
                                           QObject* parent)
    : VideoPlayer(parent)
    , m_path(std::move(path))
    , m_durationMs(durationMs)
    , m_readable(readable) {}

QCoro::Task<bool> RecordingVideoPlayer::initialize() {
    m_initialized = m_readable;
    emit changed();
    co_return m_readable;
}

QCoro::Task<void> RecordingVideoPlayer::seekTo(qint64 ms) {
    m_seeks.append(ms);
    m_positionMs = ms;
    emit changed();
    co_return;
}

void RecordingVideoPlayer::play() {
    m_playing = true;
    emit changed();
}

void RecordingVideoPlayer::pause() {
    m_playing = false;
    emit changed();
}

void RecordingVideoPlayer::advanceTo(qint64 ms) {
    m_positionMs = ms;
    emit changed();
}

std::unique_ptr<VideoPlayer> RecordingVideoPlayerFactory::open(const QString& path) {
    auto player = std::make_unique<RecordingVideoPlayer>(
        path, durationMs, !unreadable.contains(path) && !filesUnreadable);
    // The caller owns the player. The list holds a QPointer, which turns null when the player is
    // destroyed but keeps its place.
    players.append(player.get());
    return player;
}

std::unique_ptr<VideoPlayer> RecordingVideoPlayerFactory::openUrl(const QUrl& url) {
    auto player = std::make_unique<RecordingVideoPlayer>(
        url.toString(), durationMs, !unreadable.contains(url.toString()) && !urlsUnreadable);
    players.append(player.get());
    return player;
}

RecordingVideoPlayer* RecordingVideoPlayerFactory::last() const {
    // Skips destroyed players: after opening A, B and C and destroying C, this returns B.
    for (auto it = players.crbegin(); it != players.crend(); ++it)
        if (*it) return it->data();
    return nullptr;
}
