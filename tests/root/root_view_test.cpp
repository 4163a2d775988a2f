// The whole shell as a user meets it: the root view over a real session
// talking to the dev server, loaded offscreen.

#include "await_task.h"
#include "core/base/prefs.h"
#include "core/db/local_db.h"
#include "core/emoji/emoji_all_packs.h"
#include "core/net/api_client.h"
#include "core/net/network_link.h"
#include "core/prefs/window_prefs.h"
#include "core/session/offline.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "core/shell/app_navigator.h"
#include "core/shell/offline_banner.h"
#include "core/shell/session_position.h"
#include "dev_server.h"
#include "dev_server_view_fixture.h"
#include "fake_clock.h"
#include "platform/credential_store.h"
#include "platform/window_manager.h"
#include "root/app_root.h"
#include "root/startup_preload.h"
#include "screens/session/setup_screen.h"
#include "sign_in_fixture.h"

#include <QQuickItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RootViewTest : public DevServerViewTest {
protected:
    void SetUp() override {
        DevServerViewTest::SetUp();
        Prefs::overridePath(dir.filePath("prefs.ini"));
    }

    void TearDown() override {
        closeView();
        root.reset();
        container.reset();
        ViewTest::TearDown();
        Prefs::overridePath({});
    }

    // A fresh installation pointed at the dev server, with the root view on screen.
    void startApp(Clock* clock = nullptr) {
        container = std::make_unique<ProviderContainer>();
        if (clock) container->overrideWith(clockProvider, std::make_unique<ClockHolder>(*clock));
        container->overrideWith(apiProvider,
                                std::make_unique<ApiClient>(server->baseUrl().toString()));
        if (linkSource) container->overrideWith(connectivitySourceProvider, std::move(linkSource));
        container->overrideWith(appSecureStorageProvider,
                                std::make_unique<AppSecureStorage>(createPlatformCredentialStore(
                                    dir.filePath("secure_storage.dat"))));
        LocalDbOptions options;
        options.path = dir.filePath("quillo.db");
        container->overrideWith(localDbProvider, std::make_unique<LocalDb>(options));
        root = std::make_unique<AppRoot>(*container);
        AppRoot::setInstance(root.get());
        root->startServices();
        show(QStringLiteral("root/Root.qml"));
        view->resize(1120, 780);
    }

    // `root` is the app here; the QML is searched from ViewTest::root.
    SetupScreenModel* setupModel() { return shownSignInModel(ViewTest::root); }

    // Long enough for a machine busy with other tests.
    bool waitForStage(SetupScreenModel::Stage stage) {
        return QTest::qWaitFor([&] { return setupModel() && setupModel()->stage() == stage; },
                               30000);
    }

    void signIn(const QString& email, const QString& password) {
        auto* model = setupModel();
        ASSERT_NE(model, nullptr);
        submitSignIn(*model, email, password);
    }

    // The platform's network link as the next startApp sees it (the
    // machine's own when unset).
    std::unique_ptr<ConnectivitySource> linkSource;
    QTemporaryDir dir;
    // Outlives the container: what the app still runs while the view and
    // the container go away may read the time.
    FakeClock virtualClock;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<AppRoot> root;
};

// Reports one link state and counts the times it was asked.
class StubLink : public ConnectivitySource {
public:
    explicit StubLink(QList<ConnectivityResult> results) : m_results(std::move(results)) {}
    int checks = 0;
    QCoro::Task<QList<ConnectivityResult>> check() override {
        ++checks;
        co_return m_results;
    }

private:
    QList<ConnectivityResult> m_results;
};

}  // namespace

