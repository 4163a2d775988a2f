/*
 * Runs one engine view controller for a native window, from creating it and placing its view to
 * passing channel messages between the client and the handlers. The engine receives static
 * functions with `this` as user data, so the object has to stay alive and in place while they are
 * installed. m_controller is the state they share: while it is null, message offers, font reloads
 * and sends do nothing.
 */
#include "host_core.h"

#include <cstdio>

#include "window_channel_protocol.h"

namespace quillo::runner {

HostCore::HostCore(bridge::EngineFunctions engine, ProjectSettings project, HostWindowPort& window,
                   CaptureProtection& protection, WindowPort* windowPort)
    : m_engine(engine)
    , m_project(std::move(project))
    , m_window(window)
    , m_protection(protection)
    , m_windowPort(windowPort) {}

HostCore::~HostCore() {
    stop();
}

// Stops any earlier controller first, so at most one is held. If a check fails after creation, the
// new controller stays owned here until stop(), another start() or the destructor releases it.
bool HostCore::start(int32_t width, int32_t height) {
    stop();
    // Holds pointers into m_project and its own argv array, so it must remain in scope during the
    // create call.
    const CProjectSettings settings(m_project);
    m_controller = m_engine.createViewController(width, height, settings.get());
    if (!m_controller) {
        std::fprintf(stderr, "runner: the engine could not create a view controller\n");
        return false;
    }
    if (!m_engine.hasEngine(m_controller) || !m_engine.hasView(m_controller)) {
        std::fprintf(stderr, "runner: the view controller has no %s\n",
                     m_engine.hasEngine(m_controller) ? "view" : "engine");
        return false;
    }
    void* view = m_engine.nativeWindow(m_controller);
    if (!view) {
        std::fprintf(stderr, "runner: the engine's view has no native window\n");
        return false;
    }
    m_window.setContentWindow(view);
    m_engine.setMessageHandler(m_controller, kScreenSecurityChannel,
                               &HostCore::onScreenSecurityMessage, this);
    if (m_windowPort) {
        m_engine.setMessageHandler(m_controller, bridge::window_channel::kName,
                                   &HostCore::onWindowMessage, this);
    }
    // Registered before the redraw is requested, so the frame that request produces cannot come
    // before the callback that shows the window.
    m_engine.setNextFrameCallback(m_controller, &HostCore::onFirstFrame, this);
    m_engine.forceRedraw(m_controller);
    return true;
}

void HostCore::stop() {
    if (!m_controller) return;
    QuilloViewController* controller = m_controller;
    // Cleared before the teardown calls, so anything that calls back into this object meanwhile
    // finds no controller, and a nested stop() returns at once. The handlers are then removed
    // while the controller still exists.
    m_controller = nullptr;
    m_engine.setMessageHandler(controller, kScreenSecurityChannel, nullptr, nullptr);
    if (m_windowPort)
        m_engine.setMessageHandler(controller, bridge::window_channel::kName, nullptr, nullptr);
    m_engine.destroyViewController(controller);
}

// An engine result of 0 comes back as a value holding 0, which differs from nullopt: the first
// means the message was consumed, the second that the host should handle it.
std::optional<intptr_t> HostCore::offerTopLevelMessage(void* window, uint32_t message,
                                                       uintptr_t wparam, intptr_t lparam) {
    if (!m_controller) return std::nullopt;
    intptr_t result = 0;
    if (m_engine.handleTopLevelWindowProc(m_controller, window, message, wparam, lparam, &result)) {
        return result;
    }
    return std::nullopt;
}

void HostCore::reloadSystemFonts() {
    if (m_controller) m_engine.reloadSystemFonts(m_controller);
}

void HostCore::onFirstFrame(void* self) {
    static_cast<HostCore*>(self)->m_window.showWindow();
}

void HostCore::onScreenSecurityMessage(const uint8_t* message, size_t size,
                                       QuilloResponseHandle* response, void* self) {
    auto* core = static_cast<HostCore*>(self);
    const bridge::Bytes reply =
        handleScreenSecurityMessage(bridge::ByteView(message, size), core->m_protection);
    if (core->m_controller) {
        core->m_engine.sendResponse(core->m_controller, response, reply.data(), reply.size());
    }
}

void HostCore::onWindowMessage(const uint8_t* message, size_t size, QuilloResponseHandle* response,
                               void* self) {
    auto* core = static_cast<HostCore*>(self);
    if (!core->m_windowPort) return;
    const bridge::Bytes reply =
        handleWindowMessage(bridge::ByteView(message, size), *core->m_windowPort);
    // Tested after the handler has run, so a stop() made while handling the call leaves the reply
    // unsent instead of using a destroyed controller.
    if (core->m_controller) {
        core->m_engine.sendResponse(core->m_controller, response, reply.data(), reply.size());
    }
}

void HostCore::sendToClient(const char* channel, const bridge::Bytes& message) {
    if (m_controller && m_engine.sendToClient) {
        m_engine.sendToClient(m_controller, channel, message.data(), message.size());
    }
}

void HostCore::notifyBoundsChanged() {
    if (m_windowPort) {
        sendToClient(bridge::window_channel::kName,
                     encodeBoundsChangedEvent(m_windowPort->bounds()));
    }
}

void HostCore::notifyActiveChanged(bool active) {
    if (m_windowPort) sendToClient(bridge::window_channel::kName, encodeActiveChangedEvent(active));
}

}  // namespace quillo::runner
