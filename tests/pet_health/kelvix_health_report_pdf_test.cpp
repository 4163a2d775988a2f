// The health report laid out on the device, read back with the poppler tools
// as a viewer would: A4 pages, the bundled faces embedded, every section's
// title and labels in both languages (Hungarian letters and the ellipsis
// included), identity numbers only for an administrator, the limits of each
// list, a long record flowing over pages with the header bar and the
// numbered footer on each, and a record with only a name. Page images go to
// QUILLO_SCREENSHOT_DIR when it is set.

#include "services/pet_health/kelvix_health_report_pdf.h"
#include "await_task.h"
#include "report_pdf_tools.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace report_fixture;

// The accent colour the page images are compared with, written as alpha, red, green, blue: red
// 0xF3 is 243 and blue 0xB6 is 182.
const QColor kPink(0xFFF38FB6);

class KelvixReportPdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests below need no check
        // of their own.
        if (!popplerInstalled()) GTEST_SKIP() << "poppler-utils is not installed";
    }
    // Keeps pictures for people to look at and checks nothing. With the variable unset it returns
    // before any page is drawn; otherwise pages are counted from 1, giving names such as
    // health_report_bare_en_page1.png.
    static void keepPages(const PdfFile& pdf, const QString& name) {
        const QString dir = qEnvironmentVariable("QUILLO_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        for (int page = 1; page <= pdf.pages(); ++page)
            pdf.page(page, 110).save(
                QDir(dir).filePath(QStringLiteral("%1_page%2.png").arg(name).arg(page)));
    }
    static int count(const QString& text, const QString& what) { return int(text.count(what)); }
};

