/*
 * Holds the journal view that the UI shows and keeps it in step with the local store, the sync
 * service and the ticket reminders. Edits go to the repository first, are then patched into the
 * state, and finally start a sync. Notices from the socket start a debounced refresh, which syncs
 * and reloads the view from the store. Reminder updates have a debounce timer of their own.
 * Coroutines that use the notifier after waiting share m_alive with it and stop once the
 * destructor has set it to false.
 */
#include "services/journal/journal_notifier.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/db/local_db.h"
#include "core/journal/journal_repository.h"
#include "core/net/socket_service.h"
#include "core/prefs/journal_prefs.h"
#include "services/journal/journal_reminders.h"
#include "services/journal/journal_sync_service.h"

JournalNotifier::JournalNotifier(ProviderContainer& container) : m_container(container) {
    Clock& clock = container.read(clockProvider).clock();
    // Both timers are single-shot and get restarted by new requests, so several in quick
    // succession lead to one run. They come from the app's clock and not from QTimer directly.
    m_refreshTimer = clock.createTimer(this);
    m_refreshTimer->setSingleShot(true);
    connect(m_refreshTimer.get(), &AppTimer::timeout, this,
            [this] { fireAndForget(refresh(), QStringLiteral("journal refresh")); });
    m_reminderTimer = clock.createTimer(this);
    m_reminderTimer->setSingleShot(true);
    connect(m_reminderTimer.get(), &AppTimer::timeout, this,
            [this] { fireAndForget(syncReminders(), QStringLiteral("journal reminders")); });
    // Any payload is a notice: the burst's last one refreshes once.
    connect(&container.read(socketProvider).onJournalChanged(), &SocketEventStream::received, this,
            [this] { m_refreshTimer->start(kRefreshDebounceMs); });
    container.read(journalTicketRemindersEnabledProvider).listen(this, [this](bool, bool) {
        scheduleReminderSync();
    });
    // Started last, when the timers that build uses at its end already exist.
    fireAndForget(build(), QStringLiteral("journal build"));
}

// Running coroutines hold their own copy of the shared pointer, so the flag stays readable after
// the notifier is gone.
JournalNotifier::~JournalNotifier() {
    *m_alive = false;
}

QCoro::Task<void> JournalNotifier::build() {
    const std::shared_ptr<bool> alive = m_alive;
    // The database must be open before either the sync or the view load touches the repository.
    auto opening = m_container.read(localDbProvider).init();
    co_await std::move(opening);
    if (!*alive) co_return;
    // Not awaited, so the locally stored view can appear without waiting for the sync.
    fireAndForget(firstSync(), QStringLiteral("journal sync"));
    try {
        auto loading = m_container.read(journalRepositoryProvider).loadView();
        JournalViewState view = co_await std::move(loading);
        if (!*alive) co_return;
        setState(JournalAsyncState::data(std::move(view)));
    } catch (const std::exception& e) {
        // The exception may arrive after the notifier has gone, so the flag is checked on this
        // path too before the state is set.
        if (!*alive) co_return;
        setState(JournalAsyncState::failure(QString::fromUtf8(e.what())));
    }
    // Runs after a failed load as well: syncReminders reads the items from the repository itself
    // when the state has no value.
    scheduleReminderSync();
}

QCoro::Task<void> JournalNotifier::firstSync() {
    const std::shared_ptr<bool> alive = m_alive;
    auto syncing = m_container.read(journalSyncServiceProvider).sync();
    co_await std::move(syncing);
    if (!*alive) co_return;
    // The sync works on the store, not on this state, so its results show only after a reload.
    auto reloading = reloadFromStore();
    co_await std::move(reloading);
    if (!*alive) co_return;
    scheduleReminderSync();
}

// Counts its runs at the start, so a refresh whose sync fails is counted too.
QCoro::Task<void> JournalNotifier::refresh() {
    const std::shared_ptr<bool> alive = m_alive;
    ++m_refreshRuns;
    auto syncing = m_container.read(journalSyncServiceProvider).syncAndWait();
    co_await std::move(syncing);
    if (!*alive) co_return;
    auto reloading = reloadFromStore();
    co_await std::move(reloading);
    if (!*alive) co_return;
    scheduleReminderSync();
}

QCoro::Task<void> JournalNotifier::reloadFromStore() {
    const std::shared_ptr<bool> alive = m_alive;
    while (true) {
        // The counter is compared across the wait. If it was 4 before the load and 5 after, the
        // view may predate that change, and showing it would undo the edit on screen, so it is
        // read again.
        const quint64 changesBefore = m_localChanges;
        auto loading = m_container.read(journalRepositoryProvider).loadView();
        JournalViewState view = co_await std::move(loading);
        if (!*alive) co_return;
        if (changesBefore != m_localChanges) continue;
        // No suspension lies between the comparison and this call, so no other coroutine on this
        // thread can slip in a change.
        setState(JournalAsyncState::data(std::move(view)));
        co_return;
    }
}

void JournalNotifier::scheduleReminderSync() {
    m_reminderTimer->start(kReminderDebounceMs);
}

