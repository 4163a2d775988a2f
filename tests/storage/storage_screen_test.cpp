/*
 * Checks the storage settings screen in two layers: first the model alone, with its texts, rows,
 * dialogs and actions, then the page in a window and the way to it from the settings hub. The
 * sizes come from a scripted measurement instead of the disk, so a test decides what the next
 * refresh reports and can count or hold the measurements. The list of temporary files, in
 * contrast, is read from the sandbox home. SetUp() puts the preferences, the database and the
 * measurement in place before a model is built, and TearDown() closes the view before the model
 * goes.
 */
#include "await_task.h"
#include "core/base/prefs.h"
#include "core/db/local_db.h"
#include "core/media/media_prefetch.h"
#include "core/net/api_client.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "dev_server.h"
#include "platform/credential_store.h"
#include "root/app_root.h"
#include "screens/settings/settings_storage_screen.h"
#include "services/storage/storage_breakdown_notifier.h"
#include "storage_sandbox.h"
#include "view_fixture.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

namespace {

// The position in the array becomes the category by a cast, so the sizes must follow the order of
// StorageCategory; index 3, for one, is the temporary files. The total is always the sum of the
// parts.
StorageBreakdown breakdownOf(const std::array<qint64, 7>& sizes) {
    StorageBreakdown b;
    for (int i = 0; i < 7; ++i) {
        b.buckets.append({static_cast<StorageCategory>(i), sizes[i]});
        b.totalBytes += sizes[i];
    }
    return b;
}

const std::array<qint64, 7> kFresh{0, 0, 0, 0, 0, 0, 0};
// 2 MB database, 1.46 GB media, 3 KB temporary files, 512 B avatars, 100 B other.
const std::array<qint64, 7> kFilled{2097152, 1572864000, 0, 3000, 0, 512, 100};

// Measurements the test hands out one by one; while `held`, a measurement
// waits until release().
class ScriptedMeasure {
public:
    // Read when a measurement ends, not when it starts, so a change made during a held one still
    // counts.
    StorageBreakdown next = breakdownOf(kFresh);
    // Stays set after release(), so a further measurement would wait again.
    bool held = false;
    // Raised before any waiting, which lets a test see that a held measurement has begun.
    int calls = 0;

