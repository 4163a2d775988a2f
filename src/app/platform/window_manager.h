#pragma once
// What the client needs from the desktop window: size, position, maximise,
// centring, the minimum size, the title bar and the frame's buttons. The
// window is whichever top-level window hosts the client's view: a QWindow on
// Linux (QtWindowManager), the runner's Win32 window reached through the
// window channel on Windows (ChannelWindowManager); tests use fakes.

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <QWindow>

// What the frame hears about its window. Minimising, showing again after a
// minimise, the end of a move and full screen are not reported.
enum class WindowEvent {
    maximized,  // the window became maximised
    restored,   // it left the maximised state
    resizing,   // reported repeatedly while the size changes
    moving,     // reported repeatedly while the window moves
    focus,
    blur,
    closing,  // a close was asked for; the window still exists
};

class WindowManager : public QObject {
    Q_OBJECT

public:
    WindowManager();
    ~WindowManager() override = default;
    virtual bool isMaximized() const = 0;
    virtual QSizeF size() const = 0;
    virtual QPointF position() const = 0;
    virtual void setSize(const QSizeF& size) = 0;
    virtual void setPosition(const QPointF& position) = 0;
    virtual void center() = 0;
    virtual void maximize() = 0;
    // Whether a window at this rectangle would be visible on a present screen.
    virtual bool isOnAnyScreen(const QPointF& position, const QSizeF& size) const = 0;

    // The rest has no effect on a window that cannot do it.
    virtual void setMinimumSize(const QSizeF&) {}
    virtual void setTitle(const QString&) {}
    // Our own frame replaces the system's title bar and borders.
    virtual void setTitleBarHidden(bool) {}
    virtual void restore() {}
    virtual void minimize() {}
    virtual void close() {}
    // Hands a press on the title bar or a border to the system's move/resize.
    virtual void startMove() {}
    virtual void startResize(Qt::Edges) {}
    virtual bool isActive() const { return true; }
    virtual void showAndFocus() {}

signals:
    // Moved, resized, maximised or restored (also by the calls above).
    void boundsChanged();
    void activeChanged(bool active);
    // Minimised or shown again.
    void minimizedChanged(bool minimized);
    // Derived from the two signals above (and the close request), so every
    // window reports the same events.
    void windowEvent(WindowEvent event);

private:
    void deriveBoundsEvents();

    // The bounds last reported, to tell a move from a resize.
    struct Seen {
        bool maximized = false;
        QSizeF size;
        QPointF position;
    } m_seen;
};

class QtWindowManager final : public WindowManager {
public:
    explicit QtWindowManager(QWindow* window);
    bool isMaximized() const override;
    QSizeF size() const override;
    QPointF position() const override;
    void setSize(const QSizeF& size) override;
    void setPosition(const QPointF& position) override;
    void center() override;
    void maximize() override;
    bool isOnAnyScreen(const QPointF& position, const QSizeF& size) const override;
    void setMinimumSize(const QSizeF& size) override;
    void setTitle(const QString& title) override;
    void setTitleBarHidden(bool hidden) override;
    void restore() override;
    void minimize() override;
    void close() override;
    void startMove() override;
    void startResize(Qt::Edges edges) override;
    bool isActive() const override;
    void showAndFocus() override;

    QWindow* window() const { return m_window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWindow> m_window;
    bool m_active = false;
};
