// The contact and group pages on screen, signed in against the dev server
// and pushed into the app's page stack: what each kind of page shows, and a
// dialog. With QUILLO_SCREENSHOT_DIR each state is written as a PNG (ctest
// also runs these in a real window under Xvfb as contacts_real_window).
#include "await_task.h"
#include "chat_client_fixture.h"
#include "core/chat/contact_prefs.h"
#include "core/chat/conversations_notifier.h"
#include "core/media/media_cache.h"
#include "core/people/users_notifier.h"
#include "core/shell/app_navigator.h"
#include "core/shell/app_theme.h"
#include "core/shell/localizations.h"
#include "dev_server_view_fixture.h"
#include "root/app_root.h"
#include "screens/contacts/avatar_pages.h"
#include "screens/contacts/contact_info_screen.h"
#include "screens/contacts/group_info_screen.h"
#include "services/upload/media_service.h"
#include "widgets/media/gallery_zoom.h"
#include "widgets/media/media_image_provider.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QQuickItem>
#include <QStandardPaths>
#include <QWheelEvent>

#include <cmath>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace {

// Drives the contact, group, crop and gallery pages through a real QQuickView and checks them by
// item name, colour and model state. A test calls restart(), which signs a new ChatClient in and
// loads the page stack around that client's navigator; pushing an AppPage on the navigator then
// brings up the page. Events go to the window, while results are read back from items, from
// grabbed frames or from the crop and zoom objects. The view points into the client, so it is
// closed before app and client are destroyed. AvatarViewerViews adds opening the gallery from the
// contact page.
class ContactViews : public DevServerViewTest {
protected:
    void SetUp() override { DevServerViewTest::SetUp(); }
    void TearDown() override {
        // The loaded QML holds a pointer to the client's navigator and the image provider holds
        // the address of its ApiClient, so the view is closed while both still exist. app goes
        // before client because it was built on the client's container.
        closeView();
        app.reset();
        client.reset();
        ViewTest::TearDown();
    }
    void start(const char* email, const QString& locale) {
        // A fresh folder each time: no session of the run before to restore.
        dir = std::make_unique<QTemporaryDir>();
        // Assigning dir above deletes the previous folder, so an earlier client that used it has
        // to be gone by now; restart() sees to that.
        client = std::make_unique<ChatClient>(dir->path(), server->baseUrl());
        app = std::make_unique<AppRoot>(client->container);
        AppRoot::setInstance(app.get());
        ASSERT_TRUE(client->signIn(QString::fromLatin1(email)));
        auto& list = client->container.read(conversationsProvider);
        auto& users = client->container.read(usersProvider);
        // Conversations and users must both have loaded before a page is pushed, otherwise the
        // checks would race against the first fetch.
        ASSERT_TRUE(waitFor([&] { return list.state().hasValue() && users.state().hasValue(); }));
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Captured as a raw pointer by the provider below. The engine owns the provider, so the
        // pointer stays good only as long as the client outlives the engine's use of it.
        ApiClient* api = &client->api();
        view->engine()->addImageProvider(
            QLatin1String(MediaImageProvider::kId),
            new MediaImageProvider(MediaCache::instance(), [api] { return api; }));
        // The root item follows the window size, so positions from mapToScene can be used directly
        // as window positions for mouse and wheel events.
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setColor(Qt::white);
        view->resize(1120, 860);
        // Set before the QML is loaded, so the first texts on screen are already in the tested
        // language.
        client->container.read(appLocalizationsProvider).setLocale(locale);
        showText(R"(
import QtQuick
import Quillo
AppPageStack {
    width: 1120; height: 860
    selfFramedKinds: ["HomeScreen", "MediaGalleryScreen"]
}
)",
                 {{"navigator", QVariant::fromValue(&navigator())}});
        view->resize(1120, 860);
        settle(300);
    }
    // Each run in a fresh process state: a new client, view and locale.
    void restart(const char* email, const QString& locale) {
        // Takes things down in order of dependence: the view, then the app root, then the client.
        // On the first call in a test the pointers are still null, and reset() on them does
        // nothing. The server is reset between the old client and the new sign-in, so neither
        // client works across the reset.
        closeView();
        view.reset();
        app.reset();
        client.reset();
        server->control("reset");
        start(email, locale);
    }
    AppNavigator& navigator() { return client->container.read(appNavigatorProvider); }
    // The page stack takes no clicks while a page slides in or out.
    bool stackIdle() const {
        // A stack item that cannot be found counts as not idle, so a waitFor on this keeps polling
        // instead of passing too early.
        QQuickItem* stack = item("appPageStack");
        return stack && !stack->property("busy").toBool();
    }
    // Keeps the two languages from overwriting each other's pictures: "contact_person" becomes
    // contact_person.png in English and contact_person_hu.png in Hungarian.
    QString suffix(const QString& locale) { return locale == "hu" ? "_hu.png" : ".png"; }

    // Members are destroyed in reverse order, so the folder is removed last, after the client that
    // works in it. Keep app below client for the same reason: it depends on the client's
    // container.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<AppRoot> app;
};

