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

// The switches' notifiers: each starts from the preloaded value; a writer
// shows the new value at once and then stores it.
class JournalTicketRemindersEnabledNotifier : public BoolPreferenceNotifier {
public:
    JournalTicketRemindersEnabledNotifier()
        : BoolPreferenceNotifier(journalTicketRemindersEnabledPreference()) {}
    void setEnabled(bool value) { change(value); }
};

class JournalShowAddressQuickRefNotifier : public BoolPreferenceNotifier {
public:
    JournalShowAddressQuickRefNotifier()
        : BoolPreferenceNotifier(journalShowAddressQuickRefPreference()) {}
    void setVisible(bool value) { change(value); }
};

class JournalShowPhoneQuickRefNotifier : public BoolPreferenceNotifier {
public:
    JournalShowPhoneQuickRefNotifier()
        : BoolPreferenceNotifier(journalShowPhoneQuickRefPreference()) {}
    void setVisible(bool value) { change(value); }
};

extern const Provider<JournalTicketRemindersEnabledNotifier> journalTicketRemindersEnabledProvider;
extern const Provider<JournalShowAddressQuickRefNotifier> journalShowAddressQuickRefProvider;
extern const Provider<JournalShowPhoneQuickRefNotifier> journalShowPhoneQuickRefProvider;
