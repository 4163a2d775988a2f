// The profile page against the dev server, pushed into the app's page stack
// and driven by what it shows: the photo picked, framed, uploaded and shown
// at once (also on another member's client), failed uploads that keep the old
// photo, removing after a question, a name that changed or did not, a
// password the server judges, and biometric sign-in over a scripted device.
// With QUILLO_SCREENSHOT_DIR each state is written as a PNG.
#include "chat_client_fixture.h"
#include "core/base/prefs.h"
#include "core/media/media_cache.h"
#include "core/people/users_notifier.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "dev_server_view_fixture.h"
#include "root/app_root.h"
#include "screens/contacts/avatar_pages.h"
#include "screens/settings/settings_profile_screen.h"
#include "services/media/media_dialogs.h"
#include "services/session/biometric_login.h"
#include "sign_in_fixture.h"
#include "widgets/media/media_image_provider.h"

#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The image picker of these tests: hands in the next file (or cancels).
class ProfileImagePicker : public MediaDialogs {
public:
    // Finishes at once with no path. Only openImage below is scripted, because the photo flow is
    // the one these tests drive.
    QCoro::Task<std::optional<QString>> saveFile(QString, QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> chooseFolder(QString) override { co_return std::nullopt; }
    // Counts the call before answering, so a test can prove that a tap opened no second picker.
    // The answer is not used up: the same path comes back on a later call until a test sets `next`
    // again.
    QCoro::Task<std::optional<QString>> openImage(QString) override {
        ++asked;
        std::optional<QString> out = next;
        co_return out;
    }
    // The path to hand in; nothing stands for a picker the user cancelled.
    std::optional<QString> next;
    // How often the picker was opened since start(), which installs a new picker each time.
    int asked = 0;
};

// `fake` puts a scripted authenticator into the container; `platform` leaves the provider as it
// is.
enum class Biometrics { fake, platform };

// Each test calls start() itself, and a test that loops over languages or cases calls it once per
// round. The plain pointers below belong to the round that set them, so take them from the fixture
// again after another start().
class ProfileScreenTest : public DevServerViewTest {
protected:
    // Taken down from the outside in. The spy watches a page of the client's navigator, the view's
    // image provider holds a plain pointer to the client's ApiClient, and the app was built on the
    // client's container, so the client has to go last.
    void TearDown() override {
        finished.reset();
        closeView();
        app.reset();
        client.reset();
        ViewTest::TearDown();
    }

