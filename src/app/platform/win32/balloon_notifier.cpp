#ifdef _WIN32

#include "platform/win32/balloon_notifier.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <cstring>
#include <cwchar>

namespace {

constexpr wchar_t kWindowClass[] = L"QuilloBalloonNotifier";
constexpr UINT kIconId = 1;
constexpr UINT kCallback = WM_APP + 17;
// The executable's icon (the runner's resource of that number).
constexpr int kAppIconResource = 101;

std::string failure(const char* what) {
    return std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")";
}

template <std::size_t N>
void copyText(wchar_t (&into)[N], const std::wstring& text) {
    // Longer texts are cut to what the field holds.
    std::wcsncpy(into, text.c_str(), N - 1);
    into[N - 1] = L'\0';
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
    }
    auto* notifier = reinterpret_cast<BalloonNotifier*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (notifier) {
        if (message == kCallback) {
            notifier->onShellEvent(LOWORD(l));
            return 0;
        }
        if (message != 0 && message == notifier->taskbarCreatedMessage()) {
            notifier->onShellRestarted();
            return 0;
        }
    }
    return DefWindowProcW(window, message, w, l);
}

// An icon of the balloon's picture; none without one or when the system
// cannot make it.
HICON iconOf(const BalloonNotifier::Balloon& balloon) {
    const int width = balloon.logoWidth;
    const int height = balloon.logoHeight;
    if (width <= 0 || height <= 0 || width > 256 || height > 256 ||
        balloon.logoPixels.size() != std::size_t(width) * std::size_t(height)) {
        return nullptr;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows top to bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!color) return nullptr;
    // 0xAARRGGBB in memory on this little-endian machine is B, G, R, A: the
    // order of a 32-bit bitmap, whose alpha the icon uses.
    std::memcpy(bits, balloon.logoPixels.data(), balloon.logoPixels.size() * 4);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    HICON icon = nullptr;
    if (mask) {
        ICONINFO parts{};
        parts.fIcon = TRUE;
        parts.hbmColor = color;
        parts.hbmMask = mask;
        icon = CreateIconIndirect(&parts);
        DeleteObject(mask);
    }
    DeleteObject(color);
    return icon;
}

NOTIFYICONDATAW iconData(void* window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = HWND(window);
    data.uID = kIconId;
    return data;
}

}  // namespace

unsigned BalloonNotifier::callbackMessage() {
    return kCallback;
}

BalloonNotifier::BalloonNotifier(std::wstring tooltip,
                                 std::function<void(const std::wstring&)> clicked)
    : m_tooltip(std::move(tooltip)), m_clicked(std::move(clicked)) {}

BalloonNotifier::~BalloonNotifier() {
    if (m_added) {
        NOTIFYICONDATAW data = iconData(m_window);
        Shell_NotifyIconW(NIM_DELETE, &data);
    }
    if (m_window) DestroyWindow(HWND(m_window));
    dropBalloonIcon();
}

void BalloonNotifier::initialize() {
    if (m_window) return;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (!GetClassInfoExW(instance, kWindowClass, &windowClass)) {
        windowClass = WNDCLASSEXW{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kWindowClass;
        if (!RegisterClassExW(&windowClass)) throw BalloonError(failure("RegisterClassEx"));
    }
    // Never shown: it only receives the shell's messages. A top-level window
    // rather than a message-only one, so that it hears the shell restart.
    m_window = CreateWindowExW(0, kWindowClass, L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                               instance, this);
    if (!m_window) throw BalloonError(failure("CreateWindowEx"));
    m_taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    m_icon = LoadIconW(instance, MAKEINTRESOURCEW(kAppIconResource));
    if (!m_icon) m_icon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
    addIcon();
    if (!m_added) {
        DestroyWindow(HWND(m_window));
        m_window = nullptr;
        throw BalloonError("the shell offers no notification area (Shell_NotifyIcon failed)");
    }
}

void BalloonNotifier::addIcon() {
    NOTIFYICONDATAW data = iconData(m_window);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    data.uCallbackMessage = kCallback;
    data.hIcon = HICON(m_icon);
    copyText(data.szTip, m_tooltip);
    m_added = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    if (!m_added) return;
    // Events arrive with the event in the low word of the message's LPARAM.
    data.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &data);
}

void BalloonNotifier::show(const Balloon& balloon) {
    if (!m_added) throw BalloonError("the notification icon is not in place");
    NOTIFYICONDATAW data = iconData(m_window);
    data.uFlags = NIF_INFO;
    copyText(data.szInfoTitle, balloon.title);
    // An empty text would take the balloon down instead of showing it.
    copyText(data.szInfo, balloon.body.empty() ? balloon.title : balloon.body);
    if (data.szInfo[0] == L'\0') copyText(data.szInfo, m_tooltip);
    data.dwInfoFlags = NIIF_INFO;
    HICON logo = iconOf(balloon);
    if (logo) {
        data.dwInfoFlags = NIIF_USER | NIIF_LARGE_ICON;
        data.hBalloonIcon = logo;
    }
    if (balloon.silent) data.dwInfoFlags |= NIIF_NOSOUND;
    if (!Shell_NotifyIconW(NIM_MODIFY, &data)) {
        if (logo) DestroyIcon(logo);
        throw BalloonError(failure("Shell_NotifyIcon"));
    }
    // The shell has copied the logo; the one of the balloon before goes now.
    dropBalloonIcon();
    m_balloonIcon = logo;
    m_lastHadLogo = logo != nullptr;
    m_shown = balloon.id;
    m_payload = balloon.payload;
}

void BalloonNotifier::cancel(int id) {
    if (!m_added || m_shown != id) return;
    NOTIFYICONDATAW data = iconData(m_window);
    data.uFlags = NIF_INFO;  // with no text: the balloon goes
    if (!Shell_NotifyIconW(NIM_MODIFY, &data)) throw BalloonError(failure("Shell_NotifyIcon"));
    m_shown.reset();
    m_payload.clear();
}

void BalloonNotifier::onShellEvent(unsigned event) {
    switch (event) {
        case NIN_BALLOONUSERCLICK: {
            if (!m_shown) return;
            const std::wstring payload = m_payload;
            m_shown.reset();
            m_payload.clear();
            if (m_clicked) m_clicked(payload);
            return;
        }
        case NIN_BALLOONTIMEOUT:
        case NIN_BALLOONHIDE:
            m_shown.reset();
            m_payload.clear();
            return;
        default:
            return;
    }
}

void BalloonNotifier::onShellRestarted() {
    // A new shell knows nothing of the icon or its balloon.
    m_shown.reset();
    m_payload.clear();
    addIcon();
}

void BalloonNotifier::dropBalloonIcon() {
    if (m_balloonIcon) DestroyIcon(HICON(m_balloonIcon));
    m_balloonIcon = nullptr;
}

#endif  // _WIN32
