/*
 * Prints each line to the debug category, then passes it to one process-wide hook, which is
 * created on first use and skipped while empty.
 */
#include "core/session/session_connectivity_log.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSessionLog, "quillo.session")

namespace {
std::function<void(const QString&)>& hookSlot() {
    static std::function<void(const QString&)> hook;
    return hook;
}
}  // namespace

void logSessionConnectivity(const QString& line) {
    qCDebug(lcSessionLog).noquote() << "[Session]" << line;
    if (auto& hook = hookSlot()) hook(line);
}

void setSessionConnectivityLogHook(std::function<void(const QString&)> hook) {
    hookSlot() = std::move(hook);
}
