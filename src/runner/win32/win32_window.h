#pragma once
// A top-level Win32 window scaled for its monitor's DPI, with a content child
// that always fills it and a title bar that follows the light or dark theme.

#include <windows.h>

#include <string>

#include "runner_setup.h"

class Win32Window {
public:
    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the native window hidden; origin and size are logical (96 DPI)
    // and scaled for the monitor nearest the origin. A second call replaces
    // the earlier window.
    bool createWindow(const std::wstring& title, quillo::runner::Point origin,
                      quillo::runner::Size size);
    bool showWindow();
    void destroyWindow();

    void setContentWindow(HWND child);
    HWND nativeHandle() const { return m_window; }
    void setQuitWhenClosed(bool quit) { m_quitWhenClosed = quit; }
    RECT clientArea() const;

protected:
    virtual LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool onWindowCreated() { return true; }
    virtual void onWindowDestroyed() {}

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam);
    static void applyTitleBarTheme(HWND window);
    static void enableNonClientDpiScaling(HWND window);

    bool m_quitWhenClosed = false;
    HWND m_window = nullptr;
    HWND m_content = nullptr;
};

// The DPI of a monitor, 96 when the system cannot tell.
UINT monitorDpi(HMONITOR monitor);
