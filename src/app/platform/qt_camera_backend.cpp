// The cameras Qt Multimedia finds (GStreamer on Linux, Media Foundation on
// Windows): QCamera into a QMediaCaptureSession that draws into the view's
// sink, QImageCapture for pictures and QMediaRecorder (MPEG-4) for videos.
// Each controller owns its own session and sink binding, so a camera being
// closed never draws into the sink of the one that replaced it. Exposure
// point, orientation lock, stabilisation and shutter silencing have no Qt
// counterpart and do nothing.

#include "core/base/async.h"
#include "platform/camera_backend.h"
#include "services/upload/upload_video_prepare.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCoro/QCoroSignal>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVideoSink>

namespace {

// A camera that neither starts nor fails within this long counts as failed.
constexpr int kCameraStepLimitMs = 15000;

// Waits until the latch fires or the limit passes; true when it fired first.
QCoro::Task<bool> waitForLatch(AsyncLatch* latch, int limitMs) {
    // Reads as null once the latch is deleted, for instance along with the controller that is its
    // parent; the result is then false too.
    QPointer<AsyncLatch> guard(latch);
    QTimer limit;
    limit.setSingleShot(true);
    bool timedOut = false;
    // Only the latch's signal ends the wait below, so the timeout fires the latch itself. timedOut
    // is set first, which lets the result tell this wake-up from a real one.
    QObject::connect(&limit, &QTimer::timeout, latch, [latch, &timedOut] {
        timedOut = true;
        latch->fire();
    });
    limit.start(limitMs);
    // The awaited event may already have come while the caller started its action. Its signal
    // would not be repeated, so a latch that has fired skips the wait.
    if (!latch->isFired()) {
        auto waiting = qCoro(latch, &AsyncLatch::fired);
        co_await std::move(waiting);
    }
    co_return guard && !timedOut;
}

// Maps Qt's position to the app's lens direction; a device that gives no position, as is common
// for USB webcams, counts as external.
CameraLensDirection lensOf(const QCameraDevice& device) {
    switch (device.position()) {
        case QCameraDevice::FrontFace:
            return CameraLensDirection::front;
        case QCameraDevice::BackFace:
            return CameraLensDirection::back;
        default:
            return CameraLensDirection::external;
    }
}

// The operations that wait share one pattern: create a latch as a child of the controller, connect
// the signals that end the wait, start the action, then wait. The controller may be destroyed
// while the coroutine is suspended, so self is checked before any member is touched again.
// Deleting the latch also drops the connections made for that one operation.
class QtCameraController : public CameraController {
public:
    QtCameraController(CameraDescription description, QCameraDevice device, bool audio)
        : CameraController(std::move(description)), m_device(std::move(device)) {
        Q_UNUSED(audio);
        m_camera = new QCamera(m_device, this);
        m_capture = new QImageCapture(this);
        m_recorder = new QMediaRecorder(this);
        m_session.setCamera(m_camera);
        m_session.setImageCapture(m_capture);
        m_session.setRecorder(m_recorder);
        QMediaFormat format(QMediaFormat::MPEG4);
        format.setVideoCodec(QMediaFormat::VideoCodec::H264);
        m_recorder->setMediaFormat(format);
        // isInitialized() and isRecordingVideo() read the camera and the recorder directly instead
        // of stored flags, so listeners must be told whenever either of these changes state.
        connect(m_camera, &QCamera::activeChanged, this, &CameraController::changed);
        connect(m_recorder, &QMediaRecorder::recorderStateChanged, this,
                &CameraController::changed);
    }
    ~QtCameraController() override {
        // The sink is released first so that no more frames go to it. The signals are cut before
        // stop(), which would otherwise emit changed() from an object that is being torn down.
        m_session.setVideoSink(nullptr);
        m_camera->disconnect(this);
        m_recorder->disconnect(this);
        m_camera->stop();
    }

