/*
 * Runs the camera page: it opens a device camera, shows its picture, takes a photo or records a
 * video, and hands the file to the preview page. The path of a capture is to lock the orientation,
 * capture, normalise the file, release the camera and call openPreview(), which then either sets
 * the camera up again or closes this page with the result. Set-ups are numbered by
 * m_initGeneration, and one that finds a newer number after a wait gives up and disposes of the
 * controller it opened. The controller and the page can both go away during a wait, so the
 * coroutines hold QPointers and test them again afterwards.
 */
#include "screens/capture/vantro_camera_screen.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/prefs/chat_prefs.h"
#include "core/shell/app_lifecycle.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "l10n/text_pair.h"
#include "platform/keep_awake.h"
#include "screens/capture/media_capture_preview_screen.h"
#include "services/capture/capture_image_normalize.h"
#include "services/capture/capture_video_normalize.h"

#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>
#include <QVideoSink>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcCamera, "quillo.camera")

namespace {
namespace VantroCameraTexts {
// Each pair holds the English text first and the Hungarian one second. The first two pairs are
// shown as the page's error text; the three that follow are shown as toasts.
const TextPair notFound{"No camera found on this device.",
                        "Nem található kamera ezen az eszközön."};
const TextPair couldNotOpen{"Could not open camera.", "Nem sikerült megnyitni a kamerát."};
const TextPair couldNotTakePhoto{"Could not take photo", "Nem sikerült fotót készíteni"};
const TextPair couldNotStartVideo{"Could not start video recording",
                                  "Nem sikerült elindítani a videófelvételt"};
const TextPair couldNotSaveVideo{"Could not save video", "Nem sikerült menteni a videót"};
// The trailing space is part of the text: badgeText() joins the prefix and the running time
// directly, without adding a separator.
const TextPair lockedPrefix{"Locked ", "Zárolva "};
const TextPair close{"Close", "Bezárás"};
const TextPair flash{"Flash", "Vaku"};
const TextPair gallery{"Gallery", "Galéria"};
const TextPair flip{"Switch camera", "Kameraváltás"};
const TextPair shutter{"Take a photo, or hold to record",
                       "Fotó készítése, vagy tartsd a felvételhez"};
}  // namespace VantroCameraTexts

// Also compared with the navigator's top page before this page is popped, so that a page lying
// over the camera is not closed by mistake.
const QString kCameraPageKind = QStringLiteral("VantroCameraScreen");
const QString kCameraInputArg = QStringLiteral("input");

// Statics in one source file are initialised in the order they are written, so the two strings
// above must stay above this registration.
const PageRegistration vantroCameraPage{
    {kCameraPageKind,
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/capture/VantroCameraScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         // The input travels as a QVariant in the page's arguments. If the argument is absent,
         // value() gives a default-constructed VantroCameraInput, and the page then opens with the
         // defaults.
         return new VantroCameraScreenModel(
             c, page.args.value(kCameraInputArg).value<VantroCameraInput>());
     }}};

// A set-up that a newer one (or the screen's end) overtook.
struct SetupOutdated {};

// A failed zoom call in the form of a task. The co_return after the throw is what makes this
// function a coroutine, so the error is stored in the returned task and surfaces where that task
// is awaited, not in the code that calls the function.
QCoro::Task<void> cameraGone() {
    throw CameraError("the camera was closed");
    co_return;
}

}  // namespace

void VantroCameraScreenModel::ControllerDeleter::operator()(CameraController* controller) const {
    // Never deleted from inside one of its own signals or awaits.
    if (controller) controller->deleteLater();
}

// Members are initialised in the order the class declares them, so m_clock must stay declared
// ahead of the timers and m_zoom, which are built from it. The camera set-up starts last, when the
// listeners are connected.
VantroCameraScreenModel::VantroCameraScreenModel(ProviderContainer& container,
                                                 VantroCameraInput input, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_input(std::move(input))
    , m_clock(container.read(clockProvider).clock())
    , m_backend(container.read(cameraBackendProvider))
    , m_keepAwake(container.read(keepAwakeProvider))
    , m_toast(container.read(appToastProvider))
    , m_tickTimer(m_clock.createTimer())
    , m_maxDurationTimer(m_clock.createTimer())
    , m_presetTimer(m_clock.createTimer())
    , m_focusTimer(m_clock.createTimer())
    , m_zoom(m_clock) {
    // The error text and the badge of a locked recording contain translated words too, so the
    // state and elapsed signals go out together with the one for the texts.
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        emit stateChanged();
        emit elapsedChanged();
    });
    m_maxDurationTimer->setSingleShot(true);
    m_presetTimer->setSingleShot(true);
    m_focusTimer->setSingleShot(true);
    // The time is read from the clock at each tick instead of adding up ticks, so a late or missed
    // tick does not make the shown length drift.
    connect(m_tickTimer.get(), &AppTimer::timeout, this, [this] {
        if (m_recordingStartMs) setElapsed(m_clock.monotonicMs() - *m_recordingStartMs);
    });
    // Reaching the longest length ends the recording like a normal stop: the video is kept and
    // goes on to the preview.
    connect(m_maxDurationTimer.get(), &AppTimer::timeout, this, [this] {
        if (m_recording)
            fireAndForget(stopVideoRecording(false), QStringLiteral("camera recording limit"));
    });
    // Runs once the zoom has been still for kPresetSettleMs, so the marked preset does not flicker
    // while a pinch or slide passes several levels.
    connect(m_presetTimer.get(), &AppTimer::timeout, this, [this] {
        m_selectedPreset = closestCameraZoomPresetIndex(presets(), m_zoom.logical());
        emit zoomChanged();
    });
    connect(m_focusTimer.get(), &AppTimer::timeout, this, [this] {
        m_focusPoint.reset();
        emit focusChanged();
        fireAndForget(restoreAutoFocusAndExposure(), QStringLiteral("camera focus restore"));
    });
    connect(&m_zoom, &CameraZoomDrain::levelApplied, this, [this] { scheduleZoomPresetUpdate(); });

    auto& lifecycle = container.read(appLifecycleProvider);
    lifecycle.listen(this,
                     [this](AppLifecycleState, AppLifecycleState next) { onLifecycle(int(next)); });
    AppNavigator& navigator = container.read(appNavigatorProvider);
    // The model learns its own route id by looking for itself in the announced route. Once an id
    // is known, later pushes, such as the preview's, leave it alone.
    connect(&navigator, &AppNavigator::routePushed, this, [this](const QVariantMap& route) {
        if (m_routeId < 0 && route.value(QStringLiteral("model")).value<QObject*>() == this)
            m_routeId = route.value(QStringLiteral("routeId")).toInt();
    });
    // The camera is let go as soon as the page is popped, without waiting for the model to be
    // destroyed.
    connect(&navigator, &AppNavigator::routePopped, this, [this](int routeId) {
        if (routeId == m_routeId) dispose();
    });
    fireAndForget(initCamera(), QStringLiteral("camera set-up"));
}