void JournalNotifier::startSync() {
    fireAndForget(m_container.read(journalSyncServiceProvider).sync(),
                  QStringLiteral("journal sync"));
}

// Prefers the items already shown and goes to the repository only while the state has no value.
// The list is a copy, so later patches don't alter what is being processed.
QCoro::Task<void> JournalNotifier::syncReminders() {
    const std::shared_ptr<bool> alive = m_alive;
    QList<JournalItem> items;
    if (state().value) {
        items = state().value->items;
    } else {
        auto loading = m_container.read(journalRepositoryProvider).loadView();
        const JournalViewState view = co_await std::move(loading);
        if (!*alive) co_return;
        items = view.items;
    }
    ++m_reminderSyncRuns;
    // Read after the possible wait, so a setting switched meanwhile is respected. The flag is
    // passed on even when false, leaving it to the reminder service to act on that.
    const bool enabled = m_container.read(journalTicketRemindersEnabledProvider).state();
    auto syncing = m_container.read(journalTicketRemindersProvider).sync(enabled, items);
    // Nothing of the notifier is used after this wait, so no alive check follows.
    co_await std::move(syncing);
}

QCoro::Task<void> JournalNotifier::syncRemindersNow() {
    // Unlike the timer's run, this does nothing while no view is loaded.
    if (!state().value) co_return;
    auto syncing = syncReminders();
    co_await std::move(syncing);
}

QCoro::Task<JournalItem> JournalNotifier::createItem(JournalKind kind) {
    const std::shared_ptr<bool> alive = m_alive;
    auto creating = m_container.read(journalRepositoryProvider).createItem(kind, QString());
    JournalItem item = co_await std::move(creating);
    // The item is already in the repository, so the caller gets it even when there is no state
    // left to patch.
    if (!*alive) co_return item;
    patch([&](const JournalViewState& v) { return v.upsertItem(item); });
    startSync();
    co_return item;
}

QCoro::Task<void> JournalNotifier::saveItem(JournalItem item) {
    const std::shared_ptr<bool> alive = m_alive;
    auto saving = m_container.read(journalRepositoryProvider).saveItem(std::move(item));
    const JournalItem stored = co_await std::move(saving);
    if (!*alive) co_return;
    // Shows what the repository returned, not the argument, which was moved from above.
    patch([&](const JournalViewState& v) { return v.upsertItem(stored); });
    startSync();
    scheduleReminderSync();
}

// The id is taken by value: a reference could dangle, as the coroutine uses it again after
// waiting.
QCoro::Task<void> JournalNotifier::deleteItem(QString localId) {
    const std::shared_ptr<bool> alive = m_alive;
    auto deleting = m_container.read(journalRepositoryProvider).deleteItem(localId);
    co_await std::move(deleting);
    if (!*alive) co_return;
    patch([&](const JournalViewState& v) { return v.removeItem(localId); });
    startSync();
    // Cancels this one reminder directly instead of waiting for the debounced pass over all items.
    fireAndForget(m_container.read(journalTicketRemindersProvider).cancel(localId),
                  QStringLiteral("journal reminders"));
}

QCoro::Task<JournalAttachment> JournalNotifier::addAttachment(QString fileName, QString itemLocalId,
                                                              QString mimeType,
                                                              QString sourcePath) {
    const std::shared_ptr<bool> alive = m_alive;
    auto adding = m_container.read(journalRepositoryProvider)
                      .addAttachment(fileName, itemLocalId, mimeType, sourcePath);
    JournalAttachment attachment = co_await std::move(adding);
    if (!*alive) co_return attachment;
    // Looks the item up in the current view, since it may have changed or gone during the wait. If
    // it is gone, the view stays as it was, though the attachment is still returned.
    patch([&](const JournalViewState& v) {
        for (const JournalItem& item : v.items) {
            if (item.localId != itemLocalId) continue;
            QList<JournalAttachment> attachments = item.attachments;
            attachments.append(attachment);
            // The item takes over the attachment's time and is marked dirty, so the shown copy
            // carries the change without another read from the store.
            return v.upsertItem(item.copyWith({.attachments = attachments,
                                               .updatedAtMs = attachment.updatedAtMs,
                                               .dirty = true}));
        }
        return v;
    });
    startSync();
    co_return attachment;
}

QCoro::Task<void> JournalNotifier::saveProfile(JournalProfile profile) {
    const std::shared_ptr<bool> alive = m_alive;
    // The save time is stamped before storing, so the repository and the state get the same
    // profile.
    profile =
        profile.copyWith(std::nullopt, std::nullopt,
                         m_container.read(clockProvider).clock().now().toMSecsSinceEpoch(), true);
    // Passed as a copy, not moved, because the profile is needed again for the patch below.
    auto saving = m_container.read(journalRepositoryProvider).saveProfile(profile);
    co_await std::move(saving);
    if (!*alive) co_return;
    patch([&](const JournalViewState& v) { return v.copyWith(profile, std::nullopt); });
    startSync();
}

const Provider<JournalNotifier> journalProvider{
    [](ProviderContainer& c) { return std::make_unique<JournalNotifier>(c); }};
