/*
 * Takes a voice message from the microphone to the chat. The recorder's levels feed the live
 * waveform, a finished recording moves the controller to Review, and there a player previews the
 * trimmed span until it is sent or dismissed. Recorder and send calls run as coroutines that turn
 * exceptions into plain outcomes. The start, stop and probe continuations look at the controller's
 * phase again, because the sheet may have closed while they waited. resetRecording clears the
 * shared state after a send, a dismissal, a close or a recording that is too short.
 */
#include "widgets/capture/voice_record_sheet.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/chat/chat_controller.h"
#include "core/net/api_client.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "l10n/text_pair.h"
#include "platform/audio_player.h"
#include "platform/audio_recorder.h"
#include "services/capture/capture_audio_trim.h"
#include "services/capture/voice_message_send.h"
#include "services/upload/upload_video_prepare.h"
#include "widgets/capture/media_trim_strip.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <exception>

Q_LOGGING_CATEGORY(lcVoiceSheet, "quillo.capture.voice_sheet")

namespace {
namespace VoiceSheetTexts {
const TextPair recordingVoice{"Recording voice message", "Hangüzenet felvétele"};
const TextPair dismiss{"Dismiss", "Elvetés"};
const TextPair replay{"Replay", "Lejátszás"};
const TextPair send{"Send", "Küldés"};
const TextPair record{"Record", "Felvétel"};
const TextPair stop{"Stop", "Leállítás"};
const TextPair keepPulling{"Keep pulling to record a voice message",
                           "Húzd tovább fel a hangüzenet felvételéhez"};
const TextPair permissionDenied{"Microphone permission denied", "Mikrofon engedély megtagadva"};
const TextPair couldNotStart{"Could not start recording", "Nem sikerült elindítani a felvételt"};
const TextPair couldNotFinish{"Could not finish recording", "Nem sikerült befejezni a felvételt"};
const TextPair tooShort{"Recording too short", "Túl rövid felvétel"};
const TextPair couldNotSend{"Could not send voice message",
                            "Nem sikerült elküldeni a hangüzenetet"};
}  // namespace VoiceSheetTexts

constexpr int kElapsedTickMs = 1000;
// With the count below, this gives the same row that downsampleWaveformBars returns for no levels,
// so the strip looks alike before a recording and after one without samples.
constexpr double kRestingBar = 0.15;
constexpr int kRestingBars = 56;

// Denied is kept apart from failed because each gets its own toast.
enum class VoiceStartOutcome { started, denied, failed };

// Asks for permission, then starts the recorder. The recorder comes as a QPointer because the
// sheet owns it and may be destroyed while this coroutine is suspended.
QCoro::Task<VoiceStartOutcome> startVoiceRecorder(QPointer<AudioRecorder> recorder, QString path) {
    try {
        if (!recorder) co_return VoiceStartOutcome::failed;
        auto asking = recorder->hasPermission();
        const bool allowed = co_await std::move(asking);
        if (!allowed) co_return VoiceStartOutcome::denied;
        // Checked again after the wait: the permission question can stay open for long, and the
        // pointer turns null if the sheet went away meanwhile.
        if (!recorder) co_return VoiceStartOutcome::failed;
        auto starting = recorder->start(path, AudioRecordConfig{});
        co_await std::move(starting);
        co_return VoiceStartOutcome::started;
    } catch (const std::exception& e) {
        qCWarning(lcVoiceSheet) << "VoiceRecordSheet start failed:" << e.what();
        co_return VoiceStartOutcome::failed;
    }
}

// A stop can succeed without a path; onStopped then keeps the path chosen when the recording
// started.
struct VoiceStopOutcome {
    bool ok = false;
    std::optional<QString> path;
};

QCoro::Task<VoiceStopOutcome> stopVoiceRecorder(QPointer<AudioRecorder> recorder) {
    try {
        if (!recorder) co_return VoiceStopOutcome{false, std::nullopt};
        auto stopping = recorder->stop();
        std::optional<QString> path = co_await std::move(stopping);
        co_return VoiceStopOutcome{true, std::move(path)};
    } catch (const std::exception& e) {
        qCWarning(lcVoiceSheet) << "VoiceRecordSheet stop failed:" << e.what();
        co_return VoiceStopOutcome{false, std::nullopt};
    }
}

// For stops whose result nobody needs: a failure is logged by stopVoiceRecorder and goes no
// further, so a closing sheet shows no toast for it.
QCoro::Task<void> stopVoiceRecorderQuietly(QPointer<AudioRecorder> recorder) {
    auto stopping = stopVoiceRecorder(std::move(recorder));
    co_await std::move(stopping);
}

// An exception is the one sign of failure here; a send that finishes without throwing counts as
// sent.
QCoro::Task<bool> voiceSendSucceeded(ApiClient* api, FamilyRef<ChatController> chat,
                                     VoiceSendRequest request, Clock* clock) {
    try {
        auto sending = sendVoiceMessage(*api, std::move(chat), std::move(request), clock);
        co_await std::move(sending);
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcVoiceSheet) << "VoiceRecordSheet send failed:" << e.what();
        co_return false;
    }
}

