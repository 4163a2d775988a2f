// The administrators' crash report page in the app's page stack against the
// dev server, checked by what it shows and what reached the server.

#include "screens/diagnostics/admin_crash_reports_screen.h"

#include "chat_client_fixture.h"
#include "core/diagnostics/feedback_tickets.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "dev_server_view_fixture.h"
#include "root/app_root.h"
#include "services/diagnostics/crash_reports_admin.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

// Walks the visual children depth first and returns the first item with that object name; the
// starting item itself is not tested. The search is tied to one subtree because both cards hold
// parts with the same names, such as crashFile. A null start gives null, so looking for a part
// inside an absent card ends in null and not in a crash.
QQuickItem* crashFindIn(QQuickItem* under, const QString& name) {
    if (!under) return nullptr;
    for (QQuickItem* child : under->childItems()) {
        if (child->objectName() == name) return child;
        if (QQuickItem* found = crashFindIn(child, name)) return found;
    }
    return nullptr;
}

// Null counts as not shown, so a test can ask about a part that was not created. Opacity is
// checked as well because isVisible() stays true for an item faded to 0. It is the item's own
// opacity: a faded parent does not change the answer.
bool crashShown(const QQuickItem* item) {
    return item && item->isVisible() && item->opacity() > 0;
}

// Runs the page inside a real AppRoot and a signed-in client. A test seeds reports and arms delays
// or failures through server->control, calls start(), then waits for what it expects to see.
// Seeding has to come before start(), because the page reads the list when it opens.
class AdminCrashReportsScreenTest : public DevServerViewTest {
protected:
    // The order follows who uses whom: the view's items work on the app, and the app was built on
    // the container that the client owns. Resetting the client first would leave the app with a
    // dangling container.
    void TearDown() override {
        closeView();
        app.reset();
        client.reset();
        ViewTest::TearDown();
    }
    // The two reports differ where the cards should differ: the first has a two-line message, a
    // stack and a count of 3, the second has no stack and a count of 1. The server joins userId
    // and entryId into the report id, so "u-bence" and "fp-upload" are later looked up as
    // "u-bence:fp-upload".
    void seed() {
        server->control(
            "seed-crash-reports",
            {{"reports",
              QJsonArray{QJsonObject{{"userId", "u-bence"},
                                     {"entryId", "fp-upload"},
                                     {"message", "Upload failed\nat step 2"},
                                     {"source", "api_error"},
                                     {"stack", "#0 upload()\n#1 send()"},
                                     {"count", 3},
                                     {"lastAt", "2026-12-10T10:00:00.000Z"},
                                     {"telemetry",
                                      QJsonObject{{"platform", "linux"}, {"appVersion", "1.4.0"}}}},
                         QJsonObject{{"userId", "u-csilla"},
                                     {"entryId", "fp-zone"},
                                     {"message", "Zone save refused"},
                                     {"source", "zone_error"},
                                     {"count", 1},
                                     {"lastAt", "2026-12-09T10:00:00.000Z"},
                                     {"telemetry", QJsonObject{{"platform", "windows"},
                                                               {"appVersion", "1.3.2"}}}}}}});
    }
    // Signs in and sets the language before the page is pushed, so the page is built for the right
    // user and in the right locale. A failed ASSERT in here leaves this helper but not the calling
    // test, which then goes on to its own first wait.
    void start(const char* email, const QString& locale = "en") {
        client = std::make_unique<ChatClient>(dir.path() + "/" + email, server->baseUrl());
        app = std::make_unique<AppRoot>(client->container);
        AppRoot::setInstance(app.get());
        ASSERT_TRUE(client->signIn(QString::fromLatin1(email)));
        client->container.read(appLocalizationsProvider).setLocale(locale);
        showPageStack(navigator());
        navigator().push(AppPage{QStringLiteral("AdminCrashReportsScreen"), {}});
        stackStill();
    }
    AppNavigator& navigator() { return client->container.read(appNavigatorProvider); }
    void stackStill() { pageStackStill(); }
    // The list arrives from the server after the page is up, so this waits instead of looking
    // once. Card lookups before it succeeds may find nothing.
    bool listShown() {
        return waitFor([&] { return shown("crashList"); });
    }
    QQuickItem* card(const QString& id) { return item("crashReport_" + id); }
    QQuickItem* inCard(const QString& id, const QString& name) {
        return crashFindIn(card(id), name);
    }
    // Clicks one particular item, which a lookup by name over the whole view could not pick out
    // while both cards contain it. The centre is mapped to scene coordinates because the mouse
    // event goes to the view and not to the item. A null target fails the test and sends no click.
    void clickItem(QQuickItem* target) {
        ASSERT_NE(target, nullptr);
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        settle();
    }
    // Types as a user would. Select-all and Backspace first empty the field, so a case does not
    // inherit the text of the one before, and an empty text simply clears the search. Characters
    // pass through toLatin1(), so queries have to stay within Latin-1.
    void search(const QString& text) {
        QQuickItem* field = item("crashSearchField");
        field->forceActiveFocus();
        QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        for (const QChar c : text) QTest::keyClick(view.get(), c.toLatin1());
        settle(50);
    }
    // Asks for the two seeded ids in a fixed order, so a comparison with the result checks which
    // cards are shown and says nothing about their order on the page.
    QStringList shownCards() {
        QStringList out;
        for (const QString& id : {"u-bence:fp-upload", "u-csilla:fp-zone"})
            if (crashShown(card(id))) out << id;
        return out;
    }
    QString toastText() { return client->container.read(appToastProvider).text(); }
    // Counts what reached the server, so a test can tell a page that hid the list from one that
    // did not ask for it.
    int listReads() { return requestCount(*server, "GET", "/api/crash-reports"); }

    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<AppRoot> app;
};

}  // namespace

