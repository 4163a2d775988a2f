/*
 * Ties the morning routine switch to its storage key with a default of true, one shared object
 * serving both the loader and the notifier.
 */
#include "core/prefs/nivora_routine_prefs.h"

BoolPreference& morningRoutineEnabledPreference() {
    static BoolPreference preference(QStringLiteral("nivora_morning_routine_enabled"), true);
    return preference;
}

bool loadSavedMorningRoutineEnabled() {
    return morningRoutineEnabledPreference().load();
}

const Provider<NivoraMorningRoutineNotifier> nivoraMorningRoutineProvider{
    [](ProviderContainer&) { return std::make_unique<NivoraMorningRoutineNotifier>(); }};