    // Anna signed in with the page shown in the app's page stack. With the
    // fake the device offers biometrics; the platform's own layer (Linux)
    // offers none.
    // `switchedOn`: biometric sign-in was set up on this device earlier.
    void start(const QString& locale = "en", Biometrics biometrics = Biometrics::fake,
               bool switchedOn = false) {
        // The same order as in TearDown, since an earlier round of the same test may still be
        // standing. On a first call these are null and the resets do nothing.
        finished.reset();
        closeView();
        view.reset();
        app.reset();
        client.reset();
        // Replacing the directory also deletes the pictures and client data of the round before,
        // which is why the client is gone by now.
        dir = std::make_unique<QTemporaryDir>();
        // A fresh device: no tokens of an earlier start to restore.
        store = std::make_shared<MemoryCredentialStore>();
        client = std::make_unique<ChatClient>(dir->path(), server->baseUrl());
        auto& c = client->container;
        // The container owns the picker; the fixture keeps only a plain pointer for scripting it,
        // valid as long as this client lives. The downcast holds because the object is created as
        // a ProfileImagePicker in the same expression.
        picker = &static_cast<ProfileImagePicker&>(c.overrideWith(
            mediaDialogsProvider, std::unique_ptr<MediaDialogs>(new ProfileImagePicker)));
        // The store is shared, so the tests can look directly at what the app wrote into its
        // secure storage.
        c.overrideWith(appSecureStorageProvider, std::make_unique<AppSecureStorage>(store));
        // The earlier set-up is written before the app exists and before sign-in, so the page
        // finds it in place as it would after a restart. It takes both credentials and the
        // setting.
        if (switchedOn) {
            store->values.insert(SecureKeys::biometricLoginEmail, "anna@quillo.test");
            store->values.insert(SecureKeys::biometricLoginPassword, "quillo-demo");
            Prefs::instance().setBool(BiometricLoginService::kEnabledPref, true);
        }
        // Cleared first, because the pointer of an earlier round would dangle, and the wait
        // further down uses null to mean that no scripted device is there.
        device = nullptr;
        if (biometrics == Biometrics::fake)
            device = &static_cast<FakeBiometricAuthenticator&>(c.overrideWith(
                biometricAuthenticatorProvider,
                std::unique_ptr<BiometricAuthenticator>(new FakeBiometricAuthenticator)));
        app = std::make_unique<AppRoot>(c);
        AppRoot::setInstance(app.get());
        c.read(appLocalizationsProvider).setLocale(locale);
        ASSERT_TRUE(client->signIn(QString::fromLatin1(demo::kAdminEmail)));
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The lambda copies this plain pointer, so the view with its provider must never outlive
        // the client. The engine takes ownership of the provider itself.
        ApiClient* api = &client->api();
        view->engine()->addImageProvider(
            QLatin1String(MediaImageProvider::kId),
            new MediaImageProvider(MediaCache::instance(), [api] { return api; }));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setColor(Qt::white);
        view->resize(720, 860);
        showText("import QtQuick\nimport Quillo\nAppPageStack { width: 720; height: 860 }\n",
                 {{"navigator", QVariant::fromValue(&navigator())}});
        view->resize(720, 860);
        navigator().pushRoute(QStringLiteral("settings/profile"));
        // The model is looked up by the id of the route just pushed. The cast gives null for a
        // page of another type, which the assertion below turns into a clear failure.
        page =
            qobject_cast<SettingsProfileScreenModel*>(navigator().modelFor(navigator().top().id));
        ASSERT_NE(page, nullptr);
        // The spy must be in place before the event loop runs again: the biometric state is
        // reported after the first frame, and awaitAction() can only find signals that were
        // recorded.
        finished = std::make_unique<QSignalSpy>(page, &SettingsProfileScreenModel::actionFinished);
        // Waiting for the stack as well as the name means the push has ended, so later clicks land
        // where the items come to rest.
        ASSERT_TRUE(waitFor([&] { return shown("profileName") && stackIdle(); }));
        // The biometric state is asked after the first frame.
        if (device) ASSERT_TRUE(waitFor([&] { return page->biometricSupported(); }));
        settle(100);
    }

