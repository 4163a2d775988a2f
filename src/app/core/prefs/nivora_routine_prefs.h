#pragma once
// The assistant persona's morning routine switch (on when never saved). The
// loader is a synchronous read of the local preferences file; the preloaded
// value is where the routine's notifier starts from.

#include "core/base/bool_preference.h"

BoolPreference& morningRoutineEnabledPreference();  // "nivora_morning_routine_enabled"

bool loadSavedMorningRoutineEnabled();

// The switch as the contact page of the assistant shows and changes it.
class NivoraMorningRoutineNotifier : public BoolPreferenceNotifier {
public:
    NivoraMorningRoutineNotifier() : BoolPreferenceNotifier(morningRoutineEnabledPreference()) {}
    bool setEnabled(bool enabled) { return change(enabled); }
};
extern const Provider<NivoraMorningRoutineNotifier> nivoraMorningRoutineProvider;
