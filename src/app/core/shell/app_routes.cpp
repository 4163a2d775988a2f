#include "core/shell/app_routes.h"

namespace {

AppRouteEntry entry(const char* name, const char* kind, const char* parent, const char* en,
                    const char* hu) {
    return {QString::fromUtf8(name), QString::fromUtf8(kind), QString::fromUtf8(parent),
            QString::fromUtf8(en), QString::fromUtf8(hu)};
}

}  // namespace

const QList<AppRouteEntry>& appRouteTable() {
    static const QList<AppRouteEntry> table = {
        entry("settings", "SettingsScreen", "", "Settings", "Beállítások"),
        entry("settings/profile", "SettingsProfileScreen", "SettingsScreen", "Profile", "Profil"),
        entry("settings/app-style", "SettingsAppStyleScreen", "SettingsScreen",
              "Look and behaviour", "Megjelenés és működés"),
        entry("settings/language", "LanguageSettingsScreen", "SettingsScreen", "Language", "Nyelv"),
        entry("settings/kitten", "SettingsKittenScreen", "SettingsScreen",
              "Cat tracking and health", "Cicakövetés és egészség"),
        entry("settings/journal", "SettingsJournalScreen", "SettingsScreen", "Journal", "Napló"),
        entry("settings/privacy", "SettingsPrivacyScreen", "SettingsScreen", "Privacy and account",
              "Adatvédelem és fiók"),
        entry("settings/storage", "SettingsStorageScreen", "SettingsScreen", "Storage", "Tárhely"),
        entry("settings/admin", "SettingsAdminScreen", "SettingsScreen", "Administration",
              "Adminisztráció"),
        entry("settings/fun-facts", "SettingsFunFactsScreen", "SettingsScreen", "Fun facts",
              "Érdekességek"),
        entry("settings/debug", "DebugScreen", "SettingsScreen", "Diagnostics", "Diagnosztika"),
        entry("settings/privacy/sessions", "SessionsScreen", "SettingsPrivacyScreen", "Sessions",
              "Munkamenetek"),
        entry("settings/privacy/link-device", "E2eLinkDeviceScreen", "SettingsPrivacyScreen",
              "Link a device", "Eszköz összekapcsolása"),
        entry("settings/privacy/nivora-peeks", "NivoraLocationPeeksScreen", "SettingsPrivacyScreen",
              "Nivora location peeks", "Nivora helylekérései"),
        entry("settings/kitten/health-list", "KittenHealthListScreen", "SettingsKittenScreen",
              "Health records", "Egészségügyi adatok"),
        entry("settings/kitten/tracking", "KittenTrackingScreen", "SettingsKittenScreen",
              "Live tracking", "Élő követés"),
        entry("settings/kitten/label-zones", "KittenLabelZonesScreen", "SettingsKittenScreen",
              "Yard zones", "Udvari zónák"),
        entry("settings/kitten/house-geofence", "KittenHouseGeofenceScreen", "SettingsKittenScreen",
              "House zone", "Házzóna"),
        entry("settings/kitten/viewers", "KittenViewersScreen", "SettingsKittenScreen",
              "Who can see the cats", "Ki láthatja a cicákat"),
        entry("settings/admin/hub", "AdminScreen", "SettingsAdminScreen", "Admin panel",
              "Admin felület"),
        entry("settings/admin/sticker-labels", "StickerLabelsScreen", "SettingsAdminScreen",
              "Sticker labels", "Matrica címkék"),
        entry("settings/admin/nivora-debug", "NivoraDebugScreen", "SettingsAdminScreen",
              "Nivora debug log", "Nivora hibakeresési napló"),
        entry("settings/people", "PeopleScreen", "SettingsScreen", "People", "Emberek"),
        entry("settings/new-group", "NewGroupScreen", "SettingsScreen", "New group", "Új csoport"),
        entry("settings/stats", "StatsScreen", "SettingsScreen", "Statistics", "Statisztika"),
        entry("settings/app-update", "AppUpdateScreen", "SettingsScreen", "App updates",
              "Alkalmazásfrissítések"),
    };
    return table;
}

const AppRouteEntry* routeEntryForKind(const QString& kind) {
    for (const auto& e : appRouteTable())
        if (e.pageKind == kind) return &e;
    return nullptr;
}

const AppRouteEntry* routeEntryForName(const QString& name) {
    for (const auto& e : appRouteTable())
        if (e.name == name) return &e;
    return nullptr;
}

std::optional<QString> routeNameFor(const AppPage& page) {
    if (const auto* e = routeEntryForKind(page.kind)) return e->name;
    return std::nullopt;
}

std::optional<AppPage> parentPageFor(const AppPage& page) {
    const auto* e = routeEntryForKind(page.kind);
    if (!e || e->parentKind.isEmpty()) return std::nullopt;
    return AppPage{e->parentKind, {}};
}

std::optional<AppPage> pageForRouteName(const QString& name) {
    const auto* e = routeEntryForName(name);
    if (!e) return std::nullopt;
    // The stats page is opened from the table with its white background off
    // and no back callback.
    if (e->pageKind == QLatin1String("StatsScreen"))
        return AppPage{e->pageKind, {{QStringLiteral("whiteBackground"), false}}};
    return AppPage{e->pageKind, {}};
}
