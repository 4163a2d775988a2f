// The sticker panel against the dev server: the server's packs in natural
// order with pictures through the media cache (bearer, then the local file),
// a click sending at 150 and the size sheet at its exact size, the recent
// grid changing only after the panel closes, and the empty, offline and
// failure texts in both languages. Screenshots with QUILLO_SCREENSHOT_DIR.
#include "chat_client_fixture.h"
#include "core/chat/conversations_notifier.h"
#include "core/emoji/sticker_history.h"
#include "core/media/media_cache.h"
#include "core/shell/localizations.h"
#include "emoji_view_helpers.h"
#include "view_fixture.h"
#include "widgets/emoji/sticker_picker_model.h"
#include "widgets/media/media_image_provider.h"

#include <QDir>
#include <QFile>
#include <QQuickView>

#include <gtest/gtest.h>

using emoji_test::findItem;
using emoji_test::findItems;
using emoji_test::isShown;

namespace {

// Drives the sticker panel in a real window against a dev server and checks what it shows, sends
// and remembers. The fixture joins a client, a media cache, the picker model and a small QML page;
// a pick leaves the model through a callback that adds it to the sent list and records it in the
// history. That record reaches the recent grid once the panel has closed, so a test closes and
// reopens it to see its sends. Server replies and the offline state are set up before the panel
// opens, so that its load meets them. The tests run once per language.
QJsonObject packsBody() {
    auto sticker = [](const char* file, const char* label = nullptr) {
        QJsonObject s{{"file", file}};
        if (label) s.insert("label", label);
        return s;
    };
    // Served in this order; shown as S1, s01, s2 (Apple), s2 (Zed), s3, s10, s10b.
    return QJsonObject{
        {"packs",
         QJsonArray{
             QJsonObject{{"id", "b"},
                         {"name", "Bees"},
                         {"stickers", QJsonArray{sticker("s10.png"), sticker("s2.png", " Zed "),
                                                 sticker("S1.png"), sticker("s10b.png")}}},
             QJsonObject{{"id", "a"},
                         {"name", "Ants"},
                         {"stickers", QJsonArray{sticker("s3.png"), sticker("s2.png", "Apple"),
                                                 sticker("s01.png")}}}}},
        {"brokenFiles", QJsonArray{"s3.png"}}};
}

// Fixture shared by the panel tests; the parameter is the language code, "en" or "hu". A test
// signs in, prepares the server or the network state, and then calls openPanel(), which may be
// called again after closePanel() to see what the history kept.
class StickerPanelTest : public DevServerTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        // The catcher comes first so that it also hears warnings raised while the client and the
        // cache are set up.
        catcher = std::make_unique<QmlWarningCatcher>();
        client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
        // The language is fixed before a model reads the container, so the texts do not depend on
        // the locale of the machine that runs the test.
        client->container.overrideWith(appLocalizationsProvider,
                                       std::make_unique<LocalizationsNotifier>(GetParam()));
        MediaCache::Options options;
        options.supportDir = dir.filePath("media");
        cache = std::make_unique<MediaCache>(options);
        cache->setApiClient(&client->api());
    }
    // Takes things down in order of use: the panel goes before the client, because its model was
    // built from the client's container and its image provider keeps a pointer to the client's
    // api. Warnings are read after both are gone, so one raised during destruction fails the test
    // too.
    void TearDown() override {
        closePanel();
        client.reset();
        QCoreApplication::processEvents();
        const QStringList warnings = catcher->warnings();
        catcher.reset();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
    bool hungarian() const { return QString(GetParam()) == "hu"; }
    // Picks the expected text for the current language. The literals hold accented letters, so
    // they are decoded as UTF-8.
    QString tr(const char* en, const char* hu) const {
        return QString::fromUtf8(hungarian() ? hu : en);
    }
    // The language is part of the name, so the second run does not overwrite the pictures of the
    // first: "sticker_size_sheet" becomes "sticker_size_sheet_en.png" and
    // "sticker_size_sheet_hu.png".
    QString shot(const QString& name) const { return name + "_" + GetParam() + ".png"; }

    // The panel as the composer hosts it: the pick is recorded, then "sent".
    void openPanel(int windowWidth = 560) {
        // The callback stands in for the composer. It keeps each pick in sent, where tests read
        // pack, file and size, and records it in the history, which is what fills the recent grid
        // at a later opening.
        model = std::make_unique<StickerPickerModel>(client->container,
                                                     [this](const StickerRef& sticker) {
                                                         sent << sticker;
                                                         history().record(sticker);
                                                     });
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        ApiClient* api = &client->api();
        // The engine takes ownership of the provider, so it is created with plain new. It has to
        // be registered before setSource(), since the page may ask for pictures as soon as it
        // loads.
        view->engine()->addImageProvider(QLatin1String(MediaImageProvider::kId),
                                         new MediaImageProvider(*cache, [api] { return api; }));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(windowWidth, 520);
        // The panel at the bottom of the window, as under a composer.
        QFile page(dir.filePath("StickerPage.qml"));
        // The page is written once per test directory; a second openPanel() in the same test loads
        // the existing file.
        if (!page.exists()) {
            EXPECT_TRUE(page.open(QIODevice::WriteOnly));
            page.write(R"(import QtQuick
import Quillo
Rectangle {
    id: page
    required property StickerPickerModel model
    color: "#E8ECF4"
    StickerPickerPanel { anchors.bottom: parent.bottom; width: parent.width; model: page.model }
}
)");
            page.close();
        }
        // The page declares model as a required property, so it must be given before setSource();
        // set afterwards, the root object could not be created and the status would not be Ready.
        view->setInitialProperties({{"model", QVariant::fromValue<QObject*>(model.get())}});
        view->setSource(QUrl::fromLocalFile(page.fileName()));
        ASSERT_EQ(view->status(), QQuickView::Ready);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QCoreApplication::processEvents();
    }
    // The view goes before the model because the QML page is bound to it. Destroying the model
    // leaves the history commit in the event queue, and the event loop has to run once here, or a
    // panel opened next would still show the old recent grid.
    void closePanel() {
        view.reset();
        model.reset();
        QCoreApplication::processEvents();  // the posted commit
    }
    StickerHistoryNotifier& history() { return client->container.read(stickerHistoryProvider); }
    QQuickItem* rootItem() const { return view ? view->rootObject() : nullptr; }
    QQuickItem* named(const QString& name) const { return findItem(rootItem(), name); }
    // Gives an empty string when the item does not exist, so a comparison with a real text fails
    // instead of crashing.
    QString text(const QString& name) const {
        QQuickItem* i = named(name);
        return i ? i->property("text").toString() : QString();
    }
    // Collects the headings that are visible now. Hidden ones are left out, so one entry means
    // that the recent section is not on screen.
    QStringList headings() const {
        QStringList out;
        for (QQuickItem* h : findItems(rootItem(), "stickerPickerHeading"))
            if (isShown(h)) out << h->property("text").toString();
        return out;
    }
    // Writes each sticker as "pack/file", for example "a/s2.png", because two packs may hold the
    // same file name.
    QStringList files(const QList<StickerRef>& list) const {
        QStringList out;
        for (const StickerRef& s : list) out << s.packId + "/" + s.file;
        return out;
    }
    // Every image in view has loaded or failed.
    bool imagesSettled() const {
        for (QQuickItem* image : findItems(rootItem(), "stickerImage"))
            if (isShown(image) && image->property("status").toInt() == 2 /* Loading */)
                return false;
        return true;
    }
    void signIn() { ASSERT_TRUE(client->signIn(demo::kAdminEmail)); }
    // Returns after the provider reports offline, so that a panel opened next cannot start its
    // load in the online state.
    void goOffline() {
        client->socket().disconnect();
        client->session().markDegraded("test");
        ASSERT_TRUE(waitFor([&] { return client->container.read(isOfflineProvider).state(); }));
    }
    // Clicks or holds the centre of an item, which must not be null. The point is mapped to scene
    // coordinates, which are also the window coordinates that QTest expects.
    void press(QQuickItem* item, bool hold) {
        const QPoint centre = item->mapToScene({item->width() / 2, item->height() / 2}).toPoint();
        if (!hold) {
            QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre);
        } else {
            QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, centre);
            // Longer than Qt's default press-and-hold interval of 800 ms, so the release comes
            // after the long press has been recognised.
            QTest::qWait(1000);
            QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, centre);
        }
        QCoreApplication::processEvents();
    }
    // Renders the window on each call, but writes a picture only when the variable names a folder,
    // which is created if needed. The short wait lets pending changes reach the screen.
    QImage grab(const QString& name) {
        QTest::qWait(60);
        const QImage image = view->grabWindow();
        const QString folder = qEnvironmentVariable("QUILLO_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            image.save(QDir(folder).filePath(name));
        }
        return image;
    }

    // Holds the client's data, the media cache and the generated page, so nothing is shared
    // between tests.
    QTemporaryDir dir;
    std::unique_ptr<QmlWarningCatcher> catcher;
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<MediaCache> cache;
    std::unique_ptr<StickerPickerModel> model;
    std::unique_ptr<QQuickView> view;
    QList<StickerRef> sent;
};

