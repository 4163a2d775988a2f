// The administrator's tools and the diagnostic page through the settings:
// the weather calls, the persona's runs cleared
// after a confirmation, and a sticker given a meaning.

#include "journey.h"

#include <QJsonObject>

namespace {

// Walks the administrator's tools against a development server, once in English and once in
// Hungarian. Each test starts the app, signs in as the administrator and opens the settings, then
// goes its own way to one tool. Results are awaited on the screen; for the clearing of runs, the
// server's log is counted as well. That count takes exact matches of method and path over the
// whole log, so it adds up across the steps of a test.
int requestsTo(DevServer& server, const QString& method, const QString& path) {
    int n = 0;
    for (const auto& r : server.requests()) {
        const QJsonObject o = r.toObject();
        if (o.value("method").toString() == method && o.value("path").toString() == path) ++n;
    }
    return n;
}

class AdminToolsJourney : public Journey, public ::testing::WithParamInterface<const char*> {
protected:
    QString language() const { return QString::fromLatin1(GetParam()); }
    bool hu() const { return language() == QLatin1String("hu"); }
    // Anything but "hu" gets the English text, so a third language needs a change here as well as
    // a new value in the list at the end.
    QString say(const char* en, const char* hungarian) const {
        return QString::fromUtf8(hu() ? hungarian : en);
    }
};

}  // namespace

TEST_P(AdminToolsJourney, TheDiagnosticPageShowsTheDeviceAndTheWeatherCalls) {
    startApp(language());
    signIn(QString::fromLatin1(demo::kAdminEmail));
    click(QStringLiteral("railSettings"));
    ASSERT_TRUE(
        scrollIntoView(QStringLiteral("settingsList"), QStringLiteral("settingsDiagnosticRow")));
    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsDiagnosticRow")));
    ASSERT_TRUE(waitShown(QStringLiteral("debugDeviceCard")));
    ASSERT_TRUE(waitShown(QStringLiteral("debugUsageCard")));
    // A card can be up before its figures are, so the total and the source are waited for on their
    // own.
    EXPECT_TRUE(waitForText(QStringLiteral("412"), QStringLiteral("debugUsageTotal")));
    EXPECT_TRUE(waitForText(QStringLiteral("Nivora"), QStringLiteral("debugUsageSource")));
    screenshot(QStringLiteral("diagnostic_page_%1.png").arg(language()));
}

TEST_P(AdminToolsJourney, PersonaRunsAreClearedOnlyAfterConfirmation) {
    startApp(language());
    signIn(QString::fromLatin1(demo::kAdminEmail));
    click(QStringLiteral("railSettings"));
    ASSERT_TRUE(scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsAdminRow")));
    ASSERT_TRUE(waitShown(QStringLiteral("adminMenuNivora")));
    screenshot(QStringLiteral("admin_menu_%1.png").arg(language()));
    click(QStringLiteral("adminMenuNivora"));
    // This label is translated and goes through say(), while "OK" below reads the same in both
    // languages.
    ASSERT_TRUE(waitForText(say("Skipped (?)", "Kihagyva (?)"), QStringLiteral("nivoraLogLabel")));
    // The runs' labels share one object name, so the run to open is picked by its text.
    clickText(QStringLiteral("OK"), QStringLiteral("nivoraLogLabel"));
    EXPECT_TRUE(waitShown(QStringLiteral("nivoraLogPhase")));
    screenshot(QStringLiteral("nivora_runs_%1.png").arg(language()));

    click(QStringLiteral("diagnosticsClear"));
    click(QStringLiteral("confirmDialogCancel"));
    // The dialog must be gone before the count, otherwise a zero could merely mean that the cancel
    // had not been handled yet.
    ASSERT_TRUE(waitGone(QStringLiteral("confirmDialogTitle")));
    EXPECT_EQ(requestsTo(server(), "DELETE", "/api/nivora/debug/logs"), 0);
    click(QStringLiteral("diagnosticsClear"));
    screenshot(QStringLiteral("nivora_clear_confirm_%1.png").arg(language()));
    click(QStringLiteral("confirmDialogConfirm"));
    EXPECT_TRUE(waitForText(say("No Nivora activity logged yet.",
                                "M\u00E9g nincs napl\u00F3zott Nivora aktivit\u00E1s."),
                            QStringLiteral("nivoraDebugEmpty")));
    // Exactly one, counted from the start of the test: a request sent on the cancelled round, or
    // sent twice on confirming, would make it two.
    EXPECT_EQ(requestsTo(server(), "DELETE", "/api/nivora/debug/logs"), 1);
}

TEST_P(AdminToolsJourney, AStickerGetsAMeaning) {
    startApp(language());
    signIn(QString::fromLatin1(demo::kAdminEmail));
    click(QStringLiteral("railSettings"));
    ASSERT_TRUE(scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsAdminRow")));
    click(QStringLiteral("adminMenuLabels"));
    ASSERT_TRUE(waitShown(QStringLiteral("stickerLabelRow_dog_sad.png")));
    screenshot(QStringLiteral("sticker_labels_%1.png").arg(language()));
    click(QStringLiteral("stickerLabelRow_dog_sad.png"));
    ASSERT_TRUE(waitShown(QStringLiteral("stickerLabelField")));
    // Selects what the field already holds, so the typed text replaces the old meaning and is not
    // added to it.
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("gloomy, blue"));
    screenshot(QStringLiteral("sticker_label_dialog_%1.png").arg(language()));
    // The Return key alone has to save the dialog; no button is clicked.
    press(Qt::Key_Return);
    EXPECT_TRUE(waitForText(QStringLiteral("gloomy, blue"), QStringLiteral("stickerLabelText")));
    // The message puts the meaning in the quotation marks of its language, so the two expected
    // texts differ in more than the word.
    EXPECT_TRUE(waitForText(say("Saved \"gloomy, blue\"", "Mentve: \u201Egloomy, blue\u201D"),
                            QStringLiteral("toastText")));
}

// The parameter itself serves as the name of the run, so a new value may contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Languages, AdminToolsJourney, ::testing::Values("en", "hu"),
                         [](const auto& info) { return std::string(info.param); });
