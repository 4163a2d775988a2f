// The daily activity and weight data screens: each period page's figures,
// rows and bars as tables with a fixed clock; then against the dev server on
// the virtual clock's 14 December 2026, the kitten's record and today's
// collar walk on the pages, the initial page clamped, and offscreen the
// selector and the pager following each other, the empty views and the
// screen without weigh-ins.
#include "core/location/kitten_daily_walk.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "kitten_health_list_fixture.h"
#include "screens/pet_health/kitten_daily_activity_screen.h"
#include "screens/pet_health/kitten_health_detail_screen.h"
#include "screens/pet_health/kitten_weight_data_screen.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

// The rules tests below take language, clock and zone as arguments, so their expected texts do not
// depend on the machine's locale, date or time zone. The screen tests further down use the
// client's clock and the system zone instead.
const AppLocalizationsEn kDataScreenEn;
const AppLocalizationsHu kDataScreenHu;
const QTimeZone kDataScreenZone("Europe/Budapest");
// 14 May 2024, 14:00 in Budapest; a Tuesday.
const QDateTime kDataScreenNow({2024, 5, 14}, {12, 0}, QTimeZone::utc());

// An empty `meters` stays empty in the record. The activity page shows such a day as 0.00 km and
// still counts it as tracked, which pulls the average down.
KelvixDailyActivity dayWalked(const char* date, std::optional<double> meters) {
    KelvixDailyActivity a;
    a.activityDate = QString::fromLatin1(date);
    a.distanceMeters = meters;
    return a;
}

// Each row becomes one string in page order, so a single list comparison checks the texts and the
// newest-first order together.
QStringList rowTexts(const KelvixDataPage& page) {
    QStringList out;
    for (const KelvixDataRow& row : page.rows)
        out << row.valueLabel + " | " + row.weekday + " | " + row.dayLabel;
    return out;
}

// The icon name is part of the string, so two figures swapping icons fail the comparison as surely
// as a wrong value would.
QStringList statTexts(const KelvixDataPage& page) {
    QStringList out;
    for (const KelvixDataStat& stat : page.stats)
        out << stat.icon + " " + stat.label + " " + stat.value;
    return out;
}

// Holds the label, clock and zone fixed, so cases differ just in the recorded days, the collar's
// walk and the language.
KelvixDataPage activityPage(const QList<KelvixDailyActivity>& days, std::optional<double> walk,
                            const AppLocalizations& l10n = kDataScreenEn) {
    return kittenActivityDataPage(QStringLiteral("This month"), days, walk, l10n, kDataScreenNow,
                                  kDataScreenZone);
}

