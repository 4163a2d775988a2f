// The account the cached data belongs to, and the hand-over to another one.

#include "core/db/local_db_connection.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Created on first use rather than by a schema step: old files gain them
// without a version change, and nothing else reads them.
void ensureOwnerTables(LocalDbConnection& db) {
    db.run(
        QStringLiteral("CREATE TABLE IF NOT EXISTS account_owner (id INTEGER PRIMARY KEY "
                       "CHECK (id = 1), account TEXT NOT NULL)"));
    db.run(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS outbox_aside (account TEXT NOT NULL, id TEXT NOT NULL, "
        "conversationId TEXT NOT NULL, payloadJson TEXT NOT NULL, createdAtMs INTEGER NOT NULL, "
        "attempts INTEGER NOT NULL DEFAULT 0, lastError TEXT, PRIMARY KEY (account, id))"));
}

std::optional<QString> currentOwner(LocalDbConnection& db) {
    QSqlQuery query = db.run(QStringLiteral("SELECT account FROM account_owner WHERE id = 1"));
    if (!LocalDbConnection::next(query)) return std::nullopt;
    return query.value(0).toString();
}

// Moves the outbox aside for `account`: no read of the outbox reaches it.
void setAsideFor(LocalDbConnection& db, const QString& account) {
    db.run(QStringLiteral("INSERT OR REPLACE INTO outbox_aside (account, id, conversationId, "
                          "payloadJson, createdAtMs, attempts, lastError) SELECT ?, id, "
                          "conversationId, payloadJson, createdAtMs, attempts, lastError "
                          "FROM outbox ORDER BY createdAtMs ASC, rowid ASC"),
           {account});
    db.run(QStringLiteral("DELETE FROM outbox"));
}

// Brings back what was set aside for `account`, in the order it was written.
void restoreFor(LocalDbConnection& db, const QString& account) {
    db.run(QStringLiteral("INSERT OR IGNORE INTO outbox (id, conversationId, payloadJson, "
                          "createdAtMs, attempts, lastError) SELECT id, conversationId, "
                          "payloadJson, createdAtMs, attempts, lastError FROM outbox_aside "
                          "WHERE account = ? ORDER BY createdAtMs ASC, rowid ASC"),
           {account});
    db.run(QStringLiteral("DELETE FROM outbox_aside WHERE account = ?"), {account});
}

bool holdsAccountData(LocalDbConnection& db) {
    for (const char* table : {"messages", "outbox", "drafts", "snapshots", "journal_items"}) {
        QSqlQuery query =
            db.run(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(QLatin1String(table)));
        if (LocalDbConnection::next(query)) return true;
    }
    return false;
}

}  // namespace

QCoro::Task<std::optional<QString>> LocalDb::owner() {
    return awaitLocalDb(submit<std::optional<QString>>("owner", Report::Logged, std::nullopt,
                                                       [](LocalDbConnection& db) {
                                                           ensureOwnerTables(db);
                                                           return currentOwner(db);
                                                       }));
}

QString LocalDb::journalAttachmentsDir() const {
    return QDir(QFileInfo(m_path).absolutePath()).filePath(QStringLiteral("journal_attachments"));
}

QCoro::Task<bool> LocalDb::claimForAccount(QString account, bool adoptUnowned) {
    // The journal's attachment copies belong to the account whose rows they are.
    const QString attachments = journalAttachmentsDir();
    return awaitLocalDb(submit<bool>(
        "claimForAccount", Report::Logged, false,
        [account, adoptUnowned, attachments](LocalDbConnection& db) {
            bool wiped = false;
            ensureOwnerTables(db);
            db.transaction([&] {
                const std::optional<QString> owner = currentOwner(db);
                if (owner == account) {
                    // What its own sign-out set aside comes back.
                    restoreFor(db, account);
                    return;
                }
                const bool foreign = owner.has_value() || (!adoptUnowned && holdsAccountData(db));
                if (foreign) {
                    // Unsent messages are kept for their author, out of reach of
                    // every read of the outbox, and come back only to that account.
                    setAsideFor(db, owner.value_or(QString()));
                    static const char* const kAccountTables[] = {
                        "snapshots",
                        "messages",
                        "outbox",
                        "drafts",
                        "journal_profile",
                        "journal_items",
                        "journal_attachments",
                        "journal_sync_meta",
                        "kelvix_cache",
                    };
                    for (const char* table : kAccountTables)
                        db.run(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
                    wiped = true;
                    restoreFor(db, account);
                }
                db.run(QStringLiteral("INSERT OR REPLACE INTO account_owner (id, account) "
                                      "VALUES (1, ?)"),
                       {account});
            });
            if (wiped) QDir(attachments).removeRecursively();
            return true;
        }));
}

QCoro::Task<bool> LocalDb::setOutboxAside() {
    return awaitLocalDb(
        submit<bool>("setOutboxAside", Report::Logged, false, [](LocalDbConnection& db) {
            ensureOwnerTables(db);
            db.transaction([&] { setAsideFor(db, currentOwner(db).value_or(QString())); });
            return true;
        }));
}
