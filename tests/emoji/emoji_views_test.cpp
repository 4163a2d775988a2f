// The emoji views offscreen: column counts, the picker panel in both
// languages (recent emoji and the six sections, a pick moving to the front at
// once and after a restart, loading and failure), thumbnails (still or rest
// frame, one read per still) and the once-playing emoji (plays, rests on its
// rest frame, a tap replays). Screenshots with QUILLO_SCREENSHOT_DIR.
#include "await_task.h"
#include "core/base/prefs.h"
#include "core/emoji/emoji_all_packs.h"
#include "core/emoji/emoji_catalog.h"
#include "core/emoji/emoji_history.h"
#include "core/emoji/emoji_stills.h"
#include "core/shell/localizations.h"
#include "emoji_view_helpers.h"
#include "view_fixture.h"
#include "widgets/emoji/emoji_picker_model.h"
#include "widgets/emoji/emoji_view_items.h"
#include "widgets/emoji/sticker_picker_model.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using emoji_test::findItem;
using emoji_test::findItems;
using emoji_test::isShown;
using emoji_test::waitUntil;

namespace {

TEST(EmojiPickerColumns, ForTheWidthAGridHas) {
    const std::pair<double, int> emoji[] = {{0, 5},   {200, 5},      {273, 5}, {273.9, 5},
                                            {274, 6}, {319, 6},      {320, 7}, {365, 7},
                                            {366, 8}, {390 - 24, 8}, {2000, 8}};
    for (const auto& [width, columns] : emoji)
        EXPECT_EQ(emojiGridColumnCount(width), columns) << width;
    const std::pair<double, int> stickers[] = {{0, 4},   {400, 4}, {491, 4}, {492, 5},
                                               {500, 5}, {583, 5}, {584, 6}, {3000, 6}};
    for (const auto& [width, columns] : stickers)
        EXPECT_EQ(stickerGridColumnCount(width), columns) << width;
}

TEST(EmojiPickerRecent, ResolvesAgainstTheLoadedPacksInHistoryOrder) {
    const EmojiPack heads{"yellow_heads",
                          "Heads",
                          {{"yellow_heads", "smile", "1f604", "smile.json", "Smile"},
                           {"yellow_heads", "wink", "1f609", "wink.json", "Wink"}}};
    // A manifest naming another pack id is found by that id only.
    const EmojiPack renamed{"other", "Other", {{"flags", "hu", "1f1ed_1f1fa", "hu.json", "HU"}}};
    const QList<AnimatedEmojiRef> history{{"flags", "hu", {}},
                                          {"yellow_heads", "wink", {}},
                                          {"yellow_heads", "gone", {}},
                                          {"nowhere", "smile", {}},
                                          {"yellow_heads", "smile", {}}};
    const QList<EmojiEntry> recent = resolveRecentEmoji(history, {heads, renamed});
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(recent[0].id, "wink");
    EXPECT_EQ(recent[1].id, "smile");
}

// A container as the app has one: preferences in a folder, texts fixed to a language.
class EmojiPanelBase : public ViewTest {
protected:
    void setUpContainer(const char* locale) {
        Prefs::overridePath(dir.filePath("prefs.ini"));
        container = std::make_unique<ProviderContainer>();
        container->overrideWith(appLocalizationsProvider,
                                std::make_unique<LocalizationsNotifier>(locale));
    }
    void TearDown() override {
        closeView();
        model.reset();
        container.reset();
        Prefs::overridePath({});
        ViewTest::TearDown();
    }
    // The panel as the composer hosts it: a pick is recorded in the history.
    void makeModel() {
        model = std::make_unique<EmojiPickerModel>(*container, [this](const AnimatedEmojiRef& ref) {
            picks << ref.packId + "/" + ref.id;
            container->read(emojiHistoryProvider).record(ref);
        });
    }
    QQuickItem* showPanel(double width = 420) {
        if (!model) makeModel();
        view->resize(int(width), 300);
        return showText("import QtQuick\nimport Quillo\nEmojiPickerPanel {}",
                        {{"model", QVariant::fromValue<QObject*>(model.get())}});
    }
    QQuickItem* rootItem() const { return qobject_cast<QQuickItem*>(root); }
    QStringList headings() const {
        QStringList out;
        for (const auto& row : model->rows()->rows())
            if (row.kind == PickerRowsModel::Kind::Heading) out << row.text;
        return out;
    }
    // Cells on screen, in the order they show.
    QStringList shownCells() const {
        QStringList out;
        for (QQuickItem* cell : findItems(rootItem(), "emojiCell_"))
            if (isShown(cell)) out << cell->objectName().mid(10);
        return out;
    }
    bool thumbsInViewSettled() const {
        for (QQuickItem* thumb : findItems(rootItem(), "emojiCellThumb"))
            if (isShown(thumb) && !thumb->property("showingStill").toBool()) return false;
        return true;
    }

