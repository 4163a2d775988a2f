#pragma once
// The runner's side of the window channel (see window_channel_protocol.h):
// decoding the client's calls and encoding the bounds, written once over a
// port that each host fills with its own window system.

#include <optional>
#include <string>

#include "standard_codec.h"

namespace quillo::runner {

// Logical pixels (96 DPI) of the window's monitor.
struct WindowBoundsInfo {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool maximized = false;
    bool minimized = false;
    bool active = false;
};

class WindowPort {
public:
    virtual ~WindowPort() = default;
    virtual WindowBoundsInfo bounds() const = 0;
    virtual void setMinimumSize(double width, double height) = 0;
    virtual void setTitle(const std::string& utf8) = 0;
    virtual void setTitleBarHidden(bool hidden) = 0;
    virtual void setSize(double width, double height) = 0;
    virtual void setPosition(double x, double y) = 0;
    virtual void center() = 0;
    virtual void maximize() = 0;
    virtual void restore() = 0;
    virtual void minimize() = 0;
    virtual void close() = 0;
    virtual void show() = 0;
    virtual void startMove() = 0;
    // window_channel::kEdge* bits.
    virtual void startResize(int edges) = 0;
};

bridge::EncodableValue encodeWindowBounds(const WindowBoundsInfo& bounds);

bridge::MethodResult handleWindowCall(const bridge::MethodCall& call, WindowPort& window);

// Decodes, handles and encodes; never throws.
bridge::Bytes handleWindowMessage(bridge::ByteView message, WindowPort& window);

// The event the runner sends the client when the window moved or resized.
bridge::Bytes encodeBoundsChangedEvent(const WindowBoundsInfo& bounds);
bridge::Bytes encodeActiveChangedEvent(bool active);

}  // namespace quillo::runner
