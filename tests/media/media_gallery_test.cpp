// The full-screen gallery: its model (label, actions, fall-back, Reply and
// Forward) against the dev server, and the page on screen in the app's page
// stack: paging by arrows, keys and swipe, zoom, drag to dismiss, a broken
// picture. With QUILLO_SCREENSHOT_DIR each state is written as a PNG (ctest
// also runs the views in a real window under Xvfb as media_real_window).
#include "await_task.h"
#include "chat_client_fixture.h"
#include "core/media/media_cache.h"
#include "core/media/shared_media_actions.h"
#include "core/people/users_notifier.h"
#include "core/shell/app_navigator.h"
#include "core/shell/formatting.h"
#include "core/shell/localizations.h"
#include "dev_server_view_fixture.h"
#include "models/message.h"
#include "platform/keep_awake.h"
#include "platform/video_player.h"
#include "root/app_root.h"
#include "screens/media/media_gallery_screen.h"
#include "services/upload/media_service.h"
#include "widgets/media/gallery_zoom.h"
#include "widgets/media/media_image_provider.h"

#include <QGuiApplication>
#include <QImageWriter>
#include <QJsonArray>
#include <QQuickItem>
#include <QTimeZone>
#include <QWheelEvent>

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace {

const QString kGalleryChat = QString::fromLatin1(demo::kDirectConversationId);

// Sides of 0 or less are left unset instead of being stored, which stands for a record without a
// size. The gallery then has to find the shape of the picture by itself, and several tests here
// depend on that.
MediaInfo mediaAt(const QString& url, std::optional<QString> thumb = std::nullopt, int w = 0,
                  int h = 0) {
    MediaInfo media;
    media.url = url;
    media.thumbUrl = std::move(thumb);
    if (w > 0) media.width = w;
    if (h > 0) media.height = h;
    return media;
}

// The time and the sender stay unset; a test that needs them in the label or in a forwarded
// message fills them in afterwards.
GalleryMediaItem itemOf(const QString& id, const MediaInfo& media,
                        const QString& type = QStringLiteral("image")) {
    GalleryMediaItem item;
    item.messageId = id;
    item.type = type;
    item.media = media;
    return item;
}

// Four quarters in four colours, so a test can see which part is shown.
QString writeQuarters(const QString& path, int w, int h) {
    // Red is upper left, green upper right, blue lower left and yellow lower right. The suffix of
    // the path picks the file format, and the path is returned so that a call can stand directly
    // where a file name is wanted.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y,
                                y < h / 2
                                    ? (x < w / 2 ? QColor(220, 40, 40) : QColor(40, 170, 60))
                                    : (x < w / 2 ? QColor(40, 80, 220) : QColor(240, 200, 30)));
    EXPECT_TRUE(image.save(path));
    return path;
}

// An angle of 120 is one notch of an ordinary wheel. The event is sent, not posted, so it has been
// handled when this returns and the zoom can be read on the next line.
void sendWheel(QQuickView* view, QPointF at, int angleY) {
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, angleY), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(view, &wheel);
}

// The way is split into small moves because a drag is recognised from movement while the button is
// down; a single jump would not look like a hand. Positions are worked out from the start and not
// added up, so rounding to whole pixels does not build up and the last move lands on the point of
// release.
void dragBy(QQuickView* view, QPointF from, QPointF by, int steps = 8) {
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from.toPoint());
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(view, (from + by * (double(i) / steps)).toPoint(), 10);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, (from + by).toPoint(), 10);
}

// Anna signed in, the app's composition root over her client.
class GalleryTest : public DevServerTest {
protected:
    // The composition root is built over the client's container, so the client comes first. The
    // wait for the users matters because tests dereference the result of userById at once, and a
    // list not yet loaded would have no such user.
    void SetUp() override {
        DevServerTest::SetUp();
        anna = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
        app = std::make_unique<AppRoot>(anna->container);
        AppRoot::setInstance(app.get());
        ASSERT_TRUE(anna->signIn(QString::fromLatin1(demo::kAdminEmail)));
        auto& users = anna->container.read(usersProvider);
        ASSERT_TRUE(waitFor([&] { return users.state().hasValue(); }));
    }
    // The reverse of the set-up: the root works on the client's container and has to go before the
    // client that owns it.
    void TearDown() override {
        app.reset();
        anna.reset();
    }
    AppNavigator& navigator() { return anna->container.read(appNavigatorProvider); }
    // Null when another page is on top, which lets the tests use it both to reach the open gallery
    // and to see that it has gone.
    MediaGalleryScreenModel* topGallery() {
        if (navigator().top().page.kind != "MediaGalleryScreen") return nullptr;
        return qobject_cast<MediaGalleryScreenModel*>(navigator().modelFor(navigator().top().id));
    }
    // Counts the entries of the server's request log with exactly this path, so a test can tell
    // one fetch from a repeated one and from none.
    int requestsFor(const QString& path) {
        int n = 0;
        for (const QJsonValue& r : server().requests())
            if (r.toObject().value("path").toString() == path) ++n;
        return n;
    }

    QTemporaryDir dir;
    std::unique_ptr<ChatClient> anna;
    std::unique_ptr<AppRoot> app;
};

