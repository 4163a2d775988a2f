// The diagnostic page, the persona's runs and the background jobs against
// the dev server, loaded offscreen and checked by what they show.
#include "screens/diagnostics/background_jobs_debug_screen.h"
#include "screens/diagnostics/debug_screen.h"
#include "screens/diagnostics/nivora_debug_screen.h"

#include "chat_client_fixture.h"
#include "core/people/users_notifier.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "dev_server_view_fixture.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Each test signs a client in, builds a screen model on the client's container, stores it in
// screenModel and shows the QML page over it. Loads run against the server, so tests wait for a
// model state or a visible item before they read texts.
class DiagnosticsScreensTest : public DevServerViewTest {
protected:
    // The order matters: the view goes first because its page is bound to the model, then the
    // model because it was built on the client's container, then the client, and the base fixture
    // last.
    void TearDown() override {
        closeView();
        delete screenModel;
        screenModel = nullptr;
        client.reset();
        ViewTest::TearDown();
    }
    // Every sign-in gets a fresh directory, so nothing stored by an earlier client is picked up.
    // Set up the server's figures before the model is built, since its load may start from there.
    void signInAs(const char* email) {
        client.reset();
        dirs.push_back(std::make_unique<QTemporaryDir>());
        client = std::make_unique<ChatClient>(dirs.back()->path(), server->baseUrl());
        ASSERT_TRUE(client->signIn(QString::fromLatin1(email)));
    }
    void setLocale(const char* locale) {
        client->container.read(appLocalizationsProvider).setLocale(locale);
        // Gives the bindings time to take the new language before a test reads the texts.
        settle(50);
    }
    // Every visible item of that name under the root, in tree order.
    QList<QQuickItem*> allNamed(const QString& name) {
        QList<QQuickItem*> found;
        // A std::function, because the lambda has to call itself for the children.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* it) {
            // QQuickItem reports an item as visible only if its ancestors are visible too, so
            // texts inside a folded or hidden parent are left out.
            if (it->objectName() == name && it->isVisible()) found.append(it);
            for (QQuickItem* child : it->childItems()) walk(child);
        };
        walk(view->rootObject());
        return found;
    }
    QStringList textsOf(const QString& name) {
        QStringList texts;
        for (QQuickItem* it : allNamed(name)) texts.append(it->property("text").toString());
        return texts;
    }

    // Declared before the client, so the directories are removed after the client is destroyed.
    // Directories of replaced clients stay until the end of the test as well.
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    std::unique_ptr<ChatClient> client;
    // Owned by the fixture: a test creates the model with new and leaves the delete to TearDown.
    QObject* screenModel = nullptr;
};

}  // namespace

TEST_F(DiagnosticsScreensTest, TheDiagnosticPageShowsTheDeviceTheUsageCardAndTheAdminsJobsTile) {
    // The three sources add up to the total, 500 + 90 + 280 = 870, and 870 of 1000 is 87%, above
    // the step at 0.85, hence the red figure expected below.
    server->control(
        "server-figures",
        {{"weatherUsage",
          QJsonObject{{"totalCalls", 870},
                      {"limit", 1000},
                      {"perUserLimit", 300},
                      {"nivoraLimit", 100},
                      {"bySource",
                       QJsonObject{{"u-bence", 500}, {"nivora", 90}, {"u-stranger-0001", 280}}}}}});
    signInAs(demo::kAdminEmail);
    auto& users = client->container.read(usersProvider);
    // The card turns ids into names with the loaded users; without this wait "u-bence" might still
    // be shown as an id.
    ASSERT_TRUE(waitFor([&] { return users.state().hasValue(); }));
    auto* model = new DebugScreenModel(client->container);
    screenModel = model;
    show("screens/diagnostics/DebugScreen.qml", {{"model", QVariant::fromValue(model)}});
    view->resize(560, 1100);
    ASSERT_TRUE(waitFor([&] { return shown("debugUsageCard"); }));
    settle(50);

    EXPECT_EQ(textsOf("debugDeviceLabel"),
              QStringList({"Display", "Shared when online", "App memory"}));
    const QStringList values = textsOf("debugDeviceValue");
    // An assert rather than an expect, because values[2] is read next.
    ASSERT_EQ(values.size(), 3);
    // The memory figure differs from run to run, so only its unit is checked.
    EXPECT_TRUE(values[2].endsWith(" MB")) << values[2].toStdString();
    EXPECT_EQ(textOf("debugUsageTotal"), "870");
    // The colour string here has no alpha part, which QColor reads as opaque, so it equals the
    // #FFE57373 of the usage level.
    EXPECT_EQ(item("debugUsageTotal")->property("color").value<QColor>(), QColor("#E57373"));
    EXPECT_EQ(textOf("debugUsagePercent"), "87%");
    // Sorted by falling count: 500, 280, 90. The stranger is not among the users and shows the
    // first six characters of the id.
    EXPECT_EQ(textsOf("debugUsageSource"), QStringList({"Bence", "u-stra\u2026", "Nivora"}));
    EXPECT_TRUE(shown("debugJobsTile"));
    EXPECT_TRUE(shown("debugLinkScanSwitch"));
    grab("debug_page_en.png");
    setLocale("hu");
    EXPECT_EQ(textsOf("debugDeviceLabel").first(), "Kijelz\u0151");
    grab("debug_page_hu.png");
}