TEST_F(RootViewTest, FreshServerAsksForTheFirstAdministratorAndRegisteringReachesHome) {
    server->control("reset", {{"empty", true}});
    startApp();
    ASSERT_TRUE(waitForStage(SetupScreenModel::Register));
    auto* model = setupModel();
    model->setDisplayName(QStringLiteral("Dóra"));
    signIn(QStringLiteral("  dora@quillo.test  "), QStringLiteral(" secret pass "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("homeScreen")); }, 10000));
    EXPECT_TRUE(root->loggedIn());
    EXPECT_EQ(textOf(QStringLiteral("homeFirstName")), QString::fromUtf8("Dóra"));
    // The e-mail was trimmed, the password sent as typed.
    for (const auto& r : server->requests()) {
        const auto o = r.toObject();
        if (o.value("path").toString() != "/api/auth/register") continue;
        EXPECT_EQ(o.value("body").toObject().value("email").toString(), "dora@quillo.test");
        EXPECT_EQ(o.value("body").toObject().value("password").toString(), " secret pass ");
    }
}

TEST_F(RootViewTest, WrongPasswordShowsTheServersErrorThenSignInReachesHome) {
    startApp();
    ASSERT_TRUE(waitForStage(SetupScreenModel::Login));
    signIn(QString::fromLatin1(demo::kAdminEmail), QStringLiteral("wrong"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !setupModel()->errorText().isEmpty(); }, 10000));
    const QString serverError =
        server
            ->request("POST", "/api/auth/login",
                      QJsonObject{{"email", demo::kAdminEmail}, {"password", "wrong"}})
            .error();
    EXPECT_EQ(setupModel()->errorText(), serverError);
    EXPECT_FALSE(root->loggedIn());

    signIn(QString::fromLatin1(demo::kAdminEmail), QString::fromLatin1(demo::kPassword));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("homeScreen")); }, 10000));
    settle(300);
    grab(QStringLiteral("quillo_home_en.png"));
}

TEST_F(RootViewTest, SilentServerIsReportedUnreachableAfterEightSeconds) {
    FakeClock& clock = virtualClock;
    server->control("delay-next", {{"path", "/api/auth/status"}, {"ms", 60000}});
    startApp(&clock);
    ASSERT_TRUE(waitForStage(SetupScreenModel::Checking));
    clock.advance(7999);
    EXPECT_EQ(setupModel()->stage(), SetupScreenModel::Checking);
    clock.advance(1);
    ASSERT_TRUE(waitForStage(SetupScreenModel::Unreachable));
    EXPECT_EQ(setupModel()->unreachableText(), "Can't reach the server");
}

TEST_F(RootViewTest, ServerDownIsReportedUnreachableWithinEightSeconds) {
    FakeClock& clock = virtualClock;
    server->stop();
    startApp(&clock);
    // A refused connection answers at once; the limit covers the silent case.
    for (int i = 0; i < 8 && setupModel() && setupModel()->stage() == SetupScreenModel::Checking;
         ++i) {
        QTest::qWait(50);
        clock.advance(1000);
    }
    ASSERT_TRUE(waitForStage(SetupScreenModel::Unreachable));
    EXPECT_EQ(setupModel()->unreachableText(), "Can't reach the server");
    ASSERT_TRUE(server->restart());
}

TEST_F(RootViewTest, LanguageSwitchTurnsTheShellHungarianAndBack) {
    startApp();
    ASSERT_TRUE(waitForStage(SetupScreenModel::Login));
    settle(300);
    grab(QStringLiteral("quillo_signin_en.png"));
    const QString englishSignIn = setupModel()->signInText();
    root->setLanguage(QStringLiteral("hu"));
    settle(300);
    EXPECT_EQ(root->locale(), "hu");
    EXPECT_NE(setupModel()->signInText(), englishSignIn);
    grab(QStringLiteral("quillo_signin_hu.png"));

    signIn(QString::fromLatin1(demo::kAdminEmail), QString::fromLatin1(demo::kPassword));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("homeScreen")); }, 10000));
    settle(300);
    EXPECT_EQ(textOf(QStringLiteral("homeFirstName")), QStringLiteral("Anna"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("newGroupTitle")); }, 10000));
    EXPECT_EQ(textOf(QStringLiteral("newGroupTitle")),
              QString::fromUtf8("Csoportos beszélgetés indítása"));
    grab(QStringLiteral("quillo_home_hu.png"));

    root->setLanguage(QStringLiteral("en"));
    settle(300);
    EXPECT_EQ(root->locale(), "en");
    EXPECT_EQ(textOf(QStringLiteral("newGroupTitle")), QStringLiteral("Start a group chat"));
}