QVariantList voiceDoublesToVariant(const QList<double>& values) {
    QVariantList out;
    out.reserve(values.size());
    for (double v : values) out.append(v);
    return out;
}

}  // namespace

// Negative input counts as zero and there is no hours field: 65400 ms is 65 whole seconds and
// gives "1:05", 3600000 ms gives "60:00".
QString formatVoiceClock(qint64 ms) {
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

double voiceLevelFromDbfs(double dbfs) {
    // NaN needs its own case, since it fails the comparisons in std::clamp and would come out
    // unchanged.
    if (std::isnan(dbfs)) return 0.08;
    // Linear over 45 dB: -22.5 dBFS gives 0.5. The floor of 0.08 already holds from about -41.4
    // dBFS down, and anything above 0 dBFS gives 1.
    return std::clamp((dbfs + 45) / 45, 0.08, 1.0);
}

VoiceRecordSheetModel::VoiceRecordSheetModel(ProviderContainer& container,
                                             VoiceRecordPullController* controller,
                                             std::function<QString()> conversationId,
                                             std::function<std::optional<QString>()> replyToId,
                                             QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_clock(container.read(clockProvider).clock())
    , m_controller(controller)
    , m_conversationId(std::move(conversationId))
    , m_replyToId(std::move(replyToId))
    , m_reviewBars(kRestingBars, kRestingBar) {
    // Made with the sheet, unlike the player, and before the controller is connected:
    // onControllerChanged and resetRecording use it without a null check.
    m_recorder = container.read(audioRecorderFactoryProvider).create();
    connect(m_controller, &VoiceRecordPullController::changed, this,
            &VoiceRecordSheetModel::onControllerChanged);
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit textsChanged(); });
}

VoiceRecordSheetModel::~VoiceRecordSheetModel() {
    // Members are destroyed before the QObject base drops its connections, so a signal from the
    // recorder, ticker or player on its way out could still reach a half-destroyed model. The
    // links are cut or the source stopped first.
    disconnect(m_levelConnection);
    if (m_ticker) m_ticker->stop();
    if (m_player) m_player->disconnect(this);
    // The recorder goes with the sheet (its file is finished and left in place).
}

QVariantList VoiceRecordSheetModel::liveLevels() const {
    return voiceDoublesToVariant(m_liveLevels);
}

QVariantList VoiceRecordSheetModel::reviewBars() const {
    return voiceDoublesToVariant(m_reviewBars);
}

int VoiceRecordSheetModel::minDurationMs() const {
    // The least span the trim handles keep. It can't exceed the recording: 700 ms of audio gives
    // 700, 5000 ms gives 1000, and 1000 also serves while no length is known.
    return m_durationMs == 0 ? 1000 : int(std::min<qint64>(1000, m_durationMs));
}

QVariantMap VoiceRecordSheetModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("recordingVoice"), l10n.text(VoiceSheetTexts::recordingVoice)},
            {QStringLiteral("dismiss"), l10n.text(VoiceSheetTexts::dismiss)},
            {QStringLiteral("replay"), l10n.text(VoiceSheetTexts::replay)},
            {QStringLiteral("send"), l10n.text(VoiceSheetTexts::send)},
            {QStringLiteral("record"), l10n.text(VoiceSheetTexts::record)},
            {QStringLiteral("stop"), l10n.text(VoiceSheetTexts::stop)},
            {QStringLiteral("keepPulling"), l10n.text(VoiceSheetTexts::keepPulling)},
            {QStringLiteral("zero"), formatVoiceClock(0)}};
}

void VoiceRecordSheetModel::toast(const QString& text, int kind, bool top) {
    m_container.read(appToastProvider).show(text, AppToast::Kind(kind), top);
}

