#pragma once
// The in-app camera (VantroCameraScreen.qml): the preview of one of the
// device's cameras, a click on the shutter for a photo, a hold for a video
// (hands-free after a slide to the right), zoom by chips, pinch and sliding
// up, focus where the preview is tapped, flash, lens flip and the gallery.
// Each capture goes to the capture preview; what the preview sends comes
// back as this page's result, and leaving the preview opens the camera again.
//
// Set-ups are numbered: the newest one wins, and one that finds itself
// outdated after any wait disposes the camera it opened and changes nothing.
// Timers run on the injectable clock.
//
//   auto opening = openVantroCamera(&navigator, {});
//   if (auto result = co_await std::move(opening)) ...   // the user sent

#include "core/base/providers.h"
#include "core/capture/camera_zoom_drain.h"
#include "core/capture/camera_zoom_presets.h"
#include "core/capture/capture_orientation.h"
#include "core/capture/vantro_camera_result.h"
#include "platform/camera_backend.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AppNavigator;
class AppTimer;
class AppToast;
class Clock;
class KeepAwake;
class QVideoSink;

struct VantroCameraInput {
    // The gallery button (the opener closes the camera and opens its picker).
    std::function<void()> onGallery;
};
Q_DECLARE_METATYPE(VantroCameraInput)

class VantroCameraScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigator")
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool initializing READ initializing NOTIFY stateChanged)
    // The error view's message; empty without an error.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool hasCamera READ hasCamera NOTIFY stateChanged)
    Q_PROPERTY(QSize previewSize READ previewSize NOTIFY stateChanged)
    Q_PROPERTY(bool mirror READ mirror NOTIFY stateChanged)
    Q_PROPERTY(bool takingPhoto READ takingPhoto NOTIFY stateChanged)
    Q_PROPERTY(bool processingPhoto READ processingPhoto NOTIFY stateChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY stateChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY stateChanged)
    Q_PROPERTY(double lockOpacity READ lockOpacity NOTIFY stateChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY elapsedChanged)
    Q_PROPERTY(bool flashAvailable READ flashAvailable NOTIFY stateChanged)
    // 0 off, 1 auto, 2 always.
    Q_PROPERTY(int flashMode READ flashMode NOTIFY stateChanged)
    Q_PROPERTY(bool canFlip READ canFlip NOTIFY stateChanged)
    // [{label, level}], empty when fewer than two.
    Q_PROPERTY(QVariantList zoomPresets READ zoomPresets NOTIFY zoomChanged)
    Q_PROPERTY(int selectedPreset READ selectedPreset NOTIFY zoomChanged)
    Q_PROPERTY(bool hasFocusPoint READ hasFocusPoint NOTIFY focusChanged)
    Q_PROPERTY(QPointF focusPoint READ focusPoint NOTIFY focusChanged)
    // Changes with each accepted tap, so the view starts a new ring.
    Q_PROPERTY(int focusSerial READ focusSerial NOTIFY focusChanged)
    Q_PROPERTY(QVariant texts READ textsValue NOTIFY textsChanged)

public:
    enum class InitError { notFound, couldNotOpen };

    static constexpr int kTickMs = 500;
    static constexpr int kMaxRecordingMs = 300000;
    static constexpr int kMinRecordingMs = 400;
    static constexpr int kPresetSettleMs = 64;
    static constexpr int kFocusRestoreMs = 2000;
    static constexpr double kLockTravel = 72;
    static constexpr double kLockOpacityRest = 0.35;

    VantroCameraScreenModel(ProviderContainer& container, VantroCameraInput input,
                            QObject* parent = nullptr);
    // Stops the set-up, the timers and the keep-awake request, and lets the
    // camera go without waiting.
    ~VantroCameraScreenModel() override;

    bool loading() const { return m_loading; }
    bool initializing() const { return m_initializing; }
    std::optional<InitError> initError() const { return m_initError; }
    QString errorText() const;
    bool hasCamera() const;
    QSize previewSize() const;
    bool mirror() const;
    bool takingPhoto() const { return m_takingPhoto; }
    bool processingPhoto() const { return m_processingPhoto; }
    bool recording() const { return m_recording; }
    bool locked() const { return m_locked; }
    // A discarded or too short recording whose file is not yet deleted.
    bool discardingRecording() const { return m_discardsRunning > 0; }
    double lockOpacity() const { return m_lockOpacity; }
    qint64 elapsedMs() const { return m_elapsedMs; }
    QString badgeText() const;
    bool flashAvailable() const;
    int flashMode() const { return int(m_flashMode); }
    bool canFlip() const;
    QList<CameraZoomPreset> presets() const;
    QVariantList zoomPresets() const;
    int selectedPreset() const { return m_selectedPreset.value_or(-1); }
    bool hasFocusPoint() const { return m_focusPoint.has_value(); }
    QPointF focusPoint() const { return m_focusPoint.value_or(QPointF()); }
    int focusSerial() const { return m_focusSerial; }
    QVariantMap texts() const;
    QVariant textsValue() const { return texts(); }

    // Zoom as the user sees it, and the camera's bounds.
    double logicalZoom() const { return m_zoom.logical(); }
    double minZoom() const { return m_minZoom; }
    double maxZoom() const { return m_maxZoom; }
    const CameraZoomDrain& zoomDrain() const { return m_zoom; }
    CameraController* controller() const { return m_controller.get(); }
    int initGeneration() const { return int(m_initGeneration); }
    bool keepsAwake() const;

    // The view.
    Q_INVOKABLE void attachVideoSink(QObject* sink);
    Q_INVOKABLE void close();
    Q_INVOKABLE void gallery();
    Q_INVOKABLE void flip();
    Q_INVOKABLE void toggleFlash();
    Q_INVOKABLE void selectPreset(int index);
    // The shutter.
    Q_INVOKABLE void shutterTap();
    Q_INVOKABLE void recordStart();
    // The press's offset from where it began (x right, y down).
    Q_INVOKABLE void recordMove(double dx, double dy);
    Q_INVOKABLE void recordEnd();
    // The preview area.
    Q_INVOKABLE void previewLaidOut(double width, double height);
    Q_INVOKABLE void pointerDown();
    Q_INVOKABLE void pointerUp();
    Q_INVOKABLE void previewTap(double x, double y, double width, double height);
    Q_INVOKABLE void pinchStart();
    Q_INVOKABLE void pinchUpdate(double scale);

    // The flows, for tests that await them.
    QCoro::Task<void> initCamera(std::optional<CameraDescription> description = std::nullopt,
                                 std::optional<CameraLensDirection> preferredLens = std::nullopt);
    QCoro::Task<void> takePhoto();
    QCoro::Task<void> startVideoRecording();
    QCoro::Task<void> stopVideoRecording(bool discard = false);
    // Completes when no set-up runs.
    QCoro::Task<void> settled();

