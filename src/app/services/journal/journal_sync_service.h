#pragma once
// Keeps the local journal and the server's copy in step, sealed with the
// account's vault key. One run: make sure the server holds the wrapped vault
// key, import the old notes once, reset the pull cursor when its meaning
// changed, pull, push, pull. Runs are single-flight; a run is never raised
// to its caller (failures are logged).
//
// What comes from the server is checked before it touches the disk: ids
// must have the local-id form (they become file names and request paths),
// and a sealed row that does not open is logged and skipped so one damaged
// row never stops the rest.

#include "core/base/providers.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QObject>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcJournalSync)

class ApiClient;
class JournalCrypto;
class JournalRepository;
class LocalDb;

class JournalSyncService : public QObject {
    Q_OBJECT
public:
    static inline const QString kCursorKey = QStringLiteral("journal_last_sync_ms");
    static inline const QString kCursorVersionKey = QStringLiteral("journal_sync_cursor_version");
    static inline const QString kCursorVersion = QStringLiteral("2");
    static inline const QString kLegacyMigratedName =
        QStringLiteral("journal_legacy_notes_migrated");
    // The most of one attachment's sealed bytes taken from the server.
    static constexpr qint64 kMaxAttachmentBytes = 64LL * 1024 * 1024 + 28;

    explicit JournalSyncService(ProviderContainer& container);
    ~JournalSyncService() override;

    // One run unless one is running (then nothing: it is not queued) or the
    // client is offline.
    QCoro::Task<void> sync();
    // The same, but a call during a run makes that run go once more, and
    // returns when the runs are over: the server's change notice may have
    // come after the running pull asked.
    QCoro::Task<void> syncAndWait();
    bool syncing() const { return m_syncing; }

    // The preference key of the one-time import for the signed-in account.
    QString legacyMigratedKey() const;

signals:
    void runsFinished();

private:
    QCoro::Task<void> runLoop();
    QCoro::Task<void> runOnce();
    QCoro::Task<void> ensureVault();
    QCoro::Task<void> importLegacyNotes();
    QCoro::Task<void> resetCursorIfNeeded();
    QCoro::Task<void> pull();
    QCoro::Task<void> push();
    QCoro::Task<void> pullAttachment(QJsonObject attachment);
    QCoro::Task<QString> downloadAttachment(QString serverId, QString attachmentLocalId);

    ProviderContainer& m_container;
    ApiClient& m_api;
    LocalDb& m_db;
    JournalRepository& m_repository;
    JournalCrypto& m_crypto;
    bool m_syncing = false;
    bool m_again = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<JournalSyncService> journalSyncServiceProvider;
