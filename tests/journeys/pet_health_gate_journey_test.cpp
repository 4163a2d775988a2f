// The home's pet-health slot follows the feature gate in the running client:
// it opens when the server lets the signed-in user see the health records,
// stays shut after the feature is switched off, and shows nothing of one
// account to the next one signed in on the same computer.
//
// The journey reads whether the home placed the slot from the window's item
// tree: the card in it takes no room until the weight changes arrive.

#include "await_task.h"
#include "journey.h"

#include "core/location/kitten_tracking_notifier.h"
#include "core/pet_health/kelvix_prefs.h"
#include "core/session/session.h"

#include <QQuickItem>

namespace {

class PetHealthGateJourney : public Journey {
protected:
    // Whether the home has placed the health slot (its loader is active).
    bool healthSlotOpen() const {
        QQuickItem* root = window()->rootObject();
        const auto loaders = root->findChildren<QQuickItem*>(QStringLiteral("homeHealthSlot"));
        for (QQuickItem* slot : loaders)
            if (slot->property("active").toBool()) return true;
        return false;
    }
    bool homeShowsSlot() const {
        return !window()
                    ->rootObject()
                    ->findChildren<QQuickItem*>(QStringLiteral("homeHealthSlot"))
                    .isEmpty();
    }
    // Waits until the status of this sign-in has been decided: asked of the
    // server (since the last clear-requests) and answered, or, for a user
    // without tracking access, the tracking load ended.
    bool statusSettled(bool asked) {
        return waitFor([&] {
            const auto& s = container().read(kelvixStatusProvider).state();
            if (s.isLoading()) return false;
            if (!asked) {
                const auto& t = container().read(kittenTrackingProvider).state();
                return t.loaded && !t.refreshing;
            }
            for (const auto& r : server().requests())
                if (r.toObject().value("path").toString() == "/api/kelvix/status") return true;
            return false;
        });
    }
    void signOutFromSettings() {
        click(QStringLiteral("railSettings"));
        ASSERT_TRUE(
            scrollIntoView(QStringLiteral("settingsList"), QStringLiteral("settingsSignOutRow")));
        ASSERT_TRUE(
            scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsSignOutRow")));
        ASSERT_TRUE(waitShown(QStringLiteral("choiceDialogTitle")));
        click(QStringLiteral("choice_signOut"));
        ASSERT_TRUE(waitShown(QStringLiteral("emailField")));
        awaitTask(container().read(sessionProvider).whenLoggedOutCleanupDone());
    }
};

}  // namespace

TEST_F(PetHealthGateJourney, TheHomeHealthSlotFollowsTheServerAndTheAccount) {
    startApp();
    signIn(QString::fromLatin1(demo::kAdminEmail));
    ASSERT_TRUE(waitShown(QStringLiteral("homeScreen")));
    ASSERT_TRUE(waitFor([&] { return homeShowsSlot() && healthSlotOpen(); }))
        << "the health slot did not open for Anna";
    screenshot(QStringLiteral("pet_health_slot_open"));

    // Switched off on the server: the next sign-in asks again and the slot stays shut.
    ASSERT_TRUE(server().control("kelvix", {{"enabled", false}}).value("ok").toBool());
    signOutFromSettings();
    EXPECT_FALSE(healthSlotOpen());
    server().control("clear-requests");
    signIn(QString::fromLatin1(demo::kAdminEmail));
    ASSERT_TRUE(waitShown(QStringLiteral("homeScreen")));
    ASSERT_TRUE(statusSettled(true));
    EXPECT_FALSE(healthSlotOpen());

    // Back on: open again for Anna.
    ASSERT_TRUE(server().control("kelvix", {{"enabled", true}}).value("ok").toBool());
    signOutFromSettings();
    signIn(QString::fromLatin1(demo::kAdminEmail));
    ASSERT_TRUE(waitFor([&] { return healthSlotOpen(); }));

    // Csilla, who may not see the cats, signs in on the same computer.
    signOutFromSettings();
    signIn(QString::fromLatin1(demo::kCsillaEmail));
    ASSERT_TRUE(waitShown(QStringLiteral("homeScreen")));
    ASSERT_TRUE(statusSettled(false));
    EXPECT_FALSE(healthSlotOpen());
    EXPECT_FALSE(container().read(kelvixStatusProvider).memo());
    screenshot(QStringLiteral("pet_health_slot_other_account"));
}
