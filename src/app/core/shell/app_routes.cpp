/*
 * Ties each settings-area page kind to a route name, a parent kind and a title in two languages,
 * and answers lookups on that one table. Both searches go through it from the top and return the
 * first match, so kinds and names each have to be unique. The other functions build on these
 * searches and turn a miss into nullopt or, for titles, into the kind itself. AppNavigator uses
 * the results to name pushed pages, choose their back fall-back and reopen pages by name.
 */
#include "core/shell/app_routes.h"

#include "l10n/app_localizations.h"

namespace {

// The English text comes first; routeTitleFor falls back to it when it is given no localizations.
const TextPair kSettingsScreenTitle{"Settings", "Beállítások"};
const TextPair kSettingsProfileScreenTitle{"Profile", "Profil"};
const TextPair kSettingsAppStyleScreenTitle{"Look & behaviour", "Megjelenés és viselkedés"};
const TextPair kLanguageSettingsScreenTitle{"Language", "Nyelv"};
const TextPair kSettingsKittenScreenTitle{"Cat tracking and health", "Cicakövetés és egészség"};
const TextPair kSettingsJournalScreenTitle{"Notes and what not", "Jegyzetek és több"};
const TextPair kSettingsPrivacyScreenTitle{"Privacy & account", "Adatvédelem és fiók"};
const TextPair kSettingsStorageScreenTitle{"Storage", "Tárhely"};
const TextPair kSettingsAdminScreenTitle{"Administration", "Adminisztráció"};
const TextPair kSettingsFunFactsScreenTitle{"Fun facts", "Érdekességek"};
const TextPair kDebugScreenTitle{"Diagnostics", "Diagnosztika"};
const TextPair kSessionsScreenTitle{"Sessions", "Munkamenetek"};
const TextPair kE2eLinkDeviceScreenTitle{"Link a device", "Eszköz összekapcsolása"};
const TextPair kNivoraLocationPeeksScreenTitle{"Nivora location peeks", "Nivora helylekérései"};
const TextPair kKittenHealthListScreenTitle{"Health records", "Egészségügyi adatok"};
const TextPair kKittenTrackingScreenTitle{"Live tracking", "Élő követés"};
const TextPair kKittenLabelZonesScreenTitle{"Yard zones", "Udvari zónák"};
const TextPair kKittenHouseGeofenceScreenTitle{"House zone", "Házzóna"};
const TextPair kKittenViewersScreenTitle{"Who can see the cats", "Ki láthatja a cicákat"};
const TextPair kAdminScreenTitle{"Admin panel", "Admin felület"};
const TextPair kStickerLabelsScreenTitle{"Sticker labels", "Matrica címkék"};
const TextPair kNivoraDebugScreenTitle{"Nivora debug log", "Nivora hibakeresési napló"};
const TextPair kPeopleScreenTitle{"People", "Emberek"};
const TextPair kNewGroupScreenTitle{"New group", "Új csoport"};
const TextPair kStatsScreenTitle{"Statistics", "Statisztika"};
const TextPair kAppUpdateScreenTitle{"App updates", "Alkalmazásfrissítések"};

// The entry stores the address of title, so the argument must live as long as the table, like the
// constants above. A TextPair built inside the call would be gone by the time the title is read.
AppRouteEntry entry(const char* name, const char* kind, const char* parent, const TextPair& title) {
    return {QString::fromUtf8(name), QString::fromUtf8(kind), QString::fromUtf8(parent), &title};
}

}  // namespace

