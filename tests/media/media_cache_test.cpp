// The media cache against the dev server: the bearer only for the server's
// own media, one refresh after a 401, files kept across a restart, a damaged
// index at start-up, store repair, capacity and emptying.
#include "core/media/media_cache.h"
#include "await_task.h"
#include "core/net/api_client.h"
#include "dev_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

class MediaCacheTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        api = std::make_unique<ApiClient>(server().baseUrl().toString());
        const QJsonObject answer = server().signIn(demo::kAdminEmail).object();
        token = answer.value("accessToken").toString();
        api->configure(token, answer.value("refreshToken").toString());
        cache = makeCache();
        MediaCache::setIssueRecorder(
            [this](const QString& error, const QString& source, const QString&) {
                issues.append({source, error});
            });
    }
    void TearDown() override { MediaCache::setIssueRecorder({}); }

    std::unique_ptr<MediaCache> makeCache(int capacity = 5000, int maxParallel = 10) {
        MediaCache::Options options;
        options.supportDir = m_dir.path();
        options.capacity = capacity;
        options.maxParallel = maxParallel;
        auto made = std::make_unique<MediaCache>(options);
        made->setApiClient(api.get());
        return made;
    }

    QString supportPath(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    // The server's log of requests for one path: their Authorization headers.
    QStringList authorizationsFor(const QString& path) {
        QStringList seen;
        for (const auto& entry : server().requests()) {
            const QJsonObject o = entry.toObject();
            if (o.value("path").toString() == path)
                seen << o.value("authorization").toString(QStringLiteral("<none>"));
        }
        return seen;
    }

    QByteArray bytesOf(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<MediaCache> cache;
    QString token;
    QList<QPair<QString, QString>> issues;
};

const QString kPhoto = QStringLiteral("/api/media/file/photo-1.png");

TEST_F(MediaCacheTest, ServerMediaIsFetchedOnceWithTheBearerAndSurvivesARestart) {
    const QString path = awaitTask(cache->getFile(api.get(), kPhoto));
    EXPECT_TRUE(path.startsWith(supportPath("quillo_media/")));
    // Named by a hash of the key, never after the URL.
    EXPECT_FALSE(QFileInfo(path).fileName().contains("photo"));
    const QByteArray bytes = bytesOf(path);
    EXPECT_TRUE(bytes.startsWith("\x89PNG"));
    EXPECT_EQ(authorizationsFor(kPhoto), QStringList{"Bearer " + token});

    // The absolute form of the same reference is the same entry.
    EXPECT_EQ(awaitTask(cache->getFile(api.get(), server().baseUrl().toString() + kPhoto)), path);

    // A new process: the index is read back and nothing is asked again.
    cache.reset();
    cache = makeCache();
    awaitTask(cache->ensureReady());
    EXPECT_EQ(awaitTask(cache->getFile(api.get(), kPhoto)), path);
    EXPECT_EQ(authorizationsFor(kPhoto).size(), 1);
    EXPECT_EQ(bytesOf(path), bytes);
}

TEST_F(MediaCacheTest, TwoCallersOfAFileOnItsWayShareOneDownload) {
    server().control("delay-next", {{"path", kPhoto}, {"ms", 200}});
    auto first = cache->getFile(api.get(), kPhoto);
    auto second = cache->getFile(api.get(), kPhoto);
    const QString a = awaitTask(std::move(first));
    EXPECT_EQ(awaitTask(std::move(second)), a);
    EXPECT_EQ(authorizationsFor(kPhoto).size(), 1);
}

// A window's own cache can go while its pictures are still on their way:
// the download and the caller waiting for it end with an error, and neither
// touches the cache that is gone (this crashed now and then).
TEST_F(MediaCacheTest, ACacheClosedWhileADownloadIsOnItsWayIsLeftAlone) {
    server().control("delay-next", {{"path", kPhoto}, {"ms", 300}});
    auto first = cache->getFile(api.get(), kPhoto);
    auto second = cache->getFile(api.get(), kPhoto);
    auto* stream = cache->getFileStream(api.get(), kPhoto);
    QSignalSpy streamFinished(stream, &MediaFileStream::finished);
    cache.reset();
    for (auto* task : {&first, &second}) {
        const auto error = awaitFailure<std::runtime_error>(std::move(*task));
        EXPECT_STREQ(error.what(), "The media cache was closed during the request");
    }
    EXPECT_TRUE(streamFinished.count() > 0 || streamFinished.wait(5000));
    delete stream;
}

TEST_F(MediaCacheTest, AnotherHostNeverSeesTheToken) {
    // Also when its path looks like the server's media and the caller passes
    // the bearer itself (as getFile does).
    const QString url = server().origin2Url().toString() + "/api/media/file/elsewhere.png";
    const QString path = awaitTask(cache->getFile(api.get(), url));
    EXPECT_TRUE(bytesOf(path).startsWith("\x89PNG"));
    const QJsonArray seen = server().origin2Requests();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.at(0).toObject().value("authorization").isNull());
}

