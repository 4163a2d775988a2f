/*
 * Turns the tracking state and two flags into four visibility flags for the home, and publishes
 * them through a provider that reads its three sources from the container.
 */
#include "core/shell/home_module_slots.h"

#include "core/location/kitten_tracking_notifier.h"
#include "core/pet_health/kelvix_prefs.h"
#include "core/prefs/window_prefs.h"

bool HomeModuleSlots::showKittenTrackerSlot(const KittenTrackingState& tracking) const {
    // Both sides must agree: the slot flag alone shows nothing while the state has neither a card
    // nor a loading form.
    return showKittenTracker && (tracking.showHomeCard() || tracking.showHomeCardLoading());
}

HomeModuleSlots computeHomeModuleSlots(const KittenTrackingState& tracking, bool healthGate,
                                       bool hideGroupChatCard) {
    return HomeModuleSlots{
        .showKittenTracker = tracking.gatesOpen() && tracking.homeCardEnabled,
        .showHealthCard = healthGate,
        .showActivityCard = !tracking.hideActivityCard,
        .showGroupChatCard = !hideGroupChatCard,
    };
}

const Provider<HomeModuleSlotsNotifier> homeModuleSlotsProvider{[](ProviderContainer& c) {
    auto& tracking = c.read(kittenTrackingProvider);
    auto& health = c.read(kelvixShowHealthProvider);
    auto& hideGroup = c.read(hideGroupChatCardOnHomeProvider);
    // The notifiers are captured by reference and must outlive this one. A source newly read in
    // the lambda also belongs in the list below, or its changes go unnoticed.
    return std::make_unique<HomeModuleSlotsNotifier>(
        [&tracking, &health, &hideGroup] {
            return computeHomeModuleSlots(tracking.state(), health.state(), hideGroup.state());
        },
        std::initializer_list<NotifierBase*>{&tracking, &health, &hideGroup});
}};
