/*
 * Keeps the set of dismissed journal ticket ids as notifier state and mirrors it in Prefs under
 * one key. The constructor fills the state from the stored list, or an empty one, and each newly
 * dismissed id rewrites the whole list.
 */
#include "core/journal/journal_home_dismissed.h"

#include "core/base/prefs.h"

#include <QStringList>

namespace {
const QString kDismissedKey = QStringLiteral("journal_home_dismissed_ticket_ids");
}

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
    // QSet has no fixed iteration order; sorting makes equal sets store equal lists.
    ids.sort();
    Prefs::instance().setStringList(kDismissedKey, ids);
}

const Provider<JournalHomeDismissedTicketsNotifier> journalHomeDismissedTicketsProvider{
    [](ProviderContainer&) { return std::make_unique<JournalHomeDismissedTicketsNotifier>(); }};
