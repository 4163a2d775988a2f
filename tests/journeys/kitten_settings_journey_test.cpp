// The cats' settings as the founder and a viewer reach them from the
// settings hub: the home card switch takes the card off the home, the
// founder ticks who else may see the cats and saves, a failed load of that
// list offers Retry and nothing to save, and a viewer sees no founder rows.
// Snoozing the alerts and updating the zones answer from the dev server.

#include "journey.h"

namespace {

class KittenSettingsJourney : public Journey {
protected:
    void openKittenSettings(const char* email, const QString& language = QStringLiteral("en")) {
        startApp(language);
        signIn(QString::fromLatin1(email));
        click(QStringLiteral("railSettings"));
        ASSERT_TRUE(
            scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsKittenRow")));
        ASSERT_TRUE(waitShown(QStringLiteral("settingsKittenHomeCard")));
        ASSERT_TRUE(waitGone(QStringLiteral("settingsKittenRow")));
    }
    // Turns the wheel over the page until the row shows, as a person scrolls.
    void scrollTo(const QString& row) {
        ASSERT_TRUE(scrollIntoView(QStringLiteral("settingsKittenList"), row));
    }
    int requests(const char* method, const char* path) {
        int n = 0;
        for (const auto& r : server().requests())
            n += r.toObject().value("method").toString() == method &&
                 r.toObject().value("path").toString() == path;
        return n;
    }
    bool switchOn(const QString& row) {
        QQuickItem* tile = find(row);
        return tile && tile->property("checked").toBool();
    }
};

}  // namespace

TEST_F(KittenSettingsJourney, TheFounderSwitchesTheHomeCardAndChoosesViewers) {
    openKittenSettings(demo::kAdminEmail);
    EXPECT_TRUE(waitShown(QStringLiteral("settingsKittenHealthRecords")));
    ASSERT_TRUE(switchOn(QStringLiteral("settingsKittenHomeCard")));
    screenshot(QStringLiteral("kitten_settings_founder"));

    // The home card switch reaches the server; the card leaves the home.
    click(QStringLiteral("settingsKittenHomeCard"));
    ASSERT_TRUE(waitFor([&] { return !switchOn(QStringLiteral("settingsKittenHomeCard")); }));

    // Snooze for 30 minutes: the subtitle names the end.
    scrollTo(QStringLiteral("settingsKittenSnooze"));
    click(QStringLiteral("settingsKittenSnooze"));
    click(QStringLiteral("settingsKittenSnoozeChoice_30"));
    screenshot(QStringLiteral("kitten_settings_snoozed"));
    EXPECT_TRUE(waitFor([&] {
        for (QQuickItem* line : findAll(QStringLiteral("settingsTileSubtitle")))
            if (shownText(line).startsWith(QStringLiteral("Until "))) return true;
        return false;
    }));

    // Updating the zones tells how many came.
    scrollTo(QStringLiteral("settingsKittenUpdateZones"));
    click(QStringLiteral("settingsKittenUpdateZones"));
    EXPECT_TRUE(waitForText(QStringLiteral("4 zones updated"), QStringLiteral("toastText")));

    // The viewer list: Bence sees the cats; Csilla is ticked and saved.
    scrollTo(QStringLiteral("settingsKittenHouseZone"));
    scrollTo(QStringLiteral("settingsKittenViewers"));
    click(QStringLiteral("settingsKittenViewers"));
    ASSERT_TRUE(
        waitShown(QStringLiteral("kittenViewerTick_") + QString::fromLatin1(demo::kCsillaId)));
    EXPECT_TRUE(find(QStringLiteral("kittenViewerTick_") + QString::fromLatin1(demo::kBenceId))
                    ->property("checked")
                    .toBool());
    EXPECT_FALSE(find(QStringLiteral("kittenViewerRow_") + QString::fromLatin1(demo::kAdminId)))
        << "the founder is not listed";
    click(QStringLiteral("kittenViewerRow_") + QString::fromLatin1(demo::kCsillaId));
    screenshot(QStringLiteral("kitten_viewers"));
    click(QStringLiteral("kittenViewersSave"));
    EXPECT_TRUE(waitForText(QStringLiteral("Viewer list updated"), QStringLiteral("toastText")));

    // Back and in again: the server's list, Csilla included.
    click(QStringLiteral("diagnosticsBack"));
    ASSERT_TRUE(waitShown(QStringLiteral("settingsKittenViewers")));
    click(QStringLiteral("settingsKittenViewers"));
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* tick =
            find(QStringLiteral("kittenViewerTick_") + QString::fromLatin1(demo::kCsillaId));
        return tick && tick->property("checked").toBool();
    }));
}

