#pragma once
// Pet tracking's saved switches and its cached tracking state, as the
// start-up preload reads them. Loading is a synchronous read of the local
// preferences file.
//
// The cache is kept as the raw JSON object it was saved as; the tracking
// notifier decodes it into its state when it is first built, and takes it
// only once (a second build starts empty, as after a sign-out).

#include "core/base/bool_preference.h"

#include <QJsonObject>

#include <functional>
#include <optional>

BoolPreference& showGeofencesOnMapPreference();        // "kitten_map_show_geofences", true
BoolPreference& showLabelZonesOnMapPreference();       // "kitten_map_show_label_zones", true
BoolPreference& kittenDangerPanelEnabledPreference();  // "kitten_danger_panel_enabled", true
BoolPreference& kittenInChatAlertEnabledPreference();  // "kitten_in_chat_alert_enabled", false

bool loadSavedShowGeofencesOnMap();
bool loadSavedShowLabelZonesOnMap();
bool loadSavedKittenDangerPanelEnabled();
bool loadSavedKittenInChatAlertEnabled();

// The switch that allows the kitten danger panel (and its paw) in chats.
class KittenDangerPanelNotifier : public BoolPreferenceNotifier {
public:
    KittenDangerPanelNotifier() : BoolPreferenceNotifier(kittenDangerPanelEnabledPreference()) {}
    bool setEnabled(bool enabled) { return change(enabled); }
};
extern const Provider<KittenDangerPanelNotifier> kittenDangerPanelProvider;

// The switch that lets zone alerts show inside the open chat (off at first).
class KittenInChatAlertEnabledNotifier : public BoolPreferenceNotifier {
public:
    KittenInChatAlertEnabledNotifier()
        : BoolPreferenceNotifier(kittenInChatAlertEnabledPreference()) {}
    bool setEnabled(bool enabled) { return change(enabled); }
};
extern const Provider<KittenInChatAlertEnabledNotifier> kittenInChatAlertEnabledProvider;

// Whether the pet maps draw the zones other than label zones.
class ShowGeofencesOnMapNotifier : public BoolPreferenceNotifier {
public:
    ShowGeofencesOnMapNotifier() : BoolPreferenceNotifier(showGeofencesOnMapPreference()) {}
    bool setVisible(bool visible) { return change(visible); }
    bool toggle() { return setVisible(!state()); }
};
extern const Provider<ShowGeofencesOnMapNotifier> showGeofencesOnMapProvider;

// Whether the pet maps draw the label zones.
class ShowLabelZonesOnMapNotifier : public BoolPreferenceNotifier {
public:
    ShowLabelZonesOnMapNotifier() : BoolPreferenceNotifier(showLabelZonesOnMapPreference()) {}
    bool setVisible(bool visible) { return change(visible); }
    bool toggle() { return setVisible(!state()); }
};
extern const Provider<ShowLabelZonesOnMapNotifier> showLabelZonesOnMapProvider;

inline constexpr char kKittenTrackingCacheKey[] = "kitten_tracking_cache_v1";

// The cached object, or none when nothing is stored or the text is not a JSON
// object (printed as "Kitten cache load failed: <error>"). Never fails.
std::optional<QJsonObject> loadKittenTrackingCache();

void setPreloadedKittenTrackingCache(std::optional<QJsonObject> cache);
// Told each time the preload fills the slot: the tracking notifier, when it
// was built before the preload ran, takes the cache then. Empty: nobody.
void setPreloadedKittenTrackingCacheHook(std::function<void()> hook);
// Hands the preloaded cache over and empties the slot.
std::optional<QJsonObject> takePreloadedKittenTrackingCache();