TEST_F(GalleryTest, TheLabelNamesThePositionTheTimeAndTheSender) {
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // An afternoon time, because 16:05 reads differently on a 12-hour and a 24-hour clock; a
    // morning time could look the same in both languages.
    const QDateTime at(QDate(2026, 3, 4), QTime(16, 5), zone);
    const QString bence = anna->container.read(usersProvider).userById(demo::kBenceId)->displayName;
    GalleryMediaItems items;
    items << itemOf("m-1", mediaAt("/a.png"));  // neither time nor sender
    GalleryMediaItem mine = itemOf("m-2", mediaAt("/b.png"));
    mine.createdAt = at;
    mine.senderId = QString::fromLatin1(demo::kAdminId);
    GalleryMediaItem theirs = itemOf("m-3", mediaAt("/c.png"));
    theirs.senderId = QString::fromLatin1(demo::kBenceId);
    GalleryMediaItem stranger = itemOf("m-4", mediaAt("/d.png"));
    // An id that belongs to no known user. The label then leaves the name out and does not show
    // the raw id.
    stranger.senderId = QStringLiteral("u-nobody");
    items << mine << theirs << stranger;
    // One model serves all the rows below, so the label has to follow both a change of language
    // and a change of index after the model was built.
    MediaGalleryScreenModel model(anna->container, items, 0, kGalleryChat, false);
    model.setTimeZone(zone);

    struct Case {
        const char* locale;
        int index;
        QString label;
    };
    // The English text is taken from the app's own formatter because the kind of space before PM
    // can vary with the locale data. The two checks below pin down what matters, so the table does
    // not merely compare the formatter with itself.
    const auto time = [&](const char* locale) {
        return formatSkeleton(at, "jm", QString::fromLatin1(locale), zone);
    };
    EXPECT_TRUE(time("en").startsWith("4:05")) << time("en").toStdString();
    EXPECT_EQ(time("hu"), "16:05");
    // Parts that are missing take their separator with them: the third item has a sender but no
    // time and reads "3 / 4 · " and the name, while the first and the fourth have neither and end
    // after the count.
    for (const Case& c : {Case{"en", 0, "1 / 4"}, Case{"en", 1, "2 / 4 · " + time("en") + " · You"},
                          Case{"hu", 1, "2 / 4 · 16:05 · Te"}, Case{"en", 2, "3 / 4 · " + bence},
                          Case{"en", 3, "4 / 4"}}) {
        anna->container.read(appLocalizationsProvider).setLocale(c.locale);
        model.setIndex(c.index);
        EXPECT_EQ(model.label(), c.label) << c.locale << " " << c.index;
    }
}

TEST_F(GalleryTest, TheActionsFollowTheItemAndTheOpener) {
    GalleryMediaItem chat = itemOf("m-1", mediaAt("/api/media/file/photo-1.png"));
    GalleryMediaItem local = chat;
    // A real file on disk, so that the item is one this device already holds. The remote address
    // stays the same as in the first case; the local path is the one difference.
    local.localPath = writeQuarters(dir.filePath("mine.png"), 40, 20);
    GalleryMediaItem noId = itemOf("", mediaAt("/api/media/file/photo-2.png"));
    struct Case {
        const char* what;
        GalleryMediaItem item;
        QString conversation;
        bool reply, copyAndSave;
    };
    // Reply needs both a conversation and a message id, and either one missing switches it off.
    // Copy and save do not depend on those two; here they go away just for the picture that is
    // already on this device.
    for (const Case& c : {Case{"a chat's picture", chat, kGalleryChat, true, true},
                          Case{"a picture of this device", local, kGalleryChat, true, false},
                          Case{"no conversation", chat, {}, false, true},
                          Case{"no message", noId, kGalleryChat, false, true}}) {
        MediaGalleryScreenModel model(anna->container, {c.item}, 0, c.conversation, false);
        EXPECT_EQ(model.canReply(), c.reply) << c.what;
        EXPECT_EQ(model.canCopyAndSave(), c.copyAndSave) << c.what;
    }
}

TEST_F(GalleryTest, OpeningHoldsTheIndexInTheListAndAnEmptyListShowsNothing) {
    const int depth = navigator().depth();
    auto empty = openChatMediaGallery(&navigator(), 0, {}, kGalleryChat);
    // With nothing to show, the task finishes at once without a value and no page is pushed, which
    // the unchanged depth confirms. A caller that awaits it is not left hanging.
    EXPECT_FALSE(awaitTask(std::move(empty)).has_value());
    EXPECT_EQ(navigator().depth(), depth);

    const GalleryMediaItems items{itemOf("m-1", mediaAt("/a.png")),
                                  itemOf("m-2", mediaAt("/b.png"))};
    // An index outside the list is held to its nearest end: with two items, 9 becomes 1 and -3
    // becomes 0.
    for (const auto& [asked, shown] : {std::pair{9, 1}, std::pair{-3, 0}}) {
        auto opening = openChatMediaGallery(&navigator(), asked, items, kGalleryChat);
        auto* gallery = topGallery();
        ASSERT_NE(gallery, nullptr);
        EXPECT_EQ(gallery->index(), shown) << asked;
        // Closing is what completes the task, so it has to come before the wait; awaiting first
        // would wait on a page that nobody closes.
        gallery->close();
        EXPECT_FALSE(awaitTask(std::move(opening)).has_value());
    }
}