    // The function keeps a pointer to this object and may only be called while it lives.
    StorageBreakdownNotifier::Measure function() {
        return [this]() { return measure(this); };
    }
    // Call it while a measurement is waiting. The timer fires from the event loop, so the
    // measurement goes on after this returns, not inside it.
    void release() { m_gate.start(0); }

private:
    // Static, with the object as a parameter, because parameters are copied into the coroutine's
    // frame. The captures of a coroutine lambda would last only as long as the lambda object.
    static QCoro::Task<StorageBreakdown> measure(ScriptedMeasure* self) {
        ++self->calls;
        if (self->held) {
            // A repeating timer at interval 0 would fire on every turn of the event loop; one shot
            // lets go of one wait.
            self->m_gate.setSingleShot(true);
            co_await qCoro(&self->m_gate, &QTimer::timeout);
        }
        co_return self->next;
    }
    QTimer m_gate;
};

QVariant qobj(QObject* o) {
    return QVariant::fromValue(o);
}

// Picks one field from each row, in row order. A bool comes out as "true" or "false", and an
// absent field as an empty string, so it shows up as a mismatch in the comparison.
QStringList keysOf(const QVariantList& rows, const char* field = "key") {
    QStringList out;
    for (const QVariant& r : rows) out << r.toMap().value(field).toString();
    return out;
}

class StorageScreenTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // Emptied before the preferences and the database are set up, so that nothing from an
        // earlier test is read and no file just made is removed.
        home.reset();
        Prefs::overridePath(home.support() + "/prefs.ini");
        LocalDbOptions options;
        // The container takes ownership; db only borrows the pointer.
        db = &container.overrideWith(localDbProvider, std::make_unique<LocalDb>(options));
        ASSERT_TRUE(awaitTask(db->init()));
        // Has to be in place before openModel(), which reads this provider for both the refresh
        // and the model.
        container.overrideWith(storageBreakdownProvider,
                               std::make_unique<StorageBreakdownNotifier>(measure.function()));
    }
    // Taken down from the outside in: the page is bound to the model, and the model works on the
    // container. The path of the preferences is shared by the whole program, so it is set back for
    // later tests.
    void TearDown() override {
        closeView();
        model.reset();
        ViewTest::TearDown();
        Prefs::overridePath({});
    }
    void openModel(const std::array<qint64, 7>& sizes) {
        measure.next = breakdownOf(sizes);
        // Awaited before the model is made, so the model starts with numbers instead of in its
        // loading state. It also adds one to measure.calls, so tests take their starting count
        // after openModel().
        awaitTask(container.read(storageBreakdownProvider).refresh());
        model = std::make_unique<SettingsStorageScreenModel>(container);
    }
    // A new window after closeView(), as the fixture makes it.
    void newView() {
        view = std::make_unique<QQuickView>();
        // Each view has an engine of its own, so the import path must be added again before a page
        // can import Quillo.
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(900, 760);
        view->setColor(Qt::white);
    }
    void setLocale(const char* locale) {
        container.read(appLocalizationsProvider).setLocale(locale);
    }
    // The names of the temporary-file lines on screen, top to bottom.
    QStringList shownTempEntries() const {
        QList<QQuickItem*> found;
        // A std::function, because the lambda calls itself. isVisible() is false under a hidden
        // parent too, so lines in a closed row are not collected.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* from) {
            if (from->objectName() == "storageTempEntry" && from->isVisible()) found << from;
            for (QQuickItem* child : from->childItems()) walk(child);
        };
        walk(view->contentItem());
        // Sorted by position in the scene, since the order of the child items need not be the
        // order on screen.
        std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        QStringList names;
        for (QQuickItem* i : found) names << i->property("name").toString();
        return names;
    }
    AppToast& toast() { return container.read(appToastProvider); }
    // Runs the event loop until the action ends, for 10 seconds at most. It returns false if the
    // model is still busy, so callers assert on it.
    bool waitIdle() {
        return QTest::qWaitFor([&] { return !model->busy(); }, 10000);
    }

    sandbox::Home home;
    ProviderContainer container;
    LocalDb* db = nullptr;
    ScriptedMeasure measure;
    std::unique_ptr<SettingsStorageScreenModel> model;
};

