/*
 * Gets recorded audio ready to send: cuts it to a chosen range, converts it to M4A, picks the
 * upload's file name and reads its duration. The work is done by awaited ffmpeg and ffprobe runs,
 * and failures end in a fallback value instead of an exception. The cut and the conversion may
 * return the input path itself, so a caller must compare paths before deleting the result as a
 * temporary file.
 */
#include "services/capture/capture_audio_trim.h"

#include "services/capture/capture_video_normalize.h"
#include "services/media/ffmpeg_process.h"
#include "services/upload/upload_video_prepare.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>

// The end has 50 ms of tolerance, the start has none. With a total of 10000, an end of 9950 keeps
// the file and 9949 cuts it; a start of 1 always cuts.
bool audioTrimKeepsWholeFile(const AudioTrimRange& range) {
    return range.startMs <= 0 && range.endMs >= range.totalMs - 50;
}

namespace {

QStringList audioCutArgs(const QString& in, const QString& out, const AudioTrimRange& range,
                         const QStringList& codec) {
    // -t takes a length, not an end position: a range of 2000 to 5000 ms seeks to 2 s and keeps 3
    // s. The codec options must stand before the output, as ffmpeg applies options to the next
    // file named. -y lets a second attempt overwrite the first.
    return QStringList{QStringLiteral("-y"),
                       QStringLiteral("-ss"),
                       ffmpegSecondsText(range.startMs),
                       QStringLiteral("-i"),
                       ffmpegFileArg(in),
                       QStringLiteral("-t"),
                       ffmpegSecondsText(range.endMs - range.startMs)} +
           codec + QStringList{ffmpegFileArg(out)};
}

}  // namespace

QCoro::Task<QString> trimAudioFile(QString inputPath, AudioTrimRange range) {
    if (audioTrimKeepsWholeFile(range)) co_return inputPath;
    try {
        const QString out = uploadTempFilePath(QStringLiteral("trim_voice"), QStringLiteral("m4a"));
        auto copying = runFfmpeg(
            audioCutArgs(inputPath, out, range, {QStringLiteral("-c"), QStringLiteral("copy")}));
        if (co_await std::move(copying)) co_return out;
        // A WAV recording cannot be copied into M4A: the same cut, re-encoded
        // (over the first attempt's partial output).
        auto encoding = runFfmpeg(
            audioCutArgs(inputPath, out, range, {QStringLiteral("-c:a"), QStringLiteral("aac")}));
        if (co_await std::move(encoding)) co_return out;
        // Nobody is handed the half-written cut, so nobody would delete it.
        QFile::remove(out);
    } catch (const std::exception&) {
    }
    // Reached when both runs fail or something throws; the caller gets the uncut recording.
    co_return inputPath;
}

QCoro::Task<QString> prepareVoiceMessageUploadPath(QString path) {
    // Decided by the extension alone, in any letter case; the content is not examined.
    if (path.toLower().endsWith(QStringLiteral(".m4a"))) co_return path;
    try {
        const QString out =
            uploadTempFilePath(QStringLiteral("voice_upload"), QStringLiteral("m4a"));
        auto converting =
            runFfmpeg({QStringLiteral("-y"), QStringLiteral("-i"), ffmpegFileArg(path),
                       QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
                       QStringLiteral("128k"), ffmpegFileArg(out)});
        const bool converted = co_await std::move(converting);
        // A successful run counts only if the output file is really there.
        if (converted && QFileInfo(out).isFile()) co_return out;
        QFile::remove(out);
    } catch (const std::exception&) {
    }
    co_return path;
}

// Takes the path that is really uploaded: a WAV left unconverted keeps .wav, and every other
// extension is named .m4a.
QString voiceMessageUploadFileName(const QString& path) {
    return path.toLower().endsWith(QStringLiteral(".wav")) ? QStringLiteral("voice-message.wav")
                                                           : QStringLiteral("voice-message.m4a");
}

QCoro::Task<std::optional<qint64>> probeAudioDurationMs(QString path) {
    try {
        auto probing = readFfprobeJson(std::move(path));
        const std::optional<QByteArray> json = co_await std::move(probing);
        if (!json) co_return std::nullopt;
        // Output that is not valid JSON parses to an empty object, so it reaches the duration
        // lookup without throwing.
        const std::optional<qint64> duration =
            ffprobeFormatDurationMs(QJsonDocument::fromJson(*json).object());
        co_return duration;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}