// Checks how a walk measured by the collar merges with recorded days. It adds a row when today has
// no record, and otherwise the longer of the two distances stands for today; they are never added
// together.
TEST(KittenDataPages, ActivityPagesFiguresRowsAndTodaysDistance) {
    struct Case {
        const char* name;
        QList<KelvixDailyActivity> days;
        // In kilometres, while `dayWalked` takes metres: a walk of 0.5 equals a recorded 500.
        std::optional<double> walk;
        QStringList rows;
        QStringList stats;
        // Empty when today has neither a record nor a walk, which is a different result from a
        // today of "0.00 km".
        std::optional<QString> today;
    };
    // In "older days and the walk", 1500 m, a day without distance and 0.5 km sum to 2.00 km, and
    // 2.00 / 3 gives 0.67. With 2500 m recorded today, a walk of 1.8 km changes nothing, while 3.1
    // km replaces the figure in the row, the total and the average. 1125 m is exactly halfway
    // between two hundredths and reads 1.13.
    const QList<Case> cases = {
        {"nothing", {}, {}, {}, {}, {}},
        {"only the walk",
         {},
         1.234,
         {"1.23 km | Tue | Today"},
         {"route Total distance 1.23 km", "chart_line Average 1.23 km", "calendar Days tracked 1"},
         "1.23 km"},
        {"older days and the walk",
         {dayWalked("2024-05-02", 1500), dayWalked("2024-05-13", {})},
         0.5,
         {"0.50 km | Tue | Today", "0.00 km | Mon | Yesterday", "1.50 km | Thu | May 2, 2024"},
         {"route Total distance 2.00 km", "chart_line Average 0.67 km", "calendar Days tracked 3"},
         "0.50 km"},
        {"today recorded, a shorter walk",
         {dayWalked("2024-05-14", 2500)},
         1.8,
         {"2.50 km | Tue | Today"},
         {"route Total distance 2.50 km", "chart_line Average 2.50 km", "calendar Days tracked 1"},
         "2.50 km"},
        {"today recorded, a longer walk",
         {dayWalked("2024-05-14", 2500)},
         3.1,
         {"3.10 km | Tue | Today"},
         {"route Total distance 3.10 km", "chart_line Average 3.10 km", "calendar Days tracked 1"},
         "3.10 km"},
        {"no walk, nothing today",
         {dayWalked("2024-05-03", 1125)},
         {},
         {"1.13 km | Fri | May 3, 2024"},
         {"route Total distance 1.13 km", "chart_line Average 1.13 km", "calendar Days tracked 1"},
         {}},
    };
    // Each expectation prints the case name, because the line number alone would not tell which
    // row of the table failed.
    for (const Case& c : cases) {
        const KelvixDataPage page = activityPage(c.days, c.walk);
        EXPECT_EQ(page.label, "This month") << c.name;
        EXPECT_EQ(rowTexts(page), c.rows) << c.name;
        EXPECT_EQ(statTexts(page), c.stats) << c.name;
        // Compares two optionals, so a missing value matches nothing but a missing value.
        EXPECT_EQ(page.todayValue, c.today) << c.name;
    }

    // Hungarian labels; weekdays and dates stay US English.
    const KelvixDataPage hu = activityPage({dayWalked("2024-05-02", 1500)}, 0.5, kDataScreenHu);
    // 1.5 km and 0.5 km give a total of 2.00 and, over two days, an average of 1.00.
    EXPECT_EQ(statTexts(hu), QStringList({QString::fromUtf8("route Összes távolság 2.00 km"),
                                          QString::fromUtf8("chart_line Átlag 1.00 km"),
                                          QString::fromUtf8("calendar Rögzített napok 2")}));
    EXPECT_EQ(rowTexts(hu), QStringList({"0.50 km | Tue | Ma", "1.50 km | Thu | May 2, 2024"}));
}

// A bar's length is its value divided by the largest value on the page, raised to 0.08 when it
// would be shorter.
TEST(KittenDataPages, BarsFillAgainstThePagesLargestValueNeverBelowAStub) {
    // Gives the points one and the same time and lets just the value vary, so the fractions depend
    // on nothing else. Points go in oldest first and the rows come out reversed.
    auto fractions = [](const QList<double>& values) {
        QList<KelvixChartPoint> points;
        for (double v : values) points.append({kDataScreenNow, v, {}, {}, {}});
        QList<double> out;
        for (const KelvixDataRow& row : kelvixDataRows(points)) out << row.fraction;
        return out;
    };
    // Rows run newest first.
    EXPECT_EQ(fractions({1, 4, 2}), (QList<double>{0.5, 1, 0.25}));
    // 0.1 / 10 would be 0.01, too short to see, so it is lifted to 0.08.
    EXPECT_EQ(fractions({0.1, 10}), (QList<double>{1, 0.08}));
    // With a largest value of 0 there is nothing to divide by, and both rows still get the
    // shortest bar.
    EXPECT_EQ(fractions({0, 0}), (QList<double>{0.08, 0.08}));
    EXPECT_TRUE(fractions({}).isEmpty());

    // Three equal points are enough to show that the divider follows a row when another row comes
    // after it, and that the last row has none.
    QList<KelvixChartPoint> three(3, {kDataScreenNow, 1, {}, {}, {}});
    QList<bool> dividers;
    for (const KelvixDataRow& row : kelvixDataRows(three)) dividers << row.divider;
    EXPECT_EQ(dividers, (QList<bool>{true, true, false}));
}

