#pragma once
// A crash report as the server hands it to administrators: one failure that
// some device's issue log uploaded, folded with its repeats.

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

struct CrashReportEntry {
    QString id = {};           // the server's id of the report
    QString fingerprint = {};  // the id the uploading device gave the issue
    QString userId = {};
    QString userName = QStringLiteral("Unknown");
    QString source = QStringLiteral("unknown");
    QString message = {};
    QString stack = {};
    int count = 1;
    QDateTime firstAt = {};  // local time
    QDateTime lastAt = {};   // local time
    std::optional<QString> appVersion = {};
    std::optional<QString> platform = {};
    std::optional<QString> deviceLabel = {};
    std::optional<QString> clientLabel = {};
    std::optional<QString> route = {};
    QJsonObject context = {};
    QJsonObject telemetry = {};

    // Throws RecordParseError when a value has the wrong wire type. Times
    // that are missing or do not parse read as `now`.
    static CrashReportEntry fromJson(const QJsonObject& json, const QDateTime& now);

    // User, version, platform, device and route, those present, joined by " · ".
    QString metaLine() const;
    // The map that files the report as a bug ticket: the same keys, in the
    // same order, as a device issue log entry's report.
    QJsonObject toReportPayload() const;

    bool operator==(const CrashReportEntry&) const = default;
};

// The reports of a list answer's body: none when it holds no "reports"
// array; elements that are not objects and reports without an id or a
// message are skipped; a report of the wrong shape fails the whole list.
QList<CrashReportEntry> crashReportsFromListBody(const QJsonValue& body, const QDateTime& now);
