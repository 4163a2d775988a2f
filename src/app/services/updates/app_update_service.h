#pragma once
// The update feature's outside world: the release feed in the server's
// download area, archives streamed into the updates folder and checked
// against the feed's SHA-256 on a worker thread, the clean-up of archives
// of builds already installed, and the hand-off to the updater program.
// It has an HTTP client of its own: the download area is public, so no
// token and none of the API client's retries go with these requests.

#include "core/updates/app_update_backend.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class UpdatesFileHold;
class WatcherControlNotifier;

class AppUpdateService final : public QObject, public AppUpdateBackend {
    Q_OBJECT
public:
    static constexpr int kFeedTimeoutMs = 30000;

    // `serverUrl` gives the server's base URL when a request starts;
    // `watcher` (may be null) is ended before and restarted after a failed
    // hand-off.
    AppUpdateService(std::function<QString()> serverUrl, WatcherControlNotifier* watcher,
                     QObject* parent = nullptr);
    ~AppUpdateService() override;

    QCoro::Task<InstalledBuildInfo> readInstalledInfo() override;
    // The usable releases of "releases.json" in feed order; never fails.
    QCoro::Task<QList<RemoteReleaseInfo>> fetchAllReleases();
    QCoro::Task<std::optional<RemoteReleaseInfo>> fetchLatestRemoteRelease() override;
    QCoro::Task<std::optional<RemoteReleaseInfo>> fetchReleaseByBuildNumber(int build) override;
    QCoro::Task<std::optional<QString>> findVerifiedLocalRelease(
        RemoteReleaseInfo release) override;
    QCoro::Task<QString> downloadRelease(Progress onProgress, RemoteReleaseInfo release) override;
    void cancelDownload() override;
    QCoro::Task<void> cleanupInstalledDownloads(int installedBuildNumber) override;
    QCoro::Task<bool> reverifyArchive(QString archivePath, QString expectedSha256) override;
    QCoro::Task<void> launchUpdater(QString archivePath) override;

    // The folder of the running executable (or the one a test names).
    QString installDir() const;
    // The blocking steps, for the worker thread and tests.
    static bool verifySha256(const QString& file, const QString& expectedHex);
    static void cleanupBlocking(const QString& folder, int installedBuildNumber);

    // Tests: a pretended installation, and where the updater's copy goes.
    void setInstalledInfoOverride(std::optional<InstalledBuildInfo> info) {
        m_installedOverride = std::move(info);
    }
    void setInstallDirOverride(QString dir) { m_installDirOverride = std::move(dir); }
    void setUpdaterCopyFolderOverride(QString dir) { m_copyFolderOverride = std::move(dir); }
    // The arguments the last updater was started with.
    QStringList lastUpdaterArguments() const { return m_lastUpdaterArguments; }

private:
    struct Transfer {
        QPointer<QNetworkReply> reply;
        QString cancelReason;
    };
    QCoro::Task<QByteArray> getText(QUrl url);
    std::optional<QUrl> downloadArea() const;

    std::function<QString()> m_serverUrl;
    QPointer<WatcherControlNotifier> m_watcher;
    QNetworkAccessManager* m_net;
    std::shared_ptr<Transfer> m_transfer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::optional<InstalledBuildInfo> m_installedOverride;
    QString m_installDirOverride;
    QString m_copyFolderOverride;
    QStringList m_lastUpdaterArguments;
    // The archive handed to the updater stays put until the client ends.
    std::unique_ptr<UpdatesFileHold> m_handedOff;
};
