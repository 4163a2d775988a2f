#pragma once
// The ffmpeg steps a captured or picked video goes through before it is sent:
// baking its turn into the pixels, cutting the kept span, grabbing frames for
// the trim strip and the poster, and measuring its length. Every command is
// an argument list; paths go in through ffmpegFileArg. Outputs are written
// into the client's private temporary folder (uploadTempFilePath) and handed
// on to the caller.

#include "core/capture/capture_orientation.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

// The ffmpeg video filter that turns a picture clockwise by 90, 180 or 270
// degrees; empty for any other turn.
QString ffmpegTurnFilter(int clockwise);

// Milliseconds as seconds for ffmpeg: the shortest decimal that reads back as
// the same number, with at least one digit after the point (120 → "0.12",
// 1000 → "1.0", 0 → "0.0").
QString ffmpegSecondsText(qint64 ms);

// How far (clockwise, 0..359) a player turns the first video stream: its
// "rotate" tag, else its display matrix (which ffprobe reports counter-
// clockwise); none when neither is there.
std::optional<int> videoRotationFromProbe(const QByteArray& ffprobeJson);
// The format's duration in whole milliseconds; none when missing or unreadable.
std::optional<qint64> videoDurationFromProbe(const QByteArray& ffprobeJson);

// The commands that make the video upright, tried in order. A turn the file
// itself records is applied by ffmpeg's own rotation, which also drops the
// record (turning the pixels and keeping it would make players turn the
// picture twice); a turn known only from how the device was held goes through
// a transpose filter. Empty when `clockwise` is not 90, 180 or 270.
QList<QStringList> videoUprightCommands(const QString& input, const QString& output, int clockwise,
                                        bool recordedInFile);

// A new "oriented_<ms>.mp4" when the video needed turning and ffmpeg made it,
// else `path` itself. Never throws.
QCoro::Task<QString> normalizeCapturedVideo(
    QString path, std::optional<DeviceOrientation> captureOrientation = std::nullopt);

// The commands that cut [startMs, startMs + lengthMs) into `output`: streams
// copied first, then encoded again.
QList<QStringList> videoTrimCommands(const QString& input, const QString& output, qint64 startMs,
                                     qint64 lengthMs);

// The file to send for the kept span [startMs, endMs) of a video `durationMs`
// long: the upright file when nothing is cut (start below 1 ms and end within
// 50 ms of the length), else a new "trim_<ms>.mp4". Throws when the cut
// fails, so the caller never sends the whole video as if it were the span.
QCoro::Task<QString> exportTrimmedVideo(QString videoPath, qint64 startMs, qint64 endMs,
                                        qint64 durationMs);

// The frame grab commands in the order they are tried: output seeking
// (decodes up to the time; exact) first when `precise` or ms ≤ 200, else input
// seeking (jumps to the nearest key frame) first. A look back (the second
// before the time decoded to its end) finds the frame shown at a time past
// the last frame's start, where both seeks find none: last after the two
// seeks, or straight after the input seek when that goes first.
QList<QStringList> videoFrameCommands(const QString& input, const QString& output, qint64 ms,
                                      bool precise, int width);

// One frame at `ms`, `width` pixels wide, as JPEG bytes; none when ffmpeg gave
// none. The frame's file is removed at once. Throws when ffmpeg cannot start
// or the frame cannot be read.
QCoro::Task<std::optional<QByteArray>> videoThumbnailAtMs(QString path, qint64 ms, bool precise,
                                                          int width = 72);

// The video's length in whole milliseconds; none on any failure.
QCoro::Task<std::optional<qint64>> probeVideoDurationMs(QString path);
