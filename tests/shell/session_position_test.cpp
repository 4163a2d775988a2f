/*
 * Covers what is saved to reopen the app where it was left, together with layout insets and the
 * launching of external links. The session tests write through Prefs to a temporary file and read
 * back with the load functions, and the lifecycle hook calls whichever saver is registered at that
 * moment. The inset test compares computed paddings with fixed numbers. The link test swaps in its
 * own launcher and must take it out again at the end.
 */
#include "core/shell/session_position.h"
#include "await_task.h"
#include "core/base/prefs.h"
#include "core/shell/layout_insets.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
class SessionPositionTest : public ::testing::Test {
protected:
    void SetUp() override { Prefs::overridePath(dir.filePath("prefs.ini")); }
    void TearDown() override {
        Prefs::overridePath({});
        // The preloaded flag is global and one test sets it to true, so it is reset to keep that
        // value out of later tests.
        setPreloadedOpenLastTabOnStart(false);
    }
    QTemporaryDir dir;
};
}  // namespace

TEST_F(SessionPositionTest, FreshStoreReadsDefaults) {
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(loadSavedSessionPosition(), (SessionPosition{0, std::nullopt}));
    EXPECT_TRUE(loadSavedRouteStack().isEmpty());
    EXPECT_FALSE(loadSavedOpenLastTabOnStart());
}

TEST_F(SessionPositionTest, SaveTrimsTheConversationAndDropsEmptyValues) {
    struct Case {
        // The first two fields are what gets saved, the last two what must be read back.
        std::optional<QString> id;
        QStringList routes;
        std::optional<QString> storedId;
        QStringList storedRoutes;
    };
    const QList<Case> cases = {
        {QStringLiteral("  c42 "),
         {"/", "settings", "settings/privacy"},
         QStringLiteral("c42"),
         {"/", "settings", "settings/privacy"}},
        {QStringLiteral("   "), {}, std::nullopt, {}},
        {std::nullopt, {"/"}, std::nullopt, {"/"}},
        // Names with separators survive the round trip.
        {QStringLiteral("a,b"),
         {"we,ird", "q\"uote"},
         QStringLiteral("a,b"),
         {"we,ird", "q\"uote"}},
    };
    int tab = 0;
    for (const auto& c : cases) {
        // A previous save must not leak into this one.
        saveSessionPosition(QStringLiteral("old"), 9, {"/", "settings"});
        // The tab runs from 1 to 4, so it never equals the 9 saved just before or the default 0,
        // and a skipped write would show.
        saveSessionPosition(c.id, ++tab, c.routes);
        const SessionPosition pos = loadSavedSessionPosition();
        EXPECT_EQ(pos.homeTab, tab);
        EXPECT_EQ(pos.conversationId, c.storedId);
        EXPECT_EQ(loadSavedRouteStack(), c.storedRoutes);
        // An empty route list removes the key, including the one left by the previous save, rather
        // than storing an empty list.
        EXPECT_EQ(Prefs::instance().contains("last_route_stack"), !c.storedRoutes.isEmpty());
    }
}

TEST_F(SessionPositionTest, UnreadableRouteStackReadsEmpty) {
    Prefs::instance().setString("last_route_stack", "not json");
    EXPECT_TRUE(loadSavedRouteStack().isEmpty());
}

TEST_F(SessionPositionTest, OpenLastTabFollowsPreloadAndSetEnabled) {
    Prefs::instance().setBool("open_last_tab_on_start", true);
    // The order matters: the provider's first state comes from the preloaded flag, so the flag has
    // to be filled from the store before the provider is read.
    setPreloadedOpenLastTabOnStart(loadSavedOpenLastTabOnStart());
    ProviderContainer c;
    auto& n = c.read(openLastTabOnStartProvider);
    EXPECT_TRUE(n.state());
    // Starts as true so that the later check for false also proves that the listener ran.
    bool seen = true;
    n.listen(&n, [&](bool, bool next) {
        // The notifier changes before the store is written.
        seen = next;
        EXPECT_TRUE(loadSavedOpenLastTabOnStart());
    });
    n.setEnabled(false);
    EXPECT_FALSE(seen);
    EXPECT_FALSE(loadSavedOpenLastTabOnStart());
}

