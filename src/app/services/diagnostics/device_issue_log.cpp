#include "services/diagnostics/device_issue_log.h"

#include "core/net/api_errors.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcIssueLog, "quillo.issuelog")

namespace {

QList<DeviceIssueRecord>& pending() {
    static QList<DeviceIssueRecord> records;
    return records;
}

bool isTimeout(ApiErrorKind kind) {
    return kind == ApiErrorKind::receiveTimeout || kind == ApiErrorKind::connectionTimeout ||
           kind == ApiErrorKind::sendTimeout;
}

bool isConnectionFailure(ApiErrorKind kind) {
    return isTimeout(kind) || kind == ApiErrorKind::connectionError ||
           kind == ApiErrorKind::unknown;
}

bool isSilentSessionProbe(const ApiError& e) {
    if (e.path != QLatin1String("/api/auth/me") && e.path != QLatin1String("/api/auth/refresh"))
        return false;
    const int status = e.statusCode.value_or(-1);
    if (status == 502 || status == 503 || status == 504) return true;
    return !e.hasResponse() && isConnectionFailure(e.kind);
}

bool isSilentUploadError(const ApiError& e) {
    if (!e.path.startsWith(QLatin1String("/api/media-bank")) &&
        !e.path.startsWith(QLatin1String("/api/media/upload")))
        return false;
    if (e.kind == ApiErrorKind::cancel) return false;
    if (e.kind == ApiErrorKind::connectionTimeout || e.kind == ApiErrorKind::sendTimeout ||
        e.kind == ApiErrorKind::connectionError || e.kind == ApiErrorKind::unknown)
        return true;
    const int status = e.statusCode.value_or(0);
    return status == 408 || status == 409 || status == 429 || status >= 500;
}

bool isSilentTractiveRetry(const ApiError& e) {
    return e.path.startsWith(QLatin1String("/api/tractive/pets/")) &&
           (e.path.endsWith(QLatin1String("/history")) ||
            e.path.endsWith(QLatin1String("/live"))) &&
           isTimeout(e.kind);
}

bool isSilentKelvixPoll(const ApiError& e) {
    static const QStringList paths = {QStringLiteral("/api/kelvix/weight-diffs"),
                                      QStringLiteral("/api/kelvix/kittens"),
                                      QStringLiteral("/api/kelvix/status")};
    return paths.contains(e.path) && isConnectionFailure(e.kind);
}

}  // namespace

bool DeviceIssueLog::shouldRecordApiError(const ApiError& e) {
    static const QStringList backgroundPaths = {
        QStringLiteral("/api/users/me/nivora-location/sync"),
        QStringLiteral("/api/users/me/nivora-location/weather"),
        QStringLiteral("/api/tractive/geofences"), QStringLiteral("/api/tractive/watch")};
    if (e.extraIsTrue(QStringLiteral("pausedReject"))) return false;
    if (e.path.startsWith(QLatin1String("/api/crash-reports"))) return false;
    if (backgroundPaths.contains(e.path)) return false;
    if (isSilentSessionProbe(e) || isSilentUploadError(e) || isSilentTractiveRetry(e) ||
        isSilentKelvixPoll(e))
        return false;
    if (isTransientNetworkError(e)) return false;
    if (!e.statusCode) return false;
    return *e.statusCode == 0 || *e.statusCode >= 500;
}

void DeviceIssueLog::recordApiError(const ApiError& error) noexcept {
    try {
        if (!shouldRecordApiError(error)) return;
        QJsonObject context{{QStringLiteral("path"), error.path},
                            {QStringLiteral("method"), QString::fromLatin1(error.method)},
                            {QStringLiteral("statusCode"), error.statusCode.value_or(0)},
                            {QStringLiteral("type"), apiErrorKindName(error.kind)}};
        auto& records = pending();
        records.append({QStringLiteral("api_error"), error.toString(), context,
                        QDateTime::currentDateTimeUtc()});
        while (records.size() > kMaxPending) records.removeFirst();
    } catch (const std::exception& e) {
        qCWarning(lcIssueLog) << "DeviceIssueLog recordApiError failed:" << e.what();
    } catch (...) {
        qCWarning(lcIssueLog) << "DeviceIssueLog recordApiError failed";
    }
}

namespace {
void appendRecord(const QString& source, const QString& message, const QJsonObject& context) {
    auto& records = pending();
    records.append({source, message, context, QDateTime::currentDateTimeUtc()});
    while (records.size() > DeviceIssueLog::kMaxPending) records.removeFirst();
}
}  // namespace

void DeviceIssueLog::recordFrameworkError(const QString& details) noexcept {
    try {
        appendRecord(QStringLiteral("framework_error"), details, {});
    } catch (...) {
        qCWarning(lcIssueLog) << "DeviceIssueLog recordFrameworkError failed";
    }
}

void DeviceIssueLog::recordZoneError(const QString& error, const QString& stack) noexcept {
    try {
        appendRecord(QStringLiteral("zone_error"), error, {{QStringLiteral("stack"), stack}});
    } catch (...) {
        qCWarning(lcIssueLog) << "DeviceIssueLog recordZoneError failed";
    }
}

void DeviceIssueLog::record(const QString& error, const QString& source, const QString& stack,
                            const QJsonObject& context) noexcept {
    try {
        QJsonObject withStack = context;
        if (!stack.isEmpty()) withStack.insert(QStringLiteral("stack"), stack);
        appendRecord(source, error, withStack);
    } catch (...) {
        qCWarning(lcIssueLog) << "DeviceIssueLog record failed";
    }
}

QList<DeviceIssueRecord> DeviceIssueLog::pendingRecords() {
    return pending();
}

void DeviceIssueLog::clearPending() {
    pending().clear();
}
