#pragma once
// The saved settings read after the first frame, in a fixed order; each value
// becomes the start of its setting's notifier. Identity and language are read
// earlier still, before the first frame (see AppRoot).
//
// Every step runs on its own: a step that throws is logged and recorded as an
// uncaught error, its setting keeps its default, and the next step goes on.

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

class ProviderContainer;

QCoro::Task<void> runStartupPreloads(ProviderContainer* container);

// The names of the steps, in the order they run.
QStringList startupPreloadSteps();

// Test hook: the step of this name throws instead of loading (empty: none).
void setFailingStartupPreloadStep(const QString& name);
