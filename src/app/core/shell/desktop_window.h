#pragma once
// The desktop window as the frames see it: the window manager once the host
// has made the window, the one bounds saver every frame shares (so a burst
// of moves seen by several frames still ends in one save), and the window
// event table each frame runs.

#include "core/base/providers.h"
#include "platform/window_manager.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

#include <memory>

class SessionPositionSaverNotifier;
class WindowFocusNotifier;
class WindowPrefs;

class DesktopWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.desktopWindow")

public:
    DesktopWindow(WindowFocusNotifier& focus, SessionPositionSaverNotifier& positionSaver,
                  QObject* parent = nullptr);
    ~DesktopWindow() override;

    // The window to follow from now on (null: none).
    void attach(WindowManager* window);
    WindowManager* window() const { return m_window; }
    // Null until a window is attached.
    WindowPrefs* prefs() const { return m_prefs.get(); }
    // Whether a close request has run the close row of the table.
    bool closeHandled() const { return m_closeHandled; }

    // One row of the event table, for a frame that heard `event`. Returns
    // the frame's new maximised flag for the maximise and restore rows.
    void apply(WindowEvent event);

signals:
    void attached();

private:
    WindowFocusNotifier& m_focus;
    SessionPositionSaverNotifier& m_positionSaver;
    QPointer<WindowManager> m_window;
    std::unique_ptr<WindowPrefs> m_prefs;
    bool m_closeHandled = false;
};

extern const Provider<DesktopWindow> desktopWindowProvider;
