/*
 * Turns encoded calls into actions on a WindowPort and their outcomes into encoded replies.
 * handleWindowMessage decodes the message, handleWindowCall selects the action by method name and
 * checks its arguments before touching the port, and the result is encoded on the way back. The
 * event encoders work in the other direction, building calls addressed to the client.
 */
#include "window_channel.h"

#include <cstdio>

#include "window_channel_protocol.h"

namespace quillo::runner {

using bridge::EncodableMap;
using bridge::EncodableValue;
using bridge::MethodResult;
namespace wc = bridge::window_channel;

namespace {

// Accepts all three numeric types, so a whole number sent as an integer works like a double. A
// missing key and a value of another type both give nothing, and callers cannot tell them apart.
std::optional<double> number(const EncodableValue& arguments, const char* key) {
    const EncodableValue* v = arguments.find(key);
    if (!v) return std::nullopt;
    if (v->is<double>()) return v->get<double>();
    if (v->is<int32_t>()) return v->get<int32_t>();
    if (v->is<int64_t>()) return static_cast<double>(v->get<int64_t>());
    return std::nullopt;
}

MethodResult badArguments(const std::string& what) {
    return MethodResult::error("bad_arguments", what);
}

// A size or position the window system could take: finite and not absurd.
bool plausible(double v) {
    // NaN fails both comparisons and the infinities fall outside, so no separate finiteness test
    // is needed. The limits themselves are excluded.
    return v > -100000 && v < 100000;
}

// Every option may be left out, and what is left out stays unchanged. Options are applied one by
// one as they are checked, so an error about the title comes after the minimum size and title bar
// have already been set.
MethodResult setOptions(const EncodableValue& arguments, WindowPort& window) {
    const auto minWidth = number(arguments, "minWidth");
    const auto minHeight = number(arguments, "minHeight");
    // Past this test minHeight has a value whenever minWidth does, which is what allows both to be
    // dereferenced below.
    if (minWidth.has_value() != minHeight.has_value())
        return badArguments("minWidth and minHeight go together");
    if (minWidth) {
        // Zero is accepted here, while setSize requires more than zero.
        if (*minWidth < 0 || *minHeight < 0 || !plausible(*minWidth) || !plausible(*minHeight))
            return badArguments("minimum size out of range");
        window.setMinimumSize(*minWidth, *minHeight);
    }
    if (const EncodableValue* hidden = arguments.find("titleBarHidden")) {
        if (!hidden->is<bool>()) return badArguments("titleBarHidden is not a bool");
        window.setTitleBarHidden(hidden->get<bool>());
    }
    if (const EncodableValue* title = arguments.find("title")) {
        if (!title->is<std::string>()) return badArguments("title is not text");
        window.setTitle(title->get<std::string>());
    }
    return MethodResult::success();
}

}  // namespace

EncodableValue encodeWindowBounds(const WindowBoundsInfo& b) {
    return EncodableMap{{"x", b.x},
                        {"y", b.y},
                        {"width", b.width},
                        {"height", b.height},
                        {"maximized", b.maximized},
                        {"minimized", b.minimized},
                        {"active", b.active}};
}

MethodResult handleWindowCall(const bridge::MethodCall& call, WindowPort& window) {
    const std::string& m = call.method;
    const EncodableValue& a = call.arguments;
    if (m == wc::kSetOptions) return setOptions(a, window);
    if (m == wc::kGetBounds) return MethodResult::success(encodeWindowBounds(window.bounds()));
    if (m == wc::kSetSize) {
        const auto w = number(a, "width");
        const auto h = number(a, "height");
        // The presence tests come first because the later ones dereference. NaN gets past the <= 0
        // comparisons and is stopped by plausible.
        if (!w || !h || *w <= 0 || *h <= 0 || !plausible(*w) || !plausible(*h))
            return badArguments("setSize needs a positive width and height");
        window.setSize(*w, *h);
        return MethodResult::success();
    }
    if (m == wc::kSetPosition) {
        const auto x = number(a, "x");
        const auto y = number(a, "y");
        // Negative coordinates are accepted, since a monitor can lie left of or above the origin.
        if (!x || !y || !plausible(*x) || !plausible(*y))
            return badArguments("setPosition needs x and y");
        window.setPosition(*x, *y);
        return MethodResult::success();
    }
    if (m == wc::kStartResize) {
        const EncodableValue* edges = a.find("edges");
        if (!edges || !edges->is<int32_t>()) return badArguments("startResize needs edges");
        const int bits = edges->get<int32_t>();
        const int all = wc::kEdgeTop | wc::kEdgeLeft | wc::kEdgeRight | wc::kEdgeBottom;
        // Edges combine as bits, so a corner is two of them, such as top and left. Zero or a
        // single unknown bit refuses the whole call, and the port sees only known edges.
        if (bits == 0 || (bits & ~all) != 0) return badArguments("unknown edges");
        window.startResize(bits);
        return MethodResult::success();
    }
    struct Plain {
        const char* name;
        void (WindowPort::*action)();
    };
    // Methods without arguments share this table; a new one needs just a row. The member pointers
    // name virtual functions, so the call still reaches the host's override.
    static const Plain kPlain[] = {
        {wc::kCenter, &WindowPort::center},       {wc::kMaximize, &WindowPort::maximize},
        {wc::kRestore, &WindowPort::restore},     {wc::kMinimize, &WindowPort::minimize},
        {wc::kClose, &WindowPort::close},         {wc::kShow, &WindowPort::show},
        {wc::kStartMove, &WindowPort::startMove},
    };
    for (const Plain& p : kPlain) {
        if (m == p.name) {
            (window.*p.action)();
            return MethodResult::success();
        }
    }
    return MethodResult::notImplemented();
}

bridge::Bytes handleWindowMessage(bridge::ByteView message, WindowPort& window) {
    try {
        return bridge::encodeMethodResult(
            handleWindowCall(bridge::decodeMethodCall(message), window));
    } catch (const bridge::CodecError& e) {
        std::fprintf(stderr, "window channel: undecodable call: %s\n", e.what());
        return bridge::encodeErrorEnvelope("bad_message", std::string(e.what()), {});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window channel: call failed: %s\n", e.what());
        // The port's methods run inside the try block too, so a std::exception thrown by one is
        // answered here, possibly after the window has already changed.
        return bridge::encodeErrorEnvelope("failed", std::string(e.what()), {});
    }
}

bridge::Bytes encodeBoundsChangedEvent(const WindowBoundsInfo& bounds) {
    // Carries the same map as the getBounds reply, so a field added to encodeWindowBounds appears
    // in both.
    return bridge::encodeMethodCall({wc::kBoundsChanged, encodeWindowBounds(bounds)});
}

bridge::Bytes encodeActiveChangedEvent(bool active) {
    return bridge::encodeMethodCall({wc::kActiveChanged, EncodableMap{{"active", active}}});
}

}  // namespace quillo::runner
