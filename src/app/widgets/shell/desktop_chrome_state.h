#pragma once
// What one desktop frame knows of its window: whether it is maximised (the
// maximise button's icon), and the window's events, which each live frame
// runs through the window event table (bounds saves, focus, the saves on
// close). The frame's buttons and drag areas act through it.

#include "core/shell/desktop_window.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

class DesktopChromeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DesktopWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool maximized READ maximized NOTIFY maximizedChanged)

public:
    explicit DesktopChromeState(QObject* parent = nullptr);
    ~DesktopChromeState() override;

    DesktopWindow* window() const { return m_window; }
    void setWindow(DesktopWindow* window);
    // False until the window has answered (and after a failed answer).
    bool maximized() const { return m_maximized; }

    Q_INVOKABLE void minimize();
    // Asks the window at this moment, not the remembered flag.
    Q_INVOKABLE void toggleMaximized();
    // After the click that asked for it has been handled: closing ends the view.
    Q_INVOKABLE void close();
    Q_INVOKABLE void startMove();
    // `edges`: Qt::Edges of the border being dragged.
    Q_INVOKABLE void startResize(int edges);

    // One event of the window, as the window reports it.
    void onWindowEvent(WindowEvent event);

signals:
    void windowChanged();
    void maximizedChanged();

private:
    void follow();
    void setMaximized(bool maximized);
    WindowManager* manager() const;

    QPointer<DesktopWindow> m_window;
    QPointer<WindowManager> m_followed;
    QMetaObject::Connection m_events;
    bool m_maximized = false;
};