TEST_F(ContactViews, APersonsPageAndItsDeleteDialogInBothLanguages) {
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        restart(demo::kAdminEmail, locale);
        navigator().push(
            AppPage{"ContactInfoScreen",
                    {{"userId", demo::kBenceId}, {"conversationId", demo::kDirectConversationId}}});
        ASSERT_TRUE(waitFor([&] { return shown("contactName"); }));
        // A media tile on screen means the media has arrived, which gives the later check that
        // noMediaNote is absent a meaning; before that the note could be missing merely because
        // nothing had loaded.
        ASSERT_TRUE(waitFor([&] { return shown("mediaTile"); }));
        settle(400);
        EXPECT_TRUE(shown("personCard"));
        EXPECT_FALSE(shown("botCard"));
        EXPECT_TRUE(shown("cameraBadge"));
        EXPECT_TRUE(shown("deleteConversationRow"));
        EXPECT_TRUE(shown("cacheCard"));
        EXPECT_FALSE(shown("noMediaNote"));
        grab("contact_person" + suffix(locale));

        // The last rows lie below the window: scrolled to, as a user would.
        QQuickItem* scroller = item("contactScroller");
        ASSERT_NE(scroller, nullptr);
        // Content height less visible height is the lowest scroll position: content of 1200 in a
        // scroller of 860 gives a contentY of 340. The click further down needs the delete row to
        // be inside the window.
        scroller->setProperty("contentY",
                              scroller->property("contentHeight").toReal() - scroller->height());
        settle(200);
        grab("contact_person_actions" + suffix(locale));
        click("deleteConversationRow");
        settle(300);
        ASSERT_TRUE(shown("infoDialogTitle"));
        EXPECT_EQ(textOf("infoDialogTitle"),
                  locale == "hu" ? "Törlöd ezt a csevegést?" : "Delete this conversation?");
        grab("contact_delete_dialog" + suffix(locale));
        // Cancelling closes the dialog and leaves the conversation in place; only the dialog's
        // disappearance is checked afterwards.
        click("infoAction_cancel");
        settle(200);
        EXPECT_FALSE(shown("infoDialogTitle"));
    }
}

TEST_F(ContactViews, TheAssistantsPageInBothLanguages) {
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        restart(demo::kAdminEmail, locale);
        const QString id = server->openDirectChat(demo::kAdminEmail, demo::kBotId);
        // An empty id means the server gave no conversation, and the page would then be pushed
        // without one, so the test stops here.
        ASSERT_FALSE(id.isEmpty());
        navigator().push(
            AppPage{"ContactInfoScreen", {{"userId", demo::kBotId}, {"conversationId", id}}});
        ASSERT_TRUE(waitFor([&] { return shown("botCard"); }));
        // The counterpart of waiting for a media tile on a person's page: this chat has no media,
        // so the note is the sign that the page has settled.
        ASSERT_TRUE(waitFor([&] { return shown("noMediaNote"); }));
        settle(400);
        EXPECT_FALSE(shown("personCard"));
        EXPECT_FALSE(shown("cameraBadge"));
        EXPECT_FALSE(shown("deleteConversationRow"));
        EXPECT_TRUE(shown("emptyChatRow"));
        EXPECT_TRUE(shown("wallpaperRow"));
        EXPECT_FALSE(shown("presenceLine"));
        grab("contact_assistant" + suffix(locale));
    }
}

