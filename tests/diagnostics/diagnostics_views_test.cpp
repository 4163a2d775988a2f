// The issue log and offline debug screens, loaded offscreen over real logs.

#include "await_task.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "dev_server.h"
#include "issue_log_fixture.h"
#include "root/app_root.h"
#include "screens/diagnostics/issue_log_screen.h"
#include "screens/diagnostics/offline_debug_screen.h"
#include "services/diagnostics/offline_debug_log.h"
#include "view_fixture.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Converts to QObject* first, so models of different classes all reach the QML properties as the
// same variant type.
QVariant qobj(QObject* o) {
    return QVariant::fromValue(o);
}

// List delegates have no QObject parent: walk the visual tree.
QQuickItem* findItem(QQuickItem* under, const QString& name) {
    // Accepting null lets calls be nested: when the card is not found, the search for a button
    // inside it also gives null.
    if (!under) return nullptr;
    // The start item counts as a match too. The search goes depth first and returns hidden items
    // as well, so finding an item does not prove that it is shown; tests check isVisible for that.
    if (under->objectName() == name) return under;
    for (QQuickItem* child : under->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

// The texts of every item of that name under `under`, in tree order.
QStringList sectionTextsNamed(QQuickItem* under, const QString& name) {
    // Hidden items are included here, and a null root gives an empty list.
    QStringList texts;
    if (!under) return texts;
    if (under->objectName() == name) texts.append(under->property("text").toString());
    for (QQuickItem* child : under->childItems()) texts += sectionTextsNamed(child, name);
    return texts;
}

// Runs the two log screens over a real installation in a temporary directory with a clock the
// tests move by hand. Tests usually record entries first, then open a screen, and compare what it
// shows with the log's own state.
class DiagnosticsViewTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // The issue log is written through static calls, so records still waiting from an earlier
        // test would otherwise land in this one.
        DeviceIssueLog::clearPending();
        app = std::make_unique<DiagnosticsInstallation>(dir.path(), clock);
        app->startIssueLog();
        // Read for its effect; the value is not used.
        app->container.read(offlineDebugLogBootstrapProvider);
        auto& offline = app->container.read(offlineDebugLogProvider);
        // The stored entries must be loaded before a test adds its own or looks for an empty log.
        ASSERT_TRUE(QTest::qWaitFor([&] { return offline.isLoaded(); }, 5000));
    }
    // Taken down from the outside in: the view is bound to the models, and the models were built
    // on the container of the app.
    void TearDown() override {
        closeView();
        issueModel.reset();
        offlineModel.reset();
        app.reset();
        Prefs::overridePath({});
        ViewTest::TearDown();
    }
    void setLocale(const char* locale) {
        app->container.read(appLocalizationsProvider).setLocale(locale);
    }
    // Without a reporter the screen offers no button to report everything. A test passes its own
    // to see what would be sent and to choose whether it fails.
    void openIssueLog(IssueLogScreenModel::Reporter reporter = {}) {
        issueModel = std::make_unique<IssueLogScreenModel>(app->container, std::move(reporter));
        // Checks the list model's signals and indexes on each change from here on. In Fatal mode a
        // broken rule ends the whole test program, not only the current test.
        tester = std::make_unique<QAbstractItemModelTester>(
            issueModel->entries(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        show("screens/diagnostics/IssueLogScreen.qml", {{"model", qobj(issueModel.get())}});
    }
    void openOfflineLog() {
        offlineModel = std::make_unique<OfflineDebugScreenModel>(app->container);
        show("screens/diagnostics/OfflineDebugScreen.qml", {{"model", qobj(offlineModel.get())}});
    }
    // Leaves two entries from three records. The two zone errors differ only in the conversation
    // number, 42 and 7, and are merged into one entry with a count of 2, which keeps the text of
    // the first.
    void recordSamples() {
        DeviceIssueLog::record("Cache index write failed: disk full", "media_cache");
        // The first record has to be written before the clock moves, so that it keeps 09:05 and
        // the later ones get 09:06.
        settleRecords();
        clock.advance(60000);
        DeviceIssueLog::recordZoneError("Unexpected reply for conversation 42\nsecond line",
                                        "#0 ChatController::load\n#1 main");
        DeviceIssueLog::recordZoneError("Unexpected reply for conversation 7\nsecond line",
                                        "#0 ChatController::load\n#1 main");
        settleRecords();
        settle();
    }

    QTemporaryDir dir;
    // Local time, because the card prints local time: the expected "09:06" then holds in whatever
    // zone the machine uses.
    FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(9, 5), Qt::LocalTime)};
    // Declared before the models, so that it would also outlive them if the members were destroyed
    // without TearDown.
    std::unique_ptr<DiagnosticsInstallation> app;
    std::unique_ptr<IssueLogScreenModel> issueModel;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<OfflineDebugScreenModel> offlineModel;
};

}  // namespace

