// The prefetcher: which messages it takes, one download at a time, the queue's
// bound, and the switch (off until the saved choice turns it on).
#include "core/media/media_prefetch.h"
#include "await_task.h"
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "core/prefs/chat_prefs.h"
#include "dev_server.h"
#include "models/message.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tests offer messages, built by hand or read from the dev server, to a MediaPrefetch and
// judge it by its running and queued counts and by the server's request log. Hand-made messages
// come from media(), which derives the file URL from the id when none is given: "n5" becomes
// /api/media/file/gen-n5.png, so a test can name a file without keeping its message. The rules
// test calls static functions alone, while the fixture's tests need a signed-in client, a cache
// and a running event loop.
Message media(const QString& id, const QString& type, const QString& sender,
              std::optional<QString> thumb, std::optional<qint64> size = std::nullopt,
              QString url = {}) {
    Message m;
    m.id = id;
    m.type = type;
    m.senderId = sender;
    MediaInfo info;
    info.url = url.isEmpty() ? "/api/media/file/gen-" + id + ".png" : url;
    info.thumbUrl = std::move(thumb);
    info.size = size;
    m.media = info;
    return m;
}

TEST(MediaPrefetchRules, EligibilityAndDisplayUrl) {
    const QString me = "u-me";
    Message deleted = media("d", "image", "u-x", std::nullopt);
    deleted.deleted = true;
    // Its media stays unset, unlike the messages from media(), so an image type alone must not
    // make it eligible.
    Message noMedia;
    noMedia.type = "image";
    noMedia.senderId = "u-x";
    struct Case {
        const char* name;
        Message message;
        std::optional<QString> expected;  // display URL when eligible
    };
    // The size limit for an image without a thumbnail is inclusive: 3 × 1024 × 1024 = 3145728
    // passes and 3145729 does not. An unknown size passes too. A video has no such fallback to its
    // own file and needs a thumbnail.
    const Case cases[] = {
        {"image with thumbnail", media("a", "image", "u-x", "/t/a.png"), "/t/a.png"},
        {"video with thumbnail", media("b", "video", "u-x", "/t/b.png"), "/t/b.png"},
        {"video without thumbnail", media("c", "video", "u-x", std::nullopt), std::nullopt},
        {"image of exactly 3 MiB", media("e", "image", "u-x", std::nullopt, 3145728),
         "/api/media/file/gen-e.png"},
        {"image one byte larger", media("f", "image", "u-x", std::nullopt, 3145729), std::nullopt},
        {"image without size", media("g", "image", "u-x", std::nullopt),
         "/api/media/file/gen-g.png"},
        {"empty thumbnail falls back", media("h", "image", "u-x", QString()),
         "/api/media/file/gen-h.png"},
        {"my own image", media("i", "image", me, "/t/i.png"), std::nullopt},
        {"deleted", deleted, std::nullopt},
        {"no media", noMedia, std::nullopt},
        {"file", media("j", "file", "u-x", "/t/j.png"), std::nullopt},
        {"audio", media("k", "audio", "u-x", "/t/k.png"), std::nullopt},
        {"sticker", media("l", "sticker", "u-x", "/t/l.png"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MediaPrefetch::shouldPrefetchMessage(c.message, me), c.expected.has_value());
        // The display URL is compared for eligible messages only; for the others the table holds
        // no URL, just the refusal.
        if (c.expected) {
            EXPECT_EQ(MediaPrefetch::displayUrlFor(c.message), c.expected);
        }
    }
    // Without a signed-in user, nobody's messages are "mine".
    EXPECT_TRUE(
        MediaPrefetch::shouldPrefetchMessage(media("m", "image", me, "/t/m"), std::nullopt));
}

// Gives each test its own prefetcher, separate from MediaPrefetch::instance(), over an empty cache
// folder. The members are declared in order of dependence, so destruction in reverse takes the
// prefetcher before the cache and the client it works with.
class MediaPrefetchTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        api = std::make_unique<ApiClient>(server().baseUrl().toString());
        const QJsonObject answer = server().signIn(demo::kAdminEmail).object();
        api->configure(answer.value("accessToken").toString(),
                       answer.value("refreshToken").toString());
        MediaCache::Options options;
        options.supportDir = m_dir.path();
        cache = std::make_unique<MediaCache>(options);
        cache->setApiClient(api.get());
        prefetch = std::make_unique<MediaPrefetch>(*cache);
    }

    // Media paths the server was asked for, in arrival order, with times.
    QList<QPair<QString, qint64>> mediaRequests() {
        QList<QPair<QString, qint64>> seen;
        for (const auto& entry : server().requests()) {
            const QJsonObject o = entry.toObject();
            const QString path = o.value("path").toString();
            // The prefix keeps the sign-in and history requests out of the list.
            if (path.startsWith("/api/media/file/"))
                seen.append({path, qint64(o.value("timeMs").toDouble())});
        }
        return seen;
    }

    // Pumps events at least once, then until nothing runs or waits. With the prefetcher off it
    // therefore returns after the first pass, well before the limit. Running out of time is not
    // reported here; the assertions that follow have to show it.
    void waitIdle(int ms = 10000) {
        const QDeadlineTimer deadline(ms);
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        } while ((prefetch->running() || prefetch->queuedCount()) && !deadline.hasExpired());
        QCoreApplication::processEvents();
    }

    // Keeps the order of the server's answer. An answer without messages gives an empty list, not
    // a failure.
    QList<Message> history() {
        const ApiResponse page =
            awaitTask(api->get("/api/conversations/c-anna-bence/messages?limit=50"));
        QList<Message> messages;
        for (const auto& m : page.data.toObject().value("messages").toArray())
            messages.append(Message::fromJson(m.toObject()));
        return messages;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<MediaCache> cache;
    std::unique_ptr<MediaPrefetch> prefetch;
};