    // Read from the container on each call rather than kept, so it belongs to the client of the
    // current round.
    AppNavigator& navigator() { return client->container.read(appNavigatorProvider); }
    AppToast& toast() { return client->container.read(appToastProvider); }
    // A copy of the signed-in user as the session knows it now. Call it again after a change, and
    // only while someone is signed in.
    AppUser me() { return *client->session().state().me; }
    // A stack that is not there yet counts as not idle, so waits built on this keep waiting
    // instead of passing early.
    bool stackIdle() const {
        QQuickItem* stack = item("appPageStack");
        return stack && !stack->property("busy").toBool();
    }
    // Waits for the page's flow called `action` to end: whether it worked,
    // nothing when it never ended.
    std::optional<bool> awaitAction(const QString& action) {
        // Three outcomes: true, false, or nothing on a timeout. Nothing equals neither true nor
        // false, so a test that expects false still fails if the flow never ended.
        std::optional<bool> ok;
        waitFor([&] {
            // Argument 0 is the action's name and argument 1 its success. There is no break, so
            // the latest signal of that name wins.
            for (const auto& args : *finished)
                if (args.at(0).toString() == action) ok = args.at(1).toBool();
            return ok.has_value();
        });
        // Used signals are removed, so a second wait for the same action needs a new one. Signals
        // of other actions stay: an "avatar" result that arrives during a wait for "name" can
        // still be collected later. It runs backwards because removeAt shifts the entries behind
        // it.
        for (qsizetype i = finished->size() - 1; i >= 0; --i)
            if (finished->at(i).at(0).toString() == action) finished->removeAt(i);
        return ok;
    }
    int profilePatches() { return requestCount(*server, "PATCH", "/api/users/me/profile"); }
    // Returns the complete body, so comparing it with a whole object also proves that no other
    // field was sent along.
    QJsonObject lastPatch() {
        return lastRequest(*server, "PATCH", "/api/users/me/profile").value("body").toObject();
    }
    // Writes a single-coloured picture of 240 by 160, which is not square and so leaves something
    // to frame. The file's suffix decides its format. It lies in the round's directory and
    // disappears with it.
    QString picture(const QString& name, QColor color = QColor(0x2E, 0x8B, 0x8B)) {
        QImage image(240, 160, QImage::Format_RGB32);
        image.fill(color);
        const QString path = dir->filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // The crop page the photo flow opened; null when it never did.
    AvatarCropScreenModel* cropPage() {
        // The picker answers asynchronously, so the crop page is awaited at the top of the stack
        // before its model is fetched.
        if (!waitFor([&] { return navigator().top().page.kind == "AvatarCropScreen"; }))
            return nullptr;
        return qobject_cast<AvatarCropScreenModel*>(navigator().modelFor(navigator().top().id));
    }
    // The whole photo flow as a person walks it: camera button, a picture,
    // "Done" on the crop page.
    void pickAndFrame(const QString& file) {
        // The answer must be set before the click, since the picker reads it as soon as it is
        // opened.
        picker->next = picture(file);
        click("profileCameraButton");
        AvatarCropScreenModel* crop = cropPage();
        // ASSERT macros need a function that returns void, which is why cropPage() returns null
        // and the check is made here.
        ASSERT_NE(crop, nullptr);
        ASSERT_TRUE(waitFor([&] { return shown("cropDone") && stackIdle(); }));
        click("cropDone");
    }
    // The visible item of that name: other pages of the stack keep dialogs
    // of the same kind, hidden.
    QQuickItem* visibleItem(const QString& objectName) const {
        // A depth-first walk that turns back at the first hidden item, so a hidden dialog is
        // skipped with its whole content. It is a std::function because the lambda has to call
        // itself.
        std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* at) -> QQuickItem* {
            if (!at || !at->isVisible()) return nullptr;
            if (at->objectName() == objectName) return at;
            for (QQuickItem* child : at->childItems())
                if (QQuickItem* found = walk(child)) return found;
            return nullptr;
        };
        return walk(view->contentItem());
    }
    QString dialogText(const QString& objectName) const {
        // A missing dialog gives an empty text, so the test fails on a readable comparison instead
        // of a null pointer.
        QQuickItem* found = visibleItem(objectName);
        return found ? found->property("text").toString() : QString();
    }
    void clickDialog(const QString& objectName) {
        ASSERT_TRUE(waitFor([&] { return visibleItem(objectName) != nullptr; }));
        QQuickItem* target = visibleItem(objectName);
        // Until the opening dialog has come to rest where the click goes.
        QRectF last;
        // The dialog is at rest when two looks in a row find the same rectangle at full opacity.
        // The first look never passes, because `last` starts empty and an empty rectangle is not
        // accepted.
        ASSERT_TRUE(waitFor([&] {
            const QRectF now = target->mapRectToScene(target->boundingRect());
            qreal opacity = 1;
            // An item's opacity is only its own, so those of its parents are multiplied in: a
            // button at 1 inside a dialog at 0.5 gives 0.5 and is still fading.
            for (QQuickItem* i = target; i; i = i->parentItem()) opacity *= i->opacity();
            const bool still = !now.isEmpty() && now == last && qFuzzyCompare(opacity, 1.0);
            last = now;
            // Leaves about one frame between two looks; without a pause both could see the same
            // frame of a moving dialog and call it still.
            QTest::qWait(16);
            return still;
        }));
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        settle();
    }
    // The row's title, or an empty string when the row is absent or hidden. One comparison thus
    // covers both the wording and whether the row is shown.
    QString row(const QString& objectName) const {
        QQuickItem* found = item(objectName);
        return found && found->isVisible() ? found->property("title").toString() : QString();
    }
    // Types into the open text question, which has the focus at once,
    // replacing what the field held.
    void typeInPrompt(const QString& text) {
        ASSERT_TRUE(waitFor([&] { return shown("adminPromptOk"); }));
        QQuickItem* input = item("adminPromptFieldInput");
        ASSERT_NE(input, nullptr);
        // Key events are sent to the window and reach whatever has the focus, so typing earlier
        // would lose characters.
        ASSERT_TRUE(waitFor([&] { return input->hasActiveFocus(); }));
        // Select all and delete: the name question opens with the current name, and without this
        // the new text would be added to it.
        QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        // One key per character; those without a key of their own come as text.
        for (const QChar c : text) {
            // Qt's key codes for ASCII letters are those of the capitals: 'a' becomes 0x41, which
            // is Key_A. 'á' is 0xE1, beyond the limit, and goes as Key_unknown. What is inserted,
            // including its case, comes from the text sent with the event.
            const Qt::Key key =
                c.unicode() < 0x7F ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Press, view.get(), key, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, view.get(), key, QString(c), Qt::NoModifier);
        }
        settle();
    }
    void answerTextPrompt(const QString& text) {
        typeInPrompt(text);
        click("adminPromptOk");
    }
    // The session keeps its own keys in the same store.
    bool noBiometricCredentials() const {
        return !store->values.contains(SecureKeys::biometricLoginEmail) &&
               !store->values.contains(SecureKeys::biometricLoginPassword);
    }
    QString promptText(const char* key) { return page->prompt().value(key).toString(); }
    QString suffix(const QString& locale) const { return locale == "hu" ? "_hu.png" : ".png"; }

