#include "core/shell/desktop_window.h"

#include "core/prefs/window_prefs.h"
#include "core/shell/offline_banner.h"
#include "core/shell/session_position.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWindowEvents, "quillo.window.events", QtWarningMsg)

DesktopWindow::DesktopWindow(WindowFocusNotifier& focus,
                             SessionPositionSaverNotifier& positionSaver, QObject* parent)
    : QObject(parent), m_focus(focus), m_positionSaver(positionSaver) {}

DesktopWindow::~DesktopWindow() = default;

void DesktopWindow::attach(WindowManager* window) {
    m_prefs.reset();
    m_window = window;
    m_closeHandled = false;
    if (window) m_prefs = std::make_unique<WindowPrefs>(*window);
    emit attached();
}

void DesktopWindow::apply(WindowEvent event) {
    switch (event) {
        case WindowEvent::maximized:
        case WindowEvent::restored:
        case WindowEvent::resizing:
        case WindowEvent::moving:
            if (m_prefs) m_prefs->saveDebounced();
            return;
        case WindowEvent::focus:
        case WindowEvent::blur:
            // Qt asks the platform for the pressed keys with every key
            // event, so there is no record of held keys to bring up to date.
            m_focus.set(event == WindowEvent::focus);
            qCDebug(lcWindowEvents) << "window focused:" << m_focus.state();
            return;
        case WindowEvent::closing:
            m_closeHandled = true;
            qCDebug(lcWindowEvents) << "window closing";
            // Where the user was first, then the bounds, both before the
            // window goes.
            m_positionSaver.invoke();
            if (m_window) WindowPrefs::save(*m_window);
            return;
    }
}

const Provider<DesktopWindow> desktopWindowProvider{[](ProviderContainer& c) {
    return std::make_unique<DesktopWindow>(c.read(windowFocusedProvider),
                                           c.read(sessionPositionSaverProvider));
}};
