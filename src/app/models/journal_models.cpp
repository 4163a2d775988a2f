/*
 * Moves journal data between three forms: column maps of database rows, row records, and the
 * in-memory items and attachments. Reading goes through fromMap, then fromRow; writing goes
 * through toRow, then toMap. A required column without text throws JournalRowError, while other
 * odd values fall back to defaults, so a partly damaged row still loads. In memory, copyWith,
 * upsertItem and removeItem return altered copies and leave the original as it was. Attachments
 * travel beside an item's row, not in it.
 */
#include "models/journal_models.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMetaType>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Bool is not in the list, so to the column readers below a bool variant is an unset flag and no
// ticket date.
bool isIntegerType(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
    }
}

bool isRealType(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool isText(const QVariant& v) {
    // A typed null still reports QString as its type, so the null test is needed besides the type
    // test.
    return !v.isNull() && v.typeId() == QMetaType::QString;
}

QString requiredText(const QVariantMap& map, const char* key, const char* record) {
    // An absent key gives an invalid variant, which isText refuses, so a missing column throws
    // just like a null one. Empty text is accepted.
    const QVariant v = map.value(QLatin1String(key));
    if (!isText(v)) {
        throw JournalRowError(std::string(record) + ": column " + key + " is not text");
    }
    return v.toString();
}

// Null or absent reads as the fallback; any other value is taken as text.
QString textOr(const QVariantMap& map, const char* key, const QString& fallback) {
    const QVariant v = map.value(QLatin1String(key));
    return v.isNull() ? fallback : v.toString();
}

std::optional<QString> optionalText(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QLatin1String(key));
    if (v.isNull()) {
        return std::nullopt;
    }
    return v.toString();
}

// A null QString binds as SQL NULL; the NOT NULL text columns get "".
QString nonNull(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

QVariant nullableText(const std::optional<QString>& s) {
    return s ? QVariant(*s) : QVariant(QMetaType::fromType<QString>());
}

}  // namespace

std::optional<qint64> parseJournalTicketDateMs(const QVariant& value) {
    if (value.isNull() || !value.isValid()) {
        return std::nullopt;
    }
    if (isIntegerType(value)) {
        return value.toLongLong();
    }
    if (isRealType(value)) {
        const double d = value.toDouble();
        // Casting NaN or a value outside the qint64 range, about ±9.223e18, is undefined, so
        // limits a little inside that range are tested first.
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) {
            return std::nullopt;
        }
        return static_cast<qint64>(std::trunc(d));
    }
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        // The whole trimmed text must be an integer: " 42 " gives 42, but "1.5" gives none,
        // although the number 1.5 would be truncated to 1.
        const qint64 n = value.toString().trimmed().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    return std::nullopt;
}

bool journalFlagFromColumn(const QVariant& value) {
    if (value.isNull()) {
        return false;
    }
    if (isIntegerType(value)) {
        return value.toLongLong() == 1;
    }
    if (isRealType(value)) {
        return value.toDouble() == 1.0;
    }
    // Text is not converted: "1" reads as not set, unlike in journalIntFromColumn, which parses
    // text.
    return false;
}

qint64 journalIntFromColumn(const QVariant& value) {
    if (value.isNull()) {
        return 0;
    }
    if (isIntegerType(value)) {
        return value.toLongLong();
    }
    if (isRealType(value)) {
        return parseJournalTicketDateMs(value).value_or(0);
    }
    bool ok = false;
    const qint64 n = value.toString().trimmed().toLongLong(&ok, 10);
    return ok ? n : 0;
}

// The fallbacks match the struct's defaults, so a row whose optional columns are null equals a
// record with those fields left untouched.
JournalItemRow JournalItemRow::fromMap(const QVariantMap& map) {
    JournalItemRow row;
    row.localId = requiredText(map, "localId", "JournalItemRow");
    row.kind = requiredText(map, "kind", "JournalItemRow");
    row.serverId = optionalText(map, "serverId");
    row.title = textOr(map, "title", QString());
    row.body = textOr(map, "body", QString());
    row.checklistJson = textOr(map, "checklistJson", QStringLiteral("[]"));
    row.ticketCategory = textOr(map, "ticketCategory", QStringLiteral("other"));
    row.ticketDateMs = parseJournalTicketDateMs(map.value(QStringLiteral("ticketDateMs")));
    row.updatedAtMs = journalIntFromColumn(map.value(QStringLiteral("updatedAtMs")));
    row.deleted = journalFlagFromColumn(map.value(QStringLiteral("deleted")));
    row.dirty = journalFlagFromColumn(map.value(QStringLiteral("dirty")));
    return row;
}