    // Declared before the client, so it is destroyed after it even when TearDown did not get that
    // far.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<AppRoot> app;
    std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
    // Owned by the client's container, as is the scripted device below.
    ProfileImagePicker* picker = nullptr;
    // Null when the round runs with Biometrics::platform.
    FakeBiometricAuthenticator* device = nullptr;
    // The page start() pushed. It is not updated when a test closes that page and pushes another
    // one.
    SettingsProfileScreenModel* page = nullptr;
    // Records the results of that same page; awaitAction() reads them and takes them out.
    std::unique_ptr<QSignalSpy> finished;
};

}  // namespace

TEST_F(ProfileScreenTest, RowsInBothLanguagesAndRemoveOnlyWithAPicture) {
    struct Case {
        QString locale;
        bool photo;
        QStringList rows;  // photo, remove, name, password
        QString biometric;
    };
    const QList<Case> cases{
        {"en",
         false,
         {"Change photo", "", "Change display name", "Change password"},
         "Biometric sign-in"},
        {"en",
         true,
         {"Change photo", "Remove avatar", "Change display name", "Change password"},
         "Biometric sign-in"},
        {"hu",
         false,
         {"Fotó módosítása", "", "Megjelenített név módosítása", "Jelszó módosítása"},
         "Biometrikus bejelentkezés"},
        {"hu",
         true,
         {"Fotó módosítása", "Avatar eltávolítása", "Megjelenített név módosítása",
          "Jelszó módosítása"},
         "Biometrikus bejelentkezés"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.locale + (c.photo ? " with a picture" : " without")).toStdString());
        server->control("reset");
        // Set before start(), so the account already has its picture when Anna signs in.
        if (c.photo)
            server->control("set-user-avatar",
                            {{"userId", demo::kAdminId}, {"avatarUrl", "/api/media/files/old"}});
        start(c.locale);
        EXPECT_EQ(page->texts().toMap().value("title").toString(),
                  c.locale == "hu" ? "Profil" : "Profile");
        EXPECT_EQ(textOf("profileName"), "Anna");
        EXPECT_EQ(textOf("profileEmail"), "anna@quillo.test");
        // Compared as one list; the empty string in the cases without a picture stands for the
        // hidden remove row.
        EXPECT_EQ(QStringList({row("profilePhotoRow"), row("profileRemovePhotoRow"),
                               row("profileNameRow"), row("profilePasswordRow")}),
                  c.rows);
        EXPECT_FALSE(shown("settingsTileChevron"));  // actions in place, not pages
        EXPECT_EQ(row("profileBiometricRow"), c.biometric);
        EXPECT_FALSE(item("profileBiometricRow")->property("checked").toBool());
        EXPECT_TRUE(shown("profileCameraButton"));
        EXPECT_FALSE(shown("profileCameraSpinner"));
        grab("profile_page" + QString(c.photo ? "_old_photo" : "") + suffix(c.locale));
    }
}