TEST_F(SessionPositionTest, LifecycleHookRunsTheRegisteredSaverWhenLeavingTheForeground) {
    ProviderContainer c;
    int saves = 0;
    // Without a saver nothing happens.
    saveSessionPositionOnLifecycle(c, Qt::ApplicationInactive);
    c.read(sessionPositionSaverProvider).registerSaver([&] { ++saves; });
    for (auto state : {Qt::ApplicationActive, Qt::ApplicationInactive, Qt::ApplicationHidden,
                       Qt::ApplicationSuspended, Qt::ApplicationActive})
        saveSessionPositionOnLifecycle(c, state);
    // Inactive, Hidden and Suspended each save once; the two Active states do not, which gives 3
    // of 5.
    EXPECT_EQ(saves, 3);
    // A failing saver never escapes the hook.
    c.read(sessionPositionSaverProvider).registerSaver([] { throw std::runtime_error("x"); });
    EXPECT_NO_THROW(saveSessionPositionOnLifecycle(c, Qt::ApplicationHidden));
    c.read(sessionPositionSaverProvider).clear();
    saveSessionPositionOnLifecycle(c, Qt::ApplicationHidden);
    // Still 3: the throwing saver had replaced the counting one, and after clear() no saver is
    // left to call.
    EXPECT_EQ(saves, 3);
    EXPECT_FALSE(incomingShareBlocksSessionRestore());
}

TEST(LayoutInsetsTest, OverlayInsetFollowsClampedTextScale) {
    using namespace LayoutInsetsValues;
    // The values fit 24 + 42 × scale, with the scale held between 1.0 and 1.35. So 0.8 counts as
    // 1.0 and gives 66, 1.2 gives 74.4, and 2.0 counts as 1.35 and gives 80.7.
    const struct {
        double scale, overlay;
    } cases[] = {{0.8, 66.0}, {1.0, 66.0}, {1.2, 74.4}, {2.0, 80.7}};
    for (const auto& c : cases) EXPECT_NEAR(homeBottomNavOverlayInset(c.scale), c.overlay, 1e-9);
    EXPECT_FALSE(usesCompactLayoutInsets());
    EXPECT_EQ(mobileBottomChromeInset(17), 17);
    EXPECT_EQ(homeBottomNavScrollPadding(), 42);
    EXPECT_EQ(homeTabBottomScrollPadding(), 67);
    EXPECT_NEAR(mediaBankBottomScrollPadding(1.0), 130, 1e-9);
    EXPECT_EQ(mediaBankAddFabMargin(1.0), QMarginsF(0, 0, 14, 76));
    EXPECT_EQ(journalAddFabMargin(1.0, false), QMarginsF(0, 0, 14, 96));
    // QMarginsF takes left, top, right and bottom. Passing true raises the bottom margin by 54,
    // from 96 to 150.
    EXPECT_EQ(journalAddFabMargin(1.0, true), QMarginsF(0, 0, 14, 150));
    EXPECT_EQ(journalBottomScrollPadding(1.0, false), 150);
    EXPECT_EQ(journalSectionNavBottomPadding(1.0, true), 86);
    EXPECT_EQ(journalSectionNavBottomPadding(2.0, false), 4);
}

TEST(LayoutInsetsTest, LaunchUrlTriesBothModesAndNeverThrows) {
    QList<UrlLaunchMode> tried;
    setUrlLauncher([&](const QUrl&, UrlLaunchMode mode) -> bool {
        tried << mode;
        // A throw counts as a failed attempt, so the platform default is tried next. That returns
        // false, and so does the whole launch.
        if (mode == UrlLaunchMode::externalApplication) throw std::runtime_error("no browser");
        return false;
    });
    EXPECT_FALSE(awaitTask(launchExternalUrl(QUrl("https://example.org"))));
    EXPECT_EQ(tried, (QList<UrlLaunchMode>{UrlLaunchMode::externalApplication,
                                           UrlLaunchMode::platformDefault}));
    tried.clear();
    setUrlLauncher([&](const QUrl&, UrlLaunchMode mode) {
        tried << mode;
        return true;
    });
    EXPECT_TRUE(awaitTask(launchExternalUrl(QUrl("https://example.org"))));
    // Success in the first mode ends the launch, so the second is not tried.
    EXPECT_EQ(tried.size(), 1);
    // The launcher is global and its lambda refers to the local list tried, so it must not stay
    // installed after this test returns.
    setUrlLauncher({});
}
