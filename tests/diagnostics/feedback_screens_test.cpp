// The feedback list, new ticket and ticket pages in the app's page stack
// against the dev server, checked by what they show and what reached the
// server.

#include "screens/diagnostics/feedback_new_screen.h"

#include "chat_client_fixture.h"
#include "core/diagnostics/feedback_tickets.h"
#include "core/media/media_cache.h"
#include "core/people/users_notifier.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "core/updates/app_version.h"
#include "dev_server_view_fixture.h"
#include "root/app_root.h"
#include "services/media/media_dialogs.h"
#include "widgets/media/media_image_provider.h"

#include <QImage>
#include <QJsonArray>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

// The file dialog, answered as the test says.
class PickedAttachment : public MediaDialogs {
public:
    QCoro::Task<std::optional<QString>> saveFile(QString, QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> chooseFolder(QString) override { co_return std::nullopt; }
    // The fake answers without waiting for the user. It notes which extensions the caller offered
    // and returns whatever the test last put in `next`, which is not used up: a later call gets
    // the same path, and an unset `next` means that nothing was picked.
    QCoro::Task<std::optional<QString>> openFile(QString, QStringList extensions) override {
        asked = extensions;
        std::optional<QString> out = next;
        co_return out;
    }
    std::optional<QString> next;
    QStringList asked;
};

// Tickets are seeded straight on the dev server with createAs, which needs no client. After that,
// start() has to run before openPage, setLocale, tickets or `dialogs`, because all of these reach
// into the client it builds.
class FeedbackScreens : public DevServerViewTest {
protected:
    // The order follows who points at whom. The view goes first, since its image provider holds a
    // raw pointer to the client's ApiClient, then the app root, which was built on the client's
    // container, and the client itself after both.
    void TearDown() override {
        closeView();
        app.reset();
        client.reset();
        ViewTest::TearDown();
    }
    void start(const char* email, const QString& locale = "en") {
        client = std::make_unique<ChatClient>(dir.path() + "/" + email, server->baseUrl());
        // The fake goes in before the app root is built on the container. The container owns it;
        // `dialogs` is only a way for the test to reach it, and the cast holds because the object
        // was created as a PickedAttachment right here.
        dialogs = &static_cast<PickedAttachment&>(client->container.overrideWith(
            mediaDialogsProvider,
            std::unique_ptr<MediaDialogs>(std::make_unique<PickedAttachment>())));
        app = std::make_unique<AppRoot>(client->container);
        AppRoot::setInstance(app.get());
        ASSERT_TRUE(client->signIn(QString::fromLatin1(email)));
        // Pages open on a list that has already loaded, so a test does not have to tell a loading
        // page from an empty one.
        ASSERT_TRUE(waitFor([&] { return tickets().state().hasValue(); }));
        MediaCache::instance().setApiClient(&client->api());
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        ApiClient* api = &client->api();
        // The engine takes ownership of the provider, which must be registered before a page asks
        // for its first picture.
        view->engine()->addImageProvider(
            QLatin1String(MediaImageProvider::kId),
            new MediaImageProvider(MediaCache::instance(), [api] { return api; }));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        // The language is chosen before the stack is shown, so the first texts drawn are already
        // in it.
        client->container.read(appLocalizationsProvider).setLocale(locale);
        showPageStack(navigator());
    }
    void setLocale(const QString& locale) {
        client->container.read(appLocalizationsProvider).setLocale(locale);
        settle(100);
    }
    AppNavigator& navigator() { return client->container.read(appNavigatorProvider); }
    // Pushes a page and waits until its transition is over (a moving stack takes no taps).
    void openPage(const AppPage& page) {
        navigator().push(page);
        stackStill();
    }
    void stackStill() { pageStackStill(); }
    FeedbackTicketsNotifier& tickets() { return client->container.read(feedbackTicketsProvider); }
    QString tokenOf(const char* email) {
        return server->signIn(email).object().value("accessToken").toString();
    }
    // Goes to the server over HTTP with a token of its own and bypasses the client under test. If
    // the answer holds no ticket, the id comes back as an empty string.
    QString createAs(const char* email, const QJsonObject& body) {
        const auto made = server->request("POST", "/api/feedback", body, tokenOf(email));
        return made.object().value("ticket").toObject().value("id").toString();
    }
    // Reads the dev server's own store and not the client's list, so a check on it proves what was
    // really saved.
    QJsonArray serverTickets() { return server->control("feedback").value("tickets").toArray(); }
    // Sets the text property directly instead of sending keys; the short settle lets whatever
    // depends on the text catch up.
    void typeDetails(const QString& text) {
        item("feedbackDetails")->setProperty("text", text);
        settle(20);
    }
    // Writes a real 64 by 48 picture, so that there is something to decode for the preview. The
    // format is named explicitly and does not depend on the suffix of `name`.
    QString picture(const QString& name) {
        const QString path = files.path() + "/" + name;
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(0x3F, 0x8E, 0xE0));
        image.save(path, "PNG");
        return path;
    }

