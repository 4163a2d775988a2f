/*
 * Picks the camera backend: file cameras parsed from QUILLO_FILE_CAMERAS and driven by the
 * container's clock, or Qt's when that variable is unset or only whitespace.
 */
#include "platform/camera_backend.h"

#include "core/base/clock.h"
#include "platform/file_camera_backend.h"

const Provider<CameraBackend> cameraBackendProvider{
    [](ProviderContainer& container) -> std::unique_ptr<CameraBackend> {
        const QString files = qEnvironmentVariable("QUILLO_FILE_CAMERAS");
        if (!files.trimmed().isEmpty())
            return std::make_unique<FileCameraBackend>(container.read(clockProvider).clock(),
                                                       FileCameraBackend::parseCameras(files));
        return createQtCameraBackend();
    }};
