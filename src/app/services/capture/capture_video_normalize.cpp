/*
 * Builds ffmpeg argument lists for turning, cutting and frame grabs, and runs each list of
 * commands in order until one gives a usable output. The builders and probe readers are plain
 * functions without file access; the coroutines around them probe, choose a temporary output, run
 * the commands and judge the result. A cut first goes through the upright step and works on
 * whatever file that hands back. Failure ends differently by purpose: turning falls back to its
 * input, a duration probe gives none, and a cut throws.
 */
#include "services/capture/capture_video_normalize.h"

#include "services/media/ffmpeg_process.h"
#include "services/upload/upload_video_prepare.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <cmath>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcCaptureVideo, "quillo.capture.video")

namespace {

// The clockwise turn assumed for a recording whose file notes no turn of its own. A value outside
// the four cases falls out of the switch and counts as no turn.
int clockwiseFor(DeviceOrientation orientation) {
    switch (orientation) {
        case DeviceOrientation::portraitUp:
            return 0;
        case DeviceOrientation::landscapeLeft:
            return 90;
        case DeviceOrientation::portraitDown:
            return 180;
        case DeviceOrientation::landscapeRight:
            return 270;
    }
    return 0;
}

// How far before a frame grab's time its last try starts decoding.
constexpr qint64 kFrameLookBackMs = 1000;

// Brings any whole angle into 0..359. The remainder of a negative number is negative in C++, hence
// the added 360: -90 gives -90, then 270; 450 gives 90, then 450, then 90.
int positiveDegrees(long long degrees) {
    return int(((degrees % 360) + 360) % 360);
}

// ffmpeg reads options by position: those in `head` apply to the input, those in `middle` to the
// output. Moving an option such as -ss from one to the other changes what it does, not just how
// the command looks.
QStringList withPaths(const QStringList& head, const QString& input, const QStringList& middle,
                      const QString& output) {
    return head + QStringList{QStringLiteral("-i"), ffmpegFileArg(input)} + middle +
           QStringList{ffmpegFileArg(output)};
}

}  // namespace

// transpose=1 is a quarter turn clockwise and transpose=2 one counter-clockwise, which equals 270
// clockwise. Flipping both ways makes the half turn. Callers take the empty string as "nothing to
// do".
QString ffmpegTurnFilter(int clockwise) {
    switch (clockwise) {
        case 90:
            return QStringLiteral("transpose=1");
        case 180:
            return QStringLiteral("hflip,vflip");
        case 270:
            return QStringLiteral("transpose=2");
        default:
            return {};
    }
}