    QCoro::Task<void> initialize() override {
        QPointer<QtCameraController> self(this);
        auto* latch = new AsyncLatch(this);
        // Connected before start(), since the camera may become active or fail inside that call.
        // Only a change to active counts; a change to inactive does not end the wait.
        connect(m_camera, &QCamera::activeChanged, latch, [latch](bool on) {
            if (on) latch->fire();
        });
        connect(m_camera, &QCamera::errorOccurred, latch, [latch] { latch->fire(); });
        m_camera->start();
        auto waiting = waitForLatch(latch, kCameraStepLimitMs);
        const bool fired = co_await std::move(waiting);
        if (!self) throw CameraError("the camera went away while it opened");
        latch->deleteLater();
        // An error fires the latch as well, so a fired latch alone does not mean success; the
        // camera must also be active.
        if (!fired || !m_camera->isActive())
            throw CameraError("the camera did not start: " + m_camera->errorString().toStdString());
        co_return;
    }
    QCoro::Task<void> dispose() override {
        // Detaches the view and stops recorder and camera without waiting for a video to be
        // finalised. The objects stay alive and connected, so listeners still get changed(),
        // unlike in the destructor.
        m_session.setVideoSink(nullptr);
        if (m_recorder->recorderState() != QMediaRecorder::StoppedState) m_recorder->stop();
        m_camera->stop();
        co_return;
    }
    bool isInitialized() const override { return m_camera->isActive(); }
    bool isRecordingVideo() const override {
        // False from the moment a stop is requested, even while the recorder still reports
        // RecordingState; a paused recorder does not count either.
        return !m_finishing && m_recorder->recorderState() == QMediaRecorder::RecordingState;
    }
    bool isFinishingRecording() const override { return m_finishing; }
    std::optional<QSize> previewSize() const override {
        // A camera without a chosen format reports an empty resolution, which becomes none rather
        // than a size of zero.
        const QSize size = m_camera->cameraFormat().resolution();
        if (size.isEmpty()) return std::nullopt;
        return size;
    }
    DeviceOrientation deviceOrientation() const override { return DeviceOrientation::portraitUp; }
    std::optional<DeviceOrientation> lockedCaptureOrientation() const override {
        return std::nullopt;
    }
    bool framesUpright() const override { return true; }