// Follows weigh-ins from the period filter through the chart points to the finished page, the same
// path for the month and the year.
TEST(KittenDataPages, WeightPagesLastAverageAndCountOfWeighIns) {
    const QList<KelvixWeightRecord> records = {
        {"w1", "2024-05-10", 3251},
        {"w2", "2024-05-02", 3200},
        {"w3", "2024-04-30T23:30:00Z", 3100},  // April in its own fields
        {"w4", "", 3000},
        {"w5", "later", 3000},
        {"w6", "2023-05-10", 2000}};
    // Reduces a filtered list to its ids, so a failure prints which records were kept and in which
    // order.
    auto ids = [](const QList<KelvixWeightRecord>& list) {
        QStringList out;
        for (const auto& r : list) out << r.id;
        return out;
    };
    // The year and month written in the text decide. In Budapest w3 falls at 01:30 on 1 May, yet
    // it belongs to April. The empty date and "later" match no period.
    EXPECT_EQ(ids(filterKelvixWeights(records, 2024, 5)), QStringList({"w1", "w2"}));
    EXPECT_EQ(ids(filterKelvixWeights(records, 2024, 4)), QStringList({"w3"}));
    // Without a month the filter takes the whole year, so w3 joins the May records and w6 from
    // 2023 stays out.
    EXPECT_EQ(ids(filterKelvixWeights(records, 2024)), QStringList({"w1", "w2", "w3"}));

    // The records arrive newest first here, while the rows and the last weight depend on time
    // order, which the chart points provide.
    const auto points = kittenWeightChartPoints(filterKelvixWeights(records, 2024, 5),
                                                kDataScreenEn, kDataScreenNow, kDataScreenZone);
    const KelvixDataPage page =
        kittenWeightDataPage(QStringLiteral("This month"), points, kDataScreenEn);
    // (3251 + 3200) / 2 is 3225.5, shown as 3226 g.
    EXPECT_EQ(statTexts(page),
              QStringList({"weight_scale Last weight 3251 g", "chart_line Average 3226 g",
                           "calendar Days tracked 2"}));
    EXPECT_EQ(rowTexts(page),
              QStringList({"3251 g | Fri | May 10, 2024", "3200 g | Thu | May 2, 2024"}));
    EXPECT_DOUBLE_EQ(page.rows.at(0).fraction, 1.0);
    // 3200 / 3251 is about 0.9843, hence a tolerance instead of an exact comparison.
    EXPECT_NEAR(page.rows.at(1).fraction, 0.984, 0.001);
    // A weight page has no separate figure for today, unlike an activity page.
    EXPECT_FALSE(page.todayValue);

    // Two weigh-ins on one day are two rows and count twice; today and
    // yesterday read so in both languages.
    const QList<KelvixWeightRecord> sameDay = {{"a", "2024-05-14T08:00", 3000},
                                               {"b", "2024-05-14T20:00", 3010},
                                               {"c", "2024-05-13", 2990}};
    // The input order is 08:00, 20:00, then the day before. The rows come out as 3010, 3000 and
    // 2990, so the time of day orders weigh-ins within a day and the 20:00 one is the last weight.
    // The average is 9000 / 3 = 3000 g.
    const KelvixDataPage hu = kittenWeightDataPage(
        QStringLiteral("Ez a hónap"),
        kittenWeightChartPoints(sameDay, kDataScreenHu, kDataScreenNow, kDataScreenZone),
        kDataScreenHu);
    EXPECT_EQ(rowTexts(hu),
              QStringList({"3010 g | Tue | Ma", "3000 g | Tue | Ma", "2990 g | Mon | Tegnap"}));
    EXPECT_EQ(statTexts(hu), QStringList({QString::fromUtf8("weight_scale Utolsó súly 3010 g"),
                                          QString::fromUtf8("chart_line Átlag 3000 g"),
                                          QString::fromUtf8("calendar Rögzített napok 3")}));
    // No points means no figures at all, rather than an average or a count of zero.
    EXPECT_TRUE(kittenWeightDataPage("x", {}, kDataScreenEn).stats.isEmpty());
}

