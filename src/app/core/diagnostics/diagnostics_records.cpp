/*
 * Turns the JSON of the diagnostic answers into records and picks the color strings for usage
 * levels and job states. The diag readers hold the field rules: a missing or null optional value
 * gives a fallback or nothing, and a wrong type throws RecordParseError with the key. The fromJson
 * functions are built from these readers, and the two FromAnswer functions unwrap the outer list
 * and call them for each entry. Usage and job parsing passes over some malformed parts, while the
 * debug logs are strict about their entries.
 */
#include "core/diagnostics/diagnostics_records.h"

#include "models/iso_time.h"
#include "models/record_parse_error.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

// Marked noreturn because callers go on to use the value right after the check, as
// diagRequiredTime does when it dereferences its optional.
[[noreturn]] void diagWrongType(const QString& key, const char* what) {
    throw RecordParseError(key, QStringLiteral("must be ") + QString::fromLatin1(what));
}

// An optional number truncated to an integer; `fallback` when missing or null.
int diagIntOr(const QJsonObject& json, const QString& key, int fallback) {
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull()) return fallback;
    if (!v.isDouble()) diagWrongType(key, "a number");
    // Truncation goes toward zero: 3.9 becomes 3 and -3.9 becomes -3.
    return int(std::trunc(v.toDouble()));
}

std::optional<qint64> diagOptionalInt(const QJsonObject& json, const QString& key) {
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    // Unlike diagIntOr, a fraction is refused here: 3.0 is read as 3, but 3.5 throws.
    if (!v.isDouble() || v.toDouble() != std::trunc(v.toDouble())) diagWrongType(key, "an integer");
    return qint64(v.toDouble());
}

std::optional<QString> diagOptionalText(const QJsonObject& json, const QString& key) {
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isString()) diagWrongType(key, "a string");
    return v.toString();
}

QString diagTextOr(const QJsonObject& json, const QString& key, const QString& fallback) {
    // The fallback stands in only for a missing or null value. An empty string is kept as it is,
    // and a number still throws.
    return diagOptionalText(json, key).value_or(fallback);
}

QString diagRequiredText(const QJsonObject& json, const QString& key) {
    const QJsonValue v = json.value(key);
    // Missing and null get their own message, so the error tells an absent field from one of the
    // wrong type. An empty string passes.
    if (v.isUndefined() || v.isNull()) throw RecordParseError(key, QStringLiteral("is required"));
    if (!v.isString()) diagWrongType(key, "a string");
    return v.toString();
}

QDateTime diagRequiredTime(const QJsonObject& json, const QString& key) {
    // A missing value throws "is required" from the inner call; text that does not parse throws
    // the ISO-8601 message.
    const auto time = parseIsoDateTime(diagRequiredText(json, key));
    if (!time) diagWrongType(key, "an ISO-8601 time");
    return *time;
}

// A list value: empty when missing, else it must be a list.
QJsonArray diagListOf(const QJsonObject& json, const QString& key) {
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isArray()) diagWrongType(key, "a list");
    return v.toArray();
}

// Gives any JSON value a printable form and never throws. The 'g' format drops trailing zeros, so
// 3.0 becomes "3" and 0.5 stays "0.5"; a list or a map becomes "?".
QString diagTextForm(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isNull() || v.isUndefined()) return QStringLiteral("null");
    return QStringLiteral("?");
}

}  // namespace

OwmUsage OwmUsage::fromJson(const QJsonObject& json) {
    OwmUsage u;
    u.totalCalls = diagIntOr(json, QStringLiteral("totalCalls"), 0);
    u.limit = diagIntOr(json, QStringLiteral("limit"), 1000);
    u.perUserLimit = diagIntOr(json, QStringLiteral("perUserLimit"), 1);
    u.nivoraLimit = diagIntOr(json, QStringLiteral("nivoraLimit"), 100);
    // The breakdown is optional detail: a value that is not a map is ignored, and so are entries
    // that are not numbers. From {"a": 2.7, "b": "x"} only a = 2 is kept.
    const QJsonValue sources = json.value(QStringLiteral("bySource"));
    if (sources.isObject()) {
        const QJsonObject map = sources.toObject();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it.value().isDouble())
                u.bySource.insert(it.key(), int(std::trunc(it.value().toDouble())));
    }
    return u;
}

