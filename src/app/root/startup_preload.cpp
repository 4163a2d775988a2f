#include "root/startup_preload.h"

#include "core/base/async.h"
#include "core/db/local_db.h"
#include "core/prefs/chat_prefs.h"
#include "core/prefs/journal_prefs.h"
#include "core/prefs/kelvix_health_cache.h"
#include "core/prefs/kitten_tracking_prefs.h"
#include "core/prefs/nivora_routine_prefs.h"
#include "core/prefs/screen_security_prefs.h"
#include "core/prefs/window_prefs.h"
#include "core/session/session.h"
#include "core/shell/app_identity.h"
#include "core/shell/app_language.h"
#include "core/shell/session_position.h"

QCoro::Task<void> runStartupPreloads(ProviderContainer* container) {
    preloadAppIdentityIndex(loadSavedIdentityIndex());
    preloadChatPreferences();

    const bool secure = loadSavedScreenSecurityEnabled();
    screenSecurityEnabledPreference().setPreloaded(secure);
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

    setPreloadedAppLanguage(loadSavedAppLanguage());
}