void VoiceRecordSheetModel::startRecording() {
    // The phase stays Open until the recorder runs, so m_starting is what turns away a second tap
    // during the permission question.
    if (m_controller->phase() != VoiceRecordPullController::Open || m_starting) return;
    m_starting = true;
    const QString path = uploadTempFilePath(QStringLiteral("voice"), QStringLiteral("wav"));
    auto starting = startVoiceRecorder(m_recorder.get(), path);
    QCoro::connect(std::move(starting), this, [this, path](VoiceStartOutcome outcome) {
        m_starting = false;
        const auto& l10n = m_container.read(appLocalizationsProvider);
        if (outcome == VoiceStartOutcome::denied) {
            toast(l10n.text(VoiceSheetTexts::permissionDenied), AppToast::Error);
        } else if (outcome == VoiceStartOutcome::failed) {
            toast(l10n.text(VoiceSheetTexts::couldNotStart), AppToast::Error);
        } else if (m_controller->phase() != VoiceRecordPullController::Open) {
            // Closed while the recorder started: nothing is kept.
            fireAndForget(stopVoiceRecorderQuietly(m_recorder.get()),
                          QStringLiteral("voice sheet stop after close"));
            QFile::remove(path);
        } else {
            // Drops the link of an earlier recording first; with two links each sample would be
            // added twice.
            disconnect(m_levelConnection);
            m_levelConnection = connect(m_recorder.get(), &AudioRecorder::level, this,
                                        &VoiceRecordSheetModel::onLevel);
            // A monotonic reading, so a change of the system clock can't distort the elapsed time
            // or the measured length.
            m_startedAtMs = m_clock.monotonicMs();
            m_elapsedMs = 0;
            m_recordedPath = path;
            m_liveLevels.clear();
            m_allLevels.clear();
            m_ticker = m_clock.createTimer();
            connect(m_ticker.get(), &AppTimer::timeout, this, [this] {
                // resetRecording clears the start mark, so a tick that comes after it changes
                // nothing.
                if (!m_startedAtMs) return;
                m_elapsedMs = m_clock.monotonicMs() - *m_startedAtMs;
                emit elapsedChanged();
            });
            m_ticker->start(kElapsedTickMs);
            emit levelsChanged();
            emit elapsedChanged();
            // The phase moves last, so whoever reacts to it finds the counters and level lists
            // already set for the new recording.
            m_controller->setPhase(VoiceRecordPullController::Recording);
        }
        emit settled();
    });
}

// Each sample goes into two lists: the full one becomes the review bars, the live one slides over
// the latest kLiveLevels, so the 55th sample pushes out the first. levelCount follows the full
// list and keeps growing after that.
void VoiceRecordSheetModel::onLevel(double dbfs) {
    const double level = voiceLevelFromDbfs(dbfs);
    m_allLevels.append(level);
    m_liveLevels.append(level);
    while (m_liveLevels.size() > kLiveLevels) m_liveLevels.removeFirst();
    emit levelsChanged();
}

void VoiceRecordSheetModel::stopRecording() {
    // The phase remains Recording until the recorder has finished, so m_stopping keeps a second
    // tap from stopping it twice.
    if (m_controller->phase() != VoiceRecordPullController::Recording || m_stopping) return;
    m_stopping = true;
    auto stopping = stopVoiceRecorder(m_recorder.get());
    QCoro::connect(std::move(stopping), this, [this](VoiceStopOutcome outcome) {
        m_stopping = false;
        onStopped(outcome.ok, std::move(outcome.path));
        emit settled();
    });
}

void VoiceRecordSheetModel::onStopped(bool ok, std::optional<QString> path) {
    disconnect(m_levelConnection);
    if (m_ticker) m_ticker->stop();
    const auto& l10n = m_container.read(appLocalizationsProvider);
    if (!ok) {
        toast(l10n.text(VoiceSheetTexts::couldNotFinish), AppToast::Error);
        return;
    }
    // The sheet may have been closed while the stop was pending. Its recording is discarded then,
    // and going on would bring it back into review.
    if (m_controller->phase() != VoiceRecordPullController::Recording) return;
    const qint64 measured = m_startedAtMs ? m_clock.monotonicMs() - *m_startedAtMs : 0;
    if (path && !path->isEmpty()) m_recordedPath = *path;
    // The limit itself is too short: 500 ms is discarded, 501 ms is kept.
    if (measured <= kTooShortMs) {
        // Reset comes before the close, so that onControllerChanged finds the path and start mark
        // already cleared when the phase turns Closed.
        resetRecording(true);
        m_controller->snapClose();
        toast(l10n.text(VoiceSheetTexts::tooShort), AppToast::Message);
        return;
    }
    m_durationMs = measured;
    // Review opens at once with the measured length, which also contains the time the stop took;
    // the probe corrects it from the file later.
    if (!m_recordedPath.isEmpty()) probeInBackground(m_recordedPath, measured);
    m_trimStartMs = 0;
    m_trimEndMs = m_durationMs;
    m_playheadMs = 0;
    m_reviewBars = downsampleWaveformBars(m_allLevels);
    emit reviewChanged();
    emit playheadChanged();
    m_controller->setPhase(VoiceRecordPullController::Review);
}

