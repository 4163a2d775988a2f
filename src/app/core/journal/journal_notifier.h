#pragma once
// The journal's items as the home reads them, and the tickets dismissed from
// the home card. The items come from the local journal tables; syncing them
// with the server belongs to the journal service, which takes this notifier
// over.

#include "core/base/async_value.h"
#include "core/base/providers.h"
#include "models/journal_models.h"

#include <QList>
#include <QSet>

#include <QCoro/QCoroTask>

#include <memory>

using JournalViewState = AsyncValue<QList<JournalItemRow>>;

class JournalNotifier : public StateNotifier<JournalViewState> {
    Q_OBJECT
public:
    explicit JournalNotifier(ProviderContainer& container);
    ~JournalNotifier() override;

    // Reloads the items (deleted ones left out); a failure keeps an earlier
    // list, and leaves a first load failed.
    QCoro::Task<void> refresh();

private:
    ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<JournalNotifier> journalProvider;

// "journal_home_dismissed_ticket_ids": a list of local ids.
class JournalHomeDismissedTicketsNotifier : public StateNotifier<QSet<QString>> {
public:
    JournalHomeDismissedTicketsNotifier();
    // Adds the id and stores the whole set; an id already there changes nothing.
    void dismiss(const QString& localId);
};

extern const Provider<JournalHomeDismissedTicketsNotifier> journalHomeDismissedTicketsProvider;
