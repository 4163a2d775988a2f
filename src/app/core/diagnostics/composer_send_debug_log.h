#pragma once
// Notes about slow or failed sends from the chat controller and the composer:
// printed as "[ComposerSend] <text>" and handed to the hook that the offline
// debug log sets while it runs.

#include <QString>

#include <functional>

using ComposerSendLogHook = std::function<void(const QString& text, bool isError)>;

void setComposerSendLogHook(ComposerSendLogHook hook);

// A send that went wrong or took a detour (an acknowledgement timeout, the
// HTTP fallback, a send queued in the outbox): always an error note.
void logComposerSendSuspicious(const QString& text);
// A note only when `elapsedMs` reaches `thresholdMs`; an error from 3000 ms on.
void logComposerSendIfSlow(qint64 elapsedMs, const QString& text, qint64 thresholdMs = 2000);
