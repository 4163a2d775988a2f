/*
 * Runs upload jobs one after another and keeps a published list of their states in step with them.
 * enqueue appends a job and starts drain, which picks the first queued job and hands it to runJob;
 * runJob calls the job's run function, retries transient errors and settles the job as completed,
 * failed or cancelled. Every change goes through publish, which copies the states at once or after
 * a short delay, and a settled job stays listed for kPruneDelayMs. The coroutines can outlast the
 * notifier, so after each wait they check a copy of m_alive before they touch a member.
 */
#include "core/upload/media_upload_queue.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/net/api_errors.h"
#include "core/net/api_request.h"
#include "core/upload/upload_texts.h"
#include "l10n/app_localizations.h"

#include <QPointer>
#include <QRegularExpression>

bool isActiveUploadPhase(MediaUploadPhase phase) {
    return phase == MediaUploadPhase::queued || phase == MediaUploadPhase::preparing ||
           phase == MediaUploadPhase::uploading;
}

// Shared ownership lets a job leave m_jobs while drain or runJob still holds it, for instance when
// a cancelled run takes longer to end than the prune delay. Only state is copied into the
// published list.
struct MediaUploadQueueNotifier::Job {
    MediaUploadJobState state;
    bool cancelRequested = false;
    // Set once the run function has done its work: a late cancel no longer
    // undoes what the user can already see in the chat.
    bool runSucceeded = false;
    std::shared_ptr<ApiCancelToken> token = std::make_shared<ApiCancelToken>();
    MediaUploadRun run;
    std::function<void()> onComplete;
    MediaUploadError onError;
};

const Provider<MediaUploadQueueNotifier> mediaUploadQueueProvider{[](ProviderContainer& c) {
    return std::make_unique<MediaUploadQueueNotifier>(c.read(clockProvider).clock());
}};

MediaUploadQueueNotifier::MediaUploadQueueNotifier(Clock& clock, QObject* parent)
    : StateNotifier<QList<MediaUploadJobState>>({}, parent), m_clock(clock) {}

// The flag falls and the callbacks are emptied before the token is cancelled, because cancelling
// may resume a waiting runJob on the spot, and it must find both already done.
MediaUploadQueueNotifier::~MediaUploadQueueNotifier() {
    *m_alive = false;
    if (m_publishTimer) m_publishTimer->stop();
    // A running job's request ends on its token; nothing reports afterwards.
    for (const auto& job : std::as_const(m_jobs)) {
        job->onComplete = {};
        job->onError = {};
        job->token->cancel();
    }
}

QString MediaUploadQueueNotifier::enqueue(QString scope, MediaUploadKind kind, QString label,
                                          QString localPath, MediaUploadError onError,
                                          std::optional<QString> foregroundKey, MediaUploadRun run,
                                          std::function<void()> onComplete) {
    // Looked up before the new job joins the list, since its own queued phase would count as
    // active.
    const bool anyActive = std::any_of(m_jobs.cbegin(), m_jobs.cend(),
                                       [](const auto& j) { return j->state.isActive(); });
    if (foregroundKey && anyActive) foregroundKey.reset();
    auto job = std::make_shared<Job>();
    const qint64 micros = m_clock.now().toMSecsSinceEpoch() * 1000;
    job->state.id = QStringLiteral("%1_%2").arg(micros).arg(m_jobs.size());
    job->state.label = std::move(label);
    job->state.foregroundKey = std::move(foregroundKey);
    job->state.scope = std::move(scope);
    job->state.localPath = std::move(localPath);
    job->state.kind = kind;
    job->run = std::move(run);
    job->onComplete = std::move(onComplete);
    job->onError = std::move(onError);
    m_jobs.append(job);
    publish();
    // A QCoro task runs at once up to its first real wait, so on an idle queue the run function
    // may be called before the id is returned. On a busy queue drain returns immediately and the
    // running loop finds the new job.
    fireAndForget(drain(), QStringLiteral("MediaUploadQueue.drain"));
    return job->state.id;
}

QCoro::Task<void> MediaUploadQueueNotifier::drain() {
    if (m_draining) co_return;
    m_draining = true;
    std::shared_ptr<bool> alive = m_alive;
    try {
        for (;;) {
            std::shared_ptr<Job> next;
            // The search starts from the front after every job, so jobs run in the order they were
            // added and those added meanwhile are found. A job cancelled while queued is no longer
            // in this phase and is passed over.
            for (const auto& job : std::as_const(m_jobs)) {
                if (job->state.phase == MediaUploadPhase::queued) {
                    next = job;
                    break;
                }
            }
            if (!next) break;
            auto running = runJob(next);
            co_await std::move(running);
            if (!*alive) co_return;
        }
    } catch (...) {
        // Without this reset a throw, say from an onComplete callback, would leave the flag set,
        // and the drain of a later enqueue would return at the guard above.
        if (*alive) m_draining = false;
        throw;
    }
    m_draining = false;
}

