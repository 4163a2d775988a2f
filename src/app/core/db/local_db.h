#pragma once
// The client's one SQLite store ("quillo.db"): offline snapshots, the message
// cache, the outbox, drafts, and the journal, update and pet-health tables.
//
// Every query runs on a database thread of its own with its own connection;
// callers get awaitable results. No operation ever throws: a failure prints
// "LocalDb <operation> failed: <error>" and the operation returns its empty
// result (empty list, nothing, 0 or false). Writes report true when done.

#include "core/base/providers.h"
#include "models/journal_models.h"
#include "models/json/json_node.h"

#include <QCoroTask>
#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcLocalDb)

class Clock;
class LocalDbConnection;
class QThread;
class QObject;

struct LocalDbOptions {
    // Database file; empty means "quillo.db" in the application-data folder.
    QString path;
    // How long a statement waits for another connection's lock before failing.
    int busyTimeoutMs = 5000;
    // Wall clock for the times written as now; null means Clock::system().
    Clock* clock = nullptr;
    // Version name written with the pre-update release.
    QString appVersion = QStringLiteral("1.6.3");
};

// The newest message the server held when a message was written: its copy
// on the server can only come after this one in the server's own order, so
// a resend tells an earlier message of the same text from its own delivered
// copy by the server's ids and times, never by this device's clock.
struct OutboxAnchor {
    QString afterId;  // empty: the conversation held nothing visible yet
    qint64 afterAtMs = 0;
    bool operator==(const OutboxAnchor&) const = default;
};

// One unsent message.
struct OutboxEntry {
    QString id;
    QString conversationId;
    QJsonObject payload;
    int attempts = 0;
    std::optional<QString> lastError;
    qint64 createdAtMs = 0;
    std::optional<OutboxAnchor> anchor;
};

// The composer's unsent state of one conversation.
struct LocalDraft {
    QString text;
    std::optional<QString> replyToId;
    std::optional<QString> editingId;
};

// One pet-health cache entry.
struct KelvixCacheEntry {
    QJsonValue json;
    qint64 updatedAtMs = 0;
};

class LocalDb {
public:
    static constexpr int kSchemaVersion = 6;
    static QString defaultPath();

    explicit LocalDb(LocalDbOptions options = {});
    ~LocalDb();
    LocalDb(const LocalDb&) = delete;
    LocalDb& operator=(const LocalDb&) = delete;

    QString path() const { return m_path; }
    // The folder of the journal's attachment copies, beside the database file
    // (it may not exist yet). Emptied with the journal tables when another
    // account takes the database.
    QString journalAttachmentsDir() const;

    // Opens the file (creating or upgrading it) unless it is open already.
    // True when the database is open afterwards; a failure prints
    // "LocalDb unavailable: <error>" and a later call may try again.
    QCoro::Task<bool> init();

    // Messages: the server's maps, stored whole as JSON text. The JsonNode
    // forms keep the text as the server wrote it ("12.0" stays a fraction) and
    // read it back with the strict reader, so the records' number rules hold
    // for stored rows too; the QJsonObject forms go through Qt's reader.
    QCoro::Task<bool> upsertMessages(QList<QJsonObject> messages);
    QCoro::Task<bool> upsertMessageNodes(QList<JsonNode> messages);
    QCoro::Task<QList<JsonNode>> loadMessageNodes(QString conversationId, int limit,
                                                  std::optional<qint64> beforeMs = std::nullopt,
                                                  std::optional<QString> beforeId = std::nullopt);
    // Newest first. With beforeMs only rows strictly older; with beforeId as
    // well, rows of the same millisecond whose id sorts below it are kept, so a
    // page boundary inside one millisecond loses nothing.
    QCoro::Task<QList<QJsonObject>> loadMessages(QString conversationId, int limit,
                                                 std::optional<qint64> beforeMs = std::nullopt,
                                                 std::optional<QString> beforeId = std::nullopt);
    QCoro::Task<bool> hasMessageId(QString id);
    QCoro::Task<bool> deleteMessage(QString id);
    QCoro::Task<bool> purgeConversation(QString conversationId);

    // Snapshots of server lists ("users", "conversations", "sticker_packs").
    QCoro::Task<bool> saveSnapshot(QString key, QJsonArray list);
    QCoro::Task<std::optional<QJsonArray>> loadSnapshot(QString key);
    // The same as the strict reader's nodes (an array of objects).
    QCoro::Task<bool> saveSnapshotNode(QString key, JsonNode list);
    QCoro::Task<std::optional<JsonNode>> loadSnapshotNode(QString key);

