// One kitten's health detail against the dev server, as an administrator
// and as a user: the body's items in their order under their conditions, the
// identity numbers fetched at most once, Add weight on the gram dial (Save
// posts and reloads, Cancel posts nothing, a failing server keeps the grams
// and says why, offline the action is off), the pull, the gate; offscreen,
// what the screen shows and how many rows the dial makes.
#include "core/base/async.h"
#include "core/pet_health/kitten_vitals.h"
#include "core/shell/app_navigator.h"
#include "core/shell/toasts.h"
#include "kitten_health_list_fixture.h"
#include "platform/recording_share_layer.h"
#include "screens/pet_health/kitten_health_detail_screen.h"
#include "screens/pet_health/kitten_information_card.h"
#include "services/upload/upload_video_prepare.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

// Each test seeds the dev server, signs in, builds a screen model with open() and reads the
// model's plain values. Most need no window; only the last two show QML through the base fixture's
// view.
class KittenHealthDetailTest : public KittenHealthListFixture {
protected:
    // open() replaces this model, so the tests read card() again after each open() instead of
    // keeping the earlier pointer.
    std::unique_ptr<KittenHealthDetailScreenModel> screen;

    // Called by the base TearDown once the view is gone: the QML page holds a plain pointer to
    // this model.
    void dropModels() override { screen.reset(); }
    void TearDown() override {
        // The folder is set through a free function and not on the fixture, so the setting would
        // outlive this test and point into its folder if it were not cleared here.
        setUploadTempFolder({});
        KittenHealthListFixture::TearDown();
    }
    // The container owns the recorder and the returned pointer is borrowed. The cast relies on the
    // override made here being exactly a RecordingShareLayer. The export test calls this first,
    // before any model can read the provider.
    RecordingShareLayer* recordShares() {
        setUploadTempFolder(dir.filePath(QStringLiteral("reports")));
        return &static_cast<RecordingShareLayer&>(
            c().overrideWith(shareLayerProvider,
                             std::unique_ptr<ShareLayer>(std::make_unique<RecordingShareLayer>())));
    }

