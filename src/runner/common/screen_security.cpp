/*
 * Answers the client's calls about keeping the window out of screen captures. The message is
 * decoded into a call, dispatched by method name, applied through CaptureProtection, and the
 * resulting state is encoded as the reply. That state comes from the window itself where it can be
 * read, so it may differ from what was requested. Standard exceptions become error envelopes
 * instead of passing into the engine's callback.
 */
#include "screen_security.h"

#include <cstdio>

namespace quillo::runner {

using bridge::EncodableMap;
using bridge::EncodableValue;
using bridge::MethodResult;

namespace {

// A missing or mistyped "enabled" counts as true, so an unclear request turns protection on rather
// than off.
bool requestedEnabled(const EncodableValue& arguments) {
    const EncodableValue* enabled = arguments.find("enabled");
    if (enabled && enabled->is<bool>()) return enabled->get<bool>();
    return true;
}

const char* modeName(DisplayAffinity affinity) {
    switch (affinity) {
        case DisplayAffinity::ExcludeFromCapture:
            return "excludeFromCapture";
        case DisplayAffinity::Monitor:
            return "monitor";
        case DisplayAffinity::None:
            break;
    }
    return "none";
}

// Applies the request and returns the affinity believed to be in force.
DisplayAffinity applyProtection(bool enabled, CaptureProtection& protection) {
    if (!protection.hasWindow()) return DisplayAffinity::None;
    DisplayAffinity applied = DisplayAffinity::None;
    if (enabled) {
        // The stronger mode is tried first and Monitor only if that is refused; if both fail,
        // `applied` stays None.
        if (protection.setDisplayAffinity(DisplayAffinity::ExcludeFromCapture)) {
            applied = DisplayAffinity::ExcludeFromCapture;
        } else if (protection.setDisplayAffinity(DisplayAffinity::Monitor)) {
            applied = DisplayAffinity::Monitor;
        }
    } else {
        protection.setDisplayAffinity(DisplayAffinity::None);
    }
    // Trust the window over our bookkeeping: a failed removal may leave the
    // earlier protection in place, and the system knows better than we do.
    return protection.currentDisplayAffinity().value_or(applied);
}

}  // namespace

MethodResult handleScreenSecurityCall(const bridge::MethodCall& call,
                                      CaptureProtection& protection) {
    // Acknowledged with an empty success and no other effect; without this branch the client would
    // be told the methods are not implemented.
    if (call.method == "startScreenshotWatch" || call.method == "stopScreenshotWatch") {
        return MethodResult::success();
    }
    if (call.method != "setSecure") return MethodResult::notImplemented();

    const DisplayAffinity now = applyProtection(requestedEnabled(call.arguments), protection);
    EncodableMap reply;
    // If exclusion is refused but Monitor is accepted and reported back, the reply holds
    // "protected" true and "mode" "monitor".
    reply.emplace_back("protected", now != DisplayAffinity::None);
    reply.emplace_back("mode", modeName(now));
    return MethodResult::success(std::move(reply));
}

// CodecError has to be caught before std::exception, its base class, or a malformed message would
// be answered with "failed" instead of "bad_message".
bridge::Bytes handleScreenSecurityMessage(bridge::ByteView message, CaptureProtection& protection) {
    try {
        return bridge::encodeMethodResult(
            handleScreenSecurityCall(bridge::decodeMethodCall(message), protection));
    } catch (const bridge::CodecError& e) {
        std::fprintf(stderr, "screen security: undecodable call: %s\n", e.what());
        return bridge::encodeErrorEnvelope("bad_message", std::string(e.what()), {});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "screen security: call failed: %s\n", e.what());
        return bridge::encodeErrorEnvelope("failed", std::string(e.what()), {});
    }
}

}  // namespace quillo::runner
