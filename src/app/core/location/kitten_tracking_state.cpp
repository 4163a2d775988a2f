#include "core/location/kitten_tracking_state.h"

const Provider<KittenTrackingNotifier> kittenTrackingProvider{
    [](ProviderContainer&) { return std::make_unique<KittenTrackingNotifier>(); }};

QCoro::Task<void> refreshKittenDailyWalk(ProviderContainer* container) {
    // Nothing to refresh while tracking is off.
    if (!container->read(kittenTrackingProvider).state().gatesOpen()) co_return;
    co_return;
}
