/*
 * Reads crash reports from a server list, formats a short description line and builds the payload
 * for sending a report on. Missing and null fields get defaults, while most values of the wrong
 * type throw RecordParseError; only times are read leniently. The list parser adds its own filter
 * on top, dropping entries without an id or a message.
 */
#include "models/crash_report.h"

#include "models/iso_time.h"
#include "models/record_parse_error.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Never returns, so callers can use the value right after their type check.
[[noreturn]] void crashReportWrongType(const QString& key, const char* what) {
    throw RecordParseError(key, QStringLiteral("must be ") + QString::fromLatin1(what));
}

// A missing key yields an undefined value, which is treated like an explicit null.
bool crashReportAbsent(const QJsonValue& v) {
    return v.isUndefined() || v.isNull();
}

// The fallback covers only a missing or null value. An empty string is kept, so an empty userName
// does not become "Unknown".
QString crashReportText(const QJsonObject& json, const QString& key, const QString& fallback) {
    const QJsonValue v = json.value(key);
    if (crashReportAbsent(v)) return fallback;
    if (!v.isString()) crashReportWrongType(key, "a string");
    return v.toString();
}

std::optional<QString> crashReportOptText(const QJsonObject& json, const QString& key) {
    const QJsonValue v = json.value(key);
    if (crashReportAbsent(v)) return std::nullopt;
    if (!v.isString()) crashReportWrongType(key, "a string");
    return v.toString();
}

QJsonObject crashReportObject(const QJsonObject& json, const QString& key) {
    const QJsonValue v = json.value(key);
    if (crashReportAbsent(v)) return {};
    if (!v.isObject()) crashReportWrongType(key, "an object");
    return v.toObject();
}