// Calls the matching rule directly, without a page or a server, so that spacing and field borders
// can be checked one query at a time.
TEST(AdminCrashReportsSearch, MatchesTheJoinedFieldsCaseBlind) {
    CrashReportEntry r;
    r.userName = "Bence";
    r.source = "api_error";
    r.message = "Upload failed";
    r.platform = "linux";
    r.appVersion = "1.4.0";
    // The fields are searched as one text in the order user, source, message, platform, version.
    // "error upload" therefore matches across a border: the end of "api_error", one space, the
    // start of "Upload failed". "bence  api" fails because its two inner spaces are not folded
    // into one.
    const std::pair<const char*, bool> cases[] = {
        {"", true},          {"bence", true},        {"upload failed", true},
        {"linux 1.4", true}, {"error upload", true}, {"bence api_error", true},
        {"windows", false},  {"bence  api", false},
    };
    for (const auto& [query, want] : cases)
        EXPECT_EQ(AdminCrashReportsScreenModel::matches(r, QString::fromUtf8(query)), want)
            << query;
    // Platform and version are optional. Without them, spaces at the end of the query do no harm,
    // and a query that reaches into the absent platform finds nothing.
    CrashReportEntry bare = r;
    bare.platform.reset();
    bare.appVersion.reset();
    EXPECT_TRUE(AdminCrashReportsScreenModel::matches(bare, "upload failed  "));
    EXPECT_FALSE(AdminCrashReportsScreenModel::matches(bare, "failed linux"));
}

// All cases run on the same open page, so each search also has to undo the one before it. The
// last, empty case proves that both cards come back after a search that matched none.
TEST_F(AdminCrashReportsScreenTest, TheSearchFiltersTheCardsAndTheBannerCountsThem) {
    seed();
    start(demo::kAdminEmail);
    ASSERT_TRUE(listShown());
    EXPECT_EQ(textOf("crashCountLine"), "2 reports");
    EXPECT_TRUE(shown("diagnosticsClear"));

    struct Case {
        const char* typed;
        QStringList cards;
        const char* countLine;  // "" when the banner is gone
    };
    // Three spaces count as no search: both cards stay and the line reads "2 reports", not "2 of 2
    // reports". "ZONE_ERROR" finds the lower-case source of the second report, which gives "1 of 2
    // reports".
    const Case cases[] = {
        {"   ", {"u-bence:fp-upload", "u-csilla:fp-zone"}, "2 reports"},
        {"ZONE_ERROR", {"u-csilla:fp-zone"}, "1 of 2 reports"},
        {"linux 1.4", {"u-bence:fp-upload"}, "1 of 2 reports"},
        {"nobody at all", {}, ""},
        {"", {"u-bence:fp-upload", "u-csilla:fp-zone"}, "2 reports"},
    };
    for (const Case& c : cases) {
        search(QString::fromUtf8(c.typed));
        // Waits for the cards to match before reading the banner, so the count line is not
        // compared while the list is still changing.
        EXPECT_TRUE(waitFor([&] { return shownCards() == c.cards; })) << c.typed;
        if (c.cards.isEmpty()) {
            EXPECT_FALSE(shown("crashBanner")) << c.typed;
            EXPECT_EQ(textOf("crashEmpty"), "No reports match your search.");
        } else {
            EXPECT_TRUE(shown("crashBanner")) << c.typed;
            EXPECT_EQ(textOf("crashCountLine"), c.countLine) << c.typed;
        }
    }
}

