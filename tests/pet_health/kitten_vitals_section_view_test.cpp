// The resting vitals section against the dev server, offscreen: the chips
// show the tracker pet's values at once, each chart as soon as the history
// holds a day of its vital, and a failed history leaves the chips without
// charts. The history is asked for once, after the first frame.
#include "core/location/kitten_tracking_notifier.h"
#include "core/pet_health/kitten_vitals.h"
#include "core/shell/localizations.h"
#include "pet_health_fixture.h"
#include "view_fixture.h"
#include "widgets/pet_health/kitten_vitals_models.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

namespace {

// Has to be the id of a pet that the tracking holds after sign-in; petOf fails the test otherwise.
// The history's address is built from it too.
const QString kSectionPet = QStringLiteral("pet-bogyo");

// The model is a required property, so the page can be created only with initial properties that
// supply it.
const QByteArray kSectionPage = R"(import QtQuick
import Quillo
Rectangle {
    id: page
    required property KittenVitalsSectionModel sectionModel
    color: "white"
    KittenVitalsSection {
        x: 16; y: 16
        width: page.width - 32
        model: page.sectionModel
    }
})";

// Searches depth first, starting with the item itself, and returns the first match. A null start
// gives null, so a failed search can be passed straight on.
QQuickItem* sectionFind(QQuickItem* from, const QString& name) {
    if (!from) return nullptr;
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = sectionFind(child, name)) return found;
    return nullptr;
}

// A null item counts as not shown, so a chart that does not exist and one that is hidden read the
// same.
bool sectionShown(QQuickItem* item) {
    for (QQuickItem* at = item; at; at = at->parentItem())
        if (!at->isVisible()) return false;
    return item != nullptr;
}

class KittenVitalsSectionTest : public PetHealthTest {
protected:
    std::unique_ptr<QmlWarningCatcher> catcher;
    std::unique_ptr<QQuickView> view;
    std::unique_ptr<KittenVitalsSectionModel> model;

    void SetUp() override {
        PetHealthTest::SetUp();
        // Set up before a test can create its view, so that warnings from the loading of the page
        // are caught as well.
        catcher = std::make_unique<QmlWarningCatcher>();
    }
    // The view goes first because its items hold the bare model pointer. Pending events then run
    // while the catcher still listens, and any QML warning gathered up to here fails the test.
    void TearDown() override {
        view.reset();
        model.reset();
        QCoreApplication::processEvents();
        EXPECT_TRUE(catcher->warnings().isEmpty()) << catcher->warnings().join('\n').toStdString();
        catcher.reset();
        PetHealthTest::TearDown();
    }

    // Returns a copy, so a test may change the pet without touching the tracking state. A missing
    // pet is recorded as a failure, and the test goes on with a default one.
    TractivePet petOf(KittenTrackingNotifier& tracking) {
        for (const TractivePet& pet : tracking.state().pets)
            if (pet.id == kSectionPet) return pet;
        ADD_FAILURE() << "no pet " << kSectionPet.toStdString();
        return {};
    }

    QQuickItem* showSection(const TractivePet& pet) {
        model = std::make_unique<KittenVitalsSectionModel>(client->container, pet,
                                                           QColor(0xF3, 0x8F, 0xB6));
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // This mode sizes only a root object that the view loaded itself. The page is created from
        // a component, which is why it gets its size by hand below.
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(420, 1100);
        QQmlComponent component(view->engine());
        component.setData(kSectionPage, QUrl(QStringLiteral("qrc:/test/VitalsPage.qml")));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        auto* page = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{"sectionModel", QVariant::fromValue(model.get())}}));
        if (!page) return nullptr;
        // Two parents are needed: the item parent puts the page in the scene, and the object
        // parent makes the view's content own and delete it.
        page->setParentItem(view->contentItem());
        page->setParent(view->contentItem());
        page->setSize(view->size());
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return page;
    }

    // Only the chip container is searched, and the titles come in the order of the child items.
    // Without the container the list is empty.
    QStringList chipTitles(QQuickItem* page) {
        QStringList titles;
        QQuickItem* chips = sectionFind(page, "kittenVitalChips");
        if (!chips) return titles;
        // A std::function, because the walk has to call itself by name.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (at->objectName() == QLatin1String("kittenVitalChipTitle"))
                titles << at->property("text").toString();
            for (QQuickItem* child : at->childItems()) walk(child);
        };
        walk(chips);
        return titles;
    }
    bool chartShown(QQuickItem* page, const char* name) {
        return sectionShown(sectionFind(page, QString::fromLatin1(name)));
    }
    // The test never clears the log, so this is a running total: one for the section's own
    // request, two after the explicit load.
    int historyRequests() {
        return requestCount(server(), "GET",
                            "/api/tractive/pets/" + kSectionPet + "/vitals/history");
    }
};

}  // namespace

