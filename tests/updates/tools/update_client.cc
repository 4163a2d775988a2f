// The client's update feature as a process of its own: it checks the dev
// server's feed, downloads the newest release, hands it to the updater and
// ends as the client does. Arguments:
//   <server url> <updates folder> <install folder> <copy folder> <database>
//   <installed build number> <installed label>
// Exit code 0 after the hand-off; 3 when no download completed; 4 when the
// hand-off failed (the error is printed).

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/db/local_db.h"
#include "core/net/api_client.h"
#include "core/updates/app_update_notifier.h"
#include "core/updates/updates_folder.h"
#include "services/updates/app_update_service.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

QCoro::Task<void> runUpdate(AppUpdateNotifier* updates) {
    auto booting = updates->bootstrap();
    co_await std::move(booting);
    if (updates->state().phase == AppUpdatePhase::updateAvailable) {
        auto downloading = updates->startDownload(false);
        co_await std::move(downloading);
    }
    if (updates->state().phase != AppUpdatePhase::downloadComplete) {
        std::fprintf(stderr, "no download: %s\n",
                     qPrintable(updates->state().errorMessage.value_or(QString())));
        QCoreApplication::exit(3);
        co_return;
    }
    auto installing = updates->installUpdate();
    co_await std::move(installing);
    if (updates->state().phase == AppUpdatePhase::downloadComplete) {
        std::fprintf(stderr, "hand-off failed: %s\n",
                     qPrintable(updates->state().errorMessage.value_or(QString())));
        QCoreApplication::exit(4);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 8) return 2;
    setAppUpdatesDirectoryOverride(args.at(2));
    ProviderContainer container;
    container.overrideWith(apiProvider, std::make_unique<ApiClient>(args.at(1)));
    LocalDbOptions db;
    db.path = args.at(5);
    container.overrideWith(localDbProvider, std::make_unique<LocalDb>(db));
    auto service = std::make_unique<AppUpdateService>([url = args.at(1)] { return url; }, nullptr);
    service->setInstallDirOverride(args.at(3));
    service->setUpdaterCopyFolderOverride(args.at(4));
    service->setInstalledInfoOverride(
        InstalledBuildInfo{args.at(6).toInt(), args.at(7), QStringLiteral("1.6.3")});
    container.overrideWith<AppUpdateBackend>(appUpdateServiceProvider, std::move(service));
    AppUpdateNotifier updates(container.read(appUpdateServiceProvider),
                              container.read(clockProvider).clock(),
                              container.read(localDbProvider));
    QTimer::singleShot(0, &app, [&updates] { fireAndForget(runUpdate(&updates), "update child"); });
    return app.exec();
}