TEST_P(StickerPanelTest, ServerPacksInNaturalOrderClickAndSizeSheetSend) {
    // Must come before the panel opens, so that its first load gets these packs and not the
    // server's own.
    server().control("sticker-packs", packsBody());
    // The listed file the server does not have: Qt reports the failed image.
    catcher->expectPlatformWarning(
        "qrc:/qt/qml/Quillo/widgets/emoji/StickerImage.qml:15:5: QML QQuickImage: Media download "
        "failed (404) for " +
        server().baseUrl().toString() +
        "/api/stickers/file/s3.png: {\"error\":\"Sticker not found\"}");
    signIn();
    openPanel();
    ASSERT_TRUE(waitFor([&] { return model->mode() == StickerPickerModel::Mode::Scroll; }));
    // Stickers of both packs are merged into one list. Numbers compare by value, so s10 follows
    // s3, and letter case does not separate S1 from s2. The two s2.png files stand with "Apple"
    // before " Zed ".
    EXPECT_EQ(files(model->all()), QStringList({"b/S1.png", "a/s01.png", "a/s2.png", "b/s2.png",
                                                "a/s3.png", "b/s10.png", "b/s10b.png"}));
    // 528 / 92 is about 5.7 and is cut to 5 whole columns.
    EXPECT_EQ(model->columns(), 5);  // (560 - 32) / 92
    EXPECT_EQ(headings(), QStringList{tr("All stickers", "Összes matrica")});
    ASSERT_TRUE(waitFor([&] { return imagesSettled(); }));
    // Pictures came with the bearer; the listed-but-missing one shows the broken icon.
    const QJsonObject fetched = lastRequest(server(), "GET", "/api/stickers/file/s01.png");
    EXPECT_TRUE(fetched.value("authorization").toString().startsWith("Bearer "));
    // Cell numbers start at 0 in the order checked above, so cell 4 is a/s3.png, the file listed
    // as broken.
    QQuickItem* broken = named("stickerCell_all_4");
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(isShown(findItem(broken, "stickerBroken")));
    EXPECT_FALSE(isShown(findItem(named("stickerCell_all_0"), "stickerBroken")));
    grab(shot("sticker_picker_panel"));

    // A click sends at the standard size.
    press(named("stickerCell_all_2"), false);
    // Cell 2 is a/s2.png. Pack b has a file of the same name, so the pack id is checked as well.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].packId, "a");
    EXPECT_EQ(sent[0].file, "s2.png");
    EXPECT_EQ(sent[0].size, 150.0);

    // A long press opens the sheet at 150; "Send" passes the slider's exact value.
    press(named("stickerCell_all_0"), true);
    QQuickItem* sheetTitle = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // Searched from the window's content item because the sheet is not under the page root,
        // where named() looks.
        sheetTitle = findItem(view->contentItem(), "stickerSheetTitle");
        return sheetTitle && isShown(sheetTitle);
    }));
    QQuickItem* overlay = view->contentItem();
    EXPECT_EQ(sheetTitle->property("text").toString(), tr("Resize sticker", "Matrica méretezése"));
    EXPECT_EQ(findItem(overlay, "stickerSheetSizeLabel")->property("text").toString(), "150 px");
    // A fraction tells the label from the real size: the label shows 187 px, while the preview and
    // the sticker sent keep 187.3.
    findItem(overlay, "stickerSheetSlider")->setProperty("value", 187.3);
    QTest::qWait(200);  // the preview's 120 ms resize
    EXPECT_EQ(findItem(overlay, "stickerSheetSizeLabel")->property("text").toString(), "187 px");
    EXPECT_NEAR(findItem(overlay, "stickerSheetImage")->width(), 187.3, 0.01);
    EXPECT_EQ(findItem(overlay, "stickerSheetCancel")->property("text").toString(),
              tr("Cancel", "Mégse"));
    EXPECT_EQ(findItem(overlay, "stickerSheetSend")->property("text").toString(),
              tr("Send", "Küldés"));
    grab(shot("sticker_size_sheet"));
    press(findItem(overlay, "stickerSheetSend"), false);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].file, "S1.png");
    EXPECT_DOUBLE_EQ(*sent[1].size, 187.3);
    // The sheet must be gone before the next press, or it could still cover the cells.
    ASSERT_TRUE(waitFor([&] { return !isShown(findItem(overlay, "stickerSheetSend")); }));

    // "Cancel" and Escape send nothing; each sheet starts at 150 again.
    press(named("stickerCell_all_1"), true);
    ASSERT_TRUE(waitFor([&] { return isShown(findItem(overlay, "stickerSheetCancel")); }));
    // The last sheet was left at 187.3, so 150 here shows that the slider's value is not carried
    // over.
    EXPECT_EQ(findItem(overlay, "stickerSheetSizeLabel")->property("text").toString(), "150 px");
    press(findItem(overlay, "stickerSheetCancel"), false);
    ASSERT_TRUE(waitFor([&] { return !isShown(findItem(overlay, "stickerSheetCancel")); }));
    press(named("stickerCell_all_1"), true);
    ASSERT_TRUE(waitFor([&] { return isShown(findItem(overlay, "stickerSheetCancel")); }));
    QTest::keyClick(view.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !isShown(findItem(overlay, "stickerSheetCancel")); }));
    EXPECT_EQ(sent.size(), 2);

    // While open the recent grid stays as it was; the next opening shows the sends.
    EXPECT_TRUE(model->recent().isEmpty());
    EXPECT_EQ(headings(), QStringList{tr("All stickers", "Összes matrica")});
    closePanel();
    openPanel(400);
    ASSERT_TRUE(waitFor([&] { return model->mode() == StickerPickerModel::Mode::Scroll; }));
    // (400 - 32) / 92 is exactly 4, the narrowest width that still gives four columns.
    EXPECT_EQ(model->columns(), 4);
    // Newest first: S1.png was sent after s2.png.
    EXPECT_EQ(files(model->recent()), QStringList({"b/S1.png", "a/s2.png"}));
    EXPECT_EQ(headings(), QStringList({tr("Recently used", "Nemrég használt"),
                                       tr("All stickers", "Összes matrica")}));
    // A recent sticker goes at 150 too, whatever size it was sent at.
    press(named("stickerCell_recent_0"), false);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[2].size, 150.0);
    ASSERT_TRUE(waitFor([&] { return imagesSettled(); }));
    grab(shot("sticker_picker_panel_recent"));
}

