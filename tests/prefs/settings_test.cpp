/*
 * Checks that settings survive a round trip through the preference store and that missing or odd
 * values fall back sensibly, for the language, the window bounds and the home page. Each fixture
 * test points the shared Prefs instance at a file in its own temporary directory. Preloaded values
 * live outside both that file and the provider container, so tests set them before they build a
 * container or notifier that starts from them. Window tests use a fake window and real timers, and
 * the placeholder rows are fed from a real local database.
 */
#include "await_task.h"
#include "core/base/prefs.h"
#include "core/db/local_db.h"
#include "core/prefs/window_prefs.h"
#include "core/shell/app_language.h"
#include "platform/window_manager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops here if no directory could be made, since the override would then point nowhere
        // useful.
        ASSERT_TRUE(dir.isValid());
        Prefs::overridePath(dir.filePath("prefs.ini"));
    }
    // Runs before the fixture's members are destroyed, so the override is dropped while the
    // directory still exists.
    void TearDown() override { Prefs::overridePath({}); }
    QTemporaryDir dir;
};

// A window on a single 1920 by 1080 screen that only remembers what it was told. The centered flag
// tells whether the last placement came from center() or from setPosition().
class FakeWindow : public WindowManager {
public:
    bool maximized = false;
    QSizeF sz{800, 600};
    QPointF pos{50, 60};
    bool centered = false;
    QRectF screen{0, 0, 1920, 1080};
    bool isMaximized() const override { return maximized; }
    QSizeF size() const override { return sz; }
    QPointF position() const override { return pos; }
    void setSize(const QSizeF& s) override { sz = s; }
    void setPosition(const QPointF& p) override {
        pos = p;
        // An explicit position after centring must not still look centred.
        centered = false;
    }
    void center() override {
        // For a 900 by 700 window this gives (960 - 450, 540 - 350) = (510, 190).
        pos = screen.center() - QPointF(sz.width() / 2, sz.height() / 2);
        centered = true;
    }
    // Leaves sz alone, so a test can see whether a size was applied as well.
    void maximize() override { maximized = true; }
    bool isOnAnyScreen(const QPointF& p, const QSizeF& s) const override {
        // Any overlap counts as reachable; the window need not lie fully on the screen.
        return screen.intersects(QRectF(p, s));
    }
};

}  // namespace

TEST_F(SettingsTest, PrefsReadTypedValuesAndFallBack) {
    Prefs p(dir.filePath("typed.ini"));
    p.setBool("flag", true);
    p.setInteger("count", -7);
    p.setNumber("width", 1024.5);
    p.setString("name", "hello");
    // Writes the file out before a second object opens it, so the values below come from disk and
    // not from memory.
    ASSERT_TRUE(p.sync());
    Prefs reopened(dir.filePath("typed.ini"));
    EXPECT_EQ(reopened.boolean("flag"), true);
    EXPECT_EQ(reopened.integer("count"), -7);
    EXPECT_EQ(reopened.number("width"), 1024.5);
    EXPECT_EQ(reopened.string("name"), QString("hello"));
    // A value of the wrong kind reads as absent, not as garbage.
    EXPECT_EQ(reopened.boolean("name"), std::nullopt);
    // The same unreadable value gives nullopt without a fallback argument and the fallback with
    // one; a missing key acts alike.
    EXPECT_EQ(reopened.integer("name", 3), 3);
    EXPECT_EQ(reopened.boolean("missing", true), true);
}

TEST_F(SettingsTest, SavedLanguageIsComparedExactly) {
    struct Case {
        // Null means no saved value at all, as on a first run.
        const char* stored;
        AppLanguage expected;
    } cases[] = {{nullptr, AppLanguage::system}, {"hu", AppLanguage::hu},
                 {"en", AppLanguage::en},        {"system", AppLanguage::system},
                 {"HU", AppLanguage::system},    {"de", AppLanguage::system}};
    for (const auto& c : cases) {
        // The cases share one store, so the null case removes the key instead of relying on it
        // being absent.
        if (c.stored)
            Prefs::instance().setString("app_locale", c.stored);
        else
            Prefs::instance().remove("app_locale");
        // Only the exact lower-case codes are accepted. "HU" and the unsupported "de" both end up
        // as system.
        EXPECT_EQ(loadSavedAppLanguage(), c.expected) << (c.stored ? c.stored : "(none)");
    }
}