// The keys must stay the same as those fromMap reads. Flags are written as the integers 0 and 1
// because journalFlagFromColumn does not accept a bool.
QVariantMap JournalItemRow::toMap() const {
    return {
        {QStringLiteral("localId"), nonNull(localId)},
        {QStringLiteral("serverId"), nullableText(serverId)},
        {QStringLiteral("kind"), nonNull(kind)},
        {QStringLiteral("title"), nonNull(title)},
        {QStringLiteral("body"), nonNull(body)},
        {QStringLiteral("checklistJson"), nonNull(checklistJson)},
        {QStringLiteral("ticketCategory"), nonNull(ticketCategory)},
        {QStringLiteral("ticketDateMs"),
         ticketDateMs ? QVariant(*ticketDateMs) : QVariant(QMetaType::fromType<qint64>())},
        {QStringLiteral("updatedAtMs"), updatedAtMs},
        {QStringLiteral("deleted"), deleted ? 1 : 0},
        {QStringLiteral("dirty"), dirty ? 1 : 0},
    };
}

JournalAttachmentRow JournalAttachmentRow::fromMap(const QVariantMap& map) {
    JournalAttachmentRow row;
    row.localId = requiredText(map, "localId", "JournalAttachmentRow");
    row.itemLocalId = requiredText(map, "itemLocalId", "JournalAttachmentRow");
    row.localPath = requiredText(map, "localPath", "JournalAttachmentRow");
    row.serverId = optionalText(map, "serverId");
    row.fileName = textOr(map, "fileName", QString());
    row.mimeType = textOr(map, "mimeType", QStringLiteral("application/octet-stream"));
    row.updatedAtMs = journalIntFromColumn(map.value(QStringLiteral("updatedAtMs")));
    row.dirty = journalFlagFromColumn(map.value(QStringLiteral("dirty")));
    return row;
}

QVariantMap JournalAttachmentRow::toMap() const {
    return {
        {QStringLiteral("localId"), nonNull(localId)},
        {QStringLiteral("serverId"), nullableText(serverId)},
        {QStringLiteral("itemLocalId"), nonNull(itemLocalId)},
        {QStringLiteral("localPath"), nonNull(localPath)},
        {QStringLiteral("fileName"), nonNull(fileName)},
        {QStringLiteral("mimeType"), nonNull(mimeType)},
        {QStringLiteral("updatedAtMs"), updatedAtMs},
        {QStringLiteral("dirty"), dirty ? 1 : 0},
    };
}

// ---- in-memory records ----

JournalKind journalKindFromString(const QString& name) {
    // The match is exact and case-sensitive, so "Ticket" reads as a note, and storing that item
    // back through toRow writes "note".
    if (name == QLatin1String("checklist")) return JournalKind::checklist;
    if (name == QLatin1String("ticket")) return JournalKind::ticket;
    return JournalKind::note;
}

QString journalKindName(JournalKind kind) {
    // These names are stored in rows and must match the ones journalKindFromString compares. A
    // kind added without a case here would be stored as "note".
    switch (kind) {
        case JournalKind::checklist:
            return QStringLiteral("checklist");
        case JournalKind::ticket:
            return QStringLiteral("ticket");
        case JournalKind::note:
            break;
    }
    return QStringLiteral("note");
}

TicketCategory ticketCategoryFromString(const QString& name) {
    if (name == QLatin1String("flight")) return TicketCategory::flight;
    if (name == QLatin1String("ferry")) return TicketCategory::ferry;
    if (name == QLatin1String("train")) return TicketCategory::train;
    return TicketCategory::other;
}

QString ticketCategoryName(TicketCategory category) {
    switch (category) {
        case TicketCategory::flight:
            return QStringLiteral("flight");
        case TicketCategory::ferry:
            return QStringLiteral("ferry");
        case TicketCategory::train:
            return QStringLiteral("train");
        case TicketCategory::other:
            break;
    }
    return QStringLiteral("other");
}

