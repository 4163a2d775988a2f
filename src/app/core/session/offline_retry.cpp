#include "core/session/offline_retry.h"

#include "core/base/async.h"
#include "core/net/socket_service.h"
#include "core/session/session.h"

#include <QTimer>

#include <algorithm>
#include <exception>

const Provider<AppInForegroundNotifier> appInForegroundProvider{
    [](ProviderContainer&) { return std::make_unique<AppInForegroundNotifier>(); }};

OfflineRetryLoop::OfflineRetryLoop(Inputs inputs, Clock& clock, QObject* parent)
    : QObject(parent), in_(std::move(inputs)), clock_(clock) {}

void OfflineRetryLoop::startSoon() {
    QTimer::singleShot(0, this, [this] { sync(true); });
}

bool OfflineRetryLoop::shouldRun() const {
    if (in_.airplaneMode()) return false;
    if (in_.link().isKnownDown()) return false;
    const auto flags = in_.session->reconnectFlags();
    if (!flags.initialized || !flags.isLoggedIn) return false;
    if (!in_.inForeground()) return false;
    if (flags.offline) return true;
    return !in_.socketConnected();
}

int OfflineRetryLoop::retryInterval(int failures) {
    if (failures <= 0) return kBaseIntervalMs;
    return kBaseIntervalMs * (1 << std::min(failures, 3));
}

bool OfflineRetryLoop::clientOffline() const {
    return in_.session->reconnectFlags().offline || !in_.socketConnected();
}

bool OfflineRetryLoop::cooldownActive() const {
    return lastAttemptStart_ && clock_.monotonicMs() - *lastAttemptStart_ < kCooldownMs;
}

// The timer may be the one whose timeout is running right now: stop it and
// let the event loop delete it.
void OfflineRetryLoop::dropTimer() {
    if (!timer_) return;
    timer_->stop();
    timer_.release()->deleteLater();
}

void OfflineRetryLoop::stop() {
    dropTimer();
    failures_ = 0;
}

void OfflineRetryLoop::reschedule() {
    dropTimer();
    if (!shouldRun()) return;
    timer_ = clock_.createTimer(this);
    connect(timer_.get(), &AppTimer::timeout, this,
            [this] { fireAndForget(tick(false), QStringLiteral("offlineRetry.tick")); });
    timer_->start(retryInterval(failures_));
}

void OfflineRetryLoop::sync(bool immediate) {
    if (!shouldRun()) {
        stop();
        return;
    }
    reschedule();
    if (immediate) fireAndForget(tick(true), QStringLiteral("offlineRetry.tick"));
}

QCoro::Task<void> OfflineRetryLoop::tick(bool force) {
    if (busy_) co_return;
    if (!shouldRun()) co_return;
    if (!force && cooldownActive()) {
        reschedule();
        co_return;
    }
    lastAttemptStart_ = clock_.monotonicMs();
    busy_ = true;
    const bool wasOffline = clientOffline();
    std::exception_ptr failure;
    try {
        auto attempt = in_.session->ensureRealtimeOnline();
        co_await attempt;
    } catch (...) {
        failure = std::current_exception();
    }
    busy_ = false;
    // The socket handshakes asynchronously: an attempt whose socket is not yet
    // up counts as a failure and lengthens the interval.
    if (wasOffline && clientOffline())
        failures_ = std::min(failures_ + 1, kMaxFailures);
    else
        failures_ = 0;
    reschedule();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> OfflineRetryLoop::burstForegroundReconnect() {
    for (int delay : {kBurstFirstDelayMs, kBurstSecondDelayMs}) {
        auto waiting = sleepFor(clock_, delay);
        co_await waiting;
        if (!shouldRun()) co_return;
        auto ticking = tick(true);
        co_await ticking;
        if (in_.session->reconnectFlags().offline) continue;
        if (in_.socketConnected()) co_return;
    }
}

void OfflineRetryLoop::onSessionChanged(const ReconnectSession::Flags& previous,
                                        const ReconnectSession::Flags& next) {
    if (!(next.initialized && next.isLoggedIn)) {
        stop();
        return;
    }
    if (previous.offline && !next.offline) {
        failures_ = 0;
        stop();
    } else if (!previous.offline && next.offline) {
        sync(true);
    }
}

void OfflineRetryLoop::onForegroundChanged(bool previous, bool next) {
    if (previous || !next) return;
    in_.session->noteForegroundResumed();
    sync(true);
    fireAndForget(burstForegroundReconnect(), QStringLiteral("offlineRetry.burst"));
}

void OfflineRetryLoop::onLinkChanged(const NetworkLinkState& previous,
                                     const NetworkLinkState& next) {
    if (!next.known) return;
    const bool hadLink = previous.hasLink;
    if (!hadLink && next.hasLink)
        sync(true);
    else if (hadLink && !next.hasLink)
        stop();
}

void OfflineRetryLoop::onSocketConnectedChanged(bool connected) {
    if (connected) return;
    if (shouldRun())
        reschedule();
    else
        stop();
}

const Provider<OfflineRetryLoop> offlineRetryProvider{[](ProviderContainer& c) {
    auto& session = c.read(sessionProvider);
    auto& socket = c.read(socketProvider);
    auto& airplane = c.read(airplaneModeProvider);
    auto& link = c.read(networkLinkProvider);
    auto& foreground = c.read(appInForegroundProvider);
    auto loop = std::make_unique<OfflineRetryLoop>(
        OfflineRetryLoop::Inputs{&session, [&socket] { return socket.isConnected(); },
                                 [&airplane] { return airplane.state(); },
                                 [&link] { return link.state(); },
                                 [&foreground] { return foreground.state(); }},
        c.read(clockProvider).clock());
    OfflineRetryLoop* raw = loop.get();
    session.listen(raw, [raw](const SessionState& prev, const SessionState& next) {
        raw->onSessionChanged({prev.initialized, prev.isLoggedIn, prev.offline},
                              {next.initialized, next.isLoggedIn, next.offline});
    });
    foreground.listen(raw, [raw](bool prev, bool next) { raw->onForegroundChanged(prev, next); });
    link.listen(raw, [raw](const NetworkLinkState& prev, const NetworkLinkState& next) {
        raw->onLinkChanged(prev, next);
    });
    QObject::connect(&socket, &SocketService::onConnectedChanged, raw,
                     [raw](bool connected) { raw->onSocketConnectedChanged(connected); });
    raw->startSoon();
    return loop;
}};