void VoiceRecordSheetModel::probeInBackground(QString path, qint64 measuredMs) {
    const int generation = m_generation;
    auto probing = probeAudioDurationMs(std::move(path));
    QCoro::connect(std::move(probing), this,
                   [this, generation, measuredMs](std::optional<qint64> probed) {
                       // Two checks, as the phase alone is not enough: after a reset a newer
                       // recording may already be in Review, and only the generation tells them
                       // apart.
                       if (generation != m_generation ||
                           m_controller->phase() != VoiceRecordPullController::Review)
                           return;
                       // A probe without a result falls back to the measured length, so nothing
                       // changes below.
                       const qint64 value = probed.value_or(measuredMs);
                       if (value != m_durationMs) {
                           m_durationMs = value;
                           m_trimEndMs = value;
                           emit reviewChanged();
                       }
                       emit settled();
                   });
}

AudioPlayer& VoiceRecordSheetModel::player() {
    if (!m_player) {
        // Made on the first replay or seek, not with the sheet: most chats
        // never record, and each player holds a media pipeline.
        m_player = m_container.read(audioPlayerFactoryProvider).create();
        connect(m_player.get(), &AudioPlayer::stateChanged, this, [this](AudioPlayer::State s) {
            const bool playing = s == AudioPlayer::State::playing;
            // Paused, stopped and completed are all just "not playing" here, so a move between
            // them emits nothing.
            if (playing == m_previewPlaying) return;
            m_previewPlaying = playing;
            emit previewChanged();
        });
        connect(m_player.get(), &AudioPlayer::positionChanged, this,
                &VoiceRecordSheetModel::onPreviewPosition);
    }
    return *m_player;
}

void VoiceRecordSheetModel::setPlayhead(qint64 ms) {
    if (ms == m_playheadMs) return;
    m_playheadMs = ms;
    emit playheadChanged();
}

void VoiceRecordSheetModel::onPreviewPosition(qint64 ms) {
    if (m_controller->phase() != VoiceRecordPullController::Review) return;
    // Moves smaller than 48 ms are skipped to spare the view needless updates; larger ones are
    // held within the kept span.
    if (std::abs(ms - m_playheadMs) >= kPlayheadStepMs)
        setPlayhead(std::clamp(ms, m_trimStartMs, m_trimEndMs));
    // Acts a little early, so the sound doesn't run into the part cut off: with the end at 5000 ms
    // it triggers from 4920 ms.
    if (m_previewPlaying && ms >= m_trimEndMs - kLoopGuardMs) loopPreview();
}

// Playback does not go on by itself: the preview pauses at the kept start and waits there for the
// next togglePreview.
void VoiceRecordSheetModel::loopPreview() {
    player().pause();
    player().seek(m_trimStartMs);
    // The flag may already be false if pause reported its new state at once; the check avoids a
    // second signal.
    if (m_previewPlaying) {
        m_previewPlaying = false;
        emit previewChanged();
    }
    setPlayhead(m_trimStartMs);
}

void VoiceRecordSheetModel::togglePreview() {
    // Without a file on disk there is nothing to play, and a running send locks the preview.
    if (m_recordedPath.isEmpty() || !QFileInfo(m_recordedPath).isFile() || m_sending) return;
    AudioPlayer& p = player();
    if (m_previewPlaying) {
        p.pause();
        return;
    }
    if (p.state() == AudioPlayer::State::paused) {
        const qint64 pos = p.position().value_or(m_trimStartMs);
        // Resumes where it paused unless that lies outside the kept span or within 50 ms of its
        // end. With 1000 to 5000 kept, 3000 resumes, while 4950 or 800 starts again from 1000.
        if (pos < m_trimStartMs || pos >= m_trimEndMs - kReplayEndGuardMs) {
            p.seek(m_trimStartMs);
            setPlayhead(m_trimStartMs);
        }
        p.resume();
        return;
    }
    setPlayhead(m_trimStartMs);
    p.stop();
    p.play(m_recordedPath, m_trimStartMs);
}