VantroCameraScreenModel::~VantroCameraScreenModel() {
    // Does nothing if the pop has already disposed of the camera; it covers a model that is
    // destroyed without its route being popped.
    dispose();
}

// Ends the use of the camera, once. It cannot wait, as the destructor calls it too, so the
// controller's own disposal is started here and left to finish by itself.
void VantroCameraScreenModel::dispose() {
    if (m_disposed) return;
    m_disposed = true;
    stopTimers();
    m_presetTimer->stop();
    m_focusTimer->stop();
    // A running set-up stops at its next wait.
    ++m_initGeneration;
    m_lockedOrientation.reset();
    if (m_controllerListener) disconnect(m_controllerListener);
    stopWakelock();
    // Takes away the function that passes zoom levels to the controller before that controller is
    // disposed of.
    m_zoom.setSender({});
    if (m_controller) {
        m_controller->setVideoSink(nullptr);
        // Its disposal runs on; the deleter lets it finish before the object goes.
        fireAndForget(m_controller->dispose(), QStringLiteral("camera dispose"));
        m_controller.reset();
    }
}

// ---- what the view shows -------------------------------------------------------

QString VantroCameraScreenModel::errorText() const {
    if (!m_initError) return {};
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return l10n.text(*m_initError == InitError::notFound ? VantroCameraTexts::notFound
                                                         : VantroCameraTexts::couldNotOpen);
}

// False during a set-up even if a controller exists, because m_loading is cleared only at the
// hand-over or when the set-up fails.
bool VantroCameraScreenModel::hasCamera() const {
    return !m_loading && m_controller && m_controller->isInitialized();
}

// Without a known size the answer is 1 by 1 and not an empty size, so an aspect ratio worked out
// from it has no zero to divide by.
QSize VantroCameraScreenModel::previewSize() const {
    if (!m_controller) return QSize(1, 1);
    return m_controller->previewSize().value_or(QSize(1, 1));
}

// Besides turning the shown picture, this goes into previewTap(), so that a tap on a mirrored
// picture is mapped to the matching point of the camera's frame.
bool VantroCameraScreenModel::mirror() const {
    return m_controller && m_controller->description().lensDirection == CameraLensDirection::front;
}

QString VantroCameraScreenModel::badgeText() const {
    const QString time = formatCameraRecordingDuration(m_elapsedMs);
    if (!m_locked) return time;
    return m_container.read(appLocalizationsProvider).text(VantroCameraTexts::lockedPrefix) + time;
}

bool VantroCameraScreenModel::flashAvailable() const {
    return m_controller && m_controller->description().lensDirection == CameraLensDirection::back;
}

bool VantroCameraScreenModel::canFlip() const {
    return m_cameras.size() >= 2 && !m_recording && !m_takingPhoto && !m_initializing &&
           m_controller;
}

bool VantroCameraScreenModel::keepsAwake() const {
    return m_awake;
}

// Built afresh from the present zoom bounds on each call. An index into the list is therefore
// meaningful only as long as the bounds stay the same.
QList<CameraZoomPreset> VantroCameraScreenModel::presets() const {
    return buildCameraZoomPresets(m_ultraWideBack.has_value(), maxLogicalZoom(), minLogicalZoom());
}

QVariantList VantroCameraScreenModel::zoomPresets() const {
    const QList<CameraZoomPreset> list = presets();
    QVariantList out;
    // A single preset offers no choice, so the view gets an empty list. Otherwise the order is
    // that of presets(), which lets the view pass a position straight back to selectPreset().
    if (list.size() < 2) return out;
    for (const CameraZoomPreset& preset : list)
        out.append(QVariantMap{{QStringLiteral("label"), preset.label},
                               {QStringLiteral("level"), preset.level}});
    return out;
}

QVariantMap VantroCameraScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("close"), l10n.text(VantroCameraTexts::close)},
            {QStringLiteral("flash"), l10n.text(VantroCameraTexts::flash)},
            {QStringLiteral("gallery"), l10n.text(VantroCameraTexts::gallery)},
            {QStringLiteral("flip"), l10n.text(VantroCameraTexts::flip)},
            {QStringLiteral("shutter"), l10n.text(VantroCameraTexts::shutter)}};
}

void VantroCameraScreenModel::toastError(const QString& text) {
    if (mounted()) m_toast.error(text);
}

void VantroCameraScreenModel::setElapsed(qint64 ms) {
    if (ms == m_elapsedMs) return;
    m_elapsedMs = ms;
    emit elapsedChanged();
}

// Stops the two timers that belong to a recording. The preset and focus timers run independently
// of one, and dispose() stops them itself.
void VantroCameraScreenModel::stopTimers() {
    m_tickTimer->stop();
    m_maxDurationTimer->stop();
}

void VantroCameraScreenModel::startWakelock() {
    m_keepAwake.enable();
    m_awake = true;
}

// The m_awake flag makes this harmless when the wakelock was not taken, as when a recording fails
// before it starts, and keeps disable() from being called twice for one enable().
void VantroCameraScreenModel::stopWakelock() {
    if (!m_awake) return;
    m_awake = false;
    m_keepAwake.disable();
}

