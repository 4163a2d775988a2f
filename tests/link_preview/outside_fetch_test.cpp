// The on-device fetch against the dev server's second origin: meta tags in
// every form, answers per user agent, challenge pages, the social sites'
// special handling; and what the device must never do: call into its own
// network, directly or by redirect, or read a page past the cut.
#include "core/link_preview/on_device_fetch.h"
#include "core/link_preview/video_previews.h"
#include "core/media/media_cache.h"
#include "core/media/media_cache_manager.h"
#include "widgets/link_preview/preview_cards_models.h"

#include "await_task.h"
#include "outside_web_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

class OutsideFetchTest : public OutsideWebTest {};

TEST_F(OutsideFetchTest, OrdinaryPagesTable) {
    const struct {
        const char* url;
        const char* title;
        const char* image;
        const char* site;
    } cases[] = {
        {"https://walks.test/pages/full", "Lake walk in autumn", "https://walks.test/img/lake.png",
         "Walks Weekly"},
        {"https://walks.test/pages/content-first", "Content first title",
         "https://cdn.walks.test/img/first.png", "walks.test"},
        {"https://walks.test/pages/title-element", "Only the title element", "", "walks.test"},
        {"https://walks.test/pages/image-only", "image only",
         "https://walks.test/pages/img/only.png", "Image Site"},
        {"https://walks.test/pages/title-is-site", "title is site",
         "https://walks.test/img/site.png", "Walks Weekly"},
        // Challenge pages for both agents: the URL's title.
        {"https://walks.test/pages/challenge", "challenge", "", "walks.test"},
        // 403 to the first agent, the page to the second.
        {"https://walks.test/picky/one", "Lake walk in autumn", "https://walks.test/img/lake.png",
         "Walks Weekly"},
        // 503 to the first agent, the page to the second.
        {"https://walks.test/flaky/one", "Lake walk in autumn", "https://walks.test/img/lake.png",
         "Walks Weekly"},
    };
    for (const auto& c : cases) {
        const auto preview = awaitTask(fetchGenericLinkPreviewOnDevice(c.url));
        ASSERT_TRUE(preview) << c.url;
        EXPECT_EQ(preview->title, c.title) << c.url;
        EXPECT_EQ(preview->imageUrl.value_or(""), c.image) << c.url;
        EXPECT_EQ(preview->siteName.value_or(""), c.site) << c.url;
        EXPECT_EQ(preview->kind, "link");
    }
    // A page with nothing usable and no readable slug gives nothing.
    EXPECT_FALSE(awaitTask(fetchGenericLinkPreviewOnDevice("https://walks.test/pages/x1")));
}

TEST_F(OutsideFetchTest, AgentsAreTriedInTheirOrder) {
    awaitTask(fetchGenericLinkPreviewOnDevice("https://walks.test/picky/order"));
    awaitTask(fetchInstagramPreviewOnDevice("https://www.instagram.com/p/login/"));
    const QStringList log = origin2Log();
    ASSERT_EQ(log.size(), 4) << log.join('\n').toStdString();
    EXPECT_TRUE(log[0].startsWith("/picky/order WhatsApp/2"));
    EXPECT_TRUE(log[1].startsWith("/picky/order facebookexternalhit/1.1"));
    EXPECT_TRUE(log[2].startsWith("/p/login/ facebookexternalhit/1.1"));
    EXPECT_TRUE(log[3].startsWith("/p/login/ WhatsApp/2"));
}

TEST_F(OutsideFetchTest, PhotoSitePosts) {
    const LinkPreview post =
        awaitTask(fetchInstagramPreviewOnDevice("https://www.instagram.com/p/ABC/"));
    EXPECT_EQ(post.title, "Kata Example");
    EXPECT_EQ(post.author, QStringLiteral("kata.example"));
    EXPECT_EQ(post.imageUrl, QStringLiteral("https://www.instagram.com/img/ig-ABC.png"));
    EXPECT_EQ(post.siteName, QStringLiteral("Instagram"));
    // Only the login page for both agents: the title by path.
    const LinkPreview reel =
        awaitTask(fetchInstagramPreviewOnDevice("https://www.instagram.com/reel/login/"));
    EXPECT_EQ(reel.title, "Instagram Reel");
    EXPECT_FALSE(reel.imageUrl);
}