TEST_F(StorageScreenTest, FreshAndFilledNumbersInBothLanguages) {
    openModel(kFresh);
    EXPECT_EQ(model->status(), "data");
    EXPECT_EQ(model->totalText(), "0 B total");
    EXPECT_FALSE(model->showBar());
    EXPECT_TRUE(model->barSegments().isEmpty());
    // The database row shows even at 0 B; nothing else does.
    ASSERT_EQ(keysOf(model->bucketRows()), QStringList{"localDatabase"});
    EXPECT_EQ(model->bucketRows()[0].toMap()["sizeText"], "0 B");

    // The same model is kept: it picks up the new numbers from the provider when that refreshes.
    measure.next = breakdownOf(kFilled);
    awaitTask(container.read(storageBreakdownProvider).refresh());
    // The sizes add up to 1574964764 bytes, and divided by 1024 three times that is 1.467, shown
    // as 1.47. The media alone come to 1.465 and show as 1.46.
    EXPECT_EQ(model->totalText(), "1.47 GB total");
    EXPECT_EQ(keysOf(model->bucketRows()),
              (QStringList{"localDatabase", "mediaCache", "tempFiles", "contactAvatars", "other"}));
    // Units step by 1024, and the decimals depend on the unit: 3000 / 1024 is 2.93 and shows as a
    // whole "3 KB", while megabytes keep one decimal and gigabytes two.
    EXPECT_EQ(keysOf(model->bucketRows(), "sizeText"),
              (QStringList{"2.0 MB", "1.46 GB", "3 KB", "512 B", "100 B"}));
    EXPECT_EQ(keysOf(model->bucketRows(), "expandable"),
              (QStringList{"false", "false", "true", "false", "false"}));
    // Colours are written with the alpha first: ff is opaque. In the tile's colour 2e is 46, and
    // 46 / 255 is 0.18.
    EXPECT_EQ(keysOf(model->bucketRows(), "color")[1], "#ff6fb1f0");
    EXPECT_EQ(keysOf(model->bucketRows(), "tileColor")[1], "#2e6fb1f0");  // 18 %
    EXPECT_TRUE(model->showBar());
    EXPECT_EQ(keysOf(model->barSegments()),
              (QStringList{"localDatabase", "mediaCache", "tempFiles", "contactAvatars", "other"}));
    double sum = 0;
    for (const QVariant& s : model->barSegments()) sum += s.toMap()["fraction"].toDouble();
    EXPECT_NEAR(sum, 1.0, 1e-9);
    // About 0.9987: the plain share of the total, with nothing taken off to widen the tiny
    // segments beside it.
    EXPECT_NEAR(model->barSegments()[1].toMap()["fraction"].toDouble(),
                1572864000.0 / double(breakdownOf(kFilled).totalBytes), 1e-12);

    // Only the language changes, with no new measurement. The number keeps its decimal point in
    // Hungarian.
    setLocale("hu");
    EXPECT_EQ(model->title(), "T\u00E1rhely");
    EXPECT_EQ(model->totalText(), "\u00D6sszesen: 1.47 GB");
    EXPECT_EQ(keysOf(model->bucketRows(), "label"),
              (QStringList{"Helyi adatb\u00E1zis", "M\u00E9dia gyors\u00EDt\u00F3t\u00E1r",
                           "Ideiglenes f\u00E1jlok", "Kapcsolat fot\u00F3k",
                           "Egy\u00E9b app f\u00E1jlok"}));
    EXPECT_EQ(keysOf(model->cleanupRows(), "title")[3],
              "Adatb\u00E1zis t\u00F6m\u00F6r\u00EDt\u00E9se");
}

TEST_F(StorageScreenTest, ThePrefetchSwitchShowsAndSwitchesThePrefetcher) {
    openModel(kFresh);
    EXPECT_FALSE(model->prefetchEnabled());
    EXPECT_EQ(model->prefetchSubtitle(),
              "Download media only when you open it \u2014 easier on battery, memory, and slow "
              "phones");
    model->setPrefetchEnabled(true);
    EXPECT_TRUE(model->prefetchEnabled());
    // The switch reaches past the model: it sets the program-wide prefetcher and is saved in the
    // preferences.
    EXPECT_TRUE(MediaPrefetch::instance().isEnabled());
    EXPECT_EQ(Prefs::instance().boolean("media_prefetch_enabled"), true);
    EXPECT_EQ(model->prefetchSubtitle(),
              "Warm thumbnails and on-screen photos or videos in the background so chat opens "
              "faster");
    // Also puts the shared prefetcher back to off for the tests that follow.
    model->setPrefetchEnabled(false);
    EXPECT_FALSE(MediaPrefetch::instance().isEnabled());
}

TEST_F(StorageScreenTest, WhileAnActionRunsOnlyThePrefetchSwitchWorks) {
    openModel(kFilled);
    const int before = measure.calls;
    // The action measures again after clearing. Holding that measurement keeps the model busy for
    // as long as the checks below need.
    measure.held = true;
    model->confirmAction("clearTemp");
    // One more call shows that the clearing is done and the action now waits in its measurement.
    ASSERT_TRUE(QTest::qWaitFor([&] { return measure.calls == before + 1; }, 10000));
    EXPECT_TRUE(model->busy());
    EXPECT_EQ(model->status(), "loading");

    QSignalSpy asked(model.get(), &SettingsStorageScreenModel::confirmationRequested);
    model->requestAction("clearCaches");
    model->requestAction("vacuumDb");
    model->confirmAction("clearUpdates");
    model->rescan();
    // Gives anything wrongly started time to show itself before the counts are read.
    QTest::qWait(50);
    EXPECT_EQ(asked.count(), 0);
    // Still the one held measurement: neither the confirmed action nor the rescan was queued or
    // run.
    EXPECT_EQ(measure.calls, before + 1);
    EXPECT_FALSE(toast().isVisible());

    model->setPrefetchEnabled(true);
    EXPECT_TRUE(MediaPrefetch::instance().isEnabled());

    measure.release();
    ASSERT_TRUE(waitIdle());
    // The success toast comes after the new measurement, not right after the clearing; it was not
    // yet visible above.
    EXPECT_EQ(toast().text(), "Storage cleared");
    EXPECT_EQ(toast().kind(), AppToast::Success);
    EXPECT_EQ(model->status(), "data");
    model->setPrefetchEnabled(false);
}

