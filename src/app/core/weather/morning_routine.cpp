#include "core/weather/morning_routine.h"

QCoro::Task<void> maybeTriggerMorningRoutine(ProviderContainer*) {
    co_return;
}
