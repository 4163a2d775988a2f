/*
 * Runs coroutine tasks on their own and sends their failures to one log line and one process-wide
 * hook. A detached task sits in a wrapper that catches what it throws, and an OwnerGone ends it
 * silently. The time-limited wait races a task against a timer; both sides share a RaceState,
 * which stays alive until the last of them lets go.
 */
#include "core/base/async.h"

#include "core/base/clock.h"
#include "core/base/owner_gone.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QPointer>

#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcAsync, "quillo.async")

namespace {

UncaughtErrorHook& hookSlot() {
    static UncaughtErrorHook hook;
    return hook;
}

// Both parameters are taken by value because the coroutine frame can outlive the caller, whose
// context reference may be dead after the first suspension.
QCoro::Task<void> runDetached(QCoro::Task<void> task, QString context) {
    try {
        co_await std::move(task);
    } catch (const OwnerGone&) {
        // Its owner is gone; there is nobody left to tell.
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

namespace {

struct RaceState {
    bool done = false;
    bool abandoned = false;
    std::exception_ptr error;
    AsyncLatch latch;
};

QCoro::Task<void> runRacer(QCoro::Task<void> task, std::shared_ptr<RaceState> state,
                           QString context) {
    try {
        co_await std::move(task);
    } catch (...) {
        state->error = std::current_exception();
    }
    // Set before the latch fires, since firing can resume awaitWithin at once and it decides by
    // this flag.
    state->done = true;
    // Until the limit passes, an error stays in the state for awaitWithin to rethrow; once
    // abandoned is set nobody will read it there, so it is reported here.
    if (state->abandoned && state->error) {
        try {
            std::rethrow_exception(state->error);
        } catch (const std::exception& e) {
            reportUncaughtError(context, QString::fromUtf8(e.what()));
        } catch (...) {
            reportUncaughtError(context, QStringLiteral("unknown error"));
        }
    }
    state->latch.fire();
}

}  // namespace

QCoro::Task<bool> awaitWithin(Clock& clock, QCoro::Task<void> task, int limitMs, QString context) {
    auto state = std::make_shared<RaceState>();
    runRacer(std::move(task), state, context);
    // A task that finished without suspending has already fired the latch, and waiting for a
    // signal emitted earlier would never end.
    if (state->done) {
        if (state->error) std::rethrow_exception(state->error);
        co_return true;
    }
    std::unique_ptr<AppTimer> timer = clock.createTimer();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &AppTimer::timeout, &state->latch,
                     [state] { state->latch.fire(); });
    timer->start(limitMs);
    auto fired = qCoro(&state->latch, &AsyncLatch::fired);
    co_await fired;
    if (!state->done) {
        state->abandoned = true;
        co_return false;
    }
    if (state->error) std::rethrow_exception(state->error);
    co_return true;
}