TEST_F(StorageScreenTest, EveryActionButCompactingAsksFirst) {
    openModel(kFresh);
    const struct {
        const char* action;
        const char* title;
        const char* confirm;
        const char* look;
    } cases[] = {
        {"clearCaches", "Clear all caches", "Clear", "default"},
        {"clearTemp", "Clear temporary files", "Clear", "default"},
        {"clearUpdates", "Clear downloaded updates", "Clear", "default"},
        {"emptyChats", "Free space on this phone?", "Free space", "destructive"},
        {"fullReset", "Reset local data?", "Reset", "safe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // A new spy on each round, so the count starts at 0 for every action.
        QSignalSpy asked(model.get(), &SettingsStorageScreenModel::confirmationRequested);
        const int calls = measure.calls;
        // Only asks: the signal carries the action's name, dialogFor() gives the texts for it, and
        // nothing runs until confirmAction() is called with the same name.
        model->requestAction(c.action);
        ASSERT_EQ(asked.count(), 1);
        EXPECT_EQ(asked[0][0].toString(), c.action);
        const QVariantMap d = model->dialogFor(c.action);
        EXPECT_EQ(d["title"], c.title);
        EXPECT_EQ(d["confirmText"], c.confirm);
        EXPECT_EQ(d["cancelText"], "Cancel");
        EXPECT_EQ(d["look"], c.look);
        // Not confirmed: nothing ran.
        QTest::qWait(20);
        EXPECT_FALSE(model->busy());
        EXPECT_EQ(measure.calls, calls);
    }
    // Two blank lines, so the body has three paragraphs.
    EXPECT_EQ(model->dialogFor("emptyChats")["body"].toString().count("\n\n"), 2);

    QSignalSpy asked(model.get(), &SettingsStorageScreenModel::confirmationRequested);
    model->requestAction("vacuumDb");
    EXPECT_EQ(asked.count(), 0);
    // Busy as soon as requestAction() returns, with no question asked before.
    EXPECT_TRUE(model->busy());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(toast().text(), "Database compacted");

    setLocale("hu");
    EXPECT_EQ(model->dialogFor("fullReset")["confirmText"], "Reset");
    EXPECT_EQ(model->dialogFor("clearTemp")["confirmText"], "T\u00F6rl\u00E9s");
}

TEST_F(StorageScreenTest, TheTemporaryFilesRowLoadsLargestFirstAndOnlyWhenTheSizeChanged) {
    home.populate();
    openModel(kFilled);
    model->toggleTempFiles();
    EXPECT_TRUE(model->tempExpanded());
    // The list is read in the background, so the row is already open while its entries are on
    // their way.
    EXPECT_TRUE(model->tempLoading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->tempLoading(); }, 10000));
    // The folder is sized by what it holds, 700 bytes in one file. populate() also puts a link to
    // the documents here, and that is not listed.
    EXPECT_EQ(keysOf(model->tempEntries(), "name"),
              (QStringList{"upload_1765700000000.mp4", "transcode", ".resume_1765700000001.json"}));
    EXPECT_EQ(keysOf(model->tempEntries(), "sizeText"), (QStringList{"5 KB", "700 B", "10 B"}));
    EXPECT_EQ(keysOf(model->tempEntries(), "kindText"), (QStringList{"", "Folder", ""}));

    // Closing and opening again at the same size shows the same list at once.
    sandbox::writeFile(home.temporary() + "/newer.bin", 9999);
    model->toggleTempFiles();
    EXPECT_FALSE(model->tempExpanded());
    model->toggleTempFiles();
    EXPECT_TRUE(model->tempExpanded());
    EXPECT_FALSE(model->tempLoading());
    // newer.bin is already on disk, yet there are still three entries: the list is renewed when
    // the measured size changes, not when the files do.
    EXPECT_EQ(model->tempEntries().size(), 3);

    // A new size drops the list; the open row loads the new one.
    auto sizes = kFilled;
    // Index 3 is the temporary files: 3000 + 9999 makes 12999, which differs from the size the
    // list was loaded for.
    sizes[3] += 9999;
    measure.next = breakdownOf(sizes);
    awaitTask(container.read(storageBreakdownProvider).refresh());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->tempEntries().size() == 4; }, 10000));
    // With 9999 bytes it is larger than the 5000 byte upload and goes to the top.
    EXPECT_EQ(keysOf(model->tempEntries(), "name")[0], "newer.bin");
}

