// The home's weight-change card against the dev server: the first two
// kittens by name with their change texts and colours, the right half empty
// with one kitten, the corners under the tracking card, any number of taps
// opening the health list once, and the vitals' age moving on with the
// virtual clock only while an age shows.
#include "widgets/pet_health/kitten_weight_diff_card.h"
#include "core/shell/app_navigator.h"
#include "kitten_health_list_fixture.h"
#include "widgets/settings/settings_common.h"

namespace {

// The card property is required, so the page cannot be created without the initial properties that
// showCard() passes. The card takes the page's width and so follows the size asked for there.
const QByteArray kWeightCardPage = R"(import QtQuick
import Quillo
Item {
    id: page
    required property KittenWeightDiffCardModel card
    KittenWeightDiffCard {
        y: 24
        width: page.width
        card: page.card
    }
})";

class KittenWeightDiffCardTest : public KittenHealthListFixture {
protected:
    std::unique_ptr<KittenWeightDiffCardModel> card;

    // Destroys the model for the fixture, since it is built on the client's container.
    void dropModels() override { card.reset(); }

    KelvixWeightDiffsNotifier& diffs() { return c().read(kelvixWeightDiffsProvider); }
    // Before the first value the list counts as empty, so a count of 0 would be met as soon as
    // nothing is in flight. A failed assertion leaves only this helper, and the test goes on after
    // it.
    void diffsLoaded(int count) {
        ASSERT_TRUE(waitFor([&] {
            return !diffs().inFlight() &&
                   diffs().state().value.value_or(QList<KelvixWeightDiff>{}).size() == count;
        }));
    }
    // An index past the end gives an empty map, so a missing chip fails the comparison instead of
    // crashing the test.
    QVariantMap chip(int i) { return card->chips().value(i).toMap(); }
    QQuickItem* showCard(int width = 480) {
        return showInView(QUrl(QStringLiteral("qrc:/test/WeightCard.qml")), kWeightCardPage,
                          {{"card", QVariant::fromValue(card.get())}}, QSize(width, 180));
    }
    // The point is in the item's own coordinates and is mapped to the scene before the click.
    void clickAt(QQuickItem* item, QPointF at) {
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, item->mapToScene(at).toPoint());
    }
};

TEST_F(KittenWeightDiffCardTest, TwoKittensByNameWithTheirChangesAndColours) {
    signedInWithList();
    diffsLoaded(3);  // Mici, Cirmi and Pötty have two weigh-ins
    card = std::make_unique<KittenWeightDiffCardModel>(c());
    ASSERT_EQ(card->view(), "chips");
    // Three kittens have a change but the card has two halves, so by name Cirmi and Mici are shown
    // and Pötty is left out.
    ASSERT_EQ(card->chips().size(), 2);
    EXPECT_EQ(chip(0).value("name"), "Cirmi");
    EXPECT_EQ(chip(0).value("diffText"), "-60 g");
    EXPECT_EQ(chip(0).value("diffColor").value<QColor>().rgba(), 0xFFDC2626);
    // Cirmi has no photo here: the address is empty, and the initial and the pastel colour are
    // there to be drawn in its place.
    EXPECT_EQ(chip(0).value("photoUrl"), "");
    EXPECT_EQ(chip(0).value("initial"), "C");
    EXPECT_EQ(chip(0).value("pastel").value<QColor>(), settingsPastelColor("Cirmi"));
    EXPECT_EQ(chip(1).value("name"), "Mici");
    EXPECT_EQ(chip(1).value("diffText"), "+100 g");
    EXPECT_EQ(chip(1).value("diffColor").value<QColor>().rgba(), 0xFF059669);
    EXPECT_EQ(chip(1).value("photoUrl"), origin2Photo("mici.png"));

    // Under the tracking card both chips have narrow top corners.
    EXPECT_TRUE(card->attached());
    EXPECT_EQ(card->leftCorners().value("topLeft").toDouble(), 4);
    EXPECT_EQ(card->rightCorners().value("topRight").toDouble(), 4);
    // Without pets there is no tracking card above, and the same model moves its outer top corners
    // from 4 back to 20.
    setTracking({});
    EXPECT_FALSE(card->attached());
    EXPECT_EQ(card->leftCorners().value("topLeft").toDouble(), 20);
    EXPECT_EQ(card->rightCorners().value("topRight").toDouble(), 20);

    QQuickItem* page = showCard();
    ASSERT_NE(page, nullptr);
    QQuickItem* left = healthFind(page, "kittenWeightDiffChipLeft");
    QQuickItem* right = healthFind(page, "kittenWeightDiffChipRight");
    ASSERT_TRUE(healthShown(left));
    ASSERT_TRUE(healthShown(right));
    EXPECT_EQ(healthFind(left, "kittenWeightDiffLabel")->property("text"), "-60 g");
    EXPECT_EQ(healthFind(right, "kittenWeightDiffName")->property("text"), "Mici");
    EXPECT_LT(left->x(), right->x());
    screenshot(QStringLiteral("kitten_weight_diff_card_two.png"));

    // Gate closed: no card at all.
    setTracking({}, false);
    ASSERT_TRUE(waitFor([&] { return card->view() == "none"; }));
    // The item still exists, but with no implicit height it takes no room in the home's layout.
    EXPECT_EQ(healthFind(page, "kittenWeightDiffCard")->implicitHeight(), 0);
}

