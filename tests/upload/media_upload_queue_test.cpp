// The upload queue: one job at a time in arrival order, cancellation, retries
// of transient failures and at-once failure on refusals.
#include "core/upload/media_upload_queue.h"
#include "await_task.h"
#include "fake_clock.h"
#include "l10n/app_localizations.h"
#include "services/upload/media_service.h"
#include "upload_fixture.h"

#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTest>

using namespace upload_test;

namespace {

// What a run function does, decided by the test while it runs.
class Gate : public QObject {
    Q_OBJECT
public:
    // Counts attempts, not jobs: the queue calls the run function again for each retry.
    int runs = 0;
    bool failNext = false;
    // Stays set between attempts, so every attempt fails with this status until the test resets
    // it.
    std::optional<int> failStatus;
    // Called after the last look at the token, so a cancel made in here comes too late to stop the
    // run.
    std::function<void()> beforeSuccess;
    // A signal is not remembered. If no run is waiting yet the opening is lost, which is why the
    // tests let the queue settle before they call this.
    void open() { emit opened(); }
signals:
    void opened();
};

// Reports some progress, waits for the gate and then ends in one of three ways: cancelled, refused
// with failStatus, or done. The token and the callback are taken by value so that they live in the
// coroutine while it is suspended.
QCoro::Task<void> gatedRun(Gate* gate, std::shared_ptr<ApiCancelToken> token,
                           MediaUploadProgress onProgress) {
    ++gate->runs;
    onProgress(MediaUploadPhase::uploading, 0.5);
    // For a token cancelled before the run began the signal has already passed, and waiting for it
    // would never end.
    if (!token->isCancelled()) {
        // Opened by the test, or by the token.
        QObject::connect(token.get(), &ApiCancelToken::cancelled, gate, &Gate::opened);
        auto waiting = qCoro(gate, &Gate::opened);
        co_await std::move(waiting);
    }
    // Looked at before failStatus, so a cancelled run reports the cancel even when a failure was
    // also set.
    if (token->isCancelled()) {
        ApiError error(ApiErrorKind::cancel, "POST", "/api/media/upload", {});
        throw error;
    }
    if (gate->failStatus) {
        ApiError error(ApiErrorKind::badResponse, "POST", "/api/media/upload", {});
        error.statusCode = *gate->failStatus;
        // The "error" text is what the tests expect the queue to hand to the error callback.
        error.responseData = QJsonObject{{"error", "Refused by the server"}};
        throw error;
    }
    if (gate->beforeSuccess) gate->beforeSuccess();
}

// The returned function can be called many times and starts a new gatedRun each time. It holds a
// plain pointer, so the gate has to outlive every run of its job.
MediaUploadRun runOf(Gate* gate) {
    return [gate](std::shared_ptr<ApiCancelToken> token, MediaUploadProgress progress) {
        return gatedRun(gate, std::move(token), std::move(progress));
    };
}

class MediaUploadQueueTest : public ::testing::Test {
protected:
    // Enqueues a job whose outcome shows in the fixture: errors gets the text of each reported
    // failure, and completions counts the successes.
    QString add(Gate* gate, const QString& scope = "c1",
                std::optional<QString> foreground = std::nullopt) {
        return queue.enqueue(
            scope, MediaUploadKind::image, "photo.jpg", "/p/photo.jpg",
            [this](std::exception_ptr, QString text) { errors.append(text); }, foreground,
            runOf(gate), [this] { ++completions; });
    }
    // Moves the clock by 400 ms on each call, which also counts towards retry waits and towards
    // the 4 s a finished job stays listed. A job already gone from the list is a test failure,
    // whatever phase is returned.
    MediaUploadPhase phaseOf(const QString& id) {
        clock.advance(400);  // past any coalescing delay
        for (const auto& job : queue.state())
            if (job.id == id) return job.phase;
        ADD_FAILURE() << "no job " << id.toStdString();
        return MediaUploadPhase::failed;
    }

