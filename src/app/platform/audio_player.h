#pragma once
// What the voice sheet's review and the voice bubbles need of an audio
// player: a source (a local file or a streamed address), play from a
// position, pause, resume, stop, seek, and the state, position, length and end
// of playback as signals. Linux plays through QMediaPlayer with a QAudioOutput;
// the recording player stands in for it in tests and reports what was asked.

#include "core/base/providers.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AudioPlayer : public QObject {
    Q_OBJECT
public:
    enum class State { stopped, playing, paused, completed };

    using QObject::QObject;
    ~AudioPlayer() override = default;

    // A local file path or a remote address; nothing plays yet.
    virtual void setSource(const QString& source) = 0;
    // Sets the source and plays it from `positionMs`.
    virtual void play(const QString& source, qint64 positionMs) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void seek(qint64 ms) = 0;
    // None before a source was given.
    virtual std::optional<qint64> position() const = 0;
    virtual State state() const = 0;

signals:
    void stateChanged(AudioPlayer::State state);
    // While playing, and after a seek.
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    // The end of the file was reached.
    void completed();
    // The source cannot be played; the player is stopped.
    void failed();
};

class AudioPlayerFactory {
public:
    virtual ~AudioPlayerFactory() = default;
    virtual std::unique_ptr<AudioPlayer> create() = 0;
};

std::unique_ptr<AudioPlayerFactory> createPlatformAudioPlayerFactory();
extern const Provider<AudioPlayerFactory> audioPlayerFactoryProvider;

// Stands in for the platform's player: every call is recorded; nothing moves
// on its own: tests move the position with advanceTo and end it with finish.
class RecordingAudioPlayer : public AudioPlayer {
    Q_OBJECT
public:
    using AudioPlayer::AudioPlayer;

    void setSource(const QString& source) override;
    void play(const QString& source, qint64 positionMs) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void seek(qint64 ms) override;
    std::optional<qint64> position() const override;
    State state() const override { return m_state; }

    // Playback has reached `ms` (reported as a position).
    void advanceTo(qint64 ms);
    // The player learnt the length.
    void reportDuration(qint64 ms);
    // The end of the file: completed.
    void finish();

    QString source() const { return m_source; }
    // "play <source> <ms>", "pause", "resume", "stop", "seek <ms>", "source <source>".
    QStringList calls() const { return m_calls; }

private:
    void setState(State state);

    QString m_source;
    State m_state = State::stopped;
    qint64 m_position = 0;
    QStringList m_calls;
};

class RecordingAudioPlayerFactory : public AudioPlayerFactory {
public:
    std::unique_ptr<AudioPlayer> create() override;
    // Every player handed out and not yet destroyed, newest last.
    QList<QPointer<RecordingAudioPlayer>> players;
    // How many are alive now, and the most that were alive at once.
    int alive() const;
    int made = 0;
    RecordingAudioPlayer* last() const;
};