// Adds the two data screens' models to the list fixture, along with a household whose dates fit
// the virtual clock. A test calls `signedIn` first, then `openActivity` or `openWeights`, and
// `show` last if it needs the QML.
class KittenDataScreensTest : public KittenHealthListFixture {
protected:
    // Empty until `openActivity` runs. Opening again builds the new model before the old one is
    // destroyed, so raw page pointers taken earlier end with the old model.
    std::unique_ptr<KittenDailyActivityScreenModel> activity;
    std::unique_ptr<KittenWeightDataScreenModel> weights;

    // Both models are built on the container `c()`, so the base class needs a way to have them
    // released; this override is it.
    void dropModels() override {
        activity.reset();
        weights.reset();
    }

    // The local date `back` days before the client's clock, as ISO text. Records dated this way
    // stay relative to the virtual today and not to the day the tests run.
    QString day(int back) {
        return client->clock.now().toLocalTime().date().addDays(-back).toString(Qt::ISODate);
    }
    // Mici walked this month, last month and last year, and weighed in this
    // month and in the spring; Cirmi has no record of either.
    QJsonArray dataHousehold() {
        QJsonArray kittens = household();
        // `toObject` returns a copy. The changed detail therefore has to be put back into the
        // kitten, and the kitten back into the array, or the edits are lost.
        QJsonObject mici = kittens.at(0).toObject();
        QJsonObject detail = mici.value("detail").toObject();
        // With the clock on 14 December, a-1 and a-2 fall in this month, a-3 joins them in this
        // year, and a-4 belongs to neither period. a-2 has no distance, to show that such a day
        // still gets a row.
        detail.insert(
            "dailyActivities",
            QJsonArray{
                QJsonObject{{"id", "a-1"},
                            {"activityDate", day(1)},
                            {"distanceMeters", 702.5},
                            {"tempHighF", 39},
                            {"tempLowF", 28}},
                QJsonObject{{"id", "a-2"}, {"activityDate", day(3)}},
                QJsonObject{
                    {"id", "a-3"}, {"activityDate", "2026-11-20"}, {"distanceMeters", 2400}},
                QJsonObject{
                    {"id", "a-4"}, {"activityDate", "2025-12-01"}, {"distanceMeters", 900}}});
        // w-2 and w-3 make up the month, averaging 4125 g; w-1 from April appears in the year
        // alone.
        detail.insert("weightRecords", QJsonArray{weighIn("w-1", "2026-04-01", 3900),
                                                  weighIn("w-2", "2026-12-01", 4100),
                                                  weighIn("w-3", "2026-12-10", 4150)});
        mici.insert("detail", detail);
        kittens.replace(0, mici);
        QJsonObject cirmi = kittens.at(1).toObject();
        QJsonObject cirmiDetail = cirmi.value("detail").toObject();
        // An explicit empty list replaces whatever weigh-ins the base household gives this kitten.
        cirmiDetail.insert("weightRecords", QJsonArray{});
        cirmi.insert("detail", cirmiDetail);
        kittens.replace(1, cirmi);
        return kittens;
    }
    // Mici's collar walked `meters` today.
    QList<TractivePet> petsWalking(double meters) {
        QList<TractivePet> pets = collarPets();
        pets[0].dailyWalkMeters = meters;
        // The day key comes from the same clock and system zone as `day`, so the walk and the
        // relative records agree on which day is today.
        pets[0].dailyWalkDay = kittenLocalDayKey(client->clock.now(), QTimeZone::systemTimeZone());
        return pets;
    }
    // Puts the household on the server and reads the two bootstrap providers before signing in,
    // then feeds the collar data and waits for the gate. It returns void because ASSERT_TRUE can
    // be used in no other kind of helper.
    void signedIn(QList<TractivePet> pets) {
        kelvix({{"kittens", dataHousehold()}});
        c().read(kelvixKittensListBootstrapProvider);
        c().read(kelvixWeightDiffsBootstrapProvider);
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
        setTracking(std::move(pets));
        ASSERT_TRUE(waitFor([&] { return gate(); }));
    }
    // Returns once the model has finished loading, so callers can read its pages straight away.
    // `initialPage` is passed on as given, even out of range, which the clamping test relies on.
    void openActivity(const char* kittenId, int initialPage = 0) {
        activity = std::make_unique<KittenDailyActivityScreenModel>(
            c(), QString::fromLatin1(kittenId), QColor(0xF38FB6), initialPage);
        ASSERT_TRUE(waitFor([&] { return !activity->loading(); }));
    }
    void openWeights(const char* kittenId) {
        weights = std::make_unique<KittenWeightDataScreenModel>(c(), QString::fromLatin1(kittenId),
                                                                QColor(0xF38FB6));
        ASSERT_TRUE(waitFor([&] { return !weights->loading(); }));
    }
    // Reads through the item model's roles, the way a QML delegate does, so the role mapping is
    // tested along with the texts.
    static QStringList modelRows(KelvixDataPageModel* page) {
        QStringList out;
        KelvixDataRowsModel* rows = page->rows();
        for (int i = 0; i < rows->rowCount(); ++i) {
            const QModelIndex at = rows->index(i);
            out << at.data(KelvixDataRowsModel::ValueLabelRole).toString() + " | " +
                       at.data(KelvixDataRowsModel::DayLabelRole).toString();
        }
        return out;
    }
    // The screen gets its model through the `model` property. The caller keeps ownership, so the
    // model has to outlive the view.
    QQuickItem* show(QObject* model, const char* file, int width = 420, int height = 760) {
        return showInView(
            QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/pet_health/") + QLatin1String(file)),
            {}, {{"model", QVariant::fromValue(model)}}, QSize(width, height));
    }
    // Items that exist but are hidden are skipped. The result therefore tells what the screen
    // presents, not merely what QML has created.
    static QStringList shownTexts(QQuickItem* from, const QString& name) {
        QStringList out;
        for (QQuickItem* item : healthFindAll(from, name))
            if (healthShown(item)) out << item->property("text").toString();
        return out;
    }
    // Sends a mouse click to the middle of the segment, in scene coordinates, so the test goes
    // through the selector's own input handling and not through a call on the model. The object
    // name ends in the segment's index, counted from 0.
    void clickSegment(QQuickItem* screen, int index) {
        QQuickItem* segment =
            healthFind(screen, QStringLiteral("kelvixPeriodSegment") + QString::number(index));
        ASSERT_TRUE(segment);
        QTest::mouseClick(
            view.get(), Qt::LeftButton, {},
            segment->mapToScene(QPointF(segment->width() / 2, segment->height() / 2)).toPoint());
    }
};

