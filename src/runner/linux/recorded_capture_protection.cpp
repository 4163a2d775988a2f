/*
 * Stores and counts each affinity request, then reports success only for None, the one state that
 * is in force here.
 */
#include "recorded_capture_protection.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCapture, "quillo.runner.capture")

using quillo::runner::DisplayAffinity;

bool RecordedCaptureProtection::setDisplayAffinity(DisplayAffinity affinity) {
    m_requested = affinity;
    ++m_requests;
    // Removing protection succeeds because there is none to remove; the request is still counted.
    if (affinity == DisplayAffinity::None) return true;
    qCInfo(lcCapture) << "capture protection requested (affinity" << static_cast<uint32_t>(affinity)
                      << ") but this platform cannot enforce it";
    return false;
}

std::optional<DisplayAffinity> RecordedCaptureProtection::currentDisplayAffinity() const {
    return DisplayAffinity::None;
}
