// A stand-in for the client library that implements the engine interface
// without any client: the Win32 cross build links its runner against it, and
// the runner's tests use it to make engine start-up fail on purpose, to see
// what the runner hands over and to drive the runner's channels.
//
// QUILLO_STUB_ENGINE selects the outcome: "no-engine" (no engine), "no-view"
// (an engine without a view); anything else gives a working controller whose
// view is a plain child window on Windows (on Linux it has no native window,
// which the Linux host also treats as a failed start).
// QUILLO_STUB_ARGS_FILE names a file the stub writes the arguments it
// received to: one per line, UTF-8, each line "[<text>]".
// QUILLO_STUB_CALLS_FILE (Windows) names a file the stub writes the runner's
// replies to after the first frame: it calls the screen-security channel and
// the window channel and writes one line per call, "<call> -> <reply>".
// QUILLO_STUB_CLOSE_AFTER_FRAME (Windows) closes the window after its first
// frame (and after the calls), for smoke tests.

#define QUILLO_ENGINE_IMPLEMENTATION 1
#include "engine_api.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "standard_codec.h"
#include "window_channel_protocol.h"

#if defined(_WIN32)
#include <windows.h>
#endif

using quillo::bridge::EncodableList;
using quillo::bridge::EncodableMap;
using quillo::bridge::EncodableValue;

struct QuilloViewController {
    bool engine = false;
    bool view = false;
    void* nativeView = nullptr;
    struct Handler {
        QuilloMessageHandler function = nullptr;
        void* userData = nullptr;
    };
    std::map<std::string, Handler> handlers;
    // The answer to the call being made, when the runner gave one.
    std::optional<quillo::bridge::Bytes> reply;
    uintptr_t pendingHandle = 0;
};

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void writeArguments(const QuilloProjectSettings* project) {
    const std::string path = environment("QUILLO_STUB_ARGS_FILE");
    if (path.empty() || !project) return;
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        for (int32_t i = 0; i < project->entrypointArgc; ++i) {
            const char* arg = project->entrypointArgv[i];
            std::fprintf(file, "[%s]\n", arg ? arg : "");
        }
        std::fclose(file);
    }
}

#if defined(_WIN32)
// The scripted calls below run only in the Windows host's smoke test.

// A reply or value as one line of text: enough for a shell script to check.
std::string describe(const EncodableValue& value) {
    if (value.isNull()) return "null";
    if (value.is<bool>()) return value.get<bool>() ? "true" : "false";
    if (value.is<int32_t>()) return std::to_string(value.get<int32_t>());
    if (value.is<int64_t>()) return std::to_string(value.get<int64_t>());
    if (value.is<double>()) return std::to_string(static_cast<long long>(value.get<double>()));
    if (value.is<std::string>()) return "\"" + value.get<std::string>() + "\"";
    if (value.is<EncodableMap>()) {
        std::string out = "{";
        for (const auto& [k, v] : value.get<EncodableMap>()) {
            if (out.size() > 1) out += ",";
            out += describe(k) + ":" + describe(v);
        }
        return out + "}";
    }
    return "?";
}

std::string describeReply(const std::optional<quillo::bridge::Bytes>& reply) {
    if (!reply) return "no reply";
    try {
        const auto result = quillo::bridge::decodeEnvelope(*reply);
        switch (result.kind) {
            case quillo::bridge::MethodResult::Kind::Success:
                return "success " + describe(result.value);
            case quillo::bridge::MethodResult::Kind::Error:
                return "error " + result.errorCode;
            case quillo::bridge::MethodResult::Kind::NotImplemented:
                return "notImplemented";
        }
    } catch (const std::exception& e) {
        return std::string("undecodable ") + e.what();
    }
    return "?";
}

std::string call(QuilloViewController* controller, const std::string& channel,
                 const std::string& method, const EncodableValue& arguments) {
    const auto it = controller->handlers.find(channel);
    if (it == controller->handlers.end()) return "no handler";
    controller->reply.reset();
    controller->pendingHandle = reinterpret_cast<uintptr_t>(controller) + 1;
    const auto message = quillo::bridge::encodeMethodCall({method, arguments});
    it->second.function(message.data(), message.size(),
                        reinterpret_cast<QuilloResponseHandle*>(controller->pendingHandle),
                        it->second.userData);
    return describeReply(controller->reply);
}

