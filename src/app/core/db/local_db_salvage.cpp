// A damaged file: setting it aside and carrying every row that still reads
// into a new file.

#include "core/base/clock.h"
#include "core/db/local_db_connection.h"
#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>

#include <QScopeGuard>

#include <algorithm>
#include <limits>

namespace {

// Unsent messages and drafts exist nowhere else; they go first, so that
// nothing that fails later can cost them.
const QStringList kFirstTables = {QStringLiteral("outbox"), QStringLiteral("drafts")};

QString quoted(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

struct SchemaEntry {
    QString type;
    QString name;
    QString sql;
};

// One table of the damaged file, read in rowid order. A damaged page stops a
// scan; the rows behind it are found again by seeking past the damage.
class TableReader {
public:
    TableReader(QSqlDatabase source, const QString& table, const QStringList& columns)
        : m_source(std::move(source)) {
        QStringList list;
        for (const QString& column : columns) list << quoted(column);
        m_select = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid >= ? ORDER BY rowid")
                       .arg(list.join(QStringLiteral(", ")), quoted(table));
    }

    // Calls `row` with each readable row (rowid first); never throws.
    template <typename F>
    void forEachRow(F&& row) {
        // The client's tables only ever get rowids from SQLite, which starts at 1.
        qint64 start = 0;
        while (true) {
            std::optional<qint64> last;
            if (scan(start, row, last)) return;
            const qint64 failedAt = last ? *last + 1 : start;
            if (failedAt == std::numeric_limits<qint64>::max()) return;
            const std::optional<qint64> resume = firstReadableFrom(failedAt);
            if (!resume) return;
            start = *resume;
        }
    }

private:
    // True when the scan reached the end of the table.
    template <typename F>
    bool scan(qint64 start, F& row, std::optional<qint64>& last) {
        QSqlQuery query(m_source);
        query.setForwardOnly(true);
        if (!query.prepare(m_select)) return true;  // the table cannot be read at all
        query.addBindValue(start);
        if (!query.exec()) return false;
        while (query.next()) {
            const qint64 rowid = query.value(0).toLongLong();
            QVariantList values;
            for (int i = 1; i < query.record().count(); ++i) values << query.value(i);
            row(rowid, values);
            last = rowid;
        }
        return !query.lastError().isValid();
    }

    // Whether reading the rows from `start` gets past its first row (or finds
    // none left) without an error.
    bool readsFrom(qint64 start) {
        QSqlQuery query(m_source);
        query.setForwardOnly(true);
        if (!query.prepare(m_select + QStringLiteral(" LIMIT 1"))) return false;
        query.addBindValue(start);
        if (!query.exec()) return false;
        query.next();
        return !query.lastError().isValid();
    }

    // The smallest start after `failedAt` from which the table reads again:
    // steps that double until one reads, then a binary search back.
    std::optional<qint64> firstReadableFrom(qint64 failedAt) {
        qint64 low = failedAt;
        qint64 high = 0;
        for (qint64 step = 1;; step *= 2) {
            if (failedAt > std::numeric_limits<qint64>::max() - step) return std::nullopt;
            high = failedAt + step;
            if (readsFrom(high)) break;
            low = high;
            if (step > std::numeric_limits<qint64>::max() / 2) return std::nullopt;
        }
        while (high - low > 1) {
            const qint64 middle = low + (high - low) / 2;
            (readsFrom(middle) ? high : low) = middle;
        }
        return high;
    }

    QSqlDatabase m_source;
    QString m_select;
};

}  // namespace

void LocalDbConnection::noteFailure(const LocalDbFailure& failure) {
    if (!isDamage(failure.sqliteCode) || QFile::exists(markerPath())) return;
    if (makePrivateFile(markerPath(), true)) {
        logLocalDbFailure("query", QStringLiteral("the file is damaged; it is repaired at the "
                                                  "next start"));
    }
}

void LocalDbConnection::salvage(const QString& reason) {
    closeConnection();
    const QString aside = moveAside();
    QFile::remove(markerPath());
    QList<QPair<QString, int>> kept;
    try {
        openFile();
        kept = copyReadableRows(aside);
        migrate();
        m_open = true;
    } catch (const LocalDbFailure& failure) {
        // What the damaged file held made the new one fail: start empty.
        closeConnection();
        QFile::remove(m_path);
        kept.clear();
        logLocalDbFailure("salvage", QString::fromUtf8(failure.what()));
        try {
            openOnce();
        } catch (...) {
            closeConnection();
            throw;
        }
    }
    QStringList counts;
    for (const auto& [table, rows] : kept) counts << QStringLiteral("%1 %2").arg(table).arg(rows);
    logLocalDbFailure("init", QStringLiteral("%1; the damaged file was moved to %2; rows kept: %3")
                                  .arg(reason, aside,
                                       counts.isEmpty() ? QStringLiteral("none")
                                                        : counts.join(QStringLiteral(", "))));
}

QList<QPair<QString, int>> LocalDbConnection::copyReadableRows(const QString& from) {
    const QString sourceName = m_connectionName + QStringLiteral("_damaged");
    QList<QPair<QString, int>> kept;
    const auto removeSource = qScopeGuard([&sourceName] {
        QSqlDatabase::database(sourceName, false).close();
        QSqlDatabase::removeDatabase(sourceName);
    });
    {
        QSqlDatabase source = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), sourceName);
        source.setDatabaseName(from);
        source.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (!source.open()) return kept;
        {
            // Without these SQLite refuses a file shorter than its header says
            // (a truncated file) before reading a single row of it; and the
            // damaged copy is only read.
            QSqlQuery pragma(source);
            pragma.exec(QStringLiteral("PRAGMA writable_schema = ON"));
            pragma.exec(QStringLiteral("PRAGMA query_only = ON"));
        }