    // Mici: every section; Bogyó: one weigh-in and nothing else.
    QJsonArray detailHousehold() {
        // Activity days are counted back from the client's clock in local time, so they stay
        // recent whatever that clock says: with a local date of 2026-12-14, day(1) is
        // "2026-12-13".
        const QDate today = client->clock.now().toLocalTime().date();
        auto day = [&](int back) { return today.addDays(-back).toString(Qt::ISODate); };
        QJsonArray kittens = household();
        // Objects taken out of a QJsonArray are copies. Each change therefore goes back in two
        // steps, the detail into the kitten and the kitten into the array; leave out either and
        // the server gets the plain household.
        QJsonObject mici = kittens.at(0).toObject();
        QJsonObject detail = mici.value("detail").toObject();
        detail.insert("breed", "European Shorthair");
        // Both keys are present but null here, while Cirmi's record lacks them altogether. The
        // tests expect the card to mask both cases until the sensitive route has answered.
        detail.insert("microchipNumber", QJsonValue::Null);
        detail.insert("passportNumber", QJsonValue::Null);
        // The record carries the count of results and not the results themselves; the row's "5
        // results" comes from this 5.
        detail.insert("bloodTests",
                      QJsonArray{QJsonObject{{"id", "bt-1"},
                                             {"testDate", "2026-03-02"},
                                             {"_count", QJsonObject{{"testResults", 5}}}}});
        detail.insert(
            "dailyActivities",
            QJsonArray{
                QJsonObject{{"id", "a-1"}, {"activityDate", day(0)}, {"distanceMeters", 640}},
                QJsonObject{{"id", "a-2"}, {"activityDate", day(1)}, {"distanceMeters", 702.5}}});
        detail.insert("events", QJsonArray{QJsonObject{{"id", "e-1"},
                                                       {"title", "Spayed"},
                                                       {"eventAt", "2023-09-02T09:00:00.000Z"}}});
        detail.insert("noteItems", QJsonArray{QJsonObject{
                                       {"id", "n-1"}, {"title", "Diet"}, {"content", "Wet food"}}});
        mici.insert("detail", detail);
        // summary() fixes the start at 2026-12-07, so this end date gives the tile its heading
        // "Dec 7, 2026 – Dec 13, 2026", and the English text gives its one line.
        mici.insert(
            "summaries",
            QJsonArray{summary("A calm week.", QString::fromUtf8("Nyugodt hét."), "2026-12-13")});
        kittens.replace(0, mici);
        // Cirmi's identity numbers come only from the administrators' route;
        // Bogyó's record carries her transponder number.
        QJsonObject cirmi = kittens.at(1).toObject();
        QJsonObject cirmiDetail = cirmi.value("detail").toObject();
        cirmiDetail.insert("bloodTests", QJsonArray{QJsonObject{{"id", "bt-cirmi-1"},
                                                                {"testDate", "2026-04-20"}}});
        cirmi.insert("detail", cirmiDetail);
        // This goes beside "detail" and not into it, so the numbers stay out of the kitten's
        // record and the card has to ask for them.
        cirmi.insert("sensitive", QJsonObject{{"microchipNumber", "900123000000002"},
                                              {"passportNumber", "HU-PASS-0002"}});
        kittens.replace(1, cirmi);
        QJsonObject bogyo = kittens.at(2).toObject();
        QJsonObject bogyoDetail = bogyo.value("detail").toObject();
        bogyoDetail.insert("microchipNumber", "900123000000003");
        bogyo.insert("detail", bogyoDetail);
        kittens.replace(2, bogyo);
        return kittens;
    }
    // The order matters: the kittens are on the server and the two bootstraps have been read
    // before sign-in, and the tracking state that opens the gate is set after it. ASSERT_TRUE
    // returns from the function it stands in, so this helper and open() must stay void, and a
    // failure here ends the helper, not the test body.
    void signedInAs(const char* email, QList<TractivePet> pets = collarPets()) {
        kelvix({{"kittens", detailHousehold()}});
        c().read(kelvixKittensListBootstrapProvider);
        c().read(kelvixWeightDiffsBootstrapProvider);
        ASSERT_TRUE(client->signIn(email));
        setTracking(std::move(pets));
        ASSERT_TRUE(waitFor([&] { return gate(); }));
    }
    // Needs an open gate, since it waits for the "body" view. The new model is built before the
    // assignment destroys the old one, so for a moment both live on the same container.
    void open(const char* kittenId) {
        screen =
            std::make_unique<KittenHealthDetailScreenModel>(c(), QString::fromLatin1(kittenId));
        ASSERT_TRUE(waitFor([&] { return screen->view() == "body"; }));
    }
    // Counts logged requests by the end of their path, so "/sensitive" counts those of every
    // kitten, while "/api/kelvix/kittens/k-bogyo" leaves out
    // "/api/kelvix/kittens/k-bogyo/health-summaries". The log runs on until "clear-requests", so
    // tests that need an exact count clear it first.
    int requestsTo(const QString& suffix, const QByteArray& method = "GET") {
        int n = 0;
        for (const QJsonValue& r : server().requests()) {
            const QJsonObject o = r.toObject();
            if (o.value("path").toString().endsWith(suffix) &&
                o.value("method").toString() == QLatin1String(method))
                ++n;
        }
        return n;
    }
    // The transponder number comes first and the passport second; the expected lists below depend
    // on that order.
    QStringList sensitiveValues() {
        QStringList out;
        for (const QVariant& row : screen->card()->sensitiveRows())
            out << row.toMap().value("value").toString();
        return out;
    }
    // The model learns of this through its providers, so callers wait for screen->offline() before
    // they check anything.
    void goOffline() {
        client->socket().disconnect();
        client->session().markDegraded("test");
    }
    QString lastToast() { return c().read(appToastProvider).text(); }

