#pragma once
// The native side of the "brontel.quillo/screen_security" channel: the client
// asks to keep the window out of screen captures, or to stop doing so.
//
// Calls (standard method codec, method names compared case-sensitively):
//   "setSecure" {"enabled": bool}  -> success {"protected": bool, "mode": text}
//        A missing argument, a non-map, a missing key or a non-bool value
//        counts as enabled. "protected" tells whether the window really is
//        kept out of captures after the call; "mode" is "excludeFromCapture",
//        "monitor" (the weaker fallback: captures show the window blank) or
//        "none". The reply stays a success even when protection could not be
//        applied, so callers that ignore the value keep working; callers that
//        tell users capture is blocked must check "protected".
//   "startScreenshotWatch", "stopScreenshotWatch" -> success, no value
//   anything else -> not implemented
// A message that cannot be decoded is answered with the error "bad_message".

#include <cstdint>
#include <optional>

#include "standard_codec.h"

namespace quillo::runner {

inline constexpr char kScreenSecurityChannel[] = "brontel.quillo/screen_security";

// The values SetWindowDisplayAffinity takes.
enum class DisplayAffinity : uint32_t {
    None = 0,
    Monitor = 1,
    ExcludeFromCapture = 0x11,
};

// What the host window can do about captures.
class CaptureProtection {
public:
    virtual ~CaptureProtection() = default;
    virtual bool hasWindow() const = 0;
    // True when the system applied the affinity to the top-level window.
    virtual bool setDisplayAffinity(DisplayAffinity affinity) = 0;
    // The affinity really in force, when the system can tell.
    virtual std::optional<DisplayAffinity> currentDisplayAffinity() const = 0;
};

bridge::MethodResult handleScreenSecurityCall(const bridge::MethodCall& call,
                                              CaptureProtection& protection);

// Decodes, handles and encodes; never throws.
bridge::Bytes handleScreenSecurityMessage(bridge::ByteView message, CaptureProtection& protection);

}  // namespace quillo::runner
