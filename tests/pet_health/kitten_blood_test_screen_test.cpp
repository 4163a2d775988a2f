// One blood panel against the dev server: online it loads, is saved and its
// cards, rows and summary read as the panel says (both languages); the
// assistant's reading goes through pending, text and a failure whose Retry
// recovers; offline or after a failed request the saved copy shows without
// a reading; nothing saved shows the error view with the failure's own text,
// whose Retry loads once back online. Offscreen: what the screen shows, the
// flagged rows, the indented sub-parameters and the sideways scroll of the
// table in a narrow window.
#include "screens/pet_health/kitten_blood_test_screen.h"
#include "core/session/offline.h"
#include "core/shell/localizations.h"
#include "kitten_health_list_fixture.h"
#include "screens/pet_health/kitten_blood_test_rows.h"

#include <QAbstractItemModelTester>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

// `ref` holds the low and the high limit of the first reference set, `ref2` the same for the
// second. Without `ref2` both its keys are left out, and a CAT2 species then reads a dash.
QJsonObject bloodParameter(const char* name, const QJsonValue& category, int sortOrder,
                           QJsonArray ref, QJsonValue ref2 = {}, QJsonValue nameGr = {}) {
    QJsonObject p{{"code", name},           {"name", QString::fromUtf8(name)},
                  {"category", category},   {"unit", "10^9/L"},
                  {"sortOrder", sortOrder}, {"catRefMin", ref.at(0)},
                  {"catRefMax", ref.at(1)}};
    if (ref2.isArray()) {
        p.insert("cat2RefMin", ref2.toArray().at(0));
        p.insert("cat2RefMax", ref2.toArray().at(1));
    }
    // The default for `nameGr` is a null value, not an undefined one, so parameters without a
    // second name carry the key with null.
    if (!nameGr.isUndefined()) p.insert("nameGr", nameGr);
    return p;
}

// Each test seeds the server, signs in, opens a model and waits for it to settle before reading
// it. The seed must come before open(), because a new model starts loading by itself.
class KittenBloodTestScreenTest : public KittenHealthListFixture {
protected:
    // Owned by the test and replaced by each open(). Tests that show a page keep it alive
    // meanwhile, as the page works on this very object.
    std::unique_ptr<KittenBloodTestScreenModel> screen;

    // The hook through which the fixture destroys the model that open() built on its container.
    void dropModels() override { screen.reset(); }