    QTemporaryDir dir;
    QTemporaryDir files;
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<AppRoot> app;
    PickedAttachment* dialogs = nullptr;
};

}  // namespace

TEST(FeedbackNewScreenRules, OnlyPicturesHaveAPreview) {
    // The upper-case suffix shows that case does not matter, and "/tmp/jpg" that the letters alone
    // are not enough without a dot before them.
    const std::pair<const char*, bool> cases[] = {
        {"/tmp/a.jpg", true},  {"/tmp/A.JPG", true},  {"/tmp/b.webp", true}, {"/tmp/c.gif", true},
        {"/tmp/d.mkv", false}, {"/tmp/e.mp4", false}, {"/tmp/jpg", false},
    };
    for (const auto& [path, image] : cases)
        EXPECT_EQ(FeedbackNewScreenModel::isImagePath(path), image) << path;
}

TEST_F(FeedbackScreens, TheListKeepsResolvedTicketsFoldedUntilTheirHeaderIsTapped) {
    const QString open =
        createAs(demo::kBenceEmail, {{"kind", "bug"}, {"body", "Photos upload twice"}});
    createAs(demo::kBenceEmail, {{"kind", "feature"}, {"body", "A dark theme for the night"}});
    const QString fixed =
        createAs(demo::kCsillaEmail, {{"kind", "bug"}, {"body", "The map is blank"}});
    // The status is checked at once because the rest of the test rests on one of the three tickets
    // being resolved.
    ASSERT_EQ(
        server
            ->request("PATCH", "/api/feedback/" + fixed + "/resolve",
                      QJsonObject{{"buildVersion", "v2.5.1-261201"}}, tokenOf(demo::kAdminEmail))
            .status,
        200);
    start(demo::kAdminEmail);
    ASSERT_TRUE(waitFor([&] { return tickets().state().value->size() == 3; }));
    openPage(AppPage{"FeedbackScreen", {}});
    ASSERT_TRUE(waitFor([&] { return shown("feedbackTile_" + open); }));
    EXPECT_EQ(textOf("feedbackResolvedLabel"), "Resolved (1)");
    // The header counts the resolved ticket while its tile is still hidden, so the count cannot
    // come from the tiles on show.
    EXPECT_FALSE(shown("feedbackTile_" + fixed));
    grab("feedback_list_collapsed_en.png");

    click("feedbackResolvedHeader");
    ASSERT_TRUE(waitFor([&] { return shown("feedbackTile_" + fixed); }));
    settle(100);
    grab("feedback_list_open_en.png");
    // The page stays open during the switch: the label has to follow the language without being
    // reopened.
    setLocale("hu");
    EXPECT_EQ(textOf("feedbackResolvedLabel"), "Megoldva (1)");
    grab("feedback_list_open_hu.png");
}