TEST_F(DiagnosticsViewTest, EmptyIssueLogSaysSoWithoutAClearAction) {
    openIssueLog();
    EXPECT_EQ(textOf("diagnosticsTitle"), "Issue log");
    EXPECT_TRUE(shown("issueLogEmpty"));
    EXPECT_EQ(textOf("issueLogEmptyText"),
              "No issues logged yet. Errors and API failures will appear here automatically.");
    // With nothing to remove, the clear button is hidden.
    EXPECT_FALSE(shown("diagnosticsClear"));
    grab("quillo_issue_log_empty_en.png");
}

TEST_F(DiagnosticsViewTest, IssueCardsShowSourceCountTimeAndExpand) {
    recordSamples();
    openIssueLog();
    EXPECT_FALSE(shown("issueLogEmpty"));
    EXPECT_TRUE(shown("diagnosticsClear"));
    // Counts entries, not occurrences: the merged error happened twice but adds one.
    EXPECT_EQ(textOf("issueLogUnreported"), "2 unreported");
    EXPECT_FALSE(shown("issueLogReportAll"));  // no ticket filing in this build

    // The newest entry is first, here the merged zone error.
    const auto& top = app->issueLog().state().first();
    // The list creates its cards some time after the page is shown, so the card is awaited by its
    // entry id.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return findItem(view->contentItem(), "issueCard_" + top.id); }));
    QQuickItem* card = findItem(view->contentItem(), "issueCard_" + top.id);
    ASSERT_TRUE(card);
    // Searches inside this card only, since every card uses the same object names for its parts.
    auto inCard = [&](const char* name) { return findItem(card, name); };
    EXPECT_EQ(inCard("issueSource")->property("text").toString(), "zone_error");
    EXPECT_EQ(inCard("issueCount")->property("text").toString(), "\u00D72");
    // 09:05 plus the 60000 ms of recordSamples.
    EXPECT_EQ(inCard("issueTime")->property("text").toString(), "Dec 14 09:06");
    // The folded card shows only the first line of the message; "second line" belongs to the full
    // message.
    EXPECT_EQ(inCard("issueMessage")->property("text").toString(),
              "Unexpected reply for conversation 42");
    EXPECT_EQ(inCard("issueTelemetry")->property("text").toString(),
              "v1.6.3-260708 \u00B7 windows");
    // The stack item exists while folded and is merely hidden, so it can be looked up before and
    // after the click.
    EXPECT_FALSE(inCard("issueStack")->isVisible());
    grab("quillo_issue_log_en.png");

    QTest::mouseClick(view.get(), Qt::LeftButton, {},
                      inCard("issueMessageRow")->mapToScene({20, 5}).toPoint());
    settle();
    EXPECT_TRUE(inCard("issueStack")->isVisible());
    EXPECT_TRUE(inCard("issueFullMessage")->isVisible());
    EXPECT_EQ(inCard("issueStack")->property("text").toString(),
              "#0 ChatController::load\n#1 main");

    // The language changes while the page is open and the card unfolded, so the texts must follow
    // without a reload.
    setLocale("hu");
    settle();
    EXPECT_EQ(textOf("diagnosticsTitle"), "Hibanapl\u00F3");
    EXPECT_EQ(textOf("issueLogUnreported"), "2 m\u00E9g nem jelentett");
    grab("quillo_issue_log_expanded_hu.png");
}