// The colour drawn inside a switch's track, `fromLeft` pixels from its left
// end on the middle line (clear of the thumb on the side it is sampled).
QColor trackColour(QQuickItem* aSwitch, QImage frame, qreal fromLeft) {
    // Without a track item the result is an invalid QColor, whose channels read as 0, so near()
    // treats it like black.
    auto* track = aSwitch->findChild<QQuickItem*>("appSwitchTrack");
    if (!track) return {};
    const QPointF at = track->mapToScene(QPointF(fromLeft, track->height() / 2));
    const qreal dpr = frame.devicePixelRatio();
    // mapToScene gives logical coordinates while the frame is stored in device pixels. A point at
    // x = 510 is read from column 1020 when the ratio is 2.
    return frame.pixelColor(int(at.x() * dpr), int(at.y() * dpr));
}

bool near(const QColor& a, const QColor& b) {
    // Each channel may differ by up to 6 inclusive: 100 matches 106 but not 107. Alpha is not
    // compared.
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6;
}

TEST_F(ContactViews, SwitchedOnTogglesWearTheThemesPrimaryColour) {
    restart(demo::kAdminEmail, "en");
    const QString id = server->openDirectChat(demo::kAdminEmail, demo::kBotId);
    navigator().push(
        AppPage{"ContactInfoScreen", {{"userId", demo::kBotId}, {"conversationId", id}}});
    ASSERT_TRUE(waitFor([&] { return shown("botCard"); }));
    QQuickItem* routine = item("morningRoutineSwitch");
    QQuickItem* hide = item("hideFromChatsSwitch");
    ASSERT_NE(routine, nullptr);
    ASSERT_NE(hide, nullptr);
    ASSERT_TRUE(waitFor([&] { return hide->isEnabled(); }));  // the me-state is in
    const QColor primary = AppTheme().primary;
    // On by default: the theme's colour, not the Basic style's grey.
    EXPECT_TRUE(routine->property("checked").toBool());
    // Every poll grabs a new frame, since the colour may still be changing when the property
    // already says checked. The failure text grabs once more, so it can name a later colour than
    // the one that last failed.
    EXPECT_TRUE(waitFor([&] { return near(trackColour(routine, grab(), 10), primary); }))
        << trackColour(routine, grab(), 10).name().toStdString();
    EXPECT_FALSE(hide->property("checked").toBool());
    // Sampled 40 pixels in, because the thumb of a switched-off switch rests at the left end; the
    // switched-on samples use 10, with the thumb at the right.
    const QColor off = trackColour(hide, grab(), 40);
    EXPECT_FALSE(near(off, primary)) << off.name().toStdString();
    EXPECT_GT(off.lightness(), 200) << off.name().toStdString();  // a pale track

    // Switched on by the user: the server takes it, the switch turns the theme's colour.
    // The page stack takes no clicks while its push transition runs.
    ASSERT_TRUE(waitFor([&] { return !root->property("busy").toBool(); }));
    click("hideFromChatsSwitch");
    ASSERT_TRUE(
        waitFor([&] { return hide->property("checked").toBool() && hide->isEnabled(); }, 30000));
    EXPECT_TRUE(waitFor([&] { return near(trackColour(hide, grab(), 10), primary); }))
        << trackColour(hide, grab(), 10).name().toStdString();
    grab("contact_switches_on.png");
}

TEST_F(ContactViews, TheGroupPageAsAdminAndAsMemberInBothLanguages) {
    for (const QString locale : {"en", "hu"}) {
        for (const char* email : {demo::kAdminEmail, demo::kBenceEmail}) {
            // Wrapping one side in QByteArray compares the characters; two plain const char
            // pointers would compare addresses.
            const bool admin = QByteArray(email) == demo::kAdminEmail;
            SCOPED_TRACE((locale + (admin ? " admin" : " member")).toStdString());
            restart(email, locale);
            navigator().push(
                AppPage{"GroupInfoScreen", {{"conversationId", demo::kGroupConversationId}}});
            ASSERT_TRUE(waitFor([&] { return shown("groupName"); }));
            settle(400);
            EXPECT_EQ(textOf("groupName"), "Family");
            EXPECT_EQ(textOf("groupMemberCount"), locale == "hu" ? "3 tag" : "3 members");
            EXPECT_EQ(shown("groupCameraButton"), admin);
            EXPECT_EQ(shown("renameGroup"), admin);
            EXPECT_EQ(shown("addMembersRow"), admin);
            // Bence's row separates the two roles: the admin may remove him, while he sees no
            // remove button when signed in himself.
            EXPECT_EQ(shown(QString("removeMember_") + demo::kBenceId), admin);
            // The signed-in user's own row has no remove button, not even for the admin. For the
            // member this is the same row as in the check above.
            EXPECT_FALSE(
                shown(QString("removeMember_") + (admin ? demo::kAdminId : demo::kBenceId)));
            EXPECT_FALSE(shown("removeGroupPhoto"));  // the group has no picture
            EXPECT_TRUE(shown("leaveGroupRow"));
            // Role and language both go into the name, so the four runs leave four pictures, from
            // group_admin.png to group_member_hu.png.
            grab(QString("group_%1").arg(admin ? "admin" : "member") + suffix(locale));
        }
    }
}