    QTemporaryDir dir;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<EmojiPickerModel> model;
    QStringList picks;
};

class EmojiPanelTest : public EmojiPanelBase, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        EmojiPanelBase::SetUp();
        setUpContainer(GetParam());
    }
    bool hungarian() const { return QString(GetParam()) == "hu"; }
    QString shot(const QString& name) const { return name + "_" + GetParam() + ".png"; }
};

TEST_P(EmojiPanelTest, RecentAndSixSectionsAndAPickMovesToTheFrontAtOnceAndAfterARestart) {
    const QList<EmojiPack> packs = awaitTask(EmojiCatalog::loadAllPacks());
    ASSERT_EQ(packs.size(), 6);
    const EmojiEntry& fox = packs[2].emojis[3];
    const EmojiEntry& flag = packs[5].emojis[1];
    auto& history = container->read(emojiHistoryProvider);
    history.record({fox.packId, fox.id, fox.label});
    history.record({flag.packId, flag.id, flag.label});
    history.record({"yellow_heads", "no-such-emoji", {}});  // stays stored, not shown

    showPanel();
    ASSERT_TRUE(waitUntil([&] { return model->status() == EmojiPickerModel::Status::Loaded; }));
    const bool hu = hungarian();
    EXPECT_EQ(headings(),
              hu ? QStringList({"Nemrég használt emojik", "Sárga fejek", "Szívek és kezek",
                                "Állatok és természet", "Étel és ital", "Ünneplés", "Zászlók"})
                 : QStringList({"Recently used emojis", "Yellow heads", "Hearts & hands",
                                "Animals & nature", "Food & drink", "Celebrations", "Flags"}));
    EXPECT_EQ(model->columns(), 8);  // 420 - 24 = 396
    // Only the rows in view are built.
    const int built = int(findItems(rootItem(), "emojiCell_").size());
    EXPECT_GT(built, 8);
    EXPECT_LT(built, 116);

    QStringList cells = shownCells();
    ASSERT_GE(cells.size(), 10);
    EXPECT_EQ(cells.mid(0, 2),
              QStringList({flag.packId + "_" + flag.id, fox.packId + "_" + fox.id}));
    EXPECT_EQ(cells.at(2), "yellow_heads_" + packs[0].emojis[0].id);
    QQuickItem* heading = findItem(rootItem(), "emojiPickerHeading");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->property("text").toString(), headings().first());
    ASSERT_TRUE(waitUntil([&] { return thumbsInViewSettled(); }));
    grab(shot("emoji_picker_panel"));

    // A pick: handed over, recorded, first in the recent grid at once.
    const EmojiEntry& third = packs[0].emojis[2];
    QQuickItem* cell = findItem(rootItem(), "emojiCell_yellow_heads_" + third.id);
    ASSERT_NE(cell, nullptr);
    const QPointF centre = cell->mapToScene({22, 22});
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    settle();
    EXPECT_EQ(picks, QStringList{"yellow_heads/" + third.id});
    cells = shownCells();
    EXPECT_EQ(cells.mid(0, 3), QStringList({"yellow_heads_" + third.id, flag.packId + "_" + flag.id,
                                            fox.packId + "_" + fox.id}));
    // Every recent cell shows the still of the emoji it now stands for.
    ASSERT_TRUE(waitUntil([&] { return thumbsInViewSettled(); }));
    QQuickItem* firstThumb =
        findItem(findItem(rootItem(), "emojiCell_yellow_heads_" + third.id), "emojiCellThumb");
    ASSERT_NE(firstThumb, nullptr);
    EXPECT_TRUE(firstThumb->property("animation").toString().endsWith("/" + third.file));
    grab(shot("emoji_picker_panel_after_pick"));

    // The last section at the end of the list.
    QMetaObject::invokeMethod(findItem(rootItem(), "emojiPickerList"), "positionViewAtEnd");
    settle(100);
    ASSERT_TRUE(waitUntil([&] { return thumbsInViewSettled(); }));
    EXPECT_TRUE(shownCells().contains("flags_" + packs[5].emojis.last().id));
    grab(shot("emoji_picker_panel_end"));

    // A restart reads the same order back.
    EmojiHistoryNotifier restarted;
    ASSERT_TRUE(restarted.state().hasValue());
    ASSERT_EQ(restarted.state().value->size(), 4);
    EXPECT_EQ(restarted.state().value->at(0).id, third.id);
    EXPECT_EQ(restarted.state().value->at(1).id, "no-such-emoji");  // kept, not shown
    EXPECT_EQ(restarted.state().value->at(2).id, flag.id);
}