TEST_F(DiagnosticsViewTest, ClearingAsksFirstAndEmptiesTheLog) {
    recordSamples();
    openIssueLog();
    click("diagnosticsClear");
    // Leaves time for the dialog to open; the same pause after each button lets it close.
    settle(300);
    EXPECT_EQ(textOf("confirmDialogBody"), "Remove all issue log entries from this device.");
    grab("quillo_issue_log_clear_en.png");
    click("confirmDialogCancel");
    settle(300);
    // Read from the log itself: cancelling must leave the data alone, not just the cards.
    EXPECT_EQ(app->issueLog().state().size(), 2);

    click("diagnosticsClear");
    settle(300);
    click("confirmDialogConfirm");
    settle(300);
    EXPECT_TRUE(app->issueLog().state().isEmpty());
    EXPECT_TRUE(shown("issueLogEmpty"));
}

TEST_F(DiagnosticsViewTest, ReportingOneEntryMarksItAndAFailureLeavesItUnreported) {
    recordSamples();
    // Captured by reference together with the flag below, so one reporter can fail first and
    // succeed later, and each call is recorded before the failure is thrown.
    QList<QList<QJsonObject>> filed;
    bool fail = true;
    openIssueLog([&](QList<QJsonObject> payloads) -> QCoro::Task<void> {
        filed << payloads;
        if (fail) throw std::runtime_error("server said no");
        // The co_return makes the lambda a coroutine, so the error above is stored in the task and
        // reaches the model when it awaits it.
        co_return;
    });
    // The last entry is the oldest, the cache error, which makes it possible to tell it from the
    // top card.
    const QString id = app->issueLog().state().last().id;
    ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(view->contentItem(), "issueCard_" + id); }));
    QQuickItem* report = findItem(findItem(view->contentItem(), "issueCard_" + id), "issueReport");
    ASSERT_TRUE(report && report->isVisible());
    issueModel->reportEntry(id);
    settle();
    ASSERT_EQ(filed.size(), 1);
    // The payload carries the id of the chosen entry, which shows that the other one was not sent
    // in its place.
    EXPECT_EQ(filed.first().first().value("id").toString(), id);
    EXPECT_EQ(app->container.read(appToastProvider).text(), "Could not create bug report");
    // A failed report must not set the time, or the entry would count as reported and could not be
    // tried again.
    EXPECT_FALSE(app->issueLog().state().last().reportedAt);

    fail = false;
    // The same entry is sent again, so a failure does not block a second attempt.
    issueModel->reportEntry(id);
    settle();
    EXPECT_TRUE(app->issueLog().state().last().reportedAt);
    // Looked up anew, because a list may rebuild a card when its entry changes and an older
    // pointer would then dangle.
    QQuickItem* card = findItem(view->contentItem(), "issueCard_" + id);
    ASSERT_TRUE(card);
    // The mark takes the button's place on the card, and one of the two entries is left
    // unreported.
    EXPECT_TRUE(findItem(card, "issueReported")->isVisible());
    EXPECT_FALSE(findItem(card, "issueReport")->isVisible());
    EXPECT_EQ(textOf("issueLogUnreported"), "1 unreported");
    grab("quillo_issue_log_reported_en.png");
}

