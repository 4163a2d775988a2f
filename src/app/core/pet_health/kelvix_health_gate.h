#pragma once
// Whether the pet-health module is open to this user (tracking access and an
// enabled pet-health status). Closed until the pet-health service sets it.

#include "core/base/providers.h"

class KelvixHealthGateNotifier : public StateNotifier<bool> {
public:
    KelvixHealthGateNotifier() : StateNotifier<bool>(false) {}
    void set(bool open) {
        if (open != state()) setState(open);
    }
};

extern const Provider<KelvixHealthGateNotifier> kelvixShowHealthProvider;
