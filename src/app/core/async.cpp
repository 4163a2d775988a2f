#include "core/async.h"

#include <QLoggingCategory>

#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcAsync, "quillo.async")

namespace {

UncaughtErrorHook& hookSlot() {
    static UncaughtErrorHook hook;
    return hook;
}

QCoro::Task<void> runDetached(QCoro::Task<void> task, QString context) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        reportUncaughtError(context, QString::fromUtf8(e.what()));
    } catch (...) {
        reportUncaughtError(context, QStringLiteral("unknown error"));
    }
}

}  // namespace

UncaughtErrorHook setUncaughtErrorHook(UncaughtErrorHook hook) {
    return std::exchange(hookSlot(), std::move(hook));
}

void reportUncaughtError(const QString& context, const QString& error) {
    qCWarning(lcAsync).noquote() << context << "failed:" << error;
    if (auto& hook = hookSlot()) {
        try {
            hook(context, error);
        } catch (...) {
            // The reporter itself must never take the process down.
        }
    }
}

void fireAndForget(QCoro::Task<void> task, const QString& context) {
    // The wrapper is eager: it runs to its first suspension now and finishes
    // on its own; dropping the handle does not cancel it.
    runDetached(std::move(task), context);
}
