// The weight-versus-activity data screen: the table's month and age headers
// and its cells at their edges; against the dev server a kitten's two and
// five months (rows, headers, colours, counts), the page clamped, the
// selector and the pager following each other, the empty view, both
// languages; offscreen, what the page shows.

#include "core/shell/localizations.h"
#include "kitten_health_list_fixture.h"
#include "screens/pet_health/kitten_weight_activity_data_screen.h"

#include <QAbstractItemModelTester>

namespace {

using TableKind = KittenComparisonTableEntry::Kind;
const AppLocalizationsEn kTableEn;
const AppLocalizationsHu kTableHu;
// A fixed noon instead of the real time, so that 14 December reads as today and the 13th as
// yesterday whenever the test runs.
const QDateTime kTableNow({2026, 12, 14}, {12, 0});

// The four values after the distance stay empty, so these rows have neither temperature nor wind
// and show a dash there.
KelvixWeightActivityDataRow tableRow(QDate date, std::optional<qint64> grams = {},
                                     std::optional<double> meters = {}) {
    return {date, grams, meters, {}, {}, {}, {}};
}

// "M:<header>", "A:<header>" and "R:<date>" in display order.
QStringList tableOutline(const QList<KittenComparisonTableEntry>& entries) {
    // Month and age entries both keep their text in the header field, so the prefix is what tells
    // them apart in the flat list that the tests compare.
    QStringList out;
    for (const KittenComparisonTableEntry& e : entries) {
        if (e.kind == TableKind::month) out << "M:" + e.header;
        if (e.kind == TableKind::age) out << "A:" + e.header;
        if (e.kind == TableKind::row) out << "R:" + e.date;
    }
    return out;
}

}  // namespace

