/*
 * Gives the app its player factory and implements the recording player with its factory. The
 * playback commands append a line to the call log, and state changes pass through setState, which
 * signals only real ones. The factory gives each player away and keeps a guarded pointer, so its
 * queries count only players still alive.
 */
#include "platform/audio_player.h"

const Provider<AudioPlayerFactory> audioPlayerFactoryProvider{
    [](ProviderContainer&) { return createPlatformAudioPlayerFactory(); }};

void RecordingAudioPlayer::setSource(const QString& source) {
    m_source = source;
    m_calls.append(QStringLiteral("source ") + source);
}

void RecordingAudioPlayer::play(const QString& source, qint64 positionMs) {
    m_source = source;
    m_position = positionMs;
    m_calls.append(QStringLiteral("play %1 %2").arg(source).arg(positionMs));
    setState(State::playing);
    emit positionChanged(m_position);
}

void RecordingAudioPlayer::pause() {
    m_calls.append(QStringLiteral("pause"));
    // Takes effect only while playing, but the call is logged either way.
    if (m_state == State::playing) setState(State::paused);
}

void RecordingAudioPlayer::resume() {
    m_calls.append(QStringLiteral("resume"));
    if (m_state == State::paused) setState(State::playing);
}

void RecordingAudioPlayer::stop() {
    m_calls.append(QStringLiteral("stop"));
    setState(State::stopped);
}

void RecordingAudioPlayer::seek(qint64 ms) {
    m_calls.append(QStringLiteral("seek %1").arg(ms));
    m_position = ms;
    emit positionChanged(ms);
}

std::optional<qint64> RecordingAudioPlayer::position() const {
    // An empty source counts as none, so even after a seek there is no position.
    if (m_source.isEmpty()) return std::nullopt;
    return m_position;
}

void RecordingAudioPlayer::advanceTo(qint64 ms) {
    m_position = ms;
    emit positionChanged(ms);
}

void RecordingAudioPlayer::reportDuration(qint64 ms) {
    emit durationChanged(ms);
}

void RecordingAudioPlayer::finish() {
    setState(State::completed);
    emit completed();
}

void RecordingAudioPlayer::setState(State state) {
    // A second play while playing therefore emits positionChanged but no stateChanged.
    if (state == m_state) return;
    m_state = state;
    emit stateChanged(state);
}

std::unique_ptr<AudioPlayer> RecordingAudioPlayerFactory::create() {
    auto player = std::make_unique<RecordingAudioPlayer>();
    // Ownership leaves with the return; this QPointer turns null once the player is destroyed.
    players.append(player.get());
    ++made;
    return player;
}

int RecordingAudioPlayerFactory::alive() const {
    int n = 0;
    for (const auto& p : players)
        if (p) ++n;
    return n;
}

// Searches backwards past destroyed players, so it gives the newest survivor, or null.
RecordingAudioPlayer* RecordingAudioPlayerFactory::last() const {
    for (auto it = players.crbegin(); it != players.crend(); ++it)
        if (*it) return it->data();
    return nullptr;
}