    // Chemistry first in the panel, a urine category, Hematology with a
    // sub-parameter, second-language names (one mis-decoded), both reference
    // sets, every kind of flag and a result without a parameter.
    static QJsonObject fullPanel() {
        // The order matters to the tests. Online, the sort orders put White blood cells (2) before
        // Neutrophils (3); from the saved copy, which has no sort orders, this listed order shows.
        // LOW and HIGH are the two abnormal results; the lower-case "normal" and the missing flag
        // do not count.
        const QJsonArray results{
            QJsonObject{{"flag", "LOW"},
                        {"value", 0.6},
                        {"valueText", " < 0.7 "},
                        {"unit", "mg/dL"},
                        {"parameter", bloodParameter("Creatinine", "CHEMISTRY", 4, {0.8, 2.4},
                                                     QJsonArray{0.6, 2.0}, "Kreatinin")}},
            QJsonObject{{"flag", "normal"},
                        {"value", 6.5},
                        {"parameter", bloodParameter("pH", "URINE_SEDIMENT", 1, {6, 7.5})}},
            QJsonObject{{"flag", "NORMAL"},
                        {"value", 12.0},
                        {"parameter",
                         bloodParameter("  • Neutrophils", "HEMATOLOGY", 3, {2.5, 12.5},
                                        QJsonArray{2, 13}, QString::fromUtf8("NeutrofilI?k"))}},
            QJsonObject{
                {"flag", "HIGH"},
                {"value", 19.8},
                {"parameter", bloodParameter("White blood cells", "HEMATOLOGY", 2, {5.5, 19.5},
                                             QJsonValue(), QString::fromUtf8("Fehérvérsejt"))}},
            QJsonObject{{"valueText", "negative"}},
        };
        return {
            {"id", "bt-full"},       {"testDate", "2026-03-02"},      {"labName", "Kisállat Labor"},
            {"labNo", "L-2231"},     {"notes", "  Fasting sample  "}, {"ocrMethod", "manual"},
            {"testResults", results}};
    }
    // The tests expect the same reading from a wrapped and an unwrapped answer, so `wrapped`
    // changes the form of the reply and not what the screen shows.
    static QJsonObject interpretation(bool pending, const QString& en, const QString& hu,
                                      bool wrapped = true) {
        return {{"wrapped", wrapped},
                {"body", QJsonObject{{"pending", pending}, {"en", en}, {"hu", hu}}}};
    }
    // Mici as the server knows her, holding the given panels.
    void seed(const QJsonObject& panels, const QJsonObject& interpretations = {}) {
        QJsonArray tests;
        // Every panel is also listed among Mici's blood tests under its key, so the key must equal
        // the panel's own id.
        for (const QString& id : panels.keys())
            tests.append(QJsonObject{{"id", id}, {"testDate", "2026-03-02"}});
        QJsonArray kittens = household();
        // Qt's JSON classes hand out copies. A change to the detail reaches `kittens` only by
        // being put back level by level: the detail into Mici, then Mici into the array.
        QJsonObject mici = kittens.at(0).toObject();
        QJsonObject detail = mici.value("detail").toObject();
        detail.insert("bloodTests", tests);
        mici.insert("detail", detail);
        kittens.replace(0, mici);
        kelvix({{"kittens", kittens}, {"panels", panels}, {"interpretations", interpretations}});
    }
    void signedIn() {
        // ASSERT leaves just the function it stands in and needs a void return, so this helper and
        // the others that use it return nothing.
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
        // Reads the provider before a test changes the connection; goOffline() and goOnline() wait
        // on its state later.
        c().read(isOfflineProvider);
    }
    // The default species contains CAT2 and so picks the second reference set; pass "cat" for the
    // first. On a repeated call the new model is built before the assignment destroys the old one.
    void open(const QString& testId, const char* species = "Cat2 senior") {
        screen = std::make_unique<KittenBloodTestScreenModel>(
            c(), KittenBloodTestArgs{"k-mici", "Mici", "FEMALE", "2023-04-12",
                                     QString::fromUtf8(species), testId});
    }
    bool settled() {
        // The panel and the reading load one after the other and have separate states. Waiting for
        // the view alone could catch the reading still on its way.
        return screen->view() != "loading" && screen->interpretationState() != "loading";
    }
    // Matching the end of the path keeps the two requests apart: "/bloodtests/bt-full" does not
    // count the reading's request, whose path goes on with "/interpretation".
    int requestsTo(const QString& suffix) {
        int n = 0;
        for (const QJsonValue& r : server().requests())
            if (r.toObject().value("path").toString().endsWith(suffix)) ++n;
        return n;
    }
    void goOffline() {
        // The socket goes first, because a connected one brings the session back online and could
        // undo the mark set next. The wait then lets the provider catch up with the session.
        client->socket().disconnect();
        client->session().markDegraded("test");
        ASSERT_TRUE(waitFor([&] { return c().read(isOfflineProvider).state(); }));
    }
    // The socket is the way back: connected, the session is online again.
    void goOnline() {
        client->socket().connect(client->api().accessToken().value_or(QString()));
        // Both the session and the provider must say online, as one may change before the other.
        ASSERT_TRUE(waitFor([&] {
            return !client->session().state().offline && !c().read(isOfflineProvider).state();
        }));
    }
    QStringList titles() {
        QStringList out;
        for (int i = 0; i < screen->sections()->rowCount(); ++i)
            out << screen->sections()->titleAt(i);
        return out;
    }
    // `field` names the entry to collect from each item: "text" for what is shown, "kind" for
    // which items are there and in what order.
    QStringList summary(const char* field = "text") {
        QStringList out;
        for (const QVariant& item : screen->summaryItems())
            out << item.toMap().value(QLatin1String(field)).toString();
        return out;
    }
    // The page gets a plain pointer to the model and does not own it. Calling open() again while
    // the page is up would destroy the object it shows, so tests reload the same model instead.
    QQuickItem* show(int width, int height = 1600) {
        return showInView(
            QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/pet_health/KittenBloodTestScreen.qml")),
            {}, {{"model", QVariant::fromValue(screen.get())}}, QSize(width, height));
    }
    static QStringList shownTexts(QQuickItem* from, const QString& name) {
        QStringList out;
        // Hidden items exist in the tree too, such as the arrow of a row that is no sub-parameter.
        // Without this check their texts would be listed as if they could be seen.
        for (QQuickItem* item : healthFindAll(from, name))
            if (healthShown(item)) out << item->property("text").toString();
        return out;
    }
    static void click(QQuickItem* item) {
        ASSERT_TRUE(item);
        // Mouse events take window coordinates, so the item's centre is mapped to the scene first.
        // The item has to lie inside the window for the click to reach it.
        const QPoint at =
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(item->window(), Qt::LeftButton, {}, at);
    }
};

