#pragma once
// What the voice tests share: WAV files that ffmpeg makes from a sine source,
// ffprobe's view of a file, and a voice sheet over a fake microphone and a
// recording player in a client's container.

#include "core/capture/voice_record_pull_controller.h"
#include "core/shell/toasts.h"
#include "platform/audio_player.h"
#include "platform/audio_recorder.h"
#include "widgets/capture/voice_record_sheet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// A mono 16-bit 44.1 kHz sine of `ms` milliseconds.
inline QString makeVoiceWav(const QString& path, int ms) {
    QProcess ffmpeg;
    ffmpeg.start(
        "ffmpeg",
        {"-v", "error", "-y", "-f", "lavfi", "-i",
         QString("sine=frequency=330:sample_rate=44100:duration=%1").arg(double(ms) / 1000.0),
         "-ac", "1", "-c:a", "pcm_s16le", "file:" + path});
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    return path;
}

// The first stream's codec_name, and the format's duration in ms.
struct VoiceProbe {
    QString codec;
    qint64 durationMs = -1;
};
inline VoiceProbe probeVoiceFile(const QString& path) {
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-print_format", "json", "-show_streams",
                              "-show_format", "file:" + path});
    EXPECT_TRUE(ffprobe.waitForFinished(60000));
    const QJsonObject root = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    VoiceProbe probe;
    const QJsonArray streams = root.value("streams").toArray();
    if (!streams.isEmpty()) probe.codec = streams.first().toObject().value("codec_name").toString();
    const QString duration = root.value("format").toObject().value("duration").toString();
    if (!duration.isEmpty()) probe.durationMs = qRound64(duration.toDouble() * 1000);
    return probe;
}

// The sheet of one conversation in `container`, with fakes put in for the
// microphone (the WAV `fixture` and a rising list of levels) and the player.
struct VoiceSheetHarness {
    VoiceSheetHarness(ProviderContainer& container, Clock& clock, const QString& fixture,
                      QString conversationId)
        : conversation(std::move(conversationId)) {
        recorders = &static_cast<FakeAudioRecorderFactory&>(container.overrideWith(
            audioRecorderFactoryProvider,
            std::unique_ptr<AudioRecorderFactory>(std::make_unique<FakeAudioRecorderFactory>(
                clock, fixture, QList<double>{-50, -30, -12, -3, 0}))));
        players = &static_cast<RecordingAudioPlayerFactory&>(container.overrideWith(
            audioPlayerFactoryProvider,
            std::unique_ptr<AudioPlayerFactory>(std::make_unique<RecordingAudioPlayerFactory>())));
        pull = std::make_unique<VoiceRecordPullController>(clock);
        m_container = &container;
        remakeSheet();
        toast = &container.read(appToastProvider);
    }
    // A fresh sheet (and recorder, made with it) on the same controller.
    void remakeSheet() {
        sheet.reset();
        sheet = std::make_unique<VoiceRecordSheetModel>(
            *m_container, pull.get(), [this] { return conversation; }, [this] { return replyTo; });
    }
    ~VoiceSheetHarness() {
        sheet.reset();
        pull->dispose();
    }

    VoiceRecordPullController::Phase phase() const { return pull->phase(); }

    QString conversation;
    std::optional<QString> replyTo;
    FakeAudioRecorderFactory* recorders = nullptr;
    RecordingAudioPlayerFactory* players = nullptr;
    std::unique_ptr<VoiceRecordPullController> pull;
    std::unique_ptr<VoiceRecordSheetModel> sheet;
    AppToast* toast = nullptr;

private:
    ProviderContainer* m_container = nullptr;
};