// Drives the runner's channels the way the client would and writes what the
// runner answered.
void makeScriptedCalls(QuilloViewController* controller) {
    const std::string path = environment("QUILLO_STUB_CALLS_FILE");
    if (path.empty()) return;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    auto log = [&](const char* label, const std::string& channel, const std::string& method,
                   const EncodableValue& arguments) {
        std::fprintf(file, "%s -> %s\n", label,
                     call(controller, channel, method, arguments).c_str());
        std::fflush(file);
    };
    const std::string screen = "brontel.quillo/screen_security";
    log("setSecure on", screen, "setSecure", EncodableMap{{"enabled", true}});
    log("setSecure off", screen, "setSecure", EncodableMap{{"enabled", false}});
    log("setSecure text", screen, "setSecure", EncodableMap{{"enabled", "no"}});
    log("setSecure none", screen, "setSecure", EncodableValue());
    log("setSecure off again", screen, "setSecure", EncodableMap{{"enabled", false}});
    log("SetSecure", screen, "SetSecure", EncodableMap{{"enabled", true}});
    log("stopScreenshotWatch", screen, "stopScreenshotWatch", EncodableValue());

    namespace wc = quillo::bridge::window_channel;
    const std::string window = wc::kName;
    log("options", window, wc::kSetOptions,
        EncodableMap{{"minWidth", 420.0},
                     {"minHeight", 640.0},
                     {"titleBarHidden", true},
                     {"title", "Quillo \xc5\x91"}});
    log("size", window, wc::kSetSize, EncodableMap{{"width", 1120.0}, {"height", 780.0}});
    log("center", window, wc::kCenter, EncodableValue());
    log("bounds after center", window, wc::kGetBounds, EncodableValue());
    log("too small", window, wc::kSetSize, EncodableMap{{"width", 100.0}, {"height", 100.0}});
    log("bounds after too small", window, wc::kGetBounds, EncodableValue());
    log("move", window, wc::kSetPosition, EncodableMap{{"x", 40.0}, {"y", 30.0}});
    log("bounds after move", window, wc::kGetBounds, EncodableValue());
    log("maximize", window, wc::kMaximize, EncodableValue());
    log("bounds maximized", window, wc::kGetBounds, EncodableValue());
    log("restore", window, wc::kRestore, EncodableValue());
    log("bounds restored", window, wc::kGetBounds, EncodableValue());
    log("bad size", window, wc::kSetSize, EncodableMap{{"width", "wide"}});
    log("unknown", window, "fly", EncodableValue());
    std::fclose(file);
}
#endif

}  // namespace

extern "C" {

QUILLO_ENGINE_EXPORT QuilloViewController* QuilloViewControllerCreate(
    int32_t width, int32_t height, const QuilloProjectSettings* project) {
    auto* controller = new QuilloViewController();
    const std::string mode = environment("QUILLO_STUB_ENGINE");
    controller->engine = project != nullptr && mode != "no-engine";
    controller->view = controller->engine && mode != "no-view";
    writeArguments(project);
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
    if (controller && controller->nativeView) makeScriptedCalls(controller);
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

QUILLO_ENGINE_EXPORT void QuilloMessengerSetHandler(QuilloViewController* controller,
                                                    const char* channel,
                                                    QuilloMessageHandler handler, void* userData) {
    if (!controller || !channel) return;
    if (handler)
        controller->handlers[channel] = {handler, userData};
    else
        controller->handlers.erase(channel);
}

QUILLO_ENGINE_EXPORT int32_t QuilloMessengerSendResponse(QuilloViewController* controller,
                                                         QuilloResponseHandle* response,
                                                         const uint8_t* data, size_t size) {
    if (!controller || reinterpret_cast<uintptr_t>(response) != controller->pendingHandle) return 0;
    controller->pendingHandle = 0;
    controller->reply = quillo::bridge::Bytes(data, data + (data ? size : 0));
    return 1;
}

QUILLO_ENGINE_EXPORT int32_t QuilloMessengerSendToClient(QuilloViewController*, const char*,
                                                         const uint8_t*, size_t) {
    // No client listens.
    return 0;
}

}  // extern "C"
