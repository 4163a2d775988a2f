// Opening the file, and the schema with its version steps.

#include "core/base/clock.h"
#include "core/db/local_db_connection.h"

#include "platform/private_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

#include <array>

namespace {

constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADb = 26;

// Step 1 runs only on a new file, so its statements have no IF NOT EXISTS.
const std::array kStep1{
    "CREATE TABLE snapshots (key TEXT PRIMARY KEY, json TEXT NOT NULL)",
    "CREATE TABLE messages (id TEXT PRIMARY KEY, conversationId TEXT NOT NULL, "
    "createdAtMs INTEGER NOT NULL, json TEXT NOT NULL)",
    "CREATE INDEX idx_messages_conv ON messages (conversationId, createdAtMs DESC)",
};

const std::array kStep2{
    "CREATE TABLE IF NOT EXISTS outbox (id TEXT PRIMARY KEY, conversationId TEXT NOT NULL, "
    "payloadJson TEXT NOT NULL, createdAtMs INTEGER NOT NULL, "
    "attempts INTEGER NOT NULL DEFAULT 0, lastError TEXT)",
    "CREATE TABLE IF NOT EXISTS drafts (conversationId TEXT PRIMARY KEY, "
    "text TEXT NOT NULL DEFAULT '', replyToId TEXT, editingId TEXT, "
    "updatedAtMs INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS idx_outbox_conv ON outbox (conversationId, createdAtMs ASC)",
};

const std::array kStep3{
    "CREATE TABLE IF NOT EXISTS app_update_previous (platform TEXT PRIMARY KEY, "
    "version TEXT NOT NULL, buildNumber INTEGER NOT NULL, label TEXT NOT NULL, "
    "savedAtMs INTEGER NOT NULL)",
};

const std::array kStep4{
    "CREATE TABLE IF NOT EXISTS journal_profile (id INTEGER PRIMARY KEY CHECK (id = 1), "
    "phone TEXT NOT NULL DEFAULT '', address TEXT NOT NULL DEFAULT '', "
    "updatedAtMs INTEGER NOT NULL DEFAULT 0, dirty INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS journal_items (localId TEXT PRIMARY KEY, serverId TEXT, "
    "kind TEXT NOT NULL, title TEXT NOT NULL DEFAULT '', body TEXT NOT NULL DEFAULT '', "
    "checklistJson TEXT NOT NULL DEFAULT '[]', ticketCategory TEXT NOT NULL DEFAULT 'other', "
    "updatedAtMs INTEGER NOT NULL, deleted INTEGER NOT NULL DEFAULT 0, "
    "dirty INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS journal_attachments (localId TEXT PRIMARY KEY, serverId TEXT, "
    "itemLocalId TEXT NOT NULL, localPath TEXT NOT NULL, fileName TEXT NOT NULL, "
    "mimeType TEXT NOT NULL, updatedAtMs INTEGER NOT NULL, dirty INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS journal_sync_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS idx_journal_items_kind ON journal_items "
    "(kind, updatedAtMs DESC)",
    "CREATE INDEX IF NOT EXISTS idx_journal_attach_item ON journal_attachments (itemLocalId)",
};

// Step 5's one statement may meet a column that is already there.
const std::array kStep5{
    "ALTER TABLE journal_items ADD COLUMN ticketDateMs INTEGER",
};

const std::array kStep6{
    "CREATE TABLE IF NOT EXISTS kelvix_cache (key TEXT PRIMARY KEY, json TEXT NOT NULL, "
    "updatedAtMs INTEGER NOT NULL)",
};

template <std::size_t N>
void runStep(LocalDbConnection& db, const std::array<const char*, N>& statements) {
    for (const char* sql : statements) {
        db.run(QString::fromLatin1(sql));
    }
}

constexpr qint64 kDamagedCopyLifetimeMs = 7LL * 24 * 60 * 60 * 1000;

}  // namespace

