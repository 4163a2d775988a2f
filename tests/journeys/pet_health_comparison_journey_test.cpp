// A kitten's weight beside its walks as a person reaches them in the running
// client: the cat settings' "Health records", the kitten's card, its detail
// scrolled down to the weight-versus-activity section, whose chart answers
// the pointer with the day's summary; "Show data" opens the table on the
// shown window, the period switch turns to five months, back returns to the
// detail, where the chevron turns the chart to five months. In English and
// in Hungarian.

#include "journey.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QTest>

namespace {

class PetHealthComparisonJourney : public Journey {
protected:
    // Mici: six weigh-ins from July to 13 December and a walk every third
    // day from 14 July; the past two months hold 21 days, five months 56.
    void miciWithWalks() {
        QJsonArray weighIns;
        int n = 0;
        for (const auto& [date, grams] : {std::pair{"2026-07-01", 3600},
                                          {"2026-08-15", 3700},
                                          {"2026-09-20", 3780},
                                          {"2026-10-20", 3850},
                                          {"2026-11-18", 3920},
                                          {"2026-12-13", 4000}})
            weighIns << QJsonObject{
                {"id", QStringLiteral("w-%1").arg(++n)}, {"date", date}, {"weightGrams", grams}};
        QJsonArray walks;
        for (QDate day(2026, 7, 14); day <= QDate(2026, 12, 13); day = day.addDays(3))
            walks << QJsonObject{{"id", "a-" + day.toString(Qt::ISODate)},
                                 {"activityDate", day.toString(Qt::ISODate)},
                                 {"distanceMeters", 600 + (day.day() % 9) * 180},
                                 {"tempHighF", 50 + day.day() % 7},
                                 {"tempLowF", 38 + day.day() % 5},
                                 {"windMaxMph", 3 + day.day() % 4}};
        const QJsonObject mici{{"id", "k-mici"},
                               {"name", "Mici"},
                               {"sex", "FEMALE"},
                               {"birthDate", "2026-02-10"},
                               {"weightRecords", weighIns},
                               {"dailyActivities", walks},
                               {"vaccinations", QJsonArray{}},
                               {"bloodTests", QJsonArray{}},
                               {"events", QJsonArray{}},
                               {"noteItems", QJsonArray{}}};
        ASSERT_TRUE(
            server()
                .control("kelvix",
                         {{"kittens", QJsonArray{QJsonObject{{"inline", true}, {"detail", mici}}}}})
                .value("ok")
                .toBool());
    }

    // A shown item of that objectName (the pager's page in view, not the
    // one beside it) shows exactly `text`.
    bool waitShowing(const QString& objectName, const QString& text, int ms = kStepMs) {
        return waitFor(
            [&] {
                for (QQuickItem* item : findAll(objectName))
                    if (shownText(item) == text) return true;
                return false;
            },
            ms);
    }

    void toMicisDetail(const QString& language) {
        miciWithWalks();
        startApp(language);
        signIn(QString::fromLatin1(demo::kAdminEmail));
        ASSERT_NO_FATAL_FAILURE(openHealthListFromSettings());
        ASSERT_NO_FATAL_FAILURE(openKittenHealthCard(QStringLiteral("Mici")));
        screenshot(QStringLiteral("pet_health_comparison_detail_") + language);
        ASSERT_TRUE(scrollIntoView(QStringLiteral("kittenHealthDetailFlick"),
                                   QStringLiteral("kittenDetailComparisonData")));
    }