// The upload report and the zone report are read side by side, because each feature here has a
// case with data and a case without: count badge, stack block and copy button.
TEST_F(AdminCrashReportsScreenTest, ACardShowsItsCountStackAndCopiesIt) {
    seed();
    start(demo::kAdminEmail);
    ASSERT_TRUE(listShown());
    const QString upload = "u-bence:fp-upload";
    const QString zone = "u-csilla:fp-zone";
    EXPECT_TRUE(crashShown(inCard(upload, "crashCount")));
    // A count of 3 is shown as a multiplication sign and 3, while a count of 1 shows no badge at
    // all. The message row stops at the line break, so "at step 2" is left out.
    EXPECT_EQ(inCard(upload, "crashCountText")->property("text").toString(), "\u00D73");
    EXPECT_FALSE(crashShown(inCard(zone, "crashCount")));
    EXPECT_EQ(inCard(upload, "crashMessage")->property("text").toString(), "Upload failed");
    // The zone report was seeded without a stack, so there is nothing to copy and the button is
    // disabled.
    EXPECT_FALSE(inCard(zone, "crashCopy")->isEnabled());

    // Expanding shows the meta line and the stack; without a stack, no block.
    clickItem(inCard(upload, "crashMessageRow"));
    EXPECT_TRUE(waitFor([&] { return crashShown(inCard(upload, "crashStack")); }));
    // The meta line runs user, version, platform. The seed gives just the user id, so "Bence" is
    // not taken from the seeded report.
    EXPECT_EQ(inCard(upload, "crashMeta")->property("text").toString(),
              "Bence \u00B7 1.4.0 \u00B7 linux");
    clickItem(inCard(zone, "crashMessageRow"));
    EXPECT_TRUE(waitFor([&] { return crashShown(inCard(zone, "crashMeta")); }));
    EXPECT_FALSE(crashShown(inCard(zone, "crashStack")));

    clickItem(inCard(upload, "crashCopy"));
    // The clipboard gets the stack with its line break intact, and nothing from the message or the
    // meta line.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "#0 upload()\n#1 send()");
    EXPECT_EQ(toastText(), "Stack trace copied");
}

// Follows one filing from the double click through the ticket page and back to the list, checking
// the server's record, the button's busy state and the lasting mark in turn.
TEST_F(AdminCrashReportsScreenTest, FilingTwiceQuicklyMakesOneTicketThatOpensAndStaysMarked) {
    seed();
    start(demo::kAdminEmail);
    ASSERT_TRUE(listShown());
    const QString upload = "u-bence:fp-upload";
    // Holds the answer back for 300 ms so that the second click lands while the first filing is
    // still under way. Without the delay the first could finish early, and the test would no
    // longer cover overlapping clicks.
    server->control("delay-next", {{"path", "/api/feedback/from-debug"}, {"ms", 300}});
    QQuickItem* file = inCard(upload, "crashFile");
    clickItem(file);
    clickItem(file);
    ASSERT_TRUE(waitFor([&] { return shown("feedbackDetailScreen"); }));
    const QJsonArray uploads = server->control("feedback").value("fromDebug").toArray();
    ASSERT_EQ(uploads.size(), 1);
    const QJsonObject entry = uploads[0].toObject()["entries"].toArray()[0].toObject();
    // Two ids travel with the filing: the entry carries the fingerprint "fp-upload", while its
    // context names the full report id "u-bence:fp-upload", which leads back to the report on the
    // server.
    EXPECT_EQ(entry["id"].toString(), "fp-upload");
    EXPECT_EQ(entry["context"].toObject()["crashReportId"].toString(), upload);
    EXPECT_EQ(toastText(), "Bug report created \u2014 opening ticket");

    // The spinner lasts until the ticket page is closed; the mark stays.
    EXPECT_TRUE(inCard(upload, "crashFile")->property("busy").toBool());
    // Going back ends the busy state, but not necessarily at once, hence the wait below. The
    // button is looked up again instead of going through the earlier pointer.
    navigator().pop();
    stackStill();
    EXPECT_TRUE(waitFor([&] { return !inCard(upload, "crashFile")->property("busy").toBool(); }));
    EXPECT_TRUE(crashShown(inCard(upload, "crashFiled")));
    // The notifier is asked too, so the mark is known to be held there and not just drawn on the
    // card.
    EXPECT_TRUE(client->container.read(crashReportsAdminProvider).isFiled(upload));
}

