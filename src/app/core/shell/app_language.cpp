/*
 * Turns the saved language choice into a choice value, a locale and a label, and holds the current
 * choice for listeners. The choice is saved under the names of appLanguageName, which
 * loadSavedAppLanguage compares against in turn, so changing a name loses choices already saved.
 * The notifier copies the preloaded choice once, in its constructor.
 */
#include "core/shell/app_language.h"

#include "core/base/prefs.h"
#include "l10n/app_localizations.h"

namespace {
AppLanguage preloadedLanguage = AppLanguage::system;
const QString kAppLocaleKey = QStringLiteral("app_locale");
}  // namespace

QString appLanguageName(AppLanguage language) {
    switch (language) {
        case AppLanguage::en:
            return QStringLiteral("en");
        case AppLanguage::hu:
            return QStringLiteral("hu");
        case AppLanguage::system:
            break;
    }
    return QStringLiteral("system");
}

AppLanguage loadSavedAppLanguage() {
    const QString stored = Prefs::instance().string(kAppLocaleKey, QString());
    for (AppLanguage l : {AppLanguage::system, AppLanguage::en, AppLanguage::hu})
        if (appLanguageName(l) == stored) return l;
    return AppLanguage::system;
}

QString resolveAppLocale(AppLanguage language, const std::optional<QLocale>& deviceLocale) {
    if (language == AppLanguage::hu) return QStringLiteral("hu");
    // Hungarian has already returned here, so past this line only the system choice with a known
    // device locale is left.
    if (language == AppLanguage::en || !deviceLocale) return QStringLiteral("en");
    // QLocale::name() also carries the territory, as in hu_HU, so it passes through
    // canonicalLanguageCode before the comparison. A German device gets English.
    return canonicalLanguageCode(deviceLocale->name()) == QLatin1String("hu")
               ? QStringLiteral("hu")
               : QStringLiteral("en");
}

QString languageLabel(AppLanguage language, const QString& activeLocale) {
    switch (language) {
        case AppLanguage::hu:
            return QStringLiteral("Magyar");
        case AppLanguage::en:
            return QStringLiteral("English");
        case AppLanguage::system:
            break;
    }
    // Only the system choice is translated; the two languages are labelled in their own tongue
    // whatever the interface shows.
    return canonicalLanguageCode(activeLocale) == QLatin1String("hu")
               ? QStringLiteral("Rendszer alapértelmezett")
               : QStringLiteral("System default");
}

void setPreloadedAppLanguage(AppLanguage language) {
    preloadedLanguage = language;
}

AppLanguageNotifier::AppLanguageNotifier() : StateNotifier<AppLanguage>(preloadedLanguage) {}

void AppLanguageNotifier::setLanguage(AppLanguage language) {
    setState(language);
    Prefs::instance().setString(kAppLocaleKey, appLanguageName(language));
}

QString AppLanguageNotifier::effectiveLocale() const {
    return resolveAppLocale(state(), QLocale::system());
}

const Provider<AppLanguageNotifier> appLanguageProvider{
    [](ProviderContainer&) { return std::make_unique<AppLanguageNotifier>(); }};