INSTANTIATE_TEST_SUITE_P(Languages, EmojiPanelTest, ::testing::Values("en", "hu"));

class EmojiPanelStates : public EmojiPanelBase {
protected:
    void SetUp() override {
        EmojiPanelBase::SetUp();
        EmojiCatalog::resetForTesting();
    }
    void TearDown() override {
        EmojiPanelBase::TearDown();
        EmojiCatalog::resetForTesting();
        EmojiCatalog::setAssetRootForTesting({});
    }
};

TEST_F(EmojiPanelStates, LoadingThenLoadedWithoutHistoryHasNoRecentSection) {
    setUpContainer("en");
    // While the packs are read, the panel shows the loader.
    auto& packs = container->overrideWith(
        emojiAllPacksProvider,
        std::make_unique<EmojiAllPacksNotifier>(EmojiAllPacksNotifier::Deferred{}));
    showPanel(390);
    EXPECT_EQ(model->status(), EmojiPickerModel::Status::Loading);
    EXPECT_TRUE(shown("emojiPickerLoader"));
    EXPECT_FALSE(shown("emojiPickerList"));
    grab("emoji_picker_panel_loading_en.png");
    awaitTask(packs.load());
    ASSERT_TRUE(waitUntil([&] { return model->status() == EmojiPickerModel::Status::Loaded; }));
    EXPECT_FALSE(shown("emojiPickerLoader"));
    EXPECT_EQ(headings().first(), "Yellow heads");
    EXPECT_EQ(model->columns(), 8);  // a panel 390 wide leaves 366
}

TEST_F(EmojiPanelStates, AFailedLoadShowsTheErrorInBothLanguages) {
    QTemporaryDir empty;
    EmojiCatalog::setAssetRootForTesting(empty.path());
    setUpContainer("hu");
    showPanel();
    ASSERT_TRUE(waitUntil([&] { return model->status() == EmojiPickerModel::Status::Failed; }));
    EXPECT_TRUE(shown("emojiPickerError"));
    EXPECT_FALSE(shown("emojiPickerList"));
    EXPECT_EQ(textOf("emojiPickerError"), "Nem sikerült betölteni az emoji csomagot");
    container->read(appLocalizationsProvider).setLocale("en");
    settle();
    EXPECT_EQ(textOf("emojiPickerError"), "Could not load emoji pack");
    grab("emoji_picker_panel_error_en.png");
}

class EmojiThumbTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        EmojiStillCache::resetForTesting();
    }
    QQuickItem* rootItem() const { return qobject_cast<QQuickItem*>(root); }
};

