#pragma once
// The user's language choice and the locale ("en" or "hu") it resolves to.

#include "core/base/providers.h"

#include <QLocale>
#include <QString>

#include <optional>

enum class AppLanguage { system, en, hu };

QString appLanguageName(AppLanguage language);

// The saved choice ("app_locale"); names are compared exactly, anything else
// means following the device.
AppLanguage loadSavedAppLanguage();

// "hu" or "en". Without a device locale the system choice means English.
QString resolveAppLocale(AppLanguage language, const std::optional<QLocale>& deviceLocale);

// The label of the current choice in the settings list, in the interface's language.
QString languageLabel(AppLanguage language, const QString& activeLocale);

// Set by the start-up preload before the notifier is first read.
void setPreloadedAppLanguage(AppLanguage language);

class AppLanguageNotifier : public StateNotifier<AppLanguage> {
public:
    AppLanguageNotifier();
    // Switches at once, then remembers the choice.
    void setLanguage(AppLanguage language);
    // The effective locale for the texts, recomputed from the device locale now.
    QString effectiveLocale() const;
};

extern const Provider<AppLanguageNotifier> appLanguageProvider;