TEST_F(StorageScreenTest, AFailedMeasurementShowsRescanAndAnErrorToast) {
    container.overrideWith(storageBreakdownProvider, std::make_unique<StorageBreakdownNotifier>(
                                                         []() -> QCoro::Task<StorageBreakdown> {
                                                             throw std::runtime_error("disk gone");
                                                             // Never reached, but it makes the lambda a
                                                             // coroutine. The exception is then kept in the task
                                                             // and reaches whoever awaits it; without this line
                                                             // it would be thrown straight out of the call.
                                                             co_return StorageBreakdown{};
                                                         }));
    // Built without openModel(), which would first await a refresh; here the failing measurement
    // has to show up in the model's own status.
    model = std::make_unique<SettingsStorageScreenModel>(container);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->status() == "error"; }, 5000));
    model->rescan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return toast().isVisible(); }, 5000));
    EXPECT_EQ(toast().kind(), AppToast::Error);
    EXPECT_EQ(toast().text(), "Couldn't measure storage. Try again.");
}

// ---- what the page shows ----

TEST_F(StorageScreenTest, ThePageFreshAndFilledInBothLanguages) {
    for (const char* locale : {"en", "hu"}) {
        SCOPED_TRACE(locale);
        // On the second pass the home still holds what the first one put there.
        home.reset();
        Prefs::overridePath(home.support() + "/prefs.ini");
        setLocale(locale);
        const bool en = QString(locale) == "en";

        // The first pass uses the fixture's own view. Each pass ends by closing its view, so the
        // next one needs a new one.
        if (!view) newView();
        openModel(kFresh);
        show("screens/settings/SettingsStorageScreen.qml", {{"model", qobj(model.get())}});
        settle(50);
        EXPECT_EQ(textOf("storageTitle"), en ? "Storage" : "T\u00E1rhely");
        EXPECT_EQ(textOf("storageTotal"), en ? "0 B total" : "\u00D6sszesen: 0 B");
        // The empty bar exists but is hidden, so it can be asked; rows of empty buckets are not
        // created at all, and the lookup for one gives null.
        EXPECT_FALSE(item("storageBreakdownBar")->isVisible());
        EXPECT_TRUE(shown("storageBucket_localDatabase"));
        EXPECT_EQ(item("storageBucket_mediaCache"), nullptr);
        grab(QString("quillo_storage_fresh_%1.png").arg(locale));
        // openModel() below replaces the model, so the page bound to the old one has to be closed
        // first.
        closeView();

        home.populate();
        newView();
        openModel(kFilled);
        show("screens/settings/SettingsStorageScreen.qml", {{"model", qobj(model.get())}});
        settle(50);
        EXPECT_TRUE(item("storageBreakdownBar")->isVisible());
        EXPECT_TRUE(shown("storageBucket_tempFiles"));
        click("storageBucket_tempFiles");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->tempLoading(); }, 10000));
        settle(300);
        EXPECT_EQ(shownTempEntries(), (QStringList{"upload_1765700000000.mp4", "transcode",
                                                   ".resume_1765700000001.json"}));
        grab(QString("quillo_storage_filled_%1.png").arg(locale));

        // A clean-up row asks; cancelling runs nothing.
        const int calls = measure.calls;
        auto* body = qobject_cast<QQuickItem*>(item("storageBody"));
        // Scrolls to the very end: with content 1000 high in a body of 700, contentY becomes 300.
        // The row must be inside the window to take the click.
        body->setProperty("contentY", body->property("contentHeight").toDouble() - body->height());
        settle(50);
        click("storageAction_emptyChats");
        settle(100);
        ASSERT_TRUE(shown("storageDialogTitle"));
        EXPECT_EQ(
            textOf("storageDialogTitle"),
            en ? "Free space on this phone?" : "Hely felszabad\u00EDt\u00E1sa ezen a telefonon?");
        grab(QString("quillo_storage_dialog_%1.png").arg(locale));
        click("storageDialogCancel");
        settle(300);
        EXPECT_FALSE(model->busy());
        // No new measurement, so the cancelled action did not run in the background either.
        EXPECT_EQ(measure.calls, calls);
        closeView();
        model.reset();
    }
}