TEST(AppLanguageResolve, Table) {
    // An explicit choice beats the device. With system, a Hungarian device gives "hu" and the
    // others tried here give "en".
    EXPECT_EQ(resolveAppLocale(AppLanguage::system, QLocale("hu_HU")), "hu");
    EXPECT_EQ(resolveAppLocale(AppLanguage::system, QLocale("de_DE")), "en");
    EXPECT_EQ(resolveAppLocale(AppLanguage::hu, QLocale("en_US")), "hu");
    EXPECT_EQ(resolveAppLocale(AppLanguage::en, QLocale("hu_HU")), "en");
    // Journal reminders pass no device locale: English.
    EXPECT_EQ(resolveAppLocale(AppLanguage::system, std::nullopt), "en");
    EXPECT_EQ(languageLabel(AppLanguage::system, "hu"),
              QString::fromUtf8("Rendszer alapértelmezett"));
    EXPECT_EQ(languageLabel(AppLanguage::system, "en"), "System default");
    // The language name is not translated, so its speakers can find it in an English list, while
    // the system entry follows the display language.
    EXPECT_EQ(languageLabel(AppLanguage::hu, "en"), "Magyar");
}

TEST_F(SettingsTest, SetLanguageSwitchesAtOnceAndRemembers) {
    // Set before the container exists because the notifier starts from the preloaded value; the
    // change to hu is then a real one.
    setPreloadedAppLanguage(AppLanguage::system);
    ProviderContainer c;
    auto& n = c.read(appLanguageProvider);
    QSignalSpy changed(&n, &NotifierBase::changed);
    n.setLanguage(AppLanguage::hu);
    // One signal, and the value is already stored when setLanguage returns, with no need to run
    // the event loop.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(n.state(), AppLanguage::hu);
    EXPECT_EQ(n.effectiveLocale(), "hu");
    EXPECT_EQ(loadSavedAppLanguage(), AppLanguage::hu);
}

TEST_F(SettingsTest, WindowBoundsLoadClampsAndNeedsBothSides) {
    auto& p = Prefs::instance();
    EXPECT_EQ(WindowPrefs::load(), std::nullopt);
    p.setNumber("desktop_window_w", 300);
    // A width without a height is not a usable size, so nothing is restored.
    EXPECT_EQ(WindowPrefs::load(), std::nullopt);
    p.setNumber("desktop_window_h", 5000);
    const auto b = WindowPrefs::load();
    ASSERT_TRUE(b);
    // The width 300 is raised to the minimum of 420 and the height 5000 is cut to the maximum of
    // 4096. The keys never saved read as position (0, 0) and not maximised.
    EXPECT_EQ(b->size, QSizeF(420, 4096));
    EXPECT_EQ(b->position, QPointF(0, 0));
    EXPECT_FALSE(b->maximized);
}