TEST_F(DiagnosticsScreensTest, AFailedUsageLoadHidesTheCardAndAUserSeesNoJobsTile) {
    // A null instead of the figures makes the usage load fail.
    server->control("server-figures", {{"weatherUsage", QJsonValue::Null}});
    signInAs(demo::kBenceEmail);
    auto* model = new DebugScreenModel(client->container);
    screenModel = model;
    show("screens/diagnostics/DebugScreen.qml", {{"model", QVariant::fromValue(model)}});
    view->resize(560, 900);
    // Waits for the end of the load and not for the card, which must never come.
    ASSERT_TRUE(waitFor([&] { return !model->usageLoading(); }));
    settle(50);
    EXPECT_FALSE(shown("debugUsageCard"));
    EXPECT_FALSE(shown("debugUsagePlaceholder"));
    EXPECT_FALSE(shown("debugJobsTile"));
    // The page itself must be up: the three checks for absent items would also pass on an empty
    // window.
    EXPECT_TRUE(shown("debugIssueLogTile"));
}

TEST_F(DiagnosticsScreensTest, ThePersonasRunsShowAndClearOnlyAfterConfirmation) {
    signInAs(demo::kAdminEmail);
    auto* model = new NivoraDebugScreenModel(client->container);
    screenModel = model;
    show("screens/diagnostics/NivoraDebugScreen.qml", {{"model", QVariant::fromValue(model)}});
    view->resize(560, 900);
    ASSERT_TRUE(waitFor([&] { return model->state() == "data"; }));
    settle(50);
    // The page asks for a bounded number of runs, and this pins the query it sends.
    EXPECT_EQ(lastRequest(*server, "GET", "/api/nivora/debug/logs").value("query").toString(),
              "limit=80");
    EXPECT_EQ(textsOf("nivoraLogLabel"), QStringList({"OK", "Skipped (?)", "Failed"}));
    // The first card unfolded: its rows, the raw reply beside the sent one, the phases.
    QQuickItem* card = allNamed("nivoraLogCard").first();
    // mouseClick takes window coordinates, so a point near the card's top left corner is mapped to
    // the scene first.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, card->mapToScene(QPointF(40, 20)).toPoint());
    settle(50);
    EXPECT_TRUE(textsOf("nivoraLogRow").contains("Tools: weather, calendar"));
    EXPECT_EQ(textsOf("nivoraLogPhase").size(), 3);
    // Two blocks mean that this run's raw reply differs from the sent one; equal replies would
    // leave only one.
    EXPECT_EQ(textsOf("nivoraLogBlockText").size(), 2);
    grab("nivora_debug_en.png");
    setLocale("hu");
    EXPECT_EQ(textsOf("nivoraLogLabel"), QStringList({"OK", "Kihagyva (?)", "Sikertelen"}));
    grab("nivora_debug_hu.png");

    // Cancelling must send nothing, which is why the requests on the server are counted and not
    // only the dialog watched.
    click("diagnosticsClear");
    ASSERT_TRUE(waitFor([&] { return shown("confirmDialogTitle"); }));
    click("confirmDialogCancel");
    settle(100);
    EXPECT_EQ(requestCount(*server, "DELETE", "/api/nivora/debug/logs"), 0);

    click("diagnosticsClear");
    ASSERT_TRUE(waitFor([&] { return shown("confirmDialogConfirm"); }));
    // The spy is connected before the click, so a quick answer cannot slip past the wait.
    QSignalSpy cleared(model, &NivoraDebugScreenModel::clearFinished);
    click("confirmDialogConfirm");
    ASSERT_TRUE(cleared.wait(20000));
    // The signal only says the clearing ended; the empty state is awaited separately.
    ASSERT_TRUE(waitFor([&] { return model->state() == "empty"; }));
    settle(50);
    EXPECT_EQ(requestCount(*server, "DELETE", "/api/nivora/debug/logs"), 1);
    // The empty state has two texts that share this object name.
    EXPECT_EQ(textsOf("nivoraDebugEmpty").size(), 2);
}

