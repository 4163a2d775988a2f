#pragma once
// The device issue log itself: the newest 80 failures of this device,
// de-duplicated by fingerprint, kept in the preferences store and uploaded as
// crash reports 8 s after the last record while signed in and online.
//
// Records reach it through the DeviceIssueLog facade; the screens read its
// state and call reloadFromStorage, markReported and clear.

#include "core/base/providers.h"
#include "services/diagnostics/device_issue_log.h"
#include "services/diagnostics/device_issue_log_entry.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>

#include <memory>

class AppTimer;
class Clock;

using DeviceIssueLogState = QList<DeviceIssueLogEntry>;

class DeviceIssueLogNotifier : public StateNotifier<DeviceIssueLogState> {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 80;
    static constexpr int kUploadDelayMs = 8000;
    static constexpr int kUploadBatch = 25;
    static constexpr int kUploadTimeoutMs = 20000;
    static inline const QString kEntriesKey = QStringLiteral("device_issue_log_v1");
    static inline const QString kUploadedKey = QStringLiteral("device_issue_uploaded_v1");

    // Binds the facade and starts loading the stored log.
    explicit DeviceIssueLogNotifier(ProviderContainer& container);
    ~DeviceIssueLogNotifier() override;

    // Applies the record after the current event, once the log is loaded.
    void scheduleRecord(PendingIssueRecord record);
    // Re-reads the stored log and merges it with what is shown.
    QCoro::Task<void> reloadFromStorage();
    // Stamps the entries as filed as a bug ticket.
    QCoro::Task<void> markReported(QSet<QString> ids);
    // Empties the log and forgets what was uploaded.
    QCoro::Task<void> clear();

    bool isLoaded() const { return m_loaded; }
    Clock& clock() const { return m_clock; }
    // Entry id -> the count the server last accepted.
    QHash<QString, int> uploadedCounts() const { return m_uploaded; }

signals:
    void loaded();
    // After every upload attempt (for tests and diagnostics).
    void uploadFinished(bool succeeded);

private:
    QCoro::Task<void> load();
    void runPending();
    void recordInternal(const PendingIssueRecord& record);
    QJsonObject telemetrySnapshot() const;
    void publish(DeviceIssueLogState entries);
    void persistEntries();
    void persistUploadedCounts();
    bool needsUpload(const DeviceIssueLogEntry& entry) const;
    void scheduleUploadFlush();
    QCoro::Task<void> flushUploads();

    ProviderContainer& m_container;
    Clock& m_clock;
    bool m_loaded = false;
    bool m_uploading = false;
    QList<PendingIssueRecord> m_pending;
    QHash<QString, int> m_uploaded;
    QString m_deviceLabel = QStringLiteral("windows");
    std::unique_ptr<AppTimer> m_uploadTimer;
};

extern const Provider<DeviceIssueLogNotifier> deviceIssueLogProvider;

// Reading it brings the log up: the notifier, and the flags the recorders
// mirror from the session and airplane mode.
extern const Provider<QObject> deviceIssueLogBootstrapProvider;
