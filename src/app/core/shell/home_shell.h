#pragma once
// The home screen's own back handling, reached by the navigator when a page
// with nowhere to go back to is closed. The home screen registers its handler
// after its first frame and removes it when it goes away.

#include "core/base/providers.h"

#include <functional>

class HomeShellNotifier {
public:
    void setHandler(std::function<bool()> handler) { m_handler = std::move(handler); }
    void clearHandler() { m_handler = {}; }
    bool hasHandler() const { return static_cast<bool>(m_handler); }
    // True when the home screen consumed the back request.
    bool handleBack() { return m_handler ? m_handler() : false; }

private:
    std::function<bool()> m_handler;
};

inline const Provider<HomeShellNotifier> homeShellProvider{
    [](ProviderContainer&) { return std::make_unique<HomeShellNotifier>(); }};
