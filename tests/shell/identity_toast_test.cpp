/*
 * Checks that a stored identity index is repaired on load and that a toast replaces its
 * predecessor and expires by timer. The identity tests work on the static Prefs store, which the
 * fixture points at a temporary file before the test body runs. The toast tests build their own
 * AppToast and use no store.
 */
#include "core/base/prefs.h"
#include "core/shell/app_identity.h"
#include "core/shell/toasts.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
class IdentityTest : public ::testing::Test {
protected:
    void SetUp() override { Prefs::overridePath(dir.filePath("prefs.ini")); }
    // Prefs outlives the fixture, and dir deletes its directory when the fixture is destroyed,
    // after TearDown. The path is therefore changed here first.
    void TearDown() override { Prefs::overridePath({}); }
    QTemporaryDir dir;
};
}  // namespace

TEST_F(IdentityTest, SavedIndexIsNormalisedAndWrittenBack) {
    auto& p = Prefs::instance();
    EXPECT_EQ(loadSavedIdentityIndex(), 0);
    EXPECT_EQ(p.integer("app_identity_index"), 0);
    // Too large an index is clamped and does not fall back to 0: 7 becomes 1. Text that is no
    // number gives 0 further down.
    p.setInteger("app_identity_index", 7);
    EXPECT_EQ(loadSavedIdentityIndex(), 1);
    EXPECT_EQ(p.integer("app_identity_index"), 1);
    p.setString("app_identity_index", "garbage");
    EXPECT_EQ(loadSavedIdentityIndex(), 0);
    EXPECT_EQ(p.integer("app_identity_index"), 0);
}

TEST_F(IdentityTest, PreloadClampsAndSelectPersists) {
    preloadAppIdentityIndex(5);
    EXPECT_EQ(preloadedAppIdentityIndex(), 1);
    preloadAppIdentityIndex(-2);
    EXPECT_EQ(preloadedAppIdentityIndex(), 0);
    ProviderContainer c;
    auto& n = c.read(appIdentityProvider);
    EXPECT_EQ(n.state().label, "Quillo");
    n.select(appIdentityOptions().at(1));
    EXPECT_EQ(n.state().index, 1);
    EXPECT_EQ(loadSavedIdentityIndex(), 1);
}

TEST(AppToastTest, NewToastReplacesTheCurrentOneAtOnce) {
    AppToast toast;
    toast.show("first");
    const int firstSerial = toast.serial();
    toast.error("second", true);
    EXPECT_TRUE(toast.isVisible());
    EXPECT_FALSE(toast.isLeaving());
    EXPECT_EQ(toast.text(), "second");
    EXPECT_EQ(toast.kind(), AppToast::Error);
    EXPECT_TRUE(toast.preferTop());
    EXPECT_NE(toast.serial(), firstSerial);
}

TEST(AppToastTest, LeavesAfterItsTimelineAndHideIsImmediate) {
    AppToast toast;
    EXPECT_EQ(toast.displayTimer().interval(), 2800);
    EXPECT_EQ(toast.exitTimer().interval(), 450);
    toast.hide();  // nothing shown: nothing happens
    EXPECT_FALSE(toast.isVisible());

    toast.success("Saved");
    QSignalSpy changed(&toast, &AppToast::currentChanged);
    // Run the timeline without waiting 3.25 s of real time.
    toast.displayTimer().setInterval(5);
    // Only the display timer is started by hand. The exit timer is left to the toast, so the
    // handover between the two phases is tested too.
    toast.exitTimer().setInterval(5);
    toast.displayTimer().start();
    ASSERT_TRUE(changed.wait(1000));
    EXPECT_FALSE(toast.isVisible());

    toast.info("Tap me");
    toast.hide();
    EXPECT_FALSE(toast.isVisible());
    EXPECT_FALSE(toast.displayTimer().isActive());
}