// Keeps what the crop page gave back; empty while the page is open.
QCoro::Task<void> keepCropResult(AppNavigator* navigator, QString path,
                                 std::shared_ptr<std::optional<std::optional<QString>>> out) {
    // QCoro tasks start at once, so the call itself opens the page and runs on to the co_await.
    // Path and result holder are taken by value because the coroutine outlives the call; the
    // navigator is a plain pointer and must outlive the wait.
    auto cropping = openAvatarCrop(navigator, std::move(path));
    // The two optionals tell three states apart: outer empty means the page is still open, outer
    // set with inner empty means it was left without a picture, and both set means a file path was
    // given back.
    out->emplace(co_await std::move(cropping));
}

// Four coloured quarters, so each framing shows which part it kept.
QString writeQuarters(const QString& path, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    // Red is upper left, green upper right, blue lower left and yellow lower right. An 800 by 400
    // picture changes colour at x = 400 and y = 200.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y,
                                y < h / 2
                                    ? (x < w / 2 ? QColor(220, 40, 40) : QColor(40, 170, 60))
                                    : (x < w / 2 ? QColor(40, 80, 220) : QColor(240, 200, 30)));
    EXPECT_TRUE(image.save(path));
    return path;
}

bool sameColour(QColor a, QColor b, int tolerance = 24) {
    // Much looser than near(), since the colours compared here have been through scaling, screen
    // drawing or JPEG compression.
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

void sendWheel(QQuickView* view, QPointF at, int angleY) {
    // An angle of 120 is one notch of an ordinary wheel, positive away from the user. The pixel
    // delta is left empty and there is no scroll phase, as with a plain mouse.
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, angleY), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers before it returns, so callers can read the new scale on the next line.
    QGuiApplication::sendEvent(view, &wheel);
}

void dragBy(QQuickView* view, QPointF from, QPointF by, int steps = 8) {
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from.toPoint());
    // The movement is spread over several events, as a drag handler expects, and the last one
    // lands exactly on the end point. Positions are rounded to whole pixels: a drag of (-40, 24)
    // in 8 steps moves by (-5, 3) each time.
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(view, (from + by * (double(i) / steps)).toPoint());
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, (from + by).toPoint());
}

