/*
 * Gives the pet health tests four kittens to put on the dev server, a signed-in client and a real
 * window for QML. A test seeds the server, signs in and sets the tracking state, which opens the
 * gate; showInView() then builds a media cache and a view around a page, and the health...
 * functions find items in it by objectName. TearDown() takes this apart in a fixed order, the
 * view, the subclass's models, then the cache, and fails the test if QML gave a warning along the
 * way.
 */
#pragma once
// The health list's household against the dev server, dated around the
// virtual clock's 14 December 2026: Mici (female, a booster due soon and a
// valid rabies shot, a gain, a two-line summary, her photo on the second
// origin), Cirmi (male, every shot expired, a loss, a summary without text),
// Bogyó (female in lower case, no shots, one weigh-in, no summary, no birth
// date; her collar pet's picture is on the own server) and Pötty (no sex).
// The collar pets are set in the tracking state directly.

#include "core/location/kitten_tracking_notifier.h"
#include "core/media/media_cache.h"
#include "core/pet_health/kelvix_lists.h"
#include "core/pet_health/kelvix_prefs.h"
#include "pet_health_fixture.h"
#include "view_fixture.h"
#include "widgets/media/media_image_provider.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

// Depth first, with the start item included, and the first match wins. Null gives null, so lookups
// can be nested. It follows the visual children, because items such as delegates need not be
// QObject children of the item they appear in.
inline QQuickItem* healthFind(QQuickItem* from, const QString& name) {
    if (!from) return nullptr;
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = healthFind(child, name)) return found;
    return nullptr;
}

// The same walk without stopping: a match is listed before the matches below it, and null gives an
// empty list.
inline QList<QQuickItem*> healthFindAll(QQuickItem* from, const QString& name) {
    QList<QQuickItem*> found;
    if (!from) return found;
    if (from->objectName() == name) found << from;
    for (QQuickItem* child : from->childItems()) found << healthFindAll(child, name);
    return found;
}

// Shown when it and every item above it are visible.
inline bool healthShown(QQuickItem* item) {
    // Looks at visibility only: an item that is transparent, clipped or scrolled out of the window
    // still counts as shown.
    for (QQuickItem* at = item; at; at = at->parentItem())
        if (!at->isVisible()) return false;
    // The loop does not run for null, so an item that healthFind() did not find counts as not
    // shown.
    return item != nullptr;
}

class KittenHealthListFixture : public PetHealthTest {
protected:
    std::unique_ptr<QmlWarningCatcher> catcher;
    // Declared before the view, and so destroyed after it, because the view's image provider holds
    // a reference to this cache.
    std::unique_ptr<MediaCache> media;
    std::unique_ptr<QQuickView> view;

    void SetUp() override {
        PetHealthTest::SetUp();
        catcher = std::make_unique<QmlWarningCatcher>();
    }
    void TearDown() override {
        // The page's bindings read the models and its pictures come through the cache, so the view
        // goes first and both are still there while it is destroyed.
        view.reset();
        dropModels();
        media.reset();
        // Runs what is still queued while the catcher listens, so that late warnings count for
        // this test.
        QCoreApplication::processEvents();
        EXPECT_TRUE(catcher->warnings().isEmpty()) << catcher->warnings().join('\n').toStdString();
        catcher.reset();
        PetHealthTest::TearDown();
    }
    // The models the view showed go after the view.
    virtual void dropModels() {}

