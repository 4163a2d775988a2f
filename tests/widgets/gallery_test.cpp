// The shared widgets as a person sees them: the loader forms, avatars, the
// empty state in both languages, the home placeholders and the splash of each
// identity, each on its own page. Run offscreen by the suite; run in a real X
// window at scale 1 and 2 by real_window_gallery.sh, which keeps the
// screenshots (QUILLO_SCREENSHOT_DIR). A page's file name carries the pixel
// ratio it was drawn at ("@2x").
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "core/shell/app_identity.h"
#include "dev_server.h"
#include "view_fixture.h"
#include "widgets/media/media_image_provider.h"
#include "widgets/people/avatar.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Draws each widget page in a window of its own and keeps a screenshot when a folder is given.
// SetUp signs in at the dev server and puts a media cache on top of that client; page() builds a
// view that loads pictures through this cache; shoot() waits, grabs and saves. The tests assert
// little about pixels: a page passes when it builds, meets its ready condition, has the right grab
// width and leaves no QML warning by TearDown. A test must call page() before shoot(), which works
// on the current view.
class WidgetGallery : public DevServerTest {
protected:
    void SetUp() override {
        // The base class goes first, since server() is used below for the address and the sign-in.
        DevServerTest::SetUp();
        catcher = std::make_unique<QmlWarningCatcher>();
        api = std::make_unique<ApiClient>(server().baseUrl().toString());
        const QJsonObject answer = server().signIn(demo::kAdminEmail).object();
        // The client gets its tokens before a page exists, so the first picture request can
        // already carry them.
        api->configure(answer.value("accessToken").toString(),
                       answer.value("refreshToken").toString());
        MediaCache::Options options;
        // The cache lives in the test's own temporary folder, so pictures of an earlier run cannot
        // stand in for a download.
        options.supportDir = dir.filePath("cache");
        cache = std::make_unique<MediaCache>(options);
        cache->setApiClient(api.get());
    }
    void TearDown() override {
        // The view goes before the warnings are read, and the events it left are run, so a warning
        // raised while the page is torn down still fails the test.
        view.reset();
        QCoreApplication::processEvents();
        EXPECT_TRUE(catcher->warnings().isEmpty()) << catcher->warnings().join('\n').toStdString();
        catcher.reset();
    }

    // Builds a page from QML text and returns its root, or null when that fails; the caller must
    // check. A second call replaces the view and destroys the earlier page, so an old root must
    // not be used after it.
    QQuickItem* page(const QSize& size, const QByteArray& qml, const QVariantMap& properties = {}) {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        ApiClient* client = api.get();
        // The engine takes ownership of the provider, which in turn refers to the fixture's cache
        // and client. It has to be registered before the component is created, because pictures
        // may be asked for as soon as the items exist.
        view->engine()->addImageProvider(
            QLatin1String(MediaImageProvider::kId),
            new MediaImageProvider(*cache, [client] { return client; }));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setColor(Qt::white);
        view->resize(size);
        QQmlComponent component(view->engine());
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/GalleryPage.qml")));
        // ASSERT cannot be used in a function that returns a value. A broken page is reported here
        // with its errors and then comes back as null, which the caller's ASSERT_NE catches.
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        // Initial properties are set before the bindings first run, so a page never sees its texts
        // or ids empty.
        auto* item = qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties));
        if (!item) return nullptr;
        // The parent item puts the root into the scene; the QObject parent makes the view delete
        // it. Both are needed, because the root is created by hand and the component dies at the
        // end of this function.
        item->setParentItem(view->contentItem());
        item->setParent(view->contentItem());
        // The view sizes only a root that it loaded itself, so this one gets its size here.
        item->setSize(view->size());
        view->show();
        // A window that is not yet exposed may not have drawn anything, so waiting here keeps
        // later grabs from coming too early.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return item;
    }

    // Waits for `ready`, lets the animations run, and keeps the shot under
    // "<name>[@2x].png" when asked to.
    QImage shoot(const QString& name, const std::function<bool()>& ready = {}) {
        // Without a condition the loop is skipped. With one, events run in steps of 20 ms for at
        // most ten seconds.
        const QDeadlineTimer deadline(10000);
        while (ready && !ready() && !deadline.hasExpired()) QTest::qWait(20);
        // Asked once more, because the loop also ends on a timeout. A failure is recorded but the
        // shot is still taken, which shows the state the page was stuck in.
        if (ready) {
            EXPECT_TRUE(ready()) << name.toStdString();
        }
        QTest::qWait(900);  // past every intro animation
        const QImage shot = view->grabWindow();
        // The grab is in physical pixels: a page 560 wide must give 1120 at ratio 2. Rounding
        // covers fractional ratios.
        EXPECT_EQ(shot.width(), qRound(view->width() * view->devicePixelRatio()));
        // An unset or empty variable means that nothing is written; the page is still drawn and
        // checked.
        const QString folder = qEnvironmentVariable("QUILLO_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            const qreal ratio = view->devicePixelRatio();
            // Ratio 1 adds nothing and ratio 2 adds "@2x", so runs at both scales can share a
            // folder without overwriting each other.
            const QString file = name +
                                 (ratio > 1 ? QStringLiteral("@%1x").arg(ratio) : QString()) +
                                 QStringLiteral(".png");
            // The folder is created first, and the save is tried only if that worked; either
            // failure fails the test.
            EXPECT_TRUE(QDir().mkpath(folder) && shot.save(QDir(folder).filePath(file)))
                << file.toStdString();
        }
        return shot;
    }

    // A photo-like picture: a warm sky over a dark hill with a sun.
    QString portrait() {
        QImage image(600, 600, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, 600);
        sky.setColorAt(0, QColor(0xF9, 0xA8, 0x5E));
        sky.setColorAt(1, QColor(0x8E, 0x5B, 0xD6));
        painter.fillRect(image.rect(), sky);
        QRadialGradient sun(300, 260, 110);
        sun.setColorAt(0, QColor(0xFF, 0xF4, 0xC2));
        // The last stop has alpha 0 and also applies beyond the radius of 110, so filling the
        // whole image leaves the sky untouched outside the sun.
        sun.setColorAt(1, QColor(0xFF, 0xD0, 0x70, 0));
        painter.fillRect(image.rect(), sun);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x2E, 0x24, 0x4A));
        // The ellipse is far larger than the picture: it spans x from -150 to 750 and y from 400
        // to 900, so only its top shows, as a hill that peaks at y = 400.
        painter.drawEllipse(QRectF(-150, 400, 900, 500));
        // The painter must be finished before the image is saved.
        painter.end();
        const QString path = dir.filePath("portrait.png");
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Members are destroyed in reverse order, so the folder outlasts the cache, and the client
    // outlasts the cache that holds a plain pointer to it. Keep this order when adding a member.
    QTemporaryDir dir;
    std::unique_ptr<QmlWarningCatcher> catcher;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<MediaCache> cache;
    std::unique_ptr<QQuickView> view;
};

}  // namespace

