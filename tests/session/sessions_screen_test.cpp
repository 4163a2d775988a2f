/*
 * Drives the sessions screen as a user would: the QML is shown in a view, items are found by
 * object name and clicked, and a signed-in client talks to the development server. Further devices
 * are made by signing the same account in directly at the server, and whether one was signed out
 * is judged by its token there as well as by the list. The tests wait for the model's loading
 * state or its actionFinished signal before they look at rows, toasts and error text. The last
 * tests check the last-seen text and the platform icons and colours without a server.
 */
#include "screens/session/sessions_screen.h"

#include "chat_client_fixture.h"
#include "core/shell/toasts.h"
#include "dev_server_view_fixture.h"

#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class SessionsScreenTest : public DevServerViewTest {
protected:
    void SetUp() override {
        // Must come first, as the client below needs the server's address.
        DevServerViewTest::SetUp();
        anna = std::make_unique<ChatClient>(dir.path(), server->baseUrl());
        ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    }
    void TearDown() override {
        // The view goes first because it shows a model built on the client's container; the client
        // is released only after that.
        closeView();
        model = nullptr;
        anna.reset();
        ViewTest::TearDown();
    }

    // Anna signs in on another device; its access token.
    QString otherDevice(const QString& platform, const QString& label) {
        // Goes straight to the server and past the client under test, so the account gains a
        // session the client knows nothing of until it loads the list.
        const auto r = server->request("POST", "/api/auth/login",
                                       QJsonObject{{"email", demo::kAdminEmail},
                                                   {"password", demo::kPassword},
                                                   {"platform", platform},
                                                   {"deviceLabel", label}});
        EXPECT_EQ(r.status, 200);
        return r.object().value("accessToken").toString();
    }
    bool tokenWorks(const QString& token) {
        // The answer is 200 only while the server still accepts the token, so this tells a real
        // sign-out from a row that merely left the list.
        return server->request("GET", "/api/auth/me", QJsonValue(QJsonValue::Null), token).status ==
               200;
    }

    void showScreen() {
        model = new SessionsScreenModel(anna->container);
        show("screens/session/SessionsScreen.qml", {{"model", QVariant::fromValue(model)}});
        view->resize(520, 640);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->loading(); }, 30000));
        settle(100);
    }
    // The first session with this label wins, so labels must differ within a test. An unknown
    // label gives null, which childNamed() accepts.
    QQuickItem* tileOf(const QString& label) {
        const auto& sessions = model->sessions()->sessions();
        for (const AuthSession& s : sessions)
            if (s.deviceLabel == label) return item("sessionTile_" + s.id);
        return nullptr;
    }
    // Searches depth first below one item. The tiles repeat the same object names, so a search
    // from the top couldn't tell one tile's button from another's.
    QQuickItem* childNamed(QQuickItem* parent, const char* name) {
        if (!parent) return nullptr;
        for (QQuickItem* child : parent->childItems()) {
            if (child->objectName() == QLatin1String(name)) return child;
            if (QQuickItem* found = childNamed(child, name)) return found;
        }
        return nullptr;
    }
    void confirm(const QString& dialogName) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                Q_UNUSED(dialogName);
                return shown("choice_confirm");
            },
            30000));
        // The spy is attached before the click so that it is already listening when the action
        // ends.
        QSignalSpy finished(model, &SessionsScreenModel::actionFinished);
        click("choice_confirm");
        ASSERT_TRUE(finished.wait(30000));
        settle(100);
    }
    AppToast& toast() { return anna->container.read(appToastProvider); }

    QTemporaryDir dir;
    std::unique_ptr<ChatClient> anna;
    SessionsScreenModel* model = nullptr;
};

}  // namespace

TEST_F(SessionsScreenTest, ListsDevicesAndSignsOutOneThenTheOthers) {
    const QString phone = otherDevice("android", "Anna's \"work\" phone");
    const QString laptop = otherDevice("macos", "MacBook");
    const QString tv = otherDevice("tizen", "Living room");
    showScreen();

    // The three devices above and the client's own session.
    ASSERT_EQ(model->sessions()->rowCount(), 4);
    EXPECT_EQ(item("signOutOthers")->property("text").toString(), "Sign out other devices (3)");
    EXPECT_TRUE(shown("signOutAll"));
    QQuickItem* here = nullptr;
    for (const AuthSession& s : model->sessions()->sessions())
        if (s.current) here = item("sessionTile_" + s.id);
    ASSERT_NE(here, nullptr);
    EXPECT_TRUE(childNamed(here, "sessionHere")->isVisible());
    EXPECT_TRUE(childNamed(here, "sessionSubtitle")
                    ->property("text")
                    .toString()
                    .startsWith("This device · Active now"));
    EXPECT_EQ(childNamed(tileOf("Living room"), "sessionSubtitle")->property("text").toString(),
              "Active now");
    grab("sessions_screen.png");

    // One device: the dialog quotes its label as it is.
    QQuickItem* signOut = childNamed(tileOf("Anna's \"work\" phone"), "sessionSignOut");
    ASSERT_NE(signOut, nullptr);
    // Aims at the middle of this tile's button, converted from the item's own coordinates to those
    // of the window.
    QTest::mouseClick(
        view.get(), Qt::LeftButton, {},
        signOut->mapToScene(QPointF(signOut->width() / 2, signOut->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("choiceDialogBody"); }));
    EXPECT_EQ(textOf("choiceDialogBody"), "Sign out \"Anna's \"work\" phone\" remotely?");
    grab("sessions_sign_out_device_dialog.png");
    confirm("signOutDeviceDialog");
    EXPECT_EQ(toast().text(), "Device signed out");
    EXPECT_EQ(model->sessions()->rowCount(), 3);
    // The phone's token is dead while the laptop's still works, so exactly the chosen device was
    // signed out.
    EXPECT_FALSE(tokenWorks(phone));
    EXPECT_TRUE(tokenWorks(laptop));

    click("signOutOthers");
    confirm("signOutOthersDialog");
    EXPECT_EQ(toast().text(), "Other devices signed out");
    EXPECT_EQ(model->sessions()->rowCount(), 1);
    EXPECT_FALSE(tokenWorks(laptop));
    EXPECT_FALSE(tokenWorks(tv));
    // With one session left there are no others to sign out, so this button goes while the one for
    // all devices stays.
    EXPECT_FALSE(item("signOutOthers")->isVisible());
    EXPECT_TRUE(item("signOutAll")->isVisible());
    EXPECT_TRUE(anna->session().state().isLoggedIn);
}

