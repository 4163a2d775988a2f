#pragma once
// The application's one queue of upload jobs. A job is a local file and a run
// function given by whoever enqueues it (upload, then send or file it); the
// queue runs one job at a time in arrival order, retries transient failures
// twice, and publishes every job's phase and progress as an immutable list
// for the progress views. Jobs live in memory only.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class ApiCancelToken;
class AppLocalizations;
class AppTimer;
class Clock;

enum class MediaUploadKind { image, video, audio, file };
enum class MediaUploadPhase { queued, preparing, uploading, completed, failed, cancelled };

bool isActiveUploadPhase(MediaUploadPhase phase);

struct MediaUploadJobState {
    QString id;
    QString label;
    std::optional<QString> foregroundKey;
    QString scope;
    QString localPath;
    MediaUploadKind kind = MediaUploadKind::file;
    std::optional<double> progress;
    MediaUploadPhase phase = MediaUploadPhase::queued;

    bool isActive() const { return isActiveUploadPhase(phase); }
    bool operator==(const MediaUploadJobState&) const = default;
};

using MediaUploadProgress = std::function<void(MediaUploadPhase phase, double fraction)>;
using MediaUploadRun = std::function<QCoro::Task<void>(std::shared_ptr<ApiCancelToken> cancelToken,
                                                       MediaUploadProgress onProgress)>;
using MediaUploadError = std::function<void(std::exception_ptr error, QString userText)>;

inline const QString kMediaBankScope = QStringLiteral("media-bank");

class MediaUploadQueueNotifier : public StateNotifier<QList<MediaUploadJobState>> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app")

public:
    static constexpr int kMaxRetries = 2;
    static constexpr int kRetryStepMs = 1500;
    static constexpr int kPruneDelayMs = 4000;
    static constexpr int kPublishMs = 120;
    static constexpr int kVideoPreparePublishMs = 350;

    explicit MediaUploadQueueNotifier(Clock& clock, QObject* parent = nullptr);
    ~MediaUploadQueueNotifier() override;

    // Adds a job and returns its id. With a foreground key while another job
    // is active the new job starts in the background (no key).
    QString enqueue(QString scope, MediaUploadKind kind, QString label, QString localPath,
                    MediaUploadError onError, std::optional<QString> foregroundKey,
                    MediaUploadRun run, std::function<void()> onComplete = {});

    Q_INVOKABLE void cancel(const QString& id);
    Q_INVOKABLE void cancelActiveForConversation(const QString& conversationId);
    Q_INVOKABLE void sendToBackground(const QString& id);

    // Whether a drain is running (one job at a time).
    bool isDraining() const { return m_draining; }

private:
    struct Job;
    QCoro::Task<void> drain();
    QCoro::Task<void> runJob(std::shared_ptr<Job> job);
    void endCancelled(const std::shared_ptr<Job>& job);
    void publish(bool immediate = false);
    void flush();
    void schedulePrune(const QString& id);
    std::shared_ptr<Job> find(const QString& id) const;
    static bool isCancelled(const Job& job);

    Clock& m_clock;
    QList<std::shared_ptr<Job>> m_jobs;
    bool m_draining = false;
    std::unique_ptr<AppTimer> m_publishTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<MediaUploadQueueNotifier> mediaUploadQueueProvider;

// The active jobs of one conversation (any foreground key), order kept.
QList<MediaUploadJobState> activeChatUploadJobs(const QList<MediaUploadJobState>& jobs,
                                                const QString& conversationId);
bool isMediaBankUploadJob(const MediaUploadJobState& job);
QList<MediaUploadJobState> activeMediaBankUploadJobs(const QList<MediaUploadJobState>& jobs);

MediaUploadKind mediaUploadKindFromPath(const QString& path);
QString mediaUploadKindLabel(const AppLocalizations& l10n, MediaUploadKind kind);