TEST_F(MediaCacheTest, AnExpiredTokenIsRefreshedOnceAndTheFileLoads) {
    server().control("expire-tokens");
    const QString path = awaitTask(cache->getFile(api.get(), kPhoto));
    EXPECT_TRUE(bytesOf(path).startsWith("\x89PNG"));
    const QStringList seen = authorizationsFor(kPhoto);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.at(0), "Bearer " + token);
    EXPECT_EQ(seen.at(1), "Bearer " + api->accessToken().value_or(QString()));
    EXPECT_NE(seen.at(1), seen.at(0));
    int refreshes = 0;
    for (const auto& entry : server().requests())
        refreshes += entry.toObject().value("path").toString() == "/api/auth/refresh";
    EXPECT_EQ(refreshes, 1);
    EXPECT_GT(cache->tokenGeneration(), 0);
}

TEST_F(MediaCacheTest, ARevokedSessionEndsInAFailureTheCallerSees) {
    ASSERT_EQ(server().request("POST", "/api/auth/logout", {}, token).status, 200);
    const auto failure = awaitFailure<MediaDownloadError>(cache->getFile(api.get(), kPhoto));
    EXPECT_EQ(failure.status(), 401);
    // Nothing was stored for it.
    EXPECT_FALSE(cache->manager().fileFromCache(api->mediaUrl(kPhoto)));
}

TEST_F(MediaCacheTest, MissingFileIsAnErrorAndLeavesNoEntry) {
    const QString ref = QStringLiteral("/api/media/file/none-such.png");
    EXPECT_EQ(awaitFailure<MediaDownloadError>(cache->getFile(api.get(), ref)).status(), 404);
    EXPECT_EQ(cache->manager().entryCount(), 0);
}