TEST_F(EmojiThumbTest, StillWhenUsableElseTheRestFrameAndEachStillIsReadOnce) {
    view->resize(520, 140);
    showText(R"(import QtQuick
import Quillo
Rectangle {
    color: "white"
    Row {
        x: 10; y: 10; spacing: 10
        EmojiDrawerThumb { objectName: "good"; size: 88; animation: "assets/emoji/yellow_heads/grin.json" }
        EmojiDrawerThumb { objectName: "tiny"; size: 88; animation: "assets/emoji/test_unusable/tiny-still.json" }
        EmojiDrawerThumb { objectName: "tinyAgain"; size: 88; animation: "assets/emoji/test_unusable/tiny-still.json" }
        EmojiDrawerThumb { objectName: "sparse"; size: 88; animation: "assets/emoji/test_unusable/sparse-still.json" }
        EmojiDrawerThumb { objectName: "notPng"; size: 88; animation: "assets/emoji/test_unusable/not-png-still.json" }
    }
})");
    const QStringList names{"good", "tiny", "tinyAgain", "sparse", "notPng"};
    auto settled = [&] {
        for (const QString& n : names) {
            QQuickItem* t = item(n);
            if (!t->property("showingStill").toBool() && !t->property("showingRestFrame").toBool())
                return false;
        }
        return true;
    };
    ASSERT_TRUE(waitUntil(settled));
    EXPECT_TRUE(item("good")->property("showingStill").toBool());
    EXPECT_FALSE(item("good")->property("showingRestFrame").toBool());
    for (const QString& n : names.mid(1)) {
        EXPECT_FALSE(item(n)->property("showingStill").toBool()) << n.toStdString();
        EXPECT_TRUE(item(n)->property("showingRestFrame").toBool()) << n.toStdString();
    }
    // Four stills, four reads: the second thumbnail of one emoji shares the verdict.
    EXPECT_EQ(EmojiStillCache::readCount(), 4);
    settle(100);
    const QImage shot = grab("emoji_thumbs.png");
    // The rest frame of an unusable still is drawn, at the thumbnail's size.
    const QRect tiny(item("tiny")->mapToScene({0, 0}).toPoint(), QSize(88, 88));
    const QImage tinyShot = shot.copy(tiny);
    int inked = 0;
    for (int y = 0; y < 88; ++y)
        for (int x = 0; x < 88; ++x) inked += qGray(tinyShot.pixel(x, y)) < 200;
    EXPECT_GT(inked, 88 * 88 / 5);
    // Another view of the same still later: no read.
    EmojiStillResolver again;
    again.setAnimation("assets/emoji/test_unusable/tiny-still.json");
    EXPECT_TRUE(again.resolved());
    EXPECT_FALSE(again.usable());
    // No ".json": no still path, and nothing is read.
    EmojiStillResolver other;
    other.setAnimation("assets/emoji/yellow_heads/grin.lottie");
    EXPECT_TRUE(other.resolved());
    EXPECT_FALSE(other.usable());
    EXPECT_EQ(EmojiStillCache::readCount(), 4);
}