TEST_F(RootViewTest, SignOutReturnsToTheSignInForm) {
    startApp();
    ASSERT_TRUE(waitForStage(SetupScreenModel::Login));
    signIn(QString::fromLatin1(demo::kAdminEmail), QString::fromLatin1(demo::kPassword));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("homeScreen")); }, 10000));
    click(QStringLiteral("railSettings"));
    settle(400);
    EXPECT_TRUE(shown(QStringLiteral("settingsScreen")));
    root->signOut();
    ASSERT_TRUE(waitForStage(SetupScreenModel::Login));
    EXPECT_FALSE(root->loggedIn());
    EXPECT_EQ(root->navigator()->depth(), 1);

    // The home page went with the closed page stack; the next sign-in gets a
    // home with a model of its own.
    settle(300);
    signIn(QString::fromLatin1(demo::kBenceEmail), QString::fromLatin1(demo::kPassword));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("homeScreen")); }, 10000));
    EXPECT_EQ(textOf(QStringLiteral("homeFirstName")), QStringLiteral("Bence"));
}

TEST_F(RootViewTest, OfflineBannerShowsTwoSecondsAfterADropAndGoesWhenBack) {
    FakeClock& clock = virtualClock;
    startApp(&clock);
    container->read(offlineRetryProvider);
    ASSERT_TRUE(waitForStage(SetupScreenModel::Login));
    signIn(QString::fromLatin1(demo::kAdminEmail), QString::fromLatin1(demo::kPassword));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("homeScreen")); }, 10000));
    auto& socketFlag = container->read(socketConnectedProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return socketFlag.state(); }, 10000));

    server->control("drop-sockets");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !socketFlag.state(); }, 10000));
    clock.advance(1900);
    EXPECT_FALSE(root->offlineBanner()->shown());
    clock.advance(100);
    EXPECT_TRUE(root->offlineBanner()->shown());
    settle(300);
    EXPECT_TRUE(shown(QStringLiteral("offlineBanner")));

    // The reconnect loop brings the socket back on its schedule.
    clock.advance(4000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return socketFlag.state(); }, 10000));
    EXPECT_FALSE(root->offlineBanner()->shown());
}

TEST_F(RootViewTest, SignInAfterTimePassedShowsHomeWithoutTheBannerUntilTheServerStops) {
    FakeClock& clock = virtualClock;
    startApp(&clock);
    container->read(offlineRetryProvider);
    ASSERT_TRUE(waitForStage(SetupScreenModel::Login));
    // Time passes on the sign-in screen before the socket has said anything.
    clock.advance(5000);
    EXPECT_FALSE(root->offlineBanner()->shown());
    signIn(QString::fromLatin1(demo::kAdminEmail), QString::fromLatin1(demo::kPassword));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("homeScreen")); }, 10000));
    clock.advance(3000);
    auto& socketFlag = container->read(socketConnectedProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return socketFlag.state(); }, 10000));
    clock.advance(3000);
    settle(300);
    EXPECT_FALSE(root->offlineBanner()->shown());
    EXPECT_FALSE(shown(QStringLiteral("offlineBanner")));

    catcher->expectPlatformWarning(QStringLiteral("QSocketNotifier: Invalid socket specified"));
    server->stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !socketFlag.state(); }, 10000));
    clock.advance(1999);
    EXPECT_FALSE(root->offlineBanner()->shown());
    clock.advance(1);
    EXPECT_TRUE(root->offlineBanner()->shown());
    settle(300);
    EXPECT_TRUE(shown(QStringLiteral("offlineBanner")));
    ASSERT_TRUE(server->restart());
}

