#pragma once
// The engine's entry points as one table, resolved by name from the loaded
// client library (or filled by a test with a stub engine).

#include <functional>
#include <optional>
#include <string>

#include "engine_api.h"

namespace quillo::bridge {

struct EngineFunctions {
    QuilloViewControllerCreateFn createViewController = nullptr;
    QuilloViewControllerDestroyFn destroyViewController = nullptr;
    QuilloViewControllerHasEngineFn hasEngine = nullptr;
    QuilloViewControllerHasViewFn hasView = nullptr;
    QuilloViewGetNativeWindowFn nativeWindow = nullptr;
    QuilloSetNextFrameCallbackFn setNextFrameCallback = nullptr;
    QuilloHandleTopLevelWindowProcFn handleTopLevelWindowProc = nullptr;
    QuilloReloadSystemFontsFn reloadSystemFonts = nullptr;
    QuilloForceRedrawFn forceRedraw = nullptr;
    QuilloMessengerSetHandlerFn setMessageHandler = nullptr;
    QuilloMessengerSendResponseFn sendResponse = nullptr;
    QuilloMessengerSendToClientFn sendToClient = nullptr;
};

// Looks every entry point up through `lookup` (dlsym, GetProcAddress...).
// Returns nothing and names the first missing symbol in `missing` when the
// library lacks one, so the host can refuse a wrong or outdated library.
using SymbolLookup = std::function<void*(const char* name)>;
std::optional<EngineFunctions> resolveEngineFunctions(const SymbolLookup& lookup,
                                                      std::string* missing = nullptr);

}  // namespace quillo::bridge