// Uses the Hungarian locale throughout, so the count line and the failure toast are also checked
// for translation.
TEST_F(AdminCrashReportsScreenTest, AFailedFilingLeavesNoMarkAndSaysSoInHungarian) {
    seed();
    start(demo::kAdminEmail, "hu");
    ASSERT_TRUE(listShown());
    EXPECT_EQ(textOf("crashCountLine"), "2 jelent\u00E9s");
    const QString zone = "u-csilla:fp-zone";
    // Arms a single failure for the filing path. It has to be set before the click that sends the
    // request.
    server->control("fail-next", {{"path", "/api/feedback/from-debug"}, {"status", 500}});
    clickItem(inCard(zone, "crashFile"));
    // The toast tells that the attempt is over. Checking for a missing mark any earlier would pass
    // simply because the answer had not come yet.
    EXPECT_TRUE(
        waitFor([&] { return toastText() == "Nem siker\u00FClt hibajegyet l\u00E9trehozni"; }));
    EXPECT_FALSE(crashShown(inCard(zone, "crashFiled")));
    EXPECT_FALSE(client->container.read(crashReportsAdminProvider).isFiled(zone));
    EXPECT_FALSE(inCard(zone, "crashFile")->property("busy").toBool());
}

// Goes through cancel, single delete and clear in one run, since each step depends on the reports
// the one before left: two, then one, then none.
TEST_F(AdminCrashReportsScreenTest, DeleteAndClearAllAskFirstAndEmptyTheList) {
    seed();
    start(demo::kAdminEmail);
    ASSERT_TRUE(listShown());
    // Cancelling the question keeps the report.
    clickItem(inCard("u-csilla:fp-zone", "crashDelete"));
    ASSERT_TRUE(waitFor([&] { return shown("crashDeleteConfirm"); }));
    click("confirmDialogCancel");
    EXPECT_TRUE(waitFor([&] { return !shown("crashDeleteConfirm"); }));
    EXPECT_EQ(shownCards().size(), 2);

    clickItem(inCard("u-csilla:fp-zone", "crashDelete"));
    ASSERT_TRUE(waitFor([&] { return shown("crashDeleteConfirm"); }));
    click("crashDeleteConfirm");
    // Waits for the card to go and reads the toast afterwards, as the deletion has to travel to
    // the server first.
    EXPECT_TRUE(waitFor([&] { return shownCards() == QStringList{"u-bence:fp-upload"}; }));
    EXPECT_EQ(toastText(), "Crash report deleted");

    click("diagnosticsClear");
    ASSERT_TRUE(waitFor([&] { return shown("crashClearConfirm"); }));
    click("crashClearConfirm");
    // The text is compared as well as the item, because crashEmpty also serves a search without
    // matches, with a different sentence.
    EXPECT_TRUE(waitFor([&] {
        return shown("crashEmpty") && textOf("crashEmpty") == "No crash reports on the server yet.";
    }));
    EXPECT_EQ(toastText(), "All crash reports cleared");
    EXPECT_FALSE(shown("diagnosticsClear"));
    // Signs in separately and reads the list straight from the server. An emptied page alone would
    // not prove that the reports were deleted there.
    const QString token = server->signIn(demo::kAdminEmail).object()["accessToken"].toString();
    EXPECT_TRUE(server->request("GET", "/api/crash-reports", {}, token)
                    .object()["reports"]
                    .toArray()
                    .isEmpty());
}

// The failure is armed before start(), since opening the page triggers the read. It is used up by
// that first read, so the retry gets the real list with both reports.
TEST_F(AdminCrashReportsScreenTest, ALoadFailureOffersRetryWhichLoads) {
    seed();
    server->control("fail-next", {{"path", "/api/crash-reports"}, {"status", 503}});
    start(demo::kAdminEmail);
    ASSERT_TRUE(waitFor([&] { return shown("crashLoadError"); }));
    EXPECT_EQ(textOf("crashLoadErrorText"), "Could not load crash reports.");
    click("crashRetry");
    EXPECT_TRUE(listShown());
    EXPECT_EQ(shownCards().size(), 2);
}

// Reports are seeded although none may appear, so an empty server cannot be the reason for the
// missing list.
TEST_F(AdminCrashReportsScreenTest, SomeoneWhoIsNotAnAdministratorSeesADashAndAsksNothing) {
    seed();
    start(demo::kBenceEmail);
    ASSERT_TRUE(waitFor([&] { return shown("crashNotAllowed"); }));
    EXPECT_EQ(textOf("crashNotAllowed"), "\u2014");
    EXPECT_FALSE(shown("crashSearchField"));
    EXPECT_FALSE(shown("diagnosticsClear"));
    // Leaves time for a late request to arrive; a count taken at once could be 0 merely because
    // the request was still on its way.
    settle(200);
    EXPECT_EQ(listReads(), 0);
}