TEST_F(KittenBloodTestScreenTest, OnlineThePanelIsSavedAndShownInTheCardsOrder) {
    seed(
        {{"bt-full", fullPanel()}},
        {{"bt-full", interpretation(false, "Creatinine is low.", QString::fromUtf8("Alacsony."))}});
    signedIn();
    open("bt-full");
    EXPECT_EQ(screen->view(), "loading");
    // The spy can be attached after open() because the load is still pending: no events run until
    // the wait below.
    QSignalSpy finished(screen.get(), &KittenBloodTestScreenModel::loadFinished);
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    ASSERT_EQ(screen->view(), "panel");
    // The tester watches the model until the test ends, so the language change further down must
    // also announce its changes correctly. Fatal mode aborts at the first broken model rule.
    QAbstractItemModelTester sectionsTester(screen->sections(),
                                            QAbstractItemModelTester::FailureReportingMode::Fatal);

    EXPECT_EQ(titles(), (QStringList{"Hematology", "Chemistry", "Urine Sediment", "Other"}));
    // The kinds pin the order of the summary separately from its wording, which changes with the
    // language.
    EXPECT_EQ(summary("kind"),
              (QStringList{"name", "date", "lab", "labNo", "ocr", "age", "count", "abnormal"}));
    // The age runs from 2023-04-12 to 2026-03-02: 35 months less one, as day 2 is before day 12,
    // makes 34 and so 2 years. The five results include the one without a parameter.
    EXPECT_EQ(summary(),
              (QStringList{"Mici", "March 2, 2026", QString::fromUtf8("Kisállat Labor"), "# L-2231",
                           "manual", "2 years old", "5 results", "2 abnormal"}));
    EXPECT_EQ(screen->notes(), "Fasting sample");
    EXPECT_EQ(screen->sections()->data(screen->sections()->index(0),
                                       KittenBloodSectionsModel::CountTextRole),
              "2 parameters");
    // A card of one reads in the singular.
    EXPECT_EQ(screen->sections()->data(screen->sections()->index(1),
                                       KittenBloodSectionsModel::CountTextRole),
              "1 parameter");

    // Hematology: by sort order, the flagged one tinted, the sub-parameter
    // indented without its bullet, its mis-decoded second name dropped; the
    // species holds CAT2, so the second reference set (none for WBC).
    KittenBloodRowsModel* hematology = screen->sections()->rowsAt(0);
    QAbstractItemModelTester rowsTester(hematology,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(hematology->rowCount(), 2);
    const KittenBloodRow& wbc = hematology->rows().at(0);
    EXPECT_EQ(wbc.name, "White blood cells");
    EXPECT_EQ(wbc.secondName, QString::fromUtf8("Fehérvérsejt"));
    EXPECT_TRUE(wbc.abnormal);
    EXPECT_FALSE(wbc.flagNormal);
    EXPECT_EQ(wbc.value, "19.8");
    // A dash although the first set has 5.5 - 19.5: the species picks the second set, and that one
    // is not replaced when it is missing.
    EXPECT_EQ(wbc.reference, QString::fromUtf8("—"));
    EXPECT_FALSE(wbc.shaded);
    const KittenBloodRow& neutrophils = hematology->rows().at(1);
    EXPECT_EQ(neutrophils.name, "Neutrophils");
    EXPECT_TRUE(neutrophils.subParameter);
    EXPECT_TRUE(neutrophils.secondName.isEmpty());
    EXPECT_EQ(neutrophils.value, "12");
    EXPECT_EQ(neutrophils.reference, "2 - 13");
    EXPECT_TRUE(neutrophils.flagNormal);
    // The second row is shaded and the first is not; the last test finds this as the row's
    // background colour.
    EXPECT_TRUE(neutrophils.shaded);
    const KittenBloodRow& creatinine = screen->sections()->rowsAt(1)->rows().at(0);
    // The text " < 0.7 " is trimmed and wins over the number 0.6.
    EXPECT_EQ(creatinine.value, "< 0.7");
    // The result's own unit wins over the 10^9/L of its parameter.
    EXPECT_EQ(creatinine.unit, "mg/dL");
    EXPECT_EQ(creatinine.reference, "0.6 - 2");
    // "normal" in lower case is no NORMAL: red, but the row is not abnormal.
    const KittenBloodRow& ph = screen->sections()->rowsAt(2)->rows().at(0);
    EXPECT_EQ(ph.flag, "normal");
    EXPECT_FALSE(ph.flagNormal);
    EXPECT_FALSE(ph.abnormal);
    const KittenBloodRow& other = screen->sections()->rowsAt(3)->rows().at(0);
    EXPECT_EQ(other.name, "Unknown");
    EXPECT_EQ(other.unit, QString::fromUtf8("—"));
    EXPECT_TRUE(other.flag.isEmpty());

    // No further wait is needed here: loadFinished comes after the reading, not just after the
    // panel.
    EXPECT_EQ(screen->interpretationState(), "text");
    EXPECT_EQ(screen->interpretationText(), "Creatinine is low.");

    // Saved as the cache keeps panels.
    const auto saved = awaitTask(cache().readBloodTest("k-mici", "bt-full"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->testResults.size(), 5);

    // Hungarian: titles, counts, the age and the reading change in place.
    c().read(appLocalizationsProvider).setLocale(QStringLiteral("hu"));
    EXPECT_EQ(titles(), (QStringList{QString::fromUtf8("Hematológia"), QString::fromUtf8("Kémia"),
                                     "Urine Sediment", "Other"}));
    // The date stays in English, since its format does not depend on the language. Names and the
    // lab's texts come from the data and do not change either.
    EXPECT_EQ(summary(), (QStringList{"Mici", "March 2, 2026", QString::fromUtf8("Kisállat Labor"),
                                      "# L-2231", "manual", QString::fromUtf8("2 éves"),
                                      "5 eredmény", QString::fromUtf8("2 eltérés")}));
    EXPECT_EQ(screen->interpretationText(), QString::fromUtf8("Alacsony."));
    EXPECT_EQ(screen->texts().value("title"), QString::fromUtf8("Vérkép eredmény"));
}

TEST_F(KittenBloodTestScreenTest, TheReadingPendingOrMissingOrFailedThenRetried) {
    struct Case {
        const char* name;
        QJsonValue interpretation;  // undefined: none on the server
        const char* locale;
        const char* state;
        const char* text;
    };
    // A pending reading shows the waiting message even if texts are there. No reading and one of
    // blanks alone both count as missing, and an empty Hungarian text falls back to the English
    // one.
    const Case cases[] = {
        {"pending wins over a text", interpretation(true, "Fine.", "Rendben."), "en", "pending",
         "Nivora will review this panel about an hour after it was entered in Brontel Kelvix."},
        {"none yet", QJsonValue(), "en", "missing",
         "Nivora's interpretation is not available yet."},
        {"blanks only", interpretation(false, "  ", "", false), "en", "missing",
         "Nivora's interpretation is not available yet."},
        {"empty Hungarian text falls back", interpretation(false, "Fine.", ""), "hu", "text",
         "Fine."},
        {"unwrapped English", interpretation(false, "Fine.", "Rendben.", false), "en", "text",
         "Fine."},
    };
    // One panel per case, each with its own reading (or none).
    QJsonObject panels;
    QJsonObject interpretations;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QString id = QStringLiteral("bt-case-%1").arg(i);
        QJsonObject panel = fullPanel();
        panel.insert("id", id);
        panels.insert(id, panel);
        // A null value is no object, so the "none yet" panel is left out of the readings and the
        // server has nothing for it.
        if (cases[i].interpretation.isObject()) interpretations.insert(id, cases[i].interpretation);
    }
    seed(panels, interpretations);
    signedIn();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& row = cases[i];
        SCOPED_TRACE(row.name);
        c().read(appLocalizationsProvider).setLocale(QString::fromLatin1(row.locale));
        open(QStringLiteral("bt-case-%1").arg(i));
        ASSERT_TRUE(waitFor([&] { return settled(); }));
        EXPECT_EQ(screen->interpretationState(), row.state);
        EXPECT_EQ(screen->interpretationText(), QString::fromUtf8(row.text));
    }

    // A failure: its own text is not shown; Retry recovers; the panel stays.
    c().read(appLocalizationsProvider).setLocale(QStringLiteral("en"));
    seed({{"bt-full", fullPanel()}}, {{"bt-full", interpretation(false, "Fine.", "Rendben.")}});
    // The failure is used up by one request, so the retry below succeeds without more setup. It is
    // set before open(), which sends that request.
    failNext("/api/kelvix/kittens/k-mici/bloodtests/bt-full/interpretation",
             QJsonObject{{"error", "Nivora is asleep"}}, 503);
    open("bt-full");
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(screen->view(), "panel");
    EXPECT_EQ(screen->interpretationState(), "error");
    EXPECT_EQ(screen->interpretationText(), "Could not load Nivora's interpretation.");
    screen->retryInterpretation();
    // The state must turn to loading within the call itself. If the old "error" stayed for a
    // while, settled() would be true at once and the checks below would read the state from before
    // the retry.
    EXPECT_EQ(screen->interpretationState(), "loading");
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(screen->interpretationState(), "text");
    EXPECT_EQ(screen->interpretationText(), "Fine.");
    EXPECT_EQ(screen->view(), "panel");
}

