#pragma once
// The diagnostic screens' requests: today's weather-provider calls, the
// background jobs and the persona's recent runs. Failures throw (the HTTP
// client's error, or RecordParseError for an answer that does not parse).

#include "core/diagnostics/diagnostics_records.h"

#include <QCoro/QCoroTask>

#include <optional>

class ApiClient;

namespace DiagnosticsApi {

// GET "/api/weather/usage"; none for an empty answer.
QCoro::Task<std::optional<OwmUsage>> weatherUsage(ApiClient* api);
// GET "/api/admin/background-jobs".
QCoro::Task<QList<BackgroundJobCatalogItem>> backgroundJobs(ApiClient* api, QDateTime now);
// GET "/api/nivora/debug/logs?limit=80".
QCoro::Task<QList<NivoraDebugLog>> nivoraDebugLogs(ApiClient* api);
// DELETE "/api/nivora/debug/logs".
QCoro::Task<void> clearNivoraDebugLogs(ApiClient* api);

}  // namespace DiagnosticsApi
