#pragma once
// The self-update's state machine: it learns the installed build, checks the
// feed at start, every hour, on return to the foreground and on demand,
// downloads the newest release (or, to go back, the build installed before
// the last update) with speed and time left, and hands the verified archive
// to the updater before the client ends. Its snapshot is what the update
// screen, the home card and the settings hub's dot show.

#include "core/base/providers.h"
#include "core/updates/remote_release.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppUpdateBackend;
class AppTimer;
class Clock;
class LocalDb;

enum class AppUpdatePhase {
    idle,
    checking,
    upToDate,
    updateAvailable,
    downloading,
    downloadComplete,
    installing,
    error
};

struct AppUpdateSnapshot {
    AppUpdatePhase phase = AppUpdatePhase::idle;
    int installedBuildNumber = 0;
    QString installedLabel;
    std::optional<RemoteReleaseInfo> remote;
    std::optional<StoredInstallRelease> previousRelease;
    bool rollbackMode = false;
    std::optional<QString> errorMessage;
    qint64 bytesReceived = 0;
    qint64 totalBytes = 0;
    double speedBps = 0.0;
    std::optional<std::chrono::seconds> eta;
    std::optional<QString> localFilePath;
    std::optional<QDateTime> lastCheckedAt;
    bool manualCheck = false;

    // bytesReceived / totalBytes within 0..1; 0 without a total.
    double progress() const;
    // The remote release is newer than the running build.
    bool remoteIsNewer() const;
    bool operator==(const AppUpdateSnapshot&) const = default;
};

class AppUpdateNotifier : public StateNotifier<AppUpdateSnapshot> {
public:
    static constexpr int kHourlyCheckMs = 3600 * 1000;
    static constexpr qint64 kAutomaticSpacingSecs = 300;
    static constexpr qint64 kResumeSpacingSecs = 3600;
    static constexpr int kExitDelayMs = 400;
    static constexpr qint64 kProgressPublishMs = 100;  // at most ten a second

    AppUpdateNotifier(AppUpdateBackend& backend, Clock& clock, LocalDb& db);
    ~AppUpdateNotifier() override;

    // Reads what is installed, clears old archives, starts the hourly check
    // and runs the first one.
    QCoro::Task<void> bootstrap();
    QCoro::Task<void> checkForUpdates(bool manual);
    void onAppLifecycleResumed();
    void onUpdateScreenOpened();
    QCoro::Task<void> startDownload(bool rollback = false);
    void cancelDownload();
    QCoro::Task<void> installUpdate();

    // How the client ends after the hand-off (tests put a recorder here).
    using ExitHook = std::function<void(int code)>;
    static ExitHook setExitHook(ExitHook hook);

private:
    void clearStaleErrorForDisplay();
    void onProgress(qint64 received, qint64 total, qint64 targetSize, quint64 generation);
    void publish(AppUpdateSnapshot next);
    void flushProgress();

    AppUpdateBackend& m_backend;
    Clock& m_clock;
    LocalDb& m_db;
    std::unique_ptr<AppTimer> m_hourly;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_bootstrapped = false;

    // Speed estimate of the running download.
    QList<qint64> m_samples;
    std::optional<qint64> m_lastSampleMs;
    qint64 m_lastSampleBytes = 0;
    // Progress waiting for its turn to be published.
    std::optional<AppUpdateSnapshot> m_pendingProgress;
    qint64 m_lastPublishMs = -1;
    std::unique_ptr<AppTimer> m_progressFlush;
    quint64 m_downloadGeneration = 0;
};

// Made on first use; its bootstrap runs right after.
extern const Provider<AppUpdateNotifier> appUpdateProvider;