TEST_F(GalleryTest, ReplyReturnsToTheOpenerOrWaitsForTheChatScreen) {
    const GalleryMediaItems items{itemOf("m-ab-media-1", mediaAt("/a.png")),
                                  itemOf("m-ab-media-3", mediaAt("/b.png"))};
    // Opened by the grid: the Reply is the gallery's result.
    auto opening = openChatMediaGallery(&navigator(), 1, items, kGalleryChat);
    // The pointer is checked with an ASSERT since the next line calls through it. The gallery was
    // opened at index 1, so the reply must carry the id of the second item.
    ASSERT_NE(topGallery(), nullptr);
    topGallery()->reply();
    const auto result = awaitTask(std::move(opening));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->messageId, "m-ab-media-3");
    EXPECT_TRUE(result->reply);
    // Nothing may be parked when the opener receives the answer itself; otherwise the same reply
    // could be carried out twice.
    EXPECT_EQ(anna->container.read(pendingSharedMediaActionsProvider).state().size(), 0);

    // Opened by a bubble: the Reply is parked for the chat, and the gallery closes.
    ASSERT_TRUE(showChatMediaGallery(navigator(), 0, items, kGalleryChat));
    ASSERT_NE(topGallery(), nullptr);
    topGallery()->reply();
    // This way of opening gives no task to await, so the closed page and the parked entry are the
    // two things left to check.
    EXPECT_EQ(topGallery(), nullptr);
    const auto pending = anna->container.read(pendingSharedMediaActionsProvider).state();
    // The entry is looked up by the conversation, and the check guards the dereference below,
    // because a chat without an entry gives an empty value.
    ASSERT_TRUE(pending.value(kGalleryChat));
    EXPECT_EQ(pending.value(kGalleryChat)->messageId, "m-ab-media-1");
}

TEST_F(GalleryTest, ForwardClosesTheGalleryAndOpensTheForwardPageWithTheMessage) {
    GalleryMediaItem item = itemOf("m-ab-media-1", mediaAt("/api/media/file/photo-1.png"));
    // Sender and time are set because the forward page receives whole messages; the checks below
    // compare both with the message built from this item.
    item.senderId = QString::fromLatin1(demo::kBenceId);
    item.createdAt = QDateTime::currentDateTimeUtc().addSecs(-600);
    ASSERT_TRUE(showChatMediaGallery(navigator(), 0, {item}, kGalleryChat));
    // The depth is taken while the gallery is open. One page leaves and one arrives, so an equal
    // depth shows that the gallery was not left underneath the forward page.
    const int depth = navigator().depth();
    topGallery()->forward();
    EXPECT_EQ(navigator().depth(), depth);  // the gallery went, the forward page came
    ASSERT_EQ(navigator().top().page.kind, "ForwardScreen");
    // The page arguments are variants. A value of another type would convert to an empty list,
    // which the size check catches before the first message is read.
    const auto messages = navigator().top().page.args.value("messages").value<QList<Message>>();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].id, "m-ab-media-1");
    EXPECT_EQ(messages[0].conversationId, kGalleryChat);
    EXPECT_EQ(messages[0].senderId, demo::kBenceId);
    EXPECT_EQ(messages[0].type, "image");
    EXPECT_EQ(messages[0].media, item.media);
    EXPECT_EQ(messages[0].createdAt, *item.createdAt);
}

TEST_F(GalleryTest, AFailedFullPictureFallsBackToItsThumbnailOnceThroughTheCache) {
    // The cache is one instance for the whole process and needs this test's client, because the
    // client of an earlier test has been destroyed with its fixture.
    MediaCache::instance().setApiClient(&anna->api());
    struct Case {
        const char* what;
        MediaInfo media;
        bool fallsBack;
    };
    const QString thumb = "/api/media/file/photo-1_thumb.png";
    // Each row asks for a different missing file, so the request counts of one row are not mixed
    // with those of another. In the second row the thumbnail is the very address that failed, and
    // falling back to it would just repeat the failure.
    for (const Case& c :
         {Case{"a distinct thumbnail", mediaAt("/api/media/file/gen-missing-1.zip", thumb), true},
          Case{"the same thumbnail",
               mediaAt("/api/media/file/gen-missing-2.zip", "/api/media/file/gen-missing-2.zip"),
               false},
          Case{"no thumbnail", mediaAt("/api/media/file/gen-missing-3.zip"), false}}) {
        MediaGalleryScreenModel model(anna->container, {itemOf("m-1", c.media)}, 0, kGalleryChat,
                                      false);
        auto* pages = model.pages();
        // The roles are read afresh from the model on each call, so the waits below see the page
        // change without listening to its signals.
        const auto role = [&](int r) { return pages->data(pages->index(0), r); };
        // Without a size in the record, the probe fetches the picture first.
        model.ensureAspect(0);
        if (c.fallsBack) {
            // An aspect above zero means that something was decoded. As the full picture cannot be
            // had, it must be the thumbnail, which is square and therefore gives 1.0.
            ASSERT_TRUE(waitFor([&] {
                return role(MediaGalleryPagesModel::AspectRole).toDouble() > 0;
            })) << c.what;
            EXPECT_TRUE(role(MediaGalleryPagesModel::OnThumbnailRole).toBool());
            EXPECT_EQ(role(MediaGalleryPagesModel::ReferenceRole).toString(), thumb);
            EXPECT_DOUBLE_EQ(role(MediaGalleryPagesModel::AspectRole).toDouble(), 1.0);
            EXPECT_FALSE(role(MediaGalleryPagesModel::BrokenRole).toBool());
            // The thumbnail failing as well leaves a broken page, with no
            // second try of the full picture.
            const int before = requestsFor(c.media.url);
            // The page is on its thumbnail by now, so this reports the thumbnail's failure and not
            // that of the full picture.
            model.pictureFailed(0);
            EXPECT_TRUE(role(MediaGalleryPagesModel::BrokenRole).toBool());
            QTest::qWait(100);  // room for a request that should not come
            EXPECT_EQ(requestsFor(c.media.url), before);
        } else {
            ASSERT_TRUE(waitFor([&] { return role(MediaGalleryPagesModel::BrokenRole).toBool(); }))
                << c.what;
            EXPECT_FALSE(role(MediaGalleryPagesModel::OnThumbnailRole).toBool());
        }
        // One request in total for the full picture in each of the three cases, whether the page
        // ended on a thumbnail or broken.
        EXPECT_EQ(requestsFor(c.media.url), 1) << c.what;
    }
}