TEST_F(KittenBloodTestScreenTest, OfflineTheSavedCopyShowsWithoutARequestOrAReading) {
    seed({{"bt-full", fullPanel()}}, {{"bt-full", interpretation(false, "Fine.", "Rendben.")}});
    signedIn();
    open("bt-full");
    // This online load is what saves the copy. Opened offline first, the panel would end in the
    // error view, as in the next test.
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    goOffline();
    // Drops the requests of the online load, so the zero counts below speak for the offline part
    // alone.
    server().control("clear-requests");

    open("bt-full");
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(requestsTo("/bloodtests/bt-full"), 0);
    EXPECT_EQ(requestsTo("/interpretation"), 0);
    ASSERT_EQ(screen->view(), "panel");
    // The saved form keeps neither categories, sort orders, second names,
    // the second reference set nor the OCR method: one "Other" card in the
    // panel's order, and dashes for a CAT2 species.
    EXPECT_EQ(titles(), QStringList{"Other"});
    KittenBloodRowsModel* rows = screen->sections()->rowsAt(0);
    QStringList names;
    for (const KittenBloodRow& row : rows->rows()) {
        names << row.name;
        EXPECT_EQ(row.reference, QString::fromUtf8("—"));
        EXPECT_TRUE(row.secondName.isEmpty());
    }
    // Without sort orders all rows tie and keep the panel's order, so Neutrophils now precedes
    // White blood cells, the reverse of online. The names still lose their bullet and "Unknown"
    // still stands in for the missing parameter.
    EXPECT_EQ(names,
              (QStringList{"Creatinine", "pH", "Neutrophils", "White blood cells", "Unknown"}));
    EXPECT_FALSE(summary("kind").contains("ocr"));
    // Missing and not an error: offline the reading was never asked for, so nothing failed.
    EXPECT_EQ(screen->interpretationState(), "missing");

    // The first species set is kept: a plain cat reads its ranges.
    open("bt-full", "cat");
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(screen->sections()->rowsAt(0)->rows().at(0).reference, "0.8 - 2.4");

    // A pull offline reloads from the saved copy, still without a request.
    QSignalSpy finished(screen.get(), &KittenBloodTestScreenModel::loadFinished);
    screen->reload();
    // Waits for the signal and not for settled(), which is already true from the open before and
    // would not show that this reload has ended.
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(screen->view(), "panel");
    // Counted since the clearing above, so this covers both offline opens and the reload.
    EXPECT_EQ(requestsTo("/bloodtests/bt-full"), 0);
}