TEST_F(RootViewTest, LinkIsCheckedAfterTheFirstFrameAndADownLinkLeavesTheBannerToTheSocket) {
    auto* link = new StubLink({ConnectivityResult::none});
    linkSource.reset(link);
    FakeClock& clock = virtualClock;
    startApp(&clock);
    ASSERT_TRUE(waitForStage(SetupScreenModel::Login));
    // Nothing asked the platform before the first frame: the link is
    // unknown, which holds nothing back.
    EXPECT_EQ(link->checks, 0);
    EXPECT_FALSE(container->read(networkLinkProvider).state().known);
    signIn(QString::fromLatin1(demo::kAdminEmail), QString::fromLatin1(demo::kPassword));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("homeScreen")); }, 10000));
    auto& socketFlag = container->read(socketConnectedProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return socketFlag.state(); }, 10000));
    EXPECT_EQ(link->checks, 0);
    EXPECT_FALSE(root->offline());

    // As the client does once its first frame is on screen.
    root->startAfterFirstFrame();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return container->read(networkLinkProvider).state().isKnownDown(); }, 10000));
    EXPECT_EQ(link->checks, 1);
    // Whether the session then counts itself offline depends on the
    // resume grace (the window's activation comes when it comes); the
    // banner follows the socket, which has reported and is connected.
    clock.advance(ShowOfflineBannerNotifier::kShowDelayMs + 1000);
    settle(200);
    ASSERT_TRUE(socketFlag.state());
    EXPECT_FALSE(root->offlineBanner()->shown());
    EXPECT_FALSE(shown(QStringLiteral("offlineBanner")));
}

TEST_F(RootViewTest, SignOutForgetsTheDroppedSocketSoTheNextHomeOpensWithoutTheBanner) {
    FakeClock& clock = virtualClock;
    startApp(&clock);
    ASSERT_TRUE(waitForStage(SetupScreenModel::Login));
    signIn(QString::fromLatin1(demo::kAdminEmail), QString::fromLatin1(demo::kPassword));
    auto& socketFlag = container->read(socketConnectedProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return socketFlag.state(); }, 30000));
    root->signOut();
    ASSERT_TRUE(waitForStage(SetupScreenModel::Login));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !socketFlag.state(); }, 30000));
    clock.advance(5000);
    signIn(QString::fromLatin1(demo::kBenceEmail), QString::fromLatin1(demo::kPassword));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("homeScreen")); }, 30000));
    settle(200);
    EXPECT_FALSE(root->offlineBanner()->shown());
}

// The window set-up and the application's handlers do not depend on the
// preloads: one that throws is reported, the steps after it still run, and
// the window is managed as usual.
TEST_F(RootViewTest, ThrowingPreloadLeavesTheWindowLifecycleAndBoundsSavingWorking) {
    Prefs::instance().setBool(QStringLiteral("open_last_tab_on_start"), true);
    QStringList reported;
    auto previousHook = setUncaughtErrorHook(
        [&](const QString& where, const QString& error) { reported << where + ": " + error; });
    setFailingStartupPreloadStep(QStringLiteral("homeFlags"));
    // The offscreen platform keeps no minimum size hints.
    catcher->expectPlatformWarning(
        QStringLiteral("This plugin does not support propagateSizeHints()"));
    startApp();
    ASSERT_TRUE(waitForStage(SetupScreenModel::Login));
    root->attachWindow(std::make_unique<QtWindowManager>(view.get()));
    root->bootstrapPrefs();
    settle(100);
    setFailingStartupPreloadStep({});
    setUncaughtErrorHook(previousHook);

    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].startsWith("preload homeFlags: ")) << reported[0].toStdString();
    // A later step (open the last tab) still ran.
    EXPECT_TRUE(container->read(openLastTabOnStartProvider).state());
    // The window got its options: minimum size and the default size.
    EXPECT_EQ(view->minimumSize(), QSize(420, 640));
    EXPECT_EQ(view->size(), QSize(1120, 780));

    // Bounds are saved 400 ms after the last move, once.
    settle(600);
    Prefs::instance().remove(QStringLiteral("desktop_window_x"));
    view->setPosition(130, 90);
    view->setPosition(140, 95);
    settle(250);
    EXPECT_FALSE(Prefs::instance().number(QStringLiteral("desktop_window_x")).has_value());
    settle(400);
    EXPECT_EQ(Prefs::instance().number(QStringLiteral("desktop_window_x")), 140.0);
    EXPECT_EQ(Prefs::instance().number(QStringLiteral("desktop_window_y")), 95.0);

    // Minimising leaves the foreground: the registered position saver runs
    // (once per lifecycle change: the focus goes, then the window hides).
    int saves = 0;
    container->read(sessionPositionSaverProvider).registerSaver([&] { ++saves; });
    view->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saves >= 1; }, 2000));
    settle(100);
    EXPECT_LE(saves, 2);
    const int whenMinimised = saves;
    view->showNormal();
    settle(100);
    EXPECT_EQ(saves, whenMinimised);
}

