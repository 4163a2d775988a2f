#pragma once
// A camera made of ffmpeg: each camera is a lavfi source (or a clip looped
// forever) decoded by an ffmpeg child at its own pace and drawn into the
// preview's sink on the GUI thread. A picture is the frame on show written as
// JPEG (or a given JPEG, EXIF turn and all); a recording is the source cut by
// ffmpeg to the time the recording ran on the clock, optionally stored turned
// and tagged for players to turn back. Zoom bounds, slow zoom calls and
// failures are set per camera or per backend, so tests can walk every path
// of the camera screen on a machine without a camera.
//
// QUILLO_FILE_CAMERAS="back:testsrc2;front:smptebars" makes the app use it;
// each entry is <lens>:<lavfi source or clip path>[:<max zoom>].

#include "core/base/clock.h"
#include "platform/camera_backend.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QProcess>

#include <memory>

class AsyncLatch;

struct FileCameraSpec {
    CameraDescription description;
    // A lavfi graph ("testsrc2") or the path of a clip.
    QString source = QStringLiteral("testsrc2");
    QSize size{640, 480};
    int fps = 15;
    double minZoom = 1.0;
    double maxZoom = 1.0;
    // Set: a picture is a copy of this JPEG rather than the frame on show.
    QString photoFixture;
    // Set (90, 180 or 270): a recording is stored turned back by this much
    // clockwise and tagged so that players turn it forward.
    int recordingTurn = 0;
};

// Which calls fail, for every controller made from here on.
struct FileCameraFailures {
    bool listCameras = false;
    bool initialize = false;
    bool zoomBounds = false;
    bool setZoom = false;
    bool flash = false;
    bool focus = false;
    bool takePicture = false;
    bool prepareRecording = false;
    bool startRecording = false;
    bool stopRecording = false;
};

// Steps a test can hold back until it lets them go.
enum class FileCameraStep { initialize, startRecording };

class FileCameraBackend;

class FileCameraController : public CameraController {
    Q_OBJECT
public:
    FileCameraController(FileCameraBackend& backend, FileCameraSpec spec,
                         QObject* parent = nullptr);
    ~FileCameraController() override;

    QCoro::Task<void> initialize() override;
    QCoro::Task<void> dispose() override;
    bool isInitialized() const override { return m_initialized; }
    bool isRecordingVideo() const override { return m_recording; }
    bool isFinishingRecording() const override { return m_finishing > 0; }
    std::optional<QSize> previewSize() const override;
    DeviceOrientation deviceOrientation() const override { return DeviceOrientation::portraitUp; }
    std::optional<DeviceOrientation> lockedCaptureOrientation() const override { return m_locked; }
    bool framesUpright() const override { return true; }

    QCoro::Task<double> minZoomLevel() override;
    QCoro::Task<double> maxZoomLevel() override;
    QCoro::Task<void> setZoomLevel(double level) override;
    QCoro::Task<void> setFlashMode(CameraFlashMode mode) override;
    QCoro::Task<void> setAutoFocus() override;
    QCoro::Task<void> setAutoExposure() override;
    QCoro::Task<void> setExposurePoint(QPointF point) override;
    QCoro::Task<void> setFocusPoint(QPointF point) override;
    QCoro::Task<void> lockCaptureOrientation(DeviceOrientation orientation) override;
    QCoro::Task<void> unlockCaptureOrientation() override;
    QCoro::Task<void> setVideoStabilization(bool on) override;
    QCoro::Task<void> prepareForVideoRecording() override;
    QCoro::Task<void> startVideoRecording() override;
    QCoro::Task<QString> stopVideoRecording() override;
    QCoro::Task<QString> takePicture() override;
    void setVideoSink(QVideoSink* sink) override;

    bool isDisposed() const { return m_disposed; }
    double zoom() const { return m_zoom; }
    CameraFlashMode flashMode() const { return m_flash; }
    std::optional<QPointF> focusPoint() const { return m_focusPoint; }
    std::optional<bool> stabilization() const { return m_stabilization; }
    // Frames drawn into a sink so far.
    int framesShown() const { return m_framesShown; }
    QImage lastFrame() const { return m_lastFrame; }

private:
    void readFrames();
    void showFrame(const QImage& frame);
    QImage zoomed(const QImage& frame) const;
    QStringList sourceArgs() const;

    FileCameraBackend& m_backend;
    FileCameraSpec m_spec;
    QProcess* m_process = nullptr;
    AsyncLatch* m_firstFrame = nullptr;
    QByteArray m_buffer;
    QImage m_lastFrame;
    QPointer<QVideoSink> m_sink;
    bool m_initialized = false;
    bool m_disposed = false;
    bool m_recording = false;
    bool m_prepared = false;
    // Stops whose cut is still running (a new recording may start meanwhile).
    int m_finishing = 0;
    qint64 m_recordStartMs = 0;
    double m_zoom = 1.0;
    CameraFlashMode m_flash = CameraFlashMode::off;
    std::optional<QPointF> m_focusPoint;
    std::optional<DeviceOrientation> m_locked;
    std::optional<bool> m_stabilization;
    int m_framesShown = 0;
};

class FileCameraBackend : public CameraBackend {
public:
    FileCameraBackend(Clock& clock, QList<FileCameraSpec> cameras);
    ~FileCameraBackend() override;

    // The cameras of QUILLO_FILE_CAMERAS-style text; entries that make no
    // sense are left out.
    static QList<FileCameraSpec> parseCameras(const QString& text);

    QCoro::Task<QList<CameraDescription>> availableCameras() override;
    std::unique_ptr<CameraController> createController(CameraDescription description,
                                                       bool enableAudio) override;

    Clock& clock() const { return m_clock; }
    QList<FileCameraSpec> cameras;
    FileCameraFailures fail;
    // How long, on the clock, each set-zoom call takes.
    int zoomCallMs = 0;
    // Every level sent to a camera, and the most that were out at once.
    QList<double> zoomCalls;
    int zoomCallsOut = 0;
    int mostZoomCallsOut = 0;
    // While a step is held, every controller's call of it waits for release.
    void hold(FileCameraStep step);
    void release(FileCameraStep step);
    // Calls waiting at the step now.
    int waitingAt(FileCameraStep step) const { return m_waiting.value(int(step)); }
    QCoro::Task<void> waitWhileHeld(FileCameraStep step);
    // Every controller made, newest last (null once deleted).
    QList<QPointer<FileCameraController>> controllers;
    FileCameraController* last() const;
    int listCalls = 0;
    // Every recording's file a stop handed out, oldest first. Shared: a cut
    // may end after the backend has gone.
    const std::shared_ptr<QStringList> recordings = std::make_shared<QStringList>();

private:
    Clock& m_clock;
    QHash<int, QPointer<AsyncLatch>> m_holds;
    QHash<int, int> m_waiting;
};
