// Following a cat live, as a person does: from a chat the danger panel opens
// the map; the cat's switch in the pet panel turns live mode on, the banner
// names who asked for it and "Waiting for GPS" shows until the collar's new
// fix comes in; the speed button shows the frequent-refresh badge; the
// history button opens the last hours' tracks, whose chips hide and show a
// cat's line and whose menu picks another time range. The same in
// Hungarian.

#include "core/base/prefs.h"
#include "core/location/map_tiles.h"

#include "journey.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

class KittenLiveJourney : public Journey {
protected:
    // Mici's last fix is 20 minutes old, so live mode waits for a new one.
    void openMap(const QString& language = QStringLiteral("en")) {
        const QString tiles = server().origin2Url().toString();
        Prefs::instance().setString(kKittenStreetTileHostKey, tiles);
        Prefs::instance().setString(kKittenImageryTileHostKey, tiles);
        const QString old =
            QDateTime::currentDateTimeUtc().addSecs(-1200).toString(Qt::ISODateWithMs);
        server().control(
            "tractive-update",
            {{"pets", QJsonArray{QJsonObject{
                          {"id", "pet-mici"}, {"lastUpdateAt", old}, {"lastSyncedAt", old}}}}});
        startApp(language);
        signIn(QString::fromLatin1(demo::kAdminEmail));
        click(QStringLiteral("railEntry_") + kDirectChat);
        ASSERT_TRUE(waitShown(QStringLiteral("kittenDangerLine")));
        click(QStringLiteral("kittenDangerPanel"));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenMap")));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenLiveSwitch_pet-mici")));
    }
    // The history's loads are over and its tiles drawn.
    bool historySettled() {
        return waitFor([&] {
            QQuickItem* map = find(QStringLiteral("kittenHistoryMap"));
            bool pending = true;
            if (!map || shown("kittenHistoryLoading") ||
                !QMetaObject::invokeMethod(map, "tilesPending", Q_RETURN_ARG(bool, pending)))
                return false;
            return !pending && map->property("drawnTiles").toInt() > 0;
        });
    }
    void newFixForMici() {
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        server().control("tractive-update",
                         {{"pets", QJsonArray{QJsonObject{{"id", "pet-mici"},
                                                          {"lat", 47.5152},
                                                          {"lastUpdateAt", now},
                                                          {"lastSyncedAt", now}}}}});
    }
    // The pink banner names who turned live mode on. Its words are in a text
    // inside it: the banner itself has none to match.
    bool bannerShows(const QString& words) {
        return waitFor([&] {
            return shown("kittenLiveBanner") &&
                   findShowing(QStringLiteral("kittenLiveBanner"), words) != nullptr;
        });
    }
    bool shown(const char* name) const {
        QQuickItem* item = find(QString::fromLatin1(name));
        return item && item->isVisible() && item->opacity() > 0.5;
    }
};

}  // namespace

TEST_F(KittenLiveJourney, ALiveCatWaitsForItsFixAndTheHistoryShowsItsTrack) {
    openMap();
    EXPECT_FALSE(shown("kittenLiveBanner"));
    click(QStringLiteral("kittenLiveSwitch_pet-mici"));
    ASSERT_TRUE(bannerShows(QStringLiteral("Live tracking on · Anna")));
    ASSERT_TRUE(waitFor([&] { return shown("kittenWaitingForGps"); }));
    EXPECT_EQ(shownText(find(QStringLiteral("kittenWaitingForGps"))->childItems().first()),
              QStringLiteral("Waiting for GPS"));

    click(QStringLiteral("kittenMapFrequentRefresh"));
    ASSERT_TRUE(waitFor([&] { return shown("kittenUpdatingFrequently"); }));
    screenshot(QStringLiteral("kitten_live_waiting"));

    newFixForMici();
    ASSERT_TRUE(waitFor([&] { return !shown("kittenWaitingForGps"); }));
    click(QStringLiteral("kittenMapFrequentRefresh"));
    ASSERT_TRUE(waitFor([&] { return !shown("kittenUpdatingFrequently"); }));

    // The history of the last hours: Mici's walk round the garden.
    click(QStringLiteral("kittenTrackingHistory"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenHistoryMap")));
    ASSERT_TRUE(waitForText(QStringLiteral("Track history"), "kittenHistoryTitle"));
    auto lines = [&] {
        return find(QStringLiteral("kittenHistoryMap"))->property("polylines").toList().size();
    };
    ASSERT_TRUE(waitFor([&] { return lines() == 1; }));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenHistoryChip_pet-cirmi")));
    ASSERT_TRUE(historySettled());
    screenshot(QStringLiteral("kitten_history"));

    // Only Cirmi, who has no track: the empty card.
    click(QStringLiteral("kittenHistoryChip_pet-mici"));
    click(QStringLiteral("kittenHistoryChip_pet-bogyo"));
    ASSERT_TRUE(
        waitForText(QStringLiteral("No track points in this time range"), "kittenHistoryCardText"));
    click(QStringLiteral("kittenHistoryChip_pet-mici"));
    ASSERT_TRUE(waitFor([&] { return lines() == 1; }));

    // Another time range fetches again.
    server().control("clear-requests");
    click(QStringLiteral("kittenHistoryWindow"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenHistoryWindow_6")));
    click(QStringLiteral("kittenHistoryWindow_6"));
    ASSERT_TRUE(waitFor([&] {
        for (const QJsonValue& r : server().requests())
            if (r.toObject().value("path").toString().endsWith("/pet-mici/history")) return true;
        return false;
    }));

    // Back on the map: the banner is still there, the cat still live.
    click(QStringLiteral("kittenHistoryBack"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenMap")));
    ASSERT_TRUE(waitFor([&] { return shown("kittenLiveBanner"); }));
    click(QStringLiteral("kittenLiveSwitch_pet-mici"));
    ASSERT_TRUE(waitFor([&] { return !shown("kittenLiveBanner"); }));
}

TEST_F(KittenLiveJourney, HungarianLiveMapAndHistory) {
    openMap(QStringLiteral("hu"));
    click(QStringLiteral("kittenLiveSwitch_pet-mici"));
    ASSERT_TRUE(waitFor([&] { return shown("kittenWaitingForGps"); }));
    EXPECT_EQ(shownText(find(QStringLiteral("kittenWaitingForGps"))->childItems().first()),
              QString::fromUtf8("GPS-re várakozás"));
    ASSERT_TRUE(bannerShows(QString::fromUtf8("Élő követés · Anna")));
    click(QStringLiteral("kittenMapFrequentRefresh"));
    ASSERT_TRUE(waitFor([&] { return shown("kittenUpdatingFrequently"); }));
    screenshot(QStringLiteral("kitten_live_waiting_hu"));

    click(QStringLiteral("kittenTrackingHistory"));
    ASSERT_TRUE(waitForText(QString::fromUtf8("Útvonal előzmények"), "kittenHistoryTitle"));
    ASSERT_TRUE(waitFor([&] {
        return find(QStringLiteral("kittenHistoryMap"))->property("polylines").toList().size() == 1;
    }));
    ASSERT_TRUE(historySettled());
    screenshot(QStringLiteral("kitten_history_hu"));
}