TEST_F(KittenWeightDiffCardTest, AnyNumberOfTapsOpensTheListOnceEvenOnTheEmptyHalf) {
    // Mici alone has a change.
    QJsonArray household = this->household();
    // The later index goes first; removing 1 before 3 would shift the rest and take out the wrong
    // kitten.
    household.removeAt(3);
    household.removeAt(1);
    kelvix({{"kittens", household}});
    signedInWithListAlreadySeeded();
    diffsLoaded(1);
    card = std::make_unique<KittenWeightDiffCardModel>(c());
    QQuickItem* page = showCard();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(healthShown(healthFind(page, "kittenWeightDiffChipRight")));
    QQuickItem* row = healthFind(page, "kittenWeightDiffRow");
    ASSERT_TRUE(healthShown(row));

    AppNavigator& navigator = c().read(appNavigatorProvider);
    ASSERT_EQ(navigator.depth(), 1);
    // Three quarters of the width is the middle of the right half, where no chip is drawn; the row
    // itself has to take the tap.
    const QPointF emptyHalf(row->width() * 0.75, row->height() / 2);
    // The five taps follow each other with no wait between them, so the later ones come while the
    // first is still being handled.
    for (int i = 0; i < 5; ++i) clickAt(row, emptyHalf);
    ASSERT_TRUE(waitFor([&] { return navigator.depth() == 2; }));
    for (int i = 0; i < 3; ++i) clickAt(row, QPointF(10, 10));
    // Runs the events still waiting, so that a second opening would have raised the depth before
    // it is checked.
    QTest::qWait(0);
    EXPECT_EQ(navigator.depth(), 2);
    EXPECT_EQ(navigator.top().page.kind, "KittenHealthListScreen");
    // The flag stays set while the list is open, which holds back further taps; it clears after
    // the route is popped.
    EXPECT_TRUE(card->opening());

    // Back on the home, the next tap opens it again.
    navigator.popAppRoute();
    ASSERT_TRUE(waitFor([&] { return !card->opening(); }));
    clickAt(row, QPointF(10, 10));
    ASSERT_TRUE(waitFor([&] { return navigator.depth() == 2; }));
    screenshot(QStringLiteral("kitten_weight_diff_card_one.png"));
}