    // The page gets a plain pointer to the model, so open() must come first and the model must
    // outlive the view. Clicks are sent to scene positions and nothing scrolls, so what a test
    // clicks has to lie within this size.
    QQuickItem* showScreen(int width = 720, int height = 1400) {
        return showInView(
            QUrl(QStringLiteral(
                "qrc:/qt/qml/Quillo/screens/pet_health/KittenHealthDetailScreen.qml")),
            {}, {{"model", QVariant::fromValue(screen.get())}}, QSize(width, height));
    }
    // Texts come in the depth-first order of the item tree, and hidden items are left out, so a
    // test compares both which texts show and their order.
    static QStringList shownTexts(QQuickItem* from, const QString& name) {
        QStringList out;
        for (QQuickItem* item : healthFindAll(from, name))
            if (healthShown(item)) out << item->property("text").toString();
        return out;
    }
    // A dial alone, opening at `grams`.
    QQuickItem* showDial(int grams) {
        // The start value is written into the QML source, so the dial has it from its creation,
        // like a value set by a page that uses it.
        const QByteArray qml =
            "import QtQuick\nimport Quillo\nKelvixWeightGramDial { width: 300; "
            "initialGrams: " +
            QByteArray::number(grams) + " }\n";
        // No file has to exist at this URL: with inline source it only names the document for
        // error messages and relative paths.
        return showInView(QUrl(QStringLiteral("qrc:/dial_test.qml")), qml, {}, QSize(300, 260));
    }
};

// Mici's collar pet is not marked as measuring vitals, so her list has no "vitals" item although
// her record fills all the other sections.
TEST_F(KittenHealthDetailTest, TheBodysItemsInOrderUnderTheirConditions) {
    signedInAs(demo::kAdminEmail);
    open("k-mici");
    EXPECT_EQ(screen->title(), "Mici");
    EXPECT_EQ(screen->items(),
              (QStringList{"information", "weight", "vaccinations", "bloodTests", "activity",
                           "events", "notes", "comparison", "reports"}));
    // The reports have a state of their own and may still be loading when the view is already
    // "body", hence the second wait.
    ASSERT_TRUE(waitFor([&] { return screen->reports().value("state") == "list"; }));
    const QVariantMap tile = screen->reports().value("tiles").toList().at(0).toMap();
    EXPECT_EQ(tile.value("heading").toString(), QString::fromUtf8("Dec 7, 2026 – Dec 13, 2026"));
    EXPECT_EQ(tile.value("lines").toStringList(), QStringList{"A calm week."});
    EXPECT_EQ(screen->bloodTestRows().at(0).toMap().value("value"), "5 results");
    // The row shows the day the shot was given, 2025-12-01, and not the end of its validity.
    EXPECT_EQ(screen->vaccinationRows().at(0).toMap().value("value"), "Dec 1, 2025");
    // This month's page has today's and yesterday's walks (yesterday may lie
    // in last month on the first of a month).
    const QVariantMap thisYear = screen->activityPages().at(1).toMap();
    // On 14 December the day of the year is 348, so a chart is required. On 1 January yesterday's
    // walk belongs to the year before and only one day is left, so the check passes with or
    // without a chart.
    EXPECT_TRUE(thisYear.value("hasChart").toBool() ||
                client->clock.now().toLocalTime().date().dayOfYear() == 1);

    // Bogyó: one weigh-in and a collar with vitals; no list sections, no
    // comparison, her reports empty.
    open("k-bogyo");
    EXPECT_EQ(screen->items(), (QStringList{"information", "weight", "vitals", "reports"}));
    EXPECT_TRUE(screen->weight().value("hasPoints").toBool());
    ASSERT_TRUE(waitFor([&] { return screen->reports().value("state") == "empty"; }));
    EXPECT_EQ(screen->reports().value("message"), "Weekly summary updates Monday morning.");

    // Her collar stops showing vitals: only the vitals slot goes.
    QList<TractivePet> pets = collarPets();
    // Index 1 is Bogyó in collarPets(). There is no wait after setTracking(), so items() has to
    // follow the tracking state at once.
    pets[1].supportsVitals = false;
    setTracking(pets);
    EXPECT_EQ(screen->items(), (QStringList{"information", "weight", "reports"}));
}