TEST_F(RootViewTest, EmojiPacksLoadAfterTheFirstFrameWithoutHoldingItUp) {
    EmojiCatalog::resetForTesting();  // as at the start of a run
    startApp();
    ASSERT_TRUE(waitForStage(SetupScreenModel::Login));
    // The first frame is on screen and nothing has asked for the packs yet.
    EXPECT_FALSE(container->exists(emojiAllPacksProvider));
    root->bootstrapPrefs();
    // Started, not waited for. Whether the worker has finished by the next
    // line is a race on a loaded machine, so only the outcome is checked.
    auto& packs = container->read(emojiAllPacksProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !packs.state().isLoading(); }, 10000));
    ASSERT_TRUE(packs.state().hasValue());
    EXPECT_EQ(packs.state().value->size(), 6);
    EXPECT_TRUE(EmojiCatalog::isLoaded());
}

TEST_F(RootViewTest, HomeSavesThePositionWhileItIsShown) {
    startApp();
    ASSERT_TRUE(waitForStage(SetupScreenModel::Login));
    auto& saver = container->read(sessionPositionSaverProvider);
    EXPECT_FALSE(saver.hasSaver());
    signIn(QString::fromLatin1(demo::kAdminEmail), QString::fromLatin1(demo::kPassword));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("homeScreen")); }, 10000));
    // The home registers its saver once it is up (after its first turn).
    ASSERT_TRUE(QTest::qWaitFor([&] { return saver.hasSaver(); }, 2000));
    root->navigator()->pushRoute(QStringLiteral("settings"));
    settle(300);
    saver.invoke();
    EXPECT_EQ(loadSavedRouteStack(), (QStringList{"/", "settings"}));
    EXPECT_EQ(loadSavedSessionPosition().homeTab, 0);

    root->signOut();
    ASSERT_TRUE(waitForStage(SetupScreenModel::Login));
    settle(300);
    EXPECT_FALSE(saver.hasSaver());
}

