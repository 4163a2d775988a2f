#pragma once
// The active localisations, following the language choice. Screen models and
// services read their texts through it; a language switch replaces the state
// once, so every listener hears one change.
//
//   auto& l10n = container.read(appLocalizationsProvider);
//   label = l10n.texts().text(SetupTexts::signIn);
//   l10n.onSwitch(this, [this] { emit textsChanged(); });

#include "core/base/providers.h"
#include "l10n/app_localizations.h"

#include <memory>

class AppLanguageNotifier;

class LocalizationsNotifier : public StateNotifier<LocalizationsPtr> {
public:
    // Fixed to one locale ("en" or "hu"): tests and texts outside any screen.
    explicit LocalizationsNotifier(const QString& locale);
    // Follows the language choice.
    explicit LocalizationsNotifier(AppLanguageNotifier& language);

    const AppLocalizations& texts() const { return *state(); }
    QString text(const TextPair& pair) const { return state()->text(pair); }
    // Calls `callback` after every language switch, while `context` lives.
    template <class F>
    QMetaObject::Connection onSwitch(QObject* context, F&& callback) {
        return QObject::connect(this, &NotifierBase::changed, context, std::forward<F>(callback));
    }
    // Switches to the locale's texts; nothing happens when it is already active.
    void setLocale(const QString& locale);
};

extern const Provider<LocalizationsNotifier> appLocalizationsProvider;