TEST_F(KittenHealthDetailTest, AnAdministratorsCardAsksOnceAndShowAndHideNeverAgain) {
    signedInAs(demo::kAdminEmail);
    // Signing in and loading the lists make requests too; clearing here leaves only those the card
    // causes.
    server().control("clear-requests");
    open("k-mici");
    KittenInformationCardModel* card = screen->card();
    ASSERT_TRUE(card->canViewSensitive());
    EXPECT_EQ(sensitiveValues(), (QStringList{".....", "....."}));
    // The fetch waits for the card's first frame; a Show before it asks.
    card->toggleMicrochip();
    // This second call comes before the event loop has run, so the first request cannot have been
    // answered yet. The count of one below shows that both calls share it.
    card->ensureSensitiveLoaded();
    ASSERT_TRUE(waitFor([&] { return card->loaded(); }));
    EXPECT_EQ(requestsTo("/k-mici/sensitive"), 1);
    // The server held no numbers for her: dashes without a toggle.
    EXPECT_EQ(sensitiveValues(), (QStringList{QString::fromUtf8("—"), QString::fromUtf8("—")}));
    // A number that does not exist has nothing to reveal, so its row must not offer Show.
    for (const QVariant& row : card->sensitiveRows())
        EXPECT_FALSE(row.toMap().value("toggle").toBool());

    // Cirmi's record carries neither number, the server both.
    open("k-cirmi");
    card = screen->card();
    // No window is shown in this test, so no first frame starts the fetch and the test has to ask
    // for it.
    card->ensureSensitiveLoaded();
    ASSERT_TRUE(waitFor([&] { return card->loaded(); }));
    // Loading alone reveals nothing: the numbers are known by now, yet both rows stay masked until
    // their own toggle.
    EXPECT_EQ(sensitiveValues(), (QStringList{".....", "....."}));
    card->toggleMicrochip();
    EXPECT_EQ(sensitiveValues(), (QStringList{"900123000000002", "....."}));
    // Each row keeps its own state: the passport turns on, the transponder, shown a moment ago,
    // turns off again.
    card->togglePassport();
    card->toggleMicrochip();
    EXPECT_EQ(sensitiveValues(), (QStringList{".....", "HU-PASS-0002"}));
    EXPECT_EQ(requestsTo("/k-cirmi/sensitive"), 1);
    // The card's own counter must agree with the server's log, so none of the toggles above
    // started another fetch.
    EXPECT_EQ(card->sensitiveRequests(), 1);

    // Bogyó's record holds her transponder number: no request; no passport.
    open("k-bogyo");
    card = screen->card();
    card->ensureSensitiveLoaded();
    card->toggleMicrochip();
    // One number in the record is enough to skip the route: the absent passport reads as a dash at
    // once instead of a mask.
    EXPECT_EQ(sensitiveValues(), (QStringList{"900123000000003", QString::fromUtf8("—")}));
    EXPECT_EQ(requestsTo("/k-bogyo/sensitive"), 0);
}

TEST_F(KittenHealthDetailTest, AUsersCardHasNoIdentityRowsAndAsksNothing) {
    signedInAs(demo::kBenceEmail);
    server().control("clear-requests");
    open("k-cirmi");
    screen->card()->ensureSensitiveLoaded();
    screen->card()->toggleMicrochip();
    // Gives a request that was only queued the chance to go out before the count is expected to be
    // zero.
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->card()->canViewSensitive());
    EXPECT_TRUE(screen->card()->sensitiveRows().isEmpty());
    EXPECT_EQ(requestsTo("/sensitive"), 0);
    // Asked anyway, the server refuses her.
    const QString token =
        server().signIn(demo::kBenceEmail).object().value("accessToken").toString();
    // Sent past the card, so the refusal is the server's own. It has to follow the count above,
    // because its path ends in "/sensitive" as well.
    EXPECT_EQ(server().request("GET", "/api/kelvix/kittens/k-cirmi/sensitive", {}, token).status,
              403);
}

