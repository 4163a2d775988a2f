/*
 * Builds the gate notifier without reading any other provider.
 */
#include "core/pet_health/kelvix_health_gate.h"

const Provider<KelvixHealthGateNotifier> kelvixShowHealthProvider{
    [](ProviderContainer&) { return std::make_unique<KelvixHealthGateNotifier>(); }};
