/*
 * Supplies pet tracking's four saved switches and carries its cached state from the start-up read
 * to whoever takes it. Parsing the stored text and holding the result are separate steps:
 * loadKittenTrackingCache() only returns the object, and setPreloadedKittenTrackingCache() puts
 * one in a file-wide slot. A hook announces each fill, and taking empties the slot. The slot and
 * the hook are plain globals without a lock, so their callers must share one thread.
 */
#include "core/prefs/kitten_tracking_prefs.h"

#include "core/base/prefs.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {
std::optional<QJsonObject> preloadedCache;
std::function<void()> preloadedCacheHook;
}  // namespace

BoolPreference& showGeofencesOnMapPreference() {
    static BoolPreference preference(QStringLiteral("kitten_map_show_geofences"), true);
    return preference;
}
BoolPreference& showLabelZonesOnMapPreference() {
    static BoolPreference preference(QStringLiteral("kitten_map_show_label_zones"), true);
    return preference;
}
BoolPreference& kittenDangerPanelEnabledPreference() {
    static BoolPreference preference(QStringLiteral("kitten_danger_panel_enabled"), true);
    return preference;
}
BoolPreference& kittenInChatAlertEnabledPreference() {
    static BoolPreference preference(QStringLiteral("kitten_in_chat_alert_enabled"), false);
    return preference;
}

const Provider<KittenDangerPanelNotifier> kittenDangerPanelProvider{
    [](ProviderContainer&) { return std::make_unique<KittenDangerPanelNotifier>(); }};
const Provider<KittenInChatAlertEnabledNotifier> kittenInChatAlertEnabledProvider{
    [](ProviderContainer&) { return std::make_unique<KittenInChatAlertEnabledNotifier>(); }};
const Provider<ShowGeofencesOnMapNotifier> showGeofencesOnMapProvider{
    [](ProviderContainer&) { return std::make_unique<ShowGeofencesOnMapNotifier>(); }};
const Provider<ShowLabelZonesOnMapNotifier> showLabelZonesOnMapProvider{
    [](ProviderContainer&) { return std::make_unique<ShowLabelZonesOnMapNotifier>(); }};

bool loadSavedShowGeofencesOnMap() {
    return showGeofencesOnMapPreference().load();
}
bool loadSavedShowLabelZonesOnMap() {
    return showLabelZonesOnMapPreference().load();
}
bool loadSavedKittenDangerPanelEnabled() {
    return kittenDangerPanelEnabledPreference().load();
}
bool loadSavedKittenInChatAlertEnabled() {
    return kittenInChatAlertEnabledPreference().load();
}

std::optional<QJsonObject> loadKittenTrackingCache() {
    const auto stored = Prefs::instance().string(QString::fromLatin1(kKittenTrackingCacheKey));
    if (!stored) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        // The error names the offset, never the cached content.
        qDebug().noquote() << "Kitten cache load failed:" << error.errorString() << "at offset"
                           << error.offset;
        return std::nullopt;
    }
    // Valid JSON such as [1] parses without an error and gets this far. Without the check
    // doc.object() would give an empty object, which looks the same as a stored {}.
    if (!doc.isObject()) {
        qDebug().noquote() << "Kitten cache load failed: the cache is not a JSON object";
        return std::nullopt;
    }
    return doc.object();
}

// The slot is filled before the hook runs, so the hook can take the cache at once. It also runs
// when the cache is none, so a hook must cope with an empty take.
void setPreloadedKittenTrackingCache(std::optional<QJsonObject> cache) {
    preloadedCache = std::move(cache);
    if (preloadedCacheHook) preloadedCacheHook();
}

// Replaces the earlier hook and does not call the new one for a cache already in the slot; whoever
// registers late has to take that one itself.
void setPreloadedKittenTrackingCacheHook(std::function<void()> hook) {
    preloadedCacheHook = std::move(hook);
}

// The exchange is what empties the slot: moving out of an optional alone would leave it holding a
// moved-from object.
std::optional<QJsonObject> takePreloadedKittenTrackingCache() {
    return std::exchange(preloadedCache, std::nullopt);
}
