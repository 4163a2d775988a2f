#pragma once
// The journal tickets the user dismissed from the home card.

#include "core/base/providers.h"

#include <QSet>
#include <QString>

// "journal_home_dismissed_ticket_ids": a list of local ids.
class JournalHomeDismissedTicketsNotifier : public StateNotifier<QSet<QString>> {
public:
    JournalHomeDismissedTicketsNotifier();
    // Adds the id and stores the whole set; an id already there changes nothing.
    void dismiss(const QString& localId);
};

extern const Provider<JournalHomeDismissedTicketsNotifier> journalHomeDismissedTicketsProvider;