TEST_F(KittenWeightDiffCardTest, TheVitalsAgeMovesOnWithTheClockOnlyWhileItShows) {
    // Bogyó gets a second weigh-in; her collar measured 25 minutes ago.
    QJsonArray household = this->household();
    QJsonObject bogyo = household[2].toObject();
    QJsonObject detail = bogyo.value("detail").toObject();
    // Two weigh-ins are needed for a change: 3050 less 3000 gives the "+50 g" below, and Bogyó
    // becomes the fourth kitten with one.
    detail.insert("weightRecords", QJsonArray{weighIn("w-8", "2026-12-01", 3000),
                                              weighIn("w-9", "2026-12-10", 3050)});
    bogyo.insert("detail", detail);
    household[2] = bogyo;
    kelvix({{"kittens", household}});
    QList<TractivePet> pets = collarPets();
    // 25 minutes and 40 seconds ago reads as 25m, so the age is rounded down to whole minutes.
    pets[1].vitalsFetchedAt = client->clock.now().addSecs(-25 * 60 - 40);
    signedInWithListAlreadySeeded(pets);
    diffsLoaded(4);
    card = std::make_unique<KittenWeightDiffCardModel>(c());
    // By name Bogyó comes before Cirmi, so she takes the left half and Mici drops off the card.
    ASSERT_EQ(chip(0).value("name"), QString::fromUtf8("Bogyó"));
    EXPECT_EQ(chip(0).value("diffText"), "+50 g");
    EXPECT_EQ(chip(0).value("ageText"), "Age: 25m");
    EXPECT_EQ(chip(0).value("photoUrl"),
              server().baseUrl().toString() + "/api/tractive/pets/pet-bogyo/avatar");
    EXPECT_FALSE(chip(1).value("ageShown").toBool());
    // One chip with an age is enough to keep the tick running.
    EXPECT_TRUE(card->ageTickRunning());

    QQuickItem* page = showCard();
    ASSERT_NE(page, nullptr);
    QQuickItem* age =
        healthFind(healthFind(page, "kittenWeightDiffChipLeft"), "kittenWeightDiffAge");
    ASSERT_TRUE(healthShown(age));
    EXPECT_EQ(age->property("text"), "Age: 25m");
    client->clock.advance(KittenWeightDiffCardModel::kAgeTickMs);
    EXPECT_EQ(age->property("text"), "Age: 26m");
    // 25 min 40 s and another 95 minutes make 120 min 40 s even without the tick before, so the
    // text changes from minutes to hours.
    client->clock.advance(95 * 60 * 1000);
    EXPECT_EQ(age->property("text"), "Age: 2h");
    EXPECT_FALSE(healthShown(
        healthFind(healthFind(page, "kittenWeightDiffChipRight"), "kittenWeightDiffAge")));

    // Without a collar that measures, no age shows and nothing ticks.
    setTracking({});
    EXPECT_FALSE(chip(0).value("ageShown").toBool());
    EXPECT_FALSE(card->ageTickRunning());
    EXPECT_FALSE(healthShown(age));
}

TEST_F(KittenWeightDiffCardTest, ACollarPicturesIdTravelsAsOnePathSegment) {
    // Each reserved character has to be encoded: a bare slash would add a segment, the question
    // mark would begin a query and the hash would cut off the rest as a fragment.
    TractivePet cirmi = collarPet("cat/7?x=1#top", QStringLiteral("Cirmi"));
    // Even with a picture of its own set, the address goes through the avatar route with the pet's
    // id and does not use this path.
    cirmi.customAvatarUrl = QStringLiteral("/uploads/cirmi.png");
    signedInWithList({cirmi});
    diffsLoaded(3);
    card = std::make_unique<KittenWeightDiffCardModel>(c());
    ASSERT_EQ(chip(0).value("name"), "Cirmi");
    EXPECT_EQ(chip(0).value("photoUrl"),
              server().baseUrl().toString() + "/api/tractive/pets/cat%2F7%3Fx%3D1%23top/avatar");
}

}  // namespace
