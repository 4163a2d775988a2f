// Messages, snapshots, outbox, drafts and maintenance.

#include "core/db/local_db_connection.h"
#include "models/json/json_text.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <type_traits>

namespace {

// Stores messages, list snapshots, queued messages and drafts as rows, mostly as JSON text beside
// the columns used for searching and sorting, and reads them back. The public methods hand submit
// a lambda that works on the database thread, where a thrown exception turns into the operation's
// empty result. Bad input to a write throws, while unreadable message and outbox rows are skipped
// on reading so that the rest still arrives. Message lists, queuing, purging and clearing each run
// in one transaction. The outbox_anchor table is made on demand, so ensureOutboxAnchors has to run
// before any statement that names it.
QString jsonText(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString jsonText(const QJsonArray& array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Throws instead of returning a null document, so loadSnapshot ends as nothing with the parser's
// reason in the log.
QJsonDocument parseJson(const QString& text) {
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        throw LocalDbFailure(
            QStringLiteral("stored JSON is unreadable: %1").arg(error.errorString()));
    }
    return doc;
}

// ISO-8601 creation time to epoch milliseconds; throws when missing or bad.
qint64 createdAtMs(const QJsonObject& message) {
    const QJsonValue value = message.value(QLatin1String("createdAt"));
    // A missing key gives an undefined value, which is no string either, so missing and wrongly
    // typed both end here.
    if (!value.isString()) {
        throw LocalDbFailure(QStringLiteral("a message has no createdAt text"));
    }
    // The text's own offset decides the instant: "1970-01-01T00:00:01.500Z" gives 1500. Qt reads a
    // text without an offset as local time.
    QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!time.isValid()) {
        throw LocalDbFailure(QStringLiteral("a message has an unreadable createdAt"));
    }
    return time.toMSecsSinceEpoch();
}

QString requiredText(const QJsonObject& message, const char* key) {
    const QJsonValue value = message.value(QLatin1String(key));
    // Empty text is refused like a missing one, so no message is stored under an empty id.
    // hasMessageId relies on this when it answers false for an empty id without a query.
    if (!value.isString() || value.toString().isEmpty()) {
        throw LocalDbFailure(QStringLiteral("a message has no %1 text").arg(QLatin1String(key)));
    }
    return value.toString();
}

// Applies the same rule as the QJsonObject form, so rows written through either one can be found
// by the same id and conversation.
QString requiredText(const JsonNode& message, const char* key) {
    const JsonNode* value = message.find(QString::fromLatin1(key));
    if (!value || !value->isString() || value->toString().isEmpty()) {
        throw LocalDbFailure(QStringLiteral("a message has no %1 text").arg(QLatin1String(key)));
    }
    return value->toString();
}

// Reads the time with the same Qt format as the other form. Both write to one table, and pages
// sort by this number, so the two must agree to the millisecond.
qint64 createdAtMs(const JsonNode& message) {
    const JsonNode* value = message.find(u"createdAt");
    if (!value || !value->isString()) {
        throw LocalDbFailure(QStringLiteral("a message has no createdAt text"));
    }
    const QDateTime time = QDateTime::fromString(value->toString(), Qt::ISODateWithMs);
    if (!time.isValid()) {
        throw LocalDbFailure(QStringLiteral("a message has an unreadable createdAt"));
    }
    return time.toMSecsSinceEpoch();
}

// A stored row read by the strict reader; nullopt when it is no JSON object.
std::optional<JsonNode> strictObject(const QString& text) {
    try {
        // Only RecordParseError is turned into a skipped row. Any other exception leaves the
        // function and fails the whole load.
        JsonNode node = parseJsonText(text.toUtf8());
        // Valid JSON that is an array or a plain value falls through to the nullopt below, just
        // like broken text.
        if (node.isObject()) return node;
    } catch (const RecordParseError&) {
    }
    return std::nullopt;
}

// The rows of a page that parse, in order; the others are skipped and counted
// once in the log.
template <class Parse>
auto readMessagePage(QSqlQuery& query, Parse parse) {
    // The parser returns an optional, and the type inside it becomes the list's element type:
    // strictObject yields a list of JsonNode, the parser in loadMessages a list of QJsonObject.
    QList<typename std::invoke_result_t<Parse, const QString&>::value_type> result;
    int unreadable = 0;
    while (LocalDbConnection::next(query)) {
        auto row = parse(query.value(0).toString());
        if (!row) {
            // Skipped rows are not replaced by older ones. With a limit of 50 and 2 unreadable
            // rows the page holds 48, so a short page does not prove that the conversation has no
            // older messages.
            ++unreadable;
            continue;
        }
        result.append(std::move(*row));
    }
    if (unreadable > 0) {
        logLocalDbFailure("loadMessages",
                          QStringLiteral("skipped %1 unreadable rows").arg(unreadable));
    }
    return result;
}

// The form both kinds of message are brought to before writing. json is the whole message; the
// other three fields repeat parts of it as columns so that SQL can search and sort by them.
struct MessageRow {
    QString id;
    QString conversationId;
    qint64 createdAtMs;
    QString json;
};

// One transaction for the whole list.
void writeMessageRows(LocalDbConnection& db, const std::vector<MessageRow>& rows) {
    // SQLite refuses a BEGIN inside an open transaction, so this must not be called from within
    // another one. An empty list just begins and commits.
    db.transaction([&] {
        // Prepared once and bound again for each row, which saves parsing the same SQL for every
        // message.
        QSqlQuery insert =
            db.prepare(QStringLiteral("INSERT OR REPLACE INTO messages "
                                      "(id, conversationId, createdAtMs, json) "
                                      "VALUES (?, ?, ?, ?)"));
        for (const MessageRow& row : rows) {
            insert.bindValue(0, row.id);
            insert.bindValue(1, row.conversationId);
            insert.bindValue(2, row.createdAtMs);
            insert.bindValue(3, row.json);
            // A failed row throws, and the transaction then rolls back the rows written before it.
            LocalDbConnection::exec(insert);
        }
    });
}

// A page of a conversation's stored rows, newest first. The id breaks ties
// between messages of the same millisecond so that pages are stable.
QSqlQuery selectMessagePage(LocalDbConnection& db, const QString& conversationId, int limit,
                            std::optional<qint64> beforeMs,
                            const std::optional<QString>& beforeId) {
    QString sql = QStringLiteral("SELECT json FROM messages WHERE conversationId = ?");
    QVariantList values{conversationId};
    // Both conditions must mirror the sort order below. With beforeMs 1000 and beforeId "m5", the
    // rows (1000, "m4") and (999, "m9") are in the page, while (1000, "m5") and (1000, "m7") are
    // not. The time is bound twice because it has two marks. A beforeId without beforeMs is
    // ignored and gives the newest page.
    if (beforeMs && beforeId) {
        sql += QStringLiteral(" AND (createdAtMs < ? OR (createdAtMs = ? AND id < ?))");
        values << *beforeMs << *beforeMs << *beforeId;
    } else if (beforeMs) {
        // Without an id the other rows of that same millisecond are left out, whether or not the
        // caller has seen them.
        sql += QStringLiteral(" AND createdAtMs < ?");
        values << *beforeMs;
    }
    sql += QStringLiteral(" ORDER BY createdAtMs DESC, id DESC LIMIT ?");
    // SQLite takes a negative limit as no limit at all, and 0 gives an empty page.
    values << limit;
    return db.run(sql, values);
}

// Treats an absent id and an empty one alike. Nothing is trimmed, so an id made of a space is not
// blank.
bool isBlank(const std::optional<QString>& id) {
    return !id || id->isEmpty();
}

}  // namespace