TEST_F(KittenSettingsJourney, AFailedViewerLoadOffersRetryAndNothingToSave) {
    openKittenSettings(demo::kAdminEmail, QStringLiteral("hu"));
    server().control("fail-next", {{"path", "/api/tractive/admin/viewers"}, {"count", 1}});
    scrollTo(QStringLiteral("settingsKittenViewers"));
    click(QStringLiteral("settingsKittenViewers"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenViewersRetry")));
    EXPECT_TRUE(waitForText(QString::fromUtf8("Nem sikerült betölteni a nézőlistát"),
                            QStringLiteral("kittenViewersError")));
    EXPECT_FALSE(find(QStringLiteral("kittenViewersSave"))->isEnabled());
    screenshot(QStringLiteral("kitten_viewers_error_hu"));
    click(QStringLiteral("kittenViewersRetry"));
    ASSERT_TRUE(
        waitShown(QStringLiteral("kittenViewerTick_") + QString::fromLatin1(demo::kBenceId)));
    EXPECT_TRUE(find(QStringLiteral("kittenViewersSave"))->isEnabled());
}

TEST_F(KittenSettingsJourney, AViewerSeesNoFounderRows) {
    openKittenSettings(demo::kBenceEmail);
    scrollTo(QStringLiteral("settingsKittenLabelZones"));
    EXPECT_FALSE(find(QStringLiteral("settingsKittenViewers")));
    EXPECT_FALSE(find(QStringLiteral("settingsKittenHouseZone")));
    EXPECT_FALSE(find(QStringLiteral("settingsKittenFounder")));
    EXPECT_EQ(requests("GET", "/api/nivora/settings"), 0) << "only the founder asks";
    screenshot(QStringLiteral("kitten_settings_viewer"));
}

// The founder's persona setting at the foot of the page: loaded once, a
// refused change goes back, an accepted one stays.
TEST_F(KittenSettingsJourney, TheFounderChoosesTheWeeklyReportModel) {
    openKittenSettings(demo::kAdminEmail);
    scrollTo(QStringLiteral("settingsKittenSummaryPro"));
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* row = find(QStringLiteral("settingsKittenSummaryPro"));
        return row && row->property("interactive").toBool();
    }));
    ASSERT_TRUE(switchOn(QStringLiteral("settingsKittenSummaryPro")));
    screenshot(QStringLiteral("kitten_settings_founder_section"));
    server().control("fail-next", {{"path", "/api/nivora/settings"}, {"method", "PATCH"}});
    click(QStringLiteral("settingsKittenSummaryPro"));
    ASSERT_TRUE(waitFor([&] { return requests("PATCH", "/api/nivora/settings") == 1; }));
    EXPECT_TRUE(waitFor([&] { return switchOn(QStringLiteral("settingsKittenSummaryPro")); }))
        << "a refused change goes back";
    click(QStringLiteral("settingsKittenSummaryPro"));
    ASSERT_TRUE(waitFor([&] { return requests("PATCH", "/api/nivora/settings") == 2; }));
    EXPECT_TRUE(waitFor([&] { return !switchOn(QStringLiteral("settingsKittenSummaryPro")); }));
    EXPECT_EQ(requests("GET", "/api/nivora/settings"), 1);
}
