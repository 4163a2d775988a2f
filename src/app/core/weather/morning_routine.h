#pragma once
// The assistant persona's once-a-day morning request. The persona service
// decides its conditions (the setting, the hour, the date, someone signed in
// and online, a bot user); until it is in, there is nothing to send.

#include "core/base/providers.h"

#include <QCoro/QCoroTask>

QCoro::Task<void> maybeTriggerMorningRoutine(ProviderContainer* container);