// Created on first use rather than by a schema step: older files gain it
// without a version change, and older clients never read it.
void ensureOutboxAnchors(LocalDbConnection& db) {
    // Does nothing once the table exists, so operations can call it each time. Both columns are
    // NOT NULL, which lets loadOutbox read a NULL afterId as "no anchor row".
    db.run(
        QStringLiteral("CREATE TABLE IF NOT EXISTS outbox_anchor (id TEXT PRIMARY KEY, "
                       "afterId TEXT NOT NULL, afterAtMs INTEGER NOT NULL)"));
}

// ---- messages ----

QCoro::Task<bool> LocalDb::upsertMessages(QList<QJsonObject> messages) {
    // Answers true without going to the database thread, so an empty list succeeds even while the
    // database is closed.
    if (messages.isEmpty()) {
        return awaitLocalDb(QtFuture::makeReadyFuture(true));
    }
    return awaitLocalDb(
        submit<bool>("upsertMessages", Report::Logged, false, [messages](LocalDbConnection& db) {
            // Every map is checked before anything is written, so one bad map
            // stores none of the list.
            std::vector<MessageRow> rows;
            rows.reserve(messages.size());
            for (const QJsonObject& message : messages) {
                rows.push_back({requiredText(message, "id"),
                                requiredText(message, "conversationId"), createdAtMs(message),
                                jsonText(message)});
            }
            writeMessageRows(db, rows);
            return true;
        }));
}

