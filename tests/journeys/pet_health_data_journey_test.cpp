// A kitten's daily activity and weigh-ins as a person reaches them in the
// running client: the cat settings' "Health records" tile, the list, Mici's
// card, her detail; the activity section's data button opens the distances
// of this month, a tap on "This year" shows the year, a swipe brings the
// month back, and back returns to the detail; the weight chart's button
// opens the weigh-ins the same way. The records are dated from today, so the
// periods hold them whenever the journey runs. In Hungarian the same two
// screens.

#include "journey.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>

#include <optional>

namespace {

class PetHealthDataJourney : public Journey {
protected:
    // Mici walked 1.5 km today (more than her collar's 640 m) and 2 km on
    // the first day of the year, and weighed in on both days.
    // With `latest`, her newer walk and weigh-in fall on that day instead;
    // with another `name`, she is a cat without a collar.
    void seedMici(std::optional<QDate> latest = std::nullopt,
                  const QString& name = QStringLiteral("Mici")) {
        const QDate today = QDate::currentDate();
        const QString todayText = latest.value_or(today).toString(Qt::ISODate);
        const QString newYear = QDate(today.year(), 1, 1).toString(Qt::ISODate);
        const QJsonObject mici{
            {"id", "k-mici"},
            {"name", name},
            {"sex", "FEMALE"},
            {"birthDate", "2023-04-12"},
            {"weightRecords",
             QJsonArray{QJsonObject{{"id", "w-1"}, {"date", newYear}, {"weightGrams", 3900}},
                        QJsonObject{{"id", "w-2"}, {"date", todayText}, {"weightGrams", 4150}}}},
            {"vaccinations", QJsonArray{}},
            {"bloodTests", QJsonArray{}},
            {"dailyActivities",
             QJsonArray{
                 QJsonObject{{"id", "a-1"}, {"activityDate", newYear}, {"distanceMeters", 2000}},
                 QJsonObject{{"id", "a-2"},
                             {"activityDate", todayText},
                             {"distanceMeters", 1500},
                             {"tempHighF", 41},
                             {"tempLowF", 30}}}},
            {"events", QJsonArray{}},
            {"noteItems", QJsonArray{}}};
        ASSERT_TRUE(
            server()
                .control("kelvix",
                         {{"kittens", QJsonArray{QJsonObject{{"inline", true}, {"detail", mici}}}}})
                .value("ok")
                .toBool());
    }
    // Without `seed`, the demo household's own records.
    void toMicisDetail(const QString& language, std::optional<QDate> latest = std::nullopt,
                       const QString& name = QStringLiteral("Mici"), bool seed = true) {
        if (seed) seedMici(latest, name);
        startApp(language);
        signIn(QString::fromLatin1(demo::kAdminEmail));
        ASSERT_NO_FATAL_FAILURE(openHealthListFromSettings());
        ASSERT_NO_FATAL_FAILURE(openKittenHealthCard(name));
    }
    // The data button of the chart inside the item called `holder`.
    void clickDataButtonIn(const QString& holder) {
        ASSERT_TRUE(scrollIntoView(QStringLiteral("kittenHealthDetailFlick"), holder));
        QQuickItem* button = nullptr;
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* in = find(holder);
            for (QQuickItem* b : findAll(QStringLiteral("kelvixTrendDataButton")))
                if (in && in->isAncestorOf(b) && b->isVisible()) return (button = b) != nullptr;
            return false;
        }));
        waitStill(button);
        ASSERT_TRUE(wheelUntilShown(find(QStringLiteral("kittenHealthDetailFlick")), button))
            << "the data button of " << holder.toStdString() << " stayed out of view";
        clickItem(button);
    }
    QQuickItem* topBack() {
        QQuickItem* top = nullptr;
        waitFor([&] {
            const auto all = findAll(QStringLiteral("diagnosticsBack"));
            top = all.isEmpty() ? nullptr : all.last();
            return top && waitStill(top);
        });
        return top;
    }
    void backToDetail(const QString& screen) {
        QQuickItem* back = topBack();
        ASSERT_TRUE(back);
        clickItem(back);
        ASSERT_TRUE(waitGone(screen));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenHealthDetailScreen")));
    }
    QQuickItem* pager() {
        QQuickItem* found = nullptr;
        waitFor([&] { return (found = find(QStringLiteral("kittenDataPager"))) != nullptr; });
        return found;
    }
    bool pagerAt(int page) {
        return waitFor([&] {
            QQuickItem* p = pager();
            return p && p->property("page").toInt() == page && !p->property("moving").toBool() &&
                   qAbs(p->property("contentX").toReal() - page * p->width()) < 0.5;
        });
    }
    // The page's route has finished coming in: fully opaque and in place.
    bool atRest(const QString& screen) {
        return waitFor([&] {
            QQuickItem* item = find(screen);
            if (!item || !waitStill(item)) return false;
            for (QQuickItem* up = item; up; up = up->parentItem())
                if (up->opacity() < 1.0) return false;
            return true;
        });
    }
    // The segment of the period selector, chosen or not.
    bool segmentChosen(int index) {
        return waitFor([&] {
            QQuickItem* s = find(QStringLiteral("kelvixPeriodSegment") + QString::number(index));
            return s && s->property("chosen").toBool();
        });
    }
};

}  // namespace