    FakeClock clock;
    // Built on the clock above, which must stay declared first so that it is there before the
    // queue and outlives it.
    MediaUploadQueueNotifier queue{clock};
    QStringList errors;
    int completions = 0;
};

TEST_F(MediaUploadQueueTest, JobsRunOneAtATimeInArrivalOrder) {
    Gate a, b, c;
    const QStringList ids{add(&a), add(&b), add(&c)};
    // The ids end in a counter that starts at 0. A braced list is evaluated from left to right, so
    // a, b and c are enqueued in that order.
    EXPECT_TRUE(ids[0].endsWith("_0") && ids[1].endsWith("_1") && ids[2].endsWith("_2"));
    FakeClock::settle();
    EXPECT_EQ((QList<int>{a.runs, b.runs, c.runs}), (QList<int>{1, 0, 0}));
    EXPECT_EQ(phaseOf(ids[0]), MediaUploadPhase::uploading);
    EXPECT_EQ(phaseOf(ids[1]), MediaUploadPhase::queued);
    a.open();
    FakeClock::settle();
    EXPECT_EQ(phaseOf(ids[0]), MediaUploadPhase::completed);
    EXPECT_EQ((QList<int>{a.runs, b.runs, c.runs}), (QList<int>{1, 1, 0}));
    b.open();
    FakeClock::settle();
    c.open();
    FakeClock::settle();
    EXPECT_EQ(completions, 3);
    EXPECT_TRUE(errors.isEmpty());
    // Finished jobs stay visible for 4 s, then leave.
    EXPECT_EQ(queue.state().size(), 3);
    // The extra kPublishMs covers the delay with which the queue publishes a change, here the
    // removal.
    clock.advance(4000 + MediaUploadQueueNotifier::kPublishMs);
    EXPECT_TRUE(queue.state().isEmpty());
}

TEST_F(MediaUploadQueueTest, ACancelledQueuedJobNeverRunsAndCancelIsNoError) {
    Gate a, b, c;
    const QString first = add(&a);
    const QString second = add(&b);
    const QString third = add(&c, "c2");
    FakeClock::settle();
    queue.cancel(second);
    // Read without moving the clock: cancelling a waiting job doesn't go through the publishing
    // delay. The index is 1 because the list keeps the order of arrival.
    EXPECT_EQ(queue.state()[1].phase, MediaUploadPhase::cancelled);  // published at once
    queue.cancel(first);                                             // running: ends on its token
    FakeClock::settle();
    EXPECT_EQ(phaseOf(first), MediaUploadPhase::cancelled);
    EXPECT_EQ(b.runs, 0);
    // The end of the first job let the queue go on, past the cancelled second job and straight to
    // the third.
    EXPECT_EQ(c.runs, 1);
    // Cancels by scope instead of by id; the third job is the one added under "c2".
    queue.cancelActiveForConversation("c2");
    FakeClock::settle();
    EXPECT_EQ(phaseOf(third), MediaUploadPhase::cancelled);
    EXPECT_EQ(b.runs, 0);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(completions, 0);
}

TEST_F(MediaUploadQueueTest, TransientFailuresAreRetriedTwiceRefusalsNot) {
    struct Case {
        int status;
        int runs;
        bool retriedAfterWaits;
    };
    // For 503 and 409 the runs come at 0 ms, 1500 ms later and 3000 ms after the second failure,
    // three in all. With 400 and 404 the first failure is final.
    for (const Case& c :
         {Case{503, 3, true}, Case{409, 3, true}, Case{400, 1, false}, Case{404, 1, false}}) {
        SCOPED_TRACE(c.status);
        errors.clear();
        Gate gate;
        gate.failStatus = c.status;
        const QString id = add(&gate);
        FakeClock::settle();
        gate.open();
        FakeClock::settle();
        if (c.retriedAfterWaits) {
            EXPECT_EQ(gate.runs, 1);
            // One millisecond short of the first wait nothing may have started; the next step
            // reaches exactly 1500.
            clock.advance(1499);
            EXPECT_EQ(gate.runs, 1);
            clock.advance(1);
            gate.open();
            FakeClock::settle();
            EXPECT_EQ(gate.runs, 2);
            clock.advance(3000);
            gate.open();
            FakeClock::settle();
        }
        EXPECT_EQ(gate.runs, c.runs);
        EXPECT_EQ(phaseOf(id), MediaUploadPhase::failed);
        // Three failed attempts still report one error, after the last of them.
        EXPECT_EQ(errors, QStringList{"Refused by the server"});
        // Lets the 4 s of the finished job run out, so the next case starts without it in the
        // list.
        clock.advance(4000);
    }
}

TEST_F(MediaUploadQueueTest, WorkDoneBeforeALateCancelEndsCompleted) {
    Gate gate;
    // Declared before the callback that captures it by reference. It gets its value from add()
    // below, before the gate opens and the callback uses it.
    QString id;
    // The user presses cancel just as the message goes out.
    gate.beforeSuccess = [&] { queue.cancel(id); };
    id = add(&gate);
    FakeClock::settle();
    // The run function does not look at its token after sending.
    gate.failStatus.reset();
    emit gate.opened();
    FakeClock::settle();
    // The token is cancelled by now, but the run ended without an error, and that decides: work
    // already done is not shown as cancelled.
    EXPECT_EQ(phaseOf(id), MediaUploadPhase::completed);
    EXPECT_EQ(completions, 1);
}

TEST_F(MediaUploadQueueTest, ForegroundKeysAndBackground) {
    Gate a, b;
    const QString first = add(&a, kMediaBankScope, kMediaBankScope);
    const QString second = add(&b, kMediaBankScope, kMediaBankScope);
    clock.advance(400);
    EXPECT_EQ(queue.state()[0].foregroundKey, kMediaBankScope);
    // The second job asked for the same key but was given none.
    EXPECT_FALSE(queue.state()[1].foregroundKey);  // another job was active
    EXPECT_EQ(activeMediaBankUploadJobs(queue.state()).size(), 2);
    queue.sendToBackground(first);
    // An unknown id is ignored.
    queue.sendToBackground("no-such-job");
    clock.advance(400);
    EXPECT_FALSE(queue.state()[0].foregroundKey);
    a.open();
    FakeClock::settle();
    b.open();
    FakeClock::settle();
    queue.sendToBackground(second);  // finished: nothing happens
    EXPECT_EQ(activeChatUploadJobs(queue.state(), kMediaBankScope).size(), 0);
}

TEST(MediaUploadKinds, FromPathAndLabels) {
    struct Case {
        const char* path;
        MediaUploadKind kind;
        const char* en;
        const char* hu;
    };
    // Upper-case extensions count the same as lower-case ones, and only the last extension
    // decides: archive.mp4.zip is a plain file, not a video.
    const Case cases[] = {
        {"/a/Clip.MOV", MediaUploadKind::video, "Video", "Videó"},
        {"/a/voice.caf", MediaUploadKind::audio, "Voice message", "Hangüzenet"},
        {"/a/IMG.HEIC", MediaUploadKind::image, "Photo", "Fotó"},
        {"/a/doc.pdf", MediaUploadKind::file, "File", "Fájl"},
        {"/a/archive.mp4.zip", MediaUploadKind::file, "File", "Fájl"},
    };
    AppLocalizationsEn en;
    AppLocalizationsHu hu;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(mediaUploadKindFromPath(c.path), c.kind);
        EXPECT_EQ(mediaUploadKindLabel(en, c.kind), QString::fromUtf8(c.en));
        EXPECT_EQ(mediaUploadKindLabel(hu, c.kind), QString::fromUtf8(c.hu));
    }
}

