// A user's server picture in a UserAvatar, against the dev server: it shows
// through the media cache at the avatar's size; another host's picture
// arrives there without the token; a picture that failed on an expired token
// is asked for again after the client renewed it, and a cached one is not
// downloaded again.
#include "await_task.h"
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "dev_server.h"
#include "view_fixture.h"
#include "widgets/media/media_image_provider.h"
#include "widgets/people/avatar.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AvatarServerTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        api = std::make_unique<ApiClient>(server().baseUrl().toString());
        const QJsonObject answer = server().signIn(demo::kAdminEmail).object();
        api->configure(answer.value("accessToken").toString(),
                       answer.value("refreshToken").toString());
        MediaCache::Options options;
        options.supportDir = dir.path();
        cache = std::make_unique<MediaCache>(options);
        cache->setApiClient(api.get());
        catcher = std::make_unique<QmlWarningCatcher>();
    }
    void TearDown() override {
        view.reset();
        if (!catcher) return;
        EXPECT_TRUE(catcher->warnings().isEmpty()) << catcher->warnings().join('\n').toStdString();
        catcher.reset();
    }

    // `through` is the cache behind the avatar's image provider (the test's
    // own unless given).
    QQuickItem* showAvatar(const QString& avatarUrl, MediaCache* through = nullptr) {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        ApiClient* client = api.get();
        view->engine()->addImageProvider(
            QLatin1String(MediaImageProvider::kId),
            new MediaImageProvider(through ? *through : *cache, [client] { return client; }));
        view->resize(80, 80);
        view->setColor(Qt::white);
        QQmlComponent component(view->engine());
        component.setData(R"(import QtQuick
import Quillo
UserAvatar { x: 10; y: 10; radius: 30; showOnline: false })",
                          QUrl(QStringLiteral("qrc:/avatar_server_test.qml")));
        auto* item = qobject_cast<QQuickItem*>(component.create());
        EXPECT_NE(item, nullptr) << component.errorString().toStdString();
        if (!item) return nullptr;
        item->setParentItem(view->contentItem());
        item->setProperty("user", QVariantMap{{"id", "u-server-pic"},
                                              {"displayName", "Remote Person"},
                                              {"avatarUrl", avatarUrl}});
        view->show();
        auto* picture = item->findChild<QObject*>("avatarServerPicture");
        const QDeadlineTimer deadline(10000);
        while (picture->property("status").toInt() == CirclePicture::Loading &&
               !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return item;
    }

    QTemporaryDir dir;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<MediaCache> cache;
    std::unique_ptr<QmlWarningCatcher> catcher;
    std::unique_ptr<QQuickView> view;
};

}  // namespace

TEST_F(AvatarServerTest, TheServerPictureShowsDecodedAtTheAvatarsSize) {
    QQuickItem* avatar = showAvatar("/api/media/file/photo-1.png");  // 96×96, red
    ASSERT_NE(avatar, nullptr);
    auto* picture = avatar->findChild<QObject*>("avatarServerPicture");
    EXPECT_EQ(picture->property("status").toInt(), CirclePicture::Ready);
    EXPECT_TRUE(avatar->property("showsServerPicture").toBool());
    EXPECT_EQ(picture->property("decodedSize").toSize(), QSize(60, 60));
    const QImage shot = view->grabWindow();
    if (!qEnvironmentVariableIsEmpty("QUILLO_SCREENSHOT_DIR"))
        shot.save(qEnvironmentVariable("QUILLO_SCREENSHOT_DIR") + "/avatar_server_picture.png");
    EXPECT_EQ(shot.pixelColor(40, 40), QColor(0xd0, 0x30, 0x30));
    EXPECT_EQ(shot.pixelColor(12, 12), QColor(Qt::white));  // outside the circle
}

