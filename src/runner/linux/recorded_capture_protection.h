#pragma once
// Capture protection on Linux. Neither X11 nor Wayland lets a window keep
// itself out of screenshots or screen sharing, so this layer records what the
// client asked for and reports, truthfully, that no protection is in force.

#include <QPointer>
#include <QWindow>

#include "screen_security.h"

class RecordedCaptureProtection : public quillo::runner::CaptureProtection {
public:
    explicit RecordedCaptureProtection(QWindow* window) : m_window(window) {}

    bool hasWindow() const override { return m_window && m_window->handle(); }
    bool setDisplayAffinity(quillo::runner::DisplayAffinity affinity) override;
    std::optional<quillo::runner::DisplayAffinity> currentDisplayAffinity() const override;

    // The last affinity asked for, fallbacks included; None before any request.
    quillo::runner::DisplayAffinity requestedAffinity() const { return m_requested; }
    int requestCount() const { return m_requests; }

private:
    QPointer<QWindow> m_window;
    quillo::runner::DisplayAffinity m_requested = quillo::runner::DisplayAffinity::None;
    int m_requests = 0;
};
