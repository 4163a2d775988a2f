// The contact and group pages on screen, signed in against the dev server
// and pushed into the app's page stack: what each kind of page shows, and a
// dialog. With QUILLO_SCREENSHOT_DIR each state is written as a PNG (ctest
// also runs these in a real window under Xvfb as contacts_real_window).
#include "chat_client_fixture.h"
#include "core/chat/conversations_notifier.h"
#include "core/media/media_cache.h"
#include "core/people/users_notifier.h"
#include "core/shell/app_navigator.h"
#include "core/shell/app_theme.h"
#include "core/shell/localizations.h"
#include "root/app_root.h"
#include "screens/contacts/contact_info_screen.h"
#include "screens/contacts/group_info_screen.h"
#include "view_fixture.h"
#include "widgets/media/media_image_provider.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

class ContactViews : public ViewTest {
protected:
    static void SetUpTestSuite() {
        server = new DevServer;
        ASSERT_TRUE(server->start()) << server->startError().toStdString();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        server->control("reset");
        ViewTest::SetUp();
    }
    void TearDown() override {
        closeView();
        app.reset();
        client.reset();
        ViewTest::TearDown();
    }
    void start(const char* email, const QString& locale) {
        // A fresh folder each time: no session of the run before to restore.
        dir = std::make_unique<QTemporaryDir>();
        client = std::make_unique<ChatClient>(dir->path(), server->baseUrl());
        app = std::make_unique<AppRoot>(client->container);
        AppRoot::setInstance(app.get());
        ASSERT_TRUE(client->signIn(QString::fromLatin1(email)));
        auto& list = client->container.read(conversationsProvider);
        auto& users = client->container.read(usersProvider);
        ASSERT_TRUE(waitFor([&] { return list.state().hasValue() && users.state().hasValue(); }));
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        ApiClient* api = &client->api();
        view->engine()->addImageProvider(
            QLatin1String(MediaImageProvider::kId),
            new MediaImageProvider(MediaCache::instance(), [api] { return api; }));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setColor(Qt::white);
        view->resize(1120, 860);
        client->container.read(appLocalizationsProvider).setLocale(locale);
        showText(R"(
import QtQuick
import Quillo
AppPageStack {
    width: 1120; height: 860
    selfFramedKinds: ["HomeScreen"]
}
)",
                 {{"navigator", QVariant::fromValue(&navigator())}});
        view->resize(1120, 860);
        settle(300);
    }
    // Each run in a fresh process state: a new client, view and locale.
    void restart(const char* email, const QString& locale) {
        closeView();
        view.reset();
        app.reset();
        client.reset();
        server->control("reset");
        start(email, locale);
    }
    AppNavigator& navigator() { return client->container.read(appNavigatorProvider); }
    QString suffix(const QString& locale) { return locale == "hu" ? "_hu.png" : ".png"; }

    static inline DevServer* server = nullptr;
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
        click("infoAction_cancel");
        settle(200);
        EXPECT_FALSE(shown("infoDialogTitle"));
    }
}

TEST_F(ContactViews, TheAssistantsPageInBothLanguages) {
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        restart(demo::kAdminEmail, locale);
        const auto answer = server->request(
            "POST", "/api/conversations/direct", QJsonObject{{"userId", demo::kBotId}},
            server->signIn(demo::kAdminEmail).json["accessToken"].toString());
        const QString id = answer.json["conversation"]["id"].toString();
        ASSERT_FALSE(id.isEmpty());
        navigator().push(
            AppPage{"ContactInfoScreen", {{"userId", demo::kBotId}, {"conversationId", id}}});
        ASSERT_TRUE(waitFor([&] { return shown("botCard"); }));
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
    auto* track = aSwitch->findChild<QQuickItem*>("appSwitchTrack");
    if (!track) return {};
    const QPointF at = track->mapToScene(QPointF(fromLeft, track->height() / 2));
    const qreal dpr = frame.devicePixelRatio();
    return frame.pixelColor(int(at.x() * dpr), int(at.y() * dpr));
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6;
}

TEST_F(ContactViews, SwitchedOnTogglesWearTheThemesPrimaryColour) {
    restart(demo::kAdminEmail, "en");
    const auto answer =
        server->request("POST", "/api/conversations/direct", QJsonObject{{"userId", demo::kBotId}},
                        server->signIn(demo::kAdminEmail).json["accessToken"].toString());
    const QString id = answer.json["conversation"]["id"].toString();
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
    EXPECT_TRUE(waitFor([&] { return near(trackColour(routine, grab(), 10), primary); }))
        << trackColour(routine, grab(), 10).name().toStdString();
    EXPECT_FALSE(hide->property("checked").toBool());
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
            EXPECT_EQ(shown(QString("removeMember_") + demo::kBenceId), admin);
            EXPECT_FALSE(
                shown(QString("removeMember_") + (admin ? demo::kAdminId : demo::kBenceId)));
            EXPECT_FALSE(shown("removeGroupPhoto"));  // the group has no picture
            EXPECT_TRUE(shown("leaveGroupRow"));
            grab(QString("group_%1").arg(admin ? "admin" : "member") + suffix(locale));
        }
    }
}

}  // namespace
