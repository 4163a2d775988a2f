/*
 * Drives one audio player from the bubble's inputs. A first play, a seek before loading and
 * auto-play all pass through withSource, which resolves the media to a path or address and keeps
 * it for later calls. The player's signals write the state, position and duration from which the
 * progress and time text are computed. setChat has to come before playback, since the container it
 * brings supplies the API client and the player factory. At the end of a message the next one's id
 * goes into the auto-play controller, and the object holding that id starts itself.
 */
#include "widgets/capture/audio_message_player.h"

#include "core/capture/voice_auto_play.h"
#include "core/chat/chat_controller.h"
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "platform/audio_player.h"
#include "screens/chat/chat_message_list_model.h"
#include "widgets/capture/voice_record_sheet.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <exception>

Q_LOGGING_CATEGORY(lcVoicePlayer, "quillo.capture.voice_player")

namespace {

// The cached file of the media, else a signed address to stream; none only
// when the message has no media.
QCoro::Task<std::optional<QString>> voiceSourceFor(ApiClient* api, QString url) {
    if (url.isEmpty()) co_return std::nullopt;
    try {
        auto fetching = MediaCache::instance().getFile(api, url);
        QString path = co_await std::move(fetching);
        co_return path;
    } catch (const std::exception& e) {
        qCInfo(lcVoicePlayer) << "VoiceMessagePlayer cache failed, streaming:" << e.what();
    }
    auto signing = api->signedMediaUrl(url);
    QString signedUrl = co_await std::move(signing);
    co_return signedUrl;
}

}  // namespace

VoiceMessagePlayer::VoiceMessagePlayer(QObject* parent) : QObject(parent) {}

VoiceMessagePlayer::~VoiceMessagePlayer() {
    // m_player is declared before m_state and m_position and is therefore destroyed after them;
    // disconnecting first keeps a signal from its teardown from reaching them.
    if (m_player) m_player->disconnect(this);
}

void VoiceMessagePlayer::setChat(ChatMessageListModel* chat) {
    if (chat == m_chat) return;
    m_chat = chat;
    attach();
    emit inputsChanged();
}

void VoiceMessagePlayer::setMessageId(const QString& id) {
    if (id == m_messageId) return;
    m_messageId = id;
    emit inputsChanged();
}

void VoiceMessagePlayer::setMediaUrl(const QString& url) {
    if (url == m_mediaUrl) return;
    m_mediaUrl = url;
    emit inputsChanged();
}

void VoiceMessagePlayer::setKnownDurationMs(double ms) {
    // Only until the player reports the real length.
    if (m_loaded || ms <= 0 || m_duration == qint64(ms)) return;
    m_duration = qint64(ms);
    emit inputsChanged();
    // The length also feeds progress and timeText, which are notified through stateChanged.
    emit stateChanged();
}

// The old controller is disconnected first, or this object would go on reacting to it. Without a
// chat both pointers become null, and toggle and seekToRatio return early.
void VoiceMessagePlayer::attach() {
    if (m_autoPlay) m_autoPlay->disconnect(this);
    m_container = m_chat ? &m_chat->container() : nullptr;
    m_autoPlay = m_container ? &m_container->read(voiceAutoPlayProvider) : nullptr;
    if (m_autoPlay)
        connect(m_autoPlay, &VoiceAutoPlayController::changed, this,
                &VoiceMessagePlayer::onAutoPlay);
}

double VoiceMessagePlayer::progress() const {
    const qint64 duration = m_duration.value_or(0);
    // An unknown length gives 0 and avoids a division by zero. The clamp below covers a position
    // past the stated length: 5200 of 5000 ms gives 1.
    if (duration < 1) return 0;
    return std::clamp(double(m_position) / double(duration), 0.0, 1.0);
}

QString VoiceMessagePlayer::timeText() const {
    return formatVoiceClock(playing() ? m_position : m_duration.value_or(0));
}

// Created on the first call, which needs m_container to be set.
AudioPlayer& VoiceMessagePlayer::player() {
    if (!m_player) {
        m_player = m_container->read(audioPlayerFactoryProvider).create();
        connect(m_player.get(), &AudioPlayer::stateChanged, this, [this](AudioPlayer::State s) {
            // The cast goes by number, so PlayState must keep the same order of values as
            // AudioPlayer::State.
            m_state = PlayState(int(s));
            emit stateChanged();
        });
        connect(m_player.get(), &AudioPlayer::positionChanged, this, [this](qint64 ms) {
            m_position = ms;
            emit stateChanged();
        });
        connect(m_player.get(), &AudioPlayer::durationChanged, this, [this](qint64 ms) {
            // A report of zero or less must not overwrite the length the message carried.
            if (ms <= 0) return;
            m_duration = ms;
            emit stateChanged();
        });
        connect(m_player.get(), &AudioPlayer::completed, this, &VoiceMessagePlayer::onComplete);
    }
    return *m_player;
}