TEST_F(KelvixReportPdfTest, AFullRecordInBothLanguages) {
    // Each row pairs a language code with strings that must occur somewhere in the extracted text;
    // their order and page are not checked. "Ref range" is expected in Hungarian too, as that
    // label is the same in both.
    const struct {
        const char* lang;
        QStringList expected;
    } cases[] = {
        {"en", {"Cirmos Őzike",    "Generated",
                "WEIGHT",          "VACCINATIONS",
                "BLOOD",           "VITALS",
                "Birth",           "Age",
                "Adoption",        "Origin",
                "Menhely, Győr",   "Chip site",
                "Chip date",       "Last weight",
                "Change",          "Growth rate",
                "Last 30 days",    "Weight history",
                "Vitals",          "Heart rate",
                "Respiration",     "Status",
                "Vaccinations",    "Valid until",
                "Blood panel",     "Parameter",
                "Result",          "Flag",
                "Ref range",       "abnormal",
                "Events",          "Notes",
                "Health report",   "Quillo · Brontel Kelvix",
                "ő és ű betűkkel", "…"}},
        {"hu",
         {"Cirmos Őzike",
          "Készült",
          "SÚLY",
          "OLTÁSOK",
          "VÉRVIZSGÁLAT",
          "ÉLETJELEK",
          "Születés",
          "Kor",
          "Örökbefogadás",
          "Eredet",
          "Chip helye",
          "Chip dátum",
          "Utolsó súly",
          "Változás",
          "Növekedés",
          "30 nap",
          "Súlyelőzmények",
          "Életjelek",
          "Oltások",
          "Érvényes",
          "Vérvizsgálat",
          "Paraméter",
          "Eredmény",
          "Jel",
          "Ref range",
          "eltérő",
          "Események",
          "Jegyzetek",
          "Egészségügyi jelentés",
          "Quillo · Brontel Kelvix",
          "…"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        const PdfFile pdf(layoutKelvixHealthReportPdf(fullRecord(c.lang), true));
        const QString info = pdf.info();
        EXPECT_TRUE(info.contains("(A4)")) << info.toStdString();
        EXPECT_GE(pdf.pages(), 3);
        const QString fonts = pdf.fonts();
        // Reads the rows of the pdffonts table. The space demanded after FreeSans keeps the bold
        // face from standing in for the regular one, and the "yes" is the embedded column. The
        // second pattern accepts another font type as long as two yes columns follow each other.
        EXPECT_TRUE(QRegularExpression("FreeSans\\s+CID TrueType\\s+Identity-H\\s+yes")
                        .match(fonts)
                        .hasMatch() ||
                    QRegularExpression("FreeSans\\s.*\\byes\\s+yes").match(fonts).hasMatch())
            << fonts.toStdString();
        EXPECT_TRUE(fonts.contains("FreeSans-Bold") || fonts.contains("FreeSansBold"))
            << fonts.toStdString();
        // The first two lines are the table's column heads and rule. Each line left names a font,
        // and one from outside the bundled family would mean the report depends on the machine it
        // was made on.
        for (const QString& line : fonts.split('\n').mid(2))
            if (!line.trimmed().isEmpty())
                EXPECT_TRUE(line.contains("FreeSans"))
                    << "only the bundled faces: " << line.toStdString();
        const QString text = pdf.text();
        for (const QString& expected : c.expected)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
        keepPages(pdf, QStringLiteral("health_report_full_%1").arg(c.lang));
    }
}

TEST_F(KelvixReportPdfTest, IdentityNumbersOnlyForAnAdministrator) {
    KelvixHealthReportPayload record = fullRecord("en", 0);
    // Both documents come from the same record, numbers included; just the flag differs.
    // Withholding them is therefore the layout's work, and a caller must pass the flag correctly.
    const QString admin = PdfFile(layoutKelvixHealthReportPdf(record, true)).text();
    EXPECT_TRUE(admin.contains("Microchip:"));
    EXPECT_TRUE(admin.contains("900123000000001"));
    EXPECT_TRUE(admin.contains("Passport:"));
    EXPECT_TRUE(admin.contains("HU-PASS-0001"));
    const QString user = PdfFile(layoutKelvixHealthReportPdf(record, false)).text();
    // Looked up without the colon, so neither the label nor the value may be left behind for an
    // ordinary user.
    EXPECT_FALSE(user.contains("Microchip"));
    EXPECT_FALSE(user.contains("900123000000001"));
    EXPECT_FALSE(user.contains("HU-PASS-0001"));
    // An empty number still gives its row to an administrator.
    record.kitten.passportNumber = QString();
    // The flag alone decides whether the row is there, not whether the number has been filled in.
    EXPECT_TRUE(PdfFile(layoutKelvixHealthReportPdf(record, true)).text().contains("Passport:"));
}

TEST_F(KelvixReportPdfTest, ListsKeepTheirLimitsAndOrder) {
    KelvixHealthReportPayload record = fullRecord("en", 1);
    // Nine weigh-ins, two of the same weight: the 8 newest, newest first.
    record.weightRecords.clear();
    // Oldest first, one weight a month from January to September, so the newest-first order of the
    // table has to come from the layout. The date pattern has a fixed zero before the month and
    // holds for these nine only.
    const qint64 grams[] = {3000, 3100, 3200, 3300, 3400, 3500, 3700, 3700, 3770};
    for (int i = 0; i < 9; ++i)
        record.weightRecords << KelvixWeightRecord{
            QStringLiteral("w%1").arg(i), QStringLiteral("2026-0%1-10").arg(i + 1), grams[i]};
    // 35 results, one of value 5 in mmol/L, one without any value.
    KelvixBloodTestDetail& panel = record.bloodTestDetails[0];
    // The count matters: 26 kept, two added, "Only min" as the 29th and six "Beyond" rows make 35.
    // "Beyond 0" is then the 30th row and the last one printed.
    panel.testResults = panel.testResults.mid(0, 26);
    panel.testResults << result("Glucose", 5, "normal", "mmol/L")
                      << result("Nothing", std::nullopt, "NORMAL", "");
    // Takes the unit away altogether, so this result has neither a value nor a unit, which is not
    // the same as an empty unit.
    panel.testResults.last().unit.reset();
    KelvixTestResult onlyMin = result("Only min", 2);
    onlyMin.parameter->catRefMax.reset();
    panel.testResults << onlyMin;
    for (int i = 0; i < 6; ++i) panel.testResults << result(QStringLiteral("Beyond %1").arg(i), 1);
    ASSERT_EQ(panel.testResults.size(), 35);
    const PdfFile pdf(layoutKelvixHealthReportPdf(record, true));
    const QString text = pdf.text();
    keepPages(pdf, QStringLiteral("health_report_limits_en"));

    // Weight history: Sep 10 (3770) down to Feb 10, whose change is "-"
    // although Jan 10 exists; Jan 10 is left out.
    const QStringList history = text.section("Weight history", 1).split('\n');
    // Table rows are picked out of the text after the heading by a gram figure and the year.
    // simplified() folds the column padding into single spaces, so whole rows can be compared.
    QStringList rows;
    for (const QString& line : history)
        if (line.contains(" g") && line.contains(QRegularExpression("\\b2026\\b")))
            rows << line.simplified();
    // Stops here if rows are missing, because rows[7] is read below. More than eight are allowed,
    // as later lines of the report may match the filter too.
    ASSERT_GE(rows.size(), 8) << text.toStdString();
    // 3770 g is also 3.77 kg, and the change is taken from the weigh-in before it: 3770 - 3700 =
    // +70 g.
    EXPECT_TRUE(rows[0].startsWith("Sep 10, 2026 3770 g 3.77 +70 g")) << rows[0].toStdString();
    // (pdftotext's layout may close up the narrow gap of "0 g".)
    EXPECT_TRUE(QRegularExpression("^Aug 10, 2026 3700 g 3.70 0 ?g$").match(rows[1]).hasMatch())
        << rows[1].toStdString();
    // Against January the change would be 3100 - 3000 = +100 g; the dash shows that changes are
    // worked out among the eight rows shown.
    EXPECT_TRUE(rows[7].startsWith("Feb 10, 2026 3100 g 3.10 -")) << rows[7].toStdString();
    EXPECT_FALSE(text.contains("Jan 10, 2026 3000 g"));

    EXPECT_TRUE(text.contains("5.0 mmol/L"));
    EXPECT_TRUE(text.contains("Only min"));
    EXPECT_FALSE(text.contains("Beyond 1")) << "30 rows at most";
    EXPECT_TRUE(text.contains("Beyond 0"));
    EXPECT_TRUE(text.contains("Alkaline phosphatase, bone-specific isoenzyme fr…"));
    // This part of the long name lies behind the ellipsis, so finding it would mean the name had
    // not been cut.
    EXPECT_FALSE(text.contains("heat-stable"));
    // The first reference set, and none with only one limit.
    EXPECT_TRUE(text.contains("1.0 to 12.5"));
    // Eleven events and seven notes: 8 and 6.
    EXPECT_TRUE(text.contains("Event 7"));
    // Events and notes are numbered from 0, so "Event 7" is the eighth and "Note 5" the sixth.
    EXPECT_FALSE(text.contains("Event 8"));
    EXPECT_TRUE(text.contains("Note 5"));
    EXPECT_FALSE(text.contains("Note 6"));
    // Twelve usable vitals days: the chip counts 12, the table lists 10.
    EXPECT_EQ(count(text, " bpm"), 10);
    // The capitals single out the chip from the "Vitals" section title. The text tool may set the
    // number beside the label or on the line below, and the pattern takes either.
    EXPECT_TRUE(text.contains(QRegularExpression("VITALS\\s*\\n?.*12")));
}

TEST_F(KelvixReportPdfTest, ALongRecordFlowsOverPagesWithHeaderAndFooterOnEach) {
    const PdfFile pdf(layoutKelvixHealthReportPdf(fullRecord("hu", 5), true));
    const int pages = pdf.pages();
    ASSERT_GE(pages, 4);
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const QString text = pdf.text(page);
        EXPECT_TRUE(text.contains("Egészségügyi jelentés"));
        EXPECT_TRUE(text.contains("Quillo · Brontel Kelvix"));
        const QStringList lines = text.trimmed().split('\n');
        // trimmed() removes the blank lines and the form feed that pdftotext puts at a page's end,
        // so last() is the footer.
        EXPECT_EQ(lines.last().trimmed(), QString::number(page)) << "the number ends the page";
        const QImage image = pdf.page(page);
        // The accent bar across the top: 4 pt below the 28 pt margin.
        ASSERT_FALSE(image.isNull());
        // Row 29 lies inside the bar, which runs from 28 to 32, and row 25 in the white margin
        // above it. Red and blue may be off by up to 7 to allow for the renderer's rounding.
        EXPECT_TRUE(std::abs(image.pixelColor(300, 29).red() - kPink.red()) < 8 &&
                    std::abs(image.pixelColor(300, 29).blue() - kPink.blue()) < 8);
        EXPECT_EQ(image.pixelColor(300, 25), QColor(Qt::white));
    }
    // Every row of every panel printed once: tables split between rows.
    const QString all = pdf.text();
    // The space after the row number keeps "Param 1-2 " from also matching "Param 1-29". A count
    // of 0 would mean a row lost at a page break, 2 a row printed on both sides of it.
    for (int b = 0; b < 5; ++b)
        for (int r : {0, 1, 2, 4, 5, 29})
            EXPECT_EQ(count(all, QStringLiteral("Param %1-%2 ").arg(b).arg(r)), 1) << b << "-" << r;
    keepPages(pdf, QStringLiteral("health_report_long_hu"));
}

TEST_F(KelvixReportPdfTest, ARecordWithOnlyANameGivesAFinishedFirstPage) {
    const PdfFile pdf(layoutKelvixHealthReportPdf(bareRecord("en"), false));
    EXPECT_EQ(pdf.pages(), 1);
    const QString text = pdf.text();
    // The four summary chips, the title and the footer do not depend on data, so they stay where
    // the sections below are left out.
    for (const char* expected : {"Bogyó", "Generated", "WEIGHT", "VACCINATIONS", "BLOOD", "VITALS",
                                 "Health report", "Quillo · Brontel Kelvix"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(text.contains("Weight history"));
    EXPECT_FALSE(text.contains("Last weight"));
    // An empty weight chip shows a dash on the line under its label instead of disappearing.
    EXPECT_TRUE(QRegularExpression("WEIGHT.*\\n.*-").match(text).hasMatch()) << text.toStdString();
    keepPages(pdf, QStringLiteral("health_report_bare_en"));
}

TEST_F(KelvixReportPdfTest, TheAsynchronousReportIsTheSameDocument) {
    const KelvixHealthReportPayload record = fullRecord("en", 1);
    const QByteArray bytes = awaitTask(generateKelvixHealthReportPdfBytes(record, true));
    ASSERT_TRUE(bytes.startsWith("%PDF"));
    const PdfFile async(bytes), sync(layoutKelvixHealthReportPdf(record, true));
    // Text and page count are compared, not bytes: a PDF can carry its creation time and an
    // identifier, which differ between two runs over the same record.
    EXPECT_EQ(async.text(), sync.text());
    EXPECT_EQ(async.pages(), sync.pages());
}

}  // namespace
