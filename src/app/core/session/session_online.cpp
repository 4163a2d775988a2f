// The session's online and degraded decisions.

#include "core/base/async.h"
#include "core/db/local_db.h"
#include "core/net/api_client.h"
#include "core/net/network_link.h"
#include "core/net/socket_service.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "core/session/session_connectivity_log.h"
#include "core/session/timezone_sync.h"
#include "models/json/json_text.h"
#include "models/record_parse_error.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcSession)

ReconnectSession::Flags SessionNotifier::reconnectFlags() const {
    return {state().initialized, state().isLoggedIn, state().offline};
}

// Degraded mode counts as a pause too, so this stays true with a working link until the session is
// back online.
bool SessionNotifier::isNetworkPaused() const {
    if (m_container.read(airplaneModeProvider).state()) return true;
    if (m_container.read(networkLinkProvider).state().isKnownDown()) return true;
    return state().offline;
}

// Uses monotonic time, so a changed wall clock cannot stretch or cut the grace. Before the first
// resume it is false. With a resume at 10000 ms, 17999 is still inside and 18000 is not.
bool SessionNotifier::inResumeGrace() const {
    return m_lastResumeMs && m_clock.monotonicMs() - *m_lastResumeMs < kResumeGraceMs;
}

void SessionNotifier::noteForegroundResumed() {
    m_lastResumeMs = m_clock.monotonicMs();
}

// Matches substrings regardless of case, so "Invalid token" counts; empty text gives false.
bool SessionNotifier::looksLikeAuthError(const QString& text) {
    const QString lower = text.toLower();
    for (const char* word : {"token", "session", "unauthorized", "invalid", "missing"})
        if (lower.contains(QLatin1String(word))) return true;
    return false;
}

void SessionNotifier::resetTransientNetworkHits() {
    m_transientCount = 0;
    m_firstTransientMs.reset();
}

// The hits are cleared with the state, so a failure from before the return cannot combine with a
// later one to degrade the session again.
void SessionNotifier::goOnlineState() {
    setState(state().copyWith(std::nullopt, false));
    resetTransientNetworkHits();
}

// Failures are ignored when they say nothing new: signed out, already degraded, just resumed or in
// airplane mode. A link known to be down degrades on the first failure, without waiting for a
// second.
void SessionNotifier::noteTransientNetworkFailure() {
    if (!state().me || state().offline || inResumeGrace()) return;
    if (m_container.read(airplaneModeProvider).state()) return;
    if (m_container.read(networkLinkProvider).state().isKnownDown()) {
        markDegraded(QStringLiteral("no network link"));
        return;
    }
    const qint64 now = m_clock.monotonicMs();
    // The window is measured from its first failure. After one at 0 ms, another at 12000 still
    // counts and degrades, while one at 12001 opens a new window with a count of 1.
    if (!m_firstTransientMs || now - *m_firstTransientMs > kTransientWindowMs) {
        m_firstTransientMs = now;
        m_transientCount = 1;
        return;
    }
    ++m_transientCount;
    if (m_transientCount > 1)
        markDegraded(QStringLiteral("transient network x%1").arg(m_transientCount));
}

// The grace is checked here as well, because the socket's refresh path calls this directly. A call
// that returns early leaves the hits as they are.
void SessionNotifier::markDegraded(const QString& reason) {
    if (!state().me || state().offline) return;
    if (inResumeGrace()) return;
    setState(state().copyWith(std::nullopt, true));
    logSessionConnectivity(QStringLiteral("degraded: ") + reason);
    resetTransientNetworkHits();
}

// Only a socket that comes up changes the state; losing it does not degrade the session by itself.
void SessionNotifier::onSocketConnectedChanged(bool connected) {
    if (connected && state().me && state().offline) goOnlineState();
}

// The key upload starts at once, the rest on a later turn of the event loop, when the caller has
// moved on. With this object as the timer's context, the callback is dropped if the notifier is
// destroyed first.
void SessionNotifier::scheduleOnlineWork() {
    uploadE2eKeysInBackground();
    ApiClient* client = &api();
    QTimer::singleShot(0, this, [this, client] {
        if (m_hooks.flushOutbox)
            fireAndForget(m_hooks.flushOutbox(), QStringLiteral("Outbox flush"));
        fireAndForget(syncUserTimezone(client), QStringLiteral("syncUserTimezone"));
    });
}