// Signed in, the home is framed with its rail and every pushed page with a
// frame of its own (title strip with the identity, no rail). The rail's
// entries choose what the home's main panel shows. Screenshots:
// QUILLO_SCREENSHOT_DIR.
TEST_F(RootViewTest, HomeHasTheRailAndPushedPagesTheirOwnFrame) {
    for (const char* language : {"en", "hu"}) {
        SCOPED_TRACE(language);
        Prefs::instance().setString(QStringLiteral("app_locale"), QString::fromLatin1(language));
        startApp();
        ASSERT_TRUE(waitForStage(SetupScreenModel::Login));
        EXPECT_TRUE(shown(QStringLiteral("titleIdentity")));  // signed out: no rail
        signIn(QString::fromLatin1(demo::kAdminEmail), QString::fromLatin1(demo::kPassword));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("railList")); }, 10000));
        settle(300);
        EXPECT_TRUE(shown(QStringLiteral("desktopLeftRail")));
        EXPECT_TRUE(shown(QStringLiteral("desktopEmptyHome")));
        grab(QStringLiteral("quillo_home_rail_%1.png").arg(language));

        click(QStringLiteral("railEntry_") + demo::kGroupConversationId);
        settle(100);
        EXPECT_FALSE(shown(QStringLiteral("desktopEmptyHome")));
        ASSERT_TRUE(shown(QStringLiteral("chatScreen")));
        EXPECT_EQ(item(QStringLiteral("chatScreen"))->property("conversationId").toString(),
                  demo::kGroupConversationId);
        click(QStringLiteral("railEntry___board__"));
        settle(100);
        EXPECT_EQ(textOf(QStringLiteral("boardTitle")),
                  QByteArray(language) == "hu" ? QString::fromUtf8("Tábla") : "Board");
        grab(QStringLiteral("quillo_home_rail_selected_%1.png").arg(language));
        click(QStringLiteral("railHome"));
        settle(100);
        EXPECT_TRUE(shown(QStringLiteral("desktopEmptyHome")));

        click(QStringLiteral("railSettings"));
        settle(500);
        QQuickItem* shell = item(QStringLiteral("appRouteShell"));
        ASSERT_NE(shell, nullptr);
        EXPECT_TRUE(shell->isVisible());
        const std::function<QQuickItem*(QQuickItem*, const QString&)> inside =
            [&inside](QQuickItem* from, const QString& name) -> QQuickItem* {
            if (from->objectName() == name) return from;
            for (QQuickItem* child : from->childItems())
                if (QQuickItem* found = inside(child, name)) return found;
            return nullptr;
        };
        EXPECT_FALSE(inside(shell, QStringLiteral("desktopLeftRail")));
        ASSERT_TRUE(inside(shell, QStringLiteral("titleIdentity")));
        EXPECT_TRUE(inside(shell, QStringLiteral("titleIdentity"))->isVisible());
        EXPECT_TRUE(inside(shell, QStringLiteral("settingsScreen")));
        grab(QStringLiteral("quillo_pushed_page_%1.png").arg(language));
        closeView();
        root.reset();
        container.reset();
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        QFile::remove(dir.filePath("secure_storage.dat"));
        QFile::remove(dir.filePath("quillo.db"));
        server->control("reset");
    }
}

// The identity and the language are chosen before the first frame: the
// splash, the frame's title and icon, the sign-in screen and the home show
// them from the start. Screenshots: QUILLO_SCREENSHOT_DIR.
TEST_F(RootViewTest, SplashSignInAndHomeFollowTheIdentityInBothLanguages) {
    struct Case {
        int identity;
        const char* language;
        const char* label;
        const char* signInTitle;
    };
    const Case cases[] = {{0, "en", "Quillo", "Sign in"},
                          {0, "hu", "Quillo", "Bejelentkezés"},
                          {1, "en", "QL", "Sign in"},
                          {1, "hu", "QL", "Bejelentkezés"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " identity " + std::to_string(c.identity));
        const QString suffix = QStringLiteral("%1_%2").arg(c.identity).arg(c.language);
        Prefs::instance().setInteger(QStringLiteral("app_identity_index"), c.identity);
        Prefs::instance().setString(QStringLiteral("app_locale"), QString::fromLatin1(c.language));

        // Before the session has been read: the splash inside the frame.
        container = std::make_unique<ProviderContainer>();
        container->overrideWith(apiProvider,
                                std::make_unique<ApiClient>(server->baseUrl().toString()));
        root = std::make_unique<AppRoot>(*container);
        AppRoot::setInstance(root.get());
        show(QStringLiteral("root/Root.qml"));
        view->resize(1120, 780);
        settle(300);
        EXPECT_TRUE(shown(QStringLiteral("splash")));
        EXPECT_EQ(textOf(QStringLiteral("splashLabel")), QString::fromLatin1(c.label));
        EXPECT_EQ(textOf(QStringLiteral("windowTitle")), QString::fromLatin1(c.label));
        const QString icon = item(QStringLiteral("windowIcon"))->property("iconAsset").toString();
        EXPECT_EQ(icon, c.identity == 0 ? "assets/icon/app_icon.png" : "assets/icon/cat2.png");
        EXPECT_EQ(item(QStringLiteral("splashIcon"))->property("iconAsset").toString(), icon);
        grab(QStringLiteral("quillo_splash_%1.png").arg(suffix));
        closeView();
        root.reset();
        container.reset();

        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        startApp();
        ASSERT_TRUE(waitForStage(SetupScreenModel::Login));
        settle(300);
        EXPECT_EQ(textOf(QStringLiteral("windowTitle")), QString::fromLatin1(c.label));
        EXPECT_EQ(setupModel()->signInText(), QString::fromUtf8(c.signInTitle));
        grab(QStringLiteral("quillo_signin_%1.png").arg(suffix));
        signIn(QString::fromLatin1(demo::kAdminEmail), QString::fromLatin1(demo::kPassword));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("homeScreen")); }, 10000));
        settle(300);
        // The home's rail shows the identity; its title strip does not.
        EXPECT_EQ(textOf(QStringLiteral("railIdentityName")), QString::fromLatin1(c.label));
        EXPECT_FALSE(shown(QStringLiteral("titleIdentity")));
        grab(QStringLiteral("quillo_home_%1.png").arg(suffix));
        closeView();
        root.reset();
        container.reset();
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        // The next case is a fresh installation again.
        QFile::remove(dir.filePath("secure_storage.dat"));
        QFile::remove(dir.filePath("quillo.db"));
        server->control("reset");
    }
}