// The queue with the real upload service against the dev server.
class QueueServerTest : public SignedInUploadTest {};

// The path, token and callback are taken by value, and the service and its options are locals of
// the coroutine, so all of them last until the upload ends. The client and the clock are only
// pointed to and must outlive it.
QCoro::Task<void> uploadRun(ApiClient* api, Clock* clock, QString path,
                            std::shared_ptr<ApiCancelToken> token, MediaUploadProgress progress) {
    MediaService service(*api, clock);
    UploadFileOptions options;
    options.cancelToken = std::move(token);
    options.onProgress = std::move(progress);
    options.uploadQuality = UploadVideoQuality::sd;
    auto uploading = service.uploadFile(path, options);
    co_await std::move(uploading);
}

TEST_F(QueueServerTest, ARefusalFailsAtOnceWithTheServersTextATransientFailureIsRetried) {
    // Waits on this clock pass at once and are noted in its waits list, so retries take no real
    // time. The requests are real, which is why the test spins the event loop below.
    InstantClock clock;
    MediaUploadQueueNotifier queue(clock);
    const QString file = writeFile(path("refused.jpg"), 4000);
    QStringList errors;
    int completed = 0;
    auto enqueue = [&] {
        ApiClient* api = client.get();
        Clock* c = &clock;
        // The run function may be called again long after this lambda has returned, so it copies
        // its pointers and the file path. The other callbacks refer to variables of the test
        // itself.
        return queue.enqueue(
            "c1", MediaUploadKind::image, "refused.jpg", file,
            [&](std::exception_ptr, QString text) { errors.append(text); }, std::nullopt,
            [api, c, file](std::shared_ptr<ApiCancelToken> t, MediaUploadProgress p) {
                return uploadRun(api, c, file, std::move(t), std::move(p));
            },
            [&] { ++completed; });
    };
    server().control("fail-next", {{"path", "/api/media/upload"},
                                   {"status", 413},
                                   {"body", QJsonObject{{"error", "File is too large"}}}});
    enqueue();
    // Both waits in this test share these 20 seconds.
    QDeadlineTimer deadline(20000);
    while (errors.isEmpty() && !deadline.hasExpired()) QTest::qWait(20);
    EXPECT_EQ(errors, QStringList{"File is too large"});
    // One request shows that neither the upload service nor the queue tried again after the
    // refusal.
    EXPECT_EQ(countRequests(server(), "POST", "/api/media/upload"), 1);

    // Two failed attempts of four requests each, then success on the third.
    server().control("clear-requests");
    // The first two attempts use up the 8 failures, 4 requests each, and the ninth request gets
    // through, hence the 9 counted below.
    server().control("fail-next", {{"path", "/api/media/upload"}, {"status", 503}, {"count", 8}});
    // Cleared so that the waits checked below can only come from this second upload.
    clock.waits.clear();
    enqueue();
    while (completed == 0 && !deadline.hasExpired()) QTest::qWait(20);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(countRequests(server(), "POST", "/api/media/upload"), 9);
    // The list also holds the upload service's own short waits between requests, so the queue's
    // two are looked for rather than compared by position.
    EXPECT_TRUE(clock.waits.contains(1500));
    EXPECT_TRUE(clock.waits.contains(3000));
    EXPECT_EQ(uploadNamed(server(), "refused.jpg").value("sha256").toString(), sha256Of(file));
}