TEST_F(GalleryTest, AVideoPageShowsItsPosterAndNeverFetchesTheVideo) {
    MediaCache::instance().setApiClient(&anna->api());
    MediaInfo withPoster =
        mediaAt("/api/media/file/video-1.mp4", "/api/media/file/video-1_thumb.png");
    MediaInfo bare = mediaAt("/api/media/file/gen-bare.mp4");
    MediaGalleryScreenModel model(
        anna->container, {itemOf("m-v1", withPoster, "video"), itemOf("m-v2", bare, "video")}, 0,
        kGalleryChat, false);
    auto* pages = model.pages();
    const auto role = [&](int row, int r) { return pages->data(pages->index(row), r); };
    EXPECT_EQ(role(0, MediaGalleryPagesModel::ReferenceRole).toString(), *withPoster.thumbUrl);
    // A video without a poster has no picture to refer to. Giving the video's own address here
    // would make the view download the whole video as if it were an image.
    EXPECT_EQ(role(1, MediaGalleryPagesModel::ReferenceRole).toString(), "");
    model.ensureAspect(0);
    model.ensureAspect(1);
    ASSERT_TRUE(
        waitFor([&] { return role(0, MediaGalleryPagesModel::AspectRole).toDouble() > 0; }));
    // With no poster to measure, the second page takes 16:9 as its shape, and the request counts
    // below show that it does not read the video to find a better one.
    EXPECT_DOUBLE_EQ(role(1, MediaGalleryPagesModel::AspectRole).toDouble(), 16.0 / 9.0);
    QTest::qWait(100);  // room for a request that should not come
    // The pause above is needed because these counts are expected to stay at zero: checked at
    // once, they would pass even if a fetch was just about to start.
    EXPECT_EQ(requestsFor(withPoster.url), 0);
    EXPECT_EQ(requestsFor(bare.url), 0);
}

TEST(GalleryPictureAspect, ReadsTheHeaderTurnedAsShownAndRefusesWhatIsNoPicture) {
    QTemporaryDir dir;
    EXPECT_DOUBLE_EQ(galleryPictureAspect(writeQuarters(dir.filePath("w.png"), 300, 200)), 1.5);
    // A JPEG whose orientation turns it a quarter: shown 200 wide, 300 high.
    QImage sideways(300, 200, QImage::Format_RGB32);
    sideways.fill(Qt::gray);
    QImageWriter writer(dir.filePath("turned.jpg"));
    // The writer is asked to record a quarter turn for pixels that are 300 × 200 as drawn. The
    // reader has to swap the sides, so 200 / 300 is expected; reading the stored size alone would
    // give 1.5.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(sideways));
    EXPECT_NEAR(galleryPictureAspect(dir.filePath("turned.jpg")), 200.0 / 300.0, 1e-9);
    // The name ends in .jpg although the content is text, so the answer has to come from the
    // content. Zero stands for "no picture", both here and for a file that does not exist.
    QFile text(dir.filePath("not.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture here");
    text.close();
    EXPECT_EQ(galleryPictureAspect(text.fileName()), 0);
    EXPECT_EQ(galleryPictureAspect(dir.filePath("missing.png")), 0);
}

}  // namespace

