#pragma once
// Capture protection on Linux. Neither X11 nor Wayland lets a window keep
// itself out of screenshots or screen sharing, so this layer records what the
// client asked for and reports, truthfully, that no protection is in force.

#include <QPointer>
#include <QWindow>

#include "screen_security.h"

class RecordedCaptureProtection : public quillo::runner::CaptureProtection {
public:
    explicit RecordedCaptureProtection(QWindow* window) : window_(window) {}

    bool hasWindow() const override { return window_ && window_->handle(); }
    bool setDisplayAffinity(quillo::runner::DisplayAffinity affinity) override;
    std::optional<quillo::runner::DisplayAffinity> currentDisplayAffinity() const override;

    // The last affinity asked for, fallbacks included; None before any request.
    quillo::runner::DisplayAffinity requestedAffinity() const { return requested_; }
    int requestCount() const { return requests_; }

private:
    QPointer<QWindow> window_;
    quillo::runner::DisplayAffinity requested_ = quillo::runner::DisplayAffinity::None;
    int requests_ = 0;
};