TEST_F(ProfileScreenTest, ANewPhotoIsFramedUploadedAndShownEverywhereAtOnce) {
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        server->control("reset");
        start(locale);
        // Another member's client, to see the photo arrive there too.
        QTemporaryDir benceDir;
        ChatClient other(benceDir.path(), server->baseUrl());
        ASSERT_TRUE(other.signIn(QString::fromLatin1(demo::kBenceEmail)));
        auto& people = other.container.read(usersProvider);
        // Bence's list must be loaded before the upload. Otherwise his first load could already
        // contain the new picture and would prove nothing about a change reaching him.
        ASSERT_TRUE(waitFor([&] { return people.state().hasValue(); }));
        EXPECT_FALSE(shown("profileRemovePhotoRow"));

        picker->next = picture("photo.png");
        click("profileCameraButton");
        AvatarCropScreenModel* crop = cropPage();
        ASSERT_NE(crop, nullptr);
        ASSERT_TRUE(waitFor([&] { return shown("cropDone") && stackIdle(); }));
        // Calls the model directly instead of clicking "Done", because the path of the framed file
        // is needed below to check that it was deleted.
        const QString framed = crop->done();
        ASSERT_FALSE(framed.isEmpty());
        ASSERT_EQ(awaitAction("avatar"), true);
        const QString url = me().avatarUrl.value_or(QString());
        EXPECT_TRUE(url.startsWith("/api/media/files/")) << url.toStdString();
        EXPECT_EQ(lastPatch(), QJsonObject({{"avatarUrl", url}}));
        EXPECT_EQ(toast().text(), locale == "hu" ? "Profilkép frissítve" : "Profile photo updated");
        EXPECT_EQ(navigator().top().page.kind, "SettingsProfileScreen");
        // The framed file was only the way there.
        EXPECT_FALSE(QFileInfo::exists(framed));
        // Shown here at once, the remove row with it, and on Bence's side.
        EXPECT_TRUE(waitFor([&] { return shown("profileRemovePhotoRow"); }));
        EXPECT_TRUE(waitFor(
            [&] { return item("profileAvatar")->property("showsServerPicture").toBool(); }));
        EXPECT_TRUE(waitFor([&] {
            const auto anna = people.userById(demo::kAdminId);
            return anna && anna->avatarUrl == url;
        }));
        // Hidden so that the message does not cover part of the saved picture.
        toast().hide();
        grab("profile_page_photo" + suffix(locale));
    }
}

TEST_F(ProfileScreenTest, WhileAPhotoUploadsOnlyThePhotoActionsRest) {
    start();
    // The delay has to outlast the whole name change below, typing included, because the page is
    // still expected to be busy after it.
    server->control("delay-next", {{"path", "/api/media/upload"}, {"ms", 4000}});
    pickAndFrame("slow.png");
    ASSERT_TRUE(waitFor([&] { return page->busy() && stackIdle(); }));
    EXPECT_TRUE(shown("profileCameraSpinner"));
    EXPECT_FALSE(item("profilePhotoRow")->property("tappable").toBool());
    // The biometric switch waits for the upload too, unlike the name row, which is used further
    // down.
    EXPECT_FALSE(item("profileBiometricRow")->property("interactive").toBool());
    grab("profile_page_uploading.png");
    // Another tap on the camera starts nothing; the name still changes.
    click("profileCameraButton");
    // The one call is from pickAndFrame(); the second tap added none.
    EXPECT_EQ(picker->asked, 1);
    click("profileNameRow");
    answerTextPrompt("Anna K");
    EXPECT_EQ(awaitAction("name"), true);
    EXPECT_EQ(me().displayName, "Anna K");
    // Busy follows the photo alone: the finished name change must not clear it.
    EXPECT_TRUE(page->busy());
    EXPECT_EQ(awaitAction("avatar"), true);
    EXPECT_FALSE(page->busy());
    EXPECT_FALSE(shown("profileCameraSpinner"));
}

