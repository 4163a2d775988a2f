#pragma once
// Which modules the home shows, from the tracking state, the pet-health gate
// and the settings; recomputed whenever one of them changes.

#include "core/base/providers.h"

struct KittenTrackingState;

struct HomeModuleSlots {
    bool showKittenTracker = false;
    bool showHealthCard = false;
    bool showActivityCard = true;
    bool showGroupChatCard = true;

    // The tracking card's slot: wanted by the slots and by the state (its card
    // or its loading form).
    bool showKittenTrackerSlot(const KittenTrackingState& tracking) const;
    bool operator==(const HomeModuleSlots&) const = default;
};

HomeModuleSlots computeHomeModuleSlots(const KittenTrackingState& tracking, bool healthGate,
                                       bool hideGroupChatCard);

using HomeModuleSlotsNotifier = DerivedNotifier<HomeModuleSlots>;
extern const Provider<HomeModuleSlotsNotifier> homeModuleSlotsProvider;