// Tests the session by asking the server for the profile, in at most four attempts, and publishes
// the online state itself on success. True can also mean that the notifier was destroyed during
// the last steps, so a caller must check its own alive flag before it uses the result or any
// member.
QCoro::Task<bool> SessionNotifier::tryGoOnline() {
    // A copy of the shared pointer, so the flag can still be read when the notifier is destroyed
    // during a wait.
    auto alive = m_alive;
    // An answer that arrives after a sign-in or sign-out is the old account's.
    const quint64 generation = m_generation;
    ApiClient& client = api();
    // With only a refresh token, an access token is fetched first. This refresh is not retried:
    // anything but success ends the whole call.
    if (!client.hasAccessToken() && client.refreshToken()) {
        auto refreshing = client.tryRefresh();
        const RefreshOutcome outcome = co_await refreshing;
        if (!*alive || superseded(generation)) co_return false;
        if (outcome != RefreshOutcome::success) {
            logSessionConnectivity(QStringLiteral("tryGoOnline: refresh %1 (no access token)")
                                       .arg(refreshOutcomeText(outcome)));
            co_return false;
        }
    }
    for (int attempt = 0; attempt < 4; ++attempt) {
        // The error is carried out of the handler because C++ forbids co_await inside a catch
        // block, and both the refresh and the back-off below have to wait.
        std::optional<ApiError> failure;
        try {
            auto getting = client.get(QStringLiteral("/api/auth/me"));
            const ApiResponse response = co_await getting;
            if (!*alive || superseded(generation)) co_return false;
            const JsonNode body = response.json();
            const JsonNode* userNode = body.find(u"user");
            if (!userNode || !userNode->isObject())
                throw RecordParseError("user", "missing or not an object");
            const AppUser user = AppUser::fromJson(*userNode);
            const QString meJson = QString::fromUtf8(toJsonText(*userNode));
            // The database is handed over before the profile is stored and the state is published,
            // so listeners do not see the user online before that step has run. Each wait can let
            // a sign-in or sign-out through, hence the repeated checks.
            auto claiming = claimDatabaseFor(user.id, true, generation);
            const Claim claim = co_await claiming;
            if (!*alive) co_return true;
            if (claim == Claim::superseded) co_return false;
            auto writingMe = writeSecret(SecureKeys::me, meJson);
            co_await writingMe;
            if (!*alive) co_return true;
            if (superseded(generation)) co_return false;
            // The state is set before the socket connects, because onSocketConnectedChanged and
            // handleSocketConnectError ignore events while no user is set.
            setState(SessionState{true, user, true, false});
            if (const auto access = client.accessToken()) socket().connect(*access);
            logSessionConnectivity(QStringLiteral("tryGoOnline: online"));
            resetTransientNetworkHits();
            scheduleOnlineWork();
            co_return true;
        } catch (const ApiError& e) {
            failure = e;
        }
        if (!*alive || superseded(generation)) co_return false;
        const std::optional<int> status = failure->statusCode;
        logSessionConnectivity(
            QStringLiteral("tryGoOnline: /me failed status=%1 type=%2 attempt=%3")
                .arg(status ? QString::number(*status) : QStringLiteral("null"),
                     apiErrorKindName(failure->kind))
                .arg(attempt));
        // A refused access token is renewed and the request repeated at once, without a pause. The
        // repeat uses up one of the four attempts, so a server that keeps answering 401 cannot
        // hold the loop forever.
        if (status == 401 && client.refreshToken()) {
            auto refreshing = client.tryRefresh();
            const RefreshOutcome outcome = co_await refreshing;
            if (!*alive || superseded(generation)) co_return false;
            if (outcome == RefreshOutcome::success) continue;
            logSessionConnectivity(QStringLiteral("tryGoOnline: refresh after 401 → %1")
                                       .arg(refreshOutcomeText(outcome)));
            co_return false;
        }
        // Gateway errors wait 600, 1200 and 2400 ms after attempts 0, 1 and 2; the fourth failure
        // returns false without a wait.
        if ((status == 502 || status == 503 || status == 504) && attempt < 3) {
            auto waiting = sleepFor(m_clock, 600 * (1 << attempt));
            co_await waiting;
            if (!*alive || superseded(generation)) co_return false;
            continue;
        }
        // Network failures back off faster: 450, 900 and 1800 ms. Both kinds share the attempt
        // counter, so a 503 followed by a network failure waits 600 and then 900 ms.
        if (isTransientNetworkError(*failure) && attempt < 3) {
            auto waiting = sleepFor(m_clock, 450 * (1 << attempt));
            co_await waiting;
            if (!*alive || superseded(generation)) co_return false;
            continue;
        }
        co_return false;
    }
    co_return false;
}