// With a kept source the callback runs before this returns, otherwise once resolving ends. A call
// made while resolving is dropped, so two quick taps start one playback.
void VoiceMessagePlayer::withSource(std::function<void(const QString&)> then) {
    if (m_source) {
        then(*m_source);
        return;
    }
    if (!m_container || m_mediaUrl.isEmpty() || m_resolving) return;
    m_resolving = true;
    auto resolving = voiceSourceFor(&m_container->read(apiProvider), m_mediaUrl);
    // With this as the context, the callback is not run if the bubble is destroyed during the
    // fetch.
    QCoro::connect(std::move(resolving), this,
                   [this, then = std::move(then)](std::optional<QString> source) {
                       m_resolving = false;
                       // Nothing is stored here, so a later tap can try again.
                       if (!source) return;
                       m_source = source;
                       then(*source);
                       emit sourceReady();
                   });
}

void VoiceMessagePlayer::toggle() {
    if (!playable() || !m_container) return;
    if (m_state == PlayState::playing) {
        player().pause();
        return;
    }
    if (m_state == PlayState::paused) {
        player().resume();
        return;
    }
    withSource([this](const QString& source) {
        // The position is read when the source arrives, not at the tap. A seek made during the
        // fetch therefore still counts, although its own callback was dropped.
        player().play(source, m_position);
        m_loaded = true;
        emit stateChanged();
    });
}

void VoiceMessagePlayer::seekToRatio(double ratio) {
    const qint64 duration = m_duration.value_or(0);
    if (duration <= 0 || !playable() || !m_container) return;
    // A ratio of 0.25 in a 60000 ms message gives 15000; ratios outside 0 to 1 land on the ends.
    const qint64 target = std::clamp<qint64>(
        std::llround(double(duration) * std::clamp(ratio, 0.0, 1.0)), 0, duration);
    auto seekNow = [this, target](const QString& source) {
        if (!m_loaded) {
            player().setSource(source);
            m_loaded = true;
        }
        player().seek(target);
        m_position = target;
        emit stateChanged();
    };
    if (m_loaded) {
        // m_loaded is set only in callbacks that run after m_source was stored, so the dereference
        // holds.
        seekNow(*m_source);
        return;
    }
    // The position shows at once; the player gets it once the file is known.
    m_position = target;
    emit stateChanged();
    withSource(seekNow);
}

std::optional<QString> VoiceMessagePlayer::nextVoiceMessageId() const {
    if (!m_chat) return std::nullopt;
    const QList<Message>& messages = m_chat->controller().state().messages;
    const auto it = std::find_if(messages.cbegin(), messages.cend(),
                                 [this](const Message& m) { return m.id == m_messageId; });
    if (it == messages.cend() || it == messages.cbegin()) return std::nullopt;
    // The list runs from newest to oldest, so the newer neighbour is one index lower: in c, b, a
    // the message after b is c. The check for cbegin above keeps this step inside the list.
    const Message& next = *(it - 1);
    if (next.type != QStringLiteral("audio") || next.deleted || !next.media) return std::nullopt;
    return next.id;
}

void VoiceMessagePlayer::onComplete() {
    if (!m_autoPlay) return;
    const auto next = nextVoiceMessageId();
    if (next)
        m_autoPlay->setState(next);
    else
        m_autoPlay->clear(m_messageId);
}

// Runs on each change of the controller; only a matching id acts, and a message already playing is
// not restarted.
void VoiceMessagePlayer::onAutoPlay() {
    if (m_autoPlay->state() == m_messageId && m_state != PlayState::playing && playable())
        playFromStart();
}

void VoiceMessagePlayer::playFromStart() {
    withSource([this](const QString& source) {
        // Stopping first makes a paused message start over instead of resuming; the position is
        // reset afterwards so that a value reported during the stop does not remain.
        player().stop();
        m_position = 0;
        emit stateChanged();
        player().play(source, 0);
        m_loaded = true;
    });
}