TEST_F(ContactViews, TheCropPageFramesByDragAndWheelAndSavesWhatTheCircleShows) {
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        restart(demo::kAdminEmail, locale);
        const QString source = writeQuarters(dir->filePath("quarters.png"), 800, 400);
        auto result = std::make_shared<std::optional<std::optional<QString>>>();
        auto task = keepCropResult(&navigator(), source, result);
        ASSERT_TRUE(waitFor([&] { return shown("cropViewport") && stackIdle(); }));
        // The model is looked up through the top page, so the crop page must already be there. The
        // cast gives null if another kind of page is on top.
        auto* crop =
            qobject_cast<AvatarCropScreenModel*>(navigator().modelFor(navigator().top().id));
        ASSERT_NE(crop, nullptr);
        settle(300);
        const bool hu = locale == "hu";
        EXPECT_EQ(textOf("cropTitle"), hu ? "Fotó szerkesztése" : "Edit photo");
        EXPECT_EQ(textOf("cropHint"), hu ? "Csippents a nagyításhoz. Húzással igazítsd a fotót."
                                         : "Pinch to zoom. Drag to reposition your photo.");
        EXPECT_FALSE(shown("cropUnreadable"));
        grab("avatar_crop" + suffix(locale));

        QQuickItem* viewport = item("cropViewport");
        const QPointF origin = viewport->mapToScene(QPointF(0, 0));
        // Untouched the picture covers the circle exactly: a drag cannot move it.
        dragBy(view.get(), origin + QPointF(150, 150), QPointF(60, 40));
        EXPECT_EQ(crop->offsetX(), 0);
        EXPECT_EQ(crop->offsetY(), 0);

        // Four notches up about the lower right of the circle, then a drag.
        for (int i = 0; i < 4; ++i) sendWheel(view.get(), origin + QPointF(225, 225), 120);
        // Each notch multiplies the scale by 1.2, so four give 2.0736.
        EXPECT_NEAR(crop->scale(), std::pow(1.2, 4), 1e-9);
        // Read after zooming, because zooming about a point off the centre also shifts the offset.
        // The drag is then expected to move it pixel for pixel, whatever the scale.
        const QPointF before(crop->offsetX(), crop->offsetY());
        dragBy(view.get(), origin + QPointF(150, 150), QPointF(-40, 24));
        EXPECT_NEAR(crop->offsetX(), before.x() - 40, 1e-6);
        EXPECT_NEAR(crop->offsetY(), before.y() + 24, 1e-6);
        settle(100);

        // What the screen shows inside the circle is what will be written.
        const QImage expected = avatar_crop::render(crop->picture(), crop->framing());
        const QImage screen = grab("avatar_crop_framed" + suffix(locale));
        const double dpr = screen.devicePixelRatio();
        // Points in the 300 by 300 result. The farthest, (220, 220), lies about 99 pixels from the
        // centre, well inside the circle's radius of 150, so no sample falls on the area around
        // it.
        for (const QPoint at :
             {QPoint(150, 150), QPoint(80, 150), QPoint(220, 220), QPoint(150, 60)}) {
            const QPointF onScreen = (origin + at) * dpr;
            EXPECT_TRUE(sameColour(screen.pixelColor(onScreen.toPoint()), expected.pixelColor(at)))
                << at.x() << "," << at.y();
        }

        click("cropDone");
        // First the page has to finish at all, then it must have given back a path rather than
        // nothing.
        ASSERT_TRUE(waitFor([&] { return result->has_value(); }));
        ASSERT_TRUE(result->value().has_value());
        const QString written = *result->value();
        EXPECT_TRUE(QFileInfo(written).fileName().startsWith("avatar_crop_"));
        EXPECT_TRUE(written.endsWith(".jpg"));
        EXPECT_EQ(QFileInfo(written).absolutePath(),
                  QFileInfo(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                      .absoluteFilePath());
        QImageReader reader(written);
        // The name ending in .jpg says nothing about the contents, so the reader's own finding is
        // checked too.
        EXPECT_EQ(reader.format(), "jpeg");
        const QImage file = reader.read();
        ASSERT_EQ(file.size(), QSize(300, 300));
        for (const QPoint at :
             {QPoint(150, 150), QPoint(80, 150), QPoint(220, 220), QPoint(150, 60)})
            EXPECT_TRUE(sameColour(file.pixelColor(at), expected.pixelColor(at)))
                << at.x() << "," << at.y();
        EXPECT_NE(navigator().top().page.kind, "AvatarCropScreen");
        // The file is in the system's temporary folder, not in dir, so it would not be removed
        // along with the test's folder.
        QFile::remove(written);
    }
}

TEST_F(ContactViews, AnUnreadablePictureSaysSoAndLeavingGivesNothingBack) {
    restart(demo::kAdminEmail, "hu");
    const QString junk = dir->filePath("broken.jpg");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a picture");
    // Closing flushes the text to disk before the crop page tries to read it.
    file.close();
    auto result = std::make_shared<std::optional<std::optional<QString>>>();
    auto task = keepCropResult(&navigator(), junk, result);
    ASSERT_TRUE(waitFor([&] { return shown("cropUnreadable") && stackIdle(); }));
    settle(200);
    EXPECT_EQ(textOf("cropUnreadable"), "Ezt a képet nem sikerült megnyitni.");
    EXPECT_FALSE(item("cropDone")->isEnabled());
    grab("avatar_crop_unreadable_hu.png");
    click("cropDone");  // disabled: nothing is written
    // The outer optional is still empty, so the click neither saved nor closed the page.
    EXPECT_FALSE(result->has_value());
    click("cropBack");
    ASSERT_TRUE(waitFor([&] { return result->has_value(); }));
    // Leaving with Back completes the task with an empty inner optional.
    EXPECT_FALSE(result->value().has_value());
}