namespace {
// Counts the socket's connection attempts from its own log.
QAtomicInt socketConnects;
QtMessageHandler previousHandler = nullptr;
void countConnects(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("socket connecting to"))) socketConnects.ref();
    previousHandler(type, context, message);
}
}  // namespace

// Back in the foreground with the server gone: tries after 0, 300, 1000 and
// 2000 ms and no more. Online again, a return to the foreground connects
// nothing new.
TEST_F(RootViewTest, ResumeTriesFourTimesOnScheduleAndConnectsNothingOnceOnline) {
    FakeClock& clock = virtualClock;
    startApp(&clock);
    // The app starts in the foreground. The platform says so when the window
    // first becomes active, but not in a process whose application was active
    // already (an earlier test's window); without that start the failures
    // below would mark the session offline and the tries would wait out the
    // offline check's own retries instead of running on the resume schedule.
    root->setLifecycle(AppLifecycle::resumed);
    ASSERT_TRUE(waitForStage(SetupScreenModel::Login));
    signIn(QString::fromLatin1(demo::kAdminEmail), QString::fromLatin1(demo::kPassword));
    auto& socketFlag = container->read(socketConnectedProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return socketFlag.state(); }, 10000));
    previousHandler = qInstallMessageHandler(countConnects);
    catcher->expectPlatformWarning(QStringLiteral("QSocketNotifier: Invalid socket specified"));
    server->stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !socketFlag.state(); }, 10000));
    settle(500);
    auto& session = container->read(sessionProvider);
    ASSERT_FALSE(session.state().offline) << "the session went offline before the resume";

    auto triesAfter = [&](int ms) {
        const int before = socketConnects.loadAcquire();
        clock.advance(ms);
        settle(300);
        return socketConnects.loadAcquire() - before;
    };
    root->setLifecycle(AppLifecycle::paused);
    const int beforeResume = socketConnects.loadAcquire();
    root->setLifecycle(AppLifecycle::resumed);
    settle(300);
    EXPECT_GT(socketConnects.loadAcquire(), beforeResume);  // the first try, at once
    EXPECT_EQ(triesAfter(299), 0);
    EXPECT_GT(triesAfter(1), 0);
    EXPECT_EQ(triesAfter(999), 0);
    EXPECT_GT(triesAfter(1), 0);
    EXPECT_EQ(triesAfter(1999), 0);
    EXPECT_GT(triesAfter(1), 0);
    // No fifth try (the reconnect loop's own 4 s tick is still ahead).
    EXPECT_EQ(triesAfter(600), 0);

    ASSERT_TRUE(server->restart());
    clock.advance(5000);  // let the reconnect loop's own tick pass first
    ASSERT_TRUE(QTest::qWaitFor([&] { return socketFlag.state(); }, 10000));
    root->setLifecycle(AppLifecycle::paused);
    root->setLifecycle(AppLifecycle::resumed);
    settle(300);
    EXPECT_EQ(triesAfter(300), 0);
    EXPECT_EQ(triesAfter(1000), 0);

    qInstallMessageHandler(previousHandler);
}

