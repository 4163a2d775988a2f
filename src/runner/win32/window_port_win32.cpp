/*
 * Carries out window commands on the native window and answers the two messages that shape its
 * frame. Callers speak in logical units of 96 DPI while Win32 works in device pixels, so sizes and
 * positions are multiplied by scale() on the way in and divided by it on the way out. The handle
 * is fetched on each call, and without a window the commands do nothing. The minimum size and the
 * hidden title bar are remembered here and take effect through handleMessage, which Windows
 * reaches whenever it measures or resizes the window.
 */
#include "window_port_win32.h"

#include <algorithm>
#include <cmath>

#include "win32_window.h"
#include "window_channel_protocol.h"

namespace wc = quillo::bridge::window_channel;

namespace {

std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // A failed measurement gives an empty string.
    if (length <= 0) return {};
    std::wstring out(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), length);
    return out;
}

int toDevice(double logical, double scale) {
    // Rounds to the nearest pixel, halves away from zero: 101 at a scale of 1.5 is 151.5 and
    // becomes 152.
    return static_cast<int>(std::lround(logical * scale));
}

// Hands the press the client saw on its frame to the system's own move or
// size loop, posted so that the channel's answer is not held up by it.
void beginSystemDrag(HWND window, WPARAM hitTest) {
    POINT cursor{};
    // WM_NCLBUTTONDOWN carries screen coordinates, which is what GetCursorPos returns.
    GetCursorPos(&cursor);
    // The view that received the press may still hold the mouse capture, which would keep the
    // system's loop from following the pointer.
    ReleaseCapture();
    PostMessageW(window, WM_NCLBUTTONDOWN, hitTest, MAKELPARAM(cursor.x, cursor.y));
}

}  // namespace

HWND Win32WindowPort::handle() const {
    return m_window.nativeHandle();
}

double Win32WindowPort::scale() const {
    HWND window = handle();
    if (!window) return 1.0;
    // A monitor at 144 DPI gives 1.5. It is read anew each time, so it follows the window to
    // another monitor.
    return monitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)) / 96.0;
}

quillo::runner::WindowBoundsInfo Win32WindowPort::bounds() const {
    quillo::runner::WindowBoundsInfo b;
    HWND window = handle();
    // Without a window the caller gets the default values of the struct.
    if (!window) return b;
    RECT rect{};
    GetWindowRect(window, &rect);
    const double s = scale();
    // At a scale of 1.5 a left edge at pixel 300 is reported as 200.
    b.x = rect.left / s;
    b.y = rect.top / s;
    b.width = (rect.right - rect.left) / s;
    b.height = (rect.bottom - rect.top) / s;
    b.maximized = IsZoomed(window) != FALSE;
    b.minimized = IsIconic(window) != FALSE;
    // GetActiveWindow only knows the calling thread's windows, so this is false while another
    // program is in front.
    b.active = GetActiveWindow() == window;
    return b;
}

void Win32WindowPort::setMinimumSize(double width, double height) {
    // Stored before setSize() runs, which clamps to these fields.
    m_minWidth = width;
    m_minHeight = height;
    // A window already smaller grows to the new minimum.
    const auto b = bounds();
    // Only the side that is too small changes: a 700 by 900 window with a minimum of 800 by 600
    // becomes 800 by 900. A maximised window is left alone.
    if (!b.maximized && (b.width < width || b.height < height))
        setSize(std::max(b.width, width), std::max(b.height, height));
}

void Win32WindowPort::setTitle(const std::string& utf8) {
    if (HWND window = handle()) SetWindowTextW(window, widen(utf8).c_str());
}

