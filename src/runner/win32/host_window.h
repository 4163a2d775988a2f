/*
 * Joins the native window to the runner's core: window events go to the core, and the core calls
 * back through the port interfaces.
 */
#pragma once
// The runner's window on Windows: hosts the engine's view and answers the
// screen-security channel.

#include <memory>

#include "capture_protection_win32.h"
#include "host_core.h"
#include "win32_window.h"
#include "window_port_win32.h"

class HostWindow : public Win32Window, public quillo::runner::HostWindowPort {
public:
    HostWindow(quillo::bridge::EngineFunctions engine, quillo::runner::ProjectSettings project);
    ~HostWindow() override;

    void setContentWindow(void* view) override;
    void showWindow() override { Win32Window::showWindow(); }

protected:
    LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool onWindowCreated() override;
    void onWindowDestroyed() override;

private:
    Win32CaptureProtection m_protection;
    Win32WindowPort m_windowPort;
    // Declared last because its constructor is handed the two members above, which must be built
    // before it and outlive it.
    std::unique_ptr<quillo::runner::HostCore> m_core;
};