namespace {
// Counts the resume tries from the root's own log.
QAtomicInt resumeTries;
QtMessageHandler previousTryHandler = nullptr;
void countTries(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("resume try "))) resumeTries.ref();
    previousTryHandler(type, context, message);
}
}  // namespace

// Back in the foreground with the server there but the socket dropped: the
// tries stop as soon as the socket is back, so the later ones (at 1.3 s and
// 3.3 s) never run. Signed out, a return to the foreground makes one try.
TEST_F(RootViewTest, ResumeTriesStopOnceOnlineAndTryOnceWhenSignedOut) {
    FakeClock& clock = virtualClock;
    startApp(&clock);
    ASSERT_TRUE(waitForStage(SetupScreenModel::Login));
    signIn(QString::fromLatin1(demo::kAdminEmail), QString::fromLatin1(demo::kPassword));
    auto& socketFlag = container->read(socketConnectedProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return socketFlag.state(); }, 10000));
    previousTryHandler = qInstallMessageHandler(countTries);
    auto triesAfter = [&](int ms) {
        const int before = resumeTries.loadAcquire();
        clock.advance(ms);
        settle(300);
        return resumeTries.loadAcquire() - before;
    };

    server->control(QStringLiteral("drop-sockets"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !socketFlag.state(); }, 10000));
    settle(300);
    root->setLifecycle(AppLifecycle::paused);
    resumeTries.storeRelease(0);
    root->setLifecycle(AppLifecycle::resumed);
    // The first try at once reconnects; the clock stands still meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return socketFlag.state(); }, 10000));
    settle(300);
    EXPECT_EQ(resumeTries.loadAcquire(), 1);
    // At 300 ms at most one more try, which finds the socket back and stops.
    EXPECT_LE(triesAfter(300), 1);
    EXPECT_EQ(triesAfter(1000), 0);
    EXPECT_EQ(triesAfter(2000), 0);
    EXPECT_TRUE(socketFlag.state());

    root->signOut();
    ASSERT_TRUE(waitForStage(SetupScreenModel::Login));
    settle(300);
    root->setLifecycle(AppLifecycle::paused);
    resumeTries.storeRelease(0);
    root->setLifecycle(AppLifecycle::resumed);
    settle(300);
    EXPECT_EQ(resumeTries.loadAcquire(), 1);
    EXPECT_EQ(triesAfter(300), 0);
    EXPECT_EQ(triesAfter(1000), 0);
    EXPECT_EQ(triesAfter(2000), 0);

    qInstallMessageHandler(previousTryHandler);
}

TEST(AppLifecycleMapping, MinimisedIsHiddenAndUnfocusedIsInactive) {
    EXPECT_EQ(lifecycleFor(Qt::ApplicationActive, false), AppLifecycle::resumed);
    EXPECT_EQ(lifecycleFor(Qt::ApplicationInactive, false), AppLifecycle::inactive);
    EXPECT_EQ(lifecycleFor(Qt::ApplicationInactive, true), AppLifecycle::hidden);
    EXPECT_EQ(lifecycleFor(Qt::ApplicationActive, true), AppLifecycle::hidden);
    EXPECT_EQ(lifecycleFor(Qt::ApplicationHidden, false), AppLifecycle::hidden);
    EXPECT_EQ(lifecycleFor(Qt::ApplicationSuspended, false), AppLifecycle::paused);
}
