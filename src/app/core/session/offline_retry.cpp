/*
 * Keeps trying to bring the session and its socket back online, waiting longer after repeated
 * failures. Session, link and socket changes arrive through the handlers, which arm, replace or
 * stop a single timer; its timeout runs tick. A tick makes one attempt, updates the failure count
 * and arms the timer again. shouldRun is asked anew before arming and before attempting, so the
 * loop ends by itself once its conditions no longer hold.
 */
#include "core/session/offline_retry.h"

#include "core/base/async.h"
#include "core/base/owner_gone.h"
#include "core/net/socket_service.h"
#include "core/session/session.h"

#include <QTimer>

#include <algorithm>
#include <exception>

const Provider<AppInForegroundNotifier> appInForegroundProvider{
    [](ProviderContainer&) { return std::make_unique<AppInForegroundNotifier>(); }};

OfflineRetryLoop::OfflineRetryLoop(Inputs inputs, Clock& clock, QObject* parent)
    : QObject(parent), m_in(std::move(inputs)), m_clock(clock) {}

// A tick that is still waiting holds its own share of this flag, so it can find out that the loop
// is gone without touching the loop.
OfflineRetryLoop::~OfflineRetryLoop() {
    *m_alive = false;
}

void OfflineRetryLoop::startSoon() {
    // A zero delay runs the first sync from the event loop, after the caller has finished its
    // wiring. With this as context, it is dropped if the loop is destroyed first.
    QTimer::singleShot(0, this, [this] { sync(true); });
}

// The blocking conditions come first. After them, an offline session is enough to run even with
// the socket up, while an online session runs only as long as the socket is down.
bool OfflineRetryLoop::shouldRun() const {
    if (m_in.airplaneMode()) return false;
    if (m_in.link().isKnownDown()) return false;
    const auto flags = m_in.session->reconnectFlags();
    if (!flags.initialized || !flags.isLoggedIn) return false;
    if (flags.offline) return true;
    return !m_in.socketConnected();
}

int OfflineRetryLoop::retryInterval(int failures) {
    if (failures <= 0) return kBaseIntervalMs;
    // The factor doubles with each failure and stops at 8: one failure waits 2 base intervals, two
    // wait 4, and three or more wait 8.
    return kBaseIntervalMs * (1 << std::min(failures, 3));
}

bool OfflineRetryLoop::clientOffline() const {
    return m_in.session->reconnectFlags().offline || !m_in.socketConnected();
}

bool OfflineRetryLoop::cooldownActive() const {
    // Measured from the start of the last attempt, not its end; before the first attempt there is
    // no cooldown.
    return m_lastAttemptStart && m_clock.monotonicMs() - *m_lastAttemptStart < kCooldownMs;
}

// The timer may be the one whose timeout is running right now: stop it and
// let the event loop delete it.
void OfflineRetryLoop::dropTimer() {
    if (!m_timer) return;
    m_timer->stop();
    // release gives up ownership before the deferred deletion, so the timer is not deleted twice,
    // and m_timer is empty for the next one.
    m_timer.release()->deleteLater();
}

// Does not cancel an attempt that is already waiting. When that one resumes, its reschedule asks
// shouldRun again.
void OfflineRetryLoop::stop() {
    dropTimer();
    m_failures = 0;
}

void OfflineRetryLoop::reschedule() {
    // Dropping the old timer first keeps at most one pending, and the wait starts over in full.
    dropTimer();
    if (!shouldRun()) return;
    m_timer = m_clock.createTimer(this);
    connect(m_timer.get(), &AppTimer::timeout, this,
            [this] { fireAndForget(tick(false), QStringLiteral("offlineRetry.tick")); });
    m_timer->start(retryInterval(m_failures));
}

void OfflineRetryLoop::sync(bool immediate) {
    if (!shouldRun()) {
        stop();
        return;
    }
    // Armed before the immediate attempt: if tick returns at once because another attempt is busy,
    // a retry is still scheduled.
    reschedule();
    if (immediate) fireAndForget(tick(true), QStringLiteral("offlineRetry.tick"));
}

