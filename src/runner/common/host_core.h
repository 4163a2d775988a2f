#pragma once
// What a host window does with the engine, written once for both hosts: start
// the engine in the window, fill the window with its view, answer the
// screen-security channel and show the window at the engine's first frame.

#include <cstdint>
#include <optional>

#include "engine_functions.h"
#include "runner_setup.h"
#include "screen_security.h"
#include "window_channel.h"

namespace quillo::runner {

// The native window as the shared logic sees it.
class HostWindowPort {
public:
    virtual ~HostWindowPort() = default;
    // Makes the engine's view (a QWindow* or child HWND) fill the client area.
    virtual void setContentWindow(void* view) = 0;
    virtual void showWindow() = 0;
};

class HostCore {
public:
    // With a window port, the window channel is answered too (the Win32
    // host); without one the client places its own window (Linux).
    HostCore(bridge::EngineFunctions engine, ProjectSettings project, HostWindowPort& window,
             CaptureProtection& protection, WindowPort* windowPort = nullptr);
    ~HostCore();
    HostCore(const HostCore&) = delete;
    HostCore& operator=(const HostCore&) = delete;

    // Creates the view controller for a client area of this size (replacing an
    // earlier one), fills the window with its view, installs the channel and
    // asks to be shown at the first frame. False when the engine has no
    // engine or no view: the runner then ends with exit code 1.
    bool start(int32_t width, int32_t height);
    // Releases the view controller, which shuts the engine down.
    void stop();

    bool running() const { return m_controller != nullptr; }
    QuilloViewController* controller() const { return m_controller; }

    // Offers a top-level window message to the engine first; a value when the
    // engine consumed it.
    std::optional<intptr_t> offerTopLevelMessage(void* window, uint32_t message, uintptr_t wparam,
                                                 intptr_t lparam);
    void reloadSystemFonts();

    // Tells the client the window moved, resized or changed its state.
    void notifyBoundsChanged();
    void notifyActiveChanged(bool active);

private:
    static void onFirstFrame(void* self);
    static void onScreenSecurityMessage(const uint8_t* message, size_t size,
                                        QuilloResponseHandle* response, void* self);
    static void onWindowMessage(const uint8_t* message, size_t size, QuilloResponseHandle* response,
                                void* self);
    void sendToClient(const char* channel, const bridge::Bytes& message);

    bridge::EngineFunctions m_engine;
    ProjectSettings m_project;
    HostWindowPort& m_window;
    CaptureProtection& m_protection;
    WindowPort* m_windowPort = nullptr;
    QuilloViewController* m_controller = nullptr;
};

}  // namespace quillo::runner
