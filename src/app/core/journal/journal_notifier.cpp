/*
 * Loads journal items from the local database into notifier state, and keeps the dismissed ticket
 * ids in Prefs. Constructing the journal notifier starts the first load in the background, so its
 * state is filled in later, when the database read resumes refresh().
 */
#include "core/journal/journal_notifier.h"

#include "core/base/async.h"
#include "core/base/prefs.h"
#include "core/db/local_db.h"

namespace {
const QString kDismissedKey = QStringLiteral("journal_home_dismissed_ticket_ids");
}

JournalNotifier::JournalNotifier(ProviderContainer& container) : m_container(container) {
    fireAndForget(refresh(), QStringLiteral("journal load"));
}

JournalNotifier::~JournalNotifier() {
    *m_alive = false;
}

QCoro::Task<void> JournalNotifier::refresh() {
    // This copy of the flag lives in the coroutine, so it can still be read once the notifier is
    // destroyed. It must be checked after the co_await and before setState, which would otherwise
    // touch a dead object.
    std::shared_ptr<bool> alive = m_alive;
    LocalDb& db = m_container.read(localDbProvider);
    auto loading = db.loadJournalItems();
    QList<JournalItemRow> rows = co_await std::move(loading);
    if (!*alive) co_return;
    QList<JournalItemRow> items;
    for (JournalItemRow& row : rows)
        if (!row.deleted) items.append(std::move(row));
    setState(JournalViewState::data(std::move(items)));
}

const Provider<JournalNotifier> journalProvider{
    [](ProviderContainer& c) { return std::make_unique<JournalNotifier>(c); }};

JournalHomeDismissedTicketsNotifier::JournalHomeDismissedTicketsNotifier() {
    const QStringList stored = Prefs::instance().stringList(kDismissedKey).value_or(QStringList());
    setState(QSet<QString>(stored.begin(), stored.end()));
}

void JournalHomeDismissedTicketsNotifier::dismiss(const QString& localId) {
    if (state().contains(localId)) return;
    QSet<QString> next = state();
    next.insert(localId);
    setState(next);
    QStringList ids(next.begin(), next.end());
    ids.sort();
    Prefs::instance().setStringList(kDismissedKey, ids);
}

const Provider<JournalHomeDismissedTicketsNotifier> journalHomeDismissedTicketsProvider{
    [](ProviderContainer&) { return std::make_unique<JournalHomeDismissedTicketsNotifier>(); }};
