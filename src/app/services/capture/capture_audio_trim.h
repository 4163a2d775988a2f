#pragma once
// Getting a recorded voice message ready to send: the kept span cut out, the
// file turned into AAC in M4A where it is not one yet, the name it is uploaded
// under and its measured length. None of these fails towards the caller: on any
// ffmpeg failure the input comes back (none, for the probe), so the caller can
// tell a cut that did not happen by getting its own path back. Outputs go to
// the client's private temporary folder; the caller deletes what it no longer
// needs.

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

struct AudioTrimRange {
    qint64 startMs = 0;
    qint64 endMs = 0;
    qint64 totalMs = 0;
};

// Whether the span keeps the whole recording (its end may fall up to 50 ms
// short), so that nothing is cut.
bool audioTrimKeepsWholeFile(const AudioTrimRange& range);

// The kept span as "trim_voice_<ms>.m4a": the streams copied, else re-encoded
// to AAC; the input path when the span keeps the whole file or both fail.
QCoro::Task<QString> trimAudioFile(QString inputPath, AudioTrimRange range);

// An M4A file as it is; anything else converted to 128 kbit/s AAC as
// "voice_upload_<ms>.m4a", or the input path when that fails.
QCoro::Task<QString> prepareVoiceMessageUploadPath(QString path);

// "voice-message.wav" for a WAV file, else "voice-message.m4a".
QString voiceMessageUploadFileName(const QString& path);

// The file's length in whole milliseconds (halves away from zero); none when
// ffprobe gives no readable duration.
QCoro::Task<std::optional<qint64>> probeAudioDurationMs(QString path);