TEST_F(AvatarServerTest, AMissingPictureShowsTheInitialsAndAnotherHostGetsNoToken) {
    // Qt's own message on a failed reply, not the view's.
    catcher->expectPlatformWarning(
        "QNetworkReplyImplPrivate::error: Internal problem, this method must only be called once.");
    QQuickItem* missing = showAvatar("/api/media/file/no-such-picture.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->property("showsServerPicture").toBool());
    EXPECT_EQ(missing->property("initials").toString(), "RP");

    QQuickItem* other = showAvatar(server().origin2Url().toString() + "/preview/picture.png");
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->property("showsServerPicture").toBool());
    const QJsonArray seen = server().origin2Requests();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.at(0).toObject().value("authorization").isNull());
}

namespace {

// The bearer of each request the dev server logged for `path`, in order.
QStringList authorizationsFor(DevServer& server, const QString& path) {
    QStringList seen;
    for (const auto& entry : server.requests()) {
        const QJsonObject request = entry.toObject();
        if (request.value("path").toString() == path)
            seen << request.value("authorization").toString();
    }
    return seen;
}

bool waitUntil(const std::function<bool()>& condition, int ms = 10000) {
    const QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

}  // namespace

// The avatar's source carries the token generation of the app's one media
// cache, so this test goes through that cache (emptied first).
TEST_F(AvatarServerTest, AfterTheClientRenewsItsTokenAFailedPictureLoadsAndACachedOneStaysCached) {
    MediaCache& shared = MediaCache::instance();
    awaitTask(shared.clearAll());
    shared.setApiClient(api.get());
    const QString path = QStringLiteral("/api/media/file/gen-avatar-renewal.png");
    const QString oldBearer = "Bearer " + api->accessToken().value_or(QString());

    // Expired token, and the refresh the cache's download tries fails once:
    // the picture fails and the initials show.
    server().control("expire-tokens");
    server().control("fail-next", {{"path", "/api/auth/refresh"}, {"status", 503}});
    catcher->expectPlatformWarning(
        "QNetworkReplyImplPrivate::error: Internal problem, this method must only be called once.");
    QQuickItem* avatar = showAvatar(path, &shared);
    ASSERT_NE(avatar, nullptr);
    auto* picture = avatar->findChild<QObject*>("avatarServerPicture");
    EXPECT_EQ(picture->property("status").toInt(), CirclePicture::Error);
    EXPECT_FALSE(avatar->property("showsServerPicture").toBool());
    EXPECT_TRUE(avatar->findChild<QQuickItem*>("avatarFallback")->isVisible());
    EXPECT_EQ(authorizationsFor(server(), path), QStringList{oldBearer});

    // Any request of the client meets the expired token and renews it; the
    // avatar asks again by itself, with the new bearer, and shows.
    const QString sourceBefore = picture->property("source").toString();
    auto asking = api->get(QStringLiteral("/api/users"));
    awaitTask(std::move(asking));
    const QString newBearer = "Bearer " + api->accessToken().value_or(QString());
    ASSERT_NE(newBearer, oldBearer);
    EXPECT_TRUE(waitUntil([&] { return avatar->property("showsServerPicture").toBool(); }));
    EXPECT_NE(picture->property("source").toString(), sourceBefore);
    EXPECT_EQ(authorizationsFor(server(), path), (QStringList{oldBearer, newBearer}));
    EXPECT_EQ(view->grabWindow().pixelColor(40, 40).alpha(), 255);

    // The next renewal looks the picture up again, in the cache: shown, and
    // not downloaded again; nor for a second avatar with the same picture.
    server().control("expire-tokens");
    const QString sourceShown = picture->property("source").toString();
    auto askingAgain = api->get(QStringLiteral("/api/users"));
    awaitTask(std::move(askingAgain));
    const QString sourceRenewed = picture->property("source").toString();
    EXPECT_TRUE(
        waitUntil([&] { return picture->property("status").toInt() == CirclePicture::Ready; }));
    QQuickItem* second = showAvatar(path, &shared);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->property("showsServerPicture").toBool());
    EXPECT_EQ(authorizationsFor(server(), path).size(), 2);
    EXPECT_NE(sourceRenewed, sourceShown);
}