namespace {

// Compares channel by channel with some room, since scaling and drawing can shift a colour
// slightly. The default of 24 is far smaller than the distance between the four quarter colours.
bool sameColour(QColor a, QColor b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Searches the visual tree depth first and returns the first match. It goes by childItems because
// items made by a view or a Repeater are placed under their visual parent and need not be its
// QObject children. Null in gives null out, so a page that does not exist yet can be passed
// straight in.
QQuickItem* findUnder(QQuickItem* from, const QString& name) {
    if (!from) return nullptr;
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = findUnder(child, name)) return found;
    return nullptr;
}

// Anna signed in, the app's page stack in a window, media through the app's
// media cache and image provider.
class GalleryViews : public DevServerViewTest {
protected:
    // The order matters: the view shows models that belong to the client's container, and its
    // image provider holds a plain pointer to the client's API. The view therefore closes first,
    // then the root, then the client.
    void TearDown() override {
        closeView();
        app.reset();
        client.reset();
        ViewTest::TearDown();
    }
    // Builds the client, then the root over it, then the view. The player and the keep-awake
    // service are replaced before the page stack is shown, so that a page opened later gets the
    // recording versions.
    void start(const QString& locale) {
        dir = std::make_unique<QTemporaryDir>();
        client = std::make_unique<ChatClient>(dir->path(), server->baseUrl());
        app = std::make_unique<AppRoot>(client->container);
        AppRoot::setInstance(app.get());
        // The video page plays through a recording player: its pixels are
        // the VideoOutput's, not the subject here.
        client->container.overrideWith(
            videoPlayerFactoryProvider,
            std::unique_ptr<VideoPlayerFactory>(std::make_unique<RecordingVideoPlayerFactory>()));
        client->container.overrideWith(
            keepAwakeProvider, std::unique_ptr<KeepAwake>(std::make_unique<RecordingKeepAwake>()));
        ASSERT_TRUE(client->signIn(QString::fromLatin1(demo::kAdminEmail)));
        auto& users = client->container.read(usersProvider);
        ASSERT_TRUE(waitFor([&] { return users.state().hasValue(); }));
        MediaCache::instance().setApiClient(&client->api());
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        ApiClient* api = &client->api();
        // The engine takes ownership of the provider, so it is not deleted here. The lambda holds
        // a plain pointer to the API, valid for as long as the client lives; that is why the view
        // has to be destroyed before the client.
        view->engine()->addImageProvider(
            QLatin1String(MediaImageProvider::kId),
            new MediaImageProvider(MediaCache::instance(), [api] { return api; }));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setColor(Qt::white);
        view->resize(1000, 700);
        // Set before the page stack is created, so that its texts appear in the wanted language
        // from the first frame.
        client->container.read(appLocalizationsProvider).setLocale(locale);
        showText(R"(
import QtQuick
import Quillo
AppPageStack {
    width: 1000; height: 700
    selfFramedKinds: ["HomeScreen", "MediaGalleryScreen"]
}
)",
                 {{"navigator", QVariant::fromValue(&navigator())}});
        view->resize(1000, 700);
        // Keys reach the window that has the focus, and an X server without
        // a window manager gives it only when asked.
        view->requestActivate();
        // A failed activation stops the test here with a clear cause; otherwise the key presses
        // would go nowhere and a later wait would run out.
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        settle(200);
    }
    // Takes everything down from the view to the client and starts again, so that each language
    // begins from the same state. At the first call the pointers are still empty and resetting
    // them does nothing. The server is reset between the old client and the new sign-in.
    void restart(const QString& locale) {
        closeView();
        view.reset();
        app.reset();
        client.reset();
        server->control("reset");
        start(locale);
    }
    AppNavigator& navigator() { return client->container.read(appNavigatorProvider); }
    MediaGalleryScreenModel* gallery() {
        if (navigator().top().page.kind != "MediaGalleryScreen") return nullptr;
        return qobject_cast<MediaGalleryScreenModel*>(navigator().modelFor(navigator().top().id));
    }
    // A stack that cannot be found counts as not idle, so a wait for it goes on and does not pass
    // too early.
    bool stackIdle() const {
        QQuickItem* stack = item("appPageStack");
        return stack && !stack->property("busy").toBool();
    }
    // The navigator drops the page before its item has left the screen. All three parts are needed
    // to know that the closing animation has ended too, and that the next step meets a resting
    // stack.
    bool closed() { return !gallery() && item("mediaGalleryScreen") == nullptr && stackIdle(); }
    QQuickItem* onPage(int index, const QString& name) {
        return findUnder(item(QStringLiteral("galleryPage_%1").arg(index)), name);
    }
    // 1 is Image.Ready in QML. The picture item inside the chat bubbles numbers its states
    // differently, see kReady below, so the two values must not be exchanged.
    bool pictureReady(int index) {
        QQuickItem* picture = onPage(index, "galleryPicture");
        return picture && picture->isVisible() && picture->property("status").toInt() == 1;
    }
    // The pager has come to rest on the page.
    bool pagerAt(int index) const {
        // The page number alone does not show that the movement has ended. At rest the content
        // stands at index × width, so page 2 of a 1000 px pager is at 2000; half a pixel is left
        // for rounding.
        QQuickItem* pager = item("galleryPager");
        return pager &&
               std::abs(pager->property("contentX").toDouble() - index * pager->width()) < 0.5;
    }
    // Scene coordinates are the ones the mouse and wheel helpers expect, since they send their
    // events to the window and not to an item.
    QPointF centreOf(QQuickItem* it) const {
        return it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
    }
    QString suffix(const QString& locale) { return locale == "hu" ? "_hu.png" : ".png"; }
    MediaInfo upload(const QString& path) {
        MediaService service(client->api());
        UploadFileOptions options;
        options.uploadKind = QStringLiteral("image");
        return awaitTask(service.uploadFile(path, options));
    }
    // Two pictures made here, a seeded photo with its thumbnail, a file that
    // is no picture, and a video with its poster.
    GalleryMediaItems fiveItems() {
        // The two shapes are chosen for the fitting checks: 640 × 360 is wider than the window's
        // shape and leaves room above and below, 300 × 600 is half as wide as high and leaves room
        // at the sides.
        const MediaInfo wide = upload(writeQuarters(dir->filePath("wide.png"), 640, 360));
        const MediaInfo tall = upload(writeQuarters(dir->filePath("tall.png"), 300, 600));
        GalleryMediaItems items{
            itemOf("m-g-1", wide), itemOf("m-g-2", tall),
            itemOf("m-g-3", mediaAt("/api/media/file/photo-1.png",
                                    "/api/media/file/photo-1_thumb.png", 96, 96)),
            itemOf("m-g-4", mediaAt("/api/media/file/gen-broken.jpg")),
            itemOf("m-g-5",
                   mediaAt("/api/media/file/video-1.mp4", "/api/media/file/video-1_thumb.png", 1080,
                           1920),
                   "video")};
        for (GalleryMediaItem& item : items) {
            item.senderId = QString::fromLatin1(demo::kBenceId);
            item.createdAt = QDateTime::currentDateTime();
        }
        // The second item becomes the signed-in user's own, so its label ends in "You" or "Te",
        // while the other four name the sender.
        items[1].senderId = QString::fromLatin1(demo::kAdminId);
        return items;
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<AppRoot> app;
};

TEST_F(GalleryViews, PagesByArrowsKeysAndSwipeAndClosesByADragInBothLanguages) {
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        restart(locale);
        const bool hu = locale == "hu";
        // Opened at index 1, in the middle of the list, so that both arrows have somewhere to go.
        auto opening = openChatMediaGallery(&navigator(), 1, fiveItems(), kGalleryChat);
        ASSERT_TRUE(waitFor([&] { return gallery() && pictureReady(1) && stackIdle(); }));
        // The tall picture, contain-fitted to the full height.
        QQuickItem* box = onPage(1, "galleryBox");
        // The tall picture is 300 × 600, so when it fills the height it takes half of that as its
        // width: on a 700 px screen 350 × 700, give or take a pixel.
        const double height = item("mediaGalleryScreen")->height();
        EXPECT_NEAR(box->height(), height, 1);
        EXPECT_NEAR(box->width(), height / 2, 1);
        EXPECT_TRUE(textOf("galleryLabel").startsWith("2 / 5 · "));
        EXPECT_TRUE(textOf("galleryLabel").endsWith(hu ? " · Te" : " · You"));
        for (const char* name : {"galleryReply", "galleryForward", "galleryCopy", "gallerySave",
                                 "galleryPrevious", "galleryNext"})
            EXPECT_TRUE(shown(name)) << name;
        EXPECT_EQ(item("galleryReply")->property("tooltip").toString(), hu ? "Válasz" : "Reply");
        settle(250);
        grab("gallery_bar_and_arrows" + suffix(locale));

        // The arrow button, then the keys.
        click("galleryNext");
        ASSERT_TRUE(waitFor([&] { return gallery()->index() == 2; }));
        // The key is pressed once the pager has come to rest, so that the arrow's movement and the
        // key's are tested one after the other and not on top of each other.
        ASSERT_TRUE(waitFor([&] { return pagerAt(2); }));
        QTest::keyClick(view.get(), Qt::Key_Right);
        ASSERT_TRUE(waitFor([&] { return gallery()->index() == 3; }));
        QTest::keyClick(view.get(), Qt::Key_Left);
        // Waits for the index, the decoded picture and the resting pager together, since the swipe
        // below starts from this page and needs it to be still.
        ASSERT_TRUE(
            waitFor([&] { return gallery()->index() == 2 && pictureReady(2) && pagerAt(2); }));
        const QString bence =
            client->container.read(usersProvider).userById(demo::kBenceId)->displayName;
        EXPECT_TRUE(textOf("galleryLabel").endsWith(" · " + bence))
            << textOf("galleryLabel").toStdString();

        // A swipe to the left: the undecodable file shows a broken picture.
        QQuickItem* screen = item("mediaGalleryScreen");
        // A drag over 0.6 of the width, 600 px on a 1000 px screen, goes past the middle of the
        // page, so the pager moves on to the next one.
        dragBy(view.get(), centreOf(screen), QPointF(-0.6 * screen->width(), 0), 12);
        ASSERT_TRUE(waitFor([&] { return gallery()->index() == 3 && pagerAt(3); }));
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* broken = onPage(3, "galleryBroken");
            return broken && broken->isVisible();
        }));
        settle(300);
        grab("gallery_broken_picture" + suffix(locale));

        // The video's page is the last: no next arrow there. It plays at
        // once, its control bar over the picture.
        QTest::keyClick(view.get(), Qt::Key_Right);
        // The bar is searched for afresh on every pass of the wait, because the page for the video
        // may not have been created when the wait begins.
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* bar = onPage(4, "videoScrubBar");
            return gallery()->index() == 4 && bar && bar->isVisible();
        }));
        ASSERT_TRUE(waitFor([&] { return !shown("galleryNext"); }));
        EXPECT_EQ(onPage(4, "videoRemaining")->property("text").toString(), "-00:06");
        grab("gallery_video_page" + suffix(locale));
        // Pressing Right on the last page must neither leave the list nor wrap around to the
        // first. The pause gives a wrong movement time to show up.
        QTest::keyClick(view.get(), Qt::Key_Right);
        settle(300);
        EXPECT_EQ(gallery()->index(), 4);

        // Back to the broken page: a short drag springs back; one held
        // 100 px down has moved the pages 20 px and dimmed the background.
        QTest::keyClick(view.get(), Qt::Key_Left);
        ASSERT_TRUE(waitFor([&] { return gallery()->index() == 3 && stackIdle(); }));
        settle(300);
        const QPointF middle = centreOf(screen);
        dragBy(view.get(), middle, QPointF(0, 79));
        settle(50);
        // Read after the release, so this checks the spring back. The gallery is still needed
        // below and must not have closed at 79 px.
        EXPECT_EQ(screen->property("dragOffset").toDouble(), 0);
        // The press and the moves are written out here, because dragBy would release at the end
        // and the state in the middle of a drag is what is looked at.
        QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, middle.toPoint());
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(view.get(), (middle + QPointF(0, 10 * i)).toPoint(), 10);
        // The numbers fit a drag that starts to count after 80 px: 100 - 80 = 20. A fixed share of
        // the way would not fit, as a fifth of the 288 px pulled further down is 57.6, less than
        // the 119 expected there.
        EXPECT_NEAR(screen->property("dragOffset").toDouble(), 20, 1);
        EXPECT_LT(screen->property("fade").toDouble(), 1);
        grab("gallery_mid_dismiss" + suffix(locale));
        QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier,
                            (middle + QPointF(0, 100)).toPoint(), 10);
        settle(50);
        // At 20 px the release still counts as a change of mind: the pages go back to their place
        // and the gallery stays open.
        EXPECT_EQ(screen->property("dragOffset").toDouble(), 0);
        EXPECT_NE(gallery(), nullptr);

        // A long drag upwards closes it, without a result.
        QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, middle.toPoint());
        // Sixteen moves of 18 px make 288 px upwards, so the offset is negative and the check
        // below takes its absolute value. On a 700 px screen 0.17 of the height is 119 px.
        for (int i = 1; i <= 16; ++i)
            QTest::mouseMove(view.get(), (middle - QPointF(0, 18 * i)).toPoint(), 10);
        EXPECT_GE(std::abs(screen->property("dragOffset").toDouble()), 0.17 * height);
        QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier,
                            (middle - QPointF(0, 18 * 16)).toPoint(), 10);
        ASSERT_TRUE(waitFor([&] { return closed(); }));
        // Dismissing completes the opener's task with no value, which is how the opener tells it
        // from a reply.
        EXPECT_FALSE(awaitTask(std::move(opening)).has_value());
    }
}