    // Outbox. A message is queued before it is first sent and removed when
    // the server has it.
    QCoro::Task<bool> enqueueOutbox(QString conversationId, QString id,
                                    std::optional<QString> lastError, QJsonObject payload,
                                    std::optional<OutboxAnchor> anchor = std::nullopt);
    // Records why the last attempt failed; a row no longer queued (delivered,
    // or set aside for the account that wrote it) is left alone.
    QCoro::Task<bool> noteOutboxFailure(QString id, QString error);
    QCoro::Task<bool> hasOutboxRow(QString id);
    QCoro::Task<QList<OutboxEntry>> loadOutbox(
        std::optional<QString> conversationId = std::nullopt);
    QCoro::Task<int> outboxCount(std::optional<QString> conversationId = std::nullopt);
    QCoro::Task<bool> bumpOutboxAttempt(QString id, QString error);
    QCoro::Task<bool> removeOutbox(QString id);

    // Drafts.
    QCoro::Task<std::optional<LocalDraft>> loadDraft(QString conversationId);
    QCoro::Task<bool> saveDraft(QString conversationId, std::optional<QString> editingId,
                                std::optional<QString> replyToId, QString text);
    QCoro::Task<bool> clearDraft(QString conversationId);

    // The account the cached data belongs to (its server and user), if recorded.
    QCoro::Task<std::optional<QString>> owner();
    // Makes `account` the owner. Data of another recorded owner, or of no
    // recorded owner unless `adoptUnowned`, is removed first (the pet-health
    // cache with it), except that owner's outbox, which is set aside and
    // returned only when that account claims the file again. The same owner
    // keeps everything. False when it could not be done.
    QCoro::Task<bool> claimForAccount(QString account, bool adoptUnowned);
    // At sign-out: the owner's unsent messages leave the outbox, kept for that
    // account's own next claim and out of every other account's reach.
    QCoro::Task<bool> setOutboxAside();

    // Maintenance: empties every table except the pet-health cache.
    QCoro::Task<bool> clear();
    QCoro::Task<bool> vacuum();

    // Journal tables.
    QCoro::Task<std::optional<JournalProfileRow>> loadJournalProfile();
    QCoro::Task<bool> saveJournalProfile(JournalProfileRow row);
    QCoro::Task<QList<JournalItemRow>> loadJournalItems();
    QCoro::Task<std::optional<JournalItemRow>> loadJournalItem(QString localId);
    QCoro::Task<bool> saveJournalItem(JournalItemRow row);
    QCoro::Task<QList<JournalItemRow>> loadDirtyJournalItems();
    QCoro::Task<QList<JournalAttachmentRow>> loadAllJournalAttachments();
    QCoro::Task<QList<JournalAttachmentRow>> loadJournalAttachments(QString itemLocalId);
    QCoro::Task<QList<JournalAttachmentRow>> loadDirtyJournalAttachments();
    QCoro::Task<bool> saveJournalAttachment(JournalAttachmentRow row);
    QCoro::Task<std::optional<QString>> journalSyncMeta(QString key);
    QCoro::Task<bool> setJournalSyncMeta(QString key, QString value);

    // Update bookkeeping. The row comes back as its column map (platform,
    // version, buildNumber, label, savedAtMs) after the column types are
    // checked; the update feature builds its record from it.
    QCoro::Task<std::optional<QJsonObject>> loadPreUpdateRelease(QString platform);
    QCoro::Task<bool> savePreUpdateRelease(qint64 buildNumber, QString label, QString platform);

    // Pet-health response cache; kept by clear().
    QCoro::Task<std::optional<KelvixCacheEntry>> loadKelvixCache(QString key);
    QCoro::Task<bool> saveKelvixCache(QString key, QJsonValue value);
    QCoro::Task<bool> clearKelvixCache();

private:
    enum class Report { Logged, Silent };

    // Runs work on the database thread. When the database is not open the
    // empty result comes back untouched; a failure is caught there.
    template <typename T>
    QFuture<T> submit(const char* operation, Report report, T empty,
                      std::function<T(LocalDbConnection&)> work);
    void post(std::function<void()> fn);
    // Read on the calling thread, at the moment of the call.
    qint64 nowMs() const;

    QString m_path;
    Clock* m_clock;
    std::unique_ptr<LocalDbConnection> m_connection;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_context;
};

// The one local database of the process.
extern const Provider<LocalDb> localDbProvider;
