#pragma once
// The runner's top-level Qt window on Linux. It hosts the engine's view (a
// QQuickView from the client library) as a child window that always fills it.

#include <QPointer>
#include <QWindow>

#include <memory>

#include "host_core.h"
#include "recorded_capture_protection.h"

class HostWindow : public QWindow, public quillo::runner::HostWindowPort {
public:
    HostWindow(quillo::bridge::EngineFunctions engine, quillo::runner::ProjectSettings project);
    ~HostWindow() override;

    // Creates the native window hidden at a logical place and size (Qt scales
    // for the monitor), then starts the engine in it. False when the engine
    // could not be started.
    bool createWindow(const QString& title, quillo::runner::Point origin,
                      quillo::runner::Size size);
    void setQuitWhenClosed(bool quit) { quitWhenClosed_ = quit; }

    QWindow* contentWindow() const { return content_; }
    quillo::runner::HostCore& core() { return *core_; }
    RecordedCaptureProtection& captureProtection() { return protection_; }

    void setContentWindow(void* view) override;
    void showWindow() override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void fitContent();

    RecordedCaptureProtection protection_;
    std::unique_ptr<quillo::runner::HostCore> core_;
    QPointer<QWindow> content_;
    bool quitWhenClosed_ = false;
};
