#pragma once
// The one place where a coroutine may be started without being awaited.
// Whatever it throws is caught here, logged and handed to the uncaught-error
// hook (the device issue log once the app has started): an exception never
// leaves a detached task.

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

using UncaughtErrorHook = std::function<void(const QString& context, const QString& error)>;

// Replaces the hook; returns the previous one. Passing an empty function
// leaves only the log line.
UncaughtErrorHook setUncaughtErrorHook(UncaughtErrorHook hook);

// Reports an error caught at a boundary (slot, timer, QML command).
void reportUncaughtError(const QString& context, const QString& error);

void fireAndForget(QCoro::Task<void> task, const QString& context);
