#pragma once
// The window channel "brontel.quillo/window" (standard method codec). On the
// Win32 host the client's view is a child of the runner's top-level window,
// so everything that places or decorates the window goes through here; the
// Linux host lets the client drive its Qt window directly and installs no
// handler.
//
// Client to runner (every reply is a success unless noted; geometry is in
// logical pixels, 96 DPI, of the window's monitor):
//   "setOptions" {"minWidth": double, "minHeight": double,
//                 "titleBarHidden": bool, "title": text}    any key may be absent
//   "getBounds"  -> {"x","y","width","height": double,
//                    "maximized","minimized","active": bool}
//   "setSize" {"width","height": double}
//   "setPosition" {"x","y": double}
//   "center", "maximize", "restore", "minimize", "close", "show" (show and focus)
//   "startMove"; "startResize" {"edges": int, kEdge* bits}
//   a missing or mistyped argument -> error "bad_arguments"; other methods
//   -> not implemented
// Runner to client (events; the reply is ignored):
//   "boundsChanged" {getBounds' map}       moved, resized, maximised, restored
//   "activeChanged" {"active": bool}

namespace quillo::bridge::window_channel {

inline constexpr char kName[] = "brontel.quillo/window";

inline constexpr char kSetOptions[] = "setOptions";
inline constexpr char kGetBounds[] = "getBounds";
inline constexpr char kSetSize[] = "setSize";
inline constexpr char kSetPosition[] = "setPosition";
inline constexpr char kCenter[] = "center";
inline constexpr char kMaximize[] = "maximize";
inline constexpr char kRestore[] = "restore";
inline constexpr char kMinimize[] = "minimize";
inline constexpr char kClose[] = "close";
inline constexpr char kShow[] = "show";
inline constexpr char kStartMove[] = "startMove";
inline constexpr char kStartResize[] = "startResize";

inline constexpr char kBoundsChanged[] = "boundsChanged";
inline constexpr char kActiveChanged[] = "activeChanged";

// The edges of "startResize", the same bits as Qt::Edges.
inline constexpr int kEdgeTop = 0x1;
inline constexpr int kEdgeLeft = 0x2;
inline constexpr int kEdgeRight = 0x4;
inline constexpr int kEdgeBottom = 0x8;

}  // namespace quillo::bridge::window_channel
