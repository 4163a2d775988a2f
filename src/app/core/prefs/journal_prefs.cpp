#include "core/prefs/journal_prefs.h"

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
