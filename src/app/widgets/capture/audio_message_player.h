#pragma once
// The player inside a voice message's bubble (AudioMessage.qml): play and
// pause, seek by a tap on the bars, the time, and the hand-over to the next
// newer voice message when one ends. The audio player and the file are made
// and fetched only on the first play, seek or auto-play, never when the
// bubble is first shown; both go with the bubble. The file comes from the
// media cache, else it is streamed from a signed address.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AudioPlayer;
class ChatMessageListModel;
class VoiceAutoPlayController;

class VoiceMessagePlayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The bubble's list model (its `chat` role): the way to the app's services.
    Q_PROPERTY(ChatMessageListModel* chat READ chat WRITE setChat NOTIFY inputsChanged)
    Q_PROPERTY(QString messageId READ messageId WRITE setMessageId NOTIFY inputsChanged)
    Q_PROPERTY(QString mediaUrl READ mediaUrl WRITE setMediaUrl NOTIFY inputsChanged)
    // The length the message carries, 0 when unknown.
    Q_PROPERTY(
        double knownDurationMs READ knownDurationMs WRITE setKnownDurationMs NOTIFY inputsChanged)
    Q_PROPERTY(bool playable READ playable NOTIFY inputsChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)

public:
    enum class PlayState { stopped, playing, paused, completed };

    explicit VoiceMessagePlayer(QObject* parent = nullptr);
    ~VoiceMessagePlayer() override;

    ChatMessageListModel* chat() const { return m_chat; }
    void setChat(ChatMessageListModel* chat);
    QString messageId() const { return m_messageId; }
    void setMessageId(const QString& id);
    QString mediaUrl() const { return m_mediaUrl; }
    void setMediaUrl(const QString& url);
    double knownDurationMs() const { return double(m_duration.value_or(0)); }
    void setKnownDurationMs(double ms);

    // A message without media cannot play: its button is disabled.
    bool playable() const { return !m_mediaUrl.isEmpty(); }
    bool playing() const { return m_state == PlayState::playing; }
    double progress() const;
    QString timeText() const;
    bool loaded() const { return m_loaded; }
    qint64 positionMs() const { return m_position; }
    std::optional<QString> source() const { return m_source; }
    AudioPlayer* audioPlayer() const { return m_player.get(); }

    Q_INVOKABLE void toggle();
    Q_INVOKABLE void seekToRatio(double ratio);

    // The next newer message of the conversation when it is a playable voice
    // message; none for the newest, a missing one or any other kind next.
    std::optional<QString> nextVoiceMessageId() const;

signals:
    void inputsChanged();
    void stateChanged();
    // A source was resolved and handed to the player (tests wait for it).
    void sourceReady();

private:
    void attach();
    AudioPlayer& player();
    QCoro::Task<std::optional<QString>> resolveSource();
    void withSource(std::function<void(const QString&)> then);
    void onAutoPlay();
    void onComplete();
    void playFromStart();

    QPointer<ChatMessageListModel> m_chat;
    ProviderContainer* m_container = nullptr;
    VoiceAutoPlayController* m_autoPlay = nullptr;
    QString m_messageId;
    QString m_mediaUrl;
    std::unique_ptr<AudioPlayer> m_player;
    PlayState m_state = PlayState::stopped;
    qint64 m_position = 0;
    std::optional<qint64> m_duration;
    bool m_loaded = false;
    bool m_resolving = false;
    std::optional<QString> m_source;
};