TEST_F(KittenHealthDetailTest,
       SavePostsTheGramsAndTheDetailAndHomeChangesReloadCancelPostsNothing) {
    signedInAs(demo::kAdminEmail);
    open("k-mici");
    screen->addWeight();
    ASSERT_TRUE(screen->pickerOpen());
    // 4100 g is Mici's latest weigh-in, of 2026-12-01, and not the earlier 4000 g.
    EXPECT_EQ(screen->pickerInitialGrams(), 4100);
    screen->cancelWeight();
    EXPECT_FALSE(screen->pickerOpen());
    EXPECT_EQ(requestsTo("/k-mici/weights", "POST"), 0);

    auto& diffs = c().read(kelvixWeightDiffsProvider);
    server().control("clear-requests");
    // The spy is connected before the save, so the signal cannot slip by before anyone listens.
    QSignalSpy saved(screen.get(), &KittenHealthDetailScreenModel::weightSaved);
    screen->addWeight();
    screen->saveWeight(4180);
    ASSERT_TRUE(waitFor([&] { return saved.count() == 1; }));
    EXPECT_EQ(requestsTo("/k-mici/weights", "POST"), 1);
    // The saved signal does not tell that the reloads are done. The card must show the new grams
    // and the home list must be idle before either is checked.
    ASSERT_TRUE(waitFor([&] {
        return screen->card()->lastWeight().value("grams") == "4180 g" && !diffs.inFlight();
    }));
    // The change is measured from the weigh-in before: 4180 - 4100 = +80 g.
    EXPECT_EQ(screen->card()->lastWeight().value("changeText"), "+80 g");
    EXPECT_GE(requestsTo("/api/kelvix/weight-diffs"), 1);
    bool homeHasIt = false;
    // A list that has not loaded has no value; value_or then gives an empty list, and the test
    // fails on homeHasIt instead of reading an empty optional.
    for (const KelvixWeightDiff& d : diffs.state().value.value_or(QList<KelvixWeightDiff>{}))
        homeHasIt |= d.patientId == "k-mici" && d.lastWeightGrams == 4180;
    EXPECT_TRUE(homeHasIt);
    // The next dial starts at the stored weight.
    screen->addWeight();
    EXPECT_EQ(screen->pickerInitialGrams(), 4180);
}

TEST_F(KittenHealthDetailTest, AFailedSaveSaysWhyAndTheNextDialStartsAtItsGrams) {
    signedInAs(demo::kAdminEmail);
    open("k-mici");
    // The failure answers one request only: the first save meets it, and the second save further
    // down goes through without any reset.
    failNext("/api/kelvix/kittens/k-mici/weights", QJsonObject{{"error", "Scale offline"}}, 500);
    screen->addWeight();
    screen->saveWeight(4321);
    ASSERT_TRUE(waitFor([&] { return screen->retryGrams().has_value(); }));
    EXPECT_EQ(*screen->retryGrams(), 4321);
    EXPECT_TRUE(lastToast().startsWith("The weight was not saved: ")) << lastToast().toStdString();
    EXPECT_EQ(c().read(appToastProvider).kind(), AppToast::Error);
    // The refused weight stays out of the card; it lives only in retryGrams(), from where the next
    // dial takes it ahead of the stored 4100 g.
    EXPECT_EQ(screen->card()->lastWeight().value("grams"), "4100 g");
    screen->addWeight();
    EXPECT_EQ(screen->pickerInitialGrams(), 4321);
    // Once stored, the dial starts from the record again.
    QSignalSpy saved(screen.get(), &KittenHealthDetailScreenModel::weightSaved);
    screen->saveWeight(4321);
    ASSERT_TRUE(waitFor([&] { return saved.count() == 1; }));
    // If these grams stayed behind after a successful save, later dials would keep opening at them
    // instead of at the record.
    EXPECT_FALSE(screen->retryGrams().has_value());
}

