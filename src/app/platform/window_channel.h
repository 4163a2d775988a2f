#pragma once
// The desktop window as the client reaches it: its own Qt window where it is
// the top-level window (Linux), or the runner's window through the window
// channel where the runner installed a handler for it (Win32).

#include "platform/window_manager.h"

#include <QPointer>

#include <memory>

#include "standard_codec.h"

class EngineMessenger;

class ChannelWindowManager final : public WindowManager {
public:
    explicit ChannelWindowManager(EngineMessenger* messenger);
    ~ChannelWindowManager() override;

    bool isMaximized() const override { return m_bounds.maximized; }
    QSizeF size() const override { return m_bounds.size; }
    QPointF position() const override { return m_bounds.position; }
    void setSize(const QSizeF& size) override;
    void setPosition(const QPointF& position) override;
    void center() override;
    void maximize() override;
    // The runner keeps the window on a present monitor itself.
    bool isOnAnyScreen(const QPointF&, const QSizeF&) const override { return true; }
    void setMinimumSize(const QSizeF& size) override;
    void setTitle(const QString& title) override;
    void setTitleBarHidden(bool hidden) override;
    void restore() override;
    void minimize() override;
    void close() override;
    void startMove() override;
    void startResize(Qt::Edges edges) override;
    bool isActive() const override { return m_bounds.active; }
    void showAndFocus() override;

private:
    struct Bounds {
        QSizeF size;
        QPointF position;
        bool maximized = false;
        bool minimized = false;
        bool active = true;
    };
    // Calls the runner; the handler answers before it returns, so the reply
    // (or an error result) is there at once.
    quillo::bridge::MethodResult call(const char* method,
                                      quillo::bridge::EncodableValue arguments = {});
    void refresh();
    void onEvent(const quillo::bridge::MethodCall& event);
    void take(const quillo::bridge::EncodableValue& bounds);

    QPointer<EngineMessenger> m_messenger;
    Bounds m_bounds;
};

// The channel's manager when the runner answers the window channel, else the
// Qt window's.
std::unique_ptr<WindowManager> createWindowManager(QWindow* topLevel, EngineMessenger* messenger);
