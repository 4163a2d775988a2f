/*
 * Backs the journal settings page: it hands QML the localized texts, exposes three stored switches
 * and opens the device linking page. The model keeps no switch values of its own. A setter writes
 * to a provider, the listener set up in the constructor emits switchesChanged, and QML then reads
 * the getters, which go back to the same providers. A language switch travels the same way through
 * textsChanged. The reminder switch also starts a reminder sync.
 */
#include "screens/journal/settings_journal_screen.h"

#include "core/base/async.h"
#include "core/prefs/journal_prefs.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "l10n/text_pair.h"
#include "services/journal/journal_notifier.h"

// Declared extern in the header, which gives this const object external linkage, so other sources
// can use it. Without that declaration in view, a const at namespace scope would be local to this
// file. The page also takes its own title from this pair.
const TextPair kSettingsJournalRow{"Notes and what not", "Jegyzetek \u00E9s t\u00F6bb"};
const TextPair kSettingsJournalRowSubtitle{
    "Phone, address, and quick reference on Notes",
    "Telefon, c\u00EDm \u00E9s gyors hivatkoz\u00E1s a Jegyzetek f\u00FCl\u00F6n"};

namespace {

namespace SettingsJournalTexts {
const TextPair syncSection{"Sync across devices", "Szinkron eszk\u00F6z\u00F6k k\u00F6z\u00F6tt"};
// Adjacent literals join into one string, so a piece that ends mid-sentence needs its trailing
// space. Some Hungarian pieces break inside a word, where a space would split the word.
const TextPair syncBody{
    "Notes, checklists, and tickets are encrypted on your device and backed up to your account. "
    "To read them on another phone or PC, sign in with the same account and link that device so "
    "it shares your encryption key. Changes sync automatically when you are online.",
    "A jegyzetek, ellen\u0151rz\u0151list\u00E1k \u00E9s jegyek titkos\u00EDtva vannak az "
    "eszk\u00F6z\u00F6d\u00F6n, \u00E9s a fi\u00F3kodba ment\u0151dnek. Egy m\u00E1sik "
    "telefonon vagy PC-n csak akkor olvashatod \u0151ket, ha ugyanazzal a fi\u00F3kkal "
    "jelentkezel be, \u00E9s csatolod az eszk\u00F6zt, hogy megoszd a titkos\u00EDt\u00E1si "
    "kulcsot. V\u00E1ltoz\u00E1sok online \u00E1llapotban automatikusan "
    "szinkroniz\u00E1l\u00F3dnak."};
const TextPair linkTitle{"Link a device", "Eszk\u00F6z csatol\u00E1sa"};
const TextPair linkSubtitle{
    "Share your encryption key \u2014 required for notes on a new device",
    "Titkos\u00EDt\u00E1si kulcs megoszt\u00E1sa \u2014 \u00FAj eszk\u00F6z\u00F6n "
    "k\u00F6telez\u0151 a jegyzetekhez"};
const TextPair remindersSection{"Ticket reminders", "Jegy eml\u00E9keztet\u0151k"};
const TextPair remindersTitle{"Upcoming ticket alerts",
                              "K\u00F6zelg\u0151 jegy \u00E9rtes\u00EDt\u00E9sek"};
const TextPair remindersSubtitle{
    "Notify 3 hours, 2 hours, 1 hour, and 15 minutes before a ticket",
    "\u00C9rtes\u00EDt\u00E9s 3 \u00F3r\u00E1val, 2 \u00F3r\u00E1val, 1 \u00F3r\u00E1val \u00E9s "
    "15 perccel a jegy id\u0151pontja el\u0151tt"};
const TextPair quickRefSection{"Quick reference", "Gyors hivatkoz\u00E1s"};
const TextPair phoneTitle{"Show phone number", "Telefonsz\u00E1m megjelen\u00EDt\u00E9se"};
const TextPair phoneSubtitle{"Display your saved number at the top of Notes and more",
                             "A mentett sz\u00E1m a Jegyzetek \u00E9s t\u00F6bb tetej\u00E9n"};
const TextPair addressTitle{"Show address", "C\u00EDm megjelen\u00EDt\u00E9se"};
const TextPair addressSubtitle{"Display your saved address at the top of Notes and more",
                               "A mentett c\u00EDm a Jegyzetek \u00E9s t\u00F6bb tetej\u00E9n"};
}  // namespace SettingsJournalTexts

// Constructing this object at program start registers the page, so nothing else here has to refer
// to it. The factory makes the model without a parent, which leaves its ownership to the caller.
const PageRegistration settingsJournalPage{
    {QStringLiteral("SettingsJournalScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/journal/SettingsJournalScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return new SettingsJournalScreenModel(c);
     }}};

}  // namespace

