/*
 * Fills the table of engine entry points by looking up each exported name and casting the address
 * to the function pointer type of its field. The lookups form one chain that ends at the first
 * name not found, so the caller gets either a complete table or nothing at all.
 */
#include "engine_functions.h"

namespace quillo::bridge {

namespace {

// `Fn` is deduced from the field passed as `out`, so a name paired with the wrong field still
// compiles. The pairs listed in resolveEngineFunctions are the only link between a symbol and its
// signature.
template <typename Fn>
bool resolveOne(const SymbolLookup& lookup, const char* name, Fn& out, std::string* missing) {
    void* symbol = lookup(name);
    if (!symbol) {
        if (missing) *missing = name;
        return false;
    }
    // Converting an object pointer to a function pointer is how dlsym and
    // GetProcAddress results are used; the platforms guarantee it.
    out = reinterpret_cast<Fn>(symbol);
    return true;
}

}  // namespace

std::optional<EngineFunctions> resolveEngineFunctions(const SymbolLookup& lookup,
                                                      std::string* missing) {
    EngineFunctions f;
    const bool ok =
        resolveOne(lookup, "QuilloViewControllerCreate", f.createViewController, missing) &&
        resolveOne(lookup, "QuilloViewControllerDestroy", f.destroyViewController, missing) &&
        resolveOne(lookup, "QuilloViewControllerHasEngine", f.hasEngine, missing) &&
        resolveOne(lookup, "QuilloViewControllerHasView", f.hasView, missing) &&
        resolveOne(lookup, "QuilloViewGetNativeWindow", f.nativeWindow, missing) &&
        resolveOne(lookup, "QuilloSetNextFrameCallback", f.setNextFrameCallback, missing) &&
        resolveOne(lookup, "QuilloHandleTopLevelWindowProc", f.handleTopLevelWindowProc, missing) &&
        resolveOne(lookup, "QuilloReloadSystemFonts", f.reloadSystemFonts, missing) &&
        resolveOne(lookup, "QuilloForceRedraw", f.forceRedraw, missing) &&
        resolveOne(lookup, "QuilloMessengerSetHandler", f.setMessageHandler, missing) &&
        resolveOne(lookup, "QuilloMessengerSendResponse", f.sendResponse, missing) &&
        resolveOne(lookup, "QuilloMessengerSendToClient", f.sendToClient, missing);
    if (!ok) return std::nullopt;
    return f;
}

}  // namespace quillo::bridge