TEST_F(OutsideFetchTest, ShortVideoSite) {
    // oEmbed with a user: used at once, no page download.
    const LinkPreview quick =
        awaitTask(fetchTiktokPreviewOnDevice("https://www.tiktok.com/@kata/video/embedded"));
    EXPECT_EQ(quick.title, "Clip by kata");
    EXPECT_EQ(quick.author, QStringLiteral("kata"));
    EXPECT_EQ(origin2Log().size(), 1);
    EXPECT_TRUE(origin2Log()[0].startsWith("/oembed?url="));

    server().control("oembed-answers", {{"tiktok", QJsonObject{{"status", 500}}}});
    server().control("clear-origin2-requests");
    const LinkPreview embedded =
        awaitTask(fetchTiktokPreviewOnDevice("https://www.tiktok.com/@kata/video/embedded"));
    EXPECT_EQ(embedded.title, "Dance & \"fun\"");
    EXPECT_EQ(embedded.imageUrl, QStringLiteral("https://p16.tiktokcdn.test/cover-kata.png"));
    EXPECT_EQ(embedded.author, QStringLiteral("kata"));

    // Only the user name embedded: the meta tags decide.
    const LinkPreview userOnly =
        awaitTask(fetchTiktokPreviewOnDevice("https://www.tiktok.com/@kata/video/user-only"));
    EXPECT_EQ(userOnly.title, "Clip by kata");
    EXPECT_FALSE(userOnly.imageUrl);

    // A generic title and the logo for both agents: the fallback with the user.
    const LinkPreview logo =
        awaitTask(fetchTiktokPreviewOnDevice("https://www.tiktok.com/@kata/video/logo"));
    EXPECT_EQ(logo.title, "@kata on TikTok");
    EXPECT_EQ(logo.author, QStringLiteral("kata"));
    EXPECT_FALSE(logo.imageUrl);

    // oEmbed with the logo as thumbnail but a real title: used, without image.
    server().control(
        "oembed-answers",
        {{"tiktok",
          QJsonObject{{"body", QJsonObject{{"title", "Real clip"},
                                           {"thumbnail_url", "https://x/tiktok-logo.png"}}}}}});
    const LinkPreview logoThumb =
        awaitTask(fetchTiktokPreviewOnDevice("https://vm.tiktok.com/ZMabc/"));
    EXPECT_EQ(logoThumb.title, "Real clip");
    EXPECT_FALSE(logoThumb.imageUrl);
}

TEST_F(OutsideFetchTest, VideoSiteOembed) {
    const auto preview = awaitTask(fetchYoutubeOembed("dQw4w9WgXcQ"));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->title, "Oembed dQw4w9WgXcQ");
    EXPECT_EQ(preview->thumbnail,
              QStringLiteral("https://i.ytimg.com/vi/dQw4w9WgXcQ/hqdefault.jpg"));
    EXPECT_FALSE(youtubeHasCounts(*preview));
    server().control("oembed-answers", {{"youtube", QJsonObject{{"status", 404}}}});
    EXPECT_FALSE(awaitTask(fetchYoutubeOembed("dQw4w9WgXcQ")));
    // An id not in the pattern's form is never sent anywhere.
    server().control("clear-origin2-requests");
    EXPECT_FALSE(awaitTask(fetchYoutubeOembed("../../x")));
    EXPECT_TRUE(origin2Log().isEmpty());
}

