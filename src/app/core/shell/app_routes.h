#pragma once
// The named pages of the settings area: their route names, the parent page
// that "back" falls back to, and their titles. Pages are keyed by their exact
// kind (the screen's type name), so a page of another kind is never matched
// by a similar name.

#include "l10n/text_pair.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

struct AppPage {
    QString kind;      // the screen's exact kind, e.g. "SettingsPrivacyScreen"
    QVariantMap args;  // constructor arguments of pages that take any
    bool operator==(const AppPage&) const = default;
};

struct AppRouteEntry {
    QString name;        // "settings/privacy"
    QString pageKind;    // "SettingsPrivacyScreen"
    QString parentKind;  // empty only for the root settings page
    const TextPair* title = nullptr;
};

// The 26 named pages, in table order.
const QList<AppRouteEntry>& appRouteTable();
const AppRouteEntry* routeEntryForKind(const QString& kind);
const AppRouteEntry* routeEntryForName(const QString& name);

class AppLocalizations;
// The title of a settings-area page in the given texts (English without any);
// the kind itself for pages outside the table.
QString routeTitleFor(const QString& kind, const AppLocalizations* l10n);

// The route name of the page's exact kind, or none for pages outside the table.
std::optional<QString> routeNameFor(const AppPage& page);
// A new instance of the page's parent page, or none ("settings", pages outside the table).
std::optional<AppPage> parentPageFor(const AppPage& page);
// A new page for a saved route name, or none for names outside the table (such as "/").
std::optional<AppPage> pageForRouteName(const QString& name);