bool MediaUploadQueueNotifier::isCancelled(const Job& job) {
    return job.cancelRequested || job.state.phase == MediaUploadPhase::cancelled ||
           job.token->isCancelled();
}

void MediaUploadQueueNotifier::endCancelled(const std::shared_ptr<Job>& job) {
    job->state.phase = MediaUploadPhase::cancelled;
    publish(true);
    schedulePrune(job->state.id);
}

QCoro::Task<void> MediaUploadQueueNotifier::runJob(std::shared_ptr<Job> job) {
    std::shared_ptr<bool> alive = m_alive;
    if (isCancelled(*job)) {
        endCancelled(job);
        co_return;
    }
    // With kMaxRetries at 2 the run function is called at most three times: at once, after a wait
    // of 1500 ms and after another of 3000 ms.
    for (int attempt = 0;; ++attempt) {
        if (isCancelled(*job)) {
            endCancelled(job);
            co_return;
        }
        if (attempt > 0) {
            // A fresh token is set before the wait, so a cancel during the wait lands on the token
            // the next run will get. The phase stays active meanwhile, which is what lets cancel
            // accept the job.
            job->token = std::make_shared<ApiCancelToken>();
            auto waiting = sleepFor(m_clock, attempt * kRetryStepMs);
            co_await std::move(waiting);
            if (!*alive) co_return;
            if (isCancelled(*job)) {
                endCancelled(job);
                co_return;
            }
        }
        job->state.phase = MediaUploadPhase::preparing;
        job->state.progress = 0.0;
        publish(true);

        std::weak_ptr<Job> weak = job;
        QPointer<MediaUploadQueueNotifier> self(this);
        MediaUploadProgress onProgress = [weak, self](MediaUploadPhase phase, double fraction) {
            auto j = weak.lock();
            // A late report must not bring a settled or cancelled job back to an active phase.
            if (!j || !self || isCancelled(*j) || !isActiveUploadPhase(j->state.phase)) return;
            const bool changed = j->state.phase != phase;
            j->state.phase = phase;
            j->state.progress = fraction;
            self->publish(changed);
        };
        std::exception_ptr failure;
        try {
            auto running = job->run(job->token, onProgress);
            co_await std::move(running);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!*alive) co_return;
        if (!failure) {
            // The run function did its work (the message is sent): the job is
            // completed even when a cancel arrived meanwhile.
            job->runSucceeded = true;
            job->state.phase = MediaUploadPhase::completed;
            publish(true);
            if (job->onComplete) job->onComplete();
            schedulePrune(job->state.id);
            co_return;
        }
        // A run that ends with a cancel error counts as cancelled even when this queue did not ask
        // for it, so onError stays silent and nothing is retried.
        bool cancelError = false;
        try {
            std::rethrow_exception(failure);
        } catch (const ApiError& error) {
            cancelError = error.kind == ApiErrorKind::cancel;
        } catch (...) {
        }
        if (isCancelled(*job) || cancelError) {
            endCancelled(job);
            co_return;
        }
        if (isTransientUploadError(failure) && attempt < kMaxRetries) continue;
        job->state.phase = MediaUploadPhase::failed;
        publish();
        if (job->onError) job->onError(failure, apiErrorMessage(failure));
        schedulePrune(job->state.id);
        co_return;
    }
}

void MediaUploadQueueNotifier::publish(bool immediate) {
    if (immediate) {
        flush();
        return;
    }
    // A running timer is left alone rather than restarted, so steady progress reports cannot keep
    // pushing the update back; the flush then copies whatever the states are by that time.
    if (m_publishTimer && m_publishTimer->isActive()) return;
    const bool preparingVideo = std::any_of(m_jobs.cbegin(), m_jobs.cend(), [](const auto& j) {
        return j->state.kind == MediaUploadKind::video &&
               j->state.phase == MediaUploadPhase::preparing;
    });
    if (!m_publishTimer) {
        m_publishTimer = m_clock.createTimer(this);
        m_publishTimer->setSingleShot(true);
        connect(m_publishTimer.get(), &AppTimer::timeout, this, [this] { flush(); });
    }
    // The delay is fixed when the timer starts: 350 ms if a video is being prepared at that
    // moment, else 120 ms.
    m_publishTimer->start(preparingVideo ? kVideoPreparePublishMs : kPublishMs);
}