TEST_F(MediaPrefetchTest, StartsOffAndFollowsTheSavedSwitch) {
    EXPECT_FALSE(prefetch->isEnabled());
    prefetch->prefetchMessages(api.get(), history(), QString(demo::kAdminId));
    waitIdle(300);
    EXPECT_TRUE(mediaRequests().isEmpty());

    // The one prefetcher registers with the preferences and takes their value.
    preloadMediaPrefetchEnabled(false);
    EXPECT_FALSE(MediaPrefetch::instance().isEnabled());
    preloadMediaPrefetchEnabled(true);
    EXPECT_TRUE(MediaPrefetch::instance().isEnabled());
    // The shared prefetcher outlives this test, so the last call also leaves it off for tests that
    // run later in the same process.
    preloadMediaPrefetchEnabled(false);
    EXPECT_FALSE(MediaPrefetch::instance().isEnabled());
}

TEST_F(MediaPrefetchTest, LoadedHistoryWarmsOnlyEligibleMediaOneAtATime) {
    prefetch->setEnabled(true);
    // Hold the first download so that a second one, if started in parallel,
    // would arrive before it ended.
    server().control("delay-next", {{"path", "/api/media/file/*"}, {"ms", 300}});
    prefetch->prefetchMessages(api.get(), history(), QString(demo::kAdminId));
    waitIdle();
    const auto seen = mediaRequests();
    QStringList paths;
    for (const auto& [path, at] : seen) paths << path;
    // Newest first: the video's thumbnail, then the photo's; anna's own
    // image and text messages are left alone.
    EXPECT_EQ(paths, QStringList({"/api/media/file/video-1_thumb.png",
                                  "/api/media/file/photo-1_thumb.png"}));
    // Stops the test before at(1) could read past the end of a shorter list.
    ASSERT_EQ(seen.size(), 2);
    // The times are arrivals. The first answer is held for 300 ms, so a second request sent only
    // after it must arrive at least that much later; a parallel one would come almost at once.
    EXPECT_GE(seen.at(1).second - seen.at(0).second, 300);

    // Cached now: offered again, nothing is asked.
    prefetch->prefetchMessages(api.get(), history(), QString(demo::kAdminId));
    waitIdle();
    EXPECT_EQ(mediaRequests().size(), 2);
}

TEST_F(MediaPrefetchTest, TenPerListAndTheOldestJobsLeaveBeyondForty) {
    prefetch->setEnabled(true);
    // The hold keeps n0 running while the queue is checked below; if it ended early, the next job
    // would start and the counts would shift.
    server().control("delay-next", {{"path", "/api/media/file/*"}, {"ms", 400}});
    QList<Message> list;
    // Foreign and own messages alternate. Ten eligible ones, n0 to n9, are taken from the first
    // nineteen entries, so the limit counts accepted messages and not places in the list.
    for (int i = 0; i < 30; ++i) {
        list.append(media(QString("n%1").arg(i), "image", "u-x", std::nullopt));
        list.append(media(QString("own%1").arg(i), "image", demo::kAdminId, std::nullopt));
    }
    prefetch->prefetchMessages(api.get(), list, QString(demo::kAdminId));
    QCoreApplication::processEvents();
    // The first runs, nine wait; none of mine.
    EXPECT_EQ(prefetch->running(), 1);
    EXPECT_EQ(prefetch->queuedCount(), 9);
    // n10 is the eleventh eligible message. isPending() is asked with the absolute URL from
    // mediaUrl(), although jobs are offered by relative path.
    EXPECT_FALSE(prefetch->isPending(api->mediaUrl("/api/media/file/gen-n10.png")));

    // Offered twice while pending: queued once.
    prefetch->prefetchUrl(api.get(), "/api/media/file/gen-n5.png");
    EXPECT_EQ(prefetch->queuedCount(), 9);

    // These 32 jobs join the 9 waiting, which makes 41, one beyond the bound. The oldest waiting
    // job, n1, is dropped and n2 stays; the running n0 is not part of the count.
    for (int i = 100; i < 132; ++i)
        prefetch->prefetchUrl(api.get(), QString("/api/media/file/gen-x%1.png").arg(i));
    EXPECT_EQ(prefetch->queuedCount(), 40);
    EXPECT_FALSE(prefetch->isPending(api->mediaUrl("/api/media/file/gen-n1.png")));
    EXPECT_TRUE(prefetch->isPending(api->mediaUrl("/api/media/file/gen-n2.png")));

    // Off while one runs: it finishes, the queue empties, nothing more starts.
    prefetch->setEnabled(false);
    // No events are processed in between, so setEnabled() itself must empty the queue.
    EXPECT_EQ(prefetch->queuedCount(), 0);
    waitIdle();
    QStringList paths;
    for (const auto& [path, at] : mediaRequests()) paths << path;
    EXPECT_EQ(paths, QStringList{"/api/media/file/gen-n0.png"});
    // The download that was running at the switch-off still has to end up in the cache, stored
    // under its absolute URL.
    EXPECT_TRUE(cache->manager().fileFromCache(api->mediaUrl("/api/media/file/gen-n0.png")));
}

}  // namespace
