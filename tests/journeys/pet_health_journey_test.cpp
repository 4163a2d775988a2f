// What the running client does with the cats' health records before their
// screens exist: the status stored by an earlier run is back at the next
// start, and signing out from the settings empties the pet-health cache.

#include "await_task.h"
#include "journey.h"

#include "core/db/local_db.h"
#include "core/pet_health/kelvix_health_cache.h"
#include "core/session/session.h"

#include <QJsonArray>

namespace {

class PetHealthJourney : public Journey {};

}  // namespace

TEST_F(PetHealthJourney, TheStoredStatusIsBackAtTheNextStartAndSigningOutEmptiesTheCache) {
    startApp();
    signIn(QString::fromLatin1(demo::kAdminEmail));
    quitApp();

    // What an earlier run stored: the status and a kitten list.
    {
        LocalDb earlier;
        KelvixHealthCache cache(&earlier);
        awaitTask(cache.writeStatus(KelvixStatus{true, true}));
        awaitTask(cache.writeKittensList({JsonNode::fromQJson(QJsonObject{{"id", "k-mici"}})}));
    }
    setKelvixHealthStatusMemo(std::nullopt);

    restartApp();
    ASSERT_TRUE(waitShown(QStringLiteral("homeScreen")));
    EXPECT_EQ(kelvixHealthStatusMemo(), (KelvixStatus{true, true}))
        << "the start-up did not read the stored status";
    KelvixHealthCache& cache = container().read(kelvixHealthCacheProvider);
    ASSERT_TRUE(awaitTask(cache.readKittensList()));

    click(QStringLiteral("railSettings"));
    ASSERT_TRUE(
        scrollIntoView(QStringLiteral("settingsList"), QStringLiteral("settingsSignOutRow")));
    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsSignOutRow")));
    ASSERT_TRUE(waitShown(QStringLiteral("choiceDialogTitle")));
    click(QStringLiteral("choice_signOut"));
    ASSERT_TRUE(waitShown(QStringLiteral("emailField"))) << "the sign-in screen did not show";
    awaitTask(container().read(sessionProvider).whenLoggedOutCleanupDone());

    EXPECT_EQ(kelvixHealthStatusMemo(), std::nullopt);
    EXPECT_EQ(awaitTask(cache.readStatus()), std::nullopt);
    EXPECT_EQ(awaitTask(cache.readKittensList()), std::nullopt);
}