TEST_F(SettingsTest, ApplySavedOrDefault) {
    FakeWindow w;
    WindowPrefs::applySavedOrDefault(w, std::nullopt);
    EXPECT_EQ(w.sz, QSizeF(1120, 780));
    EXPECT_TRUE(w.centered);

    FakeWindow atOrigin;
    // Position (0, 0) is also what load() returns when none was saved, so it is taken as no
    // position and the window is centred.
    WindowPrefs::applySavedOrDefault(atOrigin, WindowBounds{{900, 700}, {0, 0}, false});
    EXPECT_EQ(atOrigin.sz, QSizeF(900, 700));
    EXPECT_TRUE(atOrigin.centered);

    FakeWindow placed;
    WindowPrefs::applySavedOrDefault(placed, WindowBounds{{900, 700}, {100, 40}, false});
    EXPECT_EQ(placed.pos, QPointF(100, 40));

    FakeWindow maximized;
    WindowPrefs::applySavedOrDefault(maximized, WindowBounds{{900, 700}, {100, 40}, true});
    EXPECT_TRUE(maximized.maximized);
    // Still the fake's starting size: a window that opens maximised does not get the saved 900 by
    // 700 first.
    EXPECT_EQ(maximized.sz, QSizeF(800, 600));

    // Saved on a second monitor that is gone: it must not open out of reach.
    FakeWindow lost;
    // The right edge would be at -1200 + 900 = -300, left of the screen, so nothing overlaps and
    // the position is given up for centring.
    WindowPrefs::applySavedOrDefault(lost, WindowBounds{{900, 700}, {-1200, 40}, false});
    EXPECT_TRUE(lost.centered);
}

TEST_F(SettingsTest, SaveKeepsNormalBoundsWhenMaximised) {
    FakeWindow w;
    w.sz = {1000, 700};
    w.pos = {30, 20};
    WindowPrefs::save(w);
    // The second save must store only the maximised flag. Writing 1920 by 1080 would lose the size
    // to return to after a restore.
    w.maximized = true;
    w.sz = {1920, 1080};
    WindowPrefs::save(w);
    const auto b = WindowPrefs::load();
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->maximized);
    EXPECT_EQ(b->size, QSizeF(1000, 700));
    EXPECT_EQ(b->position, QPointF(30, 20));
}

TEST_F(SettingsTest, SaveDebouncedSavesOnceAfterTheLastCall) {
    FakeWindow w;
    WindowPrefs prefs(w);
    // Each call restarts the timer, so the x positions 0 to 30 are never written and only the
    // last, 40, is.
    for (int i = 0; i < 5; ++i) {
        w.pos = {double(10 * i), 5};
        prefs.saveDebounced();
    }
    EXPECT_EQ(WindowPrefs::load(), std::nullopt);
    EXPECT_EQ(prefs.debounceTimer().interval(), 400);
    // The event loop has not run yet, so the timer cannot have fired before the spy was attached.
    QSignalSpy fired(&prefs.debounceTimer(), &QTimer::timeout);
    ASSERT_TRUE(fired.wait(2000));
    EXPECT_EQ(fired.count(), 1);
    EXPECT_EQ(WindowPrefs::load()->position, QPointF(40, 5));
}

TEST_F(SettingsTest, HomePreferenceLoaders) {
    auto& p = Prefs::instance();
    EXPECT_EQ(loadSavedAppLayoutPreference(), AppLayoutPreference::automatic);
    // Matched exactly, like the language: a capital letter makes it unknown and the layout stays
    // automatic.
    p.setString("app_layout_preference_v1", "Desktop");
    EXPECT_EQ(loadSavedAppLayoutPreference(), AppLayoutPreference::automatic);
    p.setString("app_layout_preference_v1", "desktop");
    EXPECT_EQ(loadSavedAppLayoutPreference(), AppLayoutPreference::desktop);
    EXPECT_TRUE(loadSavedCompactIssuesOnHome());
    EXPECT_FALSE(loadSavedHidePeoplePanelOnHome());

    setPreloadedLastVisibleChatCount(loadSavedLastVisibleChatCount());
    // No saved count gives two placeholder rows. Below, 4 chats give 3 rows because of the upper
    // limit, and 0 gives none.
    EXPECT_EQ(preloadedHomeChatLoadingSlotCount(), 2);
    // Saving also updates the preloaded count, which is why the slot count changes without another
    // preload.
    saveLastVisibleChatCount(4);
    EXPECT_EQ(loadSavedLastVisibleChatCount(), 4);
    EXPECT_EQ(preloadedHomeChatLoadingSlotCount(), 3);
    saveLastVisibleChatCount(0);
    EXPECT_EQ(preloadedHomeChatLoadingSlotCount(), 0);
}