// The name uses wall-clock milliseconds: at 1700000000000 with "jpg" it is
// "capture_1700000000000.jpg". It is the name given to the preview's input, not the path of the
// file on disk.
QString VantroCameraScreenModel::fileName(const QString& extension) const {
    return QStringLiteral("capture_%1.%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(extension);
}

// ---- set-up and release ----------------------------------------------------------

QCoro::Task<void> VantroCameraScreenModel::settled() {
    QPointer<VantroCameraScreenModel> self(this);
    while (self && m_initializing) {
        auto waiting = qCoro(this, &VantroCameraScreenModel::stateChanged);
        co_await std::move(waiting);
    }
}

// Closes the present camera. The controller is moved out of the member before the wait, so other
// code sees at once that there is no camera and cannot use one that is half closed. An error from
// the disposal is logged and goes no further.
QCoro::Task<void> VantroCameraScreenModel::releaseController() {
    m_lockedOrientation.reset();
    if (m_controllerListener) disconnect(m_controllerListener);
    m_zoom.setSender({});
    ControllerPtr controller = std::move(m_controller);
    if (!controller) co_return;
    controller->setVideoSink(nullptr);
    emit stateChanged();
    try {
        auto disposing = controller->dispose();
        co_await std::move(disposing);
    } catch (const std::exception& e) {
        qCInfo(lcCamera) << "camera dispose failed:" << e.what();
    }
}

// Needs a list that is not empty. The back lens is wanted by default, and the first camera of the
// list stands in when the wanted lens is missing: with one front camera and no preference, the
// search for a back lens finds nothing and the front camera is returned.
CameraDescription VantroCameraScreenModel::pickCamera(
    std::optional<CameraLensDirection> preferredLens) const {
    const CameraLensDirection lens = preferredLens.value_or(CameraLensDirection::back);
    if (lens == CameraLensDirection::back && m_mainBack) return *m_mainBack;
    for (const CameraDescription& camera : m_cameras)
        if (camera.lensDirection == lens) return camera;
    return m_cameras.first();
}

void VantroCameraScreenModel::classifyBackCameras() {
    for (const CameraDescription& camera : m_cameras) {
        if (camera.lensDirection != CameraLensDirection::back) continue;
        // The first back camera found becomes the main one and is kept through later set-ups, so
        // that coming back from the front lens opens the same camera again.
        if (!m_mainBack) m_mainBack = camera;
        // Which back camera is the ultra-wide one is not known on the desktop.
        m_ultraWideBack.reset();
        return;
    }
}

// Opens a camera and makes it the current one. An explicit description wins over preferredLens,
// which wins over the back lens. Calls may overlap: each raises the generation, and an older one
// notices this after its next wait and withdraws. Failures end up in m_initError, not in an
// exception to the caller.
QCoro::Task<void> VantroCameraScreenModel::initCamera(
    std::optional<CameraDescription> description,
    std::optional<CameraLensDirection> preferredLens) {
    QPointer<VantroCameraScreenModel> self(this);
    const quint64 generation = ++m_initGeneration;
    m_initializing = true;
    if (mounted()) {
        m_loading = true;
        m_initError.reset();
        emit stateChanged();
    }
    // The old camera is closed before a new one is opened, and the old controller is gone from
    // m_controller from here until the hand-over.
    auto releasing = releaseController();
    co_await std::move(releasing);

    // self has to be tested first: if the model was destroyed during a wait, the members behind it
    // can no longer be read. This check follows the waits after which the set-up goes on to change
    // the model.
    const auto current = [&self, this, generation] {
        return self && !m_disposed && m_initGeneration == generation;
    };
    ControllerPtr created;
    bool outdated = false;
    bool failed = false;
    bool handedOver = false;
    try {
        if (!current()) throw SetupOutdated{};
        // The list is kept once cameras have been found. An empty one is not, so the next set-up
        // asks the backend again and can find a camera plugged in meanwhile.
        if (m_cameras.isEmpty()) {
            auto listing = m_backend.availableCameras();
            QList<CameraDescription> cameras = co_await std::move(listing);
            // The listing goes into a local variable first, so a set-up that was overtaken during
            // the wait leaves m_cameras untouched.
            if (!current()) throw SetupOutdated{};
            m_cameras = std::move(cameras);
        }
        // Finding no camera is an ordinary end and not a failure: it has an error text of its own,
        // and nothing has been opened that would need disposal.
        if (m_cameras.isEmpty()) {
            m_initError = InitError::notFound;
            m_loading = false;
            m_initializing = false;
            emit stateChanged();
            co_return;
        }
        classifyBackCameras();
        const CameraDescription chosen = description ? *description : pickCamera(preferredLens);

        // One resolution preset to try: the highest.
        created = ControllerPtr(m_backend.createController(chosen, true).release());
        // C++ does not allow co_await inside a catch handler. The handler therefore only notes the
        // error, and the failed controller is disposed of after it.
        bool opened = true;
        std::string openError = "camera init failed";
        try {
            auto initializing = created->initialize();
            co_await std::move(initializing);
        } catch (const std::exception& e) {
            opened = false;
            openError = e.what();
        }
        if (!opened) {
            auto disposing = created->dispose();
            co_await std::move(disposing);
            created.reset();
            throw CameraError(openError);
        }
        if (!current()) throw SetupOutdated{};
        if (chosen.lensDirection == CameraLensDirection::back && !m_mainBack) m_mainBack = chosen;

        double minZoom = 1.0;
        double maxZoom = 1.0;
        // Unreadable zoom bounds do not stop the set-up. If the minimum was read and the maximum
        // was not, the minimum is kept and the maximum stays at 1.0 until the checks below.
        try {
            auto readingMin = created->minZoomLevel();
            minZoom = co_await std::move(readingMin);
            auto readingMax = created->maxZoomLevel();
            maxZoom = co_await std::move(readingMax);
        } catch (const std::exception& e) {
            qCInfo(lcCamera) << "zoom bounds stay as read:" << e.what();
        }
        // Later std::clamp calls need finite bounds with the minimum not above the maximum. A
        // minimum of 0 becomes 1.0; with a minimum of 1.0, a maximum of 0.5 becomes 1.0 as well,
        // which leaves a single zoom level.
        if (!std::isfinite(minZoom) || minZoom <= 0) minZoom = 1.0;
        if (!std::isfinite(maxZoom) || maxZoom < minZoom) maxZoom = minZoom;
        if (!current()) throw SetupOutdated{};

        // The hand-over, in one change.
        m_controller = std::move(created);
        handedOver = true;
        CameraController* controller = m_controller.get();
        m_controllerListener = connect(controller, &CameraController::changed, this,
                                       &VantroCameraScreenModel::onControllerUpdate);
        controller->setVideoSink(m_sink);
        QPointer<CameraController> guard(controller);
        // The sender holds a QPointer to this one controller and not the model, so a zoom request
        // that arrives after the controller is gone fails through cameraGone() and does not reach
        // the next camera.
        m_zoom.setSender([guard](double level) -> QCoro::Task<void> {
            if (!guard || !guard->isInitialized()) return cameraGone();
            return guard->setZoomLevel(level);
        });
        m_loading = false;
        m_minZoom = minZoom;
        m_maxZoom = maxZoom;
        m_lastMaxZoom = maxZoom;
        // A pending zoom is fitted to the new camera: 2.5 on a camera that goes from 1.0 to 2.0
        // starts at 2.0. With nothing pending the start is 1.0, or the nearest level the camera
        // has.
        const double start = std::clamp(m_pendingZoom.value_or(1.0), minZoom, maxZoom);
        m_zoom.reset(start);
        m_pinchBase = start;
        m_selectedPreset = closestCameraZoomPresetIndex(presets(), start);
        m_lastLens = chosen.lensDirection;
        m_flashMode = CameraFlashMode::off;
        emit stateChanged();
        emit zoomChanged();

        // These defaults are optional: if the camera refuses one, the rest are skipped and it
        // stays open. The guard is tested between the calls because the controller can be released
        // during each wait.
        try {
            auto flashing = controller->setFlashMode(CameraFlashMode::off);
            co_await std::move(flashing);
            if (guard) {
                auto focusing = guard->setAutoFocus();
                co_await std::move(focusing);
            }
            if (guard) {
                auto exposing = guard->setAutoExposure();
                co_await std::move(exposing);
            }
        } catch (const std::exception& e) {
            qCInfo(lcCamera) << "camera defaults not set:" << e.what();
        }
        if (!current()) throw SetupOutdated{};
        // The start level above only set the model's own figures; this sends it to the camera. The
        // pending value is cleared so that it serves one set-up and not the ones after it.
        if (m_pendingZoom) {
            const double pending = *m_pendingZoom;
            m_pendingZoom.reset();
            applyZoom(pending, true);
        } else {
            selectLogicalZoom(1.0, true);
        }
        auto refreshing = refreshPhysicalOrientation();
        co_await std::move(refreshing);
    } catch (const SetupOutdated&) {
        outdated = true;
    } catch (const std::exception& e) {
        qCWarning(lcCamera) << "camera set-up failed:" << e.what();
        failed = true;
    }
    if (created && !handedOver) {
        // Opened for a set-up that lost: nobody else knows it.
        ControllerPtr lost = std::move(created);
        lost->setVideoSink(nullptr);
        auto disposing = lost->dispose();
        co_await std::move(disposing);
    }
    if (!self) co_return;
    // An overtaken set-up reports no error, since the newer one now owns the loading and error
    // state.
    if (failed && current()) {
        m_initError = InitError::couldNotOpen;
        m_loading = false;
    }
    Q_UNUSED(outdated);
    // Only the newest set-up ends the initialising state. If an older one cleared it, settled()
    // would return and the controls would open up while the newer one is still at work.
    if (m_initGeneration == generation) {
        m_initializing = false;
        emit stateChanged();
    }
}

// Passes the controller's changes on to the view and, during a photo or recording, puts the
// orientation lock back if the controller has drifted from it. Outside a capture no lock is
// enforced.
void VantroCameraScreenModel::onControllerUpdate() {
    if (!m_controller) return;
    emit stateChanged();
    if (!m_lockedOrientation || !(m_recording || m_takingPhoto) || !m_controller->isInitialized())
        return;
    const DeviceOrientation locked = *m_lockedOrientation;
    if (m_controller->lockedCaptureOrientation() != locked ||
        m_controller->deviceOrientation() != locked)
        fireAndForget(lockCameraCaptureOrientation(m_controller.get(), locked),
                      QStringLiteral("camera orientation lock"));
}

// Gives the camera up when the app is paused and takes it back on resume. Changes that arrive
// during a set-up are passed over.
void VantroCameraScreenModel::onLifecycle(int value) {
    const auto state = AppLifecycleState(value);
    if (m_initializing || !mounted()) return;
    if (state == AppLifecycleState::paused) {
        if (!m_controller || !m_controller->isInitialized()) return;
        // A QCoro task runs at once up to its first wait, so the stop still finds the controller
        // here, before releaseController() below moves it out of the member.
        if (m_recording)
            fireAndForget(stopVideoRecording(true), QStringLiteral("camera pause discard"));
        // Doubles as the sign that this pause closed a camera: resume reopens one only when a lens
        // is stored, and uses it so that the user returns to the same side.
        m_lensAtPause = m_controller->description().lensDirection;
        fireAndForget(releaseController(), QStringLiteral("camera pause release"));
    } else if (state == AppLifecycleState::resumed && m_lensAtPause) {
        const CameraLensDirection lens = *m_lensAtPause;
        m_lensAtPause.reset();
        fireAndForget(initCamera(std::nullopt, lens), QStringLiteral("camera resume"));
    }
}

// ---- orientation -------------------------------------------------------------------

QCoro::Task<void> VantroCameraScreenModel::refreshPhysicalOrientation() {
    QPointer<VantroCameraScreenModel> self(this);
    const DeviceOrientation fallback =
        m_controller ? m_controller->deviceOrientation() : DeviceOrientation::portraitUp;
    auto resolving = resolvePhysicalCaptureOrientation(fallback);
    const DeviceOrientation resolved = co_await std::move(resolving);
    if (!self || !mounted() || resolved == m_physicalOrientation) co_return;
    m_physicalOrientation = resolved;
    emit stateChanged();
}

QCoro::Task<void> VantroCameraScreenModel::lockCameraCaptureOrientation(
    QPointer<CameraController> controller, DeviceOrientation orientation) {
    try {
        if (!controller || !controller->isInitialized()) co_return;
        auto locking = controller->lockCaptureOrientation(orientation);
        co_await std::move(locking);
        // The controller can report another orientation than the one just asked for, so the lock
        // is compared afterwards and tried once more. There is no third attempt, and an error is
        // only logged.
        if (controller && controller->isInitialized() && controller->lockedCaptureOrientation() &&
            *controller->lockedCaptureOrientation() != orientation) {
            auto again = controller->lockCaptureOrientation(orientation);
            co_await std::move(again);
        }
    } catch (const std::exception& e) {
        qCInfo(lcCamera) << "capture orientation not locked:" << e.what();
    }
}

QCoro::Task<void> VantroCameraScreenModel::lockCaptureForSession() {
    QPointer<VantroCameraScreenModel> self(this);
    if (!m_controller || !m_controller->isInitialized()) co_return;
    // Set before the wait, so onControllerUpdate() can already defend the lock. The same value
    // later tells the normalisation which way the picture was taken, even if the device is turned
    // meanwhile.
    m_lockedOrientation = m_physicalOrientation;
    auto locking = lockCameraCaptureOrientation(m_controller.get(), m_physicalOrientation);
    co_await std::move(locking);
    if (self && mounted() && m_recording) emit stateChanged();
}

// Forgets the lock first and then frees the controller if there is one. After a photo the camera
// may already be released, in which case clearing the member is the whole job.
QCoro::Task<void> VantroCameraScreenModel::unlockCaptureForSession() {
    m_lockedOrientation.reset();
    if (!m_controller) co_return;
    try {
        auto unlocking = m_controller->unlockCaptureOrientation();
        co_await std::move(unlocking);
    } catch (const std::exception& e) {
        qCInfo(lcCamera) << "capture orientation not unlocked:" << e.what();
    }
}

// Gives the orientation a captured file is to be turned by, or nothing when its frames are already
// upright.
std::optional<DeviceOrientation> VantroCameraScreenModel::captureOrientationFor(
    const CameraController* controller, std::optional<DeviceOrientation> locked) const {
    // A desktop camera's frames stand as the scene does: turning a landscape
    // frame to match a "portrait" device would lay the picture on its side.
    if (controller && controller->framesUpright()) return std::nullopt;
    return locked;
}

// ---- lens, flash, gallery, close -------------------------------------------------

void VantroCameraScreenModel::close() {
    if (m_recording || !mounted()) return;
    AppNavigator& navigator = m_container.read(appNavigatorProvider);
    if (navigator.top().page.kind == kCameraPageKind) navigator.pop();
}

void VantroCameraScreenModel::gallery() {
    if (m_recording || !mounted()) return;
    if (m_input.onGallery) {
        // The callback is copied before the call, because it may close this page and with it
        // destroy m_input while the function is still running.
        const auto onGallery = m_input.onGallery;
        onGallery();
    }
}

void VantroCameraScreenModel::flip() {
    if (!canFlip()) return;
    fireAndForget(flipFlow(), QStringLiteral("camera flip"));
}

// Relies on canFlip() having confirmed the controller just before. For the front a description is
// looked up here, with the first camera as the fallback; for the back none is passed, so
// pickCamera() can choose the remembered main camera.
QCoro::Task<void> VantroCameraScreenModel::flipFlow() {
    const CameraLensDirection open = m_controller->description().lensDirection;
    const CameraLensDirection target =
        open == CameraLensDirection::back ? CameraLensDirection::front : CameraLensDirection::back;
    std::optional<CameraDescription> description;
    if (target == CameraLensDirection::front) {
        description = m_cameras.first();
        for (const CameraDescription& camera : m_cameras)
            if (camera.lensDirection == CameraLensDirection::front) {
                description = camera;
                break;
            }
    }
    auto setting = initCamera(description, target);
    co_await std::move(setting);
}

void VantroCameraScreenModel::toggleFlash() {
    if (!flashAvailable() || m_recording || m_initializing) return;
    fireAndForget(toggleFlashFlow(), QStringLiteral("camera flash"));
}

// Steps from off to automatic, to always and back to off. The new mode is stored only after the
// camera has accepted it, so a refusal leaves the shown mode as it was.
QCoro::Task<void> VantroCameraScreenModel::toggleFlashFlow() {
    QPointer<VantroCameraScreenModel> self(this);
    const CameraFlashMode next = m_flashMode == CameraFlashMode::off ? CameraFlashMode::automatic
                                 : m_flashMode == CameraFlashMode::automatic
                                     ? CameraFlashMode::always
                                     : CameraFlashMode::off;
    try {
        auto setting = m_controller->setFlashMode(next);
        co_await std::move(setting);
    } catch (const std::exception& e) {
        qCInfo(lcCamera) << "flash mode kept:" << e.what();
        co_return;
    }
    if (!self || !mounted()) co_return;
    m_flashMode = next;
    emit stateChanged();
}

// ---- zoom ------------------------------------------------------------------------

double VantroCameraScreenModel::minLogicalZoom() const {
    return m_ultraWideBack ? 0.5 : m_minZoom;
}

double VantroCameraScreenModel::maxLogicalZoom() const {
    const bool ultraWideOpen =
        m_controller && m_controller->description().lensType == QLatin1String("ultraWide");
    if (ultraWideOpen) return m_lastMaxZoom > 1.0 ? m_lastMaxZoom : 1.0;
    return m_maxZoom;
}

void VantroCameraScreenModel::selectPreset(int index) {
    if (m_initializing || m_recording) return;
    const QList<CameraZoomPreset> list = presets();
    // The index comes from the view, whose list may be older than the present zoom bounds, so one
    // out of range is ignored.
    if (index < 0 || index >= list.size()) return;
    selectLogicalZoom(list.at(index).level, true);
}

void VantroCameraScreenModel::selectLogicalZoom(double level, bool immediate) {
    // std::clamp must not get an upper bound below the lower one; the inner std::max sees to that
    // if the logical bounds ever cross.
    const double clamped =
        std::clamp(level, minLogicalZoom(), std::max(minLogicalZoom(), maxLogicalZoom()));
    // No ultra-wide back camera is ever recognised here, so there is no lens
    // to switch to below 1x.
    applyZoom(clamped, immediate);
}

// Limits the level to what the open camera can do, which may be narrower than the logical range:
// 0.5 on a camera whose minimum is 1.0 is sent as 1.0.
void VantroCameraScreenModel::applyZoom(double level, bool immediate) {
    const double z = std::clamp(level, m_minZoom, std::max(m_minZoom, m_maxZoom));
    m_zoom.request(z, immediate);
}

void VantroCameraScreenModel::scheduleZoomPresetUpdate() {
    m_presetTimer->stop();
    m_presetTimer->start(kPresetSettleMs);
}

void VantroCameraScreenModel::pinchStart() {
    if (m_initializing || m_loading) return;
    m_lastPinchScale = 1.0;
    m_pinchBase = m_zoom.logical();
}

// The scale counts from the start of the pinch, so the step is its ratio to the previous one:
// scales of 1.2 and then 1.5 give steps of 1.2 and 1.25. Each step builds on m_pinchBase, the
// level the pinch has reached, and not on what the camera has applied so far. A previous scale of
// 0 counts as no change.
void VantroCameraScreenModel::pinchUpdate(double scale) {
    if (m_initializing || m_loading || m_pointerCount < 2) return;
    const double ratio = m_lastPinchScale > 0 ? scale / m_lastPinchScale : 1.0;
    m_lastPinchScale = scale;
    m_pinchBase = cameraPinchZoomStep(m_pinchBase, ratio, minLogicalZoom(), maxLogicalZoom());
    selectLogicalZoom(m_pinchBase, false);
}

// ---- preview area: layout, pointers, focus ---------------------------------------

void VantroCameraScreenModel::previewLaidOut(double, double height) {
    if (height > 0) m_slideTravel = 0.3 * height;
}

void VantroCameraScreenModel::pointerDown() {
    ++m_pointerCount;
}

void VantroCameraScreenModel::pointerUp() {
    // Kept from going below 0, so a release without a matching press cannot upset the test for two
    // fingers in later pinches and taps.
    m_pointerCount = std::max(0, m_pointerCount - 1);
}

// Focuses where the user tapped. With two or more fingers down the tap is taken as part of a
// pinch, except while recording. A tap that maps to no point of the camera's frame is ignored.
void VantroCameraScreenModel::previewTap(double x, double y, double width, double height) {
    if (m_initializing || m_loading || m_takingPhoto) return;
    if (!m_recording && m_pointerCount >= 2) return;
    if (!m_controller || !m_controller->isInitialized()) return;
    const std::optional<QSize> size = m_controller->previewSize();
    if (!size) return;
    const std::optional<QPointF> point =
        previewTapToFocusPoint({x, y}, {width, height}, QSizeF(*size), mirror());
    if (!point) return;
    fireAndForget(focusFlow({x, y}, *point), QStringLiteral("camera focus"));
}

// Sets exposure and then focus at the mapped point, while the mark is shown at the spot that was
// tapped. The mark appears even if the camera refuses the point.
QCoro::Task<void> VantroCameraScreenModel::focusFlow(QPointF tap, QPointF point) {
    QPointer<VantroCameraScreenModel> self(this);
    QPointer<CameraController> controller = m_controller.get();
    try {
        auto exposing = controller->setExposurePoint(point);
        co_await std::move(exposing);
        if (controller) {
            auto focusing = controller->setFocusPoint(point);
            co_await std::move(focusing);
        }
    } catch (const std::exception& e) {
        qCInfo(lcCamera) << "focus point not set:" << e.what();
    }
    if (!self || !mounted()) co_return;
    // A new tap starts the wait over, so the automatic modes return kFocusRestoreMs after the last
    // tap. The serial changes even when the same spot is tapped twice.
    m_focusTimer->stop();
    m_focusPoint = tap;
    ++m_focusSerial;
    emit focusChanged();
    m_focusTimer->start(kFocusRestoreMs);
}

QCoro::Task<void> VantroCameraScreenModel::restoreAutoFocusAndExposure() {
    QPointer<CameraController> controller = m_controller.get();
    if (!controller || !controller->isInitialized()) co_return;
    try {
        auto focusing = controller->setAutoFocus();
        co_await std::move(focusing);
        if (controller) {
            auto exposing = controller->setAutoExposure();
            co_await std::move(exposing);
        }
    } catch (const std::exception& e) {
        qCInfo(lcCamera) << "auto focus not restored:" << e.what();
    }
}

// The sink may arrive before or after the camera: it is passed on now if a controller exists, and
// kept for the next hand-over in initCamera(). An object that is not a QVideoSink becomes null and
// detaches the picture.
void VantroCameraScreenModel::attachVideoSink(QObject* sink) {
    m_sink = qobject_cast<QVideoSink*>(sink);
    if (m_controller) m_controller->setVideoSink(m_sink);
}

// ---- shutter -------------------------------------------------------------------------

void VantroCameraScreenModel::shutterTap() {
    if (m_takingPhoto || !mounted()) return;
    // A locked recording goes on without a finger on the shutter, so the next tap means stop. This
    // is tested before the hold flag, which would otherwise swallow that tap.
    if (m_locked) {
        fireAndForget(stopVideoRecording(false), QStringLiteral("camera stop"));
        return;
    }
    // A tap reported while a hold is still marked belongs to that hold; it clears the mark and
    // takes no photo.
    if (m_longPressBegan) {
        m_longPressBegan = false;
        return;
    }
    fireAndForget(takePhoto(), QStringLiteral("camera photo"));
}

void VantroCameraScreenModel::recordStart() {
    if (m_takingPhoto || !mounted()) return;
    m_longPressBegan = true;
    fireAndForget(startVideoRecording(), QStringLiteral("camera record"));
}

// Reads the finger's slide during a held recording: sideways by kLockTravel locks it, and up or
// down zooms. Once locked, further movement is ignored.
void VantroCameraScreenModel::recordMove(double dx, double dy) {
    if (!m_recording || m_locked) return;
    if (dx >= kLockTravel) {
        m_locked = true;
        m_lockOpacity = 1.0;
        emit stateChanged();
        emit elapsedChanged();
        return;
    }
    // The opacity grows evenly with the sideways travel: halfway to kLockTravel it lies midway
    // between kLockOpacityRest and 1.0. Changes of 0.08 or less are not signalled, which spares
    // the view an update for each small movement.
    const double opacity =
        kLockOpacityRest + (1.0 - kLockOpacityRest) * std::clamp(dx / kLockTravel, 0.0, 1.0);
    if (std::abs(opacity - m_lockOpacity) > 0.08) {
        m_lockOpacity = opacity;
        emit stateChanged();
    }
    // dy is negated because y grows downwards on the screen, so sliding up counts as positive
    // travel from m_slideBase, the zoom the recording began with.
    applyZoom(cameraZoomFromSlideOffset(-dy, m_slideTravel, m_slideBase, m_minZoom, m_maxZoom),
              false);
}

// Letting go ends a recording that is not locked. If the camera is still starting there is nothing
// to stop yet, so the release is noted for startVideoRecording() to find.
void VantroCameraScreenModel::recordEnd() {
    if (m_recording && !m_locked)
        fireAndForget(stopVideoRecording(false), QStringLiteral("camera stop"));
    else if (m_startingRecording && !m_recording)
        // Released before the recording began: it ends as soon as it starts.
        m_endBeforeStart = true;
    m_longPressBegan = false;
}

// Takes one photo and sees it through the preview. m_takingPhoto is set before the first wait, so
// a second tap is refused, and it stays set until the preview has closed.
QCoro::Task<void> VantroCameraScreenModel::takePhoto() {
    QPointer<VantroCameraScreenModel> self(this);
    if (!m_controller || !m_controller->isInitialized() || m_takingPhoto || m_recording) co_return;
    m_takingPhoto = true;
    emit stateChanged();
    // Read once per photo; a desktop camera has no shutter sound to silence.
    const bool shutterSound = m_container.read(cameraShutterSoundProvider).state();
    Q_UNUSED(shutterSound);
    QPointer<CameraController> controller = m_controller.get();
    // The error is handled after the catch block, because reopening the camera there needs
    // co_await, which a handler may not contain.
    bool failed = false;
    try {
        auto locking = lockCaptureForSession();
        co_await std::move(locking);
        if (!controller) throw CameraError("the camera was closed");
        auto taking = controller->takePicture();
        const QString picture = co_await std::move(taking);
        if (self && mounted()) {
            m_processingPhoto = true;
            emit stateChanged();
            // Has to be read before releaseController(), which clears m_lockedOrientation.
            const std::optional<DeviceOrientation> orientation =
                captureOrientationFor(controller, m_lockedOrientation);
            // The normalisation starts here and runs alongside the release of the camera, so the
            // user waits for the longer of the two and not for their sum.
            auto normalizing = normalizeCapturedPhoto(picture, orientation);
            auto releasing = releaseController();
            co_await std::move(releasing);
            const QString upright = co_await std::move(normalizing);
            if (self && mounted()) {
                auto previewing =
                    openPreview(QStringLiteral("jpg"), false, upright, true, std::nullopt);
                co_await std::move(previewing);
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcCamera) << "photo failed:" << e.what();
        failed = true;
    }
    if (failed && self && mounted()) {
        toastError(
            m_container.read(appLocalizationsProvider).text(VantroCameraTexts::couldNotTakePhoto));
        // The controller may already be released when the failure comes, so the lens opened last
        // stands in for it and the user gets the same side back.
        const std::optional<CameraLensDirection> lens =
            m_controller ? std::optional(m_controller->description().lensDirection) : m_lastLens;
        auto reopening = initCamera(std::nullopt, lens);
        co_await std::move(reopening);
    }
    if (!self) co_return;
    // If the user left the preview by back, openPreview() has set the camera up again by now, so
    // this frees the lock on the new controller.
    auto unlocking = unlockCaptureForSession();
    co_await std::move(unlocking);
    if (!self || !mounted()) co_return;
    m_takingPhoto = false;
    m_processingPhoto = false;
    emit stateChanged();
}

// Does nothing when the user's setting is off, whether asked to switch on or off. A camera that
// refuses is logged, and the recording goes on without stabilisation.
QCoro::Task<void> VantroCameraScreenModel::applyVideoStabilization(
    QPointer<CameraController> controller, bool on) {
    if (!m_container.read(cameraVideoStabilizationProvider).state() || !controller) co_return;
    try {
        auto setting = controller->setVideoStabilization(on);
        co_await std::move(setting);
    } catch (const std::exception& e) {
        qCInfo(lcCamera) << "stabilisation not set:" << e.what();
    }
}

// Brings the camera to recording in steps that each may wait: lock the orientation, prepare,
// stabilise, start. The recording state is set only after the camera has started, so the counted
// length leaves the start-up time out.
QCoro::Task<void> VantroCameraScreenModel::startVideoRecording() {
    QPointer<VantroCameraScreenModel> self(this);
    if (!m_controller || !m_controller->isInitialized() || m_recording || m_takingPhoto ||
        m_startingRecording || m_controller->isRecordingVideo())
        co_return;
    // Marks the start-up itself, as m_recording is still false during it. It keeps a second press
    // out and tells recordEnd() that an early release has to be remembered.
    m_startingRecording = true;
    m_endBeforeStart = false;
    QPointer<CameraController> controller = m_controller.get();
    const bool stabilize = m_container.read(cameraVideoStabilizationProvider).state();
    bool failed = false;
    try {
        auto locking = lockCaptureForSession();
        co_await std::move(locking);
        if (!controller) throw CameraError("the camera was closed");
        auto preparing = controller->prepareForVideoRecording();
        co_await std::move(preparing);
        if (stabilize) {
            auto stabilizing = applyVideoStabilization(controller, true);
            co_await std::move(stabilizing);
        }
        if (!controller) throw CameraError("the camera was closed");
        auto starting = controller->startVideoRecording();
        co_await std::move(starting);
        if (!self || !mounted()) co_return;
        startWakelock();
        m_recordingStartMs = m_clock.monotonicMs();
        // Set directly and not through setElapsed(), so elapsedChanged goes out only when the
        // whole recording state is consistent.
        m_elapsedMs = 0;
        m_slideBase = m_zoom.logical();
        m_zoom.settleAt(m_slideBase);
        m_tickTimer->stop();
        m_tickTimer->start(kTickMs);
        m_maxDurationTimer->stop();
        m_maxDurationTimer->start(kMaxRecordingMs);
        m_recording = true;
        m_locked = false;
        m_lockOpacity = kLockOpacityRest;
        m_startingRecording = false;
        emit stateChanged();
        emit elapsedChanged();
    } catch (const std::exception& e) {
        qCWarning(lcCamera) << "recording did not start:" << e.what();
        failed = true;
    }
    if (!self) co_return;
    m_startingRecording = false;
    if (failed) {
        // Undoes what may have been done before the failure. The steps are harmless if their
        // counterpart did not happen, so it need not be known how far the start had come.
        if (stabilize) {
            auto unstabilizing = applyVideoStabilization(controller, false);
            co_await std::move(unstabilizing);
        }
        if (!self) co_return;
        auto unlocking = unlockCaptureForSession();
        co_await std::move(unlocking);
        if (!self) co_return;
        stopWakelock();
        m_endBeforeStart = false;
        toastError(
            m_container.read(appLocalizationsProvider).text(VantroCameraTexts::couldNotStartVideo));
        co_return;
    }
    if (m_endBeforeStart && m_recording) {
        // The finger was up before the camera got going: a press that short
        // asked for no video.
        m_endBeforeStart = false;
        // Discards the recording whatever its length. It runs only after m_recording was set,
        // since stopVideoRecording() returns at once without it.
        auto stopping = stopVideoRecording(true);
        co_await std::move(stopping);
    }
}

// Ends the recording and either deletes the file or takes it to the preview. The finger, the time
// limit and an app pause can all call this; m_recording is cleared before the first wait, so the
// call that comes first does the work and later ones return.
QCoro::Task<void> VantroCameraScreenModel::stopVideoRecording(bool discard) {
    QPointer<VantroCameraScreenModel> self(this);
    if (!m_controller || !m_recording) co_return;
    QPointer<CameraController> controller = m_controller.get();
    stopTimers();
    stopWakelock();
    // Length and orientation are taken now because the lines below clear the start time, and the
    // unlocking later clears m_lockedOrientation.
    const qint64 lengthMs =
        m_recordingStartMs ? m_clock.monotonicMs() - *m_recordingStartMs : qint64(0);
    const std::optional<DeviceOrientation> kept =
        captureOrientationFor(controller, m_lockedOrientation);
    m_recording = false;
    m_locked = false;
    m_recordingStartMs.reset();
    m_elapsedMs = 0;
    m_lockOpacity = kLockOpacityRest;
    emit stateChanged();
    emit elapsedChanged();
    const bool stabilize = m_container.read(cameraVideoStabilizationProvider).state();

    // A recording shorter than kMinRecordingMs is treated as a discard, without a message to the
    // user.
    if (discard || lengthMs < kMinRecordingMs) {
        if (controller && controller->isRecordingVideo()) {
            // The camera writes the file until its stop completes; it can only
            // be deleted after that, and until then a discard is still running.
            ++m_discardsRunning;
            try {
                auto stopping = controller->stopVideoRecording();
                const QString path = co_await std::move(stopping);
                QFile::remove(path);
            } catch (const std::exception& e) {
                qCInfo(lcCamera) << "discarded recording not stopped:" << e.what();
            }
            if (!self) co_return;
            // Reached after a failed stop as well, since the handler above lets the flow continue;
            // otherwise the count would stay raised.
            --m_discardsRunning;
            emit stateChanged();
        }
        if (!self) co_return;
        if (stabilize) {
            auto unstabilizing = applyVideoStabilization(controller, false);
            co_await std::move(unstabilizing);
        }
        if (!self) co_return;
        auto unlocking = unlockCaptureForSession();
        co_await std::move(unlocking);
        co_return;
    }
    if (!controller || !controller->isRecordingVideo()) co_return;
    bool failed = false;
    std::optional<QString> recorded;
    try {
        auto stopping = controller->stopVideoRecording();
        QString path = co_await std::move(stopping);
        recorded = std::move(path);
    } catch (const std::exception& e) {
        qCWarning(lcCamera) << "recording not finished:" << e.what();
        failed = true;
    }
    if (!self) co_return;
    // Stabilisation and the orientation lock are undone even when finishing the file failed, so
    // the camera is back in its usual state before the error is shown.
    if (stabilize) {
        auto unstabilizing = applyVideoStabilization(controller, false);
        co_await std::move(unstabilizing);
    }
    if (!self) co_return;
    auto unlocking = unlockCaptureForSession();
    co_await std::move(unlocking);
    if (!self || !mounted()) co_return;
    if (!failed && recorded) {
        try {
            // Uses the orientation saved at the top, as the unlocking just above has cleared the
            // member.
            auto normalizing = normalizeCapturedVideo(*recorded, kept);
            const QString upright = co_await std::move(normalizing);
            if (!self || !mounted()) co_return;
            // The camera is still open on this path, unlike after a photo, so false tells
            // openPreview() to release it first. The measured length goes along to spare the
            // preview its own measuring.
            auto previewing = openPreview(QStringLiteral("mp4"), true, upright, false, lengthMs);
            co_await std::move(previewing);
        } catch (const std::exception& e) {
            qCWarning(lcCamera) << "recording not handed over:" << e.what();
            failed = true;
        }
    }
    if (failed && self)
        toastError(
            m_container.read(appLocalizationsProvider).text(VantroCameraTexts::couldNotSaveVideo));
}

// ---- the preview -----------------------------------------------------------------------

QCoro::Task<void> VantroCameraScreenModel::openPreview(QString extension, bool isVideo,
                                                       QString path, bool controllerAlreadyReleased,
                                                       std::optional<qint64> durationMs) {
    QPointer<VantroCameraScreenModel> self(this);
    // Read before the release, which empties m_controller. After a photo the controller is already
    // gone, and the lens stored by the last set-up is used.
    const std::optional<CameraLensDirection> lens =
        m_controller ? std::optional(m_controller->description().lensDirection) : m_lastLens;
    AppNavigator* navigator = &m_container.read(appNavigatorProvider);
    if (!controllerAlreadyReleased) {
        auto releasing = releaseController();
        co_await std::move(releasing);
        if (!self || !mounted()) co_return;
    }
    MediaCapturePreviewInput input;
    input.path = path;
    input.isVideo = isVideo;
    input.name = fileName(extension);
    if (isVideo) input.durationMs = durationMs;
    // Marks videos only, as the preview uses the flag to cut the first 120 ms of a camera
    // recording by default; a photo has nothing to trim.
    input.fromCamera = isVideo;
    input.fromDeviceGallery = false;
    auto previewing = openMediaCapturePreview(navigator, input);
    const std::optional<VantroCameraResult> result = co_await std::move(previewing);
    if (!self || !mounted()) co_return;
    // No result means the user went back from the preview, most likely to try again, so the camera
    // opens with the same lens as before.
    if (!result) {
        auto reopening = initCamera(std::nullopt, lens);
        co_await std::move(reopening);
        co_return;
    }
    // The page passes the preview's result on as its own, and the wait in openVantroCamera()
    // completes with it. The check on top keeps a page opened over the camera from being popped in
    // its place.
    if (navigator->top().page.kind == kCameraPageKind) navigator->pop(QVariant::fromValue(*result));
}

// ---- opening -------------------------------------------------------------------------------

QCoro::Task<std::optional<VantroCameraResult>> openVantroCamera(AppNavigator* navigator,
                                                                VantroCameraInput input) {
    if (!navigator) co_return std::nullopt;
    auto opening = navigator->pushAppPage(
        AppPage{kCameraPageKind, {{kCameraInputArg, QVariant::fromValue(std::move(input))}}},
        std::nullopt, true);
    const QVariant result = co_await std::move(opening);
    // Leaving by close() pops the page without a value, so the type is checked first; value()
    // alone would turn that into an empty result that looks like something sent.
    if (result.metaType() != QMetaType::fromType<VantroCameraResult>()) co_return std::nullopt;
    const VantroCameraResult sent = result.value<VantroCameraResult>();
    co_return sent;
}