QCoro::Task<QList<QJsonObject>> LocalDb::loadMessages(QString conversationId, int limit,
                                                      std::optional<qint64> beforeMs,
                                                      std::optional<QString> beforeId) {
    return awaitLocalDb(submit<QList<QJsonObject>>(
        "loadMessages", Report::Logged, {},
        [conversationId, limit, beforeMs, beforeId](LocalDbConnection& db) {
            // The page query is shared with loadMessageNodes, so both forms cut a conversation at
            // the same places.
            QSqlQuery query = selectMessagePage(db, conversationId, limit, beforeMs, beforeId);
            return readMessagePage(query, [](const QString& text) -> std::optional<QJsonObject> {
                // Returns nullopt for a bad row instead of using parseJson, whose exception would
                // cost the caller the entire page.
                QJsonParseError error{};
                const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
                if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
                return doc.object();
            });
        }));
}

QCoro::Task<bool> LocalDb::upsertMessageNodes(QList<JsonNode> messages) {
    if (messages.isEmpty()) {
        return awaitLocalDb(QtFuture::makeReadyFuture(true));
    }
    return awaitLocalDb(
        submit<bool>("upsertMessages", Report::Logged, false, [messages](LocalDbConnection& db) {
            std::vector<MessageRow> rows;
            rows.reserve(messages.size());
            for (const JsonNode& message : messages) {
                // A row the page could not read (null) has nothing to keep.
                if (message.isNull()) continue;
                // Unlike a null entry, which is passed over, any other non-object fails the call.
                // Since rows are only collected in this loop, nothing has been written by then.
                if (!message.isObject())
                    throw LocalDbFailure(QStringLiteral("a message is no map"));
                rows.push_back({requiredText(message, "id"),
                                requiredText(message, "conversationId"), createdAtMs(message),
                                QString::fromUtf8(toJsonText(message))});
            }
            // A list holding only nulls arrives here empty and still reports true.
            writeMessageRows(db, rows);
            return true;
        }));
}

QCoro::Task<QList<JsonNode>> LocalDb::loadMessageNodes(QString conversationId, int limit,
                                                       std::optional<qint64> beforeMs,
                                                       std::optional<QString> beforeId) {
    return awaitLocalDb(submit<QList<JsonNode>>(
        "loadMessages", Report::Logged, {},
        [conversationId, limit, beforeMs, beforeId](LocalDbConnection& db) {
            QSqlQuery query = selectMessagePage(db, conversationId, limit, beforeMs, beforeId);
            return readMessagePage(query, strictObject);
        }));
}

QCoro::Task<bool> LocalDb::hasMessageId(QString id) {
    // requiredText keeps empty ids out of the table, so the answer is known without a query.
    if (id.isEmpty()) {
        return awaitLocalDb(QtFuture::makeReadyFuture(false));
    }
    return awaitLocalDb(
        submit<bool>("hasMessageId", Report::Logged, false, [id](LocalDbConnection& db) {
            QSqlQuery query =
                db.run(QStringLiteral("SELECT id FROM messages WHERE id = ? LIMIT 1"), {id});
            // False also comes back when the query fails or the database is closed, so it does not
            // prove that the message is absent.
            return LocalDbConnection::next(query);
        }));
}

QCoro::Task<bool> LocalDb::deleteMessage(QString id) {
    return awaitLocalDb(
        submit<bool>("deleteMessage", Report::Logged, false, [id](LocalDbConnection& db) {
            // True means the statement ran. An id that is not stored deletes nothing and still
            // reports true.
            db.run(QStringLiteral("DELETE FROM messages WHERE id = ?"), {id});
            return true;
        }));
}

