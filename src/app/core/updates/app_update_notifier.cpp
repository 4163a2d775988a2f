/*
 * Drives the self-update as a chain of coroutines over one published snapshot. A check compares
 * the installed build with the feed, a download fills in the archive path, and an install verifies
 * that archive, starts the updater and ends the client. Each step copies the current snapshot,
 * changes it and hands it to publish, which notifies the views. Two guards protect the work across
 * suspensions: a shared alive flag for a destroyed notifier, and a generation number for a
 * download that was cancelled or replaced. Progress reports are throttled before they reach the
 * snapshot.
 */
#include "core/updates/app_update_notifier.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/base/task_outcome.h"
#include "core/db/local_db.h"
#include "core/updates/app_update_backend.h"
#include "core/updates/app_update_errors.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <numeric>

namespace {

// One hook for the whole process, created on first use, so replacing it affects every notifier.
AppUpdateNotifier::ExitHook& updateExitHook() {
    static AppUpdateNotifier::ExitHook hook = [](int code) { QCoreApplication::exit(code); };
    return hook;
}

QString updateFailureText(const std::exception_ptr& error) {
    return errorTextOf(error);
}

// The type of a stored exception can only be learned by throwing it again. The pointer must not be
// null; the caller passes the exception it is just handling.
bool isUpdateCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppUpdateCancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

double AppUpdateSnapshot::progress() const {
    // Avoids a division by zero when the size is unknown. The clamp covers a transfer that reports
    // more than its total: 130 of 120 bytes gives 1.0.
    if (totalBytes < 1) return 0.0;
    return std::clamp(double(bytesReceived) / double(totalBytes), 0.0, 1.0);
}

bool AppUpdateSnapshot::remoteIsNewer() const {
    // An equal build is not newer, and without a remote the answer is false. An unknown installed
    // build of 0 makes any positive remote build count as newer.
    return remote && installedBuildNumber < remote->buildNumber;
}

AppUpdateNotifier::AppUpdateNotifier(AppUpdateBackend& backend, Clock& clock, LocalDb& db)
    : m_backend(backend), m_clock(clock), m_db(db) {}

// Coroutines hold their own copy of this shared flag, so after a suspension they can see that the
// notifier is gone and return before touching a member.
AppUpdateNotifier::~AppUpdateNotifier() {
    *m_alive = false;
}

AppUpdateNotifier::ExitHook AppUpdateNotifier::setExitHook(ExitHook hook) {
    // Hands back the former hook, so that a test can restore it.
    return std::exchange(updateExitHook(), std::move(hook));
}

void AppUpdateNotifier::publish(AppUpdateSnapshot next) {
    // Waiting progress is dropped even when the new snapshot equals the current one; otherwise the
    // flush timer could later put older figures over a newer state. A caller that wants the
    // waiting figures must merge them before it calls this.
    m_pendingProgress.reset();
    if (m_progressFlush) m_progressFlush->stop();
    if (next == state()) return;
    setState(std::move(next));
}

QCoro::Task<void> AppUpdateNotifier::bootstrap() {
    if (m_bootstrapped) co_return;
    // Set before the first suspension, so a second call returns at once even while the first is
    // still waiting.
    m_bootstrapped = true;
    std::shared_ptr<bool> alive = m_alive;
    // The previous-release row lives in the local database, which may not
    // be open yet this early.
    auto opening = m_db.init();
    co_await std::move(opening);
    if (!*alive) co_return;
    auto reading = m_backend.readInstalledInfo();
    const InstalledBuildInfo installed = co_await std::move(reading);
    if (!*alive) co_return;
    auto cleaning = m_backend.cleanupInstalledDownloads(installed.buildNumber);
    co_await std::move(cleaning);
    if (!*alive) co_return;
    auto loadingRow = m_db.loadPreUpdateRelease(appUpdatePlatformKey());
    const std::optional<QJsonObject> row = co_await std::move(loadingRow);
    if (!*alive) co_return;
    // Copied after the last wait, so that changes made to the state in the meantime survive and
    // only the installed-build fields are replaced.
    AppUpdateSnapshot next = state();
    next.installedBuildNumber = installed.buildNumber;
    next.installedLabel = installed.label;
    next.previousRelease = row ? StoredInstallRelease::fromRow(*row) : std::nullopt;
    publish(std::move(next));

    m_hourly = m_clock.createTimer();
    QObject::connect(m_hourly.get(), &AppTimer::timeout, this, [this] {
        fireAndForget(checkForUpdates(false), QStringLiteral("AppUpdate hourly check"));
    });
    m_hourly->start(kHourlyCheckMs);
    auto checking = checkForUpdates(false);
    co_await std::move(checking);
}

// Runs one check from reading the installed build to the resulting phase. A running download is
// left alone, even by a manual check. An automatic check also returns if the last one finished
// less than 300 seconds ago: after 299 seconds it is skipped, after 300 it runs.
QCoro::Task<void> AppUpdateNotifier::checkForUpdates(bool manual) {
    if (state().phase == AppUpdatePhase::downloading) co_return;
    if (!manual && state().lastCheckedAt &&
        state().lastCheckedAt->secsTo(m_clock.now()) < kAutomaticSpacingSecs)
        co_return;
    std::shared_ptr<bool> alive = m_alive;
    {
        AppUpdateSnapshot next = state();
        // Published before the first suspension, so the views show the check as soon as it is
        // called.
        next.phase = AppUpdatePhase::checking;
        next.manualCheck = manual;
        next.errorMessage.reset();
        next.rollbackMode = false;
        publish(std::move(next));
    }
    try {
        auto reading = m_backend.readInstalledInfo();
        const InstalledBuildInfo installed = co_await std::move(reading);
        if (!*alive) co_return;
        auto loadingRow = m_db.loadPreUpdateRelease(appUpdatePlatformKey());
        const std::optional<QJsonObject> row = co_await std::move(loadingRow);
        if (!*alive) co_return;
        const std::optional<StoredInstallRelease> previous =
            row ? StoredInstallRelease::fromRow(*row) : std::nullopt;
        auto fetching = m_backend.fetchLatestRemoteRelease();
        const std::optional<RemoteReleaseInfo> latest = co_await std::move(fetching);
        if (!*alive) co_return;
        // Taken after the feed has answered, so the spacing between checks counts from the answer
        // and not from the request.
        const QDateTime checkedAt = m_clock.now();

        AppUpdateSnapshot next = state();
        next.installedBuildNumber = installed.buildNumber;
        next.installedLabel = installed.label;
        next.previousRelease = previous;
        next.lastCheckedAt = checkedAt;
        if (!latest) {
            next.phase = AppUpdatePhase::upToDate;
            next.remote.reset();
            publish(std::move(next));
            co_return;
        }
        const bool newer = installed.buildNumber < latest->buildNumber;
        if (newer) {
            auto finding = m_backend.findVerifiedLocalRelease(*latest);
            const std::optional<QString> local = co_await std::move(finding);
            if (!*alive) co_return;
            // A verified archive already on disk makes a download needless. Both byte counts get
            // the full size, so a release with a known size shows as complete, and installUpdate
            // can go on from the path.
            if (local) {
                next.phase = AppUpdatePhase::downloadComplete;
                next.remote = latest;
                next.localFilePath = local;
                next.bytesReceived = latest->sizeBytes;
                next.totalBytes = latest->sizeBytes;
                publish(std::move(next));
                co_return;
            }
        } else {
            // With nothing newer on offer, archives in the updates folder are cleaned up against
            // the installed build.
            auto cleaning = m_backend.cleanupInstalledDownloads(installed.buildNumber);
            co_await std::move(cleaning);
            if (!*alive) co_return;
        }
        next.phase = newer ? AppUpdatePhase::updateAvailable : AppUpdatePhase::upToDate;
        if (newer)
            next.remote = latest;
        else
            next.remote.reset();
        publish(std::move(next));
    } catch (...) {
        // Tested before anything else here, as the handler reads the clock and the state, which
        // belong to a living notifier.
        if (!*alive) co_return;
        const QString raw = updateFailureText(std::current_exception());
        AppUpdateSnapshot next = state();
        // A failed check counts for the spacing too, so automatic checks do not hammer an
        // unreachable feed.
        next.lastCheckedAt = m_clock.now();
        if (manual) {
            next.phase = AppUpdatePhase::error;
            // The raw text is stored as it is; turning it into a readable message is left to
            // formatAppUpdateErrorMessage.
            next.errorMessage = raw;
            next.remote.reset();
        } else {
            // An automatic check never shows an error.
            if (next.phase == AppUpdatePhase::error || next.phase == AppUpdatePhase::checking ||
                next.phase == AppUpdatePhase::idle)
                next.phase =
                    next.installedBuildNumber < 1 ? AppUpdatePhase::idle : AppUpdatePhase::upToDate;
            next.errorMessage.reset();
        }
        publish(std::move(next));
    }
}

void AppUpdateNotifier::onAppLifecycleResumed() {
    // Returning to the foreground is held to 3600 seconds, far more than the 300 of other
    // automatic checks, while a client that has not checked yet goes straight on.
    if (state().lastCheckedAt && state().lastCheckedAt->secsTo(m_clock.now()) < kResumeSpacingSecs)
        return;
    fireAndForget(checkForUpdates(false), QStringLiteral("AppUpdate resume check"));
}

void AppUpdateNotifier::onUpdateScreenOpened() {
    // Must come first: the check below may return without publishing because of its spacing, and
    // an old error would then stay on the screen.
    clearStaleErrorForDisplay();
    fireAndForget(checkForUpdates(false), QStringLiteral("AppUpdate screen check"));
}

void AppUpdateNotifier::clearStaleErrorForDisplay() {
    if (state().phase != AppUpdatePhase::error) return;
    AppUpdateSnapshot next = state();
    // A newer release that is still known can be offered again; otherwise the phase depends on
    // whether the installed build is known, with 0 leading to idle.
    if (!next.remoteIsNewer()) {
        next.phase =
            next.installedBuildNumber < 1 ? AppUpdatePhase::idle : AppUpdatePhase::upToDate;
        next.remote.reset();
    } else {
        next.phase = AppUpdatePhase::updateAvailable;
    }
    next.errorMessage.reset();
    publish(std::move(next));
}

// Settles the target first, then opens a new download generation and waits for the transfer. For a
// rollback the target is the stored earlier build, looked up in the feed by number; otherwise it
// is the known remote release, and the feed is asked only if there is none.
QCoro::Task<void> AppUpdateNotifier::startDownload(bool rollback) {
    std::shared_ptr<bool> alive = m_alive;
    std::optional<RemoteReleaseInfo> target;
    if (rollback) {
        if (!state().previousRelease) co_return;
        auto looking = m_backend.fetchReleaseByBuildNumber(state().previousRelease->buildNumber);
        target = co_await std::move(looking);
        if (!*alive) co_return;
        if (!target) {
            AppUpdateSnapshot next = state();
            next.phase = AppUpdatePhase::error;
            next.errorMessage = kAppUpdatePreviousBuildNotFound;
            publish(std::move(next));
            co_return;
        }
    } else {
        target = state().remote;
        if (!target) {
            auto fetching = m_backend.fetchLatestRemoteRelease();
            target = co_await std::move(fetching);
            if (!*alive) co_return;
        }
        // No release to download leaves the state as it was.
        if (!target) co_return;
    }

    // Samples of an earlier transfer would distort the speed of this one.
    m_samples.clear();
    m_lastSampleMs.reset();
    m_lastSampleBytes = 0;
    // Identifies this download. Progress, completion and failure compare their number with the
    // current one and are ignored once a later download or a cancel has raised it.
    const quint64 generation = ++m_downloadGeneration;
    {
        AppUpdateSnapshot next = state();
        next.phase = AppUpdatePhase::downloading;
        next.remote = target;
        next.rollbackMode = rollback;
        next.bytesReceived = 0;
        next.totalBytes = target->sizeBytes;
        next.eta.reset();
        next.errorMessage.reset();
        next.localFilePath.reset();
        publish(std::move(next));
    }
    const qint64 targetSize = target->sizeBytes;
    // The backend keeps the callback for the length of the transfer and the notifier may be
    // destroyed before that; the pointer then turns null.
    QPointer<AppUpdateNotifier> self(this);
    AppUpdateBackend::Progress progress = [self, targetSize, generation](qint64 received,
                                                                         qint64 total) {
        if (self) self->onProgress(received, total, targetSize, generation);
    };
    try {
        auto downloading = m_backend.downloadRelease(std::move(progress), *target);
        const QString path = co_await std::move(downloading);
        if (!*alive || generation != m_downloadGeneration) co_return;
        // The last figures may still be waiting for the flush, and publish would discard them, so
        // they are the starting point here.
        AppUpdateSnapshot next = m_pendingProgress.value_or(state());
        next.phase = AppUpdatePhase::downloadComplete;
        next.localFilePath = path;
        next.bytesReceived = next.totalBytes;
        next.eta.reset();
        publish(std::move(next));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // A download the user cancelled, or one a newer download replaced,
        // already has its state: the cancel is no failure to show.
        if (!*alive || generation != m_downloadGeneration || isUpdateCancellation(error)) co_return;
        AppUpdateSnapshot next = state();
        const bool newer = next.remoteIsNewer();
        // A failed download returns to the offer with a message beside it instead of the error
        // phase, so it can be started again. A failed rollback has an older remote, which is
        // dropped.
        next.phase = newer ? AppUpdatePhase::updateAvailable : AppUpdatePhase::upToDate;
        next.errorMessage = updateFailureText(error);
        if (!newer) next.remote.reset();
        next.bytesReceived = 0;
        next.totalBytes = 0;
        next.speedBps = 0.0;
        next.eta.reset();
        next.localFilePath.reset();
        publish(std::move(next));
    }
}

void AppUpdateNotifier::onProgress(qint64 received, qint64 total, qint64 targetSize,
                                   quint64 generation) {
    // Reports can arrive after a cancel, a restart or the end of the transfer; they must not alter
    // the state then.
    if (generation != m_downloadGeneration || state().phase != AppUpdatePhase::downloading) return;
    // Without a usable total from the transfer, the size given by the release stands in.
    if (total < 1) total = targetSize;
    AppUpdateSnapshot next = m_pendingProgress.value_or(state());
    next.bytesReceived = received;
    next.totalBytes = total;
    const qint64 nowMs = m_clock.monotonicMs();
    bool sampled = false;
    // The first report only sets the baseline, as a speed needs two points in time.
    if (!m_lastSampleMs) {
        m_lastSampleMs = nowMs;
        m_lastSampleBytes = received;
    } else if (nowMs - *m_lastSampleMs >= 1000) {
        const qint64 elapsed = nowMs - *m_lastSampleMs;
        const qint64 delta = received - m_lastSampleBytes;
        m_lastSampleMs = nowMs;
        m_lastSampleBytes = received;
        // A stalled second moves the baseline but adds no sample, so the last speed and time left
        // stay as they were.
        if (delta > 0) {
            // For example, 3000000 bytes in 1500 ms add a sample of 2000000 bytes per second. The
            // speed is the mean of the latest six samples, which smooths out bursts; with 40000000
            // bytes to go at that speed, the time left is 20 seconds.
            m_samples.append(std::llround(double(delta) * 1000.0 / double(elapsed)));
            while (m_samples.size() > 6) m_samples.removeFirst();
            const double speed =
                double(std::accumulate(m_samples.begin(), m_samples.end(), qint64(0))) /
                double(m_samples.size());
            next.speedBps = speed;
            if (speed > 0 && total > 0)
                next.eta = std::chrono::seconds(std::llround(double(total - received) / speed));
            sampled = true;
        }
    }
    // The views need no more than ten pictures a second of a fast download.
    if (sampled || m_lastPublishMs < 0 || nowMs - m_lastPublishMs >= kProgressPublishMs) {
        m_lastPublishMs = nowMs;
        publish(std::move(next));
        return;
    }
    // Only the newest held snapshot is kept; it replaces the one before.
    m_pendingProgress = std::move(next);
    if (!m_progressFlush) {
        m_progressFlush = m_clock.createTimer();
        m_progressFlush->setSingleShot(true);
        QObject::connect(m_progressFlush.get(), &AppTimer::timeout, this,
                         [this] { flushProgress(); });
    }
    // An active timer is not restarted, or steady reports would put off the flush again and again.
    // If the last publish was at 5000 ms and this report comes at 5040, the timer gets the
    // remaining 60 ms.
    if (!m_progressFlush->isActive())
        m_progressFlush->start(int(kProgressPublishMs - (nowMs - m_lastPublishMs)));
}

void AppUpdateNotifier::flushProgress() {
    if (!m_pendingProgress) return;
    AppUpdateSnapshot next = std::move(*m_pendingProgress);
    // Moving the value out leaves the optional engaged, so it has to be emptied explicitly, also
    // for the early return below.
    m_pendingProgress.reset();
    if (state().phase != AppUpdatePhase::downloading) return;
    m_lastPublishMs = m_clock.monotonicMs();
    publish(std::move(next));
}

void AppUpdateNotifier::cancelDownload() {
    // The state is set right here without waiting for the transfer to stop; startDownload later
    // ignores the outcome because the generation has changed.
    m_backend.cancelDownload();
    if (!state().remote) return;
    AppUpdateSnapshot next = state();
    if (!next.rollbackMode) {
        next.phase = AppUpdatePhase::updateAvailable;
    } else {
        // After a rollback the remote is the old build and no update to offer. With 10406 stored
        // and 10407 installed the phase becomes upToDate.
        const bool olderPrevious =
            next.previousRelease && next.previousRelease->buildNumber < next.installedBuildNumber;
        next.phase = olderPrevious ? AppUpdatePhase::upToDate : AppUpdatePhase::idle;
    }
    next.rollbackMode = false;
    next.bytesReceived = 0;
    next.totalBytes = 0;
    next.speedBps = 0.0;
    next.eta.reset();
    next.localFilePath.reset();
    // Whatever the cancelled transfer still reports belongs to no download.
    ++m_downloadGeneration;
    publish(std::move(next));
}

QCoro::Task<void> AppUpdateNotifier::installUpdate() {
    std::shared_ptr<bool> alive = m_alive;
    // Without an archive the install first downloads one, but only from an offered update.
    // startDownload turns a failed transfer into state, so the path is tested again afterwards.
    if (!state().localFilePath || state().localFilePath->isEmpty()) {
        if (state().phase != AppUpdatePhase::updateAvailable) co_return;
        auto downloading = startDownload(false);
        co_await std::move(downloading);
        if (!*alive) co_return;
        if (!state().localFilePath || state().localFilePath->isEmpty()) co_return;
    }
    // Copied before the waits below, so that verification and launch use the same archive even if
    // the state changes in between.
    const QString path = *state().localFilePath;
    const bool rollback = state().rollbackMode;
    const QString expected = state().remote ? state().remote->sha256 : QString();

    // The archive may have lain in the folder for hours: what runs is
    // checked now, not when it arrived.
    auto verifying = m_backend.reverifyArchive(path, expected);
    const bool intact = co_await std::move(verifying);
    if (!*alive) co_return;
    if (!intact) {
        AppUpdateSnapshot next = state();
        const bool newer = next.remoteIsNewer();
        next.phase = newer || rollback ? AppUpdatePhase::updateAvailable : AppUpdatePhase::upToDate;
        if (!newer && !rollback) next.remote.reset();
        next.errorMessage = kAppUpdateChecksumMismatch;
        // With the path gone, a newer release has to be downloaded again before it can be
        // installed.
        next.localFilePath.reset();
        next.bytesReceived = 0;
        next.totalBytes = 0;
        next.eta.reset();
        publish(std::move(next));
        co_return;
    }

    // Read before the updater starts, while it still describes the build that the rollback row
    // must name.
    auto reading = m_backend.readInstalledInfo();
    const InstalledBuildInfo running = co_await std::move(reading);
    if (!*alive) co_return;
    {
        AppUpdateSnapshot next = state();
        next.phase = AppUpdatePhase::installing;
        next.errorMessage.reset();
        publish(std::move(next));
    }
    try {
        auto launching = m_backend.launchUpdater(path);
        co_await std::move(launching);
    } catch (...) {
        const QString raw = updateFailureText(std::current_exception());
        if (!*alive) co_return;
        AppUpdateSnapshot next = state();
        // The archive path is kept, so the install can be tried again without a new download.
        next.phase = AppUpdatePhase::downloadComplete;
        next.errorMessage = raw;
        publish(std::move(next));
        co_return;
    }
    if (!*alive) co_return;
    // The way back is written only now that the updater runs, so a failed
    // start keeps the row of the earlier update; a rollback writes none.
    if (!rollback) {
        auto opening = m_db.init();
        co_await std::move(opening);
        auto saving =
            m_db.savePreUpdateRelease(running.buildNumber, running.label, appUpdatePlatformKey());
        const bool saved = co_await std::move(saving);
        // Only a warning: the updater is already running, so the client must still end.
        if (!saved) qWarning() << "AppUpdate: the previous build could not be remembered";
    }
    auto waiting = sleepFor(m_clock, kExitDelayMs);
    co_await std::move(waiting);
    // Uses no member, so no alive test is needed after the wait.
    updateExitHook()(0);
}

const Provider<AppUpdateNotifier> appUpdateProvider{[](ProviderContainer& c) {
    auto notifier = std::make_unique<AppUpdateNotifier>(
        c.read(appUpdateServiceProvider), c.read(clockProvider).clock(), c.read(localDbProvider));
    QPointer<AppUpdateNotifier> target(notifier.get());
    // Put off to the next turn of the event loop, so the notifier is handed to its container
    // before bootstrap runs. As the timer's context object, it also cancels the call if it is
    // destroyed first.
    QTimer::singleShot(0, notifier.get(), [target] {
        if (target) fireAndForget(target->bootstrap(), QStringLiteral("AppUpdate bootstrap"));
    });
    return notifier;
}};