TEST(KittenComparisonTableTest, MonthAndAgeHeaders) {
    // Ages count from this day: 10 November is exactly nine months and gives 9m, while 30 November
    // and 1 December, 20 and 21 days further, both give 9.5m.
    const QDateTime birth({2026, 2, 10}, {0, 0});
    struct Case {
        const char* name;
        // Newest first, the order in which the entries come out.
        QList<KelvixWeightActivityDataRow> rows;
        // Without a birth the outline has no age headers at all.
        std::optional<QDateTime> birth;
        const AppLocalizations* l10n;
        // In the two-year case May occurs in 2024 and in 2023, so both May headers carry a year,
        // while April occurs once and stays bare.
        QStringList outline;
    };
    // An age header comes when the age differs from the one above it or when a month has just
    // begun. In the first case 9.5m stands under December and again under November, then 9m
    // follows inside November because the age itself changed.
    const Case cases[] = {
        {"months of one year by name, a month break repeats the age",
         {tableRow({2026, 12, 1}), tableRow({2026, 11, 30}), tableRow({2026, 11, 10})},
         birth,
         &kTableEn,
         {"M:December", "A:Age 9.5m", "R:Dec 1", "M:November", "A:Age 9.5m", "R:Nov 30", "A:Age 9m",
          "R:Nov 10"}},
        {"the same month of two years carries the years",
         {tableRow({2024, 5, 3}), tableRow({2024, 4, 28}), tableRow({2023, 5, 30})},
         std::nullopt,
         &kTableEn,
         {"M:May 2024", "R:May 3", "M:April", "R:Apr 28", "M:May 2023", "R:May 30"}},
        {"days before the birth have no age header",
         {tableRow({2026, 2, 11}), tableRow({2026, 2, 9})},
         birth,
         &kTableEn,
         {"M:February", "A:Age 0m", "R:Feb 11", "R:Feb 9"}},
        {"Hungarian, today and yesterday",
         {tableRow({2026, 12, 14}), tableRow({2026, 12, 13}), tableRow({2026, 12, 2})},
         birth,
         &kTableHu,
         {"M:december", "A:Kor 10m", "R:Ma", "R:Tegnap", "A:Kor 9.5m", "R:dec. 2."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tableOutline(kittenComparisonTableEntries(c.rows, c.birth, *c.l10n, kTableNow,
                                                            QTimeZone::systemTimeZone())),
                  c.outline)
            << c.name;
}

TEST(KittenComparisonTableTest, CellsOfADay) {
    struct PairCase {
        std::optional<double> first;
        std::optional<double> second;
        const char* text;
    };
    // Each value is rounded to a whole number with halves going away from zero: 71.5 gives 72,
    // 12.5 gives 13 and -0.5 gives -1, where rounding to even would give 12 and 0. A lone value
    // stands without the slash, and with neither there is a dash.
    const PairCase pairs[] = {
        {71.5, 55.2, "72/55"},      {std::nullopt, 55.2, "55"},        {4.4, 12.5, "4/13"},
        {-0.5, std::nullopt, "-1"}, {std::nullopt, std::nullopt, "—"},
    };
    for (const PairCase& p : pairs)
        EXPECT_EQ(kittenComparisonPairCell(p.first, p.second), QString::fromUtf8(p.text));

    const auto entries = kittenComparisonTableEntries(
        {tableRow({2024, 5, 3}, 3250, 1234), tableRow({2024, 5, 2}, std::nullopt, 0),
         tableRow({2024, 5, 1}, 3200, 850)},
        std::nullopt, kTableEn, kTableNow, QTimeZone::systemTimeZone());
    // One month header and three rows; no birth is given, so no age header shifts the indexes used
    // below.
    ASSERT_EQ(entries.size(), 4);
    const KittenComparisonTableEntry& weighedAndWalked = entries[1];
    EXPECT_EQ(weighedAndWalked.weight, "3250 g");
    EXPECT_TRUE(weighedAndWalked.hasWeight);
    // From a kilometre up the distance is in km with one decimal, so 1234 m reads 1.2 km, while
    // the 850 m of the last row stays in metres.
    EXPECT_EQ(weighedAndWalked.distance, "1.2 km");
    EXPECT_TRUE(weighedAndWalked.hasDistance);
    EXPECT_EQ(weighedAndWalked.temperature, QString::fromUtf8("—"));
    // The first row has another below it and carries a divider; the last row ends the list and has
    // none.
    EXPECT_TRUE(weighedAndWalked.divider);
    const KittenComparisonTableEntry& standing = entries[2];
    EXPECT_EQ(standing.weight, QString::fromUtf8("—"));
    EXPECT_FALSE(standing.hasWeight);
    // A walk of 0 m is shown like a missing one, as a dash with hasDistance false.
    EXPECT_EQ(standing.distance, QString::fromUtf8("—"));
    EXPECT_FALSE(standing.hasDistance);
    EXPECT_EQ(entries[3].distance, "850 m");
    EXPECT_FALSE(entries[3].divider);
}

namespace {

class KittenWeightActivityDataTest : public KittenHealthListFixture {
protected:
    // Built by open(), so it is null until then; showScreen() hands the page this plain pointer,
    // and the model has to live as long as the page does.
    std::unique_ptr<KittenWeightActivityDataScreenModel> screen;

    // The model is built on the client's container, so the fixture is given this way to destroy
    // it.
    void dropModels() override { screen.reset(); }

    // The id is made from the date, so a household may hold one walk for each day. The distance is
    // a JSON value so that a day can also be sent with null.
    static QJsonObject walk(const char* date, QJsonValue meters) {
        return {{"id", QStringLiteral("a-") + QLatin1String(date)},
                {"activityDate", date},
                {"distanceMeters", meters}};
    }
    // Weigh-ins from July to yesterday, walks between them with weather.
    void comparisonHousehold(bool withActivities = true) {
        // These readings come back in the table as "72/55" for the temperature and "4/13" for the
        // wind, and the 1840 m as 1.8 km.
        QJsonObject windy = walk("2026-12-13", 1840);
        windy.insert("tempHighF", 71.5);
        windy.insert("tempLowF", 55.2);
        windy.insert("windMaxMph", 4.4);
        windy.insert("windGustMph", 12.5);
        // No distance and no high temperature: the low one alone is enough to give this day a row.
        QJsonObject cool = walk("2026-10-19", QJsonValue::Null);
        cool.insert("tempLowF", 55.2);
        QJsonArray activities{windy, walk("2026-12-12", 640), walk("2026-11-30", 0), cool,
                              walk("2026-08-01", 900)};
        // The weigh-in of 1 July lies before both periods and must not appear. The records run
        // oldest first and the walks newest first, while the table puts both together newest
        // first.
        QJsonArray kittens{kitten(
            {{"id", "k-mici"},
             {"name", "Mici"},
             {"sex", "FEMALE"},
             {"birthDate", "2026-02-10"},
             {"vaccinations", QJsonArray{}},
             {"weightRecords",
              QJsonArray{weighIn("w-1", "2026-07-01", 3600), weighIn("w-2", "2026-08-15", 3700),
                         weighIn("w-3", "2026-10-20", 3850), weighIn("w-4", "2026-12-13", 4000)}},
             {"dailyActivities", withActivities ? activities : QJsonArray{}}})};
        // The household has to be on the server before the sign-in, or the first load would bring
        // the seeded one.
        kelvix({{"kittens", kittens}});
        // Read before the sign-in so that the bootstrap is already there when the user arrives.
        c().read(kelvixKittensListBootstrapProvider);
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
        setTracking({});
        ASSERT_TRUE(waitFor([&] { return gate(); }));
        auto detail = kelvixKittenDetail(c(), QStringLiteral("k-mici"));
        // Waiting for the detail here lets the tests check a table right after open(), with no
        // wait of their own.
        ASSERT_TRUE(waitFor([&] { return detail->state().value.has_value(); }));
    }
    void open(int initialPage) {
        screen = std::make_unique<KittenWeightActivityDataScreenModel>(
            c(), QStringLiteral("k-mici"), initialPage);
    }
    QQuickItem* showScreen(int width = 560, int height = 900) {
        return showInView(QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/pet_health/"
                                              "KittenWeightActivityDataScreen.qml")),
                          {}, {{"model", QVariant::fromValue(screen.get())}}, QSize(width, height));
    }
    // Items can exist in the page without being visible; texts of those are left out, so a match
    // means that the user can read it.
    static QStringList shownTexts(QQuickItem* from, const QString& name) {
        QStringList out;
        for (QQuickItem* item : healthFindAll(from, name))
            if (healthShown(item)) out << item->property("text").toString();
        return out;
    }
};

}  // namespace