double usageRatio(int count, int limit) {
    // A limit of 0 or less gives ratio 0, which also avoids a division by zero.
    if (limit < 1) return 0;
    // The clamp keeps the result between 0 and 1: 120 calls of 100 give 1.0, and a negative count
    // gives 0.
    return std::clamp(double(count) / limit, 0.0, 1.0);
}

QString usageLevelColor(double ratio) {
    // The higher bound must be tested first, because 0.9 would also pass the 0.55 test. Both
    // bounds are inclusive, so 850 of 1000 already gets the top color.
    if (ratio >= 0.85) return QStringLiteral("#FFE57373");
    if (ratio >= 0.55) return QStringLiteral("#FFFFB74D");
    return QStringLiteral("#FF5CCBB4");
}

BackgroundJobRunEntry BackgroundJobRunEntry::fromJson(const QJsonObject& json,
                                                      const QDateTime& now) {
    BackgroundJobRunEntry run;
    run.id = diagTextOr(json, QStringLiteral("id"), QString());
    const QJsonValue started = json.value(QStringLiteral("startedAt"));
    // A start time that is missing, not a string or not parseable does not throw; the run then
    // takes the caller's `now`. A parsed time is converted to local time.
    const auto parsed = started.isString() ? parseIsoDateTime(started.toString()) : std::nullopt;
    run.startedAt = parsed ? parsed->toLocalTime() : now;
    run.status = diagTextOr(json, QStringLiteral("status"), QStringLiteral("unknown"));
    run.summary = diagOptionalText(json, QStringLiteral("summary"));
    run.detail = diagOptionalText(json, QStringLiteral("detail"));
    // The results of these two calls are dropped. They only check the types, so a number in
    // "finishedAt" fails the run although the record does not hold it.
    diagOptionalText(json, QStringLiteral("finishedAt"));
    diagOptionalText(json, QStringLiteral("triggeredBy"));
    return run;
}

BackgroundJobCatalogItem BackgroundJobCatalogItem::fromJson(const QJsonObject& json,
                                                            const QDateTime& now) {
    BackgroundJobCatalogItem job;
    // Checked for its type only; the value is not stored.
    diagOptionalText(json, QStringLiteral("jobKey"));
    job.displayName = diagTextOr(json, QStringLiteral("displayName"), QString());
    job.category = diagTextOr(json, QStringLiteral("category"), QStringLiteral("cron"));
    job.schedule = diagOptionalText(json, QStringLiteral("schedule"));
    const QJsonValue last = json.value(QStringLiteral("lastRun"));
    // A "lastRun" that is not a map leaves the field unset. "recentRuns" is stricter: it must be a
    // list when present, though entries that are not maps are skipped.
    if (last.isObject()) job.lastRun = BackgroundJobRunEntry::fromJson(last.toObject(), now);
    for (const QJsonValue& run : diagListOf(json, QStringLiteral("recentRuns")))
        if (run.isObject())
            job.recentRuns.append(BackgroundJobRunEntry::fromJson(run.toObject(), now));
    return job;
}

QList<BackgroundJobCatalogItem> backgroundJobsFromAnswer(const QJsonValue& answer,
                                                         const QDateTime& now) {
    QList<BackgroundJobCatalogItem> jobs;
    // toObject gives an empty object for any other kind of value, so an answer that is not a map
    // ends as an empty list. A wrong field type inside a job still throws and fails the whole
    // list.
    const QJsonValue list = answer.toObject().value(QStringLiteral("jobs"));
    if (!list.isArray()) return jobs;
    for (const QJsonValue& job : list.toArray())
        if (job.isObject()) jobs.append(BackgroundJobCatalogItem::fromJson(job.toObject(), now));
    return jobs;
}

QString backgroundJobStatusColor(const QString& status) {
    if (status == QLatin1String("success")) return QStringLiteral("#FF5CCBB4");
    if (status == QLatin1String("partial")) return QStringLiteral("#FFFFB74D");
    if (status == QLatin1String("error")) return QStringLiteral("#FFE57373");
    if (status == QLatin1String("running")) return QStringLiteral("#FF6FB1F0");
    // Any other status ends here, including the "unknown" that the run parser fills in for a
    // missing one.
    return QStringLiteral("#FF9A93B5");
}