TEST_F(GalleryViews, AZoomedPictureFollowsTheWheelAndBlocksPagingAndDismissing) {
    restart("en");
    auto opening = openChatMediaGallery(&navigator(), 0, fiveItems(), kGalleryChat);
    ASSERT_TRUE(waitFor([&] { return gallery() && pictureReady(0) && stackIdle(); }));
    settle(200);
    // The zoom object is no visual item, so it is looked up among the page's QObject children and
    // not with findUnder.
    auto* zoom = item("galleryPage_0")->findChild<GalleryZoom*>();
    ASSERT_NE(zoom, nullptr);
    QQuickItem* box = onPage(0, "galleryBox");
    QQuickItem* screen = item("mediaGalleryScreen");
    // The first picture is 640 × 360. Fitted to 1000 × 700 it is 562.5 px high and leaves almost
    // 69 px above, so a point 20 px over its edge is still on the page but off the picture. The
    // ASSERT below confirms that it lies above the box.
    const QPointF beside = box->mapToScene(QPointF(box->width() / 2, -20));
    ASSERT_LT(beside.y(), box->mapToScene(QPointF(0, 0)).y());

    // The wheel zooms only over the picture, about the pointer.
    sendWheel(view.get(), beside, 120);
    EXPECT_EQ(zoom->scale(), 1);
    sendWheel(view.get(), centreOf(box), 120);
    // One notch of 120 multiplies the scale by e to the power 60/900, about 1.069. The opposite
    // notch multiplies by the inverse, which brings the scale back to 1 apart from rounding.
    EXPECT_NEAR(zoom->scale(), std::exp(60.0 / 900.0), 1e-9);
    sendWheel(view.get(), centreOf(box), -120);
    EXPECT_NEAR(zoom->scale(), 1, 1e-9);

    // A double click about the upper-left quarter: 2.5, the bar and arrows
    // step aside, the picture still covers its box.
    const QPointF upperLeft = box->mapToScene(QPointF(box->width() / 4, box->height() / 4));
    QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::NoModifier, upperLeft.toPoint());
    // Both conditions are needed: the scale has to reach 2.5 and the animation has to be over
    // before the offsets are read, or they could still be moving.
    ASSERT_TRUE(
        waitFor([&] { return std::abs(zoom->scale() - 2.5) < 1e-9 && !zoom->animating(); }));
    ASSERT_TRUE(
        waitFor([&] { return item("galleryBar")->opacity() == 0 && !shown("galleryNext"); }));
    // At 2.5 times its size a 1000 px box may be shifted by 0 down to 1000 × (1 - 2.5) = -1500.
    // Outside that range an empty strip would show at one side.
    EXPECT_LE(zoom->translateX(), 0);
    EXPECT_GE(zoom->translateX(), box->width() * (1 - 2.5));
    const QImage frame = grab("gallery_zoomed.png");
    // The grabbed image is in device pixels and the scene in logical ones, hence the factor; on a
    // screen with a ratio of 2 the wrong spot would be sampled without it.
    const QPointF mid = centreOf(box) * frame.devicePixelRatio();
    // The clicked point, a quarter in from the left, stays in place. The middle of the box then
    // shows the picture at 0.25 + 0.25 / 2.5 = 0.35 of its width and height, which is still the
    // red quarter. Zooming about the centre would put the corner of all four there.
    EXPECT_TRUE(sameColour(frame.pixelColor(mid.toPoint()), QColor(220, 40, 40)));

    // Zoomed: no paging by keys or swipe, and a drag pans instead of dismissing.
    QTest::keyClick(view.get(), Qt::Key_Right);
    const double tx = zoom->translateX();
    // The drag goes both sideways and down, so one movement tests paging and dismissing together.
    // The picture has room to follow: from about -375 it moves to -415, well inside the range
    // checked above.
    dragBy(view.get(), centreOf(box), QPointF(-40, 120));
    settle(300);
    EXPECT_EQ(gallery()->index(), 0);
    EXPECT_EQ(screen->property("dragOffset").toDouble(), 0);
    EXPECT_NEAR(zoom->translateX(), tx - 40, 1e-6);
    // A click beside does not close while zoomed.
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, beside.toPoint());
    // A closing that should not happen needs time to show, so the test waits before it looks.
    settle(500);
    EXPECT_NE(gallery(), nullptr);

    QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::NoModifier, centreOf(box).toPoint());
    // The scale is compared exactly, so the way back has to end on 1 itself and not near it. After
    // that Escape closes the gallery again.
    ASSERT_TRUE(waitFor([&] { return zoom->scale() == 1 && !zoom->animating(); }));
    QTest::keyClick(view.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return closed(); }));
    EXPECT_FALSE(awaitTask(std::move(opening)).has_value());
}

