#pragma once
// The pet tracking state as far as the home reads it. Until the tracking
// service is in, nothing is enabled, so no tracking card shows.

#include "core/base/providers.h"
#include "models/kitten_records.h"

#include <QCoro/QCoroTask>

struct KittenTrackingState {
    bool serverEnabled = false;
    bool hasAccess = false;
    bool trackingEnabled = false;
    bool homeCardEnabled = false;
    bool hideActivityCard = false;
    // The collar pets in server order; the zones, vendor zones first.
    QList<TractivePet> pets{};
    QList<GeofenceZone> geofences{};
    bool mapUseRawGps = false;
    KittenMapHomeSnapMode mapHomeSnapMode = KittenMapHomeSnapMode::defaultSnap;
    bool loaded = false;
    bool refreshing = false;

    bool gatesOpen() const { return serverEnabled && hasAccess && trackingEnabled; }
    bool showHomeCard() const { return gatesOpen() && homeCardEnabled && !pets.isEmpty(); }
    bool showHomeCardLoading() const {
        return gatesOpen() && homeCardEnabled && pets.isEmpty() && (!loaded || refreshing);
    }
    KittenMapPositionPrefs mapPositionPrefs() const { return {mapUseRawGps, mapHomeSnapMode}; }
    bool operator==(const KittenTrackingState&) const = default;
};

class KittenTrackingNotifier : public StateNotifier<KittenTrackingState> {
public:
    using StateNotifier<KittenTrackingState>::StateNotifier;
    // For the tracking service (and tests) until it owns this notifier.
    void replace(KittenTrackingState next) { setState(std::move(next)); }
};

extern const Provider<KittenTrackingNotifier> kittenTrackingProvider;

// Loads the tracking state when needed and refreshes today's walk; its
// failures stay inside.
QCoro::Task<void> refreshKittenDailyWalk(ProviderContainer* container);
