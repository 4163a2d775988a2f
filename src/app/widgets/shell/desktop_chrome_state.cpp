/*
 * Follows the WindowManager behind a DesktopWindow and mirrors its maximised state for the frame.
 * setWindow and the window's attached signal both lead to follow, which moves the event connection
 * to the current manager and asks it for the starting state. From then on onWindowEvent keeps the
 * flag up to date and passes each event on to the DesktopWindow.
 */
#include "widgets/shell/desktop_chrome_state.h"

#include <QLoggingCategory>
#include <QTimer>

// Off unless asked for: the real-window test follows the button's icon.
Q_LOGGING_CATEGORY(lcChromeState, "quillo.window.frame", QtWarningMsg)

#include <exception>

DesktopChromeState::DesktopChromeState(QObject* parent) : QObject(parent) {}

DesktopChromeState::~DesktopChromeState() {
    disconnect(m_events);
}

void DesktopChromeState::setWindow(DesktopWindow* window) {
    if (m_window == window) return;
    if (m_window) disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    // The manager may appear later than the window, so follow runs now and again on attached.
    if (m_window) connect(m_window, &DesktopWindow::attached, this, &DesktopChromeState::follow);
    follow();
    emit windowChanged();
}

WindowManager* DesktopChromeState::manager() const {
    return m_window ? m_window->window() : nullptr;
}

void DesktopChromeState::follow() {
    WindowManager* window = manager();
    // A repeated call for the same live manager stops here, so its events are not connected twice.
    if (window == m_followed && (window || !m_events)) return;
    disconnect(m_events);
    m_followed = window;
    if (!window) {
        setMaximized(false);
        return;
    }
    m_events =
        connect(window, &WindowManager::windowEvent, this, &DesktopChromeState::onWindowEvent);
    // A manager that throws when asked counts as not maximised, and its events stay connected to
    // correct that later.
    try {
        setMaximized(window->isMaximized());
    } catch (const std::exception&) {
        setMaximized(false);
    }
}

void DesktopChromeState::setMaximized(bool maximized) {
    if (m_maximized == maximized) return;
    m_maximized = maximized;
    qCDebug(lcChromeState) << (maximized ? "frame shows restore" : "frame shows maximise");
    emit maximizedChanged();
}

void DesktopChromeState::onWindowEvent(WindowEvent event) {
    if (event == WindowEvent::maximized) setMaximized(true);
    if (event == WindowEvent::restored) setMaximized(false);
    if (m_window) m_window->apply(event);
}

void DesktopChromeState::minimize() {
    if (WindowManager* w = manager()) w->minimize();
}

void DesktopChromeState::toggleMaximized() {
    WindowManager* w = manager();
    if (!w) return;
    if (w->isMaximized())
        w->restore();
    else
        w->maximize();
}

void DesktopChromeState::close() {
    // The manager is looked up when the timer fires, and the call is dropped if this object is
    // gone by then.
    QTimer::singleShot(0, this, [this] {
        if (WindowManager* w = manager()) w->close();
    });
}

void DesktopChromeState::startMove() {
    if (WindowManager* w = manager()) w->startMove();
}

void DesktopChromeState::startResize(int edges) {
    if (WindowManager* w = manager()) w->startResize(Qt::Edges(edges));
}