void MediaUploadQueueNotifier::flush() {
    if (m_publishTimer) m_publishTimer->stop();
    QList<MediaUploadJobState> next;
    next.reserve(m_jobs.size());
    for (const auto& job : std::as_const(m_jobs)) next.append(job->state);
    setState(std::move(next));
}

// The job is looked up again by id when the time is up. A job cancelled while running can be
// scheduled twice, by cancel and by endCancelled; the second timer then finds nothing and does
// nothing.
void MediaUploadQueueNotifier::schedulePrune(const QString& id) {
    auto timer = m_clock.createTimer(this);
    timer->setSingleShot(true);
    AppTimer* raw = timer.release();
    connect(raw, &AppTimer::timeout, this, [this, raw, id] {
        // The timer is deleted later because its own signal is still being delivered.
        raw->deleteLater();
        auto job = find(id);
        if (!job || job->state.isActive()) return;
        m_jobs.removeOne(job);
        publish();
    });
    raw->start(kPruneDelayMs);
}

std::shared_ptr<MediaUploadQueueNotifier::Job> MediaUploadQueueNotifier::find(
    const QString& id) const {
    for (const auto& job : m_jobs)
        if (job->state.id == id) return job;
    return nullptr;
}

void MediaUploadQueueNotifier::cancel(const QString& id) {
    auto job = find(id);
    if (!job || !job->state.isActive()) return;
    job->cancelRequested = true;
    // The token reaches this job's own request and its own video preparation
    // (which ends its ffmpeg run); no other job is touched.
    job->token->cancel();
    // The phase changes here rather than when the run ends, so the views can react at once. If the
    // run still finishes its work, runJob sets the phase to completed.
    job->state.phase = MediaUploadPhase::cancelled;
    publish(true);
    schedulePrune(id);
}

void MediaUploadQueueNotifier::cancelActiveForConversation(const QString& conversationId) {
    QStringList ids;
    for (const auto& job : std::as_const(m_jobs))
        if (job->state.isActive() && job->state.scope == conversationId) ids.append(job->state.id);
    for (const QString& id : std::as_const(ids)) cancel(id);
}

void MediaUploadQueueNotifier::sendToBackground(const QString& id) {
    auto job = find(id);
    if (!job || !job->state.isActive()) return;
    job->state.foregroundKey.reset();
    publish();
}

QList<MediaUploadJobState> activeChatUploadJobs(const QList<MediaUploadJobState>& jobs,
                                                const QString& conversationId) {
    QList<MediaUploadJobState> out;
    for (const auto& job : jobs)
        if (job.isActive() && job.scope == conversationId) out.append(job);
    return out;
}

bool isMediaBankUploadJob(const MediaUploadJobState& job) {
    return job.scope == kMediaBankScope;
}

QList<MediaUploadJobState> activeMediaBankUploadJobs(const QList<MediaUploadJobState>& jobs) {
    QList<MediaUploadJobState> out;
    for (const auto& job : jobs)
        if (job.isActive() && isMediaBankUploadJob(job)) out.append(job);
    return out;
}

MediaUploadKind mediaUploadKindFromPath(const QString& path) {
    static const QRegularExpression video(QStringLiteral("\\.(mp4|mov|mkv|webm|m4v|avi)$"));
    static const QRegularExpression audio(QStringLiteral("\\.(m4a|aac|wav|mp3|ogg|caf)$"));
    static const QRegularExpression image(QStringLiteral("\\.(jpe?g|png|gif|webp|bmp|heic|heif)$"));
    // Lowercased once so that CLIP.MP4 counts as video; a name without a listed ending is a plain
    // file.
    const QString lower = path.toLower();
    if (video.match(lower).hasMatch()) return MediaUploadKind::video;
    if (audio.match(lower).hasMatch()) return MediaUploadKind::audio;
    if (image.match(lower).hasMatch()) return MediaUploadKind::image;
    return MediaUploadKind::file;
}

QString mediaUploadKindLabel(const AppLocalizations& l10n, MediaUploadKind kind) {
    switch (kind) {
        case MediaUploadKind::image:
            return l10n.text(UploadTexts::kindImage);
        case MediaUploadKind::video:
            return l10n.text(UploadTexts::kindVideo);
        case MediaUploadKind::audio:
            return l10n.text(UploadTexts::kindAudio);
        case MediaUploadKind::file:
            break;
    }
    return l10n.text(UploadTexts::kindFile);
}
