/*
 * Converts a device issue entry to and from its stored form, builds its report form, and prepares
 * the text that goes with it. Entries are treated as values: repeated and reported return a
 * changed copy and leave the original alone. fromJson reads what toJson writes but is lenient, so
 * only a missing or unreadable first time rejects an entry. The fingerprint is computed from
 * source, message and stack alone, so context and telemetry have no influence on it.
 */
#include "services/diagnostics/device_issue_log_entry.h"

#include "models/iso_time.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

constexpr int kMaxStackChars = 6000;

std::optional<QDateTime> readTime(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    auto parsed = parseIsoDateTime(value.toString());
    if (!parsed) return std::nullopt;
    return parsed->toLocalTime();
}

QString firstNonBlankLine(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty()) return line;
    return {};
}

}  // namespace

// The id and the first time stay: an entry with count 3 becomes one with count 4 and a new lastAt.
DeviceIssueLogEntry DeviceIssueLogEntry::repeated(const QDateTime& now) const {
    DeviceIssueLogEntry next = *this;
    next.lastAt = now;
    next.count = count + 1;
    return next;
}

DeviceIssueLogEntry DeviceIssueLogEntry::reported(const QDateTime& now) const {
    DeviceIssueLogEntry next = *this;
    next.reportedAt = now;
    return next;
}

QJsonObject DeviceIssueLogEntry::toJson() const {
    QJsonObject json{{QStringLiteral("id"), id},
                     {QStringLiteral("at"), isoDateTimeText(at)},
                     {QStringLiteral("lastAt"), isoDateTimeText(lastAt)},
                     {QStringLiteral("count"), count},
                     {QStringLiteral("source"), source},
                     {QStringLiteral("message"), message},
                     {QStringLiteral("stack"), stack},
                     {QStringLiteral("context"), context},
                     {QStringLiteral("telemetry"), telemetry}};
    // The key is left out until the entry is reported, and fromJson reads its absence as not
    // reported.
    if (reportedAt) json.insert(QStringLiteral("reportedAt"), isoDateTimeText(*reportedAt));
    return json;
}

std::optional<DeviceIssueLogEntry> DeviceIssueLogEntry::fromJson(const QJsonObject& json) {
    const auto at = readTime(json.value(QStringLiteral("at")));
    if (!at) return std::nullopt;
    DeviceIssueLogEntry entry;
    entry.id = json.value(QStringLiteral("id")).toString();
    entry.at = *at;
    entry.lastAt = readTime(json.value(QStringLiteral("lastAt"))).value_or(*at);
    const QJsonValue count = json.value(QStringLiteral("count"));
    // toInt(1) also covers numbers that are not whole: 2.5 and a missing count both become 1.
    entry.count = count.isDouble() ? count.toInt(1) : 1;
    entry.source = json.value(QStringLiteral("source")).toString(QStringLiteral("unknown"));
    entry.message = json.value(QStringLiteral("message")).toString();
    entry.stack = json.value(QStringLiteral("stack")).toString();
    entry.context = json.value(QStringLiteral("context")).toObject();
    entry.telemetry = json.value(QStringLiteral("telemetry")).toObject();
    entry.reportedAt = readTime(json.value(QStringLiteral("reportedAt")));
    return entry;
}

// The stored "at" goes out as "firstAt", and reportedAt is not sent.
QJsonObject DeviceIssueLogEntry::toReportPayload() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("source"), source},
            {QStringLiteral("message"), message},
            {QStringLiteral("stack"), stack},
            {QStringLiteral("count"), count},
            {QStringLiteral("firstAt"), isoDateTimeText(at)},
            {QStringLiteral("lastAt"), isoDateTimeText(lastAt)},
            {QStringLiteral("context"), context},
            {QStringLiteral("telemetry"), telemetry}};
}

// Each run of digits in the message becomes one #, so "took 153ms" and "took 1200ms" give the same
// hash. Digits in the source and the stack line are kept, so the same message with another line
// number in its stack gives a different one.
QString deviceIssueFingerprint(const QString& source, const QString& message,
                               const QString& stack) {
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    QString normalized = message;
    normalized.replace(digits, QStringLiteral("#"));
    const QString key = source + QLatin1Char('|') + normalized.trimmed() + QLatin1Char('|') +
                        firstNonBlankLine(stack);
    return QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString formatIssueStack(const QString& stack) {
    // The marker comes on top of the limit, so a cut stack has 6014 characters. Formatting it
    // again cuts at the same place and yields the same text.
    if (stack.size() <= kMaxStackChars) return stack;
    return stack.left(kMaxStackChars) + QStringLiteral("\n\u2026 (truncated)");
}