TEST_F(KittenBloodTestScreenTest, NothingSavedShowsTheFailureAndRetryLoadsOnceOnline) {
    // The server has the panel, but no test step loads it while online. The cache therefore stays
    // empty and the offline open has nothing to show.
    seed({{"bt-full", fullPanel()}});
    signedIn();
    goOffline();
    open("bt-full");
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(screen->view(), "error");
    EXPECT_EQ(screen->errorText(), "Bad state: No cached blood test");

    QQuickItem* page = show(720, 900);
    ASSERT_TRUE(page);
    EXPECT_EQ(shownTexts(page, "kittenBloodTestErrorText"),
              QStringList{"Bad state: No cached blood test"});
    EXPECT_FALSE(healthShown(healthFind(page, "kittenBloodTestFlick")));
    screenshot("blood_test_error_en.png");

    goOnline();
    // Made after the failed load has ended, so the count of 1 belongs to the load that the click
    // starts.
    QSignalSpy finished(screen.get(), &KittenBloodTestScreenModel::loadFinished);
    click(healthFind(page, "kittenBloodTestRetry"));
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(screen->view(), "panel");
    // The same page switches from the error to the panel, because Retry reloads its model instead
    // of making a new one.
    EXPECT_TRUE(healthShown(healthFind(page, "kittenBloodTestFlick")));
}