QString ffmpegSecondsText(qint64 ms) {
    QString text = QString::number(double(ms) / 1000.0, 'g', 17);
    // 'g' may give the exact binary expansion; the shortest form that reads
    // back the same is what a person writes.
    for (int digits = 1; digits <= 17; ++digits) {
        // Digits are added until the text reads back as the same double: 1234 tries "1.2" and
        // "1.23" before "1.234" fits, while 1000 stops at once with "1.0".
        const QString shorter = QString::number(double(ms) / 1000.0, 'f', digits);
        if (shorter.toDouble() == double(ms) / 1000.0) {
            text = shorter;
            break;
        }
    }
    // Results of the loop have a point already, as it starts at one digit; this covers the 'g'
    // text, which drops it for whole numbers.
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

std::optional<int> videoRotationFromProbe(const QByteArray& ffprobeJson) {
    // Bytes that are not valid JSON become an empty object here, so the loop finds no streams and
    // the result is none.
    const QJsonObject root = QJsonDocument::fromJson(ffprobeJson).object();
    for (const QJsonValue& value : root.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        if (stream.value(QStringLiteral("codec_type")).toString() != QLatin1String("video"))
            continue;
        const QJsonValue tag =
            stream.value(QStringLiteral("tags")).toObject().value(QStringLiteral("rotate"));
        // The tag may be a JSON number or text such as "90". A readable tag wins even when it is
        // 0, and the side data is then not looked at; text that is not a whole number falls
        // through to the side data.
        if (!tag.isUndefined()) {
            bool ok = false;
            const long long rotate = tag.isDouble() ? (long long)tag.toDouble()
                                                    : tag.toVariant().toString().toLongLong(&ok);
            if (tag.isDouble() || ok) return positiveDegrees(rotate);
        }
        for (const QJsonValue& side : stream.value(QStringLiteral("side_data_list")).toArray()) {
            const QJsonValue rotation = side.toObject().value(QStringLiteral("rotation"));
            // Other kinds of side data carry no numeric rotation and are passed over. For the
            // matrix, a reported -90 is negated to 90 clockwise, and a reported 90 becomes 270. A
            // video stream with neither source leaves the search to go on with the next one.
            if (!rotation.isDouble()) continue;
            // The display matrix turns counter-clockwise.
            return positiveDegrees(-std::llround(rotation.toDouble()));
        }
    }
    return std::nullopt;
}

std::optional<qint64> videoDurationFromProbe(const QByteArray& ffprobeJson) {
    return ffprobeFormatDurationMs(QJsonDocument::fromJson(ffprobeJson).object());
}

QList<QStringList> videoUprightCommands(const QString& input, const QString& output, int clockwise,
                                        bool recordedInFile) {
    // The filter text also serves as the check on the angle: 0 or an odd turn such as 45 gives no
    // commands, even when the file records it. Both tries encode the video the same way and differ
    // in the sound, encoded to AAC first and copied second.
    const QString filter = ffmpegTurnFilter(clockwise);
    if (filter.isEmpty()) return {};
    const QStringList aac{QStringLiteral("-c:a"), QStringLiteral("aac")};
    const QStringList copy{QStringLiteral("-c:a"), QStringLiteral("copy")};
    const QStringList video{QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"),
                            QStringLiteral("3")};
    if (recordedInFile) {
        // ffmpeg turns the frames by the file's own record and writes none.
        const QStringList head{QStringLiteral("-y")};
        return {withPaths(head, input, video + aac, output),
                withPaths(head, input, video + copy, output)};
    }
    // ffmpeg's own rotation is switched off here, which leaves the filter as the one thing that
    // turns the frames.
    const QStringList head{QStringLiteral("-y"), QStringLiteral("-noautorotate")};
    const QStringList vf{QStringLiteral("-vf"), filter};
    return {withPaths(head, input, vf + video + aac, output),
            withPaths(head, input, vf + video + copy, output)};
}

QCoro::Task<QString> normalizeCapturedVideo(QString path,
                                            std::optional<DeviceOrientation> captureOrientation) {
    if (!QFileInfo(path).isFile()) co_return path;
    auto yielding = ffmpegYield();
    co_await std::move(yielding);
    try {
        auto probing = readFfprobeJson(path);
        const std::optional<QByteArray> json = co_await std::move(probing);
        if (!json) co_return path;
        const int recorded = videoRotationFromProbe(*json).value_or(0);
        int clockwise = recorded;
        // The recorded turn takes precedence, and the way the device was held counts only when
        // that is 0. Adding the two would turn a video twice: a file recording 90 and held
        // landscapeLeft needs 90, not 180.
        if (clockwise == 0 && captureOrientation) clockwise = clockwiseFor(*captureOrientation);
        const QString output =
            uploadTempFilePath(QStringLiteral("oriented"), QStringLiteral("mp4"));
        const QList<QStringList> commands =
            videoUprightCommands(path, output, clockwise, recorded != 0);
        // With no commands the loop does not run and the input path is returned below. Both tries
        // share one output path, so what a failed one left is removed before the next.
        for (const QStringList& command : commands) {
            auto running = runFfmpeg(command);
            const bool ran = co_await std::move(running);
            if (ran) co_return output;
            QFile::remove(output);
        }
    } catch (const std::exception& e) {
        qCInfo(lcCaptureVideo) << "the video stays as it is:" << e.what();
    }
    co_return path;
}

// -ss stands before the input, so ffmpeg seeks instead of decoding from the start, and -t takes a
// length, not an end time: a start of 1500 and a length of 2000 give "-ss 1.5 -i <input> -t 2.0".
// A stream copy cannot start the picture between key frames; encoding again can.
QList<QStringList> videoTrimCommands(const QString& input, const QString& output, qint64 startMs,
                                     qint64 lengthMs) {
    const QStringList head{QStringLiteral("-y"), QStringLiteral("-ss"), ffmpegSecondsText(startMs)};
    const QStringList length{QStringLiteral("-t"), ffmpegSecondsText(lengthMs)};
    return {withPaths(head, input,
                      length + QStringList{QStringLiteral("-c"), QStringLiteral("copy")}, output),
            withPaths(head, input,
                      length + QStringList{QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                                           QStringLiteral("-q:v"), QStringLiteral("3"),
                                           QStringLiteral("-c:a"), QStringLiteral("aac")},
                      output)};
}

QCoro::Task<QString> exportTrimmedVideo(QString videoPath, qint64 startMs, qint64 endMs,
                                        qint64 durationMs) {
    auto normalizing = normalizeCapturedVideo(videoPath);
    const QString upright = co_await std::move(normalizing);
    // For a video of 10000 ms, a span from 0 to 9950 counts as whole and one to 9949 is cut. The
    // upright file is returned, so an uncut video still gets its turn.
    if (startMs < 1 && endMs >= durationMs - 50) co_return upright;
    auto yielding = ffmpegYield();
    co_await std::move(yielding);
    const QString output = uploadTempFilePath(QStringLiteral("trim"), QStringLiteral("mp4"));
    // An end before the start is clamped to a length of 0, which keeps a negative time out of the
    // command.
    const QList<QStringList> commands =
        videoTrimCommands(upright, output, startMs, std::max<qint64>(0, endMs - startMs));
    for (const QStringList& command : commands) {
        auto running = runFfmpeg(command);
        const bool ran = co_await std::move(running);
        // A clean exit is not enough: an empty output is treated as a failed try and the next
        // command runs.
        if (ran && QFileInfo(output).size() > 0) co_return output;
        QFile::remove(output);
    }
    throw std::runtime_error("the video could not be cut to the kept span");
}

QList<QStringList> videoFrameCommands(const QString& input, const QString& output, qint64 ms,
                                      bool precise, int width) {
    const QString at = ffmpegSecondsText(ms);
    // One frame, no sound, scaled to the width with the height following the picture's shape. The
    // width is held to at least 2, so zero or a negative number never reaches the filter.
    const QStringList frame{QStringLiteral("-an"),
                            QStringLiteral("-frames:v"),
                            QStringLiteral("1"),
                            QStringLiteral("-vf"),
                            QStringLiteral("scale=%1:-1").arg(std::max(2, width)),
                            QStringLiteral("-q:v"),
                            QStringLiteral("5")};
    const QStringList outputSeek =
        withPaths({QStringLiteral("-y"), QStringLiteral("-nostdin")}, input,
                  QStringList{QStringLiteral("-ss"), at} + frame, output);
    const QStringList inputSeek =
        withPaths({QStringLiteral("-y"), QStringLiteral("-nostdin"), QStringLiteral("-ss"), at},
                  input, frame, output);
    // A time inside the last frame but after its start gives no frame to
    // either seek (both drop frames that start before the time): the last
    // try decodes the second before it and keeps the frame shown at it.
    const qint64 from = std::max<qint64>(0, ms - kFrameLookBackMs);
    // With -update 1 each decoded frame overwrites the same image, so the last one before the time
    // remains. For 5000 ms it decodes 1.0 second from "4.0"; for 400 ms the start is held at 0 and
    // it decodes "0.4".
    const QStringList shownAt =
        withPaths({QStringLiteral("-y"), QStringLiteral("-nostdin"), QStringLiteral("-ss"),
                   ffmpegSecondsText(from)},
                  input,
                  {QStringLiteral("-t"), ffmpegSecondsText(ms - from), QStringLiteral("-an"),
                   QStringLiteral("-update"), QStringLiteral("1"), QStringLiteral("-vf"),
                   QStringLiteral("scale=%1:-1").arg(std::max(2, width)), QStringLiteral("-q:v"),
                   QStringLiteral("5")},
                  output);
    // Near the start, decoding up to the time costs little, so the exact seek may go first there
    // even when `precise` is not set.
    if (precise || ms <= 200) return {outputSeek, inputSeek, shownAt};
    // Where the input seek finds no frame the output seek finds none either,
    // after decoding everything before the time (seconds on a long clip):
    // the look back goes before it.
    return {inputSeek, shownAt, outputSeek};
}

QCoro::Task<std::optional<QByteArray>> videoThumbnailAtMs(QString path, qint64 ms, bool precise,
                                                          int width) {
    auto yielding = ffmpegYield();
    co_await std::move(yielding);
    // The requested time is part of the name, which keeps grabs at different times from sharing an
    // output.
    const QString output =
        uploadTempFilePath(QStringLiteral("thumb_%1").arg(ms), QStringLiteral("jpg"));
    const QList<QStringList> commands = videoFrameCommands(path, output, ms, precise, width);
    for (const QStringList& command : commands) {
        auto running = runFfmpeg(command);
        const bool ok = co_await std::move(running);
        // ffmpeg can finish without error and still write no frame, so the file must exist too.
        // The commands pass -y, so a later try may overwrite the same path.
        if (!ok || !QFileInfo::exists(output)) continue;
        QFile file(output);
        const bool opened = file.open(QIODevice::ReadOnly);
        QByteArray bytes = opened ? file.readAll() : QByteArray();
        file.close();
        // Closed and removed before the checks below, so the file is gone whether the bytes are
        // returned, empty or could not be read. Empty bytes lead to the next command.
        QFile::remove(output);
        if (!opened) throw std::runtime_error("the frame could not be read");
        if (!bytes.isEmpty()) co_return bytes;
    }
    co_return std::nullopt;
}

// Exceptions from the probe are turned into "none", so a caller has one kind of failure to handle.
QCoro::Task<std::optional<qint64>> probeVideoDurationMs(QString path) {
    try {
        auto probing = readFfprobeJson(std::move(path));
        const std::optional<QByteArray> json = co_await std::move(probing);
        if (!json) co_return std::nullopt;
        const std::optional<qint64> duration = videoDurationFromProbe(*json);
        co_return duration;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}
