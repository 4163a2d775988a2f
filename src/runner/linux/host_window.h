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
    void setQuitWhenClosed(bool quit) { m_quitWhenClosed = quit; }

    QWindow* contentWindow() const { return m_content; }
    quillo::runner::HostCore& core() { return *m_core; }
    RecordedCaptureProtection& captureProtection() { return m_protection; }

    void setContentWindow(void* view) override;
    void showWindow() override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void fitContent();

    RecordedCaptureProtection m_protection;
    std::unique_ptr<quillo::runner::HostCore> m_core;
    QPointer<QWindow> m_content;
    bool m_quitWhenClosed = false;
};
