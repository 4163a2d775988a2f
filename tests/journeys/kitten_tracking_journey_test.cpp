// The household's cats as a person meets them today: signed in, a chat
// opened, the panel under the chat header lists the cats outside their safe
// zones (Cirmi out in the street, Bogyó on the road; Mici sleeps at home),
// follows a cat that walks out, shows every cat after a press of the paw,
// and speaks Hungarian; it survives a restart from the cache.

#include "journey.h"

namespace {

class KittenTrackingJourney : public Journey {
protected:
    void openDirectChat(const QString& language = QStringLiteral("en")) {
        startApp(language);
        signIn(QString::fromLatin1(demo::kAdminEmail));
        click(QStringLiteral("railEntry_") + kDirectChat);
        ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    }
    QStringList panelLines() const {
        QStringList lines;
        for (QQuickItem* item : findAll(QStringLiteral("kittenDangerLine")))
            lines.append(shownText(item));
        return lines;
    }
    int requestCount(const QString& path) {
        int n = 0;
        for (const auto& r : server().requests())
            n += r.toObject().value("path").toString() == path;
        return n;
    }
    bool panelShows(const QStringList& names) {
        return waitFor([&] {
            const QStringList lines = panelLines();
            if (lines.size() != names.size()) return false;
            for (int i = 0; i < names.size(); ++i)
                if (!lines[i].startsWith(names[i])) return false;
            return true;
        });
    }
};

}  // namespace

TEST_F(KittenTrackingJourney, TheChatListsTheCatsOutsideTheirZonesAndFollowsThem) {
    openDirectChat();
    ASSERT_TRUE(panelShows({"Cirmi", QString::fromUtf8("Bogyó")}))
        << panelLines().join(" | ").toStdString();
    EXPECT_TRUE(panelLines()[0].contains("Outside zones"));
    EXPECT_TRUE(panelLines()[1].contains("Road"));
    screenshot(QStringLiteral("kitten_danger_panel"));

    // Mici walks out of the garden: the panel adds her.
    server().control("tractive-update",
                     {{"pets", QJsonArray{QJsonObject{{"id", "pet-mici"},
                                                      {"lat", 47.505},
                                                      {"lng", 19.09},
                                                      {"rawLat", 47.505},
                                                      {"rawLng", 19.09},
                                                      {"activityState", "active"}}}}});
    ASSERT_TRUE(panelShows({"Mici", "Cirmi", QString::fromUtf8("Bogyó")}))
        << panelLines().join(" | ").toStdString();

    // She comes back home; a press of the paw still shows every cat.
    server().control("tractive-update", {{"pets", QJsonArray{QJsonObject{{"id", "pet-mici"},
                                                                         {"lat", 47.5149},
                                                                         {"lng", 19.0779},
                                                                         {"rawLat", 47.5149},
                                                                         {"rawLng", 19.0779}}}}});
    ASSERT_TRUE(panelShows({"Cirmi", QString::fromUtf8("Bogyó")}));
    click(QStringLiteral("chatKittenPaw"));
    ASSERT_TRUE(panelShows({"Cirmi", QString::fromUtf8("Bogyó"), "Mici"}));
    EXPECT_TRUE(panelLines()[2].contains("House"));
}

TEST_F(KittenTrackingJourney, HungarianLinesAndTheCachedCatsAfterARestart) {
    openDirectChat(QStringLiteral("hu"));
    ASSERT_TRUE(panelShows({"Cirmi", QString::fromUtf8("Bogyó")}));
    EXPECT_TRUE(panelLines()[0].contains(QString::fromUtf8("Zónán kívül")));
    EXPECT_TRUE(panelLines()[0].contains(QString::fromUtf8("Aktív")));

    // The next start shows the cached cats even while the server cannot say
    // anything about them (the collar vitals ask for the pets at start too).
    server().control("fail-next", {{"path", "/api/tractive/status"}, {"count", 20}});
    server().control("fail-next", {{"path", "/api/tractive/pets"}, {"count", 20}});
    restartApp(QStringLiteral("hu"));
    click(QStringLiteral("railEntry_") + kDirectChat);
    ASSERT_TRUE(panelShows({"Cirmi", QString::fromUtf8("Bogyó")}));
}

TEST_F(KittenTrackingJourney, AUserWhoMayNotSeeTheCatsGetsNoPanel) {
    startApp();
    signIn(QString::fromLatin1(demo::kCsillaEmail));
    click(QStringLiteral("railEntry_") + kFamilyChat);
    ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    settle();
    EXPECT_TRUE(panelLines().isEmpty());
    EXPECT_EQ(find(QStringLiteral("chatKittenPaw")), nullptr);
}