TEST_F(ProfileScreenTest, AFailedUploadOrSaveKeepsTheOldPhotoAndSaysWhy) {
    struct Case {
        const char* what;
        QJsonObject fault;
        QString toast;
        // How many profile patches may be sent: a refused upload stops before the save, so 0; a
        // refused save is itself the one request.
        int patches;
    };
    const QList<Case> cases{
        {"upload refused",
         {{"path", "/api/media/upload"},
          {"status", 413},
          {"body", QJsonObject{{"error", "Upload too large"}}}},
         "Upload too large",
         0},
        {"save refused",
         {{"path", "/api/users/me/profile"},
          {"status", 400},
          {"body", QJsonObject{{"error", "Not today"}}}},
         "Not today",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server->control("reset");
        server->control("set-user-avatar",
                        {{"userId", demo::kAdminId}, {"avatarUrl", "/api/media/files/old"}});
        start();
        // Armed once the page is up, so only the photo flow can run into it.
        server->control("fail-next", c.fault);
        pickAndFrame("refused.png");
        EXPECT_EQ(awaitAction("avatar"), false);
        EXPECT_EQ(toast().text(), c.toast);
        EXPECT_EQ(toast().kind(), AppToast::Error);
        EXPECT_EQ(profilePatches(), c.patches);
        // The session must still hold the old address, in the save case too, where the new file
        // had already been uploaded.
        EXPECT_EQ(me().avatarUrl, QString("/api/media/files/old"));
        EXPECT_FALSE(page->busy());
        EXPECT_TRUE(shown("profileRemovePhotoRow"));
    }
}

TEST_F(ProfileScreenTest, NoPictureOrNoFramingSendsNothing) {
    start();
    // The first way out: the picker is cancelled and the flow ends without a crop page.
    picker->next = std::nullopt;
    click("profilePhotoRow");
    EXPECT_EQ(awaitAction("avatar"), false);
    EXPECT_EQ(picker->asked, 1);

    // The second way out: a picture is chosen but the crop page is left by its back button. The
    // first "avatar" result was taken out by awaitAction(), so the wait below needs a new one.
    picker->next = picture("left.png");
    click("profilePhotoRow");
    ASSERT_NE(cropPage(), nullptr);
    ASSERT_TRUE(waitFor([&] { return shown("cropBack") && stackIdle(); }));
    click("cropBack");
    EXPECT_EQ(awaitAction("avatar"), false);
    EXPECT_EQ(requestCount(*server, "POST", "/api/media/upload"), 0);
    EXPECT_EQ(profilePatches(), 0);
    EXPECT_FALSE(page->busy());
}

TEST_F(ProfileScreenTest, RemovingThePhotoAsksFirst) {
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        const bool hu = locale == "hu";
        // The reset has to clear the server's request log too: the first round sends a patch, and
        // the second again expects none before the question is confirmed.
        server->control("reset");
        server->control("set-user-avatar",
                        {{"userId", demo::kAdminId}, {"avatarUrl", "/api/media/files/old"}});
        start(locale);
        click("profileRemovePhotoRow");
        ASSERT_TRUE(waitFor([&] { return visibleItem("choiceDialogTitle") != nullptr; }));
        EXPECT_EQ(dialogText("choiceDialogTitle"), hu ? "Avatar eltávolítása?" : "Remove avatar?");
        EXPECT_EQ(dialogText("choiceDialogBody"), hu ? "A profilképed eltávolításra kerül."
                                                     : "Your profile photo will be removed.");
        EXPECT_EQ(dialogText("choice_cancel"), hu ? "Mégse" : "Cancel");
        EXPECT_EQ(dialogText("choice_ok"), hu ? "Törlés" : "Delete");
        grab("profile_remove_dialog" + suffix(locale));
        clickDialog("choice_cancel");
        EXPECT_EQ(awaitAction("removeAvatar"), false);
        EXPECT_EQ(profilePatches(), 0);
        EXPECT_TRUE(me().avatarUrl.has_value());

        click("profileRemovePhotoRow");
        clickDialog("choice_ok");
        EXPECT_EQ(awaitAction("removeAvatar"), true);
        // Removal is sent as an empty string, not as null or a missing field; afterwards the
        // session's user has no address at all.
        EXPECT_EQ(lastPatch(), QJsonObject({{"avatarUrl", ""}}));
        EXPECT_FALSE(me().avatarUrl.has_value());
        EXPECT_TRUE(waitFor([&] { return !shown("profileRemovePhotoRow"); }));
        EXPECT_FALSE(toast().isVisible());  // no news for what the page shows
    }
}

TEST_F(ProfileScreenTest, TheNameIsSentOnlyWhenItReallyChanged) {
    start();
    click("profileNameRow");
    ASSERT_TRUE(waitFor([&] { return shown("adminPromptOk"); }));
    EXPECT_EQ(textOf("adminPromptTitle"), "Display name");
    EXPECT_EQ(item("adminPromptField")->property("label").toString(), "Your name");
    EXPECT_EQ(item("adminPromptField")->property("text").toString(), "Anna");
    EXPECT_EQ(textOf("adminPromptOk"), "Save");
    grab("profile_name_dialog.png");
    click("adminPromptCancel");
    EXPECT_EQ(awaitAction("name"), false);

    // The same name, the same name once trimmed, and nothing once trimmed. In each case the flow
    // ends with false and no request leaves.
    for (const QString unchanged : {"Anna", "  Anna  ", "   "}) {
        SCOPED_TRACE(unchanged.toStdString());
        click("profileNameRow");
        answerTextPrompt(unchanged);
        EXPECT_EQ(awaitAction("name"), false);
    }
    EXPECT_EQ(profilePatches(), 0);

    click("profileNameRow");
    answerTextPrompt("  Anna Kovács ");
    EXPECT_EQ(awaitAction("name"), true);
    // Only the outer spaces go: "  Anna Kovács " is sent as "Anna Kovács", with the space inside
    // kept.
    EXPECT_EQ(lastPatch(), QJsonObject({{"displayName", "Anna Kovács"}}));
    EXPECT_EQ(me().displayName, "Anna Kovács");
    EXPECT_TRUE(waitFor([&] { return textOf("profileName") == "Anna Kovács"; }));
    EXPECT_FALSE(toast().isVisible());
}