TEST_P(StickerPanelTest, OfflineWithoutCachedPacksWithAndWithoutRecentStickers) {
    signIn();
    goOffline();
    openPanel();
    // Waits for the end of loading and not for a given mode, so a wrong outcome shows up in the
    // next check instead of a timeout.
    ASSERT_TRUE(waitFor([&] { return model->mode() != StickerPickerModel::Mode::Loading; }));
    EXPECT_EQ(model->mode(), StickerPickerModel::Mode::Message);
    const QString none =
        tr("No stickers cached on this device", "Nincs matrica gyorsítótárazva ezen az eszközön");
    EXPECT_EQ(text("stickerPickerMessage"), none);
    EXPECT_TRUE(isShown(named("stickerPickerMessage")));
    grab(shot("sticker_picker_offline_empty"));
    closePanel();

    // With a recent sticker: the recent grid, "All stickers" and the text under it.
    StickerRef cat;
    cat.packId = "cats";
    cat.file = "cat_love.png";
    cat.url = "/api/stickers/file/cat_love.png";
    history().record(cat.copyWith(150));
    // No panel is open whose closing would commit the record, so it is committed by hand.
    history().commitPending();
    openPanel();
    ASSERT_TRUE(waitFor([&] { return model->mode() == StickerPickerModel::Mode::Scroll; }));
    EXPECT_EQ(headings(), QStringList({tr("Recently used", "Nemrég használt"),
                                       tr("All stickers", "Összes matrica")}));
    // The same sentence now stands in another item: a recent sticker puts the panel in Scroll
    // mode, and the full-panel message gives way to a text below the heading.
    EXPECT_EQ(text("stickerPickerEmptyAll"), none);
    EXPECT_TRUE(isShown(named("stickerPickerEmptyAll")));
    EXPECT_FALSE(isShown(named("stickerPickerMessage")));
    grab(shot("sticker_picker_offline_recent"));
}