TEST_F(KittenBloodTestScreenTest, AFailedRequestShowsTheSavedCopySilentlyElseItsOwnText) {
    seed({{"bt-full", fullPanel()}}, {{"bt-full", interpretation(false, "Fine.", "Rendben.")}});
    signedIn();
    const QString path = QStringLiteral("/api/kelvix/kittens/k-mici/bloodtests/bt-full");

    // Never saved: the request error's own text, not the one-line message.
    failNext(path, QJsonObject{{"error", "Lab service down"}}, 502);
    open("bt-full");
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(screen->view(), "error");
    // Just the start and the status are checked, which leaves the rest of the error's wording free
    // to change.
    EXPECT_TRUE(screen->errorText().startsWith("ApiError [badResponse]"))
        << screen->errorText().toStdString();
    EXPECT_TRUE(screen->errorText().contains("502")) << screen->errorText().toStdString();

    // Retry works; the panel is saved.
    screen->reload();
    // The failure above was spent on the first request, so this one reaches the real panel.
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(screen->view(), "panel");
    EXPECT_EQ(screen->interpretationState(), "text");

    // A later failure with the saved copy: shown silently, no reading asked.
    server().control("clear-requests");
    // The same failure as before, but now with a saved copy. That copy alone decides between the
    // panel and the error view.
    failNext(path, QJsonObject{{"error", "Lab service down"}}, 502);
    open("bt-full");
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(screen->view(), "panel");
    EXPECT_TRUE(screen->errorText().isEmpty());
    EXPECT_EQ(titles(), QStringList{"Other"});
    // The app is online here, yet a panel from the saved copy gets no reading: the failed request
    // ends the load after the copy is shown.
    EXPECT_EQ(screen->interpretationState(), "missing");
    EXPECT_EQ(requestsTo("/interpretation"), 0);

    // An answer of the wrong shape fails as a request does.
    seed({{"bt-bad",
           QJsonObject{{"id", "bt-bad"}, {"testDate", "2026-03-02"}, {"testResults", "many"}}}});
    // `testResults` is a text where a list belongs, so the parser fails and names that field. This
    // panel was never saved, so there is no copy to hide the error.
    open("bt-bad");
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(screen->view(), "error");
    EXPECT_TRUE(screen->errorText().contains("testResults")) << screen->errorText().toStdString();
}