TEST_F(DiagnosticsViewTest, OfflineLogShowsTheStateNowAndEachEntry) {
    openOfflineLog();
    EXPECT_EQ(textOf("diagnosticsTitle"), "Offline states");
    // The status line tells the connection state now, not the last entry: it still says online in
    // Hungarian below, after a socket error has been recorded.
    EXPECT_EQ(textOf("offlineStatusText"), "Currently online");
    EXPECT_TRUE(shown("offlineLogEmpty"));
    EXPECT_FALSE(shown("diagnosticsClear"));

    auto& log = app->container.read(offlineDebugLogProvider);
    log.recordSocketEvent("socket connected");
    // Sets the two events two seconds apart, so their order in time is clear.
    clock.advance(2000);
    log.recordSocketEvent("socket error: Connection refused");
    settle();
    EXPECT_TRUE(shown("diagnosticsClear"));
    // The list lays out its rows at the next polish, both rows not always in the same one.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return findItem(view->contentItem(), "offlineLogRow_0") &&
               findItem(view->contentItem(), "offlineLogRow_1");
    }));
    // Row 0 is the newest entry, the error recorded second.
    QQuickItem* first = findItem(view->contentItem(), "offlineLogRow_0");
    ASSERT_TRUE(first);
    EXPECT_EQ(findItem(first, "offlineLogTitle")->property("text").toString(),
              "socket error: Connection refused");
    // The dot's colour follows the kind of event, orange for the error and green for the
    // connection. QColor ignores the alpha of a plain number and makes it opaque.
    EXPECT_EQ(findItem(first, "offlineLogDot")->property("color").value<QColor>(),
              QColor(0xFF9500));
    QQuickItem* second = findItem(view->contentItem(), "offlineLogRow_1");
    ASSERT_TRUE(second);
    EXPECT_EQ(findItem(second, "offlineLogDot")->property("color").value<QColor>(),
              QColor(0x34C759));
    grab("quillo_offline_log_en.png");

    setLocale("hu");
    settle();
    EXPECT_EQ(textOf("diagnosticsTitle"), "Offline \u00E1llapotok");
    EXPECT_EQ(textOf("offlineStatusText"), "Jelenleg online");
    grab("quillo_offline_log_hu.png");
}

