// The engine interface the runner loads from data/app.so.

#include <QWindow>

#include "engine/view_controller.h"
#include "engine_api.h"

namespace {

ViewController* impl(QuilloViewController* controller) {
    return reinterpret_cast<ViewController*>(controller);
}

}  // namespace

extern "C" {

QUILLO_ENGINE_EXPORT QuilloViewController* QuilloViewControllerCreate(
    int32_t width, int32_t height, const QuilloProjectSettings* project) {
    return reinterpret_cast<QuilloViewController*>(new ViewController(width, height, project));
}

QUILLO_ENGINE_EXPORT void QuilloViewControllerDestroy(QuilloViewController* controller) {
    delete impl(controller);
}

QUILLO_ENGINE_EXPORT int32_t QuilloViewControllerHasEngine(QuilloViewController* controller) {
    return controller && impl(controller)->hasEngine();
}

QUILLO_ENGINE_EXPORT int32_t QuilloViewControllerHasView(QuilloViewController* controller) {
    return controller && impl(controller)->hasView();
}

QUILLO_ENGINE_EXPORT void* QuilloViewGetNativeWindow(QuilloViewController* controller) {
    if (!controller || !impl(controller)->hasView()) return nullptr;
    return static_cast<QWindow*>(impl(controller)->view());
}

QUILLO_ENGINE_EXPORT void QuilloSetNextFrameCallback(QuilloViewController* controller,
                                                     QuilloFrameCallback callback, void* userData) {
    if (controller) impl(controller)->setNextFrameCallback(callback, userData);
}

QUILLO_ENGINE_EXPORT int32_t QuilloHandleTopLevelWindowProc(QuilloViewController*, void*, uint32_t,
                                                            uintptr_t, intptr_t, intptr_t*) {
    // Qt delivers the top-level window's events to its own windows; there is
    // no window procedure to hook on Linux.
    return 0;
}

QUILLO_ENGINE_EXPORT void QuilloReloadSystemFonts(QuilloViewController*) {
    // Qt reads the system's fonts once per process and offers no public
    // rescan, so a font installed while the client runs is seen after a
    // restart; nothing to do here.
}

QUILLO_ENGINE_EXPORT void QuilloForceRedraw(QuilloViewController* controller) {
    if (controller) impl(controller)->forceRedraw();
}

QUILLO_ENGINE_EXPORT void QuilloMessengerSetHandler(QuilloViewController* controller,
                                                    const char* channel,
                                                    QuilloMessageHandler handler, void* userData) {
    if (!controller || !channel) return;
    impl(controller)->messenger().setHandler(channel, handler, userData);
}

QUILLO_ENGINE_EXPORT int32_t QuilloMessengerSendResponse(QuilloViewController* controller,
                                                         QuilloResponseHandle* response,
                                                         const uint8_t* data, size_t size) {
    if (!controller) return 0;
    return impl(controller)->messenger().respond(response, data, size);
}

QUILLO_ENGINE_EXPORT int32_t QuilloMessengerSendToClient(QuilloViewController* controller,
                                                         const char* channel, const uint8_t* data,
                                                         size_t size) {
    if (!controller || !channel) return 0;
    return impl(controller)->messenger().deliverToClient(channel, data, size);
}

}  // extern "C"
