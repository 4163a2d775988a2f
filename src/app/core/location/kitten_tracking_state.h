#pragma once
// The pet tracking state that the tracking notifier holds and the home, the
// chat and the pet-health screens read, and its offline cache.

#include "models/kitten_records.h"

#include <QJsonObject>
#include <QSet>

#include <optional>

struct KittenTrackingState {
    bool serverEnabled = false;
    bool hasAccess = false;
    // A refresh or the cache has filled the state; a full refresh runs.
    bool loaded = false;
    bool refreshing = false;
    // The user's settings as the server keeps them.
    bool trackingEnabled = true;
    bool homeCardEnabled = true;
    bool geofenceAlertsEnabled = true;
    bool geofenceAlertsLiveOnly = false;
    bool hideActivityCard = false;
    bool mapUseRawGps = false;
    KittenMapHomeSnapMode mapHomeSnapMode = KittenMapHomeSnapMode::defaultSnap;
    std::optional<QDateTime> alertSnoozeUntil{};
    // The collar pets in server order; the zones, vendor zones first.
    QList<TractivePet> pets{};
    QList<GeofenceZone> geofences{};
    // Pets whose live switch request is running.
    QSet<QString> liveToggleBusyPetIds{};

    bool gatesOpen() const { return serverEnabled && hasAccess && trackingEnabled; }
    bool showHomeCard() const { return gatesOpen() && homeCardEnabled && !pets.isEmpty(); }
    bool showHomeCardLoading() const {
        return gatesOpen() && homeCardEnabled && pets.isEmpty() && (!loaded || refreshing);
    }
    KittenMapPositionPrefs mapPositionPrefs() const { return {mapUseRawGps, mapHomeSnapMode}; }
    // The pet with this id, or null.
    const TractivePet* pet(const QString& id) const;
    bool operator==(const KittenTrackingState&) const = default;
};

// The cache object: the flags, the snap mode, the pets and the zones (the
// loading flags, the snooze and the busy set are not kept).
QJsonObject encodeKittenTrackingCache(const KittenTrackingState& state);

// The cached object as a loaded state. Pets without an id or a tracker id
// and zones without an id or a name are dropped; a malformed pet or zone
// throws RecordParseError.
KittenTrackingState decodeKittenTrackingCache(const QJsonObject& cache);
