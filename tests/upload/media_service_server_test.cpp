// Uploads through MediaService against the dev server: single-shot and
// chunked files arrive byte for byte, an interrupted chunked upload resumes
// from the server's count after the server or the client was killed, and the
// server's refusals reach the caller.
#include "await_task.h"
#include "core/base/clock.h"
#include "services/upload/media_service.h"
#include "services/upload/resumable_upload.h"
#include "upload_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTest>

using namespace upload_test;

namespace {

class MediaServiceServerTest : public SignedInUploadTest {};

TEST_F(MediaServiceServerTest, SmallAndLargeFilesArriveIdentical) {
    struct Case {
        const char* name;
        qint64 size;
        bool chunked;
    };
    const Case cases[] = {
        {"note.txt", 1000, false},
        {"exact.bin", kSingleShotUploadLimit, false},
        {"one-more.bin", kSingleShotUploadLimit + 1, true},
        {"thirty.bin", 31457280, true},
    };
    MediaService service(*client);
    quint32 seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().control("clear-requests");
        const QString file = writeFile(path(c.name), c.size, seed++);
        QList<std::pair<MediaUploadPhase, double>> reports;
        UploadFileOptions options;
        options.onProgress = [&](MediaUploadPhase phase, double f) { reports.append({phase, f}); };
        const MediaInfo media = awaitTask(service.uploadFile(file, options));
        EXPECT_EQ(media.name, QString::fromLatin1(c.name));
        EXPECT_EQ(media.size, c.size);
        const QJsonObject stored = uploadNamed(server(), c.name);
        EXPECT_EQ(stored.value("sha256").toString(), sha256Of(file));
        EXPECT_EQ(stored.value("purpose").toString(), "media");
        EXPECT_EQ(countRequests(server(), "POST", "/api/media/upload"), c.chunked ? 0 : 1);
        EXPECT_EQ(countRequests(server(), "POST", "/api/media/upload-sessions"), c.chunked ? 1 : 0);
        ASSERT_FALSE(reports.isEmpty());
        EXPECT_EQ(reports.last().first, MediaUploadPhase::uploading);
        EXPECT_DOUBLE_EQ(reports.last().second, 1.0);
        // What the server serves back is the same file.
        const auto download = server().request("GET", media.url, QJsonValue::Null, accessToken);
        EXPECT_EQ(QCryptographicHash::hash(download.body, QCryptographicHash::Sha256).toHex(),
                  sha256Of(file).toLatin1());
    }
    // 30 MiB in 4 MiB chunks: eight of them, each starting where the last ended.
    const QList<qint64> starts = chunkStarts(server());
    ASSERT_EQ(starts.size(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(starts[i], qint64(i) * kDefaultUploadChunkSize);
    // No resume record outlives a finished upload.
    EXPECT_TRUE(QDir(uploadTempFolder()).entryList({"upload_resume_*"}).isEmpty());
}

TEST_F(MediaServiceServerTest, MediaBankUploadsGoToTheBank) {
    MediaService service(*client);
    for (qint64 size : {qint64(5000), kSingleShotUploadLimit + 4096}) {
        const QString file = writeFile(path(QStringLiteral("bank-%1.png").arg(size)), size);
        const MediaBankItem item = awaitTask(service.uploadToBank(file, nullptr, std::nullopt, {}));
        EXPECT_EQ(item.type, "image");
        EXPECT_EQ(item.media.mimeType, "image/png");
        EXPECT_EQ(uploadNamed(server(), QFileInfo(file).fileName()).value("purpose").toString(),
                  "media-bank");
    }
}

TEST_F(MediaServiceServerTest, TransientFailuresAreRetriedAndRefusalsPassedOn) {
    MediaService service(*client);
    const QString file = writeFile(path("retry.jpg"), 2000);
    server().control("fail-next", {{"path", "/api/media/upload"}, {"status", 503}, {"count", 2}});
    const MediaInfo media = awaitTask(service.uploadFile(file));
    EXPECT_EQ(media.mimeType, "image/jpeg");
    EXPECT_EQ(countRequests(server(), "POST", "/api/media/upload"), 3);

    server().control("clear-requests");
    server().control("fail-next", {{"path", "/api/media/upload"},
                                   {"status", 400},
                                   {"body", QJsonObject{{"error", "File type not allowed"}}}});
    const ApiError refused = awaitFailure<ApiError>(service.uploadFile(file));
    EXPECT_EQ(refused.statusCode, 400);
    EXPECT_EQ(apiErrorMessage(refused), "File type not allowed");
    EXPECT_EQ(countRequests(server(), "POST", "/api/media/upload"), 1);
}

TEST_F(MediaServiceServerTest, ACountThatNeverMovesEndsTheUpload) {
    // The server keeps answering 409 with the count it already had.
    InstantClock clock;
    MediaService service(*client, &clock);
    const QString file = writeFile(path("stuck.bin"), kSingleShotUploadLimit + 10);
    server().control("fail-next", {{"path", "/api/media/upload-sessions/*"},
                                   {"method", "PUT"},
                                   {"status", 409},
                                   {"body", QJsonObject{{"error", "Busy"}, {"receivedBytes", 0}}},
                                   {"count", 1000}});
    // Waits of the retry wrapper run in virtual time.
    const ApiError error = awaitFailure<ApiError>(service.uploadFile(file));
    EXPECT_EQ(error.statusCode, 409);
    const QList<qint64> starts = chunkStarts(server());
    EXPECT_EQ(starts.size(), 4 * (kMaxStalledUploadRecoveries + 1));
    EXPECT_EQ(clock.waits.mid(0, 3), (QList<int>{500, 1000, 2000}));
    // The record stays for a later attempt.
    EXPECT_EQ(QDir(uploadTempFolder()).entryList({"upload_resume_*"}).size(), 1);
}

// The file shrinks between two chunks, into the next one or to its very
// start: the upload ends at once with the short read, with no retry, and the
// resume record stays for a later attempt.
TEST_F(MediaServiceServerTest, AFileCutShortBetweenChunksEndsAtOnce) {
    const struct {
        const char* name;
        qint64 cutTo;
        qint64 got;
    } cases[] = {
        {"cut-inside.bin", kDefaultUploadChunkSize + 1000, 1000},
        {"cut-at-edge.bin", kDefaultUploadChunkSize, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().control("clear-requests");
        InstantClock clock;
        MediaService service(*client, &clock);
        const QString file = writeFile(path(c.name), 3 * kDefaultUploadChunkSize + 10);
        UploadFileOptions options;
        options.onProgress = [&](MediaUploadPhase phase, double fraction) {
            if (phase == MediaUploadPhase::uploading && fraction > 0)
                ASSERT_TRUE(QFile::resize(file, c.cutTo));
        };
        const ShortFileReadError error =
            awaitFailure<ShortFileReadError>(service.uploadFile(file, options));
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("Short file read: expected %1 bytes, got %2")
                      .arg(kDefaultUploadChunkSize)
                      .arg(c.got));
        EXPECT_EQ(chunkStarts(server()), QList<qint64>{0});
        EXPECT_TRUE(clock.waits.isEmpty()) << "retried as if the network had failed";
    }
    EXPECT_EQ(QDir(uploadTempFolder()).entryList({"upload_resume_*"}).size(), 2);
}

TEST_F(MediaServiceServerTest, ARestartedServerIsResumedFromItsCount) {
    MediaService service(*client);
    const QString file = writeFile(path("restart.bin"), 20 * 1024 * 1024 + 123, 99);
    const qint64 kept = 2 * kDefaultUploadChunkSize;
    server().control("hold-chunks", {{"fromByte", kept}});

    Background<MediaInfo> first;
    auto running = runInBackground(service.uploadFile(file), &first);
    QDeadlineTimer deadline(30000);
    while (sessionReceived(server()) < kept && !deadline.hasExpired()) QTest::qWait(50);
    ASSERT_EQ(sessionReceived(server()), kept);
    QTest::qWait(200);  // the third chunk is in the server's hands, unanswered

    ASSERT_TRUE(server().restart());
    while (!first.done && !deadline.hasExpired()) QTest::qWait(50);
    ASSERT_TRUE(first.done);
    if (!first.value) {
        // As the queue's retry would: send the file again; the record points
        // at the same session.
        first.value = awaitTask(service.uploadFile(file));
    }
    EXPECT_EQ(uploadNamed(server(), "restart.bin").value("sha256").toString(), sha256Of(file));
    // After the restart no acknowledged chunk was sent again and no new session made.
    for (qint64 start : chunkStarts(server())) EXPECT_GE(start, kept);
    EXPECT_EQ(countRequests(server(), "POST", "/api/media/upload-sessions"), 0);
}

// Runs in a child process of the next test and is killed there mid-upload.
TEST(MediaServiceChildProcess, UploadUntilKilled) {
    const auto env = QProcessEnvironment::systemEnvironment();
    if (!env.contains("QUILLO_UPLOAD_CHILD_FILE")) GTEST_SKIP() << "runs as a child process";
    setUploadTempFolder(env.value("QUILLO_UPLOAD_CHILD_TMP"));
    ApiClient child(env.value("QUILLO_UPLOAD_CHILD_SERVER"));
    child.configure(env.value("QUILLO_UPLOAD_CHILD_TOKEN"), std::nullopt);
    MediaService service(child);
    awaitTask(service.uploadFile(env.value("QUILLO_UPLOAD_CHILD_FILE")));
}

TEST_F(MediaServiceServerTest, AKilledClientResumesFromItsRecord) {
    const QString file = writeFile(path("client-kill.bin"), 18 * 1024 * 1024 + 5, 7);
    const qint64 kept = 3 * kDefaultUploadChunkSize;
    server().control("hold-chunks", {{"fromByte", kept}});

    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLO_UPLOAD_CHILD_FILE", file);
    env.insert("QUILLO_UPLOAD_CHILD_TMP", uploadTempFolder());
    env.insert("QUILLO_UPLOAD_CHILD_SERVER", server().baseUrl().toString());
    env.insert("QUILLO_UPLOAD_CHILD_TOKEN", accessToken);
    // The child runs its one test whichever shard of the suite runs this one.
    env.remove("GTEST_TOTAL_SHARDS");
    env.remove("GTEST_SHARD_INDEX");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=MediaServiceChildProcess.UploadUntilKilled"});
    ASSERT_TRUE(child.waitForStarted());
    QDeadlineTimer deadline(30000);
    while (sessionReceived(server()) < kept && !deadline.hasExpired()) QTest::qWait(50);
    ASSERT_EQ(sessionReceived(server()), kept);
    // The held chunk has left the client, so its record names the count.
    while (!chunkStarts(server()).contains(kept) && !deadline.hasExpired()) QTest::qWait(50);
    ASSERT_TRUE(chunkStarts(server()).contains(kept));
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    // The record, rewritten in place after every chunk, survived the kill
    // whole and holds the acknowledged count.
    const QStringList records = QDir(uploadTempFolder()).entryList({"upload_resume_*"});
    ASSERT_EQ(records.size(), 1);
    QFile record(QDir(uploadTempFolder()).filePath(records.first()));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(record.readAll()).object();
    EXPECT_EQ(saved.value("receivedBytes").toInteger(), kept);
    EXPECT_EQ(saved.value("fileSize").toInteger(), QFileInfo(file).size());
    server().control("hold-chunks", {{"fromByte", QJsonValue::Null}});
    server().control("clear-requests");

    MediaService service(*client);
    const MediaInfo media = awaitTask(service.uploadFile(file));
    EXPECT_EQ(media.size, QFileInfo(file).size());
    EXPECT_EQ(uploadNamed(server(), "client-kill.bin").value("sha256").toString(), sha256Of(file));
    const QList<qint64> starts = chunkStarts(server());
    ASSERT_FALSE(starts.isEmpty());
    EXPECT_EQ(starts.first(), kept);
    EXPECT_EQ(countRequests(server(), "POST", "/api/media/upload-sessions"), 0);
}

}  // namespace