QString newJournalLocalId() {
    quint32 words[4];
    // system() draws from the operating system's secure source. Four 32-bit words make 16 bytes,
    // which base64 turns into 22 characters plus "==".
    QRandomGenerator::system()->fillRange(words);
    const QByteArray bytes(reinterpret_cast<const char*>(words), sizeof words);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

bool isJournalLocalId(const QString& id) {
    // 16 bytes are 128 bits: 21 characters carry 126, and the 22nd carries the last 2 followed by
    // four zero bits. Its value can thus be 0, 16, 32 or 48, which are A, Q, g and w.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]{21}[AQgw]==$"));
    return shape.match(id).hasMatch();
}

QJsonObject JournalChecklistEntry::toJson() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("text"), text},
            {QStringLiteral("checked"), checked}};
}

JournalChecklistEntry JournalChecklistEntry::fromJson(const QJsonObject& json) {
    const QJsonValue id = json.value(QStringLiteral("id"));
    if (!id.isString()) throw JournalRowError("checklist entry: id is not text");
    // A missing or non-text "text" becomes empty, and checked is set by a JSON true alone: 1 or
    // "true" reads as false.
    return {id.toString(), json.value(QStringLiteral("text")).toString(),
            json.value(QStringLiteral("checked")).toBool(false)};
}

QList<JournalChecklistEntry> journalChecklistFromJson(const QJsonValue& value) {
    QList<JournalChecklistEntry> entries;
    if (!value.isArray()) return entries;
    for (const QJsonValue& entry : value.toArray()) {
        // The id is tested here first because fromJson throws without it, and that would lose the
        // entries around it as well.
        if (!entry.isObject() || !entry.toObject().value(QStringLiteral("id")).isString()) continue;
        entries.append(JournalChecklistEntry::fromJson(entry.toObject()));
    }
    return entries;
}

QList<JournalChecklistEntry> journalChecklistFromText(const QString& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    // Broken JSON and a top-level object both read as an empty checklist, so callers get no error
    // to handle.
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return {};
    return journalChecklistFromJson(doc.array());
}

QJsonArray journalChecklistToJson(const QList<JournalChecklistEntry>& entries) {
    QJsonArray array;
    for (const JournalChecklistEntry& entry : entries) array.append(entry.toJson());
    return array;
}

JournalAttachment JournalAttachment::fromRow(const JournalAttachmentRow& row) {
    // Filled by position, so this list must follow the struct's field order. Neighbours of the
    // same type, such as localPath and fileName, would swap without a compile error. toRow relies
    // on the same order.
    return {row.localId,  row.serverId, row.itemLocalId, row.localPath,
            row.fileName, row.mimeType, row.updatedAtMs, row.dirty};
}

JournalAttachmentRow JournalAttachment::toRow() const {
    return {localId, serverId, itemLocalId, localPath, fileName, mimeType, updatedAtMs, dirty};
}

// An empty optional leaves the field as it is. updatedAtMs and dirty do not follow from the other
// changes; a caller that wants them updated has to pass them too.
JournalItem JournalItem::copyWith(const Changes& c) const {
    JournalItem next = *this;
    if (c.title) next.title = *c.title;
    if (c.body) next.body = *c.body;
    if (c.checklistItems) next.checklistItems = *c.checklistItems;
    if (c.ticketCategory) next.ticketCategory = *c.ticketCategory;
    if (c.ticketDateMs) next.ticketDateMs = *c.ticketDateMs;
    // Runs after the assignment above so that clearing wins. The separate flag is needed because
    // an empty ticketDateMs already means no change.
    if (c.clearTicketDate) next.ticketDateMs.reset();
    if (c.attachments) next.attachments = *c.attachments;
    if (c.updatedAtMs) next.updatedAtMs = *c.updatedAtMs;
    if (c.dirty) next.dirty = *c.dirty;
    return next;
}