TEST_F(QueueServerTest, CancellingDuringATranscodeEndsThatJobOnly) {
    // A queued job transcodes a clip beyond the quality while an upload
    // outside the queue (an avatar, say) transcodes another; cancelling the
    // job stops its own ffmpeg, shows it cancelled without an error, never
    // sends its large original, and the next job and the other upload go on.
    InstantClock clock;
    MediaUploadQueueNotifier queue(clock);
    const QString big = makeClip(path("long take.mkv"), 960, 540, 8, 25);
    const QString other = makeClip(path("other.mkv"), 960, 540, 1.5, 25);
    // An empty path means that the clip could not be made, and the rest of the test would prove
    // nothing.
    ASSERT_FALSE(big.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    const QString photo = writeFile(path("after.jpg"), 3000);
    QStringList errors;
    int completed = 0;
    auto enqueue = [&](const QString& file) {
        ApiClient* api = client.get();
        Clock* c = &clock;
        return queue.enqueue(
            "c1", mediaUploadKindFromPath(file), QFileInfo(file).fileName(), file,
            [&](std::exception_ptr, QString text) { errors.append(text); }, std::nullopt,
            [api, c, file](std::shared_ptr<ApiCancelToken> t, MediaUploadProgress p) {
                return uploadRun(api, c, file, std::move(t), std::move(p));
            },
            [&] { ++completed; });
    };
    const QString video = enqueue(big);
    const QString next = enqueue(photo);
    // Every published state of each job, kept past the queue's pruning of
    // finished jobs (this clock fires it at once).
    QHash<QString, MediaUploadJobState> seen;
    // Each insert replaces the job's earlier entry, so seen ends up with the last state published
    // for every job.
    QObject::connect(&queue, &MediaUploadQueueNotifier::changed, &queue, [&] {
        for (const auto& job : queue.state()) seen.insert(job.id, job);
    });
    // A job not published yet gives a default state rather than an error.
    auto jobOf = [&](const QString& id) { return seen.value(id); };
    MediaService direct(*client, &clock);
    UploadFileOptions directOptions;
    directOptions.uploadQuality = UploadVideoQuality::sd;
    Background<MediaInfo> outside;
    auto running = runInBackground(direct.uploadFile(other, directOptions), &outside);

    QDeadlineTimer deadline(90000);
    // The phase alone could be set before the encoder does anything; progress above 0.02 shows
    // that it is really at work when the cancel comes. A job without progress counts as 0.
    auto transcoding = [&] {
        const MediaUploadJobState job = jobOf(video);
        return job.phase == MediaUploadPhase::preparing && job.progress.value_or(0) > 0.02;
    };
    while (!transcoding() && !deadline.hasExpired()) QTest::qWait(5);
    ASSERT_TRUE(transcoding()) << "the transcode was not seen running";
    queue.cancel(video);
    while (!(completed == 1 && outside.done) && !deadline.hasExpired()) QTest::qWait(20);
    EXPECT_EQ(jobOf(video).phase, MediaUploadPhase::cancelled);
    EXPECT_EQ(jobOf(next).phase, MediaUploadPhase::completed);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
    EXPECT_EQ(completed, 1);
    // Neither the clip nor a transcode of it reached the server: what it
    // holds is the photo and the other upload.
    EXPECT_EQ(serverUploads(server()).value("uploads").toArray().size(), 2);
    // Large files go up through an upload session, so a count of 0 shows that the big original was
    // not sent in place of its transcode.
    EXPECT_EQ(countRequests(server(), "POST", "/api/media/upload-sessions"), 0);
    EXPECT_EQ(uploadNamed(server(), "after.jpg").value("sha256").toString(), sha256Of(photo));
    // The other transcode ran to its end and went up as an MP4.
    ASSERT_TRUE(outside.value) << "the upload outside the queue failed";
    EXPECT_EQ(outside.value->mimeType, "video/mp4");
    // No transcode output is left behind.
    EXPECT_TRUE(QDir(uploadTempFolder()).entryList({"upload_*.mp4"}).isEmpty());
}

}  // namespace

#include "media_upload_queue_test.moc"