SettingsJournalScreenModel::SettingsJournalScreenModel(ProviderContainer& container,
                                                       QObject* parent)
    : QObject(parent), m_container(container) {
    // The three switches share one NOTIFY signal, so one handler serves them all. It ignores the
    // old and new values because QML reads the current state through the getters.
    auto changed = [this](bool, bool) { emit switchesChanged(); };
    container.read(journalTicketRemindersEnabledProvider).listen(this, changed);
    container.read(journalShowPhoneQuickRefProvider).listen(this, changed);
    container.read(journalShowAddressQuickRefProvider).listen(this, changed);
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit textsChanged(); });
}

// The keys are the names QML looks up, so a key changed here must change there too. The map is
// built anew on every read, so after textsChanged it holds the current language.
QVariantMap SettingsJournalScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    using namespace SettingsJournalTexts;
    return {{QStringLiteral("title"), l10n.text(kSettingsJournalRow)},
            {QStringLiteral("syncSection"), l10n.text(syncSection)},
            {QStringLiteral("syncBody"), l10n.text(syncBody)},
            {QStringLiteral("linkTitle"), l10n.text(linkTitle)},
            {QStringLiteral("linkSubtitle"), l10n.text(linkSubtitle)},
            {QStringLiteral("remindersSection"), l10n.text(remindersSection)},
            {QStringLiteral("remindersTitle"), l10n.text(remindersTitle)},
            {QStringLiteral("remindersSubtitle"), l10n.text(remindersSubtitle)},
            {QStringLiteral("quickRefSection"), l10n.text(quickRefSection)},
            {QStringLiteral("phoneTitle"), l10n.text(phoneTitle)},
            {QStringLiteral("phoneSubtitle"), l10n.text(phoneSubtitle)},
            {QStringLiteral("addressTitle"), l10n.text(addressTitle)},
            {QStringLiteral("addressSubtitle"), l10n.text(addressSubtitle)}};
}

// Reads the provider directly, as the other two getters do, so a change made elsewhere in the app
// shows here without a copy to keep in step.
bool SettingsJournalScreenModel::remindersEnabled() const {
    return m_container.read(journalTicketRemindersEnabledProvider).state();
}

bool SettingsJournalScreenModel::showPhone() const {
    return m_container.read(journalShowPhoneQuickRefProvider).state();
}

bool SettingsJournalScreenModel::showAddress() const {
    return m_container.read(journalShowAddressQuickRefProvider).state();
}

// The switch is set before the sync starts; the other way round, the sync would begin under the
// old setting. The sync runs as a detached task, so this returns without waiting for its result.
void SettingsJournalScreenModel::setRemindersEnabled(bool enabled) {
    m_container.read(journalTicketRemindersEnabledProvider).setEnabled(enabled);
    fireAndForget(m_container.read(journalProvider).syncRemindersNow(),
                  QStringLiteral("journal reminders"));
}

// Emits nothing itself: the listener on this provider announces the change, whoever made it.
void SettingsJournalScreenModel::setShowPhone(bool visible) {
    m_container.read(journalShowPhoneQuickRefProvider).setVisible(visible);
}

void SettingsJournalScreenModel::setShowAddress(bool visible) {
    m_container.read(journalShowAddressQuickRefProvider).setVisible(visible);
}

// The page is found by its name, so this string has to match the one the linking page uses.
void SettingsJournalScreenModel::openLinkDevice() {
    m_container.read(appNavigatorProvider).pushPage(QStringLiteral("E2eLinkDeviceScreen"));
}
