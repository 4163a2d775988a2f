// The kittens' health list as a person reaches it in the running client:
// from the home's weight-change card under the tracking card, and from the
// "Health records" tile of the cat settings page; back returns to where they
// were. The same list shows as a column in a narrow window and as one row
// in a wide one; a hovered and a pressed card, and the home card with two
// kittens, under the tracking card and alone, in English and Hungarian.

#include "journey.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QTest>

namespace {

class PetHealthListJourney : public Journey {
protected:
    // Signed in with the seeded household: Mici and Cirmi have weight
    // changes, so the home card shows both.
    void homeWithHealthCard(const QString& language) {
        startApp(language);
        signIn(QString::fromLatin1(demo::kAdminEmail));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenHomeCard")));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenWeightDiffChipRight")));
        ASSERT_TRUE(waitForText(QStringLiteral("Cirmi"), QStringLiteral("kittenWeightDiffName")));
    }
    // Only Mici in the health records.
    void onlyMici() {
        const QJsonArray weighIns{
            QJsonObject{{"id", "w-1"}, {"date", "2026-11-01"}, {"weightGrams", 4000}},
            QJsonObject{{"id", "w-2"}, {"date", "2026-12-01"}, {"weightGrams", 3950}}};
        const QJsonObject mici{{"id", "k-mici"},
                               {"name", "Mici"},
                               {"sex", "FEMALE"},
                               {"birthDate", "2023-04-12"},
                               {"weightRecords", weighIns},
                               {"vaccinations", QJsonArray{}},
                               {"bloodTests", QJsonArray{}},
                               {"dailyActivities", QJsonArray{}},
                               {"events", QJsonArray{}},
                               {"noteItems", QJsonArray{}}};
        server().control(
            "kelvix", {{"kittens", QJsonArray{QJsonObject{{"inline", true}, {"detail", mici}}}}});
    }
    // The kittens in the window, in the list's order; a narrow window shows
    // only the first ones without scrolling.
    bool listShowsKittens(int inWindow = 3) {
        const QStringList expected =
            QStringList{"Mici", "Cirmi", QString::fromUtf8("bogyó")}.mid(0, inWindow);
        QStringList shown;
        const bool ok = waitFor([&] {
            shown.clear();
            for (QQuickItem* name : findAll(QStringLiteral("kittenHealthCardName")))
                if (name->isVisible()) shown << shownText(name).trimmed();
            return shown.mid(0, inWindow) == expected;
        });
        EXPECT_TRUE(ok) << shown.join(", ").toStdString();
        if (!ok) screenshot(QStringLiteral("pet_health_list_unexpected"));
        return ok;
    }
    void backFromList() {
        click(QStringLiteral("diagnosticsBack"));
        ASSERT_TRUE(waitGone(QStringLiteral("kittenHealthListScreen")));
    }
    QQuickItem* firstCard() {
        QQuickItem* card = nullptr;
        waitFor([&] {
            const QList<QQuickItem*> cards = findAll(QStringLiteral("kittenHealthCard"));
            card = cards.isEmpty() ? nullptr : cards.first();
            return card && card->isVisible();
        });
        if (card) waitStill(card);
        return card;
    }
    // Until every shown card has finished its entrance (faded in, slid up):
    // a picture taken before is half transparent.
    bool waitEntrances() {
        return waitFor([&] {
            for (QQuickItem* card : findAll(QStringLiteral("kittenHealthCard"))) {
                for (QQuickItem* child : card->childItems()) {
                    if (child->objectName() != QLatin1String("kittenHealthCardBody")) continue;
                    if (child->opacity() < 1.0 || !waitStill(child)) return false;
                }
            }
            return true;
        });
    }
    // The home faded in and its cards in their places.
    bool homeAtRest() {
        return waitFor([&] {
            QQuickItem* home = find(QStringLiteral("homeTabContent"));
            QQuickItem* row = find(QStringLiteral("kittenWeightDiffRow"));
            return home && home->opacity() >= 1.0 && row && waitStill(row);
        });
    }
    void resizeWindow(int width) {
        window()->resize(width, window()->height());
        settle();
    }
};

}  // namespace