// The way in: the settings page's storage row opens the page on its route.
TEST_F(StorageScreenTest, TheSettingsPageLeadsToStorage) {
    // The hub shows its rows to a signed-in user only.
    DevServer& server = DevServer::shared();
    // The server is shared between tests, so it is put back to its starting state first.
    server.control("reset");
    // This and the secure storage are replaced before sessionProvider is first read, so that the
    // session uses the test server and a file inside the sandbox home.
    container.overrideWith(apiProvider, std::make_unique<ApiClient>(server.baseUrl().toString()));
    container.overrideWith(appSecureStorageProvider,
                           std::make_unique<AppSecureStorage>(createPlatformCredentialStore(
                               home.support() + "/secure_storage.dat")));
    // Startup is awaited on its own, so the login does not overlap with it.
    awaitTask(container.read(sessionProvider).whenStarted());
    awaitTask(
        container.read(sessionProvider)
            .login(QString::fromLatin1(demo::kBenceEmail), QString::fromLatin1(demo::kPassword)));
    AppRoot appRoot(container);
    AppRoot::setInstance(&appRoot);
    AppNavigationStackObserver stack;
    AppNavigator::Hooks hooks;
    hooks.stackObserver = &stack;
    hooks.l10n = &container.read(appLocalizationsProvider);
    hooks.createModel = [this](const AppPage& page, QObject* parent) {
        return PageRegistry::createModel(container, page, parent);
    };
    AppNavigator nav(AppPage{"SettingsScreen", {}}, "settings", hooks);
    showText(R"(
import QtQuick
import Quillo
Item {
    id: page
    required property AppNavigator navigator
    AppPageStack { objectName: "stack"; anchors.fill: parent; navigator: page.navigator }
})",
             {{"navigator", qobj(&nav)}});
    settle(100);
    // The hub is longer than the window: scrolled to the row first.
    QQuickItem* list = item("settingsList");
    QQuickItem* row = item("settingsStorageRow");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(row, nullptr);
    auto* content = list->property("contentItem").value<QQuickItem*>();
    // Puts the row 16 below the top, within the range the list can scroll. With the row at 900,
    // content 1200 high and a list of 700, 884 is cut to 500. The inner max keeps the upper bound
    // from falling below 0, where std::clamp would be undefined.
    list->setProperty(
        "contentY",
        std::clamp(row->mapToItem(content, QPointF(0, 0)).y() - 16, 0.0,
                   std::max(0.0, list->property("contentHeight").toDouble() - list->height())));
    settle(100);
    click("settingsStorageRow");
    settle(400);
    EXPECT_EQ(nav.top().page.kind, "SettingsStorageScreen");
    // The page maps back to its route name, so the click and a push by route lead to the same
    // place.
    EXPECT_EQ(routeNameFor(nav.top().page), "settings/storage");
    EXPECT_TRUE(shown("settingsStorageScreen"));
    EXPECT_EQ(textOf("storageTitle"), "Storage");
    // Closed while the navigator, its observer and the app are still alive, as the pages use them;
    // the shared app pointer is cleared after that.
    closeView();
    AppRoot::setInstance(nullptr);
}

}  // namespace