QString JournalItem::shareText(const QTimeZone& zone) const {
    QStringList lines;
    if (!title.trimmed().isEmpty()) {
        lines << title << QString();
    }
    switch (kind) {
        // With zone UTC and ticketDateMs 0, a ferry ticket titled "Trip" without attachments gives
        // "Trip", an empty line, "Category: ferry" and "When: 1970-01-01 00:00". The body is not
        // part of a ticket's text.
        case JournalKind::ticket: {
            lines << QStringLiteral("Category: ") + ticketCategoryName(ticketCategory);
            if (ticketDateMs) {
                const QDateTime when = QDateTime::fromMSecsSinceEpoch(*ticketDateMs, zone);
                lines << QStringLiteral("When: ") +
                             when.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            }
            if (!attachments.isEmpty()) {
                QStringList names;
                for (const JournalAttachment& a : attachments) names << a.fileName;
                lines << QStringLiteral("Attachments: ") + names.join(QStringLiteral(", "));
            }
            break;
        }
        case JournalKind::checklist:
            for (const JournalChecklistEntry& entry : checklistItems)
                lines << (entry.checked ? QStringLiteral("☑ ") : QStringLiteral("☐ ")) + entry.text;
            break;
        case JournalKind::note:
            lines << body.trimmed();
            break;
    }
    // The final trim removes the empty line after the title when nothing follows it, as for a note
    // without a body.
    return lines.join(QLatin1Char('\n')).trimmed();
}

// Does not fail on odd contents: an unknown kind becomes a note, and unreadable checklist entries
// are dropped. The attachments are taken as given; their itemLocalId is not compared with the
// row's localId.
JournalItem JournalItem::fromRow(const JournalItemRow& row, QList<JournalAttachment> attachments) {
    JournalItem item;
    item.localId = row.localId;
    item.serverId = row.serverId;
    item.kind = journalKindFromString(row.kind);
    item.title = row.title;
    item.body = row.body;
    item.checklistItems = journalChecklistFromText(row.checklistJson);
    item.ticketCategory = ticketCategoryFromString(row.ticketCategory);
    item.ticketDateMs = row.ticketDateMs;
    item.attachments = std::move(attachments);
    item.updatedAtMs = row.updatedAtMs;
    item.deleted = row.deleted;
    item.dirty = row.dirty;
    return item;
}

// Attachments are left out, so turning the row back into an item loses them unless they are passed
// to fromRow again.
JournalItemRow JournalItem::toRow() const {
    JournalItemRow row;
    row.localId = localId;
    row.serverId = serverId;
    row.kind = journalKindName(kind);
    row.title = title;
    row.body = body;
    row.checklistJson = QString::fromUtf8(
        QJsonDocument(journalChecklistToJson(checklistItems)).toJson(QJsonDocument::Compact));
    row.ticketCategory = ticketCategoryName(ticketCategory);
    row.ticketDateMs = ticketDateMs;
    row.updatedAtMs = updatedAtMs;
    row.deleted = deleted;
    row.dirty = dirty;
    return row;
}

JournalViewState JournalViewState::upsertItem(const JournalItem& item) const {
    if (item.deleted) return removeItem(item.localId);
    JournalViewState next = *this;
    // Non-const iteration detaches next's list from the data it shares with this state, so the
    // assignment below does not reach the original. A replaced item keeps its place in the list.
    for (JournalItem& existing : next.items) {
        if (existing.localId == item.localId) {
            existing = item;
            return next;
        }
    }
    next.items.append(item);
    return next;
}

JournalViewState JournalViewState::removeItem(const QString& localId) const {
    JournalViewState next = *this;
    // With an id that is not in the list, the result equals the current state.
    next.items.removeIf([&](const JournalItem& i) { return i.localId == localId; });
    return next;
}

QList<JournalItem> JournalViewState::itemsOfKind(JournalKind kind) const {
    QList<JournalItem> out;
    // The deleted test matters because copyWith can bring in a list that upsertItem never
    // filtered.
    for (const JournalItem& item : items)
        if (item.kind == kind && !item.deleted) out.append(item);
    // Stable, so items with equal updatedAtMs keep their order in the list: times 5, 9, 5 come out
    // as 9, then the two 5s as they stood.
    std::stable_sort(out.begin(), out.end(), [](const JournalItem& a, const JournalItem& b) {
        return a.updatedAtMs > b.updatedAtMs;
    });
    return out;
}
