#pragma once
// The journal's store over the local database: rows become records and back,
// items are created, saved and softly deleted, attachment files are copied
// beside the database, rows from the server are applied with the journal's
// conflict rule, and pushed rows are marked synced. Everything here is
// plaintext; sealing happens only on the way to and from the server.
//
// Offline first: every change is written at once, stamped with the clock's
// now and marked dirty; the sync pushes dirty rows later. Database failures
// are absorbed by LocalDb (reads give empty results, writes are logged).
//
// Most operations read a row before they write it, in separate steps of the
// database thread; a write of another operation landing between those steps
// would be undone (a delete brought back by a push's synced mark, an edit
// lost to a row from the server). So the operations take turns: each one
// starts when the one asked before it has finished, and a read sees every
// change asked before it.

#include "core/base/providers.h"
#include "models/journal_models.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <stdexcept>

class Clock;
class LocalDb;

// A file the journal could not copy, or an id of the wrong shape.
class JournalStoreError : public std::runtime_error {
public:
    explicit JournalStoreError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

class JournalRepository {
public:
    JournalRepository(LocalDb& db, Clock& clock);
    ~JournalRepository();
    JournalRepository(const JournalRepository&) = delete;
    JournalRepository& operator=(const JournalRepository&) = delete;

    QCoro::Task<JournalViewState> loadView();
    QCoro::Task<JournalItem> createItem(JournalKind kind, QString title);
    // Stores the item stamped now and dirty, and gives that copy. Its
    // attachment rows keep the server id and dirty flag already stored, so a
    // save never sends an uploaded file again.
    QCoro::Task<JournalItem> saveItem(JournalItem item);
    QCoro::Task<void> deleteItem(QString localId);
    // Copies the file beside the database under a new id. A failed copy
    // throws JournalStoreError and writes no row.
    QCoro::Task<JournalAttachment> addAttachment(QString fileName, QString itemLocalId,
                                                 QString mimeType, QString sourcePath);
    QCoro::Task<void> saveProfile(JournalProfile profile);

    // The attachments folder, created when missing.
    QString attachmentsDir() const;
    // Where the copy of that attachment lives; throws JournalStoreError for an
    // id that is not of the local-id form (it could leave the folder).
    QString attachmentPath(const QString& attachmentLocalId) const;

    // A remote row replaces the local one unless the local row is dirty and
    // strictly newer (a dated remote ticket still lends its date to an
    // undated local one).
    QCoro::Task<void> applyRemoteItem(QString localId, std::optional<QString> serverId,
                                      JournalKind kind, bool deleted, qint64 updatedAtMs,
                                      QVariantMap payload);
    QCoro::Task<void> applyRemoteProfile(QString phone, QString address, qint64 updatedAtMs);
    // Takes the server id; clears dirty only when the row still carries the
    // stamp that was pushed (a change stored during the push goes next time).
    QCoro::Task<void> markItemSynced(QString localId, QString serverId, qint64 pushedUpdatedAtMs);
    QCoro::Task<void> markAttachmentSynced(QString localId, QString serverId);
    QCoro::Task<void> markProfileSynced(qint64 pushedUpdatedAtMs);

private:
    // Every local change gets a stamp later than any earlier one and than the
    // row it replaces, even within one millisecond: a push's mark-synced and
    // the conflict rule compare stamps, so an equal stamp would let a change
    // made during a push (a delete right after the create) count as pushed,
    // or lose to the server's copy of the row it replaced.
    qint64 nextStamp(qint64 after = 0);

    // The caller's turn: finished when the caller's coroutine ends.
    class Turn;
    // Queues `turn` behind the operations asked before; the returned future
    // finishes when they have.
    QFuture<void> queue(Turn& turn);

    LocalDb& m_db;
    Clock& m_clock;
    qint64 m_lastStamp = 0;
    // The last queued operation's turn; finished when none is waiting.
    QFuture<void> m_lastTurn;
    // A step that resumes after the repository (and the database under it)
    // went away throws OwnerGone rather than touch either.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<JournalRepository> journalRepositoryProvider;
