/*
 * Keeps the active text set as notifier state and replaces it when the app language's effective
 * locale changes.
 */
#include "core/shell/localizations.h"

#include "core/shell/app_language.h"

LocalizationsNotifier::LocalizationsNotifier(const QString& locale)
    : StateNotifier<LocalizationsPtr>(lookupAppLocalizations(locale)) {}

LocalizationsNotifier::LocalizationsNotifier(AppLanguageNotifier& language)
    : LocalizationsNotifier(language.effectiveLocale()) {
    language.listen(this, [this, &language](AppLanguage, AppLanguage) {
        setLocale(language.effectiveLocale());
    });
}

void LocalizationsNotifier::setLocale(const QString& locale) {
    // Comparing with the canonical code keeps another spelling of the active locale from waking
    // the listeners.
    if (state()->localeName() == canonicalLanguageCode(locale)) return;
    setState(lookupAppLocalizations(locale));
}

const Provider<LocalizationsNotifier> appLocalizationsProvider{[](ProviderContainer& c) {
    return std::make_unique<LocalizationsNotifier>(c.read(appLanguageProvider));
}};