TEST_F(FeedbackScreens, ANewTicketUploadsItsPictureThenCreatesOnceWithIt) {
    start(demo::kBenceEmail);
    openPage(AppPage{"FeedbackNewScreen", {}});
    ASSERT_TRUE(waitFor([&] { return shown("feedbackSubmit"); }));
    // Spaces alone are not an empty string, yet they must not count as details.
    typeDetails("   ");
    EXPECT_FALSE(item("feedbackSubmit")->isEnabled());

    // `next` has to be set before the click, because the fake reads it as soon as the page asks
    // for a file.
    dialogs->next = picture("SCREEN.PNG");
    click("feedbackAttach");
    ASSERT_TRUE(waitFor([&] { return shown("feedbackPreview"); }));
    EXPECT_EQ(dialogs->asked, FeedbackNewScreenModel::attachmentExtensions());
    EXPECT_EQ(textOf("feedbackAttachName"), "SCREEN.PNG");
    typeDetails("The send button jumps\nwhen I type fast");
    click("feedbackKind_feature");
    settle(50);
    grab("feedback_new_preview_en.png");
    setLocale("hu");
    grab("feedback_new_preview_hu.png");

    // A failed upload creates nothing and keeps the text and the file.
    server->control("fail-next", {{"path", "/api/media/upload"}, {"status", 400}});
    click("feedbackSubmit");
    // Submit being enabled again marks the end of the failed attempt; the toast, the store and the
    // kept input are read after that.
    ASSERT_TRUE(waitFor([&] { return item("feedbackSubmit")->isEnabled(); }, 20000));
    // The language is still Hungarian from the screenshot above, which is why this toast and the
    // one at the end are compared in Hungarian.
    EXPECT_EQ(client->container.read(appToastProvider).text(), "Nem siker\u00FClt menteni");
    EXPECT_TRUE(serverTickets().isEmpty());
    EXPECT_EQ(textOf("feedbackAttachName"), "SCREEN.PNG");
    EXPECT_EQ(item("feedbackDetails")->property("text").toString(),
              "The send button jumps\nwhen I type fast");

    // Two quick presses make one ticket, which carries the upload.
    auto* model = qobject_cast<FeedbackNewScreenModel*>(
        item("feedbackNewScreen")->property("model").value<QObject*>());
    ASSERT_TRUE(model);
    // Calling the model directly tests the guard in submit() itself, whatever the button does. The
    // second call comes before the event loop has run again, so the first is still under way.
    model->submit();
    model->submit();
    ASSERT_TRUE(waitFor([&] { return !shown("feedbackNewScreen"); }, 20000));
    const QJsonArray stored = serverTickets();
    ASSERT_EQ(stored.size(), 1);
    const QJsonObject ticket = stored[0].toObject();
    EXPECT_EQ(ticket.value("kind"), "feature");
    EXPECT_EQ(ticket.value("body"), "The send button jumps\nwhen I type fast");
    EXPECT_EQ(ticket.value("media").toObject().value("name"), "SCREEN.PNG");
    EXPECT_TRUE(ticket.value("media").toObject().value("url").toString().startsWith("/"));
    EXPECT_EQ(client->container.read(appToastProvider).text(), "Jegy bek\u00FCldve");
}