TEST_F(KittenWeightActivityDataTest, TwoAndFiveMonthsOfDays) {
    comparisonHousehold();
    open(0);
    KittenComparisonTableModel* two = screen->table(0);
    KittenComparisonTableModel* five = screen->table(1);
    // Both testers stay alive through the language change further down, so the signals the tables
    // send then are checked too. In fatal mode an inconsistent model ends the run at once instead
    // of adding a failure.
    QAbstractItemModelTester twoTester(two, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester fiveTester(five,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(screen->periodLabels(), (QStringList{"Past 2 months", "Past 5 months"}));
    EXPECT_EQ(screen->accent(), QColor(0xF9, 0x73, 0x16));

    // Two months begin on the first weigh-in inside them (20 October).
    EXPECT_EQ(tableOutline(two->entries()),
              (QStringList{"M:December", "A:Age 10m", "R:Yesterday", "R:Dec 12", "M:November",
                           "A:Age 9.5m", "R:Nov 30", "M:October", "A:Age 8.5m", "R:Oct 20"}));
    // Headers are not counted: the ten entries above are three months, three ages and these four
    // days.
    EXPECT_EQ(two->dataRowCount(), 4);
    // Entries 0 and 1 are the month and age headers, so the first day is at 2; by the same count 3
    // is 12 December, 6 is 30 November and 9 is 20 October.
    const KittenComparisonTableEntry& yesterday = two->entries()[2];
    EXPECT_EQ(yesterday.weight, "4000 g");
    EXPECT_EQ(yesterday.distance, "1.8 km");
    EXPECT_EQ(yesterday.temperature, "72/55");
    EXPECT_EQ(yesterday.wind, "4/13");
    // 12 December has a walk but no weigh-in; 20 October, checked below, is the other way round.
    EXPECT_EQ(two->entries()[3].weight, QString::fromUtf8("—"));
    EXPECT_FALSE(two->entries()[6].hasDistance);  // 0 m on 30 November
    EXPECT_EQ(two->entries()[9].distance, QString::fromUtf8("—"));

    // Five months reach back to 13 July: 7 days, the cool 19 October
    // with its low temperature alone.
    EXPECT_EQ(five->dataRowCount(), 7);
    // Only the dates are gathered, since the headers do not matter here. Weigh-ins and walks come
    // out as one falling sequence: 20 October is a weigh-in between two days known from walks.
    QStringList fiveDates;
    for (const auto& e : five->entries())
        if (e.kind == TableKind::row) fiveDates << e.date;
    EXPECT_EQ(fiveDates, (QStringList{"Yesterday", "Dec 12", "Nov 30", "Oct 20", "Oct 19", "Aug 15",
                                      "Aug 1"}));
    // Read through the role, as a delegate would read it; the last entry is the oldest day, 1
    // August.
    EXPECT_EQ(five->data(five->index(int(five->entries().size()) - 1),
                         KittenComparisonTableModel::DistanceRole),
              "900 m");
    // The count given to each page is the number of days and not the number of entries, which
    // would include the headers.
    const QVariantList pages = screen->pages();
    EXPECT_EQ(pages.at(0).toMap().value("count"), 4);
    EXPECT_EQ(pages.at(1).toMap().value("count"), 7);

    // In Hungarian the same days.
    c().read(appLocalizationsProvider).setLocale(QStringLiteral("hu"));
    // The same screen and the same tables are asked again: the new language reaches them in place,
    // with no reopening.
    EXPECT_EQ(screen->periodLabels(), (QStringList{QString::fromUtf8("Elmúlt 2 hónap"),
                                                   QString::fromUtf8("Elmúlt 5 hónap")}));
    EXPECT_EQ(
        tableOutline(two->entries()).mid(0, 4),
        (QStringList{"M:december", "A:Kor 10m", "R:Tegnap", QString::fromUtf8("R:dec. 12.")}));
    EXPECT_EQ(screen->texts().value("wind"), QString::fromUtf8("Szél (Á/L)"));
}

TEST_F(KittenWeightActivityDataTest, ThePageIsClampedAndFollowsTheSelector) {
    comparisonHousehold();
    // There are two pages, 0 and 1: asking for 5 gives the last, -1 gives the first, and 1 is
    // taken as it is.
    for (const auto& [asked, page] : {std::pair{5, 1}, {-1, 0}, {1, 1}}) {
        open(asked);
        EXPECT_EQ(screen->page(), page) << asked;
    }
    open(0);
    QQuickItem* page = showScreen();
    ASSERT_NE(page, nullptr);
    QQuickItem* pager = healthFind(page, QStringLiteral("kittenComparisonDataPager"));
    ASSERT_NE(pager, nullptr);
    // The pager cannot be dragged: only the selector changes the page.
    EXPECT_FALSE(pager->property("interactive").toBool());
    // The page is filled some time after it appears, so the first text is waited for; the ones
    // after it can then be read at once.
    ASSERT_TRUE(
        waitFor([&] { return shownTexts(page, "kittenComparisonDataCount").contains("4"); }));
    EXPECT_TRUE(shownTexts(page, "kittenComparisonCellWeight").contains("4000 g"));
    screenshot(QStringLiteral("kitten_weight_activity_data_two_en.png"));

    QQuickItem* segment = healthFind(page, QStringLiteral("kelvixPeriodSegment1"));
    ASSERT_NE(segment, nullptr);
    // The click goes to the window, so the middle of the segment is first mapped from its own
    // coordinates to the scene's.
    QTest::mouseClick(
        view.get(), Qt::LeftButton, {},
        segment->mapToScene(QPointF(segment->width() / 2, segment->height() / 2)).toPoint());
    // The click changes the model's page and the pager follows; a pager that cannot be dragged has
    // no other way here.
    ASSERT_TRUE(waitFor([&] { return pager->property("page").toInt() == 1; }));
    EXPECT_EQ(screen->page(), 1);
    ASSERT_TRUE(
        waitFor([&] { return shownTexts(page, "kittenComparisonDataCount").contains("7"); }));
    // 1 August lies outside the two months, so its date proves that the longer table is the one on
    // view.
    EXPECT_TRUE(shownTexts(page, "kittenComparisonCellDate").contains("Aug 1"));
    screenshot(QStringLiteral("kitten_weight_activity_data_five_en.png"));
}

TEST_F(KittenWeightActivityDataTest, WeighInsWithoutActivityShowTheEmptyView) {
    // The four weigh-ins are still there, three of them inside the five months, yet without
    // activities neither table gets a row.
    comparisonHousehold(false);
    open(1);
    EXPECT_EQ(screen->table(0)->rowCount(), 0);
    EXPECT_EQ(screen->table(1)->rowCount(), 0);
    c().read(appLocalizationsProvider).setLocale(QStringLiteral("hu"));
    QQuickItem* page = showScreen();
    ASSERT_NE(page, nullptr);
    // More than one item may carry this name, so one that is shown is enough.
    ASSERT_TRUE(waitFor([&] {
        for (QQuickItem* empty : healthFindAll(page, "kittenComparisonDataEmpty"))
            if (healthShown(empty)) return true;
        return false;
    }));
    // Opened on the five months, the pager there too.
    QQuickItem* pager = healthFind(page, QStringLiteral("kittenComparisonDataPager"));
    ASSERT_NE(pager, nullptr);
    // The initial page holds for an empty screen as well: neither the pager nor the model falls
    // back to page 0.
    EXPECT_TRUE(waitFor([&] { return pager->property("page").toInt() == 1; }));
    EXPECT_EQ(screen->page(), 1);
    // Passes when the card is hidden or when it shows no date; a visible card with dates would
    // contradict the empty view.
    EXPECT_FALSE(healthShown(healthFind(page, "kittenComparisonDataCard")) &&
                 !shownTexts(page, "kittenComparisonCellDate").isEmpty());
    screenshot(QStringLiteral("kitten_weight_activity_data_empty_hu.png"));
}