TEST_F(KittenBloodTestScreenTest, AScreenClosedWhileLoadingIsLeftAlone) {
    seed({{"bt-full", fullPanel()}}, {{"bt-full", interpretation(false, "Fine.", "Rendben.")}});
    signedIn();
    // Holds the panel's answer back for 400 ms, so the model is surely destroyed while its request
    // is still under way.
    delayNext("/api/kelvix/kittens/k-mici/bloodtests/bt-full", 400);
    open("bt-full");
    screen.reset();
    // The load still ends (and saves the panel) with nobody to show it.
    ASSERT_TRUE(
        waitFor([&] { return awaitTask(cache().readBloodTest("k-mici", "bt-full")).has_value(); }));
    // The reading of a closed screen is never asked for.
    EXPECT_EQ(requestsTo("/bt-full/interpretation"), 0);
}

TEST_F(KittenBloodTestScreenTest, TheScreenShowsThePanelAndScrollsTheTableSidewaysWhenNarrow) {
    seed({{"bt-full", fullPanel()}},
         {{"bt-full", interpretation(false,
                                     "White cells are slightly high; creatinine is low. Worth a "
                                     "recheck in a month.",
                                     QString::fromUtf8("A fehérvérsejtszám kissé magas, a "
                                                       "kreatinin alacsony. Egy hónap múlva "
                                                       "érdemes újra megnézni."))}});
    signedIn();
    open("bt-full");
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    QQuickItem* page = show(1000, 1500);
    ASSERT_TRUE(page);
    // Lets pending layout and bindings run before the items are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(shownTexts(page, "kittenBloodCategoryTitle"),
              (QStringList{"Hematology", "Chemistry", "Urine Sediment", "Other"}));
    // The flags follow the cards: Hematology gives HIGH and NORMAL, Chemistry LOW, Urine Sediment
    // "normal". The fifth row has no flag, and its empty label is not shown.
    EXPECT_EQ(shownTexts(page, "kittenBloodFlagText"),
              (QStringList{"HIGH", "NORMAL", "LOW", "normal"}));
    // Neutrophils has a second name in the data as well, but the "I?" in it marks it as
    // mis-decoded.
    EXPECT_EQ(shownTexts(page, "kittenBloodRowSecondName"),
              (QStringList{QString::fromUtf8("Fehérvérsejt"), "Kreatinin"}));
    // Each of the five rows holds an arrow item, and the sub-parameter alone shows it. So all are
    // counted first and the visible ones after.
    EXPECT_EQ(healthFindAll(page, "kittenBloodSubArrow").size(), 5);
    int arrows = 0;
    for (QQuickItem* arrow : healthFindAll(page, "kittenBloodSubArrow"))
        arrows += healthShown(arrow);
    EXPECT_EQ(arrows, 1);
    // The flagged row and its value are red; the normal ones are not.
    const QList<QQuickItem*> rows = healthFindAll(page, "kittenBloodRow");
    // The rows and their values are listed in the same order, card by card, so index 0 is White
    // blood cells and index 1 Neutrophils in both lists. The exact count must hold before any row
    // is read by index.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.at(0)->property("color").value<QColor>(), QColor("#FFF1F2"));
    EXPECT_EQ(rows.at(1)->property("color").value<QColor>(), QColor("#FAFAFA"));
    const QList<QQuickItem*> values = healthFindAll(page, "kittenBloodRowValue");
    EXPECT_EQ(values.at(0)->property("color").value<QColor>(), QColor("#DC2626"));
    EXPECT_EQ(values.at(1)->property("color").value<QColor>(), QColor("#1F2937"));
    // Wide: the table takes the card's width and does not scroll.
    for (QQuickItem* scroll : healthFindAll(page, "kittenBloodTableScroll")) {
        EXPECT_FALSE(scroll->property("interactive").toBool());
        EXPECT_EQ(healthFind(scroll, "kittenBloodTable")->width(), scroll->width());
    }
    EXPECT_EQ(shownTexts(page, "kittenBloodInterpretationText").size(), 1);
    screenshot("blood_test_panel_en.png");

    // Narrow: 640 px tables that scroll sideways.
    view->resize(420, 1500);
    // The page is sized by hand along with the window, as the table's width depends on the page.
    page->setSize(view->size());
    QCoreApplication::processEvents();
    QQuickItem* scroll = healthFindAll(page, "kittenBloodTableScroll").at(0);
    ASSERT_TRUE(waitFor([&] { return scroll->property("interactive").toBool(); }));
    EXPECT_LT(scroll->width(), 640);
    EXPECT_EQ(healthFind(scroll, "kittenBloodTable")->width(), 640);
    EXPECT_TRUE(healthShown(healthFind(scroll, "kittenBloodTableBar")));
    // A drag to the left shows the flags.
    const QPointF from = scroll->mapToScene(QPointF(scroll->width() - 20, 40));
    QTest::mousePress(view.get(), Qt::LeftButton, {}, from.toPoint());
    // Twelve moves of 25 px make 300 px, ending where the button is released. Small steps with a
    // pause let the table take this for a drag, which a single jump might not be.
    for (int step = 1; step <= 12; ++step)
        QTest::mouseMove(view.get(), (from - QPointF(step * 25, 0)).toPoint(), 10);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, (from - QPointF(300, 0)).toPoint());
    ASSERT_TRUE(waitFor([&] { return scroll->property("contentX").toReal() > 100; }));
    // The table can glide on after the release. Waiting for it to rest keeps the picture steady
    // and the resize below from meeting a moving table.
    ASSERT_TRUE(waitFor([&] { return !scroll->property("moving").toBool(); }));
    screenshot("blood_test_narrow_en.png");

    c().read(appLocalizationsProvider).setLocale(QStringLiteral("hu"));
    view->resize(1000, 1500);
    page->setSize(view->size());
    QCoreApplication::processEvents();
    // Every card has its own header, so the first five cells are the columns of the first card.
    EXPECT_EQ(
        shownTexts(page, "kittenBloodHeaderCell").mid(0, 5),
        (QStringList{QString::fromUtf8("Paraméter"), QString::fromUtf8("Érték"),
                     QString::fromUtf8("Egység"), "Referencia", QString::fromUtf8("Jelzés")}));
    EXPECT_EQ(shownTexts(page, "kittenBloodInterpretationTitle"),
              QStringList{QString::fromUtf8("Mit gondol Nivora erről a leletéről? 🤔")});
    screenshot("blood_test_panel_hu.png");
}

}  // namespace