    QCoro::Task<double> minZoomLevel() override { co_return double(m_camera->minimumZoomFactor()); }
    QCoro::Task<double> maxZoomLevel() override { co_return double(m_camera->maximumZoomFactor()); }
    QCoro::Task<void> setZoomLevel(double level) override {
        // Qt keeps zoom factors as float, so a limit read back as double can be slightly off: 3.3
        // is stored as about 3.29999995, and asking for 3.3 would fail without the tolerance.
        if (level < m_camera->minimumZoomFactor() - 1e-6 ||
            level > m_camera->maximumZoomFactor() + 1e-6)
            throw CameraError("the zoom level is out of range");
        m_camera->setZoomFactor(float(level));
        co_return;
    }
    QCoro::Task<void> setFlashMode(CameraFlashMode mode) override {
        // Every mode other than off and automatic is treated as on.
        const QCamera::FlashMode flash = mode == CameraFlashMode::off         ? QCamera::FlashOff
                                         : mode == CameraFlashMode::automatic ? QCamera::FlashAuto
                                                                              : QCamera::FlashOn;
        if (!m_camera->isFlashModeSupported(flash)) throw CameraError("flash mode not supported");
        m_camera->setFlashMode(flash);
        co_return;
    }
    QCoro::Task<void> setAutoFocus() override {
        // An unsupported mode is skipped silently here and in setAutoExposure(), whereas
        // setFlashMode() and setFocusPoint() throw.
        if (m_camera->isFocusModeSupported(QCamera::FocusModeAuto))
            m_camera->setFocusMode(QCamera::FocusModeAuto);
        co_return;
    }
    QCoro::Task<void> setAutoExposure() override {
        if (m_camera->isExposureModeSupported(QCamera::ExposureAuto))
            m_camera->setExposureMode(QCamera::ExposureAuto);
        co_return;
    }
    QCoro::Task<void> setExposurePoint(QPointF) override { co_return; }
    QCoro::Task<void> setFocusPoint(QPointF point) override {
        if (!m_camera->supportedFeatures().testFlag(QCamera::Feature::CustomFocusPoint))
            throw CameraError("no custom focus point");
        // Qt takes the point relative to the frame: (0, 0) is the top left corner and (0.5, 0.5)
        // the centre.
        m_camera->setCustomFocusPoint(point);
        co_return;
    }
    QCoro::Task<void> lockCaptureOrientation(DeviceOrientation) override { co_return; }
    QCoro::Task<void> unlockCaptureOrientation() override { co_return; }
    QCoro::Task<void> setVideoStabilization(bool) override { co_return; }
    QCoro::Task<void> prepareForVideoRecording() override {
        // Nothing is set up in advance; this only checks that the camera is running.
        if (!m_camera->isActive()) throw CameraError("the camera is closed");
        co_return;
    }
    QCoro::Task<void> startVideoRecording() override {
        QPointer<QtCameraController> self(this);
        m_recorder->setOutputLocation(QUrl::fromLocalFile(
            uploadTempFilePath(QStringLiteral("camera"), QStringLiteral("mp4"))));
        auto* latch = new AsyncLatch(this);
        // Any state change or error ends the wait. What happened is read from the recorder
        // afterwards, so an error, a timeout and an immediate stop all end in the same exception.
        connect(m_recorder, &QMediaRecorder::recorderStateChanged, latch,
                [latch](QMediaRecorder::RecorderState) { latch->fire(); });
        connect(m_recorder, &QMediaRecorder::errorOccurred, latch, [latch] { latch->fire(); });
        m_recorder->record();
        auto waiting = waitForLatch(latch, kCameraStepLimitMs);
        co_await std::move(waiting);
        if (!self) throw CameraError("the camera went away");
        latch->deleteLater();
        if (!isRecordingVideo())
            throw CameraError("recording did not start: " +
                              m_recorder->errorString().toStdString());
    }
    QCoro::Task<QString> stopVideoRecording() override {
        QPointer<QtCameraController> self(this);
        // Also refuses a second call while the first is still finishing, because m_finishing makes
        // isRecordingVideo() false.
        if (!isRecordingVideo()) throw CameraError("not recording");
        auto* latch = new AsyncLatch(this);
        // Only StoppedState ends the wait as a success, as the file is not complete before the
        // recorder has stopped.
        connect(m_recorder, &QMediaRecorder::recorderStateChanged, latch,
                [latch](QMediaRecorder::RecorderState state) {
                    if (state == QMediaRecorder::StoppedState) latch->fire();
                });
        connect(m_recorder, &QMediaRecorder::errorOccurred, latch, [latch] { latch->fire(); });
        // Set before stop(), which may report its new state at once; listeners then already see
        // the recording as finishing.
        m_finishing = true;
        m_recorder->stop();
        emit changed();
        auto waiting = waitForLatch(latch, kCameraStepLimitMs);
        const bool stopped = co_await std::move(waiting);
        if (!self) throw CameraError("the camera went away");
        latch->deleteLater();
        // Cleared before the checks below can throw, so a failed stop does not leave the
        // controller finishing for good.
        m_finishing = false;
        emit changed();
        // The recorder is asked where it wrote, since that may differ from the location requested.
        // A location that is not a local file gives an empty path and counts as a failure.
        const QString path = m_recorder->actualLocation().toLocalFile();
        if (!stopped || path.isEmpty()) throw CameraError("the recording was not finished");
        co_return path;
    }
    QCoro::Task<QString> takePicture() override {
        QPointer<QtCameraController> self(this);
        if (!m_capture->isReadyForCapture()) throw CameraError("not ready to take a picture");
        const QString path = uploadTempFilePath(QStringLiteral("camera"), QStringLiteral("jpg"));
        auto* latch = new AsyncLatch(this);
        bool saved = false;
        // Waits for imageSaved rather than for the capture itself, so the file has been written
        // when its path is returned. An error or a timeout leaves saved false, which is why the
        // result of the wait is not needed.
        connect(m_capture, &QImageCapture::imageSaved, latch, [latch, &saved](int, const QString&) {
            saved = true;
            latch->fire();
        });
        connect(m_capture, &QImageCapture::errorOccurred, latch, [latch] { latch->fire(); });
        m_capture->captureToFile(path);
        auto waiting = waitForLatch(latch, kCameraStepLimitMs);
        co_await std::move(waiting);
        if (!self) throw CameraError("the camera went away");
        latch->deleteLater();
        if (!saved) throw CameraError("the picture was not saved");
        co_return path;
    }
    // Null detaches the view; frames then go nowhere while the camera keeps running.
    void setVideoSink(QVideoSink* sink) override { m_session.setVideoSink(sink); }

private:
    QCameraDevice m_device;
    // Held by value, so it is destroyed before the camera, capture and recorder, which are
    // children deleted later by the QObject base.
    QMediaCaptureSession m_session;
    QCamera* m_camera = nullptr;
    QImageCapture* m_capture = nullptr;
    QMediaRecorder* m_recorder = nullptr;
    // True from the request to stop until the recorder has stopped, failed or run out of time.
    bool m_finishing = false;
};

class QtCameraBackend : public CameraBackend {
public:
    QCoro::Task<QList<CameraDescription>> availableCameras() override {
        QList<CameraDescription> out;
        // The device id serves as the description's name, and createController() finds the device
        // again by it.
        for (const QCameraDevice& device : QMediaDevices::videoInputs())
            out.append({QString::fromLatin1(device.id()), lensOf(device), QString()});
        co_return out;
    }
    std::unique_ptr<CameraController> createController(CameraDescription description,
                                                       bool enableAudio) override {
        for (const QCameraDevice& device : QMediaDevices::videoInputs())
            if (QString::fromLatin1(device.id()) == description.name)
                return std::make_unique<QtCameraController>(std::move(description), device,
                                                            enableAudio);
        // The device may have been unplugged since it was listed. The caller still gets a
        // controller, never null; Qt takes an empty QCameraDevice to mean the system's default
        // camera.
        return std::make_unique<QtCameraController>(std::move(description), QCameraDevice(),
                                                    enableAudio);
    }
};

}  // namespace

std::unique_ptr<CameraBackend> createQtCameraBackend() {
    return std::make_unique<QtCameraBackend>();
}