void Win32WindowPort::setTitleBarHidden(bool hidden) {
    m_titleBarHidden = hidden;
    // Ask Windows to measure the frame again (WM_NCCALCSIZE).
    if (HWND window = handle()) {
        // The zeros are ignored because of the no-move and no-size flags; the call exists only for
        // SWP_FRAMECHANGED.
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Win32WindowPort::setSize(double width, double height) {
    HWND window = handle();
    if (!window) return;
    const double s = scale();
    // The minimum is applied in logical units, before scaling, so it holds at any DPI.
    const int w = toDevice(std::max(width, m_minWidth), s);
    const int h = toDevice(std::max(height, m_minHeight), s);
    SetWindowPos(window, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32WindowPort::setPosition(double x, double y) {
    HWND window = handle();
    if (!window) return;
    const double s = scale();
    SetWindowPos(window, nullptr, toDevice(x, s), toDevice(y, s), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32WindowPort::center() {
    HWND window = handle();
    if (!window) return;
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) return;
    RECT rect{};
    GetWindowRect(window, &rect);
    const RECT& work = info.rcWork;
    // Works in device pixels throughout, so no scaling is needed. A 900 pixel window in a work
    // area 1920 wide starts 510 from its left edge; adding work.left keeps it on its own monitor.
    const int x = work.left + ((work.right - work.left) - (rect.right - rect.left)) / 2;
    const int y = work.top + ((work.bottom - work.top) - (rect.bottom - rect.top)) / 2;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32WindowPort::maximize() {
    if (HWND window = handle()) ShowWindow(window, SW_MAXIMIZE);
}

void Win32WindowPort::restore() {
    if (HWND window = handle()) ShowWindow(window, SW_RESTORE);
}

void Win32WindowPort::minimize() {
    if (HWND window = handle()) ShowWindow(window, SW_MINIMIZE);
}

void Win32WindowPort::close() {
    // Posted as WM_CLOSE, so it takes the same path as the user closing the window and returns
    // before that happens.
    if (HWND window = handle()) PostMessageW(window, WM_CLOSE, 0, 0);
}

void Win32WindowPort::show() {
    HWND window = handle();
    if (!window) return;
    // Skipped for a visible window, because SW_SHOWNORMAL would undo its maximised state.
    if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
}

void Win32WindowPort::startMove() {
    if (HWND window = handle()) beginSystemDrag(window, HTCAPTION);
}

void Win32WindowPort::startResize(int edges) {
    HWND window = handle();
    if (!window) return;
    const bool top = edges & wc::kEdgeTop;
    const bool bottom = edges & wc::kEdgeBottom;
    const bool left = edges & wc::kEdgeLeft;
    const bool right = edges & wc::kEdgeRight;
    WPARAM hit = HTBOTTOMRIGHT;
    // Corners are tested before single edges, or top with left would resize only the top. With no
    // edge set, the bottom right corner from above stands.
    if (top && left)
        hit = HTTOPLEFT;
    else if (top && right)
        hit = HTTOPRIGHT;
    else if (bottom && left)
        hit = HTBOTTOMLEFT;
    else if (bottom && right)
        hit = HTBOTTOMRIGHT;
    else if (top)
        hit = HTTOP;
    else if (bottom)
        hit = HTBOTTOM;
    else if (left)
        hit = HTLEFT;
    else if (right)
        hit = HTRIGHT;
    beginSystemDrag(window, hit);
}

// True means the message is settled and result holds the answer; false passes it on to the
// window's own handling.
bool Win32WindowPort::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                    LRESULT* result) {
    switch (message) {
        case WM_GETMINMAXINFO: {
            if (m_minWidth <= 0 && m_minHeight <= 0) return false;
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            const double s = scale();
            // Windows enforces this during a drag by the user, in device pixels, so the logical
            // minimum is scaled for the current monitor.
            info->ptMinTrackSize.x = toDevice(m_minWidth, s);
            info->ptMinTrackSize.y = toDevice(m_minHeight, s);
            *result = 0;
            return true;
        }
        case WM_NCCALCSIZE: {
            // Only with a non-zero wparam does lparam point to NCCALCSIZE_PARAMS; otherwise it is
            // a plain rectangle.
            if (!m_titleBarHidden || !wparam) return false;
            // The whole window is client area: the client draws its frame.
            // Maximised, Windows places the window's frame off screen, so
            // keep the content inside the visible part.
            if (IsZoomed(window)) {
                auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
                const int frameX =
                    GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
                const int frameY =
                    GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
                // The first rectangle comes in as the window's and goes out as the client area.
                // With a frame of 8 pixels, a left edge at -8 moves to 0; left untouched, it would
                // make the whole window client area.
                params->rgrc[0].left += frameX;
                params->rgrc[0].right -= frameX;
                params->rgrc[0].top += frameY;
                params->rgrc[0].bottom -= frameY;
            }
            *result = 0;
            return true;
        }
        default:
            return false;
    }
}
