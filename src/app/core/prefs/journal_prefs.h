#pragma once
// The journal's saved switches that the start-up preload reads (each true
// when never saved). Loading is a synchronous read of the local preferences
// file; the preloaded value is where the journal's notifiers start from.

#include "core/base/bool_preference.h"

BoolPreference& journalShowPhoneQuickRefPreference();       // "journal_show_phone_quick_ref"
BoolPreference& journalShowAddressQuickRefPreference();     // "journal_show_address_quick_ref"
BoolPreference& journalTicketRemindersEnabledPreference();  // "journal_ticket_reminders_enabled"

bool loadSavedJournalShowPhoneQuickRef();
bool loadSavedJournalShowAddressQuickRef();
bool loadSavedJournalTicketRemindersEnabled();