TEST_F(WidgetGallery, Loaders) {
    QQuickItem* root = page(QSize(560, 300), R"(import QtQuick
import Quillo
Rectangle {
    color: Theme.pageBackground
    Row {
        x: 24; y: 24; spacing: 28
        Column { spacing: 8
            AppLoader { objectName: "small"; size: 24 }
            AppLoader { size: 40 }
        }
        AppLoader { objectName: "spectacular"; size: 96; spectacular: true }
        AppLoader { objectName: "ring"; size: 64; progress: 0.62 }
        Rectangle {
            width: 200; height: 120; radius: 16; color: Theme.primary
            Row {
                anchors.centerIn: parent; spacing: 18
                AppLoader { objectName: "white"; size: 40; color: "white" }
                AppLoader { size: 64; color: "white"; spectacular: true }
            }
        }
    }
    Rectangle {
        x: 24; y: 170; width: 512; height: 110; radius: 16; color: "#1C1B22"
        Row {
            anchors.centerIn: parent; spacing: 28
            AppLoader { size: 32 }
            AppLoader { size: 72; spectacular: true }
            AppLoader { size: 56; progress: 0.3 }
            AppLoader { size: 40; color: "white" }
        }
    }
})");
    ASSERT_NE(root, nullptr);
    // Nothing is loaded on this page, so no ready condition is passed and only the fixed pause
    // applies.
    shoot("gallery_loaders");
    // Compares the two forms with each other and not with named values: size 24 without the flag
    // must differ from size 96 with it.
    EXPECT_NE(root->findChild<QObject*>("small")->property("form"),
              root->findChild<QObject*>("spectacular")->property("form"));
    EXPECT_TRUE(root->findChild<QObject*>("white")->property("whiteForm").toBool());
}