// The pictures inside chat bubbles and their placeholder.
class BubblePictureViews : public GalleryViews {
protected:
    // Needs start or restart first, as it uses their view with its image provider and replaces the
    // page stack in it. The cells become bubbles named by their index, which is how the helpers
    // below find them.
    QQuickItem* showBubbles(const QVariantList& references) {
        return showText(R"(
import QtQuick
import Quillo
Rectangle {
    property var cells: []
    width: 720; height: 260
    color: "white"
    Row {
        x: 16; y: 16
        spacing: 16
        Repeater {
            model: parent.parent.cells
            ChatBubbleNetworkImage {
                required property var modelData
                required property int index
                objectName: "bubble_" + index
                width: 160; height: 200
                kind: modelData.kind
                reference: modelData.reference
                fallbackReference: modelData.full
                outline: "#D8D8DC"
            }
        }
    }
}
)",
                        {{"cells", references}});
    }
    // The keys must match the names read from modelData above; "full" ends up as the fallback
    // reference that is tried when the first one fails.
    static QVariantMap cell(const QString& kind, const QString& reference, const QString& full) {
        return {{"kind", kind}, {"reference", reference}, {"full", full}};
    }
    // Dereferences what it finds, so it may be called just for bubbles that showBubbles has
    // created.
    int status(int i) {
        return findUnder(item(QStringLiteral("bubble_%1").arg(i)), "networkPicture")
            ->property("status")
            .toInt();
    }
    // May be null when there is no placeholder, so a caller that waits for it checks the pointer
    // before asking for its visibility.
    QQuickItem* loader(int i) {
        return findUnder(item(QStringLiteral("bubble_%1").arg(i)), "placeholderLoader");
    }
    int requestsFor(const QString& path) {
        int n = 0;
        for (const QJsonValue& r : server->requests())
            if (r.toObject().value("path").toString() == path) ++n;
        return n;
    }
    static constexpr int kReady = 2, kError = 3;
};