TEST_P(StickerPanelTest, OfflineWithCachedPacksShowsThemFromTheLocalCache) {
    signIn();
    openPanel();
    ASSERT_TRUE(waitFor([&] { return model->mode() == StickerPickerModel::Mode::Scroll; }));
    // The first opening fills the cache, so the pictures must have arrived before the network goes
    // away.
    ASSERT_TRUE(waitFor([&] { return imagesSettled(); }));
    closePanel();
    goOffline();
    // Drops the packs held in memory after going offline, so the second opening has to take them
    // from the saved copy. The request log is then cleared, so the counts below cover only that
    // opening.
    client->container.invalidate(stickerPacksProvider);
    server().control("clear-requests");
    openPanel();
    ASSERT_TRUE(waitFor([&] { return model->mode() == StickerPickerModel::Mode::Scroll; }));
    EXPECT_EQ(model->all().size(), 5);  // the snapshot of cats and dogs
    ASSERT_TRUE(waitFor([&] { return imagesSettled(); }));
    for (QQuickItem* image : findItems(rootItem(), "stickerImage"))
        if (isShown(image)) {
            EXPECT_EQ(image->property("status").toInt(), 1 /* Ready */);
        }
    // Zero requests show that the offline panel does not even try the server, for the list or for
    // a picture.
    EXPECT_EQ(requestCount(server(), "GET", "/api/stickers/packs"), 0);
    EXPECT_EQ(requestCount(server(), "GET", "/api/stickers/file/cat_love.png"), 0);
    grab(shot("sticker_picker_offline_cached"));
}

