// An administrator triages the crash reports every client uploads, from the
// administrator menu: searches, files one as a bug ticket (which opens and
// stays marked across a restart), deletes one and clears the rest.

#include "journey.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Drives the admin crash report page through the real interface, once per language, against
// reports seeded on the test server. Data goes from the seeded JSON to cards named by user and
// entry id, and the filed one comes back through the server's feedback record, so both ends are
// checked. The steps build on each other: the report filed early must still be marked after the
// restart, and the deletions come last because they use up the seeded data. The recursive lookup
// tries each child before that child's own children, and a null root gives null.
QQuickItem* crashJourneyChild(QQuickItem* under, const QString& name) {
    if (!under) return nullptr;
    for (QQuickItem* child : under->childItems()) {
        if (child->objectName() == name) return child;
        if (QQuickItem* found = crashJourneyChild(child, name)) return found;
    }
    return nullptr;
}

class CrashReportsJourney : public Journey, public ::testing::WithParamInterface<const char*> {
protected:
    QString language() const { return QString::fromLatin1(GetParam()); }
    QString say(const char* en, const char* hungarian) const {
        return QString::fromUtf8(language() == QLatin1String("hu") ? hungarian : en);
    }
    // The two reports differ in user, source, message and stack but share version and platform, so
    // only a search on the former can tell them apart. A card's name joins the ids, as in
    // crashReport_u-bence:fp-upload.
    void seedReports() {
        const auto report = [](const char* user, const char* entry, const char* message,
                               const char* source, const char* lastAt, int count,
                               const char* stack) {
            return QJsonObject{
                {"userId", user},
                {"entryId", entry},
                {"message", message},
                {"source", source},
                {"lastAt", lastAt},
                {"count", count},
                {"stack", stack},
                {"telemetry",
                 QJsonObject{{"appVersion", "1.4.0"}, {"platform", "linux"}, {"route", "/chat"}}}};
        };
        server().control(
            "seed-crash-reports",
            {{"reports",
              QJsonArray{report("u-bence", "fp-upload", "Photo upload failed: 503 from /api/media",
                                "api_error", "2026-12-10T10:00:00.000Z", 3,
                                "#0 MediaUploadJob::send()\n#1 UploadQueue::run()"),
                         report("u-csilla", "fp-zone", "Zone save refused", "zone_error",
                                "2026-12-09T08:30:00.000Z", 1, "")}}});
    }
    // A failed ASSERT here leaves only this helper; the test itself runs on and stops at its next
    // waitShown.
    void openCrashReports() {
        click("railSettings");
        ASSERT_TRUE(scrollAndClick("settingsList", "settingsAdminRow"));
        click("adminMenuCrashes");
    }
    // Item names such as crashDelete repeat in every card, so the card is found first and the
    // search stays inside it. Gives null while the card is not there.
    QQuickItem* inCard(const QString& id, const QString& name) {
        return crashJourneyChild(find("crashReport_" + id), name);
    }
};

}  // namespace

