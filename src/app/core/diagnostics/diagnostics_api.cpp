/*
 * Sends the diagnostic requests and passes each answer's JSON to the parsers of the diagnostics
 * records. Every function awaits its request before it parses, so an error from the client or from
 * a parser reaches the caller through the awaited task.
 */
#include "core/diagnostics/diagnostics_api.h"

#include "core/net/api_client.h"
#include "models/record_parse_error.h"

namespace DiagnosticsApi {

QCoro::Task<std::optional<OwmUsage>> weatherUsage(ApiClient* api) {
    auto request = api->get(QStringLiteral("/api/weather/usage"));
    const ApiResponse response = co_await std::move(request);
    // Null or undefined counts as "no figures" and is no error; another value that is not a map,
    // such as a list, throws.
    if (response.data.isNull() || response.data.isUndefined()) co_return std::nullopt;
    if (!response.data.isObject())
        throw RecordParseError(QString(), QStringLiteral("must be a map"));
    co_return OwmUsage::fromJson(response.data.toObject());
}

QCoro::Task<QList<BackgroundJobCatalogItem>> backgroundJobs(ApiClient* api, QDateTime now) {
    auto request = api->get(QStringLiteral("/api/admin/background-jobs"));
    const ApiResponse response = co_await std::move(request);
    // The caller's time is passed on because the parser uses it for runs without a readable start
    // time.
    co_return backgroundJobsFromAnswer(response.data, now);
}

QCoro::Task<QList<NivoraDebugLog>> nivoraDebugLogs(ApiClient* api) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("80"));
    auto request = api->get(QStringLiteral("/api/nivora/debug/logs"), query);
    const ApiResponse response = co_await std::move(request);
    // An answer without a "logs" list throws here, whereas the background jobs parser returns an
    // empty list when "jobs" is missing.
    co_return nivoraDebugLogsFromAnswer(response.data);
}

QCoro::Task<void> clearNivoraDebugLogs(ApiClient* api) {
    auto request = api->del(QStringLiteral("/api/nivora/debug/logs"));
    co_await std::move(request);
}

}  // namespace DiagnosticsApi
