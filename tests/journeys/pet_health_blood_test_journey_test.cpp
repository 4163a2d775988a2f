// A blood panel as a person reaches it in the running client: the home's
// weight card, the health list, Mici's detail, one of her blood test rows;
// the panel's cards, its flagged values and the assistant's reading, the
// table scrolled sideways in a narrow window, and back to the same place in
// the detail. In Hungarian from the settings: a panel whose reading is
// pending, and one the server fails to send, shown as an error until Retry.
// Offline, a panel read once opens from the saved copy.

#include "journey.h"

#include <QJsonObject>
#include <QQuickItem>

namespace {

class PetHealthBloodTestJourney : public Journey {
protected:
    void TearDown() override {
        Journey::TearDown();
        // The next journey finds a running server.
        if (!server().isRunning()) server().restart();
    }
    void openMiciFromHome(const QString& language) {
        startApp(language);
        signIn(QString::fromLatin1(demo::kAdminEmail));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenWeightDiffRow")));
        click(QStringLiteral("kittenWeightDiffRow"));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenHealthListScreen")));
        openMici();
    }
    void openMiciFromSettings(const QString& language) {
        startApp(language);
        signIn(QString::fromLatin1(demo::kAdminEmail));
        click(QStringLiteral("railSettings"));
        ASSERT_TRUE(
            scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsKittenRow")));
        click(QStringLiteral("settingsKittenHealthRecords"));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenHealthListScreen")));
        openMici();
    }
    void openMici() {
        QQuickItem* card = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (QQuickItem* c : findAll(QStringLiteral("kittenHealthCard")))
                if (c->isVisible() && c->property("name").toString() == u"Mici") card = c;
            return card != nullptr;
        }));
        waitStill(card);
        clickItem(card, QPointF(card->width() / 2, 30));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenHealthDetailScreen")));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenInformationCard")));
    }
    // Scrolls the detail to its blood tests and clicks the row of that date.
    void openBloodTest(const QString& date) {
        ASSERT_TRUE(scrollIntoView(QStringLiteral("kittenHealthDetailFlick"),
                                   QStringLiteral("kittenDetailBloodTests")));
        ASSERT_TRUE(waitForText(date, QStringLiteral("kelvixCompactLabel")));
        QQuickItem* flick = find(QStringLiteral("kittenHealthDetailFlick"));
        ASSERT_TRUE(waitFor([&] { return !flick->property("moving").toBool(); }));
        QQuickItem* row = findText(date, QStringLiteral("kelvixCompactLabel"));
        ASSERT_TRUE(waitStill(row));
        ASSERT_TRUE(wheelUntilShown(flick, row)) << "the row of " << date.toStdString();
        detailScroll = flick->property("contentY").toReal();
        clickText(date, QStringLiteral("kelvixCompactLabel"));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenBloodTestScreen")));
        // The page has slid in before anything on it is looked at.
        ASSERT_TRUE(waitStill(find(QStringLiteral("kittenBloodTestScreen"))));
    }
    // Back with the top page's button: the detail where it was left.
    void backToDetail() {
        ASSERT_TRUE(clickTopmost(QStringLiteral("diagnosticsBack")));
        ASSERT_TRUE(waitGone(QStringLiteral("kittenBloodTestScreen")));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenDetailBloodTests")));
        EXPECT_EQ(find(QStringLiteral("kittenHealthDetailFlick"))->property("contentY").toReal(),
                  detailScroll);
    }

    qreal detailScroll = 0;
};

}  // namespace

TEST_F(PetHealthBloodTestJourney, FromTheHomeCardToAPanelItsReadingNarrowAndBack) {
    openMiciFromHome(QStringLiteral("en"));
    openBloodTest(QStringLiteral("Mar 2, 2026"));
    ASSERT_TRUE(
        waitForText(QStringLiteral("Blood Test Result"), QStringLiteral("diagnosticsTitle")));
    ASSERT_TRUE(
        waitForText(QStringLiteral("Hematology"), QStringLiteral("kittenBloodCategoryTitle")));
    EXPECT_TRUE(
        waitForText(QStringLiteral("Chemistry"), QStringLiteral("kittenBloodCategoryTitle")));
    EXPECT_TRUE(
        waitForText(QStringLiteral("March 2, 2026"), QStringLiteral("kittenBloodSummaryText")));
    EXPECT_TRUE(
        waitForText(QStringLiteral("2 abnormal"), QStringLiteral("kittenBloodSummaryText")));
    EXPECT_TRUE(
        waitForText(QStringLiteral("Hematokrit"), QStringLiteral("kittenBloodRowSecondName")));
    EXPECT_TRUE(waitForText(QStringLiteral("HIGH"), QStringLiteral("kittenBloodFlagText")));
    EXPECT_TRUE(
        waitForText(QStringLiteral("Fasting sample"), QStringLiteral("kittenBloodNotesText")));
    settle();
    screenshot(QStringLiteral("pet_health_blood_test_en"));

    ASSERT_TRUE(scrollIntoView(QStringLiteral("kittenBloodTestFlick"),
                               QStringLiteral("kittenBloodInterpretationText")));
    ASSERT_TRUE(waitForText(QStringLiteral("White cells are slightly high"),
                            QStringLiteral("kittenBloodInterpretationText")));
    settle();
    screenshot(QStringLiteral("pet_health_blood_test_reading_en"));

    // A narrow window: the table keeps its width and is dragged sideways.
    window()->resize(480, 780);
    QQuickItem* scroll = nullptr;
    ASSERT_TRUE(waitFor([&] {
        scroll = find(QStringLiteral("kittenBloodTableScroll"));
        return scroll && scroll->property("interactive").toBool();
    }));
    ASSERT_TRUE(scrollIntoView(QStringLiteral("kittenBloodTestFlick"),
                               QStringLiteral("kittenBloodTableScroll")));
    waitStill(scroll);
    drag(scroll, QPointF(scroll->width() - 30, 50), QPointF(30, 50), 12);
    ASSERT_TRUE(waitFor([&] { return scroll->property("contentX").toReal() > 100; }));
    ASSERT_TRUE(waitFor([&] { return !scroll->property("moving").toBool(); }));
    settle();
    screenshot(QStringLiteral("pet_health_blood_test_narrow_en"));
    window()->resize(1120, 780);

    backToDetail();
}