TEST_F(ProfileScreenTest, ThePasswordGoesAsTypedAndTheServerJudgesIt) {
    start("hu");
    click("profilePasswordRow");
    ASSERT_TRUE(waitFor([&] { return shown("adminPromptOk"); }));
    EXPECT_EQ(textOf("adminPromptTitle"), "Új jelszó");
    EXPECT_EQ(item("adminPromptField")->property("label").toString(), "Legalább 8 karakter");
    // One character is enough to see the masking, and it is short enough for the server to refuse.
    typeInPrompt("x");
    EXPECT_EQ(item("adminPromptFieldInput")->property("displayText").toString(), "•");
    grab("profile_password_dialog_hu.png");
    click("adminPromptOk");
    EXPECT_EQ(awaitAction("password"), false);
    // The single character really was sent, so the page does not check the length itself.
    EXPECT_EQ(lastPatch(), QJsonObject({{"password", "x"}}));
    // In English although the page is Hungarian: the server's own message is shown as it came. The
    // success message further down is the app's and is translated.
    EXPECT_EQ(toast().text(), "Password must be at least 8 characters");
    EXPECT_EQ(toast().kind(), AppToast::Error);
    grab("profile_password_refused_hu.png");

    // Spaces are part of a password: nothing is trimmed.
    click("profilePasswordRow");
    answerTextPrompt(" új jelszó 1 ");
    EXPECT_EQ(awaitAction("password"), true);
    EXPECT_EQ(lastPatch(), QJsonObject({{"password", " új jelszó 1 "}}));
    EXPECT_EQ(toast().text(), "Jelszó megváltoztatva");
    // Signing in afresh proves that the spaces reached the server too; the old password no longer
    // works.
    EXPECT_EQ(server->signIn(demo::kAdminEmail, " új jelszó 1 ").status, 200);
    EXPECT_EQ(server->signIn(demo::kAdminEmail).status, 401);
    EXPECT_TRUE(noBiometricCredentials());  // biometric sign-in is off
}

TEST_F(ProfileScreenTest, WithoutBiometricsOnThisDeviceTheCardIsAbsent) {
    start("en", Biometrics::platform);
    // Waiting for the answer matters here: before it arrives, a missing card could just mean that
    // the device had not been asked yet.
    EXPECT_EQ(awaitAction("biometricState"), false);
    EXPECT_FALSE(shown("profileBiometricCard"));
    EXPECT_TRUE(shown("profilePasswordRow"));
    grab("profile_page_linux.png");
}

TEST_F(ProfileScreenTest, SwitchingBiometricSignInOnAsksTheDeviceThenThePasswordOnce) {
    start();
    click("profileBiometricRow");
    ASSERT_TRUE(waitFor([&] { return shown("adminPromptOk"); }));
    // Already one prompt while the password question is only opening, which fixes the order: first
    // the device, then the password.
    EXPECT_EQ(device->prompts, 1);
    EXPECT_EQ(device->lastReason, "Confirm your identity to enable biometric sign-in");
    EXPECT_EQ(textOf("adminPromptTitle"), "One-time password");
    EXPECT_EQ(textOf("adminPromptBody"),
              "Enter your Quillo password once so the app can sign you in after you sign out. It "
              "stays encrypted on this device.");
    EXPECT_EQ(textOf("adminPromptOk"), "Enable");
    grab("profile_biometric_password.png");
    answerTextPrompt("quillo-demo");
    EXPECT_EQ(awaitAction("biometric"), true);
    EXPECT_EQ(store->values.value(SecureKeys::biometricLoginEmail), "anna@quillo.test");
    EXPECT_EQ(store->values.value(SecureKeys::biometricLoginPassword), "quillo-demo");
    // The fallback is the opposite of what is expected, so a setting that was never written fails
    // the check. The check after switching off uses true for the same reason.
    EXPECT_TRUE(Prefs::instance().boolean(BiometricLoginService::kEnabledPref, false));
    EXPECT_EQ(toast().text(), "Biometric sign-in enabled");
    EXPECT_TRUE(item("profileBiometricRow")->property("checked").toBool());

    // Off without a question.
    click("profileBiometricRow");
    EXPECT_EQ(awaitAction("biometric"), true);
    // Still the one prompt from switching on.
    EXPECT_EQ(device->prompts, 1);
    EXPECT_TRUE(noBiometricCredentials());
    EXPECT_FALSE(Prefs::instance().boolean(BiometricLoginService::kEnabledPref, true));
    EXPECT_FALSE(item("profileBiometricRow")->property("checked").toBool());
}

