// A kitten's health record paged and read again without the server: the
// daily activity pager turned to this year with its chevron and back with
// its dot; then, with the server gone, the same record opens from the saved
// copy under the offline banner, where Add weight cannot be pressed. English
// and Hungarian.

#include "journey.h"

#include <QQuickItem>

namespace {

class PetHealthDetailOfflineJourney : public Journey,
                                      public ::testing::WithParamInterface<const char*> {
protected:
    QString language() const { return QString::fromLatin1(GetParam()); }
    bool hu() const { return language() == QLatin1String("hu"); }
    QString tr(const char* en, const char* hungarian) const {
        return QString::fromUtf8(hu() ? hungarian : en);
    }
    void TearDown() override {
        Journey::TearDown();
        // The next journey finds a running server.
        if (!server().isRunning()) server().restart();
    }
    void toList() {
        startApp(language());
        signIn(QString::fromLatin1(demo::kAdminEmail));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenWeightDiffRow")));
        click(QStringLiteral("kittenWeightDiffRow"));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenHealthListScreen")));
    }
    void openCard(const QString& name) {
        QQuickItem* card = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (QQuickItem* c : findAll(QStringLiteral("kittenHealthCard")))
                if (c->isVisible() && c->property("name").toString().trimmed() == name) card = c;
            return card != nullptr && waitStill(card);
        }));
        clickItem(card, QPointF(card->width() / 2, 30));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenHealthDetailScreen")));
    }
    void backToList() {
        // The pages below keep their own back buttons: the top page's is the last.
        ASSERT_TRUE(clickTopmost(QStringLiteral("diagnosticsBack")));
        ASSERT_TRUE(waitGone(QStringLiteral("kittenHealthDetailScreen")));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenHealthListScreen")));
    }
    // Whether the section's subtitle reads `text` and its pager has come to
    // rest on page `page`.
    bool activityShows(const QString& text, int page) {
        QQuickItem* subtitle = inSection(QStringLiteral("kittenDetailActivity"),
                                         QStringLiteral("kelvixSectionSubtitle"));
        QQuickItem* pager = find(QStringLiteral("kittenDetailActivityPager"));
        return subtitle && pager && subtitle->property("text").toString() == text &&
               pager->property("page").toInt() == page &&
               qFuzzyCompare(pager->property("contentX").toReal() + 1, page * pager->width() + 1);
    }
    // The item called `name` inside the section called `section`.
    QQuickItem* inSection(const QString& section, const QString& name) {
        QQuickItem* holder = find(section);
        if (!holder) return nullptr;
        for (QQuickItem* item : findAll(name))
            if (holder->isAncestorOf(item)) return item;
        return nullptr;
    }
};

}  // namespace

TEST_P(PetHealthDetailOfflineJourney, TheActivityPagerTurnsAndTheSavedRecordOpensOffline) {
    toList();
    openCard(QStringLiteral("Mici"));
    ASSERT_TRUE(waitForText(QStringLiteral("4100 g"), QStringLiteral("kittenLastWeightGrams")));

    // This month first; the chevron turns to this year, the first dot back.
    ASSERT_TRUE(scrollIntoView(QStringLiteral("kittenHealthDetailFlick"),
                               QStringLiteral("kittenDetailActivityPager")));
    const QString section = QStringLiteral("kittenDetailActivity");
    ASSERT_TRUE(waitFor([&] { return inSection(section, QStringLiteral("kelvixPagerNext")); }));
    EXPECT_TRUE(waitFor([&] { return activityShows(tr("This month", "Ez a h\u00F3nap"), 0); }));
    QQuickItem* next = inSection(section, QStringLiteral("kelvixPagerNext"));
    ASSERT_TRUE(waitStill(next));
    clickItem(next);
    ASSERT_TRUE(waitFor([&] { return activityShows(tr("This year", "Ez az \u00E9v"), 1); }));
    screenshot(QStringLiteral("pet_health_detail_activity_year_%1").arg(language()));
    QList<QQuickItem*> dots;
    for (QQuickItem* dot : findAll(QStringLiteral("kelvixPagerDot")))
        if (find(section)->isAncestorOf(dot)) dots << dot;
    ASSERT_EQ(dots.size(), 2);
    clickItem(dots.first());
    ASSERT_TRUE(waitFor([&] { return activityShows(tr("This month", "Ez a h\u00F3nap"), 0); }));
    screenshot(QStringLiteral("pet_health_detail_activity_month_%1").arg(language()));
    backToList();

    // The server goes: the record Mici's detail saved opens again; pulled
    // down to refresh, it stays, under the banner, and no weigh-in can be
    // started.
    expectPlatformWarning(QStringLiteral("QSocketNotifier: Invalid socket specified"));
    server().stop();
    openCard(QStringLiteral("Mici"));
    ASSERT_TRUE(waitForText(QStringLiteral("4100 g"), QStringLiteral("kittenLastWeightGrams")));
    // Pulled again if the first pull came before the client had given up on
    // the server, as a person would.
    bool banner = false;
    for (int pull = 0; pull < 3 && !banner; ++pull) {
        ASSERT_TRUE(pullToRefresh(QStringLiteral("kittenHealthDetailFlick")));
        banner = waitForText(tr("Showing saved health records (offline)",
                                "Mentett eg\u00E9szs\u00E9g\u00FCgyi adatok (offline)"),
                             QStringLiteral("kittenDetailOfflineText"), kStepMs / 2);
    }
    ASSERT_TRUE(banner) << "the offline banner never showed";
    // The saved record is still what shows.
    EXPECT_TRUE(waitForText(QStringLiteral("European Shorthair")));
    QQuickItem* addWeight = nullptr;
    ASSERT_TRUE(waitFor([&] {
        addWeight = find(QStringLiteral("kittenDetailAddWeight"));
        return addWeight && !addWeight->isEnabled();
    }));
    // Pressing it anyway opens no dial.
    clickItem(addWeight);
    EXPECT_EQ(find(QStringLiteral("kelvixWeightGramDial")), nullptr);
    EXPECT_TRUE(waitStill(find(QStringLiteral("kittenDetailOfflineBanner"))));
    screenshot(QStringLiteral("pet_health_detail_offline_%1").arg(language()));
    backToList();
}

INSTANTIATE_TEST_SUITE_P(Languages, PetHealthDetailOfflineJourney, ::testing::Values("en", "hu"));
