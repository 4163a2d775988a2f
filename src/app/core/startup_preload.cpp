/*
 * Reads saved settings and seeds the matching preference holders, so that they start from the
 * stored values. Control runs straight down: synchronous loads first, then one awaited read of the
 * health cache that uses the local database's path, then the app language. Screen security is the
 * exception, as it is applied by a task that is not waited for.
 */
#include "core/startup_preload.h"

#include "core/app_identity.h"
#include "core/app_language.h"
#include "core/async.h"
#include "core/chat_prefs.h"
#include "core/journal_prefs.h"
#include "core/kelvix_health_cache.h"
#include "core/kitten_tracking_prefs.h"
#include "core/local_db.h"
#include "core/nivora_routine_prefs.h"
#include "core/screen_security_prefs.h"
#include "core/session.h"
#include "core/session_position.h"
#include "core/window_prefs.h"

QCoro::Task<void> runStartupPreloads(ProviderContainer* container) {
    preloadAppIdentityIndex(loadSavedIdentityIndex());
    preloadChatPreferences();

    const bool secure = loadSavedScreenSecurityEnabled();
    screenSecurityEnabledPreference().setPreloaded(secure);
    // Not awaited, so it may still be running with its reference to the container after this
    // coroutine has ended. The value applied is the one that seeded the preference, which keeps
    // the two in step.
    fireAndForget(applyScreenSecurity(*container, secure), QStringLiteral("applyScreenSecurity"));

    // Read for their owners, which keep them once they exist.
    loadSavedHideGroupChatCardOnHome();
    loadSavedHidePeoplePanelOnHome();
    loadSavedCompactIssuesOnHome();
    setPreloadedLastVisibleChatCount(loadSavedLastVisibleChatCount());

    morningRoutineEnabledPreference().setPreloaded(loadSavedMorningRoutineEnabled());
    showGeofencesOnMapPreference().setPreloaded(loadSavedShowGeofencesOnMap());
    showLabelZonesOnMapPreference().setPreloaded(loadSavedShowLabelZonesOnMap());
    journalShowPhoneQuickRefPreference().setPreloaded(loadSavedJournalShowPhoneQuickRef());
    journalShowAddressQuickRefPreference().setPreloaded(loadSavedJournalShowAddressQuickRef());
    journalTicketRemindersEnabledPreference().setPreloaded(
        loadSavedJournalTicketRemindersEnabled());
    kittenDangerPanelEnabledPreference().setPreloaded(loadSavedKittenDangerPanelEnabled());
    kittenInChatAlertEnabledPreference().setPreloaded(loadSavedKittenInChatAlertEnabled());
    setPreloadedOpenLastTabOnStart(loadSavedOpenLastTabOnStart());
    loadSavedAppLayoutPreference();
    setPreloadedKittenTrackingCache(loadKittenTrackingCache());

    LocalDbOptions options;
    options.path = container->read(localDbProvider).path();
    auto kelvix = preloadKelvixHealthStatusFromDisk(options);
    co_await kelvix;

    // Set only once the awaited read above has returned, so a caller that needs the saved language
    // must await the whole task.
    setPreloadedAppLanguage(loadSavedAppLanguage());
}
