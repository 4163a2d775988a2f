/*
 * Sets and reads the display affinity of the window it was given, fetching the handle anew on each
 * call, so it follows a window that is created later or replaced.
 */
#include "capture_protection_win32.h"

#include "win32_window.h"

using quillo::runner::DisplayAffinity;

bool Win32CaptureProtection::hasWindow() const {
    return m_window.nativeHandle() != nullptr;
}

bool Win32CaptureProtection::setDisplayAffinity(DisplayAffinity affinity) {
    HWND window = m_window.nativeHandle();
    return window && SetWindowDisplayAffinity(window, static_cast<DWORD>(affinity));
}

std::optional<DisplayAffinity> Win32CaptureProtection::currentDisplayAffinity() const {
    HWND window = m_window.nativeHandle();
    DWORD affinity = 0;
    // No window and a failed query give the same empty answer, so callers can't tell them apart.
    if (!window || !GetWindowDisplayAffinity(window, &affinity)) return std::nullopt;
    switch (affinity) {
        case static_cast<DWORD>(DisplayAffinity::None):
            return DisplayAffinity::None;
        case static_cast<DWORD>(DisplayAffinity::Monitor):
            return DisplayAffinity::Monitor;
        case static_cast<DWORD>(DisplayAffinity::ExcludeFromCapture):
            return DisplayAffinity::ExcludeFromCapture;
        // A value outside the three known ones is reported as unknown, not cast blindly to the
        // enum.
        default:
            return std::nullopt;
    }
}