// The full-size picture as reached from the contact page: a click on the
// big picture opens the media gallery over that one picture.
class AvatarViewerViews : public ContactViews {
protected:
    void openFromContactPage() {
        navigator().push(
            AppPage{"ContactInfoScreen",
                    {{"userId", demo::kBenceId}, {"conversationId", demo::kDirectConversationId}}});
        ASSERT_TRUE(waitFor([&] { return shown("contactAvatar") && stackIdle(); }));
        settle(100);
        // A failed ASSERT inside a helper only returns from that helper. This macro passes the
        // stop on to the caller, which would otherwise go on with a null zoom.
        ASSERT_NO_FATAL_FAILURE(reopen());
    }
    void reopen() {
        // Needs the contact page on top with the stack idle. That page stays beneath the gallery,
        // so the viewer can be opened again after closing without another push.
        click("contactAvatar");
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* picture = item("galleryPicture");
            return viewerOpen() && picture && picture->isVisible() && stackIdle();
        }));
        // Fetched anew at each opening, because the zoom object goes away with the closed
        // gallery's items and an earlier pointer would dangle.
        zoom = item("galleryPage_0")->findChild<GalleryZoom*>();
        ASSERT_NE(zoom, nullptr);
        settle(300);
    }
    // Closed, and its items gone from the window (not only popped).
    bool closed() { return !viewerOpen() && item("mediaGalleryScreen") == nullptr && stackIdle(); }
    double pageHeight() const { return item("mediaGalleryScreen")->height(); }
    QPointF boxCentre() const {
        QQuickItem* box = item("galleryBox");
        return box->mapToScene(QPointF(box->width() / 2, box->height() / 2));
    }
    bool viewerOpen() { return navigator().top().page.kind == "MediaGalleryScreen"; }
    GalleryZoom* zoom = nullptr;
};

TEST_F(AvatarViewerViews, APictureOnThisDeviceZoomsPansAndClosesInBothLanguages) {
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        restart(demo::kAdminEmail, locale);
        const QString picture = writeQuarters(dir->filePath("tall.png"), 400, 600);
        // Contact pictures in the test's own folder, not one that test
        // programs running side by side would share.
        client->container
            .overrideWith(contactPrefsProvider,
                          std::make_unique<ContactPrefs>(dir->filePath("avatars")))
            .saveLocalAvatar(demo::kBenceId, picture);
        ASSERT_NO_FATAL_FAILURE(openFromContactPage());
        EXPECT_EQ(textOf("galleryLabel"), "1 / 1");
        EXPECT_FALSE(shown("galleryCopy"));  // a file of this device: nothing to save
        EXPECT_EQ(item("galleryBack")->property("tooltip").toString(),
                  locale == "hu" ? "Vissza" : "Back");
        QQuickItem* box = item("galleryBox");
        EXPECT_NEAR(box->height(), pageHeight(), 1);  // contain-fitted, full height
        // A 400 by 600 picture is limited by the height: on a page 860 high it is about 573 wide,
        // which leaves free space on both sides of a 1120 window.
        EXPECT_NEAR(box->width(), pageHeight() * 400.0 / 600.0, 1);
        grab("avatar_gallery_local" + suffix(locale));

        // The wheel zooms only over the picture, about the pointer.
        const QPointF beside =
            item("mediaGalleryScreen")->mapToScene(QPointF(box->x() / 2, pageHeight() / 2));
        sendWheel(view.get(), beside, 120);
        EXPECT_EQ(zoom->scale(), 1);
        sendWheel(view.get(), boxCentre(), 120);
        // One notch multiplies the scale by exp(60 / 900), about 1.069. The opposite notch
        // multiplies by the inverse, which brings it back to 1 within rounding.
        EXPECT_NEAR(zoom->scale(), std::exp(60.0 / 900.0), 1e-9);
        sendWheel(view.get(), boxCentre(), -120);
        EXPECT_NEAR(zoom->scale(), 1, 1e-9);

        // Double click: 2.5 about the point, the bar hides; a click beside
        // does not close while zoomed; double click again: back to 1.
        QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::NoModifier, boxCentre().toPoint());
        // Waiting for the animation to end matters as well as the scale: the translation read
        // below would otherwise still be moving.
        ASSERT_TRUE(
            waitFor([&] { return std::abs(zoom->scale() - 2.5) < 1e-9 && !zoom->animating(); }));
        ASSERT_TRUE(waitFor([&] { return item("galleryBar")->opacity() == 0; }));
        grab("avatar_gallery_zoomed" + suffix(locale));
        const double tx = zoom->translateX();
        dragBy(view.get(), boxCentre(), QPointF(50, 0));
        EXPECT_NEAR(zoom->translateX(), tx + 50, 1e-6);
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, beside.toPoint());
        // Nothing is supposed to happen here, so there is no condition to wait for; the pause
        // gives a delayed close time to show itself.
        settle(500);
        EXPECT_TRUE(viewerOpen());
        QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::NoModifier, boxCentre().toPoint());
        ASSERT_TRUE(waitFor([&] { return zoom->scale() == 1 && !zoom->animating(); }));

        // Unzoomed, a click beside the picture closes the viewer.
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, beside.toPoint());
        ASSERT_TRUE(waitFor([&] { return closed(); }));
        EXPECT_EQ(navigator().top().page.kind, "ContactInfoScreen");

        // A short drag puts the page back; a long one closes it; so does Escape.
        ASSERT_NO_FATAL_FAILURE(reopen());
        dragBy(view.get(), boxCentre(), QPointF(0, 120));
        settle(100);
        EXPECT_TRUE(viewerOpen());
        EXPECT_EQ(item("mediaGalleryScreen")->property("dragOffset").toDouble(), 0);
        // On a page 860 high this comes to 80 + 146.2 + 10 = 236.2 pixels, against the 120 of the
        // short drag that sprang back.
        dragBy(view.get(), boxCentre(), QPointF(0, 80 + 0.17 * pageHeight() + 10), 16);
        ASSERT_TRUE(waitFor([&] { return closed(); }));
        ASSERT_NO_FATAL_FAILURE(reopen());
        // Key events reach the focused item only in an active window, so activation is awaited
        // before Escape is sent.
        view->requestActivate();
        ASSERT_TRUE(waitFor([&] { return view->isActive(); }));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return closed(); }));
    }
}