        // The damaged file's own schema, whatever version wrote it, so that a
        // table or column this build does not know is carried too.
        QList<SchemaEntry> schema;
        int version = 0;
        {
            QSqlQuery query(source);
            query.setForwardOnly(true);
            if (query.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                          "WHERE sql IS NOT NULL ORDER BY rowid"))) {
                while (query.next()) {
                    schema.append({query.value(0).toString(), query.value(1).toString(),
                                   query.value(2).toString()});
                }
            }
            if (query.lastError().isValid()) schema.clear();
            QSqlQuery pragma(source);
            if (pragma.exec(QStringLiteral("PRAGMA user_version")) && pragma.next()) {
                version = pragma.value(0).toInt();
            }
        }
        QList<SchemaEntry> tables;
        for (const SchemaEntry& entry : schema) {
            if (entry.type == QLatin1String("table") &&
                !entry.name.startsWith(QLatin1String("sqlite_")) &&
                entry.sql.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive)) {
                tables.append(entry);
            }
        }
        std::stable_sort(tables.begin(), tables.end(),
                         [](const SchemaEntry& a, const SchemaEntry& b) {
                             const auto rank = [](const SchemaEntry& t) {
                                 const qsizetype i = kFirstTables.indexOf(t.name);
                                 return i < 0 ? kFirstTables.size() : i;
                             };
                             return rank(a) < rank(b);
                         });
        if (tables.isEmpty()) return kept;

        transaction([&] {
            for (const SchemaEntry& table : tables) run(table.sql);
            for (const SchemaEntry& table : tables) {
                QStringList columns;
                QSqlQuery info(source);
                if (info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table.name)))) {
                    while (info.next()) columns << info.value(1).toString();
                }
                int rows = 0;
                if (!columns.isEmpty()) {
                    QStringList names{QStringLiteral("rowid")};
                    for (const QString& column : columns) names << quoted(column);
                    QSqlQuery insert =
                        prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                                    .arg(quoted(table.name), names.join(QStringLiteral(", ")),
                                         QStringList(names.size(), QStringLiteral("?"))
                                             .join(QStringLiteral(", "))));
                    TableReader(source, table.name, columns)
                        .forEachRow([&](qint64 rowid, const QVariantList& values) {
                            insert.bindValue(0, rowid);
                            for (int i = 0; i < values.size(); ++i) {
                                insert.bindValue(i + 1, values[i]);
                            }
                            try {
                                exec(insert);
                                rows += insert.numRowsAffected() > 0 ? 1 : 0;
                            } catch (const LocalDbFailure&) {
                                // A row the new file refuses is lost alone.
                            }
                        });
                }
                kept.append({table.name, rows});
            }
            // Indexes last: building them once is quicker than keeping them
            // up to date row by row. One that no longer fits the rows is
            // left out rather than losing them.
            for (const SchemaEntry& entry : schema) {
                if (entry.type != QLatin1String("index")) continue;
                QSqlQuery index(database());
                index.exec(entry.sql);
            }
            run(QStringLiteral("PRAGMA user_version = %1").arg(version));
        });
    }
    return kept;
}

void LocalDbConnection::removeDamagedCopiesOlderThan(qint64 ageMs) {
    const QFileInfo info(m_path);
    const QString prefix = info.fileName() + QStringLiteral(".damaged-");
    const Clock& clock = m_options.clock ? *m_options.clock : Clock::system();
    const qint64 now = clock.now().toMSecsSinceEpoch();
    const QFileInfoList copies =
        info.absoluteDir().entryInfoList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& copy : copies) {
        // "<name>.damaged-<ms>" and its "-journal", "-wal" and "-shm".
        const QString rest = copy.fileName().mid(prefix.size());
        qsizetype digits = 0;
        while (digits < rest.size() && rest.at(digits).isDigit()) ++digits;
        bool ok = false;
        const qint64 madeAtMs = rest.left(digits).toLongLong(&ok);
        if (!ok) continue;
        if (ageMs < 0 || now - madeAtMs > ageMs) QFile::remove(copy.absoluteFilePath());
    }
}
