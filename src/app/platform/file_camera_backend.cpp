/*
 * Plays a camera out of ffmpeg child processes. initialize starts one decoder whose raw frames
 * reach readFrames, which keeps the newest and has showFrame draw it into the sink, and
 * takePicture uses that same kept frame unless a fixture is set. A recording captures nothing
 * while it runs: starting notes the clock, and stopping runs ffmpeg over the source afresh for the
 * elapsed time. The backend makes the controllers, which read its failure flags when called, so a
 * flag also reaches cameras already made. Controller coroutines that use members after a wait
 * first check a QPointer, since the camera may have been closed or deleted meanwhile.
 */
#include "platform/file_camera_backend.h"

#include "core/base/async.h"
#include "services/capture/capture_video_normalize.h"
#include "services/media/ffmpeg_process.h"
#include "services/upload/upload_video_prepare.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>
#include <exception>

Q_LOGGING_CATEGORY(lcFileCamera, "quillo.camera.file")

namespace {

// A source that never delivers a frame is given up on after this long.
constexpr int kFirstFrameLimitMs = 20000;

// "testsrc2" is a graph and "/tmp/a.mp4" a clip; a clip in the working directory has to be written
// "./a.mp4" to count as one.
bool isLavfiSource(const QString& source) {
    // A clip is named by a path; a lavfi graph never holds a slash.
    return !source.contains(QLatin1Char('/'));
}

// Runs on a worker thread for takePicture, so it works only on its arguments. A null frame gives
// false, which the caller turns into a CameraError.
bool writeFrameJpeg(const QImage& frame, const QString& path) {
    return !frame.isNull() && frame.save(path, "JPG", 92);
}

// The source cut to the time held, with a tone for sound, optionally stored
// turned and tagged for players to turn back.
QCoro::Task<QString> cutRecording(QStringList sourceArgs, QSize size, int turn, qint64 lengthMs) {
    const QString output = uploadTempFilePath(QStringLiteral("camera"), QStringLiteral("mp4"));
    const QString filter = ffmpegTurnFilter(turn);
    // A turned recording takes two files: the raw encode, then the tagged result. Without a turn
    // filter both names are the same, so the first pass already writes the final file.
    const QString encoded =
        filter.isEmpty() ? output
                         : uploadTempFilePath(QStringLiteral("camera_raw"), QStringLiteral("mp4"));
    QStringList args{QStringLiteral("-y"), QStringLiteral("-nostdin")};
    args += sourceArgs;
    // The tone is a second input. The length follows both inputs and so limits the output; a
    // looped clip and the tone have no end of their own, and without it ffmpeg would go on
    // encoding.
    args += {QStringLiteral("-f"), QStringLiteral("lavfi"),
             QStringLiteral("-i"), QStringLiteral("sine=frequency=440"),
             QStringLiteral("-t"), ffmpegSecondsText(lengthMs)};
    QString scale = QStringLiteral("scale=%1:%2").arg(size.width()).arg(size.height());
    // Scaling comes before the turn, so the width and height given are those of the unturned
    // picture.
    if (!filter.isEmpty()) scale += QLatin1Char(',') + filter;
    args += {QStringLiteral("-vf"),  scale,
             QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
             QStringLiteral("-q:v"), QStringLiteral("4"),
             QStringLiteral("-c:a"), QStringLiteral("aac"),
             ffmpegFileArg(encoded)};
    auto encoding = runFfmpeg(args);
    const bool ok = co_await std::move(encoding);
    if (!ok) {
        QFile::remove(encoded);
        throw CameraError("ffmpeg could not cut the recording");
    }
    // This pass copies the streams without encoding again. The raw file is removed whether or not
    // tagging worked, and a half-written result is removed on failure, so a throw leaves neither
    // behind.
    if (!filter.isEmpty()) {
        // The tag goes on in a second pass: this ffmpeg drops it while encoding.
        auto tagging =
            runFfmpeg({QStringLiteral("-y"), QStringLiteral("-nostdin"), QStringLiteral("-i"),
                       ffmpegFileArg(encoded), QStringLiteral("-c"), QStringLiteral("copy"),
                       QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=%1").arg(turn),
                       ffmpegFileArg(output)});
        const bool tagged = co_await std::move(tagging);
        QFile::remove(encoded);
        if (!tagged) {
            QFile::remove(output);
            throw CameraError("ffmpeg could not tag the recording");
        }
    }
    co_return output;
}

}  // namespace