bool LocalDbConnection::isDamage(int sqliteCode) {
    const int primary = sqliteCode & 0xff;
    return primary == kSqliteNotADb || primary == kSqliteCorrupt;
}

void LocalDbConnection::open() {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        throw LocalDbFailure(QStringLiteral("the QSQLITE driver is not available"));
    }
    removeDamagedCopiesOlderThan(kDamagedCopyLifetimeMs);
    QString damage;
    if (QFile::exists(markerPath())) {
        damage = QStringLiteral("a query of an earlier run found the file damaged");
    } else {
        try {
            openOnce();
            return;
        } catch (const LocalDbFailure& failure) {
            closeConnection();
            if (!isDamage(failure.sqliteCode)) {
                throw;
            }
            damage = QString::fromUtf8(failure.what());
        }
    }
    // A file SQLite cannot read would keep the store closed on every start.
    // Keep its bytes beside it and start a new file with what still reads.
    salvage(damage);
}

void LocalDbConnection::openOnce() {
    openFile();
    migrate();
    m_open = true;
}

void LocalDbConnection::openFile() {
    const QFileInfo info(m_path);
    if (!makePrivateFolder(info.absolutePath()) && !info.absoluteDir().exists()) {
        throw LocalDbFailure(
            QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));
    }
    // Made before SQLite opens it: its journals take the file's permissions.
    makePrivateFile(m_path, true);
    for (const char* side : {"-journal", "-wal", "-shm"}) {
        const QString sidePath = m_path + QLatin1String(side);
        if (QFileInfo::exists(sidePath)) makePrivateFile(sidePath);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(m_path);
    db.setConnectOptions(
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(0, m_options.busyTimeoutMs)));
    if (!db.open()) {
        const QSqlError error = db.lastError();
        throw LocalDbFailure(error.text(), error.nativeErrorCode().toInt());
    }
}

// Reads the stored version and runs the missing steps in one write
// transaction, so a second client on the same file waits instead of racing
// and a failed step leaves the file as it was.
void LocalDbConnection::migrate() {
    transaction([this] {
        QSqlQuery versionQuery = run(QStringLiteral("PRAGMA user_version"));
        const int version = versionQuery.next() ? versionQuery.value(0).toInt() : 0;
        versionQuery.finish();
        if (version >= LocalDb::kSchemaVersion) {
            // A newer client's file is used as it stands.
            return;
        }
        if (version < 1) {
            runStep(*this, kStep1);
        }
        if (version < 2) {
            runStep(*this, kStep2);
        }
        if (version < 3) {
            runStep(*this, kStep3);
        }
        if (version < 4) {
            runStep(*this, kStep4);
        }
        if (version < 5) {
            try {
                runStep(*this, kStep5);
            } catch (const LocalDbFailure&) {
                // The column exists already: the step counts as done.
            }
        }
        if (version < 6) {
            runStep(*this, kStep6);
        }
        run(QStringLiteral("PRAGMA user_version = %1").arg(LocalDb::kSchemaVersion));
    });
}

void LocalDbConnection::closeConnection() {
    m_open = false;
    if (!QSqlDatabase::contains(m_connectionName)) {
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString LocalDbConnection::moveAside() {
    const Clock& clock = m_options.clock ? *m_options.clock : Clock::system();
    const QString suffix = QStringLiteral(".damaged-%1").arg(clock.now().toMSecsSinceEpoch());
    const QString aside = m_path + suffix;
    if (!QFile::rename(m_path, aside)) {
        throw LocalDbFailure(QStringLiteral("cannot move the damaged file %1 aside").arg(m_path));
    }
    makePrivateFile(aside);
    // A journal left beside the damaged file belongs to it, not to the new one.
    for (const char* side : {"-journal", "-wal", "-shm"}) {
        const QString sidePath = m_path + QLatin1String(side);
        if (QFile::exists(sidePath)) {
            QFile::rename(sidePath, aside + QLatin1String(side));
            makePrivateFile(aside + QLatin1String(side));
        }
    }
    return aside;
}