void VoiceRecordSheetModel::seekPreview(int ms) {
    if (m_sending) return;
    // A target outside the kept span lands on its nearer edge: with 1000 to 4000 kept, 5000
    // becomes 4000.
    const qint64 target = std::clamp<qint64>(ms, m_trimStartMs, m_trimEndMs);
    setPlayhead(target);
    // Uses m_player directly, since player() would create one just to move the playhead.
    if (!m_player) return;
    const auto state = m_player->state();
    // A stopped or completed player is left alone; togglePreview starts it afresh with play.
    if (state != AudioPlayer::State::stopped && state != AudioPlayer::State::completed)
        m_player->seek(target);
    if (m_previewPlaying) {
        m_player->pause();
        m_previewPlaying = false;
        emit previewChanged();
    }
}

void VoiceRecordSheetModel::trimChanged(int start, int end) {
    if (m_sending) return;
    m_trimStartMs = start;
    m_trimEndMs = end;
    emit reviewChanged();
    // std::clamp needs a lower bound no greater than the upper one. The max guarantees that even
    // for crossed handles: start 3000 and end 2000 give 3000 for both.
    setPlayhead(std::clamp(m_playheadMs, m_trimStartMs, std::max(m_trimStartMs, m_trimEndMs)));
    if (!m_player) return;
    const auto state = m_player->state();
    // A loaded preview goes to the new start, so the next replay begins with the kept part.
    if (state != AudioPlayer::State::stopped && state != AudioPlayer::State::completed)
        m_player->seek(m_trimStartMs);
    if (m_previewPlaying) {
        m_player->pause();
        m_previewPlaying = false;
        emit previewChanged();
    }
}

void VoiceRecordSheetModel::send() {
    if (m_recordedPath.isEmpty() || m_sending) return;
    // Until the send ends this turns away another send, a dismissal, and every preview, seek or
    // trim call.
    m_sending = true;
    emit sendingChanged();
    if (m_player && m_previewPlaying) m_player->pause();
    // The range and the pending reply are taken now, and the file is not cut here: the request
    // carries the trim range and full length along with the path.
    VoiceSendRequest request{m_recordedPath,
                             AudioTrimRange{m_trimStartMs, m_trimEndMs, m_durationMs},
                             m_replyToId ? m_replyToId() : std::nullopt};
    auto chat = m_container.acquire(chatProvider, m_conversationId());
    Clock* clock = &m_clock;
    auto sending = voiceSendSucceeded(&m_container.read(apiProvider), std::move(chat),
                                      std::move(request), clock);
    QCoro::connect(std::move(sending), this, [this](bool sent) {
        if (sent) {
            // The one reset that leaves the file on disk. It clears the path before the close, so
            // onControllerChanged has no path left to delete.
            resetRecording(false);
            m_controller->snapClose();
        } else {
            // After a failure the recording and its trim stay as they are, so the user can send
            // again.
            toast(m_container.read(appLocalizationsProvider).text(VoiceSheetTexts::couldNotSend),
                  AppToast::Error, true);
        }
        m_sending = false;
        emit sendingChanged();
        emit settled();
    });
}

void VoiceRecordSheetModel::dismiss() {
    if (m_sending) return;
    resetRecording(true);
    m_controller->snapClose();
}

void VoiceRecordSheetModel::onControllerChanged() {
    // Closed can be signalled with nothing recorded, or again after a reset; the conditions spare
    // those cases another round of clearing and signals.
    if (m_controller->phase() == VoiceRecordPullController::Closed &&
        (!m_recordedPath.isEmpty() || m_recorder->isRecording() || m_startedAtMs))
        resetRecording(true);
}

// Returns the model to its state before a recording but leaves the phase alone; callers close the
// sheet themselves where it is still open.
void VoiceRecordSheetModel::resetRecording(bool deleteFile) {
    // Raised first, so a probe still running for this recording is dropped when it reports.
    ++m_generation;
    disconnect(m_levelConnection);
    if (m_ticker) m_ticker->stop();
    if (m_recorder->isRecording())
        fireAndForget(stopVoiceRecorderQuietly(m_recorder.get()),
                      QStringLiteral("voice sheet reset"));
    // The player stops before the file it may be playing is removed, and the path is cleared only
    // after the removal has used it.
    if (m_player) m_player->stop();
    if (deleteFile && !m_recordedPath.isEmpty()) QFile::remove(m_recordedPath);
    m_recordedPath.clear();
    m_startedAtMs.reset();
    m_elapsedMs = 0;
    m_liveLevels.clear();
    m_allLevels.clear();
    m_reviewBars = QList<double>(kRestingBars, kRestingBar);
    m_durationMs = m_trimStartMs = m_trimEndMs = m_playheadMs = 0;
    m_previewPlaying = false;
    // Sent without comparing old and new values, since nearly everything the view shows has been
    // cleared.
    emit levelsChanged();
    emit elapsedChanged();
    emit reviewChanged();
    emit playheadChanged();
    emit previewChanged();
}
