#pragma once
// What the in-app camera needs of a camera: list the cameras, open one, show
// its frames in a QML VideoOutput's sink, take a picture into a file, record
// a video into a file, and the optional controls (zoom, flash, focus and
// exposure point, capture orientation lock, stabilisation). Every operation
// is asynchronous and may throw CameraError. Linux and Windows go through Qt
// Multimedia (QtCameraBackend); the file camera stands in for a real one in
// tests, benchmarks and on machines without a camera.

#include "core/base/providers.h"
#include "core/capture/capture_orientation.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QSize>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

class QVideoSink;

enum class CameraLensDirection { front, back, external };
enum class CameraFlashMode { off, automatic, always };

struct CameraDescription {
    // Identifies the camera; two descriptions of one camera share it.
    QString name;
    CameraLensDirection lensDirection = CameraLensDirection::back;
    // "wide", "ultraWide", "telephoto" or empty when the platform cannot tell.
    QString lensType;
    bool operator==(const CameraDescription&) const = default;
};

// The text is for the log, never for the user.
class CameraError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One opened camera. It is made closed; initialize opens it and dispose
// closes it for good. `changed` is emitted whenever one of the values below
// changes.
class CameraController : public QObject {
    Q_OBJECT
public:
    explicit CameraController(CameraDescription description, QObject* parent = nullptr)
        : QObject(parent), m_description(std::move(description)) {}
    ~CameraController() override = default;

    const CameraDescription& description() const { return m_description; }

    virtual QCoro::Task<void> initialize() = 0;
    // Stops the frames, any recording, and lets the camera go. Never throws.
    virtual QCoro::Task<void> dispose() = 0;

    virtual bool isInitialized() const = 0;
    virtual bool isRecordingVideo() const = 0;
    // A stopped recording whose file is still being written: stopping ends
    // the recording at once, the file is whole only when the stop completes.
    // `changed` is emitted at both edges.
    virtual bool isFinishingRecording() const = 0;
    // The size of the frames as the camera delivers them; none while unknown.
    virtual std::optional<QSize> previewSize() const = 0;
    virtual DeviceOrientation deviceOrientation() const = 0;
    virtual std::optional<DeviceOrientation> lockedCaptureOrientation() const = 0;
    // Desktop cameras deliver their frames as the scene stands, whatever the
    // device orientation reads; then the pictures need no turn for it.
    virtual bool framesUpright() const = 0;

    virtual QCoro::Task<double> minZoomLevel() = 0;
    virtual QCoro::Task<double> maxZoomLevel() = 0;
    virtual QCoro::Task<void> setZoomLevel(double level) = 0;
    virtual QCoro::Task<void> setFlashMode(CameraFlashMode mode) = 0;
    virtual QCoro::Task<void> setAutoFocus() = 0;
    virtual QCoro::Task<void> setAutoExposure() = 0;
    // Points in 0..1 of the picture.
    virtual QCoro::Task<void> setExposurePoint(QPointF point) = 0;
    virtual QCoro::Task<void> setFocusPoint(QPointF point) = 0;
    virtual QCoro::Task<void> lockCaptureOrientation(DeviceOrientation orientation) = 0;
    virtual QCoro::Task<void> unlockCaptureOrientation() = 0;
    virtual QCoro::Task<void> setVideoStabilization(bool on) = 0;

    virtual QCoro::Task<void> prepareForVideoRecording() = 0;
    virtual QCoro::Task<void> startVideoRecording() = 0;
    // The recorded file.
    virtual QCoro::Task<QString> stopVideoRecording() = 0;
    // The picture's file.
    virtual QCoro::Task<QString> takePicture() = 0;

    // Where the frames go (a VideoOutput's videoSink); null detaches.
    virtual void setVideoSink(QVideoSink* sink) = 0;

signals:
    void changed();

private:
    CameraDescription m_description;
};

class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    virtual QCoro::Task<QList<CameraDescription>> availableCameras() = 0;
    // A closed controller for the camera, at the highest resolution it offers.
    virtual std::unique_ptr<CameraController> createController(CameraDescription description,
                                                               bool enableAudio) = 0;
};

// Qt Multimedia's cameras.
std::unique_ptr<CameraBackend> createQtCameraBackend();
// The file camera when QUILLO_FILE_CAMERAS names cameras, else Qt's.
extern const Provider<CameraBackend> cameraBackendProvider;
