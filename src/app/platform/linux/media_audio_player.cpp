// The audio player on Linux: QMediaPlayer on its GStreamer backend with a
// QAudioOutput. A file that cannot be opened leaves the player stopped.

#include "platform/audio_player.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

namespace {

// Text without one of these prefixes is taken as a file path, and a relative one is resolved
// against the current directory.
QUrl audioSourceUrl(const QString& source) {
    if (source.startsWith(QStringLiteral("http://")) ||
        source.startsWith(QStringLiteral("https://")) || source.startsWith(QStringLiteral("file:")))
        return QUrl(source);
    return QUrl::fromLocalFile(QFileInfo(source).absoluteFilePath());
}

// Translates QMediaPlayer's separate playback and media status signals into the single State of
// the interface. m_state is kept here because the backend has no completed state of its own: it
// only reports stopped.
class MediaAudioPlayer : public AudioPlayer {
public:
    MediaAudioPlayer() {
        m_player.setAudioOutput(&m_audio);
        connect(&m_player, &QMediaPlayer::positionChanged, this,
                [this](qint64 ms) { emit positionChanged(ms); });
        // A duration of 0 means not known yet, so it is held back from listeners.
        connect(&m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
            if (ms > 0) emit durationChanged(ms);
        });
        // Reaching the end also stops the backend. The last branch keeps completed from being
        // overwritten by that stop, whichever of the two signals comes first.
        connect(&m_player, &QMediaPlayer::playbackStateChanged, this,
                [this](QMediaPlayer::PlaybackState state) {
                    if (state == QMediaPlayer::PlayingState)
                        setState(State::playing);
                    else if (state == QMediaPlayer::PausedState)
                        setState(State::paused);
                    else if (m_state != State::completed)
                        setState(State::stopped);
                });
        connect(&m_player, &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus status) {
                    // Applies a start position that arrived while the file was still loading. The
                    // test is for 0 and above because 0 is a real position and -1 means none is
                    // waiting.
                    if (status == QMediaPlayer::EndOfMedia) {
                        setState(State::completed);
                        emit completed();
                    } else if (status == QMediaPlayer::LoadedMedia && m_pendingSeek >= 0) {
                        m_player.setPosition(m_pendingSeek);
                        m_pendingSeek = -1;
                    }
                });
        connect(&m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error error, const QString&) {
                    if (error == QMediaPlayer::NoError) return;
                    setState(State::stopped);
                    emit failed();
                });
    }
    // Disconnects first, so that the stop below cannot run the handlers on an object that is being
    // destroyed.
    ~MediaAudioPlayer() override {
        m_player.disconnect(this);
        m_player.stop();
    }

    // Setting the same source again does nothing, so a play call after an earlier setSource does
    // not load the file twice.
    void setSource(const QString& source) override {
        if (source == m_source) return;
        m_source = source;
        m_player.setSource(audioSourceUrl(source));
    }
    // A position given before the media is loaded waits in m_pendingSeek until the LoadedMedia
    // status. With the file already loaded, a positionMs of 30000 is applied at once and playback
    // starts from there.
    void play(const QString& source, qint64 positionMs) override {
        setSource(source);
        if (m_player.mediaStatus() == QMediaPlayer::LoadingMedia ||
            m_player.mediaStatus() == QMediaPlayer::NoMedia)
            m_pendingSeek = positionMs;
        else
            m_player.setPosition(positionMs);
        m_player.play();
    }
    void pause() override { m_player.pause(); }
    void resume() override { m_player.play(); }
    // The state is set explicitly because the playback handler leaves completed alone, and a
    // backend that is already stopped reports no change.
    void stop() override {
        m_player.stop();
        setState(State::stopped);
    }
    // While loading, only the latest wish counts: a seek replaces the position that play left
    // waiting.
    void seek(qint64 ms) override {
        if (m_player.mediaStatus() == QMediaPlayer::LoadingMedia)
            m_pendingSeek = ms;
        else
            m_player.setPosition(ms);
    }
    // None until a source has been set.
    std::optional<qint64> position() const override {
        if (m_source.isEmpty()) return std::nullopt;
        return m_player.position();
    }
    State state() const override { return m_state; }

private:
    // Emits only on a real change, so overlapping backend signals and the direct calls do not
    // reach listeners twice.
    void setState(State state) {
        if (state == m_state) return;
        m_state = state;
        emit stateChanged(state);
    }

    QMediaPlayer m_player;
    QAudioOutput m_audio;
    QString m_source;
    State m_state = State::stopped;
    qint64 m_pendingSeek = -1;
};

class MediaAudioPlayerFactory : public AudioPlayerFactory {
public:
    std::unique_ptr<AudioPlayer> create() override { return std::make_unique<MediaAudioPlayer>(); }
};

}  // namespace

// The variable has to be set before the first media object exists, since Qt Multimedia reads it
// when it loads its backend. A value already in the environment wins.
std::unique_ptr<AudioPlayerFactory> createPlatformAudioPlayerFactory() {
    // See the video player: GStreamer leaves the sound out where there is no
    // device instead of stopping the program.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", QByteArrayLiteral("gstreamer"));
    return std::make_unique<MediaAudioPlayerFactory>();
}
