#include "host_window.h"

HostWindow::HostWindow(quillo::bridge::EngineFunctions engine,
                       quillo::runner::ProjectSettings project)
    : m_protection(*this)
    , m_windowPort(*this)
    , m_core(std::make_unique<quillo::runner::HostCore>(engine, std::move(project), *this,
                                                        m_protection, &m_windowPort)) {}

HostWindow::~HostWindow() {
    // Release the channel and the engine while this object is still whole;
    // the base destructor only sees the base's hooks.
    m_core.reset();
}

void HostWindow::setContentWindow(void* view) {
    Win32Window::setContentWindow(static_cast<HWND>(view));
}

bool HostWindow::onWindowCreated() {
    if (!Win32Window::onWindowCreated()) return false;
    const RECT area = clientArea();
    // The client's native features (audio, dialogs, credentials, ...) live in
    // the client library on Qt, so there are no native plugins to register.
    return m_core->start(area.right - area.left, area.bottom - area.top);
}

void HostWindow::onWindowDestroyed() {
    if (m_core) m_core->stop();
    Win32Window::onWindowDestroyed();
}

LRESULT HostWindow::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (m_core) {
        // The engine sees every message of the top-level window first.
        if (auto result = m_core->offerTopLevelMessage(window, message, wparam, lparam)) {
            return *result;
        }
        if (message == WM_FONTCHANGE) m_core->reloadSystemFonts();
    }
    LRESULT answered = 0;
    if (m_windowPort.handleMessage(window, message, wparam, lparam, &answered)) return answered;
    const LRESULT result = Win32Window::handleMessage(window, message, wparam, lparam);
    // The client saves the bounds and follows the focus from these.
    if (m_core) {
        if (message == WM_MOVE || message == WM_SIZE) m_core->notifyBoundsChanged();
        if (message == WM_ACTIVATE) m_core->notifyActiveChanged(LOWORD(wparam) != WA_INACTIVE);
    }
    return result;
}