TEST_F(AvatarViewerViews, TheServersPictureIsShownWithCopyAndSaveInBothLanguages) {
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        restart(demo::kAdminEmail, locale);
        const QString picture = writeQuarters(dir->filePath("wide.png"), 640, 360);
        MediaService service(client->api());
        UploadFileOptions options;
        options.uploadKind = QStringLiteral("image");
        const MediaInfo uploaded = awaitTask(service.uploadFile(picture, options));
        // The picture is set for Bence on the server directly, so the signed-in client has to
        // refresh its users to learn of it.
        server->control("set-user-avatar",
                        {{"userId", demo::kBenceId}, {"avatarUrl", uploaded.url}});
        auto& users = client->container.read(usersProvider);
        awaitTask(users.refreshUsers());
        // The page is opened only once the client's own user record carries the new address;
        // otherwise it could come up with the earlier picture.
        ASSERT_TRUE(waitFor([&] {
            const auto bence = users.userById(demo::kBenceId);
            return bence && bence->avatarUrl.value_or(QString()) == uploaded.url;
        }));
        ASSERT_NO_FATAL_FAILURE(openFromContactPage());
        // A visible picture item may still be loading, and a frame grabbed then would lack the
        // colours checked below.
        ASSERT_TRUE(waitFor([&] {
            return item("galleryPicture")->property("status").toInt() == 1;  // Image.Ready
        }));
        EXPECT_TRUE(shown("galleryCopy"));
        EXPECT_TRUE(shown("gallerySave"));
        EXPECT_EQ(item("gallerySave")->property("tooltip").toString(),
                  locale == "hu" ? "Mentés" : "Save");
        EXPECT_EQ(item("galleryCopy")->property("tooltip").toString(),
                  locale == "hu" ? "Másolás a vágólapra" : "Copy to clipboard");
        QQuickItem* box = item("galleryBox");
        const double pageWidth = item("mediaGalleryScreen")->width();
        EXPECT_NEAR(box->width(), pageWidth, 1);
        // A 640 by 360 picture is limited by the width instead: 1120 wide gives 630 high, which
        // fits within 860.
        EXPECT_NEAR(box->height(), pageWidth * 360.0 / 640.0, 1);
        settle(200);
        const QImage screen = grab("avatar_gallery_server" + suffix(locale));
        // The server's picture, its upper-left quarter where it should be.
        const QPointF upperLeft = box->mapToScene(QPointF(box->width() / 4, box->height() / 4));
        EXPECT_TRUE(sameColour(screen.pixelColor((upperLeft * screen.devicePixelRatio()).toPoint()),
                               QColor(220, 40, 40)));
    }
}
}  // namespace