// A missing count means one occurrence. Fractions are cut toward zero, so 2.9 gives 2, and 1e12 is
// clamped to 2147483647. Zero and negative counts pass through.
int crashReportCount(const QJsonObject& json) {
    const QJsonValue v = json.value(QStringLiteral("count"));
    if (crashReportAbsent(v)) return 1;
    if (!v.isDouble()) crashReportWrongType(QStringLiteral("count"), "a number");
    const double n = std::trunc(v.toDouble());
    // A count beyond int cannot be shown anyway; keep it in range, never UB.
    if (!std::isfinite(n)) crashReportWrongType(QStringLiteral("count"), "a finite number");
    return int(std::clamp(n, double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

// Any value, taken as text and read leniently; anything unreadable is `now`.
QDateTime crashReportTime(const QJsonObject& json, const QString& key, const QDateTime& now) {
    const QJsonValue v = json.value(key);
    if (crashReportAbsent(v)) return now;
    QString text;
    // Seventeen significant digits preserve a double exactly, so the number 20240131 becomes the
    // text "20240131" without an exponent.
    if (v.isString())
        text = v.toString();
    else if (v.isDouble())
        text = QString::number(v.toDouble(), 'g', 17);
    else if (v.isBool())
        text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    const auto parsed = parseLenientIsoDateTime(text);
    return parsed ? parsed->toLocalTime() : now;
}

}  // namespace

// The caller supplies `now`, so two missing times in one report come out equal.
CrashReportEntry CrashReportEntry::fromJson(const QJsonObject& json, const QDateTime& now) {
    CrashReportEntry r;
    r.id = crashReportText(json, QStringLiteral("id"), {});
    r.fingerprint = crashReportText(json, QStringLiteral("fingerprint"), {});
    r.userId = crashReportText(json, QStringLiteral("userId"), {});
    r.userName = crashReportText(json, QStringLiteral("userName"), QStringLiteral("Unknown"));
    r.source = crashReportText(json, QStringLiteral("source"), QStringLiteral("unknown"));
    r.message = crashReportText(json, QStringLiteral("message"), {});
    r.stack = crashReportText(json, QStringLiteral("stack"), {});
    r.count = crashReportCount(json);
    r.firstAt = crashReportTime(json, QStringLiteral("firstAt"), now);
    r.lastAt = crashReportTime(json, QStringLiteral("lastAt"), now);
    r.appVersion = crashReportOptText(json, QStringLiteral("appVersion"));
    r.platform = crashReportOptText(json, QStringLiteral("platform"));
    r.deviceLabel = crashReportOptText(json, QStringLiteral("deviceLabel"));
    r.clientLabel = crashReportOptText(json, QStringLiteral("clientLabel"));
    r.route = crashReportOptText(json, QStringLiteral("route"));
    r.context = crashReportObject(json, QStringLiteral("context"));
    r.telemetry = crashReportObject(json, QStringLiteral("telemetry"));
    return r;
}

// Joins the non-empty parts in a fixed order: user "Anna", platform "android" and an empty route
// give "Anna · android". The client label is not included.
QString CrashReportEntry::metaLine() const {
    QStringList parts;
    if (!userName.isEmpty()) parts << userName;
    for (const auto* field : {&appVersion, &platform, &deviceLabel, &route})
        if (*field && !(*field)->isEmpty()) parts << **field;
    return parts.join(QStringLiteral(" \u00B7 "));
}

// Works on copies of context and telemetry, so the entry itself stays unchanged. Inserted keys
// replace any of the same name already there.
QJsonObject CrashReportEntry::toReportPayload() const {
    QJsonObject ctx = context;
    ctx.insert(QStringLiteral("crashReportId"), id);
    ctx.insert(QStringLiteral("userId"), userId);
    ctx.insert(QStringLiteral("userName"), userName);
    QJsonObject tel = telemetry;
    const std::pair<const char*, const std::optional<QString>*> fields[] = {
        {"appVersion", &appVersion},   {"platform", &platform}, {"deviceLabel", &deviceLabel},
        {"clientLabel", &clientLabel}, {"route", &route},
    };
    // A field without a value leaves an existing telemetry entry alone, whereas an empty string
    // overwrites it.
    for (const auto& [key, value] : fields)
        if (*value) tel.insert(QLatin1String(key), **value);
    // The payload's "id" is the fingerprint; the record's own id travels in the context as
    // "crashReportId".
    return {{QStringLiteral("id"), fingerprint},
            {QStringLiteral("source"), source},
            {QStringLiteral("message"), message},
            {QStringLiteral("stack"), stack},
            {QStringLiteral("count"), count},
            {QStringLiteral("firstAt"), isoDateTimeText(firstAt)},
            {QStringLiteral("lastAt"), isoDateTimeText(lastAt)},
            {QStringLiteral("context"), ctx},
            {QStringLiteral("telemetry"), tel}};
}

QList<CrashReportEntry> crashReportsFromListBody(const QJsonValue& body, const QDateTime& now) {
    QList<CrashReportEntry> out;
    // A body that is not an object converts to an empty one, so it ends in an empty list rather
    // than an error.
    const QJsonValue reports = body.toObject().value(QStringLiteral("reports"));
    if (!reports.isArray()) return out;
    qsizetype index = 0;
    for (const QJsonValue& item : reports.toArray()) {
        // Counts before any entry is skipped, so the index matches the position in the received
        // array: a bad object after one non-object entry is "reports[1]".
        const QString at = QStringLiteral("reports[%1]").arg(index++);
        if (!item.isObject()) continue;
        CrashReportEntry report;
        try {
            report = CrashReportEntry::fromJson(item.toObject(), now);
        } catch (const RecordParseError& e) {
            // One malformed field ends the whole list, unlike a non-object entry, which is just
            // skipped. The path tells which entry failed.
            throw e.under(at);
        }
        // Missing ids and messages were read as empty strings, so this drops them as well as those
        // sent empty.
        if (report.id.isEmpty() || report.message.isEmpty()) continue;
        out << std::move(report);
    }
    return out;
}