TEST_F(MediaCacheTest, ADamagedIndexNeverStopsStartUp) {
    struct Case {
        const char* name;
        QByteArray content;
        bool kept;
    };
    const Case cases[] = {
        {"empty", "", false},          {"blank", " \n\t ", false},
        {"object", "{}", false},       {"cut short", R"([{"key":"http://x/a","file":")", false},
        {"not json", "quillo", false}, {"empty array", "[]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile index(supportPath("quillo_media.json"));
            ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
            index.write(c.content);
        }
        auto fresh = makeCache();
        awaitTask(fresh->ensureReady());
        EXPECT_EQ(QFile::exists(supportPath("quillo_media.json")), c.kept);
        // And the cache works.
        EXPECT_FALSE(awaitTask(fresh->getFile(api.get(), kPhoto)).isEmpty());
        awaitTask(fresh->clearAll());
    }
    EXPECT_TRUE(issues.isEmpty());
}

TEST_F(MediaCacheTest, IndexEntriesNamingOtherFilesAreDropped) {
    // A hand-edited index must not make the cache hand out or delete files
    // outside its folder.
    QFile outside(supportPath("precious.txt"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("keep me");
    outside.close();
    QFile index(supportPath("quillo_media.json"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(
        R"([{"key":"http://x/a","file":"../precious.txt","validTill":1e15,"touched":1e15}])");
    index.close();
    awaitTask(cache->ensureReady());
    EXPECT_FALSE(cache->manager().fileFromCache("http://x/a"));
    awaitTask(cache->clearAll());
    EXPECT_TRUE(QFile::exists(supportPath("precious.txt")));
}

TEST_F(MediaCacheTest, AStoreFailureMidRequestIsRepairedRetriedAndRecorded) {
    // The index is damaged after start-up, before the manager first reads it.
    {
        QFile index(supportPath("quillo_media.json"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write(R"([{"key":"http://x/a","file":"ab)");
    }
    const QString path = awaitTask(cache->getFile(api.get(), kPhoto));
    EXPECT_TRUE(bytesOf(path).startsWith("\x89PNG"));
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues.at(0).first, "media_cache");

    // The folder vanishing under a running cache is a store failure as well.
    issues.clear();
    ASSERT_TRUE(QDir(supportPath("quillo_media")).removeRecursively());
    const QString other = awaitTask(cache->getFile(api.get(), "/api/media/file/photo-2.png"));
    EXPECT_TRUE(QFile::exists(other));
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues.at(0).first, "media_cache");
}

TEST_F(MediaCacheTest, ManyRequestsPastTheParallelLimitLandAndRepairAVanishedFolderOnce) {
    // Two downloads at a time; the rest wait for a slot. The folder vanishes
    // once the store is open, so the first ones fail together: one repair,
    // and every request still ends with its file.
    cache = makeCache(5000, 2);
    awaitTask(cache->getFile(api.get(), kPhoto));
    ASSERT_TRUE(QDir(supportPath("quillo_media")).removeRecursively());
    std::vector<QCoro::Task<QString>> requests;
    for (int i = 0; i < 12; ++i)
        requests.push_back(
            cache->getFile(api.get(), QString("/api/media/file/gen-many-%1.bin").arg(i)));
    QStringList paths;
    for (auto& request : requests) paths << awaitTask(std::move(request));
    for (const QString& path : paths) EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_EQ(QSet<QString>(paths.cbegin(), paths.cend()).size(), 12);
    EXPECT_EQ(issues.size(), 1);
    EXPECT_EQ(cache->manager().runningDownloads(), 0);
}

TEST_F(MediaCacheTest, AfterAShutDownTheStoreOpensAfreshInTheFolderOfTheNextApp) {
    // The folder follows the home of the moment, as for a new app in the
    // same process.
    const QByteArray home = qgetenv("HOME");
    QTemporaryDir first, second;
    qputenv("HOME", QFile::encodeName(first.path()));
    MediaCache shared(MediaCache::Options{});
    shared.setApiClient(api.get());
    const QString before = awaitTask(shared.getFile(api.get(), kPhoto));
    EXPECT_TRUE(before.startsWith(first.path())) << before.toStdString();

    // A request still on its way when the app goes fails instead of going
    // on with the client of the app that is gone.
    const QString slow = QStringLiteral("/api/media/file/gen-slow-at-exit.png");
    server().control("delay-next", {{"path", slow}, {"ms", 300}});
    auto pending = shared.getFile(api.get(), slow);
    QCoreApplication::processEvents();
    shared.shutDown();
    EXPECT_EQ(shared.apiClient(), nullptr);
    awaitFailure<std::runtime_error>(std::move(pending));

    qputenv("HOME", QFile::encodeName(second.path()));
    ASSERT_TRUE(first.remove());
    shared.setApiClient(api.get());
    const QString after = awaitTask(shared.getFile(api.get(), kPhoto));
    qputenv("HOME", home);
    EXPECT_TRUE(after.startsWith(second.path())) << after.toStdString();
    EXPECT_TRUE(QFile::exists(after));
    EXPECT_TRUE(issues.isEmpty());
}

TEST_F(MediaCacheTest, ADownloadAskedOfTheManagerDirectlyOutlivesAShutDownAndFails) {
    // Map tiles and link pictures ask the manager itself and hold no share
    // of it; the shutdown at exit drops it while their download waits.
    const QString url = api->mediaUrl(QStringLiteral("/api/media/file/gen-tile-at-exit.png"));
    server().control("delay-next", {{"path", "/api/media/file/gen-tile-at-exit.png"}, {"ms", 300}});
    auto pending = cache->manager().getSingleFile(url, api->authHeaders());
    QCoreApplication::processEvents();
    cache->shutDown();
    awaitFailure<MediaStoreError>(std::move(pending));
    // The answer that came after the shutdown left no file behind.
    QDirIterator files(m_dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) EXPECT_FALSE(files.next().endsWith(".png"));
}

TEST_F(MediaCacheTest, ACachedFileDeletedBehindTheCachesBackIsFetchedAgain) {
    const QString path = awaitTask(cache->getFile(api.get(), kPhoto));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(awaitTask(cache->getFile(api.get(), kPhoto)), path);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(authorizationsFor(kPhoto).size(), 2);
}

TEST_F(MediaCacheTest, BeyondCapacityTheLeastRecentlyUsedLeaveWithTheirFiles) {
    cache = makeCache(3);
    QStringList paths;
    for (const char* name : {"gen-a.bin", "gen-b.bin", "gen-c.bin"})
        paths << awaitTask(cache->getFile(api.get(), QString("/api/media/file/") + name));
    // Using a makes b the least recently used.
    awaitTask(cache->getFile(api.get(), "/api/media/file/gen-a.bin"));
    const QString d = awaitTask(cache->getFile(api.get(), "/api/media/file/gen-d.bin"));
    EXPECT_EQ(cache->manager().entryCount(), 3);
    EXPECT_TRUE(QFile::exists(paths.at(0)));
    EXPECT_FALSE(QFile::exists(paths.at(1)));
    EXPECT_TRUE(QFile::exists(paths.at(2)));
    EXPECT_TRUE(QFile::exists(d));
    EXPECT_FALSE(cache->manager().fileFromCache(api->mediaUrl("/api/media/file/gen-b.bin")));
}

TEST_F(MediaCacheTest, ClearAllLeavesNoFileAndTheNextRequestDownloadsAgain) {
    for (const char* name : {"gen-a.bin", "gen-b.png", "photo-1.png"})
        awaitTask(cache->getFile(api.get(), QString("/api/media/file/") + name));
    awaitTask(cache->clearAll());
    const QDir folder(supportPath("quillo_media"));
    EXPECT_TRUE(!folder.exists() || folder.entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFile::exists(supportPath("quillo_media.json")));
    awaitTask(cache->getFile(api.get(), kPhoto));
    EXPECT_EQ(authorizationsFor(kPhoto).size(), 2);
}

TEST_F(MediaCacheTest, EvictUrlDropsOneEntryAndNeverFails) {
    const QString path = awaitTask(cache->getFile(api.get(), kPhoto));
    awaitTask(cache->evictUrl(api.get(), kPhoto));
    EXPECT_FALSE(QFile::exists(path));
    awaitTask(cache->evictUrl(api.get(), "/api/media/file/never-cached.png"));
    awaitTask(cache->getFile(api.get(), kPhoto));
    EXPECT_EQ(authorizationsFor(kPhoto).size(), 2);
}

TEST_F(MediaCacheTest, TheLegacyIndexIsDeleted) {
    QFile legacy(supportPath("quillo_media.db"));
    ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    legacy.close();
    awaitTask(cache->ensureReady());
    EXPECT_FALSE(QFile::exists(supportPath("quillo_media.db")));
}

TEST_F(MediaCacheTest, StreamDeliversTheCachedCopyThenAFreshOnePastItsValidity) {
    // First: a download with progress, then the file.
    auto collect = [](MediaFileStream* stream) {
        QStringList events;
        QObject::connect(stream, &MediaFileStream::progress, stream, [&events](qint64, qint64) {
            if (!events.contains("progress")) events << "progress";
        });
        QObject::connect(stream, &MediaFileStream::fileReady, stream,
                         [&events](const QString&, bool fromCache) {
                             events << (fromCache ? "cached" : "fresh");
                         });
        QObject::connect(stream, &MediaFileStream::failed, stream,
                         [&events](const QString&) { events << "failed"; });
        bool done = false;
        QObject::connect(stream, &MediaFileStream::finished, stream, [&done] { done = true; });
        const QDeadlineTimer deadline(10000);
        while (!done && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        delete stream;
        return events;
    };
    EXPECT_EQ(collect(cache->getFileStream(api.get(), kPhoto)), QStringList({"progress", "fresh"}));
    // Within its validity: the cached copy only.
    EXPECT_EQ(collect(cache->getFileStream(api.get(), kPhoto)), QStringList({"cached"}));
    EXPECT_EQ(authorizationsFor(kPhoto).size(), 1);
    // Past its validity: the cached copy, then a fresh download.
    const QString stale = QStringLiteral("/api/media/file/gen-stale-1.png");
    awaitTask(cache->getFile(api.get(), stale));
    EXPECT_EQ(collect(cache->getFileStream(api.get(), stale)), QStringList({"cached", "fresh"}));
    EXPECT_EQ(authorizationsFor(stale).size(), 2);
    // getFile never revalidates.
    awaitTask(cache->getFile(api.get(), stale));
    EXPECT_EQ(authorizationsFor(stale).size(), 2);
    EXPECT_EQ(collect(cache->getFileStream(api.get(), "/api/media/file/none-such.png")),
              QStringList({"failed"}));
}

}  // namespace