TEST_F(KittenDataScreensTest, ActivityPagesFromTheRecordWithTodaysCollarWalk) {
    signedIn(petsWalking(1234));
    openActivity("k-mici");
    EXPECT_EQ(activity->periodLabels(), QStringList({"This month", "This year"}));
    EXPECT_EQ(activity->page(), 0);
    EXPECT_EQ(activity->todayWalkKm(), 1.234);

    // This pointer is read again after the new walk and the language change below, so the page
    // model has to be updated in place and not replaced.
    KelvixDataPageModel* month = activity->pageModel(0);
    // Checks the rows model's signals and indexes for as long as it lives, and so also during the
    // later updates. In Fatal mode an inconsistency ends the run at once.
    QAbstractItemModelTester monthTester(month->rows(),
                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
    // 702.5 m reads 0.70 km. Yesterday's row also shows the day's temperatures, lowest first, and
    // the row without temperatures has no such ending. The third date is computed, since it
    // follows the clock.
    EXPECT_EQ(modelRows(month),
              QStringList({"1.23 km | Today", QString::fromUtf8("0.70 km | Yesterday · 28–39°F"),
                           "0.00 km | " + QLocale(QLocale::English, QLocale::UnitedStates)
                                              .toString(QDate::fromString(day(3), Qt::ISODate),
                                                        "MMM d, yyyy")}));
    EXPECT_EQ(month->todayValue(), "1.23 km");
    EXPECT_EQ(month->count(), 3);

    // The year holds November too, and no walk.
    KelvixDataPageModel* year = activity->pageModel(1);
    QAbstractItemModelTester yearTester(year->rows(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(year->count(), 3);
    EXPECT_FALSE(year->hasToday());
    // 702.5 + 0 + 2400 is 3102.5 m, shown as 3.10 km. Had today's 1234 m been added, it would read
    // 4.34 km.
    EXPECT_EQ(year->stats().at(0).toMap().value("value"), "3.10 km");

    // A longer walk arriving with the collar's data moves this month's page
    // and leaves the year alone; Hungarian relabels both.
    setTracking(petsWalking(2500));
    // Read with no wait after the new collar data is set: the page already holds the longer walk
    // by then.
    EXPECT_EQ(month->todayValue(), "2.50 km");
    EXPECT_EQ(modelRows(month).first(), "2.50 km | Today");
    c().read(appLocalizationsProvider).setLocale(QStringLiteral("hu"));
    EXPECT_EQ(activity->periodLabels(),
              QStringList({QString::fromUtf8("Ez a hónap"), QString::fromUtf8("Ez az év")}));
    EXPECT_EQ(modelRows(month).first(), "2.50 km | Ma");
    EXPECT_EQ(activity->texts().value("title"), QString::fromUtf8("Aktivitásadatok megjelenítése"));
}

TEST_F(KittenDataScreensTest, TheInitialPageIsClampedAndTheDetailOpensOnItsPage) {
    signedIn(collarPets());
    // The first element names the pair type for the braces after it. 5 falls back to the last
    // page, 1, and -1 to the first.
    for (const auto& [asked, shown] : {std::pair{5, 1}, {-1, 0}, {1, 1}, {0, 0}}) {
        openActivity("k-mici", asked);
        EXPECT_EQ(activity->page(), shown) << asked;
    }
    // The loop ends on page 0. Selecting a page that does not exist leaves it there; clamping, as
    // done for the initial page, would have moved it to 1.
    activity->selectPage(7);
    EXPECT_EQ(activity->page(), 0);

    // The detail's activity section pushes this screen on the page it shows.
    KittenHealthDetailScreenModel detail(c(), QStringLiteral("k-mici"));
    ASSERT_TRUE(waitFor([&] { return detail.view() == "body"; }));
    AppNavigator& navigator = c().read(appNavigatorProvider);
    // Pushes a page description that carries the kitten, the accent and the page to open on; the
    // model is made from it below.
    detail.openActivityData(1);
    EXPECT_EQ(navigator.top().page.kind, "KittenDailyActivityScreen");
    // Created without a parent, so the unique_ptr is the owner and destroys it.
    auto made =
        std::unique_ptr<QObject>(PageRegistry::createModel(c(), navigator.top().page, nullptr));
    auto* pushed = qobject_cast<KittenDailyActivityScreenModel*>(made.get());
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->page(), 1);
    EXPECT_EQ(pushed->accent(), detail.accent());
    detail.openWeightData();
    EXPECT_EQ(navigator.top().page.kind, "KittenWeightDataScreen");
    // Destroys the activity model, so `pushed` must not be used from here on.
    made.reset(PageRegistry::createModel(c(), navigator.top().page, nullptr));
    ASSERT_TRUE(qobject_cast<KittenWeightDataScreenModel*>(made.get()));
}

TEST_F(KittenDataScreensTest, WeightPagesFromTheRecordAndAKittenWithoutWeighIns) {
    signedIn(collarPets());
    openWeights("k-mici");
    EXPECT_TRUE(weights->hasWeighIns());
    QAbstractItemModelTester tester(weights->pageModel(0)->rows(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(modelRows(weights->pageModel(0)),
              QStringList({"4150 g | Dec 10, 2026", "4100 g | Dec 1, 2026"}));
    // Position 1 is the average: (4100 + 4150) / 2.
    EXPECT_EQ(weights->pageModel(0)->stats().at(1).toMap().value("value"), "4125 g");
    EXPECT_EQ(weights->pageModel(1)->count(), 3);
    EXPECT_EQ(weights->texts().value("title"), "Weight history");

    openWeights("k-cirmi");
    // Having no weigh-ins at all is a state of the whole screen, apart from the `empty` state of
    // each page. Here both hold.
    EXPECT_FALSE(weights->hasWeighIns());
    EXPECT_TRUE(weights->pageModel(0)->empty());
    EXPECT_TRUE(weights->pageModel(1)->empty());
}

TEST_F(KittenDataScreensTest, OffscreenTheSelectorAndThePagerFollowEachOther) {
    signedIn(petsWalking(1234));
    openActivity("k-mici");
    QQuickItem* screen = show(activity.get(), "KittenDailyActivityScreen.qml");
    ASSERT_TRUE(screen);
    QQuickItem* pager = healthFind(screen, QStringLiteral("kittenDataPager"));
    ASSERT_TRUE(pager);
    EXPECT_EQ(shownTexts(screen, "diagnosticsTitle"), QStringList{"Show activity data"});
    EXPECT_TRUE(shownTexts(screen, "kittenDataToday").contains("1.23 km"));
    screenshot("pet_health_activity_month_en.png");

    // A tap on "This year" slides the pager there.
    clickSegment(screen, 1);
    ASSERT_TRUE(waitFor([&] { return activity->page() == 1; }));
    // The second page starts one pager width along the content. The slide may end on a fraction,
    // so anything within a pixel counts as arrived.
    ASSERT_TRUE(
        waitFor([&] { return qAbs(pager->property("contentX").toReal() - pager->width()) < 1; }));
    EXPECT_EQ(pager->property("page").toInt(), 1);

    // A flick back to the right (the journey swipes with the mouse) brings
    // the selector along.
    QMetaObject::invokeMethod(pager, "flick", Q_ARG(qreal, 3000), Q_ARG(qreal, 0));
    // Waits for both the position and the end of the movement, since the content can pass near
    // zero while it is still moving.
    const bool settled = waitFor([&] {
        return pager->property("contentX").toReal() < 1 && !pager->property("moving").toBool();
    });
    ASSERT_TRUE(settled) << pager->property("contentX").toReal();
    // The model was not touched after the tap, so page 0 can have come from the pager alone.
    EXPECT_EQ(activity->page(), 0);
}

TEST_F(KittenDataScreensTest, OffscreenEmptyPeriodsAndAKittenWithoutWeighIns) {
    signedIn(collarPets());
    // Opens on the second page, so the wait below also proves that the pager takes up the model's
    // initial page.
    openActivity("k-cirmi", 1);
    QQuickItem* screen = show(activity.get(), "KittenDailyActivityScreen.qml");
    ASSERT_TRUE(screen);
    QQuickItem* pager = healthFind(screen, QStringLiteral("kittenDataPager"));
    ASSERT_TRUE(waitFor([&] { return pager->property("page").toInt() == 1; }));
    // Both periods are empty, each page with its own label.
    EXPECT_EQ(shownTexts(screen, "kittenDataEmptyPeriod"),
              QStringList({"This month", "This year"}));
    screenshot("pet_health_activity_empty_en.png");
    view.reset();

    openWeights("k-cirmi");
    screen = show(weights.get(), "KittenWeightDataScreen.qml");
    ASSERT_TRUE(screen);
    EXPECT_EQ(shownTexts(screen, "kittenDataMessage"), QStringList{"Not enough weigh-ins yet"});
    // With no weigh-ins the message takes the place of the period area, so the period items are
    // not shown.
    EXPECT_FALSE(healthShown(healthFind(screen, QStringLiteral("kittenDataPeriods"))));
    screenshot("pet_health_weights_none_en.png");
    // The view is still bound to the weights model, which the next `openWeights` destroys, so the
    // view has to go first.
    view.reset();

    // The language is set before the model and the view exist, so this covers a screen that starts
    // in Hungarian, not one that is relabelled.
    c().read(appLocalizationsProvider).setLocale(QStringLiteral("hu"));
    openWeights("k-mici");
    screen = show(weights.get(), "KittenWeightDataScreen.qml");
    ASSERT_TRUE(screen);
    EXPECT_EQ(shownTexts(screen, "diagnosticsTitle"),
              QStringList{QString::fromUtf8("Súlyelőzmények")});
    EXPECT_TRUE(shownTexts(screen, "kelvixSummaryStatValue").contains("4125 g"));
    screenshot("pet_health_weights_month_hu.png");
}

}  // namespace
