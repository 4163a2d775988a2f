/*
 * Keeps the switch as notifier state and mirrors it to Prefs under kKey.
 */
#include "core/diagnostics/diagnostic_prefs.h"

#include "core/base/prefs.h"

#include <QTimer>

E2eLinkScanDebugNotifier::E2eLinkScanDebugNotifier() : StateNotifier<bool>(false) {
    // Runs on the next event loop pass, and not at all if the notifier is gone by then. If
    // setEnabled came first, the read finds the value it stored.
    QTimer::singleShot(0, this, [this] {
        const bool saved = Prefs::instance().boolean(kKey, false);
        if (saved != state()) setState(saved);
    });
}

void E2eLinkScanDebugNotifier::setEnabled(bool enabled) {
    setState(enabled);
    Prefs& prefs = Prefs::instance();
    prefs.setBool(kKey, enabled);
    prefs.sync();
}

const Provider<E2eLinkScanDebugNotifier> e2eLinkScanDebugProvider{
    [](ProviderContainer&) { return std::make_unique<E2eLinkScanDebugNotifier>(); }};
