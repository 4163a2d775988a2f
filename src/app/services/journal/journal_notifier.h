#pragma once
// The journal's state for the whole interface: the local view, kept current
// after every local command and every sync, refreshed 400 ms after the last
// "journal:changed" notice, and the ticket reminders kept in step 350 ms
// after changes. Commands store locally at once and start a sync without
// waiting for it, so none of them depends on the network.

#include "core/base/async_value.h"
#include "core/base/providers.h"
#include "models/journal_models.h"

#include <QCoro/QCoroTask>

#include <memory>

class AppTimer;

using JournalAsyncState = AsyncValue<JournalViewState>;

class JournalNotifier : public StateNotifier<JournalAsyncState> {
    Q_OBJECT
public:
    static constexpr int kRefreshDebounceMs = 400;
    static constexpr int kReminderDebounceMs = 350;

    explicit JournalNotifier(ProviderContainer& container);
    ~JournalNotifier() override;

    // Waits for a sync (one more run when one is going), reloads the view
    // from the store and schedules the reminder sync.
    QCoro::Task<void> refresh();

    QCoro::Task<JournalItem> createItem(JournalKind kind);
    QCoro::Task<void> saveItem(JournalItem item);
    QCoro::Task<void> deleteItem(QString localId);
    QCoro::Task<JournalAttachment> addAttachment(QString fileName, QString itemLocalId,
                                                 QString mimeType, QString sourcePath);
    QCoro::Task<void> saveProfile(JournalProfile profile);
    // Re-schedules the ticket reminders at once from the loaded view (the
    // settings' switch); nothing before the journal has loaded, which does it.
    QCoro::Task<void> syncRemindersNow();

    // How many reminder syncs ran (tests count the debounce by it).
    int reminderSyncRuns() const { return m_reminderSyncRuns; }
    int refreshRuns() const { return m_refreshRuns; }

private:
    QCoro::Task<void> build();
    QCoro::Task<void> firstSync();
    QCoro::Task<void> syncReminders();
    void scheduleReminderSync();
    void startSync();
    // Applies `f` to the value; loading and error states stay as they are.
    template <class F>
    void patch(F&& f) {
        ++m_localChanges;
        if (state().value) setState(JournalAsyncState::data(f(*state().value)));
    }
    // Reads the store's view into the state. A local change that lands
    // while the view is read (it takes several steps of the store) would be
    // undone by the older view, so the view is read again then.
    QCoro::Task<void> reloadFromStore();

    ProviderContainer& m_container;
    std::unique_ptr<AppTimer> m_refreshTimer;
    std::unique_ptr<AppTimer> m_reminderTimer;
    int m_reminderSyncRuns = 0;
    int m_refreshRuns = 0;
    quint64 m_localChanges = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<JournalNotifier> journalProvider;