TEST_F(OutsideFetchTest, OwnNetworkIsNeverReached) {
    const QStringList links = {
        thirdUrl("/direct"),
        QStringLiteral("http://localhost:%1/by-name").arg(third->serverPort()),
        QStringLiteral("http://[::1]:%1/v6").arg(third->serverPort()),
        QStringLiteral("http://[::ffff:127.0.0.1]:%1/mapped").arg(third->serverPort()),
        "https://walks.test/redirect?to=" + QUrl::toPercentEncoding(thirdUrl("/hop")),
        "https://walks.test/redirect-private",
        "http://169.254.169.254/latest/meta-data",
        "http://224.0.0.1/",
        // The override's own target written in a message is a loopback link like any other.
        server().origin2Url().toString() + "/pages/full",
    };
    for (const QString& link : links) {
        const OutsideFetchError e =
            awaitFailure<OutsideFetchError>(OutsideWebClient::pages().get(QUrl(link), {}));
        EXPECT_EQ(e.kind(), OutsideFetchError::Kind::refused)
            << link.toStdString() << ": " << e.what();
        // The fetchers fall back to what the URL gives, without raising.
        const auto preview = awaitTask(fetchGenericLinkPreviewOnDevice(link));
        if (preview) {
            EXPECT_FALSE(preview->imageUrl) << link.toStdString();
        }
    }
    // Only the redirecting hops reached the second origin.
    for (const QString& line : origin2Log())
        EXPECT_TRUE(line.startsWith("/redirect")) << line.toStdString();
    EXPECT_EQ(awaitFailure<OutsideFetchError>(
                  OutsideWebClient::pages().get(QUrl("ftp://walks.test/file"), {}))
                  .kind(),
              OutsideFetchError::Kind::refused);
    // A redirect along the configured host is followed.
    const OutsideResponse followed = awaitTask(
        OutsideWebClient::pages().get(QUrl("https://walks.test/redirect?to=/pages/full"), {}));
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.url.path(), "/pages/full");
}

// "rebind.test" answers 127.0.0.1 at its first lookup and a listening trap
// at every later one (DNS rebinding). Loopback stands for both: 127.0.0.1 is
// judged fine for the test, the trap must never be reached.
class RebindingHostTest : public OutsideFetchTest {
protected:
    void SetUp() override {
        OutsideFetchTest::SetUp();
        ASSERT_TRUE(trapListener.listen(kTrap, server().origin2Url().port()));
        QObject::connect(&trapListener, &QTcpServer::newConnection, [this] { ++trapConnections; });
        OutsideNetworkRules rules;
        rules.lookUp = [this](const QString& host) -> QList<QHostAddress> {
            if (host != QLatin1String("rebind.test")) return {};
            return {++lookUps == 1 ? QHostAddress(QHostAddress::LocalHost) : kTrap};
        };
        rules.allowed = [](const QHostAddress& a) {
            return a == QHostAddress(QHostAddress::LocalHost);
        };
        OutsideNetworkRules::set(rules);
    }
    void TearDown() override {
        OutsideNetworkRules::set({});
        OutsideFetchTest::TearDown();
    }

    inline static const QHostAddress kTrap{QStringLiteral("127.0.0.3")};
    QTcpServer trapListener;
    int lookUps = 0;
    int trapConnections = 0;
};

// A host whose name answers one address when it is checked and another
// later (DNS rebinding): the fetch is looked up once and connects to the
// address that was checked, telling the site its own name.
TEST_F(RebindingHostTest, FetchConnectsToTheAddressItChecked) {
    const QString link =
        QStringLiteral("http://rebind.test:%1/pages/full").arg(server().origin2Url().port());
    const OutsideResponse response = awaitTask(OutsideWebClient::pages().get(QUrl(link), {}));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.url, QUrl(link));
    EXPECT_EQ(lookUps, 1);
    const QJsonArray asked = server().origin2Requests();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].toObject().value("host").toString(),
              QStringLiteral("rebind.test:%1").arg(server().origin2Url().port()));
    // The whole preview goes the same way: its one lookup is the check.
    lookUps = 0;
    const auto preview = awaitTask(fetchGenericLinkPreviewOnDevice(link));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->title, "Lake walk in autumn") << preview->title.toStdString();
    EXPECT_EQ(lookUps, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(trapConnections, 0);
}

