#pragma once
// What the client needs from the desktop window: size, position, maximise,
// centring and the minimum size. One Qt implementation; tests use fakes.

#include <QPointF>
#include <QSizeF>

class QWindow;

class WindowManager {
public:
    virtual ~WindowManager() = default;
    virtual bool isMaximized() const = 0;
    virtual QSizeF size() const = 0;
    virtual QPointF position() const = 0;
    virtual void setSize(const QSizeF& size) = 0;
    virtual void setPosition(const QPointF& position) = 0;
    virtual void center() = 0;
    virtual void maximize() = 0;
    // Whether a window at this rectangle would be visible on a present screen.
    virtual bool isOnAnyScreen(const QPointF& position, const QSizeF& size) const = 0;
};

class QtWindowManager final : public WindowManager {
public:
    explicit QtWindowManager(QWindow* window) : m_window(window) {}
    bool isMaximized() const override;
    QSizeF size() const override;
    QPointF position() const override;
    void setSize(const QSizeF& size) override;
    void setPosition(const QPointF& position) override;
    void center() override;
    void maximize() override;
    bool isOnAnyScreen(const QPointF& position, const QSizeF& size) const override;

private:
    QWindow* m_window;
};
