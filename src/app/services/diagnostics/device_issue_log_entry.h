#pragma once
// One de-duplicated failure of the device issue log: first and last time,
// how often it happened, the stack and the device's state when it first did.

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

struct DeviceIssueLogEntry {
    QString id;  // the first 16 hex digits of the fingerprint
    QDateTime at;
    QDateTime lastAt;
    int count = 1;
    QString source;  // "api_error", "zone_error", "framework_error", "slow_frame", ...
    QString message;
    QString stack;
    QJsonObject context;
    QJsonObject telemetry;
    std::optional<QDateTime> reportedAt;

    // Only the count, the last time and the report stamp ever change.
    DeviceIssueLogEntry repeated(const QDateTime& now) const;
    DeviceIssueLogEntry reported(const QDateTime& now) const;

    // The stored form; times in UTC.
    QJsonObject toJson() const;
    // None without a readable "at".
    static std::optional<DeviceIssueLogEntry> fromJson(const QJsonObject& json);
    // What the crash-report upload and the bug ticket carry.
    QJsonObject toReportPayload() const;

    bool operator==(const DeviceIssueLogEntry&) const = default;
};

// Lowercase hex SHA-256 of "<source>|<message, digit runs as #, trimmed>|<first
// non-blank stack line>": failures that differ only in numbers share it.
QString deviceIssueFingerprint(const QString& source, const QString& message, const QString& stack);

// The stack as stored: cut to 6000 characters with a note when longer.
QString formatIssueStack(const QString& stack);