QCoro::Task<void> OfflineRetryLoop::tick(bool force) {
    if (m_busy) co_return;
    if (!shouldRun()) co_return;
    // Only timer ticks respect the cooldown; a forced one goes ahead. The skipped tick must arm
    // the timer again, or the loop would end here.
    if (!force && cooldownActive()) {
        reschedule();
        co_return;
    }
    // A local copy, because m_alive itself cannot be read once the loop has been destroyed during
    // the wait.
    const auto alive = m_alive;
    m_lastAttemptStart = m_clock.monotonicMs();
    m_busy = true;
    const bool wasOffline = clientOffline();
    std::exception_ptr failure;
    try {
        auto attempt = m_in.session->ensureRealtimeOnline();
        co_await attempt;
    } catch (...) {
        // Kept for later, so that the busy flag is cleared and the timer armed before the error
        // goes on to the caller. Rethrown here, it would leave m_busy set and block every later
        // attempt.
        failure = std::current_exception();
    }
    // Must stay ahead of the first member access after the wait.
    throwIfOwnerGone(alive);
    m_busy = false;
    // The socket handshakes asynchronously: an attempt whose socket is not yet
    // up counts as a failure and lengthens the interval.
    if (wasOffline && clientOffline())
        m_failures = std::min(m_failures + 1, kMaxFailures);
    else
        m_failures = 0;
    reschedule();
    if (failure) std::rethrow_exception(failure);
}

void OfflineRetryLoop::onSessionChanged(const ReconnectSession::Flags& previous,
                                        const ReconnectSession::Flags& next) {
    // Without a signed-in, initialised session there is nothing to reconnect, whatever the offline
    // flag says.
    if (!(next.initialized && next.isLoggedIn)) {
        stop();
        return;
    }
    if (previous.offline && !next.offline) {
        m_failures = 0;
        stop();
    } else if (!previous.offline && next.offline) {
        sync(true);
    }
}

void OfflineRetryLoop::onLinkChanged(const NetworkLinkState& previous,
                                     const NetworkLinkState& next) {
    // An unknown link neither starts nor stops the loop.
    if (!next.known) return;
    const bool hadLink = previous.hasLink;
    if (!hadLink && next.hasLink)
        sync(true);
    else if (hadLink && !next.hasLink)
        stop();
}

void OfflineRetryLoop::onSocketConnectedChanged(bool connected) {
    // If the session is still offline, shouldRun stays true and the loop goes on although the
    // socket is up.
    if (connected) {
        // Recovered: a later drop starts again from the short interval, not
        // from where this episode's backing off had got to.
        if (!shouldRun()) stop();
        return;
    }
    // A dropped socket gets no immediate attempt, only one after the current interval.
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
    auto loop = std::make_unique<OfflineRetryLoop>(
        OfflineRetryLoop::Inputs{&session, [&socket] { return socket.isConnected(); },
                                 [&airplane] { return airplane.state(); },
                                 [&link] { return link.state(); }},
        c.read(clockProvider).clock());
    // The listeners below use this plain pointer both as their context and as their target, so
    // they end with the loop they call.
    OfflineRetryLoop* raw = loop.get();
    session.listen(raw, [raw](const SessionState& prev, const SessionState& next) {
        raw->onSessionChanged({prev.initialized, prev.isLoggedIn, prev.offline},
                              {next.initialized, next.isLoggedIn, next.offline});
    });
    link.listen(raw, [raw](const NetworkLinkState& prev, const NetworkLinkState& next) {
        raw->onLinkChanged(prev, next);
    });
    QObject::connect(&socket, &SocketService::onConnectedChanged, raw,
                     [raw](bool connected) { raw->onSocketConnectedChanged(connected); });
    // Comes last, once all listeners are in place.
    raw->startSoon();
    return loop;
}};