TEST_F(PetHealthBloodTestJourney, HungarianAPendingReadingAndAFailedPanelRetried) {
    // The server fails one panel from the start, so its background save
    // fails too and nothing of it is on the device.
    server().control("fail-next", {{"path", "/api/kelvix/kittens/k-mici/bloodtests/bt-mici-3"},
                                   {"status", 500},
                                   {"body", QJsonObject{{"error", "Lab down"}}},
                                   {"count", 50}});
    openMiciFromSettings(QStringLiteral("hu"));
    openBloodTest(QStringLiteral("Jun 10, 2026"));
    ASSERT_TRUE(
        waitForText(QString::fromUtf8("Vérkép eredmény"), QStringLiteral("diagnosticsTitle")));
    ASSERT_TRUE(
        waitForText(QString::fromUtf8("Hematológia"), QStringLiteral("kittenBloodCategoryTitle")));
    ASSERT_TRUE(scrollIntoView(QStringLiteral("kittenBloodTestFlick"),
                               QStringLiteral("kittenBloodInterpretationText")));
    ASSERT_TRUE(waitForText(QString::fromUtf8("Nivora kb. 1 órával"),
                            QStringLiteral("kittenBloodInterpretationText")));
    settle();
    screenshot(QStringLiteral("pet_health_blood_test_pending_hu"));
    backToDetail();

    // The failing panel: the error view with the request's own text, then
    // Retry once the server answers again.
    openBloodTest(QStringLiteral("Sep 1, 2026"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenBloodTestError")));
    ASSERT_TRUE(waitForText(QStringLiteral("ApiError [badResponse]"),
                            QStringLiteral("kittenBloodTestErrorText")));
    settle();
    screenshot(QStringLiteral("pet_health_blood_test_error_hu"));
    server().control("clear-faults");
    click(QStringLiteral("kittenBloodTestRetry"));
    ASSERT_TRUE(
        waitForText(QString::fromUtf8("Kémia"), QStringLiteral("kittenBloodCategoryTitle")));
    EXPECT_TRUE(
        waitForText(QString::fromUtf8("1 eltérés"), QStringLiteral("kittenBloodSummaryText")));
    settle();
    screenshot(QStringLiteral("pet_health_blood_test_hu"));
    backToDetail();
}

// A panel read once stays readable without the server: with the server
// gone and the detail pulled to refresh (the client now counts itself
// offline, under the detail's banner), the same row opens the saved panel.
TEST_F(PetHealthBloodTestJourney, APanelReadOnceOpensFromTheSavedCopyOffline) {
    openMiciFromHome(QStringLiteral("en"));
    openBloodTest(QStringLiteral("Mar 2, 2026"));
    ASSERT_TRUE(
        waitForText(QStringLiteral("Hematology"), QStringLiteral("kittenBloodCategoryTitle")));
    backToDetail();

    expectPlatformWarning(QStringLiteral("QSocketNotifier: Invalid socket specified"));
    server().stop();
    bool banner = false;
    for (int pull = 0; pull < 3 && !banner; ++pull) {
        ASSERT_TRUE(pullToRefresh(QStringLiteral("kittenHealthDetailFlick")));
        banner = waitForText(QStringLiteral("Showing saved health records (offline)"),
                             QStringLiteral("kittenDetailOfflineText"), kStepMs / 2);
    }
    ASSERT_TRUE(banner) << "the offline banner never showed";

    openBloodTest(QStringLiteral("Mar 2, 2026"));
    // The saved copy keeps no categories: its results stand in one card.
    ASSERT_TRUE(waitForText(QStringLiteral("Other"), QStringLiteral("kittenBloodCategoryTitle")));
    EXPECT_TRUE(waitForText(QStringLiteral("White blood cells")));
    EXPECT_TRUE(
        waitForText(QStringLiteral("2 abnormal"), QStringLiteral("kittenBloodSummaryText")));
    EXPECT_EQ(find(QStringLiteral("kittenBloodTestError")), nullptr);
    settle();
    screenshot(QStringLiteral("pet_health_blood_test_saved_en"));
    backToDetail();
}