NivoraDebugPhase NivoraDebugPhase::fromJson(const QJsonObject& json) {
    NivoraDebugPhase phase;
    // Time and label are required, so an error here leaves no half-filled phase behind. The time
    // is kept as parsed, without the conversion to local time that job runs get.
    phase.at = diagRequiredTime(json, QStringLiteral("at"));
    phase.label = diagRequiredText(json, QStringLiteral("label"));
    phase.detail = diagOptionalText(json, QStringLiteral("detail"));
    return phase;
}

NivoraDebugLog NivoraDebugLog::fromJson(const QJsonObject& json) {
    NivoraDebugLog log;
    log.id = diagRequiredText(json, QStringLiteral("id"));
    log.at = diagRequiredTime(json, QStringLiteral("at"));
    // Must be present and a string, although the record does not keep it.
    diagRequiredText(json, QStringLiteral("conversationId"));
    log.triggerMessageId = diagRequiredText(json, QStringLiteral("triggerMessageId"));
    log.triggerType = diagTextOr(json, QStringLiteral("triggerType"), QStringLiteral("text"));
    log.triggerPreview = diagTextOr(json, QStringLiteral("triggerPreview"), QString());
    log.status = diagTextOr(json, QStringLiteral("status"), QStringLiteral("unknown"));
    log.skipReason = diagOptionalText(json, QStringLiteral("skipReason"));
    // Missing numbers stay unset instead of becoming 0, so a run without a measured duration
    // differs from one that took 0 ms.
    log.durationMs = diagOptionalInt(json, QStringLiteral("durationMs"));
    log.toolRounds = diagOptionalInt(json, QStringLiteral("toolRounds"));
    for (const QJsonValue& tool : diagListOf(json, QStringLiteral("toolsUsed")))
        log.toolsUsed.append(diagTextForm(tool));
    log.rawAssistant = diagOptionalText(json, QStringLiteral("rawAssistant"));
    log.replySent = diagOptionalText(json, QStringLiteral("replySent"));
    log.error = diagOptionalText(json, QStringLiteral("error"));
    const QJsonValue concurrent = json.value(QStringLiteral("concurrent"));
    // toBool(false) would quietly turn a string or a number into false, so the type is checked
    // first. Missing and null do count as false.
    if (!concurrent.isUndefined() && !concurrent.isNull() && !concurrent.isBool())
        diagWrongType(QStringLiteral("concurrent"), "true or false");
    log.concurrent = concurrent.toBool(false);
    const QJsonArray phases = diagListOf(json, QStringLiteral("phases"));
    for (qsizetype i = 0; i < phases.size(); ++i) {
        if (!phases[i].isObject())
            throw RecordParseError(QStringLiteral("phases[%1]").arg(i),
                                   QStringLiteral("must be a map"));
        try {
            log.phases.append(NivoraDebugPhase::fromJson(phases[i].toObject()));
        } catch (const RecordParseError& e) {
            // The phase parser knows only its own keys, so the index is added here: an error in
            // the third phase is rethrown under phases[2].
            throw e.under(QStringLiteral("phases[%1]").arg(i));
        }
    }
    return log;
}

QList<NivoraDebugLog> nivoraDebugLogsFromAnswer(const QJsonValue& answer) {
    const QJsonValue list = answer.toObject().value(QStringLiteral("logs"));
    // A missing list is an error here, and so is an answer that is not a map, since toObject then
    // gives an empty object without "logs". An empty list is valid and gives no logs.
    if (!list.isArray())
        throw RecordParseError(QStringLiteral("logs"), QStringLiteral("must be a list"));
    QList<NivoraDebugLog> logs;
    for (const QJsonValue& item : list.toArray()) {
        if (!item.isObject())
            throw RecordParseError(QStringLiteral("logs[]"), QStringLiteral("must be a map"));
        // An error in one entry leaves the loop, so the caller gets either all the logs or an
        // exception, never a part of them.
        logs.append(NivoraDebugLog::fromJson(item.toObject()));
    }
    return logs;
}