signals:
    void stateChanged();
    void elapsedChanged();
    void zoomChanged();
    void focusChanged();
    void textsChanged();

private:
    struct ControllerDeleter {
        void operator()(CameraController* controller) const;
    };
    using ControllerPtr = std::unique_ptr<CameraController, ControllerDeleter>;

    bool mounted() const { return !m_disposed; }
    QCoro::Task<void> releaseController();
    CameraDescription pickCamera(std::optional<CameraLensDirection> preferredLens) const;
    void classifyBackCameras();
    QCoro::Task<void> flipFlow();
    QCoro::Task<void> toggleFlashFlow();
    QCoro::Task<void> focusFlow(QPointF tap, QPointF point);
    QCoro::Task<void> restoreAutoFocusAndExposure();
    QCoro::Task<void> openPreview(QString extension, bool isVideo, QString path,
                                  bool controllerAlreadyReleased, std::optional<qint64> durationMs);
    QCoro::Task<void> lockCaptureForSession();
    QCoro::Task<void> unlockCaptureForSession();
    QCoro::Task<void> lockCameraCaptureOrientation(QPointer<CameraController> controller,
                                                   DeviceOrientation orientation);
    QCoro::Task<void> refreshPhysicalOrientation();
    QCoro::Task<void> applyVideoStabilization(QPointer<CameraController> controller, bool on);
    void onControllerUpdate();
    void onLifecycle(int state);
    void selectLogicalZoom(double level, bool immediate);
    void applyZoom(double level, bool immediate);
    void scheduleZoomPresetUpdate();
    double minLogicalZoom() const;
    double maxLogicalZoom() const;
    void toastError(const QString& text);
    void setElapsed(qint64 ms);
    void stopTimers();
    void startWakelock();
    void stopWakelock();
    QString fileName(const QString& extension) const;
    // The orientation the normalisation turns the capture for; none when the
    // camera's frames stand upright already.
    std::optional<DeviceOrientation> captureOrientationFor(
        const CameraController* controller, std::optional<DeviceOrientation> locked) const;
    void dispose();

    ProviderContainer& m_container;
    VantroCameraInput m_input;
    Clock& m_clock;
    CameraBackend& m_backend;
    KeepAwake& m_keepAwake;
    AppToast& m_toast;
    int m_routeId = -1;
    bool m_disposed = false;

    QList<CameraDescription> m_cameras;
    ControllerPtr m_controller;
    QMetaObject::Connection m_controllerListener;
    QPointer<QVideoSink> m_sink;
    std::optional<CameraDescription> m_mainBack;
    std::optional<CameraDescription> m_ultraWideBack;
    std::optional<double> m_pendingZoom;
    quint64 m_initGeneration = 0;
    bool m_initializing = false;
    bool m_loading = true;
    std::optional<InitError> m_initError;
    bool m_takingPhoto = false;
    bool m_processingPhoto = false;
    bool m_recording = false;
    bool m_startingRecording = false;
    // The press that started the recording ended before it began.
    bool m_endBeforeStart = false;
    bool m_locked = false;
    int m_discardsRunning = 0;
    bool m_longPressBegan = false;
    std::optional<qint64> m_recordingStartMs;
    std::unique_ptr<AppTimer> m_tickTimer;
    std::unique_ptr<AppTimer> m_maxDurationTimer;
    std::unique_ptr<AppTimer> m_presetTimer;
    std::unique_ptr<AppTimer> m_focusTimer;
    qint64 m_elapsedMs = 0;
    double m_lockOpacity = kLockOpacityRest;
    std::optional<CameraLensDirection> m_lastLens;
    CameraFlashMode m_flashMode = CameraFlashMode::off;
    std::optional<CameraLensDirection> m_lensAtPause;
    bool m_awake = false;

    double m_minZoom = 1.0;
    double m_maxZoom = 1.0;
    double m_lastMaxZoom = 1.0;
    CameraZoomDrain m_zoom;
    double m_pinchBase = 1.0;
    double m_lastPinchScale = 1.0;
    double m_slideBase = 1.0;
    double m_slideTravel = 400;
    std::optional<int> m_selectedPreset;

    DeviceOrientation m_physicalOrientation = DeviceOrientation::portraitUp;
    std::optional<DeviceOrientation> m_lockedOrientation;

    std::optional<QPointF> m_focusPoint;
    int m_focusSerial = 0;
    int m_pointerCount = 0;
};

// Pushes the camera and completes with what the capture preview sent, or
// none when the camera was closed.
QCoro::Task<std::optional<VantroCameraResult>> openVantroCamera(AppNavigator* navigator,
                                                                VantroCameraInput input);