TEST_F(EmojiThumbTest, OnceLottieEmojiPlaysOnceRestsOnItsRestFrameAndATapReplays) {
    view->resize(260, 140);
    showText(R"(import QtQuick
import Quillo
Rectangle {
    color: "white"
    OnceLottieEmoji { objectName: "emoji"; x: 10; y: 10; size: 120; packId: "yellow_heads"; emojiId: "grin" }
    OnceLottieEmoji { objectName: "never"; x: 140; y: 10; size: 60; animation: "assets/emoji/yellow_heads/missing.json" }
})");
    QQuickItem* emoji = item("emoji");
    ASSERT_TRUE(waitUntil([&] { return emoji->property("plays").toInt() > 0; }));
    EXPECT_TRUE(emoji->property("loaded").toBool());
    EXPECT_EQ(emoji->property("restFrame").toInt(), 30);
    EXPECT_EQ(emoji->property("plays").toInt(), 1);
    EXPECT_TRUE(emoji->property("playing").toBool());
    const QRect box(10, 10, 120, 120);
    const QImage early = grab().copy(box);
    ASSERT_TRUE(waitUntil([&] { return !emoji->property("playing").toBool(); }, 5000));
    settle(150);
    const QImage rest = grab("once_lottie_emoji_rest.png").copy(box);
    // At rest it matches the still, drawn from the same pose, at its size.
    const QImage still = emoji_test::stillOverWhite(
        EmojiCatalog::assetFilePath("assets/emoji/yellow_heads/stills/grin.png"), 120);
    const double atRest = emoji_test::meanDifference(rest, still);
    EXPECT_LT(atRest, 6.0);
    EXPECT_GT(emoji_test::meanDifference(early, still), atRest + 3.0);

    // A tap plays it once more and it rests again.
    click("emoji");
    EXPECT_EQ(emoji->property("plays").toInt(), 2);
    EXPECT_TRUE(emoji->property("playing").toBool());
    // A tap while it plays starts it over.
    click("emoji");
    EXPECT_EQ(emoji->property("plays").toInt(), 3);
    ASSERT_TRUE(waitUntil([&] { return !emoji->property("playing").toBool(); }, 5000));
    settle(150);
    EXPECT_LT(emoji_test::meanDifference(grab().copy(box), still), 6.0);

    // Before its animation loads a tap does nothing.
    QQuickItem* never = item("never");
    click("never");
    EXPECT_FALSE(never->property("loaded").toBool());
    EXPECT_EQ(never->property("plays").toInt(), 0);
}

// A list makes rows ahead of what it shows: an emoji there waits, unplayed,
// until it scrolls into the view, then plays once; one above the window's
// top waits too. Scrolling it away and back does not play it again.
TEST_F(EmojiThumbTest, OnceLottieEmojiWaitsOffScreenAndPlaysOnceWhenItScrollsIn) {
    view->resize(260, 200);
    showText(R"(import QtQuick
import Quillo
Rectangle {
    color: "white"
    OnceLottieEmoji { objectName: "aboveTop"; x: 10; y: -200; size: 60; packId: "yellow_heads"; emojiId: "grin" }
    Flickable {
        objectName: "flick"
        x: 0; y: 20; width: 260; height: 160
        clip: true
        contentHeight: 900
        OnceLottieEmoji { objectName: "inView"; x: 10; y: 10; size: 60; packId: "yellow_heads"; emojiId: "grin" }
        OnceLottieEmoji { objectName: "below"; x: 10; y: 600; size: 60; packId: "yellow_heads"; emojiId: "wink" }
    }
})");
    QQuickItem* inView = item("inView");
    QQuickItem* below = item("below");
    QQuickItem* aboveTop = item("aboveTop");
    // The one in view plays; the others have loaded but wait.
    ASSERT_TRUE(waitUntil([&] { return inView->property("plays").toInt() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return below->property("loaded").toBool(); }));
    ASSERT_TRUE(waitUntil([&] { return !inView->property("playing").toBool(); }, 5000));
    settle(100);
    EXPECT_EQ(below->property("plays").toInt(), 0);
    EXPECT_EQ(aboveTop->property("plays").toInt(), 0);
    // At most its rest frame was drawn.
    EXPECT_LE(below->property("paints").toInt(), 1);

    // Scrolled to the edge of the view, short of it: still waiting.
    QQuickItem* flick = item("flick");
    flick->setProperty("contentY", 600 - 160 - 1);
    settle(100);
    EXPECT_EQ(below->property("plays").toInt(), 0);
    // One more pixel and a row of it shows: it plays, once.
    flick->setProperty("contentY", 600 - 160 + 20);
    ASSERT_TRUE(waitUntil([&] { return below->property("plays").toInt() == 1; }));
    EXPECT_TRUE(below->property("playing").toBool());
    ASSERT_TRUE(waitUntil([&] { return !below->property("playing").toBool(); }, 5000));
    flick->setProperty("contentY", 0);
    settle(100);
    flick->setProperty("contentY", 500);
    settle(100);
    EXPECT_EQ(below->property("plays").toInt(), 1);
    EXPECT_EQ(inView->property("plays").toInt(), 1);
    EXPECT_EQ(aboveTop->property("plays").toInt(), 0);
}

}  // namespace