// Does nothing when the session is already online with an access token; a degraded session or a
// missing token leads to tryGoOnline.
QCoro::Task<void> SessionNotifier::reconnectIfNeeded() {
    auto alive = m_alive;
    if (!state().me || m_container.read(airplaneModeProvider).state()) co_return;
    if (!state().offline && state().me && api().hasAccessToken()) co_return;
    const quint64 generation = m_generation;
    auto checking = tryGoOnline();
    const bool online = co_await checking;
    if (!*alive || superseded(generation)) co_return;
    if (online) {
        if (state().offline) goOnlineState();
    } else if (!state().me) {
        auto restoring = restoreOfflineFromCache();
        co_await restoring;
    } else if (!state().offline && !inResumeGrace()) {
        // Set directly rather than through markDegraded, so no further line is logged and the
        // transient hits are kept. During the resume grace the session stays online despite the
        // failed attempt.
        setState(state().copyWith(std::nullopt, true));
    }
}

// Tries the cheapest way first: the socket with the token at hand, then the profile check, and
// last a token refresh if the session is still degraded with no socket.
QCoro::Task<void> SessionNotifier::ensureRealtimeOnline() {
    auto alive = m_alive;
    if (m_container.read(airplaneModeProvider).state()) co_return;
    // Signed out, the old tokens may still be configured while the sign-out
    // cleans up: they must not open a socket.
    if (!state().me) co_return;
    const quint64 generation = m_generation;
    ApiClient& client = api();
    if (!socket().isConnected() && client.accessToken()) socket().connect(*client.accessToken());
    auto reconnecting = reconnectIfNeeded();
    co_await reconnecting;
    if (!*alive || superseded(generation)) co_return;
    if (!socket().isConnected()) {
        if (client.accessToken()) socket().connect(*client.accessToken());
        if (state().offline) {
            if (!client.refreshToken()) {
                logSessionConnectivity(
                    QStringLiteral("ensureRealtimeOnline: offline, no refresh token"));
            } else {
                // tryGoOnline refreshes only for a missing access token or a 401, so a session
                // that failed for another reason gets its refresh here.
                auto refreshing = client.tryRefresh();
                const RefreshOutcome outcome = co_await refreshing;
                if (!*alive || superseded(generation)) co_return;
                if (outcome == RefreshOutcome::success && client.accessToken()) {
                    // A successful refresh shows that the server answers, so the session counts as
                    // online before the socket is up.
                    goOnlineState();
                    socket().connect(*client.accessToken());
                    logSessionConnectivity(
                        QStringLiteral("ensureRealtimeOnline: refresh ok, socket reconnecting"));
                    co_return;
                }
                logSessionConnectivity(QStringLiteral("ensureRealtimeOnline: refresh failed → %1")
                                           .arg(refreshOutcomeText(outcome)));
            }
        }
    }
    // The socket may have come up during the waits although the profile request failed; a live
    // connection is enough to end degraded mode.
    if (socket().isConnected() && state().offline) goOnlineState();
}

// Only an error that reads like an authentication problem leads to a refresh, and only with a
// refresh token to use. Other connect errors leave tokens and state alone.
void SessionNotifier::handleSocketConnectError(const SocketConnectError& error) {
    if (!state().me) return;
    if (!looksLikeAuthError(error.text()) || !api().refreshToken()) return;
    fireAndForget(refreshAfterSocketAuthError(), QStringLiteral("socket auth refresh"));
}

// After a success the socket connects again with the new token. An invalid refresh degrades the
// session at once, while a transient one only counts as a hit, so a second within the window is
// needed.
QCoro::Task<void> SessionNotifier::refreshAfterSocketAuthError() {
    auto alive = m_alive;
    const quint64 generation = m_generation;
    ApiClient& client = api();
    auto refreshing = client.tryRefresh();
    const RefreshOutcome outcome = co_await refreshing;
    if (!*alive || superseded(generation)) co_return;
    if (outcome == RefreshOutcome::success && client.accessToken()) {
        if (state().offline) goOnlineState();
        socket().connect(*client.accessToken());
    } else if (outcome == RefreshOutcome::invalid && !state().offline) {
        markDegraded(QStringLiteral("socket auth refresh invalid"));
    } else if (outcome == RefreshOutcome::transient) {
        noteTransientNetworkFailure();
    }
}

// ---- providers ---------------------------------------------------------------

const Provider<MediaAuthEpochNotifier> mediaAuthEpochProvider{
    [](ProviderContainer&) { return std::make_unique<MediaAuthEpochNotifier>(); }};

const Provider<SessionNotifier> sessionProvider{[](ProviderContainer& c) {
    return std::make_unique<SessionNotifier>(c, c.read(clockProvider).clock());
}};
