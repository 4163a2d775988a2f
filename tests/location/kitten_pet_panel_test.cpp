// The pet rows of the live map and the home card, over a tracking state of
// three cats in virtual time: the ages move on with the 30 s tick, a
// focused cat's pin is listed last (drawn on top) and a hidden home card
// keeps no timer running.
#include "chat_client_fixture.h"
#include "screens/home/kitten_home_card.h"
#include "screens/location/kitten_tracking_screen.h"

#include <QSignalSpy>

namespace {

class KittenPetPanelTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;

    TractivePet cat(const char* id, const char* name, double lat) {
        TractivePet p;
        p.id = id;
        p.trackerId = QString::fromLatin1(id).toUpper();
        p.name = QString::fromUtf8(name);
        p.lat = p.rawLat = lat;
        p.lng = p.rawLng = 19.05;
        p.lastUpdateAt = p.lastSyncedAt = client->clock.now().addSecs(-60);
        p.batteryPercent = 50;
        return p;
    }
    void withCats(bool homeCard = true) {
        client = std::make_unique<ChatClient>(dir.path(), QUrl("http://127.0.0.1:9"));
        KittenTrackingState state;
        state.serverEnabled = state.hasAccess = state.trackingEnabled = state.loaded = true;
        state.homeCardEnabled = homeCard;
        // Two share a spot (one split pin), the third stands apart.
        state.pets = {cat("pet-a", "Mici", 47.5), cat("pet-b", "Cirmi", 47.5),
                      cat("pet-c", "Bogyó", 47.51)};
        client->container.overrideWith(kittenTrackingProvider,
                                       std::make_unique<KittenTrackingNotifier>(state));
    }
    static QString suffixOf(const QVariantList& rows, int i) {
        return rows[i].toMap()["title"].toMap()["suffix"].toString();
    }
};

}  // namespace

TEST_F(KittenPetPanelTest, AgesMoveOnEveryThirtySecondsAndFocusLiftsThePin) {
    withCats();
    KittenTrackingScreenModel model(client->container);
    ASSERT_EQ(model.petRows().size(), 3);
    EXPECT_EQ(suffixOf(model.petRows(), 0), "1 minute ago");
    EXPECT_EQ(model.fabBottomInset(), 40 * 3 + 18 + 70);

    QSignalSpy rows(&model, &KittenTrackingScreenModel::rowsChanged);
    client->clock.advance(29'000);
    EXPECT_EQ(rows.count(), 0);
    client->clock.advance(62'000);
    EXPECT_EQ(rows.count(), 3);
    EXPECT_EQ(suffixOf(model.petRows(), 0), "2 minutes ago");

    // No focus: every marker at 0. Focusing Bogyó puts her pin last at 10;
    // focusing Mici lifts the split pin she shares with Cirmi.
    for (const QVariant& m : model.markers()) EXPECT_EQ(m.toMap()["z"].toInt(), 0);
    model.focusPet("pet-c");
    QVariantList markers = model.markers();
    ASSERT_EQ(markers.size(), 2);
    EXPECT_EQ(markers.last().toMap()["pet"].toMap()["id"].toString(), "pet-c");
    EXPECT_EQ(markers.last().toMap()["z"].toInt(), 10);
    EXPECT_EQ(markers.first().toMap()["z"].toInt(), 0);
    model.focusPet("pet-a");
    markers = model.markers();
    EXPECT_EQ(markers.last().toMap()["kind"].toString(), "split");
    EXPECT_EQ(markers.last().toMap()["z"].toInt(), 10);
    EXPECT_TRUE(model.petRows()[0].toMap()["focused"].toBool());
    EXPECT_FALSE(model.petRows()[2].toMap()["focused"].toBool());
}

TEST_F(KittenPetPanelTest, TheHomeCardTicksOnlyWhileItShowsCats) {
    withCats();
    {
        KittenHomeCardModel card(client->container);
        EXPECT_TRUE(card.shown());
        ASSERT_EQ(card.rows().size(), 3);
        EXPECT_EQ(card.rows()[2].toMap()["initial"].toString(), "B");
        QSignalSpy changed(&card, &KittenHomeCardModel::changed);
        client->clock.advance(30'000);
        EXPECT_GE(changed.count(), 1);
    }
    withCats(false);
    KittenHomeCardModel hidden(client->container);
    EXPECT_FALSE(hidden.shown());
    EXPECT_EQ(client->clock.activeTimerCount(), 0) << "a hidden card leaves the home idle";
}
