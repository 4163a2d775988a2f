/*
 * Ties three on/off switches of the journal to their storage keys, each with a default of true.
 * The load functions and the notifiers that the providers build reach a switch through the same
 * accessor, so one BoolPreference object per key serves them all.
 */
#include "core/prefs/journal_prefs.h"

// Built on the first call rather than at program start, so a caller that runs during static
// initialization still gets a finished object.
BoolPreference& journalShowPhoneQuickRefPreference() {
    static BoolPreference preference(QStringLiteral("journal_show_phone_quick_ref"), true);
    return preference;
}
BoolPreference& journalShowAddressQuickRefPreference() {
    static BoolPreference preference(QStringLiteral("journal_show_address_quick_ref"), true);
    return preference;
}
BoolPreference& journalTicketRemindersEnabledPreference() {
    static BoolPreference preference(QStringLiteral("journal_ticket_reminders_enabled"), true);
    return preference;
}

bool loadSavedJournalShowPhoneQuickRef() {
    return journalShowPhoneQuickRefPreference().load();
}
bool loadSavedJournalShowAddressQuickRef() {
    return journalShowAddressQuickRefPreference().load();
}
bool loadSavedJournalTicketRemindersEnabled() {
    return journalTicketRemindersEnabledPreference().load();
}

// The container goes unused because the notifier's constructor fetches its preference itself.
const Provider<JournalTicketRemindersEnabledNotifier> journalTicketRemindersEnabledProvider{
    [](ProviderContainer&) { return std::make_unique<JournalTicketRemindersEnabledNotifier>(); }};
const Provider<JournalShowAddressQuickRefNotifier> journalShowAddressQuickRefProvider{
    [](ProviderContainer&) { return std::make_unique<JournalShowAddressQuickRefNotifier>(); }};
const Provider<JournalShowPhoneQuickRefNotifier> journalShowPhoneQuickRefProvider{
    [](ProviderContainer&) { return std::make_unique<JournalShowPhoneQuickRefNotifier>(); }};