QCoro::Task<bool> LocalDb::purgeConversation(QString conversationId) {
    return awaitLocalDb(submit<bool>(
        "purgeConversation", Report::Logged, false, [conversationId](LocalDbConnection& db) {
            // One transaction: a conversation is never left half purged.
            ensureOutboxAnchors(db);
            db.transaction([&] {
                db.run(QStringLiteral("DELETE FROM messages WHERE conversationId = ?"),
                       {conversationId});
                // This has to come before the outbox delete: anchors carry no conversation id and
                // are found through the outbox rows. The other way round the inner select would
                // find nothing and the anchors would stay behind.
                db.run(QStringLiteral("DELETE FROM outbox_anchor WHERE id IN "
                                      "(SELECT id FROM outbox WHERE conversationId = ?)"),
                       {conversationId});
                db.run(QStringLiteral("DELETE FROM outbox WHERE conversationId = ?"),
                       {conversationId});
                db.run(QStringLiteral("DELETE FROM drafts WHERE conversationId = ?"),
                       {conversationId});
            });
            return true;
        }));
}

// ---- snapshots ----

QCoro::Task<bool> LocalDb::saveSnapshot(QString key, QJsonArray list) {
    return awaitLocalDb(
        submit<bool>("saveSnapshot", Report::Logged, false, [key, list](LocalDbConnection& db) {
            // The list is replaced as a whole under its key; nothing is merged with what was
            // stored before.
            db.run(QStringLiteral("INSERT OR REPLACE INTO snapshots (key, json) VALUES (?, ?)"),
                   {key, jsonText(list)});
            return true;
        }));
}

QCoro::Task<std::optional<QJsonArray>> LocalDb::loadSnapshot(QString key) {
    return awaitLocalDb(submit<std::optional<QJsonArray>>(
        "loadSnapshot", Report::Logged, std::nullopt,
        [key](LocalDbConnection& db) -> std::optional<QJsonArray> {
            QSqlQuery query =
                db.run(QStringLiteral("SELECT json FROM snapshots WHERE key = ? LIMIT 1"), {key});
            // Nothing means the key has no row. A saved empty list is stored as "[]", passes the
            // checks below and comes back as an empty list, so the two can be told apart.
            if (!LocalDbConnection::next(query)) {
                return std::nullopt;
            }
            const QJsonDocument doc = parseJson(query.value(0).toString());
            if (!doc.isArray()) {
                throw LocalDbFailure(QStringLiteral("snapshot %1 is not a list").arg(key));
            }
            const QJsonArray list = doc.array();
            // A snapshot is all or nothing, unlike a page of messages: one entry that is not an
            // object makes the whole load fail and return nothing.
            for (const QJsonValue& entry : list) {
                if (!entry.isObject()) {
                    throw LocalDbFailure(QStringLiteral("snapshot %1 holds a non-object").arg(key));
                }
            }
            return list;
        }));
}

QCoro::Task<bool> LocalDb::saveSnapshotNode(QString key, JsonNode list) {
    return awaitLocalDb(
        submit<bool>("saveSnapshot", Report::Logged, false, [key, list](LocalDbConnection& db) {
            // Only the outer shape is checked when saving; the entries are checked when the
            // snapshot is loaded.
            if (!list.isArray()) throw LocalDbFailure(QStringLiteral("a snapshot is no list"));
            // Same table and key as saveSnapshot, so the two forms overwrite each other's list and
            // either loader can read it.
            db.run(QStringLiteral("INSERT OR REPLACE INTO snapshots (key, json) VALUES (?, ?)"),
                   {key, QString::fromUtf8(toJsonText(list))});
            return true;
        }));
}