const QList<AppRouteEntry>& appRouteTable() {
    // The third argument is the parent's page kind, not its route name: settings/privacy/sessions
    // gives SettingsPrivacyScreen. The parent is not derived from the slashes in the name, so the
    // two must be kept in step by hand. The settings/ prefix matters as well, because
    // AppNavigator::popAppRoute tests for it when deciding whether to reopen a page.
    static const QList<AppRouteEntry> table = {
        entry("settings", "SettingsScreen", "", kSettingsScreenTitle),
        entry("settings/profile", "SettingsProfileScreen", "SettingsScreen",
              kSettingsProfileScreenTitle),
        entry("settings/app-style", "SettingsAppStyleScreen", "SettingsScreen",
              kSettingsAppStyleScreenTitle),
        entry("settings/language", "LanguageSettingsScreen", "SettingsScreen",
              kLanguageSettingsScreenTitle),
        entry("settings/kitten", "SettingsKittenScreen", "SettingsScreen",
              kSettingsKittenScreenTitle),
        entry("settings/journal", "SettingsJournalScreen", "SettingsScreen",
              kSettingsJournalScreenTitle),
        entry("settings/privacy", "SettingsPrivacyScreen", "SettingsScreen",
              kSettingsPrivacyScreenTitle),
        entry("settings/storage", "SettingsStorageScreen", "SettingsScreen",
              kSettingsStorageScreenTitle),
        entry("settings/admin", "SettingsAdminScreen", "SettingsScreen", kSettingsAdminScreenTitle),
        entry("settings/fun-facts", "SettingsFunFactsScreen", "SettingsScreen",
              kSettingsFunFactsScreenTitle),
        entry("settings/debug", "DebugScreen", "SettingsScreen", kDebugScreenTitle),
        entry("settings/privacy/sessions", "SessionsScreen", "SettingsPrivacyScreen",
              kSessionsScreenTitle),
        entry("settings/privacy/link-device", "E2eLinkDeviceScreen", "SettingsPrivacyScreen",
              kE2eLinkDeviceScreenTitle),
        entry("settings/privacy/nivora-peeks", "NivoraLocationPeeksScreen", "SettingsPrivacyScreen",
              kNivoraLocationPeeksScreenTitle),
        entry("settings/kitten/health-list", "KittenHealthListScreen", "SettingsKittenScreen",
              kKittenHealthListScreenTitle),
        entry("settings/kitten/tracking", "KittenTrackingScreen", "SettingsKittenScreen",
              kKittenTrackingScreenTitle),
        entry("settings/kitten/label-zones", "KittenLabelZonesScreen", "SettingsKittenScreen",
              kKittenLabelZonesScreenTitle),
        entry("settings/kitten/house-geofence", "KittenHouseGeofenceScreen", "SettingsKittenScreen",
              kKittenHouseGeofenceScreenTitle),
        entry("settings/kitten/viewers", "KittenViewersScreen", "SettingsKittenScreen",
              kKittenViewersScreenTitle),
        entry("settings/admin/hub", "AdminScreen", "SettingsAdminScreen", kAdminScreenTitle),
        entry("settings/admin/sticker-labels", "StickerLabelsScreen", "SettingsAdminScreen",
              kStickerLabelsScreenTitle),
        entry("settings/admin/nivora-debug", "NivoraDebugScreen", "SettingsAdminScreen",
              kNivoraDebugScreenTitle),
        entry("settings/people", "PeopleScreen", "SettingsScreen", kPeopleScreenTitle),
        entry("settings/new-group", "NewGroupScreen", "SettingsScreen", kNewGroupScreenTitle),
        entry("settings/stats", "StatsScreen", "SettingsScreen", kStatsScreenTitle),
        entry("settings/app-update", "AppUpdateScreen", "SettingsScreen", kAppUpdateScreenTitle),
    };
    return table;
}

// The pointer leads into the static table, which is built once and not changed afterwards, so
// callers may keep it but must not delete it.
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

QString routeTitleFor(const QString& kind, const AppLocalizations* l10n) {
    const AppRouteEntry* e = routeEntryForKind(kind);
    // A kind without an entry is shown as it is, so HomeScreen yields "HomeScreen", while
    // SettingsProfileScreen without localizations yields "Profile".
    if (!e || !e->title) return kind;
    return l10n ? l10n->text(*e->title) : e->title->en();
}

// Only the kind counts. Arguments are not part of the name, so a page reopened from its name does
// not get back those it was first opened with.
std::optional<QString> routeNameFor(const AppPage& page) {
    if (const auto* e = routeEntryForKind(page.kind)) return e->name;
    return std::nullopt;
}

// Goes up one level and gives the parent no arguments. Repeated calls lead from SessionsScreen to
// SettingsPrivacyScreen, then to SettingsScreen, and end there with nullopt.
std::optional<AppPage> parentPageFor(const AppPage& page) {
    const auto* e = routeEntryForKind(page.kind);
    if (!e || e->parentKind.isEmpty()) return std::nullopt;
    return AppPage{e->parentKind, {}};
}

// The reverse of routeNameFor as far as the kind goes: settings/stats leads to StatsScreen and
// back. "/" has no entry and gives nullopt, which is how restoreSavedRoutes comes to skip the home
// root.
std::optional<AppPage> pageForRouteName(const QString& name) {
    const auto* e = routeEntryForName(name);
    if (!e) return std::nullopt;
    // The stats page is opened from the table with its white background off
    // and no back callback.
    if (e->pageKind == QLatin1String("StatsScreen"))
        return AppPage{e->pageKind, {{QStringLiteral("whiteBackground"), false}}};
    // Other pages start without arguments, so a page that needs some must get them in a case of
    // its own before this line.
    return AppPage{e->pageKind, {}};
}