TEST_F(ProfileScreenTest, ARefusedCheckOrNoPasswordLeavesBiometricSignInOff) {
    struct Case {
        const char* what;
        bool passes;
        // An empty QString is a confirmed question with nothing typed, which is different from no
        // value at all.
        std::optional<QString> password;  // nothing: the question is cancelled
    };
    const QList<Case> cases{{"refused check", false, std::nullopt},
                            {"cancelled question", true, std::nullopt},
                            {"empty password", true, QString()}};
    // One start for all the cases, so each must leave the switch off: the next click would
    // otherwise turn it off instead of on.
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device->passes = c.passes;
        click("profileBiometricRow");
        // After a refused check the password question never opens, so there is nothing to answer.
        if (c.passes) {
            ASSERT_TRUE(waitFor([&] { return shown("adminPromptOk"); }));
            if (c.password)
                answerTextPrompt(*c.password);
            else
                click("adminPromptCancel");
        }
        EXPECT_EQ(awaitAction("biometric"), false);
        EXPECT_TRUE(noBiometricCredentials());
        EXPECT_FALSE(item("profileBiometricRow")->property("checked").toBool());
    }
}

TEST_F(ProfileScreenTest, ASwitchedOnDeviceShowsTheSwitchOnAndGetsTheNewPassword) {
    start("en", Biometrics::fake, true);
    // The switch follows the stored setting after the first frame.
    ASSERT_TRUE(waitFor([&] { return page->biometricEnabled(); }));
    EXPECT_TRUE(item("profileBiometricRow")->property("checked").toBool());

    click("profilePasswordRow");
    answerTextPrompt("a-longer-secret");
    EXPECT_EQ(awaitAction("password"), true);
    // The stored copy follows the change, as biometric sign-in would otherwise keep using a
    // password the server no longer accepts. The device is not asked for this.
    EXPECT_EQ(store->values.value(SecureKeys::biometricLoginPassword), "a-longer-secret");
    EXPECT_EQ(store->values.value(SecureKeys::biometricLoginEmail), "anna@quillo.test");
    EXPECT_EQ(device->prompts, 0);

    // A refused password changes nothing stored.
    click("profilePasswordRow");
    // Five characters, below the server's minimum of eight.
    answerTextPrompt("short");
    EXPECT_EQ(awaitAction("password"), false);
    EXPECT_EQ(store->values.value(SecureKeys::biometricLoginPassword), "a-longer-secret");
}

TEST_F(ProfileScreenTest, AnAnswerAfterThePageClosedStillReachesTheAccountButShowsNoToast) {
    start("en", Biometrics::fake, true);
    ASSERT_TRUE(waitFor([&] { return page->biometricEnabled(); }));
    // Holds the answer back long enough to close the page while the request is still under way.
    server->control("delay-next", {{"path", "/api/users/me/profile"}, {"ms", 1500}});
    click("profileNameRow");
    answerTextPrompt("Anna Away");
    // The page is closed only once the server has the request, so it is the answer that comes too
    // late and not the question that is never sent.
    ASSERT_TRUE(waitFor([&] { return profilePatches() == 1; }));
    navigator().popAppRoute();
    ASSERT_TRUE(waitFor([&] { return me().displayName == "Anna Away"; }));

    // The success toast would follow the stored password at once.
    navigator().pushRoute(QStringLiteral("settings/profile"));
    ASSERT_TRUE(waitFor([&] { return shown("profilePasswordRow") && stackIdle(); }));
    // Armed again, because the first delay was used up by the name change.
    server->control("delay-next", {{"path", "/api/users/me/profile"}, {"ms", 1500}});
    click("profilePasswordRow");
    answerTextPrompt("changed-while-away");
    ASSERT_TRUE(waitFor([&] { return profilePatches() == 2; }));
    navigator().popAppRoute();
    ASSERT_TRUE(waitFor([&] {
        return store->values.value(SecureKeys::biometricLoginPassword) == "changed-while-away";
    }));
    EXPECT_FALSE(toast().isVisible());
}