    // The comparison chart of the shown window answers the pointer.
    void chartAnswersThePointer(const QString& shot) {
        ASSERT_TRUE(waitShown(QStringLiteral("kittenDetailComparisonChart")));
        QQuickItem* plot = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (QQuickItem* p : findAll(QStringLiteral("kelvixComparisonPlot")))
                if (p->property("hasSeries").toBool()) plot = p;
            return plot != nullptr;
        }));
        EXPECT_FALSE(find(QStringLiteral("kelvixComparisonSummary")));
        // Across the plot until a day with a reading is under the pointer.
        QQuickItem* summary = nullptr;
        for (double fx = 0.5; fx < 0.95 && !summary; fx += 0.02) {
            QTest::mouseMove(window(),
                             plot->mapToScene(QPointF(plot->width() * fx, 100)).toPoint());
            settle();
            summary = find(QStringLiteral("kelvixComparisonSummary"));
        }
        ASSERT_NE(summary, nullptr) << "no day answered the pointer";
        EXPECT_GE(plot->property("touchedDay").toInt(), 0);
        EXPECT_FALSE(shownText(find(QStringLiteral("kelvixComparisonSummaryDate"))).isEmpty());
        screenshot(shot);
    }

    void openDataAndSwitch(const QString& twoMonths, const QString& fiveMonths,
                           const QString& shotPrefix) {
        click(QStringLiteral("kittenDetailComparisonData"));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenWeightActivityDataScreen")));
        // Opened on the window the detail showed: the past two months.
        ASSERT_TRUE(waitShowing(QStringLiteral("kittenComparisonDataCount"), QStringLiteral("21")));
        ASSERT_TRUE(waitForText(twoMonths));
        EXPECT_TRUE(
            waitForText(QStringLiteral("4000 g"), QStringLiteral("kittenComparisonCellWeight")));
        waitStill(find(QStringLiteral("kittenComparisonDataCount")));
        settle();
        screenshot(shotPrefix + QStringLiteral("_two"));

        ASSERT_TRUE(waitForText(fiveMonths));
        click(QStringLiteral("kelvixPeriodSegment1"));
        ASSERT_TRUE(waitShowing(QStringLiteral("kittenComparisonDataCount"), QStringLiteral("56")));
        waitStill(find(QStringLiteral("kittenComparisonDataCount")));
        settle();
        screenshot(shotPrefix + QStringLiteral("_five"));

        // Back to the detail, still at its comparison section.
        ASSERT_TRUE(clickTopmost(QStringLiteral("diagnosticsBack")));
        ASSERT_TRUE(waitGone(QStringLiteral("kittenWeightActivityDataScreen")));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenDetailComparisonData")));
    }

    // The section's chevron turns the chart to five months.
    void turnToFiveMonths(const QString& fiveMonths, const QString& shot) {
        QQuickItem* section = find(QStringLiteral("kittenDetailComparison"));
        ASSERT_TRUE(section);
        QQuickItem* next = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (QQuickItem* item : findAll(QStringLiteral("kelvixPagerNext")))
                if (section->isAncestorOf(item)) next = item;
            return next && waitStill(next);
        }));
        clickItem(next);
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* pager = find(QStringLiteral("kittenDetailComparisonPager"));
            return pager && pager->property("page").toInt() == 1 && waitStill(pager) &&
                   qAbs(pager->property("contentX").toReal() - pager->width()) < 0.5;
        }));
        // The subtitle above the chart names the window.
        QQuickItem* list = find(QStringLiteral("kittenHealthDetailFlick"));
        ASSERT_TRUE(list);
        for (int turn = 0;
             turn < 10 && !waitShowing(QStringLiteral("kelvixSectionSubtitle"), fiveMonths, 0);
             ++turn) {
            wheel(list, QPointF(list->width() / 2, list->height() / 2), 120);
            waitStill(list);
        }
        ASSERT_TRUE(waitShowing(QStringLiteral("kelvixSectionSubtitle"), fiveMonths));
        chartAnswersThePointer(shot);
    }
};

}  // namespace

TEST_F(PetHealthComparisonJourney, FromTheDetailsChartToTheTableAndBack) {
    toMicisDetail(QStringLiteral("en"));
    chartAnswersThePointer(QStringLiteral("pet_health_comparison_chart_en"));
    openDataAndSwitch(QStringLiteral("Past 2 months"), QStringLiteral("Past 5 months"),
                      QStringLiteral("pet_health_comparison_data_en"));
    turnToFiveMonths(QStringLiteral("Past 5 months"),
                     QStringLiteral("pet_health_comparison_chart_five_en"));
}

TEST_F(PetHealthComparisonJourney, HungarianFromTheDetailsChartToTheTableAndBack) {
    toMicisDetail(QStringLiteral("hu"));
    chartAnswersThePointer(QStringLiteral("pet_health_comparison_chart_hu"));
    openDataAndSwitch(QString::fromUtf8("Elmúlt 2 hónap"), QString::fromUtf8("Elmúlt 5 hónap"),
                      QStringLiteral("pet_health_comparison_data_hu"));
    turnToFiveMonths(QString::fromUtf8("Elmúlt 5 hónap"),
                     QStringLiteral("pet_health_comparison_chart_five_hu"));
}