// ---- controller ---------------------------------------------------------------

FileCameraController::FileCameraController(FileCameraBackend& backend, FileCameraSpec spec,
                                           QObject* parent)
    : CameraController(spec.description, parent), m_backend(backend), m_spec(std::move(spec)) {}

// Disconnecting comes first, because waitForFinished can still deliver process signals, and
// readFrames must not run on an object being destroyed. The wait gives the killed child up to two
// seconds to end.
FileCameraController::~FileCameraController() {
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(2000);
    }
}

// Empty until the first frame has arrived, and again after dispose.
std::optional<QSize> FileCameraController::previewSize() const {
    if (!m_initialized) return std::nullopt;
    return m_spec.size;
}

// The input part of an ffmpeg command line, shared by the live preview and the recording cut so
// that both show the same source.
QStringList FileCameraController::sourceArgs() const {
    const QSize size = m_spec.size;
    if (isLavfiSource(m_spec.source)) {
        QString graph = m_spec.source;
        // A bare name gets the camera's size and rate: "testsrc2" at the defaults becomes
        // "testsrc2=size=640x480:rate=15". A graph that already holds an "=" is passed on as
        // written.
        if (!graph.contains(QLatin1Char('=')))
            graph += QStringLiteral("=size=%1x%2:rate=%3")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(m_spec.fps);
        return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), graph};
    }
    // The loop option applies to the input that follows it, so it has to stand before "-i"; -1
    // repeats the clip without end.
    return {QStringLiteral("-stream_loop"), QStringLiteral("-1"), QStringLiteral("-i"),
            ffmpegFileArg(m_spec.source)};
}

QCoro::Task<void> FileCameraController::initialize() {
    QPointer<FileCameraController> self(this);
    if (m_backend.fail.initialize) throw CameraError("the file camera was told not to open");
    if (m_disposed) throw CameraError("the camera was closed");
    auto holding = m_backend.waitWhileHeld(FileCameraStep::initialize);
    co_await std::move(holding);
    // The camera may have been closed while the step was held, so the check made before the wait
    // is repeated. The pointer is tested first, as m_disposed cannot be read once the object is
    // gone.
    if (!self || m_disposed) throw CameraError("the camera was closed while it opened");
    if (m_initialized) co_return;

    const QSize size = m_spec.size;
    // "-re" makes ffmpeg read at the source's own pace rather than as fast as it can decode. It is
    // an input option too, so it has to come before the source arguments.
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                     QStringLiteral("error"), QStringLiteral("-nostdin"), QStringLiteral("-re")};
    args += sourceArgs();
    // Raw bgr0 has no headers or padding, four bytes to a pixel, so readFrames can find frames by
    // size alone. The scale filter guarantees that size whatever the source's own is.
    args +=
        {QStringLiteral("-an"),
         QStringLiteral("-vf"),
         QStringLiteral("scale=%1:%2,fps=%3").arg(size.width()).arg(size.height()).arg(m_spec.fps),
         QStringLiteral("-f"),
         QStringLiteral("rawvideo"),
         QStringLiteral("-pix_fmt"),
         QStringLiteral("bgr0"),
         QStringLiteral("pipe:1")};
    m_process = new QProcess(this);
    // One latch ends the wait for every outcome: a first frame, a process error, the process
    // ending, the time limit or dispose. It does not say which it was; the checks after the wait
    // work that out from m_disposed and m_lastFrame.
    m_firstFrame = new AsyncLatch(this);
    AsyncLatch* latch = m_firstFrame;
    connect(m_process, &QProcess::readyReadStandardOutput, this, &FileCameraController::readFrames);
    connect(m_process, &QProcess::errorOccurred, latch, [latch] { latch->fire(); });
    connect(m_process, &QProcess::finished, latch, [latch] { latch->fire(); });
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, latch, [latch] { latch->fire(); });
    limit.start(kFirstFrameLimitMs);
    // Started only after the signals are connected, so that an immediate failure to start still
    // fires the latch.
    m_process->start(ffmpegProgram(), args);
    // The await waits for a later signal, so a latch that fired during start would never wake it.
    if (!latch->isFired()) {
        auto waiting = qCoro(latch, &AsyncLatch::fired);
        co_await std::move(waiting);
    }
    if (!self || m_disposed) throw CameraError("the camera was closed while it opened");
    if (m_lastFrame.isNull()) {
        qCWarning(lcFileCamera) << "no frame from" << m_spec.source
                                << m_process->readAllStandardError();
        throw CameraError("the file camera's source gave no frame");
    }
    m_initialized = true;
    emit changed();
}

