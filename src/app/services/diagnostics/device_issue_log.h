#pragma once
// The device issue log's entry point for failed API calls. Records are kept in
// memory until the log itself (its storage, de-duplication and upload) binds.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

class ApiError;

struct DeviceIssueRecord {
    QString source;   // "api_error", ...
    QString message;  // the failure's text form
    QJsonObject context;
    QDateTime at;
};

class DeviceIssueLog {
public:
    // Called by the HTTP client with every failed request it passes on. Records
    // only server failures (status 0 or 500 and above) that are not local
    // refusals, transient network failures or known silent probes. Never throws.
    static void recordApiError(const ApiError& error) noexcept;

    // Errors reported by the view framework (QML warnings and errors) and
    // errors that escaped an asynchronous task. Never throw.
    static void recordFrameworkError(const QString& details) noexcept;
    static void recordZoneError(const QString& error, const QString& stack = {}) noexcept;
    // Any other failure, under the source tag of whoever met it
    // ("media_cache", ...). Never throws.
    static void record(const QString& error, const QString& source, const QString& stack = {},
                       const QJsonObject& context = {}) noexcept;

    // Whether recordApiError keeps this failure.
    static bool shouldRecordApiError(const ApiError& error);

    // Records waiting for the log to bind, oldest first (at most kMaxPending).
    static QList<DeviceIssueRecord> pendingRecords();
    static void clearPending();

    static constexpr int kMaxPending = 80;
};
