#pragma once
// The saved settings read after the first frame, in a fixed order; each value
// becomes the start of its setting's notifier. Identity and language are read
// earlier still, before the first frame (see AppRoot).

#include <QCoro/QCoroTask>

class ProviderContainer;

QCoro::Task<void> runStartupPreloads(ProviderContainer* container);