// The way in: settings, its diagnostic row, and the two log tiles.
TEST_F(DiagnosticsViewTest, SettingsLeadToBothLogs) {
    // The hub shows its rows to a signed-in user only; a member who is no
    // administrator sees the short diagnostic page.
    DevServer& server = DevServer::shared();
    // The server is shared between tests, so what earlier ones left on it is dropped first.
    server.control("reset");
    // The old installation has to be gone before the new one opens the same directory; this one
    // also gets the server's address so that it can sign in.
    app.reset();
    app = std::make_unique<DiagnosticsInstallation>(dir.path(), clock, server.baseUrl());
    app->startIssueLog();
    // The session finishes its start before the login is sent.
    awaitTask(app->session().whenStarted());
    awaitTask(app->session().login(QString::fromLatin1(demo::kBenceEmail),
                                   QString::fromLatin1(demo::kPassword)));
    // Pushed pages come in their desktop frame, which reads the app.
    AppRoot root(app->container);
    // The instance is global while root is a local, so it is set back to null at the end of the
    // test.
    AppRoot::setInstance(&root);
    AppNavigationStackObserver stack;
    AppNavigator::Hooks hooks;
    // The hooks keep pointers, so the observer and the container must live as long as the
    // navigator.
    hooks.stackObserver = &stack;
    hooks.l10n = &app->container.read(appLocalizationsProvider);
    // Reads the app when a page is pushed, so each pushed page gets a model on the signed-in
    // container.
    hooks.createModel = [this](const AppPage& page, QObject* parent) {
        return PageRegistry::createModel(app->container, page, parent);
    };
    AppNavigator nav(AppPage{"SettingsScreen", {}}, "settings", hooks);
    showText(R"(
import QtQuick
import Quillo
Item {
    id: page
    required property AppNavigator navigator
    AppPageStack { objectName: "stack"; anchors.fill: parent; navigator: page.navigator }
})",
             {{"navigator", qobj(&nav)}});
    QQuickItem* stackView = item("stack");
    ASSERT_NE(stackView, nullptr);
    // Asked again on every use, because each push and pop changes the current page.
    auto current = [&] { return stackView->property("currentItem").value<QQuickItem*>(); };
    auto text = [&](const char* name) {
        QQuickItem* found = findItem(current(), name);
        // A missing item gives an empty text, so the comparison fails with a readable message
        // instead of a crash.
        return found ? found->property("text").toString() : QString();
    };
    auto tap = [&](const char* name) {
        QQuickItem* target = findItem(current(), name);
        ASSERT_NE(target, nullptr) << name;
        // The hub and the diagnostic page are longer than the window:
        // scrolled to the row first.
        QQuickItem* list = target->parentItem();
        while (list && !list->inherits("QQuickFlickable")) list = list->parentItem();
        if (list) {
            auto* content = list->property("contentItem").value<QQuickItem*>();
            // Measured in the content item, so the result does not change with how far the list is
            // already scrolled.
            const double top = target->mapToItem(content, QPointF(0, 0)).y();
            const double most = list->property("contentHeight").toDouble() - list->height();
            // Leaves 16 pixels above the row and stays within the scroll range. With a content
            // height of 1000 and a list height of 600 the most is 400: a row at 700 asks for 684
            // and gets 400, a row at 10 asks for -6 and gets 0. The inner max covers content
            // shorter than the list, as clamp needs its upper bound not below the lower.
            list->setProperty("contentY", std::clamp(top - 16, 0.0, std::max(0.0, most)));
            settle(100);
        }
        QTest::mouseClick(
            view.get(), Qt::LeftButton, {},
            target->mapToScene({target->width() / 2, target->height() / 2}).toPoint());
        // The page transition has to finish before the current page is read or clicked.
        settle(400);
    };
    settle(100);
    ASSERT_NE(findItem(current(), "settingsScreen"), nullptr);
    EXPECT_TRUE(sectionTextsNamed(current(), "settingsSectionCaption").contains("DIAGNOSTIC"));
    EXPECT_EQ(text("settingsMadeBy"), "Made by Brontel");
    EXPECT_EQ(text("settingsVersion"), "Version v1.6.3-260708");
    grab("quillo_settings_diagnostic_en.png");

    tap("settingsDiagnosticRow");
    EXPECT_EQ(nav.top().page.kind, "DebugScreen");
    ASSERT_NE(findItem(current(), "debugScreen"), nullptr);
    EXPECT_EQ(text("diagnosticsTitle"), "Diagnostic");
    grab("quillo_debug_en.png");

    tap("debugIssueLogTile");
    EXPECT_EQ(nav.top().page.kind, "IssueLogScreen");
    EXPECT_NE(findItem(current(), "issueLogScreen"), nullptr);
    // Goes back to the diagnostic page, since tap looks for the next tile on the current page
    // only.
    nav.popAppRoute();
    settle(400);
    tap("debugOfflineTile");
    EXPECT_EQ(nav.top().page.kind, "OfflineDebugScreen");
    EXPECT_NE(findItem(current(), "offlineDebugScreen"), nullptr);
    nav.popAppRoute();
    settle(400);

    // Switched with the settings page still below in the stack; after the pop its version and
    // subtitle must be in Hungarian too.
    setLocale("hu");
    settle();
    ASSERT_NE(findItem(current(), "debugScreen"), nullptr);
    EXPECT_EQ(text("diagnosticsTitle"), "Diagnosztika");
    QQuickItem* offlineTile = findItem(current(), "debugOfflineTile");
    ASSERT_NE(offlineTile, nullptr);
    EXPECT_EQ(offlineTile->property("subtitle").toString(),
              "Mikor vesz\u00EDtette el vagy \u00E1ll\u00EDtotta helyre a szerverkapcsolatot");
    grab("quillo_debug_hu.png");
    nav.popAppRoute();
    settle(400);
    EXPECT_EQ(text("settingsVersion"), "Verzi\u00F3 v1.6.3-260708");
    EXPECT_EQ(findItem(current(), "settingsDiagnosticRow")->property("subtitle").toString(),
              "Diagnosztika \u00E9s kapcsolati napl\u00F3k");
    grab("quillo_settings_diagnostic_hu.png");
    // Closed here and not left to TearDown, because the navigator and the root are locals that end
    // with this function while the view is still bound to them.
    closeView();
    AppRoot::setInstance(nullptr);
}