QCoro::Task<std::optional<JsonNode>> LocalDb::loadSnapshotNode(QString key) {
    return awaitLocalDb(submit<std::optional<JsonNode>>(
        "loadSnapshot", Report::Logged, std::nullopt,
        [key](LocalDbConnection& db) -> std::optional<JsonNode> {
            QSqlQuery query =
                db.run(QStringLiteral("SELECT json FROM snapshots WHERE key = ? LIMIT 1"), {key});
            if (!LocalDbConnection::next(query)) {
                return std::nullopt;
            }
            JsonNode list;
            try {
                // The parser's exception is turned into a LocalDbFailure so that the log says the
                // stored text was at fault, as parseJson does for the other form.
                list = parseJsonText(query.value(0).toString().toUtf8());
            } catch (const RecordParseError& e) {
                throw LocalDbFailure(QStringLiteral("stored JSON is unreadable: %1")
                                         .arg(QString::fromUtf8(e.what())));
            }
            if (!list.isArray()) {
                throw LocalDbFailure(QStringLiteral("snapshot %1 is not a list").arg(key));
            }
            // Keeps the same promise as loadSnapshot: the caller gets only objects, or nothing at
            // all.
            for (const JsonNode& entry : list.items()) {
                if (!entry.isObject()) {
                    throw LocalDbFailure(QStringLiteral("snapshot %1 holds a non-object").arg(key));
                }
            }
            return list;
        }));
}

// ---- outbox ----

QCoro::Task<bool> LocalDb::enqueueOutbox(QString conversationId, QString id,
                                         std::optional<QString> lastError, QJsonObject payload,
                                         std::optional<OutboxAnchor> anchor) {
    // Taken at the call, so the stored time reflects when the message was queued and not when the
    // database thread got to it. loadOutbox sorts by it.
    const qint64 now = nowMs();
    return awaitLocalDb(submit<bool>(
        "enqueueOutbox", Report::Logged, false,
        [conversationId, id, lastError, payload, now, anchor](LocalDbConnection& db) {
            ensureOutboxAnchors(db);
            // Message and anchor are stored together or not at all. When no anchor is given, the
            // delete in the else branch removes one left from an earlier queuing of the same id,
            // which loadOutbox would otherwise join to the new message.
            db.transaction([&] {
                // Queuing an id again starts it over: attempts returns to 0 and the time becomes
                // now, which also moves it behind messages queued in between.
                db.run(QStringLiteral("INSERT OR REPLACE INTO outbox "
                                      "(id, conversationId, payloadJson, createdAtMs, attempts, "
                                      "lastError) VALUES (?, ?, ?, ?, 0, ?)"),
                       {id, conversationId, jsonText(payload), now,
                        LocalDbConnection::nullableText(lastError)});
                // A conversation with nothing shown yet gives no afterId: a
                // null string would bind as NULL, refused by the column, and
                // the refusal would roll back the queued message with it.
                if (anchor)
                    db.run(QStringLiteral("INSERT OR REPLACE INTO outbox_anchor (id, afterId, "
                                          "afterAtMs) VALUES (?, ?, ?)"),
                           {id, anchor->afterId.isNull() ? QStringLiteral("") : anchor->afterId,
                            anchor->afterAtMs});
                else
                    db.run(QStringLiteral("DELETE FROM outbox_anchor WHERE id = ?"), {id});
            });
            return true;
        }));
}

QCoro::Task<bool> LocalDb::noteOutboxFailure(QString id, QString error) {
    return awaitLocalDb(submit<bool>(
        "noteOutboxFailure", Report::Logged, false, [id, error](LocalDbConnection& db) {
            // Leaves attempts as it is; bumpOutboxAttempt is the one that counts. If the row is
            // gone, the update matches nothing and still reports true.
            db.run(QStringLiteral("UPDATE outbox SET lastError = ? WHERE id = ?"), {error, id});
            return true;
        }));
}

QCoro::Task<bool> LocalDb::hasOutboxRow(QString id) {
    return awaitLocalDb(
        submit<bool>("hasOutboxRow", Report::Logged, false, [id](LocalDbConnection& db) {
            QSqlQuery query =
                db.run(QStringLiteral("SELECT 1 FROM outbox WHERE id = ? LIMIT 1"), {id});
            // As with hasMessageId, a failed query also reads as false, though it is logged.
            return LocalDbConnection::next(query);
        }));
}