TEST_F(KittenHealthDetailTest, OfflineTheBannerLeadsAndAddWeightIsOff) {
    signedInAs(demo::kAdminEmail);
    open("k-mici");
    EXPECT_TRUE(screen->canAddWeight());
    goOffline();
    ASSERT_TRUE(waitFor([&] { return screen->offline(); }));
    EXPECT_EQ(screen->items().first(), "offline");
    EXPECT_FALSE(screen->canAddWeight());
    // Calls the model directly, so the refusal is shown to be the model's own and not just that of
    // a disabled button.
    screen->addWeight();
    EXPECT_FALSE(screen->pickerOpen());
}

TEST_F(KittenHealthDetailTest, ThePullReloadsDetailAndReportsThenTheCollarVitals) {
    signedInAs(demo::kAdminEmail);
    open("k-bogyo");
    ASSERT_TRUE(waitFor([&] { return screen->reports().value("state") == "empty"; }));
    server().control("clear-requests");
    // refreshed marks the end of the whole pull, so the three counts below are read only after its
    // requests were made.
    QSignalSpy refreshed(screen.get(), &KittenHealthDetailScreenModel::refreshed);
    screen->refresh();
    EXPECT_TRUE(screen->refreshing());
    ASSERT_TRUE(waitFor([&] { return refreshed.count() == 1; }));
    EXPECT_FALSE(screen->refreshing());
    // Exactly one, because the path must end with the kitten's id; the summaries request below
    // does not add to it.
    EXPECT_EQ(requestsTo("/api/kelvix/kittens/k-bogyo"), 1);
    // The detail's own load refreshes the saved summaries too.
    EXPECT_GE(requestsTo("/k-bogyo/health-summaries"), 1);
    EXPECT_EQ(requestsTo("/api/tractive/pets/pet-bogyo/vitals/history"), 1);
}

TEST_F(KittenHealthDetailTest, ExportIsBusyUntilTheShareLayerTookTheFileThenItsToast) {
    RecordingShareLayer* shares = recordShares();
    signedInAs(demo::kAdminEmail);
    open("k-mici");
    QSignalSpy exported(screen.get(), &KittenHealthDetailScreenModel::exported);
    QSignalSpy toasts(&c().read(appToastProvider), &AppToast::currentChanged);
    screen->exportReport();
    EXPECT_TRUE(screen->exporting());
    EXPECT_FALSE(screen->canExport());
    screen->exportReport();  // refused while one runs
    ASSERT_TRUE(waitFor([&] { return exported.count() == 1; }));
    EXPECT_FALSE(screen->exporting());
    // One file although exportReport() was called twice: the call made while the first was running
    // left nothing behind.
    ASSERT_EQ(shares->shared.size(), 1);
    EXPECT_EQ(shares->shared.at(0).subject, QString::fromUtf8("Mici — health report"));
    EXPECT_EQ(lastToast(), "Health report ready to share");
    EXPECT_EQ(c().read(appToastProvider).kind(), AppToast::Success);

    // A refusing share layer: the busy state ends with an error toast.
    shares->failWith = QStringLiteral("No file manager");
    screen->exportReport();
    // exported fires for a failed share as well, so it marks the end of an attempt and not its
    // success; the toast tells which it was.
    ASSERT_TRUE(waitFor([&] { return exported.count() == 2; }));
    EXPECT_FALSE(screen->exporting());
    EXPECT_TRUE(lastToast().startsWith("The health report could not be exported: "))
        << lastToast().toStdString();
    EXPECT_EQ(c().read(appToastProvider).kind(), AppToast::Error);

    // Offline the saved record makes the report.
    shares->failWith.clear();
    goOffline();
    ASSERT_TRUE(waitFor([&] { return screen->offline(); }));
    screen->exportReport();
    ASSERT_TRUE(waitFor([&] { return exported.count() == 3; }, 60000));
    // Two files after three finished exports: the recorder keeps the first and the offline one,
    // but not the share it refused.
    EXPECT_EQ(shares->shared.size(), 2);
    EXPECT_EQ(lastToast(), "Health report from saved records");
}