// Output arrives in pieces that ignore frame borders, so bytes gather in m_buffer until at least
// one frame is whole. At 640x480 a frame is 1,228,800 bytes: with 3,000,000 buffered, two are
// whole, the second is shown, 2,457,600 bytes are dropped and 542,400 stay as the start of the
// next.
void FileCameraController::readFrames() {
    if (!m_process) return;
    m_buffer += m_process->readAllStandardOutput();
    const QSize size = m_spec.size;
    const qsizetype bytes = qsizetype(size.width()) * size.height() * 4;
    if (bytes <= 0 || m_buffer.size() < bytes) return;
    // Only the newest whole frame is shown; older ones are late already.
    const qsizetype whole = m_buffer.size() / bytes;
    const QImage frame(reinterpret_cast<const uchar*>(m_buffer.constData() + (whole - 1) * bytes),
                       size.width(), size.height(), size.width() * 4, QImage::Format_RGB32);
    // The image above only points into m_buffer, so it needs a deep copy before the buffer is cut.
    m_lastFrame = frame.copy();
    m_buffer.remove(0, whole * bytes);
    // m_lastFrame is set by now, which is what initialize looks at once it wakes.
    if (m_firstFrame) m_firstFrame->fire();
    showFrame(m_lastFrame);
}

// At zoom 2 a 640x480 frame gives a 320x240 cut starting at (160, 120), scaled back to 640x480.
// Output size therefore never depends on the zoom, and levels up to 1.001 return the frame
// untouched.
QImage FileCameraController::zoomed(const QImage& frame) const {
    if (m_zoom <= 1.001 || frame.isNull()) return frame;
    // A digital zoom: the middle of the frame, scaled back up.
    const QSize cut(int(frame.width() / m_zoom), int(frame.height() / m_zoom));
    const QRect middle((frame.width() - cut.width()) / 2, (frame.height() - cut.height()) / 2,
                       cut.width(), cut.height());
    return frame.copy(middle).scaled(frame.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Does nothing without a sink or after dispose, and counts only frames that were really handed
// over.
void FileCameraController::showFrame(const QImage& frame) {
    if (!m_sink || m_disposed) return;
    const QImage shown = zoomed(frame);
    QVideoFrame video(QVideoFrameFormat(shown.size(), QVideoFrameFormat::Format_BGRX8888));
    if (!video.map(QVideoFrame::WriteOnly)) return;
    const int rowBytes = shown.width() * 4;
    // Copied row by row because the video frame may pad its lines, making bytesPerLine larger than
    // the picture's own row.
    for (int y = 0; y < shown.height(); ++y)
        std::memcpy(video.bits(0) + qsizetype(y) * video.bytesPerLine(0), shown.constScanLine(y),
                    size_t(rowBytes));
    video.unmap();
    m_sink->setVideoFrame(video);
    ++m_framesShown;
}

// The kept frame is drawn at once, so a new sink need not wait for the decoder's next one. Null
// detaches the preview while decoding goes on.
void FileCameraController::setVideoSink(QVideoSink* sink) {
    m_sink = sink;
    if (m_sink && !m_lastFrame.isNull()) showFrame(m_lastFrame);
}

// m_disposed is set before the latch fires, so an initialize that is still waiting wakes, sees the
// camera closed and throws. The child is killed without being waited for; the destructor does the
// waiting.
QCoro::Task<void> FileCameraController::dispose() {
    m_disposed = true;
    m_initialized = false;
    m_recording = false;
    m_sink = nullptr;
    if (m_firstFrame) m_firstFrame->fire();
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
    }
    emit changed();
    co_return;
}

QCoro::Task<double> FileCameraController::minZoomLevel() {
    if (m_backend.fail.zoomBounds) throw CameraError("zoom bounds cannot be read");
    co_return m_spec.minZoom;
}

QCoro::Task<double> FileCameraController::maxZoomLevel() {
    if (m_backend.fail.zoomBounds) throw CameraError("zoom bounds cannot be read");
    co_return m_spec.maxZoom;
}

// The level is logged before anything can fail, so refused and out-of-range levels appear in
// zoomCalls too.
QCoro::Task<void> FileCameraController::setZoomLevel(double level) {
    QPointer<FileCameraController> self(this);
    // Taken before the wait, because m_backend cannot be reached through a controller that was
    // deleted during it.
    FileCameraBackend& backend = m_backend;
    backend.zoomCalls.append(level);
    ++backend.zoomCallsOut;
    backend.mostZoomCallsOut = std::max(backend.mostZoomCallsOut, backend.zoomCallsOut);
    if (backend.zoomCallMs > 0) {
        auto waiting = sleepFor(backend.clock(), backend.zoomCallMs);
        co_await std::move(waiting);
    }
    // Lowered before the checks below, so a call that throws does not stay counted as out.
    --backend.zoomCallsOut;
    if (backend.fail.setZoom) throw CameraError("the zoom level was refused");
    if (!self || !m_initialized) throw CameraError("the camera is closed");
    // The small margin lets a level through that misses a bound only by floating-point rounding.
    if (level < m_spec.minZoom - 1e-9 || level > m_spec.maxZoom + 1e-9)
        throw CameraError("the zoom level is out of range");
    m_zoom = level;
    // Redraws the kept frame so that the new zoom shows before the next frame comes.
    if (!m_lastFrame.isNull()) showFrame(m_lastFrame);
}

QCoro::Task<void> FileCameraController::setFlashMode(CameraFlashMode mode) {
    if (m_backend.fail.flash) throw CameraError("the flash was refused");
    m_flash = mode;
    co_return;
}

// Going back to automatic focus forgets the chosen point, so focusPoint() is empty again.
QCoro::Task<void> FileCameraController::setAutoFocus() {
    if (m_backend.fail.focus) throw CameraError("the focus mode was refused");
    m_focusPoint.reset();
    co_return;
}

QCoro::Task<void> FileCameraController::setAutoExposure() {
    co_return;
}

// The point is not kept; only the failure can be observed, and it shares its flag with the focus
// calls.
QCoro::Task<void> FileCameraController::setExposurePoint(QPointF) {
    if (m_backend.fail.focus) throw CameraError("the exposure point was refused");
    co_return;
}

QCoro::Task<void> FileCameraController::setFocusPoint(QPointF point) {
    if (m_backend.fail.focus) throw CameraError("the focus point was refused");
    m_focusPoint = point;
    co_return;
}

QCoro::Task<void> FileCameraController::lockCaptureOrientation(DeviceOrientation orientation) {
    m_locked = orientation;
    emit changed();
    co_return;
}

QCoro::Task<void> FileCameraController::unlockCaptureOrientation() {
    m_locked.reset();
    emit changed();
    co_return;
}

// Stored as an optional, so a camera never asked differs from one told to switch it off.
QCoro::Task<void> FileCameraController::setVideoStabilization(bool on) {
    m_stabilization = on;
    co_return;
}

QCoro::Task<void> FileCameraController::prepareForVideoRecording() {
    if (m_backend.fail.prepareRecording) throw CameraError("recording cannot be prepared");
    if (!m_initialized) throw CameraError("the camera is closed");
    m_prepared = true;
    co_return;
}

// Starts no process. The clock is read after the held step, so time spent held does not count
// towards the recording.
QCoro::Task<void> FileCameraController::startVideoRecording() {
    QPointer<FileCameraController> self(this);
    if (m_backend.fail.startRecording) throw CameraError("recording cannot start");
    auto holding = m_backend.waitWhileHeld(FileCameraStep::startRecording);
    co_await std::move(holding);
    if (!self || !m_initialized) throw CameraError("the camera is closed");
    // Checked after the wait, because two starts can be held together: the first one released
    // records and the other fails here.
    if (m_recording) throw CameraError("already recording");
    m_recording = true;
    m_recordStartMs = m_backend.clock().monotonicMs();
    emit changed();
}

QCoro::Task<QString> FileCameraController::stopVideoRecording() {
    if (!m_recording) throw CameraError("not recording");
    // A start at 5000 and a stop at 7500 give 2500 ms. The floor of 1 keeps a stop within the same
    // millisecond from asking ffmpeg for an empty cut.
    const qint64 lengthMs = std::max<qint64>(1, m_backend.clock().monotonicMs() - m_recordStartMs);
    // Cleared before the cut, so a new recording may start while this one is still being written;
    // m_finishing counts such cuts.
    m_recording = false;
    m_prepared = false;
    ++m_finishing;
    emit changed();
    // The camera, and even its backend, may be gone when ffmpeg has cut: after
    // the wait only a checked self and the shared list are touched.
    QPointer<FileCameraController> self(this);
    const std::shared_ptr<QStringList> recordings = m_backend.recordings;
    std::optional<QString> output;
    std::exception_ptr failure;
    // The failure is kept rather than thrown straight on, so that both outcomes lower m_finishing
    // and emit the change before the caller hears of it.
    try {
        if (m_backend.fail.stopRecording) throw CameraError("the recording could not be finished");
        // The arguments are passed by value, so the cut does not depend on the controller while
        // ffmpeg runs.
        auto cutting = cutRecording(sourceArgs(), m_spec.size, m_spec.recordingTurn, lengthMs);
        QString path = co_await std::move(cutting);
        output = std::move(path);
    } catch (...) {
        failure = std::current_exception();
    }
    if (output) recordings->append(*output);
    if (self) {
        --self->m_finishing;
        emit self->changed();
    }
    if (failure) std::rethrow_exception(failure);
    co_return *output;
}

QCoro::Task<QString> FileCameraController::takePicture() {
    if (m_backend.fail.takePicture) throw CameraError("the file camera was told not to take it");
    if (!m_initialized) throw CameraError("the camera is closed");
    const QString output = uploadTempFilePath(QStringLiteral("camera"), QStringLiteral("jpg"));
    // The fixture is copied as a file rather than decoded and saved, so its EXIF data stays as it
    // is. QFile::copy does not overwrite, so an existing target counts as a failure.
    if (!m_spec.photoFixture.isEmpty()) {
        if (!QFile::copy(m_spec.photoFixture, output)) throw CameraError("cannot copy the photo");
        co_return output;
    }
    // The picture as the preview shows it, zoom and all.
    const QImage frame = zoomed(m_lastFrame);
    // The worker gets its own QImage handle, so a new m_lastFrame arriving meanwhile does not
    // change the picture. No member is used after the wait.
    auto writing = QtConcurrent::run(writeFrameJpeg, frame, output);
    const bool written = co_await std::move(writing);
    if (!written) throw CameraError("the frame could not be written");
    co_return output;
}

// ---- backend ------------------------------------------------------------------

FileCameraBackend::FileCameraBackend(Clock& clock, QList<FileCameraSpec> list)
    : cameras(std::move(list)), m_clock(clock) {}

// The latches have no parent, so those never released are deleted here.
FileCameraBackend::~FileCameraBackend() {
    for (const QPointer<AsyncLatch>& latch : std::as_const(m_holds)) delete latch.data();
}

// "back:testsrc2:4;side:x;front:smptebars" gives file-camera-back-0 with a maximum zoom of 4 and
// file-camera-front-1 with 1; the unknown lens is skipped and uses up no number. Colons separate
// the fields, so a source cannot hold one here.
QList<FileCameraSpec> FileCameraBackend::parseCameras(const QString& text) {
    QList<FileCameraSpec> out;
    int index = 0;
    for (const QString& entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.trimmed().split(QLatin1Char(':'));
        if (parts.size() < 2 || parts.at(1).trimmed().isEmpty()) continue;
        FileCameraSpec spec;
        const QString lens = parts.at(0).trimmed().toLower();
        if (lens == QLatin1String("front"))
            spec.description.lensDirection = CameraLensDirection::front;
        else if (lens == QLatin1String("external"))
            spec.description.lensDirection = CameraLensDirection::external;
        else if (lens == QLatin1String("back"))
            spec.description.lensDirection = CameraLensDirection::back;
        else
            continue;
        spec.source = parts.at(1).trimmed();
        if (parts.size() > 2) {
            bool ok = false;
            const double max = parts.at(2).toDouble(&ok);
            // A maximum that is no number or lies outside 1 to 100 is ignored, and the entry stays
            // with the default.
            if (ok && max >= 1.0 && max <= 100.0) spec.maxZoom = max;
        }
        // The number keeps names apart when a lens occurs twice, which matters because
        // createController finds the spec by name.
        spec.description.name = QStringLiteral("file-camera-%1-%2").arg(lens).arg(index++);
        spec.description.lensType = QStringLiteral("wide");
        out.append(spec);
    }
    return out;
}

QCoro::Task<QList<CameraDescription>> FileCameraBackend::availableCameras() {
    ++listCalls;
    if (fail.listCameras) throw CameraError("the file camera was told not to list");
    QList<CameraDescription> out;
    for (const FileCameraSpec& spec : cameras) out.append(spec.description);
    co_return out;
}

// A description whose name is not listed still gets a camera, with the default source and size.
// The caller owns the controller; the list here holds only guarded pointers.
std::unique_ptr<CameraController> FileCameraBackend::createController(CameraDescription description,
                                                                      bool) {
    FileCameraSpec spec;
    spec.description = description;
    for (const FileCameraSpec& known : cameras)
        if (known.description.name == description.name) spec = known;
    auto controller = std::make_unique<FileCameraController>(*this, spec);
    controllers.append(controller.get());
    return controller;
}

// Searches from the newest back and skips deleted controllers; null when none is alive.
FileCameraController* FileCameraBackend::last() const {
    for (auto it = controllers.crbegin(); it != controllers.crend(); ++it)
        if (*it) return it->data();
    return nullptr;
}

void FileCameraBackend::hold(FileCameraStep step) {
    // Holding a step already held keeps its latch, so calls waiting on it are still let go by one
    // release.
    if (!m_holds.value(int(step))) m_holds.insert(int(step), new AsyncLatch);
}

void FileCameraBackend::release(FileCameraStep step) {
    // Taken out of the table before it fires, so a call that reaches the step from then on passes
    // straight through.
    const QPointer<AsyncLatch> latch = m_holds.take(int(step));
    if (!latch) return;
    latch->fire();
    // Deleted later because woken calls may still be running inside the latch's signal.
    latch->deleteLater();
}

// Returns at once when the step is not held. Otherwise the call is counted for as long as it
// waits, which lets a test use waitingAt to know that it got here.
QCoro::Task<void> FileCameraBackend::waitWhileHeld(FileCameraStep step) {
    QPointer<AsyncLatch> latch = m_holds.value(int(step));
    if (!latch || latch->isFired()) co_return;
    ++m_waiting[int(step)];
    auto waiting = qCoro(latch.data(), &AsyncLatch::fired);
    co_await std::move(waiting);
    --m_waiting[int(step)];
}