QCoro::Task<QList<OutboxEntry>> LocalDb::loadOutbox(std::optional<QString> conversationId) {
    return awaitLocalDb(submit<QList<OutboxEntry>>(
        "loadOutbox", Report::Logged, {}, [conversationId](LocalDbConnection& db) {
            ensureOutboxAnchors(db);
            // rowid keeps the queuing order among rows of the same millisecond.
            const QString columns = QStringLiteral(
                "SELECT o.id, o.conversationId, o.payloadJson, o.attempts, o.lastError, "
                "o.createdAtMs, a.afterId, a.afterAtMs FROM outbox o "
                "LEFT JOIN outbox_anchor a ON a.id = o.id");
            // The LEFT JOIN keeps messages that have no anchor, with NULL in the last two columns.
            // A plain join would drop them from the list and they would look as if they were not
            // queued.
            QSqlQuery query =
                conversationId
                    ? db.run(columns + QStringLiteral(" WHERE o.conversationId = ? "
                                                      "ORDER BY o.createdAtMs ASC, o.rowid ASC"),
                             {*conversationId})
                    : db.run(columns + QStringLiteral(" ORDER BY o.createdAtMs ASC, o.rowid ASC"));
            QList<OutboxEntry> result;
            while (LocalDbConnection::next(query)) {
                OutboxEntry entry;
                entry.id = query.value(0).toString();
                entry.conversationId = query.value(1).toString();
                QJsonParseError error{};
                const QJsonDocument payload =
                    QJsonDocument::fromJson(query.value(2).toString().toUtf8(), &error);
                if (error.error != QJsonParseError::NoError || !payload.isObject()) {
                    // One unreadable row must not hold back the others. It stays
                    // in the table (removeOutbox and purgeConversation still
                    // reach it) and is reported once, not at every flush.
                    if (db.reportOnce(QStringLiteral("outbox:") + entry.id)) {
                        logLocalDbFailure(
                            "loadOutbox",
                            QStringLiteral("skipped the unreadable payload of %1").arg(entry.id));
                    }
                    continue;
                }
                entry.payload = payload.object();
                entry.attempts = query.value(3).toInt();
                entry.lastError = LocalDbConnection::optionalText(query.value(4));
                entry.createdAtMs = query.value(5).toLongLong();
                // NULL here means that no anchor row exists, as the column itself refuses NULL. An
                // empty afterId is a real anchor: the conversation showed nothing when the message
                // was written.
                if (!query.value(6).isNull())
                    entry.anchor =
                        OutboxAnchor{query.value(6).toString(), query.value(7).toLongLong()};
                result.append(entry);
            }
            return result;
        }));
}

QCoro::Task<int> LocalDb::outboxCount(std::optional<QString> conversationId) {
    return awaitLocalDb(
        submit<int>("outboxCount", Report::Silent, 0, [conversationId](LocalDbConnection& db) {
            // Counts rows without reading payloads, so it includes those loadOutbox skips: with 3
            // queued rows, one of them unreadable, this gives 3 and loadOutbox 2.
            QSqlQuery query =
                conversationId
                    ? db.run(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE conversationId = ?"),
                             {*conversationId})
                    : db.run(QStringLiteral("SELECT COUNT(*) FROM outbox"));
            // The 0 of a failed or closed database looks the same as an empty outbox, and nothing
            // is logged.
            return LocalDbConnection::next(query) ? query.value(0).toInt() : 0;
        }));
}

QCoro::Task<bool> LocalDb::bumpOutboxAttempt(QString id, QString error) {
    return awaitLocalDb(submit<bool>(
        "bumpOutboxAttempt", Report::Logged, false, [id, error](LocalDbConnection& db) {
            // The count is raised inside SQL, so no earlier read is needed: a row at 2 goes to 3,
            // and the error text of the previous attempt is overwritten in the same statement.
            db.run(QStringLiteral(
                       "UPDATE outbox SET attempts = attempts + 1, lastError = ? WHERE id = ?"),
                   {error, id});
            return true;
        }));
}

QCoro::Task<bool> LocalDb::removeOutbox(QString id) {
    return awaitLocalDb(
        submit<bool>("removeOutbox", Report::Logged, false, [id](LocalDbConnection& db) {
            // The second delete names the anchor table, which may not exist yet in this file.
            ensureOutboxAnchors(db);
            db.run(QStringLiteral("DELETE FROM outbox WHERE id = ?"), {id});
            // An anchor whose message is gone is not listed, because loadOutbox starts from the
            // outbox rows, and enqueueOutbox overwrites or deletes it if the id is used again.
            db.run(QStringLiteral("DELETE FROM outbox_anchor WHERE id = ?"), {id});
            return true;
        }));
}