TEST_F(DiagnosticsScreensTest, ARefusedLoadShowsTheServersTextAndARefusedClearAToast) {
    // This account is no administrator, so the server refuses both the load and the clearing.
    signInAs(demo::kBenceEmail);
    auto* model = new NivoraDebugScreenModel(client->container);
    screenModel = model;
    show("screens/diagnostics/NivoraDebugScreen.qml", {{"model", QVariant::fromValue(model)}});
    ASSERT_TRUE(waitFor([&] { return model->state() == "failed"; }));
    settle(50);
    EXPECT_EQ(textOf("nivoraDebugError"), "Only administrators can do that");
    QSignalSpy cleared(model, &NivoraDebugScreenModel::clearFinished);
    // Called on the model directly, past the confirmation dialog. The load error appears in the
    // page, whereas the error of an action goes to the toast.
    model->clear();
    ASSERT_TRUE(cleared.wait(20000));
    EXPECT_EQ(client->container.read(appToastProvider).text(), "Only administrators can do that");
}

TEST_F(DiagnosticsScreensTest, TheJobsPageShowsSectionsToAnAdmin) {
    signInAs(demo::kAdminEmail);
    auto* model = new BackgroundJobsDebugScreenModel(client->container);
    screenModel = model;
    show("screens/diagnostics/BackgroundJobsDebugScreen.qml",
         {{"model", QVariant::fromValue(model)}});
    view->resize(560, 900);
    // On a timeout the message prints the state the model was stuck in.
    ASSERT_TRUE(waitFor([&] { return model->state() == "data"; })) << model->state().toStdString();
    settle(50);
    EXPECT_EQ(textsOf("backgroundJobsSection"),
              QStringList({"Scheduled crons", "Background schedulers", "Nivora database writes"}));
    EXPECT_EQ(textsOf("backgroundJobName"),
              QStringList({"Daily digest", "Presence sweeper", "Walk distance write"}));
    EXPECT_TRUE(textsOf("backgroundJobLastRun").contains("Last run: Never"));
    // Of the three jobs only one can be unfolded, so there is a single toggle.
    EXPECT_EQ(textsOf("backgroundJobToggle"), QStringList({"Show recent runs"}));
    QQuickItem* digest = allNamed("backgroundJobCard").first();
    // The daily digest is the first card in tree order. A click on the card itself unfolds it, and
    // the toggle's text turns to "Hide recent runs".
    QTest::mouseClick(view.get(), Qt::LeftButton, {},
                      digest->mapToScene(QPointF(30, 20)).toPoint());
    settle(50);
    EXPECT_EQ(textsOf("backgroundJobRun").size(), 1);
    EXPECT_EQ(textsOf("backgroundJobToggle"), QStringList({"Hide recent runs"}));
    grab("background_jobs_en.png");
    setLocale("hu");
    grab("background_jobs_hu.png");
}

TEST_F(DiagnosticsScreensTest, TheJobsPageShowsADashToAUserEvenOpenedDirectly) {
    signInAs(demo::kBenceEmail);
    auto* userModel = new BackgroundJobsDebugScreenModel(client->container);
    screenModel = userModel;
    show("screens/diagnostics/BackgroundJobsDebugScreen.qml",
         {{"model", QVariant::fromValue(userModel)}});
    // The refused load still ends in "failed", the same state as another error, so the two checks
    // below are what tell the plain dash from an error message.
    ASSERT_TRUE(waitFor([&] { return userModel->state() == "failed"; })) << "the load still runs";
    settle(50);
    EXPECT_TRUE(shown("backgroundJobsDash"));
    EXPECT_FALSE(shown("backgroundJobsMessage"));
}
