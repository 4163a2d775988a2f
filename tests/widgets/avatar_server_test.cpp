// A user's server picture in a UserAvatar, against the dev server: it shows
// through the media cache at the avatar's size; another host's picture
// arrives there without the token.
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "dev_server.h"
#include "view_fixture.h"
#include "widgets/media/media_image_provider.h"
#include "widgets/people/avatar.h"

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

    QQuickItem* showAvatar(const QString& avatarUrl) {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        ApiClient* client = api.get();
        view->engine()->addImageProvider(
            QLatin1String(MediaImageProvider::kId),
            new MediaImageProvider(*cache, [client] { return client; }));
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