// First run: no saved count, so the placeholder rows come from the local
// conversation snapshot (hidden ones not counted), then follow the list.
TEST_F(SettingsTest, HomePlaceholderRowsFromTheSnapshotThenTheList) {
    // Minus one stands for no count known, which sends the notifier to the snapshot.
    setPreloadedLastVisibleChatCount(-1);
    LocalDbOptions options;
    options.path = dir.filePath("quillo.db");
    LocalDb db(options);
    QJsonArray conversations;
    for (int i = 0; i < 5; ++i) {
        QJsonObject c{{"id", QString("c%1").arg(i)}};
        // Of five conversations only c2 is hidden. c3 carries the key with false, so the value
        // counts and not the presence of the key: four are visible.
        if (i == 2) c.insert("hiddenFromChats", true);
        if (i == 3) c.insert("hiddenFromChats", false);
        conversations.append(c);
    }
    ASSERT_TRUE(awaitTask(db.init()));
    ASSERT_TRUE(awaitTask(db.saveSnapshot("conversations", conversations)));

    HomeChatLoadingSlotCountNotifier rows(&db);
    // The snapshot is read asynchronously, so the result has to be waited for. Four visible chats
    // are shown as 3 rows, but the stored count below is the full 4.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.state() == 3; }, 5000));
    EXPECT_EQ(loadSavedLastVisibleChatCount(), 4);
    rows.onVisibleChatsChanged(2);
    EXPECT_EQ(rows.state(), 2);
    EXPECT_EQ(loadSavedLastVisibleChatCount(), 2);

    // With a saved count the snapshot is not read.
    HomeChatLoadingSlotCountNotifier later(&db);
    // Available at once from the saved count; the snapshot, which still holds four visible chats,
    // would have given 3.
    EXPECT_EQ(later.state(), 2);
}

TEST_F(SettingsTest, NoSavedCountAndNoSnapshotKeepsTwoRows) {
    setPreloadedLastVisibleChatCount(-1);
    LocalDbOptions options;
    options.path = dir.filePath("empty.db");
    LocalDb db(options);
    HomeChatLoadingSlotCountNotifier rows(&db);
    // Gives the asynchronous read time to come back empty; checking at once would pass before it
    // had answered.
    QTest::qWait(300);
    EXPECT_EQ(rows.state(), 2);
    EXPECT_EQ(loadSavedLastVisibleChatCount(), -1);
}

// The preload keeps what it read in the providers; the group-chat card is
// the one that can change, and the store follows it.
TEST_F(SettingsTest, HomeFlagsAndLayoutLiveInTheirProviders) {
    // The values are preloaded before the container is made, so the providers start from them.
    setPreloadedAppLayoutPreference(AppLayoutPreference::desktop);
    setPreloadedHidePeoplePanelOnHome(true);
    setPreloadedHideGroupChatCardOnHome(true);
    setPreloadedCompactIssuesOnHome(true);
    ProviderContainer c;
    EXPECT_EQ(c.read(appLayoutPreferenceProvider).state(), AppLayoutPreference::desktop);
    EXPECT_TRUE(c.read(hidePeoplePanelOnHomeProvider).state());
    EXPECT_TRUE(c.read(hideGroupChatCardOnHomeProvider).state());
    // The flag was preloaded as true, yet the effective value is false while the desktop layout is
    // set, so the two must not be used in place of each other.
    EXPECT_FALSE(c.read(effectiveCompactIssuesOnHomeProvider).state());
    c.read(hideGroupChatCardOnHomeProvider).setHidden(false);
    EXPECT_FALSE(c.read(hideGroupChatCardOnHomeProvider).state());
    EXPECT_FALSE(loadSavedHideGroupChatCardOnHome());
    // Put back because preloaded values outlive the container. The compact flag stays at true,
    // which is also what loads when nothing is saved.
    setPreloadedAppLayoutPreference(AppLayoutPreference::automatic);
    setPreloadedHidePeoplePanelOnHome(false);
    setPreloadedHideGroupChatCardOnHome(false);
}
