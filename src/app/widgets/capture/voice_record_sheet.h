#pragma once
// The voice sheet between a conversation's messages and its composer
// (VoiceRecordSheet.qml): open, record with a live waveform, review with the
// trim strip and a preview, send. Its height and phase belong to the pull
// controller the chat screen owns; the sheet moves the phase through
// recording and review and takes every close as a discard of the recording.
// The chat screen gives it the conversation and the pending reply as they
// stand at the moment of sending.

#include "core/base/providers.h"
#include "core/capture/voice_record_pull_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class AppTimer;
class AudioPlayer;
class AudioRecorder;
class Clock;

// "M:SS": whole minutes, then the seconds within the minute; fractions dropped.
QString formatVoiceClock(qint64 ms);
// A level sample in dBFS as a bar height: -45 dBFS and below 0.08, 0 dBFS 1.
double voiceLevelFromDbfs(double dbfs);

class VoiceRecordSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen")
    Q_PROPERTY(VoiceRecordPullController* controller READ controller CONSTANT)
    Q_PROPERTY(QVariantList liveLevels READ liveLevels NOTIFY levelsChanged)
    Q_PROPERTY(int levelCount READ levelCount NOTIFY levelsChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedChanged)
    Q_PROPERTY(QVariantList reviewBars READ reviewBars NOTIFY reviewChanged)
    Q_PROPERTY(int durationMs READ durationMs NOTIFY reviewChanged)
    Q_PROPERTY(int trimStartMs READ trimStartMs NOTIFY reviewChanged)
    Q_PROPERTY(int trimEndMs READ trimEndMs NOTIFY reviewChanged)
    Q_PROPERTY(int minDurationMs READ minDurationMs NOTIFY reviewChanged)
    Q_PROPERTY(int playheadMs READ playheadMs NOTIFY playheadChanged)
    Q_PROPERTY(QString keptText READ keptText NOTIFY reviewChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(bool previewPlaying READ previewPlaying NOTIFY previewChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

public:
    static constexpr int kLiveLevels = 54;
    static constexpr qint64 kTooShortMs = 500;
    static constexpr qint64 kPlayheadStepMs = 48;
    static constexpr qint64 kLoopGuardMs = 80;
    static constexpr qint64 kReplayEndGuardMs = 50;

    // `conversationId` and `replyToId` are asked when a send starts.
    VoiceRecordSheetModel(ProviderContainer& container, VoiceRecordPullController* controller,
                          std::function<QString()> conversationId,
                          std::function<std::optional<QString>()> replyToId,
                          QObject* parent = nullptr);
    ~VoiceRecordSheetModel() override;

    VoiceRecordPullController* controller() const { return m_controller; }
    QVariantList liveLevels() const;
    int levelCount() const { return int(m_allLevels.size()); }
    const QList<double>& allLevels() const { return m_allLevels; }
    QString elapsedText() const { return formatVoiceClock(m_elapsedMs); }
    QVariantList reviewBars() const;
    int durationMs() const { return int(m_durationMs); }
    int trimStartMs() const { return int(m_trimStartMs); }
    int trimEndMs() const { return int(m_trimEndMs); }
    int minDurationMs() const;
    int playheadMs() const { return int(m_playheadMs); }
    QString keptText() const { return formatVoiceClock(m_trimEndMs - m_trimStartMs); }
    bool sending() const { return m_sending; }
    bool previewPlaying() const { return m_previewPlaying; }
    QVariantMap texts() const;
    QString recordedPath() const { return m_recordedPath; }
    AudioPlayer* previewPlayer() const { return m_player.get(); }
    AudioRecorder* recorder() const { return m_recorder.get(); }

    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void stopRecording();
    Q_INVOKABLE void togglePreview();
    Q_INVOKABLE void seekPreview(int ms);
    Q_INVOKABLE void trimChanged(int start, int end);
    Q_INVOKABLE void send();
    Q_INVOKABLE void dismiss();

signals:
    void levelsChanged();
    void elapsedChanged();
    void reviewChanged();
    void playheadChanged();
    void sendingChanged();
    void previewChanged();
    void textsChanged();
    // A start, stop, probe or send has ended (tests wait for these).
    void settled();

private:
    void onControllerChanged();
    void onLevel(double dbfs);
    void onStopped(bool ok, std::optional<QString> path);
    void onPreviewPosition(qint64 ms);
    void loopPreview();
    void probeInBackground(QString path, qint64 measuredMs);
    void resetRecording(bool deleteFile);
    AudioPlayer& player();
    void setPlayhead(qint64 ms);
    void toast(const QString& text, int kind, bool top = false);

    ProviderContainer& m_container;
    Clock& m_clock;
    VoiceRecordPullController* m_controller;
    std::function<QString()> m_conversationId;
    std::function<std::optional<QString>()> m_replyToId;
    std::unique_ptr<AudioRecorder> m_recorder;
    std::unique_ptr<AudioPlayer> m_player;
    std::unique_ptr<AppTimer> m_ticker;
    QMetaObject::Connection m_levelConnection;
    QString m_recordedPath;
    std::optional<qint64> m_startedAtMs;
    qint64 m_elapsedMs = 0;
    QList<double> m_liveLevels;
    QList<double> m_allLevels;
    QList<double> m_reviewBars;
    qint64 m_durationMs = 0;
    qint64 m_trimStartMs = 0;
    qint64 m_trimEndMs = 0;
    qint64 m_playheadMs = 0;
    bool m_sending = false;
    bool m_previewPlaying = false;
    bool m_starting = false;
    bool m_stopping = false;
    // Grows with every reset, so a late probe of an earlier recording is dropped.
    int m_generation = 0;
};
