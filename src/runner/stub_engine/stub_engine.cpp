// A stand-in for the client library that implements the engine interface
// without any client: the Win32 cross build links its runner against it, and
// the runner's tests use it to make engine start-up fail on purpose.
//
// QUILLO_STUB_ENGINE selects the outcome: "no-engine" (no engine), "no-view"
// (an engine without a view); anything else gives a working controller whose
// view is a plain child window on Windows (on Linux it has no native window,
// which the Linux host also treats as a failed start).
// QUILLO_STUB_CLOSE_AFTER_FRAME (Windows) closes the window after its first
// frame, for smoke tests.

#define QUILLO_ENGINE_IMPLEMENTATION 1
#include "engine_api.h"

#include <cstdlib>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

struct QuilloViewController {
    bool engine = false;
    bool view = false;
    void* nativeView = nullptr;
};

namespace {

std::string stubMode() {
    const char* mode = std::getenv("QUILLO_STUB_ENGINE");
    return mode ? mode : "";
}

}  // namespace

extern "C" {

QUILLO_ENGINE_EXPORT QuilloViewController* QuilloViewControllerCreate(
    int32_t width, int32_t height, const QuilloProjectSettings* project) {
    auto* controller = new QuilloViewController();
    const std::string mode = stubMode();
    controller->engine = project != nullptr && mode != "no-engine";
    controller->view = controller->engine && mode != "no-view";
#if defined(_WIN32)
    if (controller->view) {
        controller->nativeView =
            CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                            HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
#else
    (void)width;
    (void)height;
#endif
    return controller;
}

QUILLO_ENGINE_EXPORT void QuilloViewControllerDestroy(QuilloViewController* controller) {
#if defined(_WIN32)
    if (controller && controller->nativeView) {
        DestroyWindow(static_cast<HWND>(controller->nativeView));
    }
#endif
    delete controller;
}

QUILLO_ENGINE_EXPORT int32_t QuilloViewControllerHasEngine(QuilloViewController* controller) {
    return controller && controller->engine;
}

QUILLO_ENGINE_EXPORT int32_t QuilloViewControllerHasView(QuilloViewController* controller) {
    return controller && controller->view;
}

QUILLO_ENGINE_EXPORT void* QuilloViewGetNativeWindow(QuilloViewController* controller) {
    return controller ? controller->nativeView : nullptr;
}

QUILLO_ENGINE_EXPORT void QuilloSetNextFrameCallback(QuilloViewController* controller,
                                                     QuilloFrameCallback callback, void* userData) {
    // Nothing is drawn, so the first frame is there at once.
    if (controller && controller->view && callback) callback(userData);
#if defined(_WIN32)
    // Smoke tests under Wine: close the host window once it has been shown,
    // so the message loop ends the way a user's close would.
    if (controller && controller->nativeView && std::getenv("QUILLO_STUB_CLOSE_AFTER_FRAME")) {
        HWND top = GetAncestor(static_cast<HWND>(controller->nativeView), GA_ROOT);
        if (top) PostMessageW(top, WM_CLOSE, 0, 0);
    }
#endif
}

QUILLO_ENGINE_EXPORT int32_t QuilloHandleTopLevelWindowProc(QuilloViewController*, void*, uint32_t,
                                                            uintptr_t, intptr_t, intptr_t*) {
    return 0;
}

QUILLO_ENGINE_EXPORT void QuilloReloadSystemFonts(QuilloViewController*) {}

QUILLO_ENGINE_EXPORT void QuilloForceRedraw(QuilloViewController*) {}

QUILLO_ENGINE_EXPORT void QuilloMessengerSetHandler(QuilloViewController*, const char*,
                                                    QuilloMessageHandler, void*) {}

QUILLO_ENGINE_EXPORT int32_t QuilloMessengerSendResponse(QuilloViewController*,
                                                         QuilloResponseHandle*, const uint8_t*,
                                                         size_t) {
    return 0;
}

}  // extern "C"
