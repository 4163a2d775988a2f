#pragma once
// Capture protection of the top-level window through its display affinity.

#include "screen_security.h"

class Win32Window;

class Win32CaptureProtection : public quillo::runner::CaptureProtection {
public:
    explicit Win32CaptureProtection(const Win32Window& window) : m_window(window) {}

    bool hasWindow() const override;
    bool setDisplayAffinity(quillo::runner::DisplayAffinity affinity) override;
    std::optional<quillo::runner::DisplayAffinity> currentDisplayAffinity() const override;

private:
    // Always the top-level window, never the engine's child view, so the
    // whole window, title bar included, is covered.
    const Win32Window& m_window;
};