TEST_P(CrashReportsJourney, AnAdministratorFilesOneReportDeletesAnotherAndClearsTheRest) {
    seedReports();
    startApp(language());
    signIn(QString::fromLatin1(demo::kAdminEmail));
    openCrashReports();
    ASSERT_TRUE(waitShown("crashReport_u-bence:fp-upload"));
    ASSERT_TRUE(waitShown("crashReport_u-csilla:fp-zone"));
    EXPECT_TRUE(waitForText(say("2 reports", "2 jelent\u00E9s"), "crashCountLine"));
    clickItem(inCard("u-bence:fp-upload", "crashMessageRow"));
    // The item may be missing or exist hidden, so both are tested, and it is looked up afresh on
    // each poll.
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* stack = inCard("u-bence:fp-upload", "crashStack");
        return stack && stack->isVisible();
    }));
    screenshot(QStringLiteral("crash_reports_%1.png").arg(language()));

    // The search runs over user, source, message, platform and version.
    click("crashSearchField");
    // Matches only the source of Csilla's report, so one of the two cards stays and the count line
    // reads 1 of 2.
    type("zone_error");
    ASSERT_TRUE(waitGone("crashReport_u-bence:fp-upload"));
    EXPECT_TRUE(waitForText(say("1 of 2 reports", "1 / 2 jelent\u00E9s"), "crashCountLine"));
    // Typed on after the earlier text without clearing it, so the query becomes zone_errorxyz,
    // which neither report contains.
    type("xyz");
    EXPECT_TRUE(
        waitForText(say("No reports match your search.", "Nincs tal\u00E1lat a keres\u00E9sre."),
                    "crashEmpty"));
    screenshot(QStringLiteral("crash_reports_no_match_%1.png").arg(language()));
    // Selects the whole query first; Backspace alone would take off one letter and leave
    // zone_errorxy, still without a match.
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Backspace);
    ASSERT_TRUE(waitShown("crashReport_u-bence:fp-upload"));

    // Filed as a bug ticket: the ticket opens; back on the list it is marked.
    clickItem(inCard("u-bence:fp-upload", "crashFile"));
    ASSERT_TRUE(waitShown("feedbackDetailScreen"));
    const QJsonArray uploads = server().control("feedback").value("fromDebug").toArray();
    // Must stop the test on failure, since the next line indexes the first upload.
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].toObject()["entries"].toArray()[0].toObject()["id"].toString(),
              "fp-upload");
    // The ticket's own back button, once its page has slid in.
    ASSERT_TRUE(waitShown("feedbackDetailHeading"));
    // Looked up under the ticket screen, as the crash list lies beneath it and a search by name
    // alone could land on another page's button.
    QQuickItem* ticketBack = crashJourneyChild(find("feedbackDetailScreen"), "diagnosticsBack");
    ASSERT_TRUE(waitStill(ticketBack));
    clickItem(ticketBack);
    ASSERT_TRUE(waitGone("feedbackDetailScreen"));
    ASSERT_TRUE(waitShown("crashReport_u-bence:fp-upload"));
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* mark = inCard("u-bence:fp-upload", "crashFiled");
        return mark && mark->isVisible();
    }));
    screenshot(QStringLiteral("crash_reports_filed_%1.png").arg(language()));

    // The mark is this device's and outlives a restart.
    restartApp(language());
    // No sign-in and no new seeding: the session survives the restart and the server still holds
    // both reports.
    openCrashReports();
    ASSERT_TRUE(waitShown("crashReport_u-bence:fp-upload"));
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* mark = inCard("u-bence:fp-upload", "crashFiled");
        return mark && mark->isVisible();
    }));

    // One deleted after its question, then the rest cleared after theirs.
    clickItem(inCard("u-csilla:fp-zone", "crashDelete"));
    ASSERT_TRUE(waitShown("crashDeleteConfirm"));
    screenshot(QStringLiteral("crash_reports_delete_%1.png").arg(language()));
    click("crashDeleteConfirm");
    ASSERT_TRUE(waitGone("crashReport_u-csilla:fp-zone"));
    EXPECT_TRUE(waitForText(
        say("Crash report deleted", "\u00D6sszeoml\u00E1si jelent\u00E9s t\u00F6r\u00F6lve"),
        "toastText"));
    click("diagnosticsClear");
    click("crashClearConfirm");
    // The failed search used the same crashEmpty item, so only the wording tells an empty server
    // from a query without matches.
    EXPECT_TRUE(waitForText(say("No crash reports on the server yet.",
                                "M\u00E9g nincs \u00F6sszeoml\u00E1si jelent\u00E9s a szerveren."),
                            "crashEmpty"));
    // Clearing the reports must leave the filed upload alone: still the one from before.
    EXPECT_EQ(server().control("feedback").value("fromDebug").toArray().size(), 1);
}

// The language becomes the test name's suffix. GoogleTest takes only letters, digits and
// underscores there, so a code like pt-BR would need converting first.
INSTANTIATE_TEST_SUITE_P(Languages, CrashReportsJourney, ::testing::Values("en", "hu"),
                         [](const auto& info) { return std::string(info.param); });
