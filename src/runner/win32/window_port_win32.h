#pragma once
// The window channel's port on Windows: the runner's top-level window, in
// logical pixels of its monitor. The client's frame replaces the system's
// title bar and borders once it asks for that.

#include <windows.h>

#include <string>

#include "window_channel.h"

class Win32Window;

class Win32WindowPort : public quillo::runner::WindowPort {
public:
    explicit Win32WindowPort(const Win32Window& window) : m_window(window) {}

    quillo::runner::WindowBoundsInfo bounds() const override;
    void setMinimumSize(double width, double height) override;
    void setTitle(const std::string& utf8) override;
    void setTitleBarHidden(bool hidden) override;
    void setSize(double width, double height) override;
    void setPosition(double x, double y) override;
    void center() override;
    void maximize() override;
    void restore() override;
    void minimize() override;
    void close() override;
    void show() override;
    void startMove() override;
    void startResize(int edges) override;

    bool titleBarHidden() const { return m_titleBarHidden; }
    // Answers the window messages that carry the options; a value when the
    // message was answered here.
    bool handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);

private:
    HWND handle() const;
    double scale() const;

    const Win32Window& m_window;
    double m_minWidth = 0;
    double m_minHeight = 0;
    bool m_titleBarHidden = false;
};