TEST_F(KittenVitalsSectionTest, ChipsAtOnceThenEachChartWhenItsVitalHasADay) {
    KittenTrackingNotifier& tracking = trackingSignedIn();
    // Only breathing was measured on the one day of the history, and it
    // arrives late.
    tractive({{"vitals",
               QJsonObject{{kSectionPet, QJsonArray{QJsonObject{{"dayKey", "2026-12-10"},
                                                                {"respiratoryRateRpm", 26}}}}}}});
    // The delay of 400 ms leaves time to check the chips and the missing charts before the history
    // arrives.
    delayNext("/api/tractive/pets/" + kSectionPet + "/vitals/history", 400);
    QQuickItem* page = showSection(petOf(tracking));
    ASSERT_NE(page, nullptr);

    EXPECT_EQ(chipTitles(page), (QStringList{"140 bpm", "24 rpm"}));
    EXPECT_FALSE(chartShown(page, "kittenVitalsHeartChart"));
    EXPECT_FALSE(chartShown(page, "kittenVitalsRespiratoryChart"));
    EXPECT_TRUE(sectionShown(sectionFind(page, "kittenVitalsDisclaimer")));

    ASSERT_TRUE(waitFor([&] { return chartShown(page, "kittenVitalsRespiratoryChart"); }));
    // The day that arrived has no heart rate, so the history as a whole is there while this chart
    // must stay hidden.
    EXPECT_FALSE(chartShown(page, "kittenVitalsHeartChart"));
    EXPECT_EQ(historyRequests(), 1);

    // A newer history with heart days brings the heart chart; the section
    // does not ask again by itself.
    tractive({{"vitals",
               QJsonObject{{kSectionPet, QJsonArray{QJsonObject{{"dayKey", "2026-12-10"},
                                                                {"heartRateBpm", 131},
                                                                {"respiratoryRateRpm", 26}}}}}}});
    // Loads through the shared provider and not through the section, which must pick up the new
    // day from the provider's state. The second request counted below is this one.
    awaitTask(client->container.read(kittenVitalsHistoryProvider).loadHistory(kSectionPet));
    ASSERT_TRUE(waitFor([&] { return chartShown(page, "kittenVitalsHeartChart"); }));
    EXPECT_EQ(historyRequests(), 2);

    if (qEnvironmentVariableIsSet("QUILLO_SCREENSHOT_DIR"))
        view->grabWindow().save(QDir(qEnvironmentVariable("QUILLO_SCREENSHOT_DIR"))
                                    .filePath(QStringLiteral("kitten_vitals_section.png")));
}

TEST_F(KittenVitalsSectionTest, AFailedHistoryShowsTheChipsAndNoChart) {
    KittenTrackingNotifier& tracking = trackingSignedIn();
    // Has to be set before the section is shown, since it applies to the next request and the
    // section makes just one.
    failNext("/api/tractive/pets/" + kSectionPet + "/vitals/history", QJsonValue(), 503);
    QQuickItem* page = showSection(petOf(tracking));
    ASSERT_NE(page, nullptr);
    // The request is awaited first, because loading is also false before it starts and the next
    // wait would then end too early.
    ASSERT_TRUE(waitFor([&] { return model->historyRequested() && historyRequests() == 1; }));
    ASSERT_TRUE(waitFor(
        [&] { return !client->container.read(kittenVitalsHistoryProvider).state().loading; }));
    // Gives updates queued by the failed load a chance to run, so that a chart wrongly brought up
    // by them would be seen.
    QTest::qWait(0);
    EXPECT_EQ(chipTitles(page), (QStringList{"140 bpm", "24 rpm"}));
    EXPECT_FALSE(chartShown(page, "kittenVitalsHeartChart"));
    EXPECT_FALSE(chartShown(page, "kittenVitalsRespiratoryChart"));
}

TEST_F(KittenVitalsSectionTest, HungarianTextsAndAPetWithoutVitalsShowsNothing) {
    KittenTrackingNotifier& tracking = trackingSignedIn();
    // The language is switched before the section is built, so the chips are in Hungarian from
    // their first display.
    client->container.read(appLocalizationsProvider).setLocale(QStringLiteral("hu"));
    TractivePet pet = petOf(tracking);
    // With the rate gone and a status left, the heart chip takes the vital's name as its title.
    // Breathing keeps its rate, with the unit untranslated.
    pet.heartRateBpm.reset();
    pet.heartRateStatus = QStringLiteral("CALCULATING_BASELINE");
    QQuickItem* page = showSection(pet);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(chipTitles(page), (QStringList{QStringLiteral("Szívritmus"), "24 rpm"}));
    // The search returns the first subtitle it meets, which is that of the heart chip.
    QQuickItem* subtitle = sectionFind(page, "kittenVitalChipSubtitle");
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->property("text").toString(), QStringLiteral("Alapérték számítása\u2026"));
    EXPECT_EQ(subtitle->property("color").value<QColor>(), QColor(0xD9, 0x77, 0x06));

    pet.supportsVitals = false;
    // The running section has to react to the new pet. The heart status and the breathing rate are
    // still set, so only the flag can hide it.
    model->setPet(pet);
    EXPECT_FALSE(sectionShown(sectionFind(page, "kittenVitalsSection")));
    // The height must fall to zero as well, so that the hidden section leaves no gap in a page
    // that stacks it with others.
    EXPECT_EQ(sectionFind(page, "kittenVitalsSection")->height(), 0);
}