// The same host for a preview card's picture: the download is looked up
// once, connects to the checked address, and the file is kept under the
// name the card gave.
TEST_F(RebindingHostTest, APreviewPictureConnectsToTheAddressItChecked) {
    const QString picture = QStringLiteral("http://rebind.test:%1/img/rebind-%2.png")
                                .arg(server().origin2Url().port())
                                .arg(QDateTime::currentMSecsSinceEpoch());
    OutsideImageLoader loader;
    loader.setUrl(picture);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return loader.status() == OutsideImageLoader::Status::Ready ||
                   loader.status() == OutsideImageLoader::Status::Failed;
        },
        10000));
    EXPECT_EQ(loader.status(), OutsideImageLoader::Status::Ready);
    EXPECT_EQ(lookUps, 1);
    const QJsonArray asked = server().origin2Requests();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].toObject().value("host").toString(),
              QStringLiteral("rebind.test:%1").arg(server().origin2Url().port()));
    EXPECT_TRUE(MediaCache::outsideImages().manager().fileFromCache(picture).has_value());
    QCoreApplication::processEvents();
    EXPECT_EQ(trapConnections, 0);
}

TEST_F(OutsideFetchTest, AddressJudgementTable) {
    const struct {
        const char* address;
        bool isPublic;
    } cases[] = {
        {"93.184.216.34", true},  {"2606:4700::1111", true},
        {"127.0.0.2", false},     {"10.1.2.3", false},
        {"172.16.0.1", false},    {"172.32.0.1", true},
        {"192.168.1.1", false},   {"100.64.0.1", false},
        {"169.254.1.1", false},   {"0.0.0.0", false},
        {"224.0.0.251", false},   {"255.255.255.255", false},
        {"::1", false},           {"::", false},
        {"fe80::1", false},       {"fd00::1", false},
        {"ff02::1", false},       {"::ffff:192.168.0.1", false},
        {"::ffff:8.8.8.8", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPublicAddress(QHostAddress(QString::fromLatin1(c.address))), c.isPublic)
            << c.address;
}

TEST_F(OutsideFetchTest, OversizedPageIsReadOnlyToTheCut) {
    const OutsideResponse response =
        awaitTask(OutsideWebClient::pages().get(QUrl("https://walks.test/huge/a"), {}));
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.cut);
    EXPECT_EQ(response.body.size(), 900000);
    // The server noticed the reader going long before its 64 MiB were written.
    QJsonObject stats;
    for (int i = 0; i < 50; ++i) {
        stats = server().control("huge-page");
        if (stats.value("closedEarly").toInt() == 1) break;
        QTest::qWait(20);
    }
    EXPECT_EQ(stats.value("closedEarly").toInt(), 1);
    EXPECT_LT(stats.value("bytesSent").toDouble(), 24.0 * 1024 * 1024);
    // The tags at the start of the page are still read.
    const auto preview = awaitTask(fetchGenericLinkPreviewOnDevice("https://walks.test/huge/b"));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->title, "Huge page");
}

// A preview picture of 64 MiB is taken in only to the image cache's limit:
// the card's picture counts as failed and nothing of it is kept.
TEST_F(OutsideFetchTest, OversizedPictureStopsAtTheLimitAndFails) {
    OutsideImageLoader loader;
    loader.setUrl(QStringLiteral("https://cdn.walks.test/huge/picture.png"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return loader.status() == OutsideImageLoader::Status::Failed; }, 20000))
        << int(loader.status());
    EXPECT_TRUE(loader.source().isEmpty());
    EXPECT_EQ(server().control("huge-page").value("requests").toInt(), 1);
    // The connection went at the limit: the server could not send it all.
    QJsonObject stats;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            stats = server().control("huge-page");
            return stats.value("closedEarly").toInt() == 1;
        },
        10000));
    EXPECT_LT(stats.value("bytesSent").toDouble(), 24.0 * 1024 * 1024);
    // Nothing of it stays in the cache's folder.
    const QString folder = MediaCache::outsideImages().manager().filesDir();
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        EXPECT_LE(file.size(), MediaCache::kOutsideImageMaxBytes) << file.fileName().toStdString();
}