TEST_F(PetHealthDataJourney, TheActivityAndWeightScreensFromTheDetailAndBack) {
    toMicisDetail(QStringLiteral("en"));

    clickDataButtonIn(QStringLiteral("kittenDetailActivity"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenDailyActivityScreen")));
    ASSERT_TRUE(
        waitForText(QStringLiteral("Show activity data"), QStringLiteral("diagnosticsTitle")));
    ASSERT_TRUE(waitForText(QStringLiteral("1.50 km"), QStringLiteral("kittenDataToday")));
    // The collar's walk of today stands in for the day's line, without its weather.
    EXPECT_TRUE(waitForText(QStringLiteral("Today"), QStringLiteral("kittenDataRowDay")));
    ASSERT_TRUE(pagerAt(0));
    ASSERT_TRUE(atRest(QStringLiteral("kittenDailyActivityScreen")));
    settle();
    screenshot(QStringLiteral("pet_health_activity_month_en"));

    // A tap on "This year": the pager slides there.
    click(QStringLiteral("kelvixPeriodSegment1"));
    ASSERT_TRUE(pagerAt(1));
    ASSERT_TRUE(segmentChosen(1));
    ASSERT_TRUE(waitForText(QStringLiteral("2.00 km"), QStringLiteral("kittenDataRowValue")));
    settle();
    screenshot(QStringLiteral("pet_health_activity_year_en"));

    // A swipe to the right brings the month and its segment back.
    QQuickItem* p = pager();
    ASSERT_TRUE(p);
    drag(p, QPointF(40, 200), QPointF(p->width() - 20, 200), 16);
    ASSERT_TRUE(pagerAt(0));
    ASSERT_TRUE(segmentChosen(0));

    backToDetail(QStringLiteral("kittenDailyActivityScreen"));

    clickDataButtonIn(QStringLiteral("kittenDetailWeightChart"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenWeightDataScreen")));
    ASSERT_TRUE(waitForText(QStringLiteral("Weight history"), QStringLiteral("diagnosticsTitle")));
    ASSERT_TRUE(waitForText(QStringLiteral("4150 g"), QStringLiteral("kelvixSummaryStatValue")));
    ASSERT_TRUE(atRest(QStringLiteral("kittenWeightDataScreen")));
    settle();
    screenshot(QStringLiteral("pet_health_weights_month_en"));
    click(QStringLiteral("kelvixPeriodSegment1"));
    ASSERT_TRUE(pagerAt(1));
    ASSERT_TRUE(waitForText(QStringLiteral("3900 g"), QStringLiteral("kittenDataRowValue")));
    settle();
    screenshot(QStringLiteral("pet_health_weights_year_en"));
    backToDetail(QStringLiteral("kittenWeightDataScreen"));
}

TEST_F(PetHealthDataJourney, HungarianTheSameTwoScreens) {
    toMicisDetail(QStringLiteral("hu"));

    clickDataButtonIn(QStringLiteral("kittenDetailActivity"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenDailyActivityScreen")));
    ASSERT_TRUE(waitForText(QString::fromUtf8("Aktivitásadatok megjelenítése"),
                            QStringLiteral("diagnosticsTitle")));
    ASSERT_TRUE(waitForText(QString::fromUtf8("Mai távolság")));
    ASSERT_TRUE(waitForText(QString::fromUtf8("Összes távolság"),
                            QStringLiteral("kelvixSummaryStatLabel")));
    ASSERT_TRUE(atRest(QStringLiteral("kittenDailyActivityScreen")));
    settle();
    screenshot(QStringLiteral("pet_health_activity_month_hu"));
    backToDetail(QStringLiteral("kittenDailyActivityScreen"));

    clickDataButtonIn(QStringLiteral("kittenDetailWeightChart"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenWeightDataScreen")));
    ASSERT_TRUE(
        waitForText(QString::fromUtf8("Súlyelőzmények"), QStringLiteral("diagnosticsTitle")));
    ASSERT_TRUE(
        waitForText(QString::fromUtf8("Utolsó súly"), QStringLiteral("kelvixSummaryStatLabel")));
    click(QStringLiteral("kelvixPeriodSegment1"));
    ASSERT_TRUE(pagerAt(1));
    settle();
    screenshot(QStringLiteral("pet_health_weights_year_hu"));
    backToDetail(QStringLiteral("kittenWeightDataScreen"));
}

// Records only from earlier months of the year: the data screens' month
// page says there is nothing, the year still lists them. Pamacs wears no
// collar, whose walk of today would fill the distances' month. English and
// Hungarian.
class PetHealthEmptyDataJourney : public PetHealthDataJourney,
                                  public ::testing::WithParamInterface<const char*> {
protected:
    QString language() const { return QLatin1String(GetParam()); }
    QString tr(const char* en, const char* hungarian) const {
        return QString::fromUtf8(language() == QLatin1String("hu") ? hungarian : en);
    }
    void skipInJanuary() {
        if (QDate::currentDate().month() == 1)
            GTEST_SKIP() << "in January no earlier month of the year exists";
    }
    QDate firstOfLastMonth() const {
        const QDate today = QDate::currentDate();
        return QDate(today.year(), today.month() - 1, 1);
    }
};

TEST_P(PetHealthEmptyDataJourney, WeighInsOnlyFromEarlierMonths) {
    skipInJanuary();
    toMicisDetail(language(), firstOfLastMonth());

    clickDataButtonIn(QStringLiteral("kittenDetailWeightChart"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenWeightDataScreen")));
    ASSERT_TRUE(pagerAt(0));
    ASSERT_TRUE(
        waitForText(tr("Not enough weigh-ins yet", "M\u00E9g nincs el\u00E9g m\u00E9r\u00E9s")));
    ASSERT_TRUE(
        waitForText(tr("This month", "Ez a h\u00F3nap"), QStringLiteral("kittenDataEmptyPeriod")));
    ASSERT_TRUE(atRest(QStringLiteral("kittenWeightDataScreen")));
    settle();
    screenshot(QStringLiteral("pet_health_weights_month_empty_") + language());
    click(QStringLiteral("kelvixPeriodSegment1"));
    ASSERT_TRUE(pagerAt(1));
    ASSERT_TRUE(waitForText(QStringLiteral("4150 g"), QStringLiteral("kittenDataRowValue")));
    backToDetail(QStringLiteral("kittenWeightDataScreen"));
}

TEST_P(PetHealthEmptyDataJourney, WalksOnlyFromEarlierMonths) {
    skipInJanuary();
    toMicisDetail(language(), firstOfLastMonth(), QStringLiteral("Pamacs"));

    // The detail's own month page has no chart, so its button is on the year's.
    ASSERT_TRUE(scrollIntoView(QStringLiteral("kittenHealthDetailFlick"),
                               QStringLiteral("kittenDetailActivityPager")));
    QQuickItem* next = nullptr;
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* section = find(QStringLiteral("kittenDetailActivity"));
        for (QQuickItem* item : findAll(QStringLiteral("kelvixPagerNext")))
            if (section && section->isAncestorOf(item)) next = item;
        return next && waitStill(next);
    }));
    clickItem(next);
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* p = find(QStringLiteral("kittenDetailActivityPager"));
        return p && p->property("page").toInt() == 1 && waitStill(p);
    }));
    clickDataButtonIn(QStringLiteral("kittenDetailActivity"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenDailyActivityScreen")));
    // It opens on the year, the page it was opened from.
    ASSERT_TRUE(pagerAt(1));
    ASSERT_TRUE(waitForText(QStringLiteral("2.00 km"), QStringLiteral("kittenDataRowValue")));
    click(QStringLiteral("kelvixPeriodSegment0"));
    ASSERT_TRUE(pagerAt(0));
    ASSERT_TRUE(waitForText(
        tr("No activity recorded yet", "M\u00E9g nincs r\u00F6gz\u00EDtett aktivit\u00E1s")));
    ASSERT_TRUE(atRest(QStringLiteral("kittenDailyActivityScreen")));
    settle();
    screenshot(QStringLiteral("pet_health_activity_month_empty_") + language());
    backToDetail(QStringLiteral("kittenDailyActivityScreen"));
}

INSTANTIATE_TEST_SUITE_P(Languages, PetHealthEmptyDataJourney, ::testing::Values("en", "hu"));
