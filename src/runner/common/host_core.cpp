#include "host_core.h"

#include <cstdio>

namespace quillo::runner {

HostCore::HostCore(bridge::EngineFunctions engine, ProjectSettings project, HostWindowPort& window,
                   CaptureProtection& protection)
    : engine_(engine), project_(std::move(project)), window_(window), protection_(protection) {}

HostCore::~HostCore() {
    stop();
}

bool HostCore::start(int32_t width, int32_t height) {
    stop();
    const CProjectSettings settings(project_);
    controller_ = engine_.createViewController(width, height, settings.get());
    if (!controller_) {
        std::fprintf(stderr, "runner: the engine could not create a view controller\n");
        return false;
    }
    if (!engine_.hasEngine(controller_) || !engine_.hasView(controller_)) {
        std::fprintf(stderr, "runner: the view controller has no %s\n",
                     engine_.hasEngine(controller_) ? "view" : "engine");
        return false;
    }
    void* view = engine_.nativeWindow(controller_);
    if (!view) {
        std::fprintf(stderr, "runner: the engine's view has no native window\n");
        return false;
    }
    window_.setContentWindow(view);
    engine_.setMessageHandler(controller_, kScreenSecurityChannel,
                              &HostCore::onScreenSecurityMessage, this);
    engine_.setNextFrameCallback(controller_, &HostCore::onFirstFrame, this);
    engine_.forceRedraw(controller_);
    return true;
}

void HostCore::stop() {
    if (!controller_) return;
    QuilloViewController* controller = controller_;
    controller_ = nullptr;
    engine_.setMessageHandler(controller, kScreenSecurityChannel, nullptr, nullptr);
    engine_.destroyViewController(controller);
}

std::optional<intptr_t> HostCore::offerTopLevelMessage(void* window, uint32_t message,
                                                       uintptr_t wparam, intptr_t lparam) {
    if (!controller_) return std::nullopt;
    intptr_t result = 0;
    if (engine_.handleTopLevelWindowProc(controller_, window, message, wparam, lparam, &result)) {
        return result;
    }
    return std::nullopt;
}

void HostCore::reloadSystemFonts() {
    if (controller_) engine_.reloadSystemFonts(controller_);
}

void HostCore::onFirstFrame(void* self) {
    static_cast<HostCore*>(self)->window_.showWindow();
}

void HostCore::onScreenSecurityMessage(const uint8_t* message, size_t size,
                                       QuilloResponseHandle* response, void* self) {
    auto* core = static_cast<HostCore*>(self);
    const bridge::Bytes reply =
        handleScreenSecurityMessage(bridge::ByteView(message, size), core->protection_);
    if (core->controller_) {
        core->engine_.sendResponse(core->controller_, response, reply.data(), reply.size());
    }
}

}  // namespace quillo::runner
