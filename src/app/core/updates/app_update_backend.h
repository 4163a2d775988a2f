#pragma once
// What the update state machine needs of the outside world: the installed
// build, the release feed, the files in the updates folder and the updater
// program. The real one is the app update service; its provider lives
// beside it.

#include "core/base/providers.h"
#include "core/updates/remote_release.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

// A download stopped on purpose: by the user ("user") or by a newer
// download ("replaced"). Not a failure to show.
class AppUpdateCancelled : public std::runtime_error {
public:
    explicit AppUpdateCancelled(QString reason)
        : std::runtime_error("Download cancelled (" + reason.toStdString() + ")")
        , m_reason(std::move(reason)) {}
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

class AppUpdateBackend {
public:
    using Progress = std::function<void(qint64 received, qint64 total)>;
    virtual ~AppUpdateBackend() = default;

    virtual QCoro::Task<InstalledBuildInfo> readInstalledInfo() = 0;
    // The newest usable release; none when there is none. Fails only when
    // the fallback feed cannot be read.
    virtual QCoro::Task<std::optional<RemoteReleaseInfo>> fetchLatestRemoteRelease() = 0;
    virtual QCoro::Task<std::optional<RemoteReleaseInfo>> fetchReleaseByBuildNumber(int build) = 0;
    // A verified archive of the release already on disk.
    virtual QCoro::Task<std::optional<QString>> findVerifiedLocalRelease(
        RemoteReleaseInfo release) = 0;
    // The verified archive's path; throws on failure (AppUpdateCancelled
    // when cancelled).
    virtual QCoro::Task<QString> downloadRelease(Progress onProgress,
                                                 RemoteReleaseInfo release) = 0;
    virtual void cancelDownload() = 0;
    virtual QCoro::Task<void> cleanupInstalledDownloads(int installedBuildNumber) = 0;
    // Checks the archive once more; a mismatch deletes it.
    virtual QCoro::Task<bool> reverifyArchive(QString archivePath, QString expectedSha256) = 0;
    // Ends the watcher and starts the updater detached with the archive;
    // throws when the updater is missing or cannot be started (the watcher
    // then runs again when it is switched on).
    virtual QCoro::Task<void> launchUpdater(QString archivePath) = 0;
};

// Defined with the app update service.
extern const Provider<AppUpdateBackend> appUpdateServiceProvider;
