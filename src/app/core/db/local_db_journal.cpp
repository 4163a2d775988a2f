// Journal tables, update bookkeeping and the pet-health response cache.

#include "core/db/local_db_connection.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QMetaType>

namespace {

// Reads and writes the journal tables, the release saved before an update and the cached
// pet-health answers. The methods hand submit a lambda that runs on the database thread with
// copies of what it needs, and where a row carries the current time the clock is read before that.
// Journal items and attachments share readRows and insertOrReplace, which turn column maps into
// row records and back, while the other tables spell out their columns in place. An exception in a
// lambda ends as the empty result, and operations marked Report::Silent log nothing, so there a
// failure looks like no data.
const QString kItemColumns = QStringLiteral(
    "SELECT localId, serverId, kind, title, body, checklistJson, ticketCategory, ticketDateMs, "
    "updatedAtMs, deleted, dirty FROM journal_items");
// Both select texts stop before WHERE, so each caller appends its own clause and has to begin it
// with a space.
const QString kAttachmentColumns = QStringLiteral(
    "SELECT localId, serverId, itemLocalId, localPath, fileName, mimeType, updatedAtMs, dirty "
    "FROM journal_attachments");

// Rows a conversion refuses are left out, so one damaged row does not hide
// the whole journal; the line names how many were skipped.
template <typename Row>
QList<Row> readRows(QSqlQuery& query, const char* operation, bool report) {
    QList<Row> rows;
    int refused = 0;
    QString lastError;
    // Only a refused conversion is caught inside the loop. A failed read throws from next() and
    // leaves this function, so the rows gathered so far are dropped and the whole operation
    // returns its empty list.
    while (LocalDbConnection::next(query)) {
        try {
            rows.append(Row::fromMap(LocalDbConnection::rowMap(query)));
        } catch (const JournalRowError& e) {
            ++refused;
            lastError = QString::fromUtf8(e.what());
        }
    }
    if (refused > 0 && report) {
        // With 10 rows of which 2 are refused, the caller gets 8 and the log one line beginning
        // "skipped 2 rows". Only the last refusal's text is kept. It is filled in after the count,
        // so percent signs in it are not taken for a place marker.
        logLocalDbFailure(operation,
                          QStringLiteral("skipped %1 rows: %2").arg(refused).arg(lastError));
    }
    return rows;
}

// Builds the statement from the map itself: one loop fills names, marks and values, so the nth
// mark always belongs to the nth column. A map with body and dirty gives "(body, dirty) VALUES (?,
// ?)". REPLACE removes the old row before inserting, so a column absent from the map falls back to
// its default instead of keeping its old value.
void insertOrReplace(LocalDbConnection& db, const QString& table, const QVariantMap& columns) {
    // Column names come from the row records, never from outside input.
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    db.run(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
               .arg(table, names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
           values);
}

// SQLite ties a type to each value rather than strictly to the column, so what was read has to be
// checked itself.
bool isTextColumn(const QVariant& v) {
    return !v.isNull() && v.typeId() == QMetaType::QString;
}

bool isIntegerColumn(const QVariant& v) {
    return !v.isNull() && (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int);
}

// Any JSON value, scalars included, is stored as its JSON text.
QString encodeJsonValue(const QJsonValue& value) {
    // The value is wrapped in an array because a QJsonDocument holds only an array or an object at
    // its top. The number 12 becomes "[12]", and cutting the first and last byte leaves "12".
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QJsonValue decodeJsonValue(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    // The size check catches text that parses only thanks to the added brackets: an empty text
    // becomes "[]" with no element, and "1,2" becomes "[1,2]" with two. Both are refused.
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1) {
        throw LocalDbFailure(QStringLiteral("stored JSON is unreadable"));
    }
    return doc.array().at(0);
}

}  // namespace

// ---- journal ----

QCoro::Task<std::optional<JournalProfileRow>> LocalDb::loadJournalProfile() {
    return awaitLocalDb(submit<std::optional<JournalProfileRow>>(
        "loadJournalProfile", Report::Logged, std::nullopt,
        [](LocalDbConnection& db) -> std::optional<JournalProfileRow> {
            QSqlQuery query = db.run(QStringLiteral(
                "SELECT phone, address, updatedAtMs, dirty FROM journal_profile WHERE id = 1 "
                "LIMIT 1"));
            // When no profile was saved yet, the default row is returned, not nothing. Nothing
            // therefore means that the database was closed or the read failed.
            JournalProfileRow row;
            if (LocalDbConnection::next(query)) {
                row.phone = query.value(0).isNull() ? QString() : query.value(0).toString();
                row.address = query.value(1).isNull() ? QString() : query.value(1).toString();
                row.updatedAtMs = journalIntFromColumn(query.value(2));
                row.dirty = journalFlagFromColumn(query.value(3));
            }
            return row;
        }));
}

QCoro::Task<bool> LocalDb::saveJournalProfile(JournalProfileRow row) {
    return awaitLocalDb(
        submit<bool>("saveJournalProfile", Report::Logged, false, [row](LocalDbConnection& db) {
            // The table is used as a single row: id is fixed at 1, the same id loadJournalProfile
            // asks for. A null QString would bind as NULL, so it is written as empty text.
            db.run(QStringLiteral("INSERT OR REPLACE INTO journal_profile "
                                  "(id, phone, address, updatedAtMs, dirty) "
                                  "VALUES (1, ?, ?, ?, ?)"),
                   {row.phone.isNull() ? QStringLiteral("") : row.phone,
                    row.address.isNull() ? QStringLiteral("") : row.address, row.updatedAtMs,
                    row.dirty ? 1 : 0});
            return true;
        }));
}

QCoro::Task<QList<JournalItemRow>> LocalDb::loadJournalItems() {
    return awaitLocalDb(submit<QList<JournalItemRow>>(
        "loadJournalItems", Report::Logged, {}, [](LocalDbConnection& db) {
            // Items marked deleted stay in the table and are hidden only by this query.
            // loadJournalItem and loadDirtyJournalItems still return them.
            QSqlQuery query = db.run(
                kItemColumns + QStringLiteral(" WHERE deleted = 0 ORDER BY updatedAtMs DESC"));
            return readRows<JournalItemRow>(query, "loadJournalItems", true);
        }));
}

QCoro::Task<std::optional<JournalItemRow>> LocalDb::loadJournalItem(QString localId) {
    return awaitLocalDb(submit<std::optional<JournalItemRow>>(
        "loadJournalItem", Report::Silent, std::nullopt,
        [localId](LocalDbConnection& db) -> std::optional<JournalItemRow> {
            QSqlQuery query =
                db.run(kItemColumns + QStringLiteral(" WHERE localId = ? LIMIT 1"), {localId});
            // Nothing is also the answer when fromMap refuses the row or the query fails, and this
            // operation is silent, so a caller cannot tell a missing item from an unreadable one.
            if (!LocalDbConnection::next(query)) {
                return std::nullopt;
            }
            return JournalItemRow::fromMap(LocalDbConnection::rowMap(query));
        }));
}

QCoro::Task<bool> LocalDb::saveJournalItem(JournalItemRow row) {
    return awaitLocalDb(
        submit<bool>("saveJournalItem", Report::Logged, false, [row](LocalDbConnection& db) {
            // The stored row is replaced as a whole, so the caller passes the full record with its
            // flags set, not just the fields that changed.
            insertOrReplace(db, QStringLiteral("journal_items"), row.toMap());
            return true;
        }));
}

QCoro::Task<QList<JournalItemRow>> LocalDb::loadDirtyJournalItems() {
    return awaitLocalDb(submit<QList<JournalItemRow>>(
        "loadDirtyJournalItems", Report::Silent, {}, [](LocalDbConnection& db) {
            // There is no filter on deleted, so an item that was deleted and is still dirty is
            // returned too. Sorting by rowid follows insertion, and since saving replaces the row,
            // an item saved again can move to the end.
            QSqlQuery query =
                db.run(kItemColumns + QStringLiteral(" WHERE dirty = 1 ORDER BY rowid"));
            // The false keeps refused rows out of the log, in line with Report::Silent above.
            return readRows<JournalItemRow>(query, "loadDirtyJournalItems", false);
        }));
}

QCoro::Task<QList<JournalAttachmentRow>> LocalDb::loadAllJournalAttachments() {
    return awaitLocalDb(submit<QList<JournalAttachmentRow>>(
        "loadAllJournalAttachments", Report::Silent, {}, [](LocalDbConnection& db) {
            // Takes attachments of all items, dirty or not, without checking that the item they
            // name still exists.
            QSqlQuery query =
                db.run(kAttachmentColumns + QStringLiteral(" ORDER BY updatedAtMs DESC"));
            return readRows<JournalAttachmentRow>(query, "loadAllJournalAttachments", false);
        }));
}

QCoro::Task<QList<JournalAttachmentRow>> LocalDb::loadJournalAttachments(QString itemLocalId) {
    return awaitLocalDb(submit<QList<JournalAttachmentRow>>(
        "loadJournalAttachments", Report::Silent, {}, [itemLocalId](LocalDbConnection& db) {
            QSqlQuery query =
                db.run(kAttachmentColumns +
                           QStringLiteral(" WHERE itemLocalId = ? ORDER BY updatedAtMs DESC"),
                       {itemLocalId});
            return readRows<JournalAttachmentRow>(query, "loadJournalAttachments", false);
        }));
}

QCoro::Task<QList<JournalAttachmentRow>> LocalDb::loadDirtyJournalAttachments() {
    return awaitLocalDb(submit<QList<JournalAttachmentRow>>(
        "loadDirtyJournalAttachments", Report::Silent, {}, [](LocalDbConnection& db) {
            QSqlQuery query =
                db.run(kAttachmentColumns + QStringLiteral(" WHERE dirty = 1 ORDER BY rowid"));
            return readRows<JournalAttachmentRow>(query, "loadDirtyJournalAttachments", false);
        }));
}

QCoro::Task<bool> LocalDb::saveJournalAttachment(JournalAttachmentRow row) {
    return awaitLocalDb(
        submit<bool>("saveJournalAttachment", Report::Logged, false, [row](LocalDbConnection& db) {
            insertOrReplace(db, QStringLiteral("journal_attachments"), row.toMap());
            return true;
        }));
}

QCoro::Task<std::optional<QString>> LocalDb::journalSyncMeta(QString key) {
    return awaitLocalDb(submit<std::optional<QString>>(
        "journalSyncMeta", Report::Silent, std::nullopt,
        [key](LocalDbConnection& db) -> std::optional<QString> {
            QSqlQuery query = db.run(
                QStringLiteral("SELECT value FROM journal_sync_meta WHERE key = ? LIMIT 1"), {key});
            // A key that was never set gives nothing, and so does a failed read, without a log
            // line.
            if (!LocalDbConnection::next(query)) {
                return std::nullopt;
            }
            return LocalDbConnection::optionalText(query.value(0));
        }));
}

QCoro::Task<bool> LocalDb::setJournalSyncMeta(QString key, QString value) {
    return awaitLocalDb(submit<bool>(
        "setJournalSyncMeta", Report::Logged, false, [key, value](LocalDbConnection& db) {
            // A null value is stored as empty text, because Qt would bind it as NULL.
            db.run(QStringLiteral(
                       "INSERT OR REPLACE INTO journal_sync_meta (key, value) VALUES (?, ?)"),
                   {key, value.isNull() ? QStringLiteral("") : value});
            return true;
        }));
}

// ---- update bookkeeping ----

QCoro::Task<std::optional<QJsonObject>> LocalDb::loadPreUpdateRelease(QString platform) {
    return awaitLocalDb(submit<std::optional<QJsonObject>>(
        "loadPreUpdateRelease", Report::Logged, std::nullopt,
        [platform](LocalDbConnection& db) -> std::optional<QJsonObject> {
            QSqlQuery query = db.run(QStringLiteral("SELECT platform, version, buildNumber, label, "
                                                    "savedAtMs FROM app_update_previous "
                                                    "WHERE platform = ? LIMIT 1"),
                                     {platform});
            if (!LocalDbConnection::next(query)) {
                return std::nullopt;
            }
            const QVariantMap row = LocalDbConnection::rowMap(query);
            // A wrongly typed column fails the whole load: the throw is logged with the column's
            // name and the caller gets nothing, so a record is never built from a half-usable row.
            for (const char* key : {"platform", "version", "label"}) {
                if (!isTextColumn(row.value(QLatin1String(key)))) {
                    throw LocalDbFailure(QStringLiteral("%1 is not text").arg(QLatin1String(key)));
                }
            }
            for (const char* key : {"buildNumber", "savedAtMs"}) {
                if (!isIntegerColumn(row.value(QLatin1String(key)))) {
                    throw LocalDbFailure(
                        QStringLiteral("%1 is not an integer").arg(QLatin1String(key)));
                }
            }
            return QJsonObject::fromVariantMap(row);
        }));
}

QCoro::Task<bool> LocalDb::savePreUpdateRelease(qint64 buildNumber, QString label,
                                                QString platform) {
    // Read before submit, so the row carries the time of the call, not the later moment at which
    // the database thread reaches the work.
    const qint64 now = nowMs();
    return awaitLocalDb(
        submit<bool>("savePreUpdateRelease", Report::Logged, false,
                     [buildNumber, label, platform, now](LocalDbConnection& db) {
                         // The version is not an argument: it comes from the options the
                         // connection was made with, while build number and label come from the
                         // caller.
                         db.run(QStringLiteral("INSERT OR REPLACE INTO app_update_previous "
                                               "(platform, version, buildNumber, label, savedAtMs) "
                                               "VALUES (?, ?, ?, ?, ?)"),
                                {platform, db.options().appVersion, buildNumber, label, now});
                         return true;
                     }));
}

// ---- pet-health cache ----

QCoro::Task<std::optional<KelvixCacheEntry>> LocalDb::loadKelvixCache(QString key) {
    return awaitLocalDb(submit<std::optional<KelvixCacheEntry>>(
        "loadKelvixCache", Report::Logged, std::nullopt,
        [key](LocalDbConnection& db) -> std::optional<KelvixCacheEntry> {
            QSqlQuery query = db.run(
                QStringLiteral("SELECT json, updatedAtMs FROM kelvix_cache WHERE key = ? LIMIT 1"),
                {key});
            if (!LocalDbConnection::next(query)) {
                return std::nullopt;
            }
            // Unreadable JSON throws here, so it is logged and the caller sees the same nothing as
            // for a key not in the cache. The row stays until it is saved again or the table is
            // emptied.
            return KelvixCacheEntry{decodeJsonValue(query.value(0).toString()),
                                    query.value(1).toLongLong()};
        }));
}

QCoro::Task<bool> LocalDb::saveKelvixCache(QString key, QJsonValue value) {
    // The entry's age counts from this call, even if the write waits behind other work on the
    // database thread.
    const qint64 now = nowMs();
    return awaitLocalDb(submit<bool>(
        "saveKelvixCache", Report::Logged, false, [key, value, now](LocalDbConnection& db) {
            db.run(QStringLiteral("INSERT OR REPLACE INTO kelvix_cache (key, json, updatedAtMs) "
                                  "VALUES (?, ?, ?)"),
                   {key, encodeJsonValue(value), now});
            return true;
        }));
}

QCoro::Task<bool> LocalDb::clearKelvixCache() {
    return awaitLocalDb(
        submit<bool>("clearKelvixCache", Report::Logged, false, [](LocalDbConnection& db) {
            // Needed as an operation of its own because clear() leaves this table alone.
            db.run(QStringLiteral("DELETE FROM kelvix_cache"));
            return true;
        }));
}