TEST_F(BubblePictureViews, AFailingThumbnailShowsTheLoaderThenTheFullPictureOnce) {
    start("en");
    const QString thumb = "/api/media/file/photo-1_thumb.png";
    const QString full = "/api/media/file/photo-1.png";
    // Both orders to the server apply to the next request for their path. The first makes the
    // thumbnail fail once; the second holds the full picture back for 1.5 seconds, long enough to
    // see the loader and take its picture.
    server->control("fail-next", {{"path", thumb}, {"status", 404}});
    server->control("delay-next", {{"path", full}, {"ms", 1500}});
    showBubbles({cell("image", thumb, full)});
    // The thumbnail failed: the loader shows while the full picture comes.
    ASSERT_TRUE(waitFor([&] { return requestsFor(thumb) == 1; }));
    ASSERT_TRUE(waitFor([&] { return loader(0) && loader(0)->isVisible(); }));
    grab("bubble_picture_loading.png");
    ASSERT_TRUE(waitFor([&] { return status(0) == kReady; }));
    // A decoded size of 96 × 96 is that of the full photo, so it shows that the fallback was
    // really drawn and not a late answer for the thumbnail.
    EXPECT_EQ(findUnder(item("bubble_0"), "networkPicture")->property("decodedSize").toSize(),
              QSize(96, 96));
    // The failed thumbnail is not tried again, and the full picture is fetched a single time
    // although the bubble changed its source on the way.
    EXPECT_EQ(requestsFor(thumb), 1);
    EXPECT_EQ(requestsFor(full), 1);
}

TEST_F(BubblePictureViews, PicturesLoadedFailedAndVideosInBothLanguages) {
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        restart(locale);
        const QString slow = "/api/media/file/gen-slow.png";
        // Twenty seconds is far longer than this step should take, so the second cell is still
        // loading when it is looked at.
        server->control("delay-next", {{"path", slow}, {"ms", 20000}});
        showBubbles(
            {cell("image", "/api/media/file/photo-1_thumb.png", "/api/media/file/photo-1.png"),
             cell("image", slow, slow),
             cell("image", "/api/media/file/gen-gone.zip", "/api/media/file/gen-gone.zip"),
             cell("video", "/api/media/file/video-1_thumb.png", ""),
             cell("video", "/api/media/file/gen-poster-gone.zip", "")});
        // The second cell is left out of the wait on purpose, as it is meant to be unfinished. The
        // other four have to settle first, or the picture would catch them halfway.
        ASSERT_TRUE(waitFor([&] {
            return status(0) == kReady && status(2) == kError && status(3) == kReady &&
                   status(4) == kError;
        }));
        EXPECT_TRUE(loader(1)->isVisible());  // still on its way
        // A failed video is the dark box with its play circle; a failed
        // picture the faint picture glyph on the light surface.
        EXPECT_TRUE(findUnder(item("bubble_4"), "placeholderPlay")->isVisible());
        EXPECT_TRUE(findUnder(item("bubble_2"), "placeholderGlyph")->isVisible());
        settle(200);
        const QImage frame = grab("bubble_pictures" + suffix(locale));
        QQuickItem* video = item("bubble_4");
        // A point 8 px in from the corner lies away from the play circle and shows the bare box.
        // The tolerance is lowered to 8 because the box is one flat colour and a different dark
        // shade should not pass.
        const QPointF corner = video->mapToScene(QPointF(8, 8)) * frame.devicePixelRatio();
        EXPECT_TRUE(sameColour(frame.pixelColor(corner.toPoint()), QColor(0x2C, 0x28, 0x38), 8));
    }
}

TEST_F(BubblePictureViews, AfterTheTokensExpireOneRefreshLoadsThePictureWithoutTheUser) {
    start("en");
    // The tokens expire after the sign-in made by start, so the picture is asked for with one the
    // server no longer accepts.
    server->control("expire-tokens");
    showBubbles({cell("image", "/api/media/file/gen-after-expiry.png",
                      "/api/media/file/gen-after-expiry.png")});
    // Whatever the first answer was, one refresh of the session's token (made
    // here by an ordinary request of the client) brings the picture.
    auto refreshing = client->container.read(usersProvider).refreshUsers();
    // The refresh is awaited before the picture, so the wait below starts when the session has a
    // token again; the bubble has to recover by itself, with no click and no second call to
    // showBubbles.
    awaitTask(std::move(refreshing));
    ASSERT_TRUE(waitFor([&] { return status(0) == kReady; }));
}

}  // namespace