TEST_F(FeedbackScreens, TheFounderResolvesWithTheNextReleaseLabelReopensAndDeletes) {
    const QString id = createAs(demo::kBenceEmail, {{"kind", "bug"}, {"body", "Stickers vanish"}});
    start(demo::kAdminEmail);
    openPage(AppPage{"FeedbackDetailScreen", {{"ticketId", id}}});
    ASSERT_TRUE(waitFor([&] { return shown("feedbackResolve"); }));
    EXPECT_EQ(textOf("feedbackDetailHeading"), "Stickers vanish");
    // The expected label comes from the same function the page is measured against, not from a
    // fixed version, so a new release does not break the test.
    const QString label = nextReleaseVersionLabel();
    EXPECT_EQ(item("feedbackResolve")->property("text").toString(),
              QString("Mark resolved (%1)").arg(label));
    grab("feedback_detail_founder_en.png");
    setLocale("hu");
    grab("feedback_detail_founder_hu.png");
    // The texts compared further down are English.
    setLocale("en");

    click("feedbackResolve");
    ASSERT_TRUE(waitFor([&] { return shown("feedbackResolveConfirm"); }));
    click("feedbackResolveConfirm");
    // Resolving closes the page, so it is pushed again below. Reopening leaves it in place and
    // only swaps the buttons, which is why the wait after that click looks for Resolve.
    ASSERT_TRUE(waitFor([&] { return !shown("feedbackDetailScreen"); }));
    EXPECT_EQ(serverTickets()[0].toObject().value("resolvedBuildVersion"), label);

    openPage(AppPage{"FeedbackDetailScreen", {{"ticketId", id}}});
    ASSERT_TRUE(waitFor([&] { return shown("feedbackReopen"); }));
    EXPECT_TRUE(textOf("feedbackDetailResolved").startsWith("Resolved in version: "));
    click("feedbackReopen");
    ASSERT_TRUE(waitFor([&] { return shown("feedbackResolve"); }));
    EXPECT_EQ(serverTickets()[0].toObject().value("status"), "open");

    click("feedbackDelete");
    ASSERT_TRUE(waitFor([&] { return shown("feedbackDeleteConfirm"); }));
    click("feedbackDeleteConfirm");
    ASSERT_TRUE(waitFor([&] { return !shown("feedbackDetailScreen"); }));
    EXPECT_TRUE(serverTickets().isEmpty());
}

TEST_F(FeedbackScreens, OthersOnlyReadAndAForeignPictureGetsNoToken) {
    // The dev server's second origin plays the foreign host and records the requests it gets.
    const QString foreign = server->origin2Url().toString() + "/shots/cat.png";
    const QString id = createAs(
        demo::kCsillaEmail,
        {{"kind", "bug"},
         {"body", "Look at this"},
         {"media", QJsonObject{{"url", foreign}, {"mimeType", "image/png"}, {"name", "cat.png"}}}});
    start(demo::kBenceEmail);
    openPage(AppPage{"FeedbackDetailScreen", {{"ticketId", id}}});
    ASSERT_TRUE(waitFor([&] { return shown("feedbackDetailMedia"); }));
    bool reached = false;
    // The media item can be on show before its request arrives. Without this wait the loop below
    // could run over an empty list and pass without checking anything.
    ASSERT_TRUE(waitFor([&] {
        for (const auto& r : server->origin2Requests())
            if (r.toObject().value("path") == "/shots/cat.png") reached = true;
        return reached;
    }));
    for (const auto& r : server->origin2Requests()) {
        const QJsonObject o = r.toObject();
        // A token could travel in the header or in the address, so both are checked. isNull() is
        // false for a missing key: the record has to hold an explicit null where no header was
        // sent.
        EXPECT_TRUE(o.value("authorization").isNull());
        EXPECT_FALSE(o.value("url").toString().contains("token"))
            << o.value("url").toString().toStdString();
    }
    // Bence is neither the founder nor the author of this ticket, so none of the three actions is
    // offered.
    EXPECT_FALSE(shown("feedbackResolve"));
    EXPECT_FALSE(shown("feedbackReopen"));
    EXPECT_FALSE(shown("feedbackDelete"));
    settle(300);
    grab("feedback_detail_user_en.png");
    setLocale("hu");
    grab("feedback_detail_user_hu.png");

    navigator().pop();
    stackStill();
    // An id the server does not know has to end in the error text, here still in Hungarian.
    openPage(AppPage{"FeedbackDetailScreen", {{"ticketId", "fb-unknown"}}});
    ASSERT_TRUE(waitFor([&] { return shown("feedbackDetailError"); }));
    EXPECT_EQ(textOf("feedbackDetailError"), "Nem siker\u00FClt bet\u00F6lteni");
}
