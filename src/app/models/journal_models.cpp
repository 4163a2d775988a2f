#include "models/journal_models.h"

#include <QMetaType>

#include <cmath>

namespace {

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
    return !v.isNull() && v.typeId() == QMetaType::QString;
}

QString requiredText(const QVariantMap& map, const char* key, const char* record) {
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
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) {
            return std::nullopt;
        }
        return static_cast<qint64>(std::trunc(d));
    }
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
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