// ---- drafts ----

QCoro::Task<std::optional<LocalDraft>> LocalDb::loadDraft(QString conversationId) {
    return awaitLocalDb(submit<std::optional<LocalDraft>>(
        "loadDraft", Report::Silent, std::nullopt,
        [conversationId](LocalDbConnection& db) -> std::optional<LocalDraft> {
            QSqlQuery query = db.run(QStringLiteral("SELECT text, replyToId, editingId FROM drafts "
                                                    "WHERE conversationId = ? LIMIT 1"),
                                     {conversationId});
            if (!LocalDbConnection::next(query)) {
                return std::nullopt;
            }
            // saveDraft never writes an empty reply or edit id but stores NULL in its place, so
            // "no target" has one form in the table.
            return LocalDraft{query.value(0).toString(),
                              LocalDbConnection::optionalText(query.value(1)),
                              LocalDbConnection::optionalText(query.value(2))};
        }));
}

QCoro::Task<bool> LocalDb::saveDraft(QString conversationId, std::optional<QString> editingId,
                                     std::optional<QString> replyToId, QString text) {
    // Read on the calling thread, so updatedAtMs is the time of the save call.
    const qint64 now = nowMs();
    return awaitLocalDb(submit<bool>(
        "saveDraft", Report::Logged, false,
        [conversationId, editingId, replyToId, text, now](LocalDbConnection& db) {
            // An empty draft is removed rather than stored, so loadDraft answers nothing for it.
            // Two spaces with no target delete the row; the same two spaces with a replyToId are
            // stored, because the chosen reply is worth keeping. Trimming serves only this test.
            if (text.trimmed().isEmpty() && isBlank(editingId) && isBlank(replyToId)) {
                db.run(QStringLiteral("DELETE FROM drafts WHERE conversationId = ?"),
                       {conversationId});
                return true;
            }
            // The text is kept exactly as typed, blanks included.
            db.run(QStringLiteral("INSERT OR REPLACE INTO drafts "
                                  "(conversationId, text, replyToId, editingId, updatedAtMs) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {conversationId, text.isNull() ? QStringLiteral("") : text,
                    LocalDbConnection::nullableText(isBlank(replyToId) ? std::nullopt : replyToId),
                    LocalDbConnection::nullableText(isBlank(editingId) ? std::nullopt : editingId),
                    now});
            return true;
        }));
}

QCoro::Task<bool> LocalDb::clearDraft(QString conversationId) {
    return awaitLocalDb(
        submit<bool>("clearDraft", Report::Logged, false, [conversationId](LocalDbConnection& db) {
            // Reports true as well when the conversation had no draft.
            db.run(QStringLiteral("DELETE FROM drafts WHERE conversationId = ?"), {conversationId});
            return true;
        }));
}

// ---- maintenance ----

QCoro::Task<bool> LocalDb::clear() {
    return awaitLocalDb(submit<bool>("clear", Report::Logged, false, [](LocalDbConnection& db) {
        // One transaction: a failed sign-out wipe leaves nothing half deleted
        // and can simply be run again. The pet-health cache is kept.
        static const char* const kTables[] = {
            "snapshots",           "messages",        "outbox",        "drafts",
            "app_update_previous", "journal_profile", "journal_items", "journal_attachments",
            "journal_sync_meta",
        };
        // The damaged copies are removed only after the commit. If a delete fails, the exception
        // skips that step too, and the caller gets false with the rows still in place.
        db.transaction([&] {
            for (const char* table : kTables) {
                // A table name cannot be bound as a value, so it is put into the text; the names
                // come only from the fixed list above. Rows go, while the tables themselves stay
                // for the next use.
                db.run(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
            }
        });
        // Copies of a damaged file hold the signed-out user's messages too.
        db.removeDamagedCopies();
        return true;
    }));
}

QCoro::Task<bool> LocalDb::vacuum() {
    return awaitLocalDb(submit<bool>("vacuum", Report::Logged, false, [](LocalDbConnection& db) {
        // SQLite refuses VACUUM inside a transaction, so this must not be wrapped in
        // transaction(). It rebuilds the whole file, and other work on the database thread waits
        // until it is done.
        db.run(QStringLiteral("VACUUM"));
        return true;
    }));
}