// signedInAs() and open() cannot be used here, as they wait for an open gate and for the body. The
// steps are written out, with access set to false.
TEST_F(KittenHealthDetailTest, TheGateClosedShowsItsNoticeAndAsksForNothing) {
    kelvix({{"kittens", detailHousehold()}});
    ASSERT_TRUE(client->signIn(demo::kAdminEmail));
    setTracking(collarPets(), /*access=*/false);
    server().control("clear-requests");
    screen = std::make_unique<KittenHealthDetailScreenModel>(c(), QStringLiteral("k-mici"));
    EXPECT_EQ(screen->view(), "gate");
    EXPECT_EQ(screen->title(), "Kittens Health");
    EXPECT_FALSE(screen->canAddWeight());
    EXPECT_FALSE(screen->canExport());
    EXPECT_TRUE(screen->items().isEmpty());
    // Lets queued work run, so that a load started behind the closed gate would be in the log
    // before the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(requestsTo("/api/kelvix/kittens/k-mici"), 0);
}

TEST_F(KittenHealthDetailTest, OffscreenTheSectionsInOrderAndTheNumbersMaskedUntilShow) {
    signedInAs(demo::kAdminEmail);
    open("k-cirmi");
    QQuickItem* page = showScreen();
    ASSERT_NE(page, nullptr);
    // The test never calls ensureSensitiveLoaded() here: the page's own first frame has to start
    // the fetch.
    ASSERT_TRUE(waitFor([&] { return screen->card()->loaded(); }));
    EXPECT_EQ(shownTexts(page, "diagnosticsTitle"), QStringList{"Cirmi"});
    // Collects those of the named sections that are shown. Cirmi has no events and no notes and
    // the client is online, so three of the eight names drop out.
    QStringList sections;
    for (const char* name :
         {"kittenDetailOfflineBanner", "kittenInformationCard", "kittenDetailWeight",
          "kittenDetailVaccinations", "kittenDetailBloodTests", "kittenDetailEvents",
          "kittenDetailNotes", "kittenDetailReports"})
        if (healthShown(healthFind(page, name))) sections << name;
    EXPECT_EQ(sections, (QStringList{"kittenInformationCard", "kittenDetailWeight",
                                     "kittenDetailVaccinations", "kittenDetailBloodTests",
                                     "kittenDetailReports"}));
    EXPECT_EQ(shownTexts(page, "kittenSensitiveValue"), (QStringList{".....", "....."}));
    EXPECT_EQ(shownTexts(page, "kittenLastWeightGrams"), QStringList{"5140 g"});
    screenshot("pet_health_detail_offscreen_masked.png");

    // Show on the transponder row reveals it without a new request.
    QQuickItem* row = healthFind(page, "kittenSensitiveRow_microchip");
    // The pill is looked up inside its row, because healthFind returns the first match and other
    // rows may hold a pill of the same name.
    QQuickItem* pill = healthFind(row, "kittenSensitivePill");
    ASSERT_TRUE(healthShown(pill));
    // mouseClick takes window coordinates, which for the view are the scene's, so the middle of
    // the pill is mapped to the scene first.
    QTest::mouseClick(view.get(), Qt::LeftButton, {},
                      pill->mapToScene(QPointF(pill->width() / 2, pill->height() / 2)).toPoint());
    ASSERT_TRUE(waitFor([&] {
        return shownTexts(page, "kittenSensitiveValue") ==
               (QStringList{"900123000000002", "....."});
    }));
    EXPECT_EQ(screen->card()->sensitiveRequests(), 1);

    // The blood test row opens its screen.
    QQuickItem* tap = healthFind(healthFind(page, "kittenDetailBloodTestRows"), "kelvixCompactTap");
    ASSERT_TRUE(healthShown(tap));
    AppNavigator& navigator = c().read(appNavigatorProvider);
    // Taken before the click, so the check is for exactly one page pushed, whatever was on the
    // stack already.
    const int depth = navigator.depth();
    QTest::mouseClick(view.get(), Qt::LeftButton, {},
                      tap->mapToScene(QPointF(tap->width() / 2, tap->height() / 2)).toPoint());
    ASSERT_TRUE(waitFor([&] { return navigator.depth() == depth + 1; }));
    EXPECT_EQ(navigator.top().page.kind, "KittenBloodTestScreen");
    EXPECT_EQ(navigator.top().page.args.value("testId"), "bt-cirmi-1");
}

