/*
 * Sends each note to the logging category and then to one process-wide hook, if one is set.
 */
#include "core/diagnostics/composer_send_debug_log.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcComposerSend, "quillo.composer.send")

namespace {

constexpr qint64 kErrorFromMs = 3000;

ComposerSendLogHook& hookSlot() {
    // Built on first use, so a caller does not depend on the order in which static objects are
    // initialized. An empty hook means no listener.
    static ComposerSendLogHook hook;
    return hook;
}

void emitNote(const QString& text, bool isError) {
    qCDebug(lcComposerSend).noquote() << "[ComposerSend]" << text;
    if (auto& hook = hookSlot()) hook(text, isError);
}

}  // namespace

void setComposerSendLogHook(ComposerSendLogHook hook) {
    hookSlot() = std::move(hook);
}

void logComposerSendSuspicious(const QString& text) {
    emitNote(text, true);
}

void logComposerSendIfSlow(qint64 elapsedMs, const QString& text, qint64 thresholdMs) {
    if (elapsedMs < thresholdMs) return;
    // With the default threshold, 1999 ms gives no note, 2500 ms a plain one and 3000 ms an error.
    emitNote(text, elapsedMs >= kErrorFromMs);
}
