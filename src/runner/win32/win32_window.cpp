/*
 * Runs a top-level window from class registration to teardown, holding at most one native window
 * per object. Creation passes the object's pointer through CreateWindowExW; windowProcedure stores
 * it with the window on WM_NCCREATE and from then on routes messages to the virtual handleMessage,
 * so a subclass sees them first. Teardown goes through destroyWindow, whether the program asks for
 * it or WM_DESTROY arrives, and the handle is cleared beforehand so the two paths can meet without
 * destroying the window twice. The window class is shared by the process and tied to the number of
 * live objects, not of open windows.
 */
#include "win32_window.h"

#include <dwmapi.h>

#include "resource.h"

namespace {

constexpr wchar_t kWindowClassName[] = L"QUILLO_RUNNER_WINDOW";

// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers lack the name.
constexpr DWORD kDwmUseImmersiveDarkMode = 20;

constexpr wchar_t kThemeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";

// Process-wide bookkeeping of the class; created on first use, never freed,
// so it outlives every window whatever the destruction order at exit.
struct WindowClassState {
    // Counts Win32Window objects, including those that have no native window yet.
    int32_t liveWindowCount = 0;
    bool windowClassRegistered = false;
};

WindowClassState& classState() {
    static WindowClassState* state = new WindowClassState();
    return *state;
}

}  // namespace

UINT monitorDpi(HMONITOR monitor) {
    // Shcore's GetDpiForMonitor exists from Windows 8.1 on; ask for it by name
    // so the runner still starts where it is missing.
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    // Stays at 96, a scale of 1, if the library, the function or the query fails.
    UINT dpi = 96;
    if (HMODULE shcore = LoadLibraryW(L"Shcore.dll")) {
        auto getDpi = reinterpret_cast<GetDpiForMonitorFn>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT x = 0;
        UINT y = 0;
        if (getDpi && SUCCEEDED(getDpi(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) && x > 0) {
            dpi = x;
        }
        FreeLibrary(shcore);
    }
    return dpi;
}

Win32Window::Win32Window() {
    ++classState().liveWindowCount;
}

Win32Window::~Win32Window() {
    // Must come before destroyWindow(), which gives up the window class only when it finds the
    // count at zero.
    --classState().liveWindowCount;
    destroyWindow();
}

bool Win32Window::createWindow(const std::wstring& title, quillo::runner::Point origin,
                               quillo::runner::Size size) {
    // Runs the onWindowDestroyed hook even when there is no earlier window, so overrides must cope
    // with being called before onWindowCreated.
    destroyWindow();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WindowClassState& state = classState();
    if (!state.windowClassRegistered) {
        WNDCLASSW windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = &Win32Window::windowProcedure;
        windowClass.hInstance = instance;
        windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP_ICON));
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.lpszClassName = kWindowClassName;
        RegisterClassW(&windowClass);
        state.windowClassRegistered = true;
    }

    const POINT target{origin.x, origin.y};
    // The window doesn't exist yet, so the monitor is found from the requested origin. The
    // unscaled point is used, since the scale is what is being looked up.
    const UINT dpi = monitorDpi(MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST));
    const quillo::runner::WindowRect rect = quillo::runner::scaleForDpi(origin, size, dpi);

    // The last argument hands this object to WM_NCCREATE, which arrives before the call returns.
    // WS_VISIBLE is left out, so the window stays hidden until it is shown.
    HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                                  rect.origin.x, rect.origin.y, rect.size.width, rect.size.height,
                                  nullptr, nullptr, instance, this);
    if (!window) return false;
    applyTitleBarTheme(window);
    // The result is the hook's: false can also mean that the window exists but the subclass could
    // not start.
    return onWindowCreated();
}

bool Win32Window::showWindow() {
    return ShowWindow(m_window, SW_SHOWNORMAL);
}

void Win32Window::destroyWindow() {
    // The hook runs before the handle is cleared, so on a teardown started by the program it can
    // still use the window.
    onWindowDestroyed();
    if (m_window) {
        HWND window = m_window;
        // DestroyWindow sends WM_DESTROY before it returns, and that handler calls this method
        // again. With the handle already cleared, the inner call skips this block.
        m_window = nullptr;
        DestroyWindow(window);
    }
    WindowClassState& state = classState();
    if (state.liveWindowCount == 0 && state.windowClassRegistered) {
        UnregisterClassW(kWindowClassName, nullptr);
        state.windowClassRegistered = false;
    }
}

void Win32Window::setContentWindow(HWND child) {
    m_content = child;
    // Reparenting comes first, because MoveWindow reads a child's position relative to its
    // parent's client area.
    SetParent(m_content, m_window);
    const RECT area = clientArea();
    MoveWindow(m_content, area.left, area.top, area.right - area.left, area.bottom - area.top,
               TRUE);
    SetFocus(m_content);
}

RECT Win32Window::clientArea() const {
    RECT area{};
    GetClientRect(m_window, &area);
    return area;
}

LRESULT CALLBACK Win32Window::windowProcedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
    // Messages sent while the window is being created, such as WM_CREATE, need the object pointer
    // and m_window, so both are set here instead of after CreateWindowExW returns.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        self->m_window = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Null for messages that come ahead of WM_NCCREATE, such as WM_GETMINMAXINFO; those get the
    // default handling.
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self) return self->handleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_DESTROY:
            // Windows is destroying the window already: forget the handle so
            // destroyWindow() only runs the hook.
            m_window = nullptr;
            destroyWindow();
            if (m_quitWhenClosed) PostQuitMessage(0);
            return 0;
        case WM_SIZE:
            if (m_content) {
                const RECT area = clientArea();
                MoveWindow(m_content, area.left, area.top, area.right - area.left,
                           area.bottom - area.top, TRUE);
            }
            return 0;
        case WM_ACTIVATE:
            // Windows gives the focus to the top-level window on activation; passing it on lets
            // the content receive the keyboard.
            if (m_content) SetFocus(m_content);
            return 0;
        case WM_DPICHANGED: {
            // Windows suggests a rectangle already scaled for the new DPI. Applying it brings a
            // WM_SIZE if the size changes, and that refits the content.
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_DWMCOLORIZATIONCOLORCHANGED:
            applyTitleBarTheme(window);
            return 0;
        default:
            // Messages such as WM_NCDESTROY still arrive after WM_DESTROY has cleared m_window, so
            // the handle from the message stands in.
            return DefWindowProcW(m_window ? m_window : window, message, wparam, lparam);
    }
}

void Win32Window::applyTitleBarTheme(HWND window) {
    DWORD light = 1;
    DWORD size = sizeof(light);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kLightThemeValue,
                                        RRF_RT_REG_DWORD, nullptr, &light, &size);
    // Without a readable setting the title bar keeps its current look.
    if (status != ERROR_SUCCESS) return;
    // The setting says whether apps are light, the attribute whether the title bar is dark, so 0
    // turns into TRUE.
    const BOOL dark = light == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kDwmUseImmersiveDarkMode, &dark, sizeof(dark));
}

void Win32Window::enableNonClientDpiScaling(HWND window) {
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32) return;
    using EnableFn = BOOL(WINAPI*)(HWND);
    // Looked up by name, so the runner also starts on a Windows that lacks the function; the title
    // bar then goes without this scaling.
    auto enable = reinterpret_cast<EnableFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable) enable(window);
    FreeLibrary(user32);
}
