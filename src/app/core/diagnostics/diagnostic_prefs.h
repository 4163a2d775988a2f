#pragma once
// The link-scan debug switch ("diagnostic_e2e_link_scan_debug", off by
// default) of the diagnostic screen.

#include "core/base/providers.h"

class E2eLinkScanDebugNotifier : public StateNotifier<bool> {
public:
    static inline const QString kKey = QStringLiteral("diagnostic_e2e_link_scan_debug");

    // Starts off and reads the saved value right after.
    E2eLinkScanDebugNotifier();
    // Shows the new value at once, then stores it.
    void setEnabled(bool enabled);
};

extern const Provider<E2eLinkScanDebugNotifier> e2eLinkScanDebugProvider;
