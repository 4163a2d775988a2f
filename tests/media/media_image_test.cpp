// A QML MediaImage through the image provider and the media cache, against
// the dev server: the picture shows at the size asked, comes from disk after a
// restart, and another host's image loads without the token.
#include "await_task.h"
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "dev_server.h"
#include "view_fixture.h"
#include "widgets/media/media_image_provider.h"

#include <QImageWriter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each fixture test signs in to the dev server, builds a MediaCache over a temporary folder and
// passes it to showImage(), which puts a MediaImage into a QQuickView and pumps events until its
// status is no longer Loading. The tests then judge the item's properties, the grabbed pixels and
// the server's request log. QML warnings raised on the way fail the test in TearDown(), unless the
// test has dropped the catcher. The decode test at the end needs neither server nor view.
class MediaImageTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        api = std::make_unique<ApiClient>(server().baseUrl().toString());
        const QJsonObject answer = server().signIn(demo::kAdminEmail).object();
        api->configure(answer.value("accessToken").toString(),
                       answer.value("refreshToken").toString());
        catcher = std::make_unique<QmlWarningCatcher>();
    }
    void TearDown() override {
        // The view goes first, so that warnings raised while its scene is destroyed still reach
        // the catcher.
        view.reset();
        if (catcher) {
            EXPECT_TRUE(catcher->warnings().isEmpty())
                << catcher->warnings().join('\n').toStdString();
        }
        catcher.reset();
    }

    // Each call uses the same folder, so a second cache finds what the first one stored; this is
    // how a restart is played.
    std::unique_ptr<MediaCache> makeCache() {
        MediaCache::Options options;
        options.supportDir = dir.path();
        auto made = std::make_unique<MediaCache>(options);
        made->setApiClient(api.get());
        return made;
    }

    // Shows a 48×48 MediaImage of `reference` and waits for it to settle.
    QQuickItem* showImage(MediaCache& cache, const QString& reference) {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        ApiClient* client = api.get();
        // The engine takes ownership of the provider, so nothing here deletes it.
        view->engine()->addImageProvider(
            QLatin1String(MediaImageProvider::kId),
            new MediaImageProvider(cache, [client] { return client; }));
        view->resize(64, 64);
        view->setColor(Qt::white);
        QQmlComponent component(view->engine());
        component.setData(R"(import QtQuick
import Quillo
MediaImage { width: 48; height: 48 })",
                          QUrl(QStringLiteral("qrc:/media_image_test.qml")));
        auto* item = qobject_cast<QQuickItem*>(component.create());
        // An EXPECT, because ASSERT macros do not compile in a function that returns a value;
        // callers assert on the null result instead.
        EXPECT_NE(item, nullptr) << component.errorString().toStdString();
        if (!item) return nullptr;
        item->setParentItem(view->contentItem());
        item->setProperty("reference", reference);
        view->show();
        const QDeadlineTimer deadline(10000);
        // Any status but Loading ends the wait. After ten seconds the item is returned still
        // loading, and the caller's status check reports it.
        while (item->property("status").toInt() == 2 /* Loading */ && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return item;
    }

    int mediaRequests(const QString& path) {
        int n = 0;
        for (const auto& e : server().requests())
            n += e.toObject().value("path").toString() == path;
        return n;
    }

    QTemporaryDir dir;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<QmlWarningCatcher> catcher;
    std::unique_ptr<QQuickView> view;
};

TEST_F(MediaImageTest, AMessagesPictureShowsAtTheSizeAskedAndAgainAfterARestartWithNoRequest) {
    const QString photo = QStringLiteral("/api/media/file/photo-1.png");  // 96×96, red
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "after a restart");
        auto cache = makeCache();
        if (run == 1) {
            // A restart: the index is read before the first frame.
            awaitTask(cache->ensureReady());
        }
        QQuickItem* image = showImage(*cache, photo);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->property("status").toInt(), 1 /* Ready */);
        // Decoded at the item's size, not the file's.
        EXPECT_EQ(image->property("implicitWidth").toReal(), 48);
        QImage shot = view->grabWindow();
        // The file name is fixed, so the second run overwrites the first run's picture.
        if (!qEnvironmentVariableIsEmpty("QUILLO_SCREENSHOT_DIR"))
            shot.save(qEnvironmentVariable("QUILLO_SCREENSHOT_DIR") + "/media_image.png");
        // The item covers 0 to 47 in both directions, so (24, 24) is inside the picture and (56,
        // 56) is bare window. These are pixels of the grab, so the numbers hold at a device pixel
        // ratio of 1.
        EXPECT_EQ(shot.pixelColor(24, 24), QColor(0xd0, 0x30, 0x30));
        EXPECT_EQ(shot.pixelColor(56, 56), QColor(Qt::white));
        // The log spans both runs: one download in the first, and still one after the second.
        EXPECT_EQ(mediaRequests(photo), 1);
        view.reset();
    }
}

TEST_F(MediaImageTest, AnotherHostsImageLoadsWithoutTheToken) {
    auto cache = makeCache();
    const QString url = server().origin2Url().toString() + "/preview/picture.png";
    QQuickItem* image = showImage(*cache, url);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->property("status").toInt(), 1);
    const QJsonArray seen = server().origin2Requests();
    ASSERT_EQ(seen.size(), 1);
    // isNull() is true only for a key that is present with a null value; a missing key would be
    // undefined and fail here.
    EXPECT_TRUE(seen.at(0).toObject().value("authorization").isNull());
    EXPECT_FALSE(seen.at(0).toObject().value("url").toString().contains("token"));
}

TEST_F(MediaImageTest, AFailedDownloadIsAnImageError) {
    auto cache = makeCache();
    QQuickItem* image = showImage(*cache, "/api/media/file/none-such.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->property("status").toInt(), 3 /* Error */);
    catcher.reset();  // the failed load's warning is the point here
}

TEST(MediaImageDecode, ScalesDownToFitAndNeverUp) {
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.png");
    QImage wide(400, 200, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    ASSERT_TRUE(wide.save(path));
    struct Case {
        QSize requested;
        QSize expected;
    };
    // The smaller ratio wins: 400×200 into 100×100 gives 1/4 and 1/2, hence 100×50. A zero side
    // sets no limit, so {0, 50} scales by 50/200 alone, and {0, 0} keeps the full size.
    const Case cases[] = {
        {{100, 100}, {100, 50}},  {{0, 50}, {100, 50}}, {{200, 0}, {200, 100}},
        {{800, 800}, {400, 200}}, {{0, 0}, {400, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QString("%1x%2").arg(c.requested.width()).arg(c.requested.height()).toStdString());
        EXPECT_EQ(MediaImageProvider::decode(path, c.requested).size(), c.expected);
    }
    EXPECT_TRUE(MediaImageProvider::decode(dir.filePath("none.png"), {10, 10}).isNull());
}

}  // namespace