TEST_F(KittenHealthDetailTest, TheDialMakesRowsOnlyForWhatItShowsAndHoldsItsRange) {
    signedInAs(demo::kAdminEmail);
    struct Case {
        int initial;
        int shown;
    };
    // The first start lies within 50 to 15000 g and is kept; 30 is raised to 50 and 20000 is
    // lowered to 15000.
    for (const Case& c : {Case{4100, 4100}, Case{30, 50}, Case{20000, 15000}}) {
        SCOPED_TRACE(c.initial);
        QQuickItem* dial = showDial(c.initial);
        ASSERT_NE(dial, nullptr);
        EXPECT_EQ(dial->property("selectedGrams").toInt(), c.shown);
        EXPECT_EQ(shownTexts(dial, "kelvixWeightGramValue"),
                  QStringList{QString::number(c.shown) + " g"});
        // Four rows and the parts of two more show in the 176 px box.
        const int rows = dial->property("liveRows").toInt();
        // The range holds 15000 - 50 + 1 = 14951 values, so the upper limit shows that rows are
        // made for the visible part only.
        EXPECT_GE(rows, 3);
        EXPECT_LE(rows, 8);
        // The view has to go before the next showDial(), which replaces the media cache that this
        // view's image provider still refers to.
        view.reset();
    }

    // At its ends the dial stops at 50 and 15000 g.
    QQuickItem* dial = showDial(2500);
    auto* wheel = healthFind(dial, "kelvixWeightGramWheel");
    ASSERT_NE(wheel, nullptr);
    // Key clicks go to the item with active focus; without this the arrow keys below would not
    // reach the wheel.
    wheel->forceActiveFocus();
    // A row's index is its grams less 50, so the last row is 14950 for 15000 g and row 0 is 50 g.
    wheel->setProperty("currentIndex", 15000 - 50);
    ASSERT_TRUE(waitFor([&] { return dial->property("selectedGrams").toInt() == 15000; }));
    // One more step down must stay at the end: the wheel does not wrap round to 50 g.
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(dial->property("selectedGrams").toInt(), 15000);
    EXPECT_LE(dial->property("liveRows").toInt(), 8);
    wheel->setProperty("currentIndex", 0);
    ASSERT_TRUE(waitFor([&] { return dial->property("selectedGrams").toInt() == 50; }));
    QTest::keyClick(view.get(), Qt::Key_Up);
    EXPECT_EQ(dial->property("selectedGrams").toInt(), 50);
    QTest::keyClick(view.get(), Qt::Key_Down);
    // One key press is one row and one row is one gram, so the step from 50 leads to 51.
    EXPECT_EQ(dial->property("selectedGrams").toInt(), 51);
    EXPECT_EQ(shownTexts(dial, "kelvixWeightGramValue"), QStringList{"51 g"});
    EXPECT_LE(dial->property("liveRows").toInt(), 8);
}

}  // namespace