TEST_P(StickerPanelTest, NoPacksYetAndCouldNotLoad) {
    server().control("sticker-packs", {{"packs", QJsonArray{}}});
    signIn();
    openPanel();
    ASSERT_TRUE(waitFor([&] { return model->mode() == StickerPickerModel::Mode::Message; }));
    EXPECT_EQ(text("stickerPickerMessage"), tr("No sticker packs yet", "Még nincs matrica csomag"));
    closePanel();

    // Packs that are all empty: the heading and nothing under it.
    server().control("sticker-packs",
                     {{"packs", QJsonArray{QJsonObject{{"id", "e"}, {"stickers", QJsonArray{}}}}}});
    // The provider still holds the empty list from the first opening, so it has to reload before
    // the new server reply can be seen.
    awaitTask(client->container.read(stickerPacksProvider).reload());
    openPanel();
    // A pack without stickers still counts as a pack: the panel scrolls, whereas an empty pack
    // list gives a message.
    ASSERT_TRUE(waitFor([&] { return model->mode() == StickerPickerModel::Mode::Scroll; }));
    EXPECT_EQ(headings(), QStringList{tr("All stickers", "Összes matrica")});
    EXPECT_EQ(named("stickerPickerEmptyAll"), nullptr);
    closePanel();

    // A failed load with nothing saved.
    QTemporaryDir otherDir;
    client.reset();
    // A new client in an empty directory has no saved packs to fall back on, so the failure itself
    // reaches the panel. The language override belongs to the old container and is set again.
    client = std::make_unique<ChatClient>(otherDir.path(), server().baseUrl());
    client->container.overrideWith(appLocalizationsProvider,
                                   std::make_unique<LocalizationsNotifier>(GetParam()));
    signIn();
    // Set after the sign-in and just before the opening, so the failure falls on the panel's own
    // request for the packs.
    server().control("fail-next", {{"path", "/api/stickers/packs"}});
    openPanel();
    ASSERT_TRUE(waitFor([&] { return model->mode() == StickerPickerModel::Mode::Message; }));
    EXPECT_EQ(text("stickerPickerMessage"),
              tr("Could not load stickers", "Nem sikerült betölteni a matricákat"));
    grab(shot("sticker_picker_failed"));
}

INSTANTIATE_TEST_SUITE_P(Languages, StickerPanelTest, ::testing::Values("en", "hu"));

}  // namespace