TEST_F(WidgetGallery, Avatars) {
    const QString uid = "u" + QUuid::createUuid().toString(QUuid::Id128);
    ContactPictures pictures;
    // Stored before the page is built, so the avatar finds its picture when it is created and
    // needs no later change.
    ASSERT_FALSE(pictures.store(uid, portrait()).isEmpty());
    QQuickItem* root = page(QSize(680, 250), R"(import QtQuick
import Quillo
Rectangle {
    id: page
    property string uid
    color: Theme.pageBackground
    Column {
        x: 24; y: 24; spacing: 24
        Row { spacing: 18
            UserAvatar { objectName: "server"; radius: 36; showOnline: true
                user: ({ id: "u-anna", displayName: "Anna Kovacs", online: true,
                         avatarUrl: "/api/media/file/photo-1.png" }) }
            UserAvatar { objectName: "local"; radius: 36; showOnline: true
                user: ({ id: page.uid, displayName: "Dora Szabo", online: true }) }
            UserAvatar { radius: 36; showOnline: true
                user: ({ id: "u-bence", displayName: "Bence Nagy", online: true }) }
            UserAvatar { radius: 36; showOnline: true
                user: ({ id: "u-csilla", displayName: "csilla", online: false }) }
            UserAvatar { objectName: "bot"; radius: 36; showOnline: true
                user: ({ id: "u-nivora", displayName: "Nivora", isBot: true, online: true }) }
            GroupAvatar { name: "Family"; avatarUrl: ""; radius: 36 }
            UserAvatar { radius: 36; showOnline: false; user: null }
        }
        Row { spacing: 12
            Repeater {
                model: [8, 12, 16, 20, 28, 40, 56]
                UserAvatar { required property int modelData; radius: modelData; showOnline: true
                    user: ({ id: "u-r" + modelData, displayName: "Zita Vass", online: true }) }
            }
        }
    }
})",
                            {{"uid", uid}});
    ASSERT_NE(root, nullptr);
    auto* server = root->findChild<QObject*>("server");
    auto* local = root->findChild<QObject*>("local");
    // The two pictures arrive by different routes, one through the media cache from the dev server
    // and one from this device. Waiting for both keeps initials out of the screenshot.
    shoot("gallery_avatars", [&] {
        return server->property("showsServerPicture").toBool() &&
               local->property("showsLocalPicture").toBool();
    });
}

TEST_F(WidgetGallery, EmptyStateInBothLanguages) {
    // The page gets its texts as properties, so each language is drawn without switching the
    // language of the app. The longer Hungarian lines show how the same 350 px column wraps.
    const struct {
        const char* language;
        const char* title;
        const char* subtitle;
        const char* mediaTitle;
    } texts[] = {
        {"en", "No messages yet", "Say hello to start the conversation.", "No media shared yet"},
        {"hu", "Még nincs üzenet", "Köszönj, és kezdődjön a beszélgetés.",
         "Még nincs megosztott média"}};
    for (const auto& text : texts) {
        SCOPED_TRACE(text.language);
        QQuickItem* root = page(QSize(700, 360), R"(import QtQuick
import Quillo
Rectangle {
    property string title
    property string subtitle
    property string mediaTitle
    color: Theme.pageBackground
    Row {
        EmptyState { width: 350; icon: "chat"; badgeIcon: "lock"; title: parent.parent.title
            subtitle: parent.parent.subtitle }
        EmptyState { width: 350; icon: "image"; title: parent.parent.mediaTitle }
    }
})",
                                {{"title", QString::fromUtf8(text.title)},
                                 {"subtitle", QString::fromUtf8(text.subtitle)},
                                 {"mediaTitle", QString::fromUtf8(text.mediaTitle)}});
        ASSERT_NE(root, nullptr);
        // The language is part of the file name; otherwise the second pass would overwrite the
        // first.
        shoot(QStringLiteral("gallery_empty_state_") + text.language);
    }
}

TEST_F(WidgetGallery, HomePlaceholders) {
    // The kitten card appears twice, with and without healthCardBelow, so one shot shows both
    // variants.
    QQuickItem* root = page(QSize(420, 420), R"(import QtQuick
import Quillo
Rectangle {
    color: Theme.pageBackground
    Column {
        width: parent.width; y: 16
        HomeStatsBarPlaceholder { width: parent.width }
        HomeKittenCardPlaceholder { width: parent.width; healthCardBelow: true }
        HomeKittenCardPlaceholder { width: parent.width }
    }
})");
    ASSERT_NE(root, nullptr);
    shoot("gallery_placeholders");
}

TEST_F(WidgetGallery, SplashOfEachIdentity) {
    for (const AppIdentityOption& identity : appIdentityOptions()) {
        SCOPED_TRACE(identity.index);
        // SplashScreen is itself the root here, so label and iconAsset go straight to it as
        // initial properties.
        QQuickItem* root = page(QSize(520, 640), R"(import QtQuick
import Quillo
SplashScreen { }
)",
                                {{"label", identity.label}, {"iconAsset", identity.iconAsset}});
        ASSERT_NE(root, nullptr);
        // The lambda reads the root of the current pass, which stays alive until the next page()
        // call. The shot is taken only once the intro has stopped, and the index keeps one file
        // for each identity.
        shoot(QStringLiteral("gallery_splash_%1").arg(identity.index),
              [&] { return !root->property("introRunning").toBool(); });
    }
}