// A page built against backtracking patterns is read off the window's
// thread: the thread keeps turning while the preview is made, and the preview
// still has the page's title.
TEST_F(OutsideFetchTest, HostilePageIsReadWithoutHoldingTheThread) {
    for (const QString kind : {"metas", "titles", "contents"}) {
        SCOPED_TRACE(kind.toStdString());
        QElapsedTimer sinceTick;
        sinceTick.start();
        qint64 longestGap = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        ticker.start(10);
        const auto preview =
            awaitTask(fetchGenericLinkPreviewOnDevice("https://walks.test/hostile/" + kind));
        ticker.stop();
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->title, "Hostile page");
        // Loose: the old reading held the thread for minutes.
        EXPECT_LT(longestGap, 1000);
    }
}

TEST_F(OutsideFetchTest, EndlessPageEndsWithTheTimeOut) {
    OutsideLimits limits;
    limits.total = std::chrono::milliseconds(600);
    OutsideWebClient client(limits);
    EXPECT_EQ(
        awaitFailure<OutsideFetchError>(client.get(QUrl("https://walks.test/slow/a"), {})).kind(),
        OutsideFetchError::Kind::timeout);
    // The page never ends by itself: only the reader going closes it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return server().control("slow-page").value("closed").toInt() == 1; }, 10000));
    EXPECT_EQ(server().control("slow-page").value("requests").toInt(), 1);
}

TEST_F(OutsideFetchTest, HostThatNeverTakesTheConnectionIsGivenUp) {
    // A listener whose queue is full and which never accepts: the system
    // drops further connection attempts unanswered.
    QTcpServer stalled;
    stalled.setListenBacklogSize(0);
    ASSERT_TRUE(stalled.listen(QHostAddress::LocalHost));
    stalled.pauseAccepting();
    QTcpSocket filler;
    filler.connectToHost(QHostAddress::LocalHost, stalled.serverPort());
    ASSERT_TRUE(filler.waitForConnected(10000));
    QHash<QString, QUrl> overrides = OutsideHostOverrides::current();
    overrides.insert("stalled.test",
                     QUrl(QStringLiteral("http://127.0.0.1:%1").arg(stalled.serverPort())));
    OutsideHostOverrides::set(overrides);

    // Receiving and the whole download are allowed far longer than the wait
    // below, and the system itself gives up an unanswered connection only
    // after about a minute, so only the connect limit can end this fetch in time.
    OutsideLimits limits;
    limits.connect = std::chrono::milliseconds(300);
    limits.receive = std::chrono::minutes(10);
    limits.total = std::chrono::minutes(10);
    OutsideWebClient client(limits);
    struct Outcome {
        std::optional<OutsideFetchError::Kind> failure;
        bool answered = false;
    };
    auto outcome = std::make_shared<Outcome>();
    auto fetch = [](OutsideWebClient* client, std::shared_ptr<Outcome> outcome) -> QCoro::Task<> {
        try {
            auto getting = client->get(QUrl("http://stalled.test/page"), {});
            co_await std::move(getting);
            outcome->answered = true;
        } catch (const OutsideFetchError& e) {
            outcome->failure = e.kind();
        }
    };
    QCoro::Task<> running = fetch(&client, outcome);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->failure || outcome->answered; }, 30000));
    EXPECT_FALSE(outcome->answered);
    EXPECT_EQ(outcome->failure, OutsideFetchError::Kind::timeout);
}

}  // namespace