TEST_F(SessionsScreenTest, SigningOutEverywhereEndsThisSessionToo) {
    const QString phone = otherDevice("ios", "iPhone");
    showScreen();
    click("signOutAll");
    confirm("signOutAllDialog");
    // The client's own sign-out is waited for separately, as the end of the action needn't be the
    // moment the session state changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !anna->session().state().isLoggedIn; }, 10000));
    EXPECT_FALSE(tokenWorks(phone));
    EXPECT_EQ(requestCount(*server, "POST", "/api/auth/logout"), 0) << "a local sign-out only";
}

TEST_F(SessionsScreenTest, FailuresShowTheErrorAndKeepTheList) {
    otherDevice("linux", "Desktop");
    // Armed before the screen is shown, because the first load of the list is the one that has to
    // fail.
    server->control("fail-next", {{"path", "/api/auth/sessions"},
                                  {"method", "GET"},
                                  {"status", 500},
                                  {"body", QJsonObject{{"error", "Boom"}}}});
    showScreen();
    EXPECT_EQ(textOf("sessionsErrorText"), "Boom");
    EXPECT_TRUE(shown("sessionsRetry"));
    EXPECT_FALSE(shown("sessionsList"));
    click("sessionsRetry");
    // Both conditions are needed: right after the click loading may not have begun, and the old
    // error would still be there.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !model->loading() && model->errorText().isEmpty(); }, 30000));
    // The desktop and the client's own session.
    EXPECT_EQ(model->sessions()->rowCount(), 2);

    server->control("fail-next", {{"path", "/api/auth/sessions*"},
                                  {"method", "DELETE"},
                                  {"status", 500},
                                  {"body", QJsonObject{{"error", "Nope"}}}});
    settle(100);
    click("signOutOthers");
    confirm("signOutOthersDialog");
    EXPECT_EQ(toast().text(), "Nope");
    EXPECT_EQ(toast().kind(), AppToast::Error);
    // A refused sign-out must leave the rows as they were.
    EXPECT_EQ(model->sessions()->rowCount(), 2);

    // "Cancel" does nothing.
    click("signOutOthers");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("choice_cancel"); }, 30000));
    click("choice_cancel");
    settle(200);
    // The one DELETE is the failed attempt from before; the pause above gives a request wrongly
    // sent by "Cancel" time to be counted.
    EXPECT_EQ(requestCount(*server, "DELETE", "/api/auth/sessions"), 1);
}

TEST(SessionLastSeen, ByTimeElapsed) {
    // The zone and the current time are passed in, so the expected texts don't depend on the
    // machine.
    const QTimeZone zone("Europe/Budapest");
    const QDateTime now = QDateTime::fromString("2026-12-14T15:30:00Z", Qt::ISODate);
    // The rows sit at the edges between the forms. 119 s is still active and 120 s becomes
    // minutes; 3599 s rounds down to 59m; past the hour a clock time is shown, one hour ahead of
    // UTC in winter. One second short of seven days still gives 6d, and ten days give a date.
    struct Case {
        qint64 secondsAgo;
        const char* text;
    } cases[] = {
        {-300, "Active now"},  // a clock ahead of ours
        {90, "Active now"},    {119, "Active now"},
        {120, "2m ago"},       {59 * 60 + 59, "59m ago"},
        {61 * 60, "15:29"},  // 14:29 UTC in Budapest
        {3 * 86400, "3d ago"}, {6 * 86400 + 86399, "6d ago"},
        {10 * 86400, "Dec 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        // Taking away a negative age puts the last-seen time ahead of now: -300 means five minutes
        // in the future.
        EXPECT_EQ(sessionLastSeenText(now.addSecs(-c.secondsAgo), now, zone), c.text);
    }
}

TEST(SessionPlatform, IconsAndStableColours) {
    EXPECT_EQ(sessionPlatformIcon("windows"), "desktop_windows");
    EXPECT_EQ(sessionPlatformIcon("macos"), "laptop_mac");
    EXPECT_EQ(sessionPlatformIcon("linux"), "computer");
    EXPECT_EQ(sessionPlatformIcon("android"), "phone_android");
    EXPECT_EQ(sessionPlatformIcon("ios"), "phone_iphone");
    // A platform without an icon of its own and an empty one share the same fallback.
    EXPECT_EQ(sessionPlatformIcon("tizen"), "devices");
    EXPECT_EQ(sessionPlatformIcon(""), "devices");
    // Only asks that the same platform gives the same colour twice, and leaves the colour itself
    // open.
    EXPECT_EQ(sessionPlatformColor("android"), sessionPlatformColor("android"));
}