TEST_F(PetHealthListJourney, FromTheHomeCardAndFromTheCatSettingsToTheSameList) {
    homeWithHealthCard(QStringLiteral("en"));
    screenshot(QStringLiteral("pet_health_home_card_two_en"));

    click(QStringLiteral("kittenWeightDiffRow"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenHealthListScreen")));
    ASSERT_TRUE(waitForText(QStringLiteral("Kittens Health"), QStringLiteral("diagnosticsTitle")));
    ASSERT_TRUE(listShowsKittens());
    EXPECT_TRUE(waitForText(QStringLiteral("Report by Nivora · Dec 7 – Dec 13"),
                            QStringLiteral("kittenHealthSummaryByline")));
    backFromList();
    ASSERT_TRUE(waitShown(QStringLiteral("kittenWeightDiffRow")));

    click(QStringLiteral("railSettings"));
    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsKittenRow")));
    ASSERT_TRUE(waitShown(QStringLiteral("settingsKittenHealthRecords")));
    click(QStringLiteral("settingsKittenHealthRecords"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenHealthListScreen")));
    ASSERT_TRUE(listShowsKittens());
    backFromList();
    EXPECT_TRUE(waitShown(QStringLiteral("settingsKittenHealthRecords")));
}

TEST_F(PetHealthListJourney, HungarianListWideNarrowHoveredAndPressed) {
    homeWithHealthCard(QStringLiteral("hu"));
    screenshot(QStringLiteral("pet_health_home_card_two_hu"));
    click(QStringLiteral("kittenWeightDiffRow"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenHealthListScreen")));
    ASSERT_TRUE(
        waitForText(QString::fromUtf8("Macskák egészsége"), QStringLiteral("diagnosticsTitle")));
    ASSERT_TRUE(listShowsKittens());
    EXPECT_TRUE(waitForText(QString::fromUtf8("Nivora jelentése · Dec 7 – Dec 13"),
                            QStringLiteral("kittenHealthSummaryByline")));

    resizeWindow(1100);
    ASSERT_TRUE(waitShown(QStringLiteral("kittenHealthCardsRow")));
    ASSERT_TRUE(listShowsKittens());
    QQuickItem* card = firstCard();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(waitEntrances());
    screenshot(QStringLiteral("pet_health_list_wide_hu"));
    hover(card);
    ASSERT_TRUE(waitFor([&] { return card->property("hovered").toBool(); }));
    waitStill(card);
    screenshot(QStringLiteral("pet_health_list_hovered_hu"));

    resizeWindow(440);
    ASSERT_TRUE(waitShown(QStringLiteral("kittenHealthCardsColumn")));
    ASSERT_TRUE(listShowsKittens(2));
    card = firstCard();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(waitEntrances());
    QTest::mousePress(window(), Qt::LeftButton, {},
                      card->mapToScene(QPointF(card->width() / 2, 40)).toPoint());
    ASSERT_TRUE(waitFor([&] { return card->property("pressed").toBool(); }));
    screenshot(QStringLiteral("pet_health_list_pressed_narrow_hu"));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(2, window()->height() - 2));
    ASSERT_TRUE(waitFor([&] { return !card->property("pressed").toBool(); }));
    backFromList();
    EXPECT_TRUE(waitShown(QStringLiteral("kittenWeightDiffRow")));
}

TEST_F(PetHealthListJourney, OneKittensHomeCardAloneWhenTheTrackingCardIsOff) {
    onlyMici();
    startApp(QStringLiteral("en"));
    signIn(QString::fromLatin1(demo::kAdminEmail));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenHomeCard")));
    ASSERT_TRUE(waitForText(QStringLiteral("-50 g"), QStringLiteral("kittenWeightDiffLabel")));
    QQuickItem* right = find(QStringLiteral("kittenWeightDiffChipRight"));
    EXPECT_TRUE(!right || !right->isVisible());
    EXPECT_TRUE(homeAtRest());
    screenshot(QStringLiteral("pet_health_home_card_one_en"));
    click(QStringLiteral("railSettings"));
    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsKittenRow")));
    ASSERT_TRUE(waitShown(QStringLiteral("settingsKittenHomeCard")));
    // Past the page's entrance, with the switch answering.
    ASSERT_TRUE(waitGone(QStringLiteral("settingsKittenRow")));
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* tile = find(QStringLiteral("settingsKittenHomeCard"));
        return tile && tile->isEnabled() && tile->property("checked").toBool() && waitStill(tile);
    }));
    click(QStringLiteral("settingsKittenHomeCard"));
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* tile = find(QStringLiteral("settingsKittenHomeCard"));
        return tile && !tile->property("checked").toBool();
    }));
    // Back through the cat page and the settings to the home.
    for (const char* page : {"settingsKittenHomeCard", "settingsLanguageRow"}) {
        ASSERT_TRUE(clickTopmost(QStringLiteral("diagnosticsBack")));
        ASSERT_TRUE(waitGone(QString::fromLatin1(page)));
    }
    ASSERT_TRUE(waitShown(QStringLiteral("kittenWeightDiffRow")));
    ASSERT_TRUE(waitGone(QStringLiteral("kittenHomeCard")));
    EXPECT_TRUE(homeAtRest());
    screenshot(QStringLiteral("pet_health_home_card_alone_en"));
    click(QStringLiteral("kittenWeightDiffRow"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenHealthListScreen")));
    backFromList();
    EXPECT_TRUE(waitShown(QStringLiteral("kittenWeightDiffRow")));
}
