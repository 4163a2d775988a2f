#pragma once
// The one interface between the runner (`quillo`) and the client library
// (`data/app.so`). Plain C, no Qt types: the Linux host resolves these
// symbols with dlopen, the Win32 host with LoadLibraryW/GetProcAddress, and
// both build against this header alone.
//
// Lifetime: everything is called on the process's main thread. A view
// controller owns the engine (the client's QML engine on Linux) and its view;
// destroying it shuts the client down.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#ifdef QUILLO_ENGINE_IMPLEMENTATION
#define QUILLO_ENGINE_EXPORT __declspec(dllexport)
#else
#define QUILLO_ENGINE_EXPORT __declspec(dllimport)
#endif
#else
#define QUILLO_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

typedef struct QuilloViewController QuilloViewController;

// Where the client lies and what it is started with. All strings UTF-8; the
// paths are relative to the executable's folder.
typedef struct QuilloProjectSettings {
    const char* assetsPath;             // "data/quillo_assets"
    const char* icuDataPath;            // "data/icudtl.dat"
    const char* clientLibraryPath;      // "data/app.so"
    const char* const* entrypointArgv;  // the client's arguments, program name excluded
    int32_t entrypointArgc;
} QuilloProjectSettings;

// Starts the engine with the client library and creates its view. Never
// returns null for a reachable library; check the has-engine/has-view queries.
typedef QuilloViewController* (*QuilloViewControllerCreateFn)(int32_t width, int32_t height,
                                                              const QuilloProjectSettings* project);
// Destroys the view and shuts the engine down. Null is ignored.
typedef void (*QuilloViewControllerDestroyFn)(QuilloViewController* controller);
typedef int32_t (*QuilloViewControllerHasEngineFn)(QuilloViewController* controller);
typedef int32_t (*QuilloViewControllerHasViewFn)(QuilloViewController* controller);
// The view's native window: on Linux the QWindow* of the view, on Windows its
// child HWND. Null without a view.
typedef void* (*QuilloViewGetNativeWindowFn)(QuilloViewController* controller);

typedef void (*QuilloFrameCallback)(void* userData);
// Calls `callback` once, after the engine's next frame. A view that cannot be
// drawn yet (its window is still hidden) counts as drawn once its first scene
// is complete, so the host can show the window without a blank flash.
typedef void (*QuilloSetNextFrameCallbackFn)(QuilloViewController* controller,
                                             QuilloFrameCallback callback, void* userData);

// Offers a message of the top-level window to the engine first (Win32). Returns
// nonzero when the engine consumed it; `result` then holds its answer.
typedef int32_t (*QuilloHandleTopLevelWindowProcFn)(QuilloViewController* controller, void* window,
                                                    uint32_t message, uintptr_t wparam,
                                                    intptr_t lparam, intptr_t* result);
typedef void (*QuilloReloadSystemFontsFn)(QuilloViewController* controller);
typedef void (*QuilloForceRedrawFn)(QuilloViewController* controller);

// Method channels. Messages are bytes in the standard method codec (see
// standard_codec.h). A handler answers each message exactly once through its
// response handle; a handle answered twice, or after the controller is gone,
// is ignored.
typedef struct QuilloResponseHandle QuilloResponseHandle;
typedef void (*QuilloMessageHandler)(const uint8_t* message, size_t size,
                                     QuilloResponseHandle* response, void* userData);
// Installs (or with a null handler removes) the native handler of a channel.
typedef void (*QuilloMessengerSetHandlerFn)(QuilloViewController* controller, const char* channel,
                                            QuilloMessageHandler handler, void* userData);
// Returns nonzero when the handle was pending and the answer was delivered.
typedef int32_t (*QuilloMessengerSendResponseFn)(QuilloViewController* controller,
                                                 QuilloResponseHandle* response,
                                                 const uint8_t* data, size_t size);

// Sends a message from the runner to the client's side of a channel (events
// such as the window's moves). Returns nonzero when the client has a handler
// there; there is no answer.
typedef int32_t (*QuilloMessengerSendToClientFn)(QuilloViewController* controller,
                                                 const char* channel, const uint8_t* data,
                                                 size_t size);

// The exported entry points; the host resolves them by these names.
QUILLO_ENGINE_EXPORT QuilloViewController* QuilloViewControllerCreate(
    int32_t width, int32_t height, const QuilloProjectSettings* project);
QUILLO_ENGINE_EXPORT void QuilloViewControllerDestroy(QuilloViewController* controller);
QUILLO_ENGINE_EXPORT int32_t QuilloViewControllerHasEngine(QuilloViewController* controller);
QUILLO_ENGINE_EXPORT int32_t QuilloViewControllerHasView(QuilloViewController* controller);
QUILLO_ENGINE_EXPORT void* QuilloViewGetNativeWindow(QuilloViewController* controller);
QUILLO_ENGINE_EXPORT void QuilloSetNextFrameCallback(QuilloViewController* controller,
                                                     QuilloFrameCallback callback, void* userData);
QUILLO_ENGINE_EXPORT int32_t QuilloHandleTopLevelWindowProc(QuilloViewController* controller,
                                                            void* window, uint32_t message,
                                                            uintptr_t wparam, intptr_t lparam,
                                                            intptr_t* result);
QUILLO_ENGINE_EXPORT void QuilloReloadSystemFonts(QuilloViewController* controller);
QUILLO_ENGINE_EXPORT void QuilloForceRedraw(QuilloViewController* controller);
QUILLO_ENGINE_EXPORT void QuilloMessengerSetHandler(QuilloViewController* controller,
                                                    const char* channel,
                                                    QuilloMessageHandler handler, void* userData);
QUILLO_ENGINE_EXPORT int32_t QuilloMessengerSendResponse(QuilloViewController* controller,
                                                         QuilloResponseHandle* response,
                                                         const uint8_t* data, size_t size);
QUILLO_ENGINE_EXPORT int32_t QuilloMessengerSendToClient(QuilloViewController* controller,
                                                         const char* channel, const uint8_t* data,
                                                         size_t size);

#ifdef __cplusplus
}  // extern "C"
#endif
