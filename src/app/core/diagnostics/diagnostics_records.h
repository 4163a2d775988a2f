#pragma once
// What the diagnostic and persona screens read from the server: today's
// weather-provider calls, the background jobs with their runs and the
// persona's recent runs. Each `fromJson` throws RecordParseError for a value
// of the wrong type, so a load either parses completely or fails.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Today's calls to the weather provider, counted by the server.
struct OwmUsage {
    int totalCalls = 0;
    int limit = 1000;
    int perUserLimit = 1;
    int nivoraLimit = 100;
    // A user id, or "nivora" for the persona, to its calls.
    QMap<QString, int> bySource;

    static OwmUsage fromJson(const QJsonObject& json);
};

// count / limit within 0..1; 0 when the limit is below 1.
double usageRatio(int count, int limit);
// Red from 0.85, amber from 0.55, else teal (ARGB text).
QString usageLevelColor(double ratio);

struct BackgroundJobRunEntry {
    QString id;
    QDateTime startedAt;  // local; the time of parsing when unreadable
    QString status = QStringLiteral("unknown");
    std::optional<QString> summary;
    std::optional<QString> detail;

    static BackgroundJobRunEntry fromJson(const QJsonObject& json, const QDateTime& now);
};

struct BackgroundJobCatalogItem {
    QString displayName;
    QString category = QStringLiteral("cron");
    std::optional<QString> schedule;
    std::optional<BackgroundJobRunEntry> lastRun;
    QList<BackgroundJobRunEntry> recentRuns;

    static BackgroundJobCatalogItem fromJson(const QJsonObject& json, const QDateTime& now);
};

// The jobs of an answer {"jobs": [...]}: none without a list, objects only.
QList<BackgroundJobCatalogItem> backgroundJobsFromAnswer(const QJsonValue& answer,
                                                         const QDateTime& now);
// A run's status colour (ARGB text).
QString backgroundJobStatusColor(const QString& status);

struct NivoraDebugPhase {
    QDateTime at;
    QString label;
    std::optional<QString> detail;

    static NivoraDebugPhase fromJson(const QJsonObject& json);
};

struct NivoraDebugLog {
    QString id;
    QDateTime at;
    QString triggerMessageId;
    QString triggerType = QStringLiteral("text");
    QString triggerPreview;
    QString status = QStringLiteral("unknown");
    std::optional<QString> skipReason;
    std::optional<qint64> durationMs;
    std::optional<qint64> toolRounds;
    QStringList toolsUsed;
    std::optional<QString> rawAssistant;
    std::optional<QString> replySent;
    std::optional<QString> error;
    bool concurrent = false;
    QList<NivoraDebugPhase> phases;

    static NivoraDebugLog fromJson(const QJsonObject& json);
};

// The runs of an answer {"logs": [...]}, in the server's order; throws when
// "logs" is not a list of records.
QList<NivoraDebugLog> nivoraDebugLogsFromAnswer(const QJsonValue& answer);
