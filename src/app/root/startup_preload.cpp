/*
 * Copies saved settings into their in-memory preferences by walking a table of named steps, then
 * awaiting the health cache, then loading the language. The synchronous steps run to their end in
 * one pass before the coroutine can suspend. One process-wide step name, kept in failingStep(), is
 * checked at the start of each step and can force it to throw. The same table supplies the step
 * names, so listing and running follow one order.
 */
#include "root/startup_preload.h"

#include "core/base/async.h"
#include "core/db/local_db.h"
#include "core/pet_health/kelvix_health_cache.h"
#include "core/prefs/chat_prefs.h"
#include "core/prefs/journal_prefs.h"
#include "core/prefs/kitten_tracking_prefs.h"
#include "core/prefs/nivora_routine_prefs.h"
#include "core/prefs/screen_security_prefs.h"
#include "core/prefs/window_prefs.h"
#include "core/session/session.h"
#include "core/shell/app_identity.h"
#include "core/shell/app_language.h"
#include "core/shell/session_position.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// A function-local static is built on first use, so the setter and the checks share one name
// whatever the order of static initialisation.
QString& failingStep() {
    static QString name;
    return name;
}

// The name is a borrowed pointer, so it must be a string literal or live as long as the step.
struct PreloadStep {
    const char* name;
    std::function<void()> run;
};

// The synchronous steps; the health cache (a database read) and the language
// follow them.
std::vector<PreloadStep> synchronousSteps(ProviderContainer* container) {
    // The table is rebuilt on each call. Building it only stores the container pointer and
    // dereferences nothing, which is why a null container is enough when just the names are
    // wanted.
    return {
        {"identity", [] { preloadAppIdentityIndex(loadSavedIdentityIndex()); }},
        {"chat", [] { preloadChatPreferences(); }},
        {"screenSecurity",
         [container] {
             // Read once, so the preference and the applied state start from the same value.
             const bool secure = loadSavedScreenSecurityEnabled();
             screenSecurityEnabledPreference().setPreloaded(secure);
             // The step does not await this task, so later steps do not depend on its result.
             fireAndForget(applyScreenSecurity(*container, secure),
                           QStringLiteral("applyScreenSecurity"));
         }},
        {"homeFlags",
         [] {
             // These loads share one step: if the second throws, the first value stays set and the
             // last two settings are not loaded.
             setPreloadedHideGroupChatCardOnHome(loadSavedHideGroupChatCardOnHome());
             setPreloadedHidePeoplePanelOnHome(loadSavedHidePeoplePanelOnHome());
             setPreloadedCompactIssuesOnHome(loadSavedCompactIssuesOnHome());
             setPreloadedLastVisibleChatCount(loadSavedLastVisibleChatCount());
         }},
        {"morningRoutine",
         [] { morningRoutineEnabledPreference().setPreloaded(loadSavedMorningRoutineEnabled()); }},
        {"map",
         [] {
             showGeofencesOnMapPreference().setPreloaded(loadSavedShowGeofencesOnMap());
             showLabelZonesOnMapPreference().setPreloaded(loadSavedShowLabelZonesOnMap());
         }},
        {"journal",
         [] {
             journalShowPhoneQuickRefPreference().setPreloaded(loadSavedJournalShowPhoneQuickRef());
             journalShowAddressQuickRefPreference().setPreloaded(
                 loadSavedJournalShowAddressQuickRef());
             journalTicketRemindersEnabledPreference().setPreloaded(
                 loadSavedJournalTicketRemindersEnabled());
         }},
        {"kitten",
         [] {
             kittenDangerPanelEnabledPreference().setPreloaded(loadSavedKittenDangerPanelEnabled());
             kittenInChatAlertEnabledPreference().setPreloaded(loadSavedKittenInChatAlertEnabled());
             // The map step sets these two preferences as well. This step runs later, so the
             // values read here are the ones that stand.
             showGeofencesOnMapPreference().setPreloaded(loadSavedShowGeofencesOnMap());
             showLabelZonesOnMapPreference().setPreloaded(loadSavedShowLabelZonesOnMap());
         }},
        {"openLastTab", [] { setPreloadedOpenLastTabOnStart(loadSavedOpenLastTabOnStart()); }},
        {"layout", [] { setPreloadedAppLayoutPreference(loadSavedAppLayoutPreference()); }},
        {"kittenTracking", [] { setPreloadedKittenTrackingCache(loadKittenTrackingCache()); }},
    };
}

// Called inside the step's try block and before its load, so a forced failure takes the same path
// as a real one and leaves the setting untouched.
void throwIfFailing(const char* name) {
    if (failingStep() == QLatin1String(name))
        throw std::runtime_error(std::string("preload step ") + name + " made to fail");
}

// Logged and handed to the device issue log by the uncaught-error hook.
void reportFailure(const char* name, const QString& error) {
    reportUncaughtError(QStringLiteral("preload %1").arg(QLatin1String(name)), error);
}

}  // namespace

// The last two names are added by hand because those steps are not in the table. They must match
// the names and order used in runStartupPreloads.
QStringList startupPreloadSteps() {
    QStringList names;
    for (const auto& step : synchronousSteps(nullptr)) names << QLatin1String(step.name);
    names << QStringLiteral("kelvixHealth") << QStringLiteral("language");
    return names;
}

// The name stays in force until the next call replaces it.
void setFailingStartupPreloadStep(const QString& name) {
    failingStep() = name;
}

// The container must not be null, since the screen security step and the database path both
// dereference it. The handlers catch std::exception, so a step has to throw a type derived from it
// for the next one to go on.
QCoro::Task<void> runStartupPreloads(ProviderContainer* container) {
    for (const auto& step : synchronousSteps(container)) {
        try {
            throwIfFailing(step.name);
            step.run();
        } catch (const std::exception& e) {
            reportFailure(step.name, QString::fromUtf8(e.what()));
        }
    }

    // Creating the task and awaiting it can fail separately. If creation throws, the optional
    // stays empty and the await is skipped, so the failure is reported once.
    std::optional<QCoro::Task<void>> kelvix;
    try {
        throwIfFailing("kelvixHealth");
        LocalDbOptions options;
        options.path = container->read(localDbProvider).path();
        kelvix.emplace(preloadKelvixHealthStatusFromDisk(options));
    } catch (const std::exception& e) {
        reportFailure("kelvixHealth", QString::fromUtf8(e.what()));
    }
    if (kelvix) {
        try {
            // An exception kept in the task is rethrown here. The language step starts only after
            // this await has ended.
            co_await std::move(*kelvix);
        } catch (const std::exception& e) {
            reportFailure("kelvixHealth", QString::fromUtf8(e.what()));
        }
    }

    try {
        throwIfFailing("language");
        setPreloadedAppLanguage(loadSavedAppLanguage());
    } catch (const std::exception& e) {
        reportFailure("language", QString::fromUtf8(e.what()));
    }
}
