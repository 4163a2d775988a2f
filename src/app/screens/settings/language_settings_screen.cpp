/*
 * Offers three language choices and passes the chosen one to the language notifier. A tap goes
 * through choose() to that notifier, whose change comes back through the listener and makes QML
 * read the options again, so the mark moves only after the notifier has changed. A switch of the
 * displayed language refreshes the page texts and the options alike, because the option titles are
 * translated too.
 */
#include "screens/settings/language_settings_screen.h"

#include "core/shell/app_language.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"

#include <QVariantList>
#include <QVariantMap>

const TextPair kLanguageSettingsRow{"Language", "Nyelv"};

namespace {
namespace LanguageTexts {
const TextPair intro{"Menus, messages, and notifications follow this language",
                     "A men\u00FCk, \u00FCzenetek \u00E9s \u00E9rtes\u00EDt\u00E9sek ezen a "
                     "nyelven jelennek meg"};
const TextPair systemTitle{"System default", "Rendszer alap\u00E9rtelmezett"};
const TextPair systemSubtitle{"Matches your device language",
                              "A k\u00E9sz\u00FCl\u00E9k nyelv\u00E9hez igazodik"};
const TextPair englishTitle{"English", "Angol"};
const TextPair hungarianTitle{"Hungarian", "Magyar"};
// Each language names itself the same way whatever the interface's language.
const TextPair englishSubtitle = TextPair::englishOnly("English");
// The single text given to englishOnly is itself Hungarian here. With an English interface the row
// reads "Hungarian" over "Magyar", and with a Hungarian one "Magyar" over "Magyar".
const TextPair hungarianSubtitle = TextPair::englishOnly("Magyar");
}  // namespace LanguageTexts
}  // namespace

LanguageSettingsScreenModel::LanguageSettingsScreenModel(ProviderContainer& container,
                                                         QObject* parent)
    : QObject(parent), m_container(container) {
    // Needed besides the text switch below: going from the system choice to English on an English
    // device moves the mark although the displayed language stays the same.
    container.read(appLanguageProvider).listen(this, [this](const auto&, const auto&) {
        emit optionsChanged();
    });
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        emit optionsChanged();
    });
}

QVariant LanguageSettingsScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return QVariantMap{{QStringLiteral("title"), l10n.text(kLanguageSettingsRow)},
                       {QStringLiteral("intro"), l10n.text(LanguageTexts::intro)},
                       {QStringLiteral("section"), l10n.text(kLanguageSettingsRow)}};
}

QVariant LanguageSettingsScreenModel::options() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const AppLanguage current = m_container.read(appLanguageProvider).state();
    // The references point at the namespace-level texts above, which outlive this local table, so
    // no text pair is copied.
    struct Option {
        AppLanguage value;
        const TextPair& title;
        const TextPair& subtitle;
        const char* badge;
    };
    // The mark compares the stored choice, not the language it leads to: with system chosen on a
    // Hungarian device, the system row is selected and the "HU" row is not.
    const Option rows[] = {
        {AppLanguage::system, LanguageTexts::systemTitle, LanguageTexts::systemSubtitle, ""},
        {AppLanguage::en, LanguageTexts::englishTitle, LanguageTexts::englishSubtitle, "EN"},
        {AppLanguage::hu, LanguageTexts::hungarianTitle, LanguageTexts::hungarianSubtitle, "HU"}};
    QVariantList list;
    for (const Option& row : rows)
        list.append(QVariantMap{{QStringLiteral("value"), appLanguageName(row.value)},
                                {QStringLiteral("title"), l10n.text(row.title)},
                                {QStringLiteral("subtitle"), l10n.text(row.subtitle)},
                                {QStringLiteral("badge"), QString::fromLatin1(row.badge)},
                                {QStringLiteral("selected"), row.value == current}});
    return list;
}

void LanguageSettingsScreenModel::choose(const QString& value) {
    // Matches against the same appLanguageName() that options() puts in each row's value, so a
    // tapped row finds its language again. A new language has to be added both here and in the
    // table in options(); otherwise its row would show but do nothing when tapped.
    for (AppLanguage language : {AppLanguage::system, AppLanguage::en, AppLanguage::hu}) {
        if (appLanguageName(language) != value) continue;
        m_container.read(appLanguageProvider).setLanguage(language);
        return;
    }
}

namespace {
const PageRegistration languagePage{
    {QStringLiteral("LanguageSettingsScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/settings/LanguageSettingsScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return new LanguageSettingsScreenModel(c);
     }}};
}  // namespace