    // Shows `qml` (or the file at `url`) in a window of the given size, with
    // network pictures through the media cache as in the app.
    QQuickItem* showInView(const QUrl& url, const QByteArray& qml, const QVariantMap& properties,
                           QSize size) {
        MediaCache::Options options;
        // The cache lives in the test's own folder, so no picture is carried over from another
        // test.
        options.supportDir = dir.filePath(QStringLiteral("media"));
        media = std::make_unique<MediaCache>(options);
        ApiClient* api = &client->api();
        media->setApiClient(api);
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine takes ownership of the provider, which therefore goes with the view; the
        // cache and the API client are only borrowed and must outlive it.
        view->engine()->addImageProvider(QLatin1String(MediaImageProvider::kId),
                                         new MediaImageProvider(*media, [api] { return api; }));
        view->setColor(QColor(0xFB, 0xFA, 0xFF));
        view->resize(size);
        QQmlComponent component(view->engine());
        if (qml.isEmpty())
            component.loadUrl(url);
        else
            component.setData(qml, url);
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        // The properties are set before the page is completed, so required ones such as "model"
        // are there when its bindings first run. A root that is no QQuickItem gives null, which
        // callers have to check.
        auto* page = qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties));
        if (!page) return nullptr;
        // Two parents for two purposes: the visual one puts the page into the window's scene, the
        // QObject one has it deleted with the view, since a created object belongs to its caller.
        page->setParentItem(view->contentItem());
        page->setParent(view->contentItem());
        page->setSize(view->size());
        view->show();
        // Frames and input need an exposed window, so tests can click as soon as this returns.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return page;
    }
    void screenshot(const QString& name) {
        // Pictures are written only when the variable names a folder; an ordinary run skips the
        // grab.
        if (qEnvironmentVariableIsSet("QUILLO_SCREENSHOT_DIR"))
            view->grabWindow().save(
                QDir(qEnvironmentVariable("QUILLO_SCREENSHOT_DIR")).filePath(name));
    }

    ProviderContainer& c() { return client->container; }
    KelvixKittensListNotifier& kittens() { return c().read(kelvixKittensListProvider); }
    bool gate() { return c().read(kelvixShowHealthProvider).state(); }

    // Every shot has the same date, so only `until` decides its state: on 2026-12-14 a shot valid
    // until 2026-12-30 has 16 days left and one until 2026-10-01 has expired.
    static QJsonObject vaccination(const char* id, const char* type, const char* until) {
        return {{"id", id},
                {"vaccineName", type},
                {"vaccinationType", type},
                {"vaccinationDate", "2025-12-01"},
                {"validUntil", until}};
    }
    static QJsonObject weighIn(const char* id, const char* date, int grams) {
        return {{"id", id}, {"date", date}, {"weightGrams", grams}};
    }
    // Week and start are fixed, so `end` should be 2026-12-13, the Sunday that closes the week
    // begun on Monday 2026-12-07.
    static QJsonObject summary(const QString& en, const QString& hu, const char* end) {
        return {{"weekKey", "2026-W50"},
                {"reportPeriodStart", "2026-12-07"},
                {"reportPeriodEnd", end},
                {"generatedBy", "nivora"},
                {"en", en},
                {"hu", hu}};
    }
    QJsonObject kitten(QJsonObject detail) {
        // Only lists that are missing are filled in with empty arrays; a list the caller gave is
        // kept.
        for (const char* list : {"bloodTests", "dailyActivities", "events", "noteItems"})
            if (!detail.contains(QLatin1String(list)))
                detail.insert(QLatin1String(list), QJsonArray{});
        return {{"inline", true}, {"detail", detail}};
    }
    QString origin2Photo(const char* file) {
        return server().origin2Url().toString() + QStringLiteral("/api/uploads/kittens/") +
               QLatin1String(file);
    }

    QJsonArray household() {
        // detailHousehold() picks the kittens by position, so new ones belong at the end. The last
        // two weigh-ins give Mici +100 g, Cirmi -60 g and Pötty no change. "soon" is a birth date
        // that cannot be parsed, and Cirmi's summary is blank rather than absent.
        return QJsonArray{
            kitten({{"id", "k-mici"},
                    {"name", "Mici"},
                    {"sex", "FEMALE"},
                    {"birthDate", "2023-04-12"},
                    {"profileImageUrl", origin2Photo("mici.png")},
                    {"vaccinations", QJsonArray{vaccination("v-1", "BOOSTER", "2026-12-30"),
                                                vaccination("v-2", "RABIES", "2027-06-01")}},
                    {"weightRecords", QJsonArray{weighIn("w-1", "2026-11-01", 4000),
                                                 weighIn("w-2", "2026-12-01", 4100)}},
                    {"healthSummary",
                     summary("Mici kept her weight.\n\nShe walked a little more.",
                             QString::fromUtf8("Mici megtartotta a súlyát.\n\nTöbbet sétált."),
                             "2026-12-13")}}),
            kitten({{"id", "k-cirmi"},
                    {"name", "Cirmi"},
                    {"sex", "MALE"},
                    {"birthDate", "2022-05-30"},
                    {"vaccinations", QJsonArray{vaccination("v-3", "CORE", "2026-10-01"),
                                                vaccination("v-4", "RABIES", "2026-11-01")}},
                    {"weightRecords", QJsonArray{weighIn("w-3", "2026-10-05", 5200),
                                                 weighIn("w-4", "2026-12-05", 5140)}},
                    {"healthSummary", summary("  ", "", "2026-12-13")}}),
            kitten({{"id", "k-bogyo"},
                    {"name", QString::fromUtf8("Bogyó")},
                    {"sex", "female"},
                    {"birthDate", "soon"},
                    {"vaccinations", QJsonArray{}},
                    {"weightRecords", QJsonArray{weighIn("w-5", "2026-12-10", 3050)}}}),
            kitten({{"id", "k-potty"},
                    {"name", QString::fromUtf8("Pötty")},
                    {"birthDate", "2026-11-20"},
                    {"vaccinations", QJsonArray{vaccination("v-5", "RABIES", "2026-12-20")}},
                    {"weightRecords", QJsonArray{weighIn("w-6", "2026-12-01", 2100),
                                                 weighIn("w-7", "2026-12-08", 2100)}}}),
        };
    }

    static TractivePet collarPet(const char* id, const QString& name) {
        TractivePet pet;
        pet.id = QString::fromLatin1(id);
        pet.name = name;
        return pet;
    }
    // Bogyó's collar has a picture on the own server and measures vitals.
    static QList<TractivePet> collarPets() {
        // The spaces and the lower case are deliberate: nothing but the name ties this pet to the
        // kitten "Bogyó", so matching has to ignore both.
        TractivePet bogyo = collarPet("pet-bogyo", QStringLiteral(" bogyó "));
        bogyo.tractiveProfilePictureId = QStringLiteral("pic-1");
        bogyo.supportsVitals = true;
        bogyo.heartRateBpm = 140;
        bogyo.respiratoryRateRpm = 24;
        return {collarPet("pet-mici", QStringLiteral("Mici")), bogyo};
    }
    void setTracking(QList<TractivePet> pets, bool access = true) {
        // Replaces the whole tracking state, so nothing from an earlier call stays. With access
        // false the gate remains closed.
        KittenTrackingState next;
        next.serverEnabled = true;
        next.hasAccess = access;
        next.loaded = true;
        next.pets = std::move(pets);
        c().read(kittenTrackingProvider).replace(next);
    }
    // Signed in with the household's list loaded and the collar pets known.
    void signedInWithList(QList<TractivePet> pets = collarPets()) {
        kelvix({{"kittens", household()}});
        signedInWithListAlreadySeeded(std::move(pets));
    }
    // The same with the kittens the test gave the server.
    void signedInWithListAlreadySeeded(QList<TractivePet> pets = collarPets()) {
        c().read(kelvixKittensListBootstrapProvider);
        c().read(kelvixWeightDiffsBootstrapProvider);
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
        setTracking(std::move(pets));
        ASSERT_TRUE(waitFor([&] { return gate(); }));
        // Not being in flight is also true before the first load has begun, so the list must have
        // kittens in it as well.
        ASSERT_TRUE(waitFor([&] {
            return !kittens().inFlight() &&
                   !kittens().state().value.value_or(QList<KelvixKitten>{}).isEmpty();
        }));
    }
};
