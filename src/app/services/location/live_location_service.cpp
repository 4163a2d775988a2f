/*
 * Opens, feeds and ends the device's live location shares. A start is a chain of awaited steps
 * (permission, first position, envelope, acknowledged start event), and a share enters m_active,
 * keyed by conversation, after the last of them. From then on the position stream, the resend
 * timer and a reconnect all send through pushUpdate. Ending a single share has two halves: take()
 * removes and silences it here, then teardown() tells the server. Coroutines that use the service
 * after an await hold their own copy of m_alive and test it first, since the service may be
 * destroyed meanwhile.
 */
#include "services/location/live_location_service.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/chat/chat_controller.h"
#include "core/net/socket_service.h"
#include "core/session/session.h"
#include "core/weather/home_weather.h"
#include "e2e/e2e_service.h"

#include <QLoggingCategory>
#include <QPointer>

#include <cmath>
#include <exception>

Q_LOGGING_CATEGORY(lcLiveLocation, "quillo.location.live")

namespace {

const QString kLiveStartEvent = QStringLiteral("location:live:start");
const QString kLiveUpdateEvent = QStringLiteral("location:live:update");
const QString kLiveStopEvent = QStringLiteral("location:live:stop");

// An acknowledgement without a message object gives nullopt, not an error: callers skip the chat
// update and carry on.
std::optional<QJsonObject> liveAckMessage(const JsonNode& ack) {
    const JsonNode* message = ack.find(u"message");
    if (!message || !message->isObject()) return std::nullopt;
    return message->toQJsonObject();
}

// A missing key and a value of another type both read as empty, which start() takes as "no
// session".
QString liveAckText(const JsonNode& ack, QStringView key) {
    const JsonNode* value = ack.find(key);
    return value && value->isString() ? value->toString() : QString();
}

// Timers may be dropped from inside their own tick: stopped now, deleted
// once the tick is over.
void dropLiveTimer(std::unique_ptr<AppTimer>& timer) {
    // release() below leaves the pointer null, so a second call for the same timer ends here.
    // Shares rely on that, because take() and teardown() both call quiet().
    if (!timer) return;
    timer->stop();
    QObject::disconnect(timer.get(), nullptr, nullptr, nullptr);
    timer.release()->deleteLater();
}

}  // namespace

LiveLocationService::LiveLocationService(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    // Losing the connection needs no action here: pushUpdate keeps storing positions while the
    // socket is down.
    connect(&socket(), &SocketService::onConnectedChanged, this, [this](bool connected) {
        if (connected) flushAfterReconnect();
    });
    container.read(appLifecycleProvider)
        .listen(this, [this](AppLifecycleState, AppLifecycleState now) {
            didChangeAppLifecycleState(now);
        });
    // Shares end with the account: their stops go out over its own
    // connection before the socket closes, never over the next account's.
    const std::weak_ptr<bool> alive = m_alive;
    // The session's hook may outlive this service, so it holds m_alive weakly. Both tests count: a
    // suspended coroutine can keep the flag itself in memory after the service is gone, and then
    // only its value tells.
    container.read(sessionProvider).hooks().beforeSocketCloses = [this, alive] {
        if (const auto living = alive.lock(); living && *living) endAllNow();
    };
}

// The flag goes down first. Coroutines still suspended read it through their own copy when they
// resume, and leave without touching the destroyed object.
LiveLocationService::~LiveLocationService() {
    *m_alive = false;
    // The provider graph is going: quitting and signing out have sent the
    // stops already (endAllNow); what is left only stops here.
    for (const SharePtr& share : std::as_const(m_active)) quiet(*share);
}

SocketService& LiveLocationService::socket() const {
    return m_container.read(socketProvider);
}

QJsonObject LiveLocationService::startPayload(const QString& conversationId, const GeoFix& fix,
                                              int durationSec, const QJsonObject& envelope) {
    QJsonObject payload{{QStringLiteral("conversationId"), conversationId},
                        {QStringLiteral("lat"), fix.latitude},
                        {QStringLiteral("lng"), fix.longitude},
                        {QStringLiteral("durationSec"), durationSec},
                        {QStringLiteral("label"), QString::fromLatin1(kLabel)}};
    // Optional readings are left out when the fix has none. Altitude is tested for NaN instead of
    // > 0 because zero and negative heights are real values.
    if (fix.accuracyM > 0) payload.insert(QStringLiteral("accuracy"), fix.accuracyM);
    if (!std::isnan(fix.altitudeM)) payload.insert(QStringLiteral("altitude"), fix.altitudeM);
    if (fix.speedMps > 0) payload.insert(QStringLiteral("speed"), fix.speedMps);
    if (fix.headingDeg > 0) payload.insert(QStringLiteral("heading"), fix.headingDeg);
    // Merged last, so an envelope key replaces a plain one of the same name.
    for (auto it = envelope.begin(); it != envelope.end(); ++it) payload.insert(it.key(), *it);
    return payload;
}

// The session id stands in for the conversation here; label, duration and envelope travel with the
// start event alone.
QJsonObject LiveLocationService::updatePayload(const QString& sessionId, const GeoFix& fix) {
    QJsonObject payload{{QStringLiteral("sessionId"), sessionId},
                        {QStringLiteral("lat"), fix.latitude},
                        {QStringLiteral("lng"), fix.longitude}};
    if (fix.accuracyM > 0) payload.insert(QStringLiteral("accuracy"), fix.accuracyM);
    if (fix.speedMps > 0) payload.insert(QStringLiteral("speed"), fix.speedMps);
    if (fix.headingDeg > 0) payload.insert(QStringLiteral("heading"), fix.headingDeg);
    return payload;
}

QCoro::Task<LiveLocationService::StartOutcome> LiveLocationService::start(QString conversationId,
                                                                          int durationSec) {
    // This copy lives in the coroutine frame, so it can be read after an await even if m_alive
    // went with the service.
    const std::shared_ptr<bool> alive = m_alive;
    // The position provider can disappear while the permission question is open, hence the guarded
    // pointer and the second test after the await.
    QPointer<LocationProvider> positions = &m_container.read(locationProvider).provider();
    auto asking = ensureLocationPermission(positions.data());
    const bool granted = co_await std::move(asking);
    if (!*alive) throw LiveLocationStartError(QStringLiteral("the service closed"));
    if (!granted) {
        // A refusal is a normal result, so the caller can tell it from the failures, which are
        // thrown.
        StartOutcome refused;
        refused.permissionDenied = true;
        co_return refused;
    }
    if (!positions) throw LiveLocationStartError(QStringLiteral("no position source"));

    GeoFix first;
    try {
        // The start event carries coordinates, so nothing is sent before a first position; the
        // request is given 15 s.
        auto locating = positions->currentPosition(LocationAccuracy::high, kFirstFixLimitMs);
        first = co_await std::move(locating);
    } catch (const LocationError& e) {
        throw LiveLocationStartError(QStringLiteral("no position: %1").arg(e.what()));
    }
    if (!*alive) throw LiveLocationStartError(QStringLiteral("the service closed"));

    QJsonObject envelope;
    // A failed envelope ends the start while the server still knows nothing of the share.
    try {
        auto wrapping = m_container.read(e2eServiceProvider).e2eEnvelopeFor(conversationId);
        envelope = co_await std::move(wrapping);
    } catch (const std::exception& e) {
        throw LiveLocationStartError(QStringLiteral("no envelope: %1").arg(e.what()));
    }
    if (!*alive) throw LiveLocationStartError(QStringLiteral("the service closed"));

    const QJsonObject payload = startPayload(conversationId, first, durationSec, envelope);
    JsonNode ack;
    try {
        auto sending = socket().emitWithAck(kLiveStartEvent, payload);
        ack = co_await std::move(sending);
    } catch (const std::exception& e) {
        throw LiveLocationStartError(QString::fromUtf8(e.what()));
    }
    if (!*alive) throw LiveLocationStartError(QStringLiteral("the service closed"));

    StartOutcome outcome;
    outcome.message = liveAckMessage(ack);
    const QString sessionId = liveAckText(ack, u"sessionId");
    // Without a session id no update or stop could be addressed, so nothing is stored; a message
    // that came along is still shown and returned.
    if (!sessionId.isEmpty()) {
        // One share per conversation: the older one is stopped first.
        if (auto previous = take(conversationId)) {
            // The new session is already open on the server at this point. The old one has to
            // leave m_active before storeShare, whose insert would overwrite the entry and lose
            // the session id needed for its stop.
            auto stopping = teardown(*previous);
            co_await std::move(stopping);
            // Returns instead of throwing: the server did accept this start.
            if (!*alive) co_return outcome;
        }
        storeShare(conversationId, sessionId, first, durationSec);
    }
    // Not awaited, so the caller gets its outcome without waiting for the chat.
    if (outcome.message) fireAndForget(ingest(conversationId, *outcome.message), "live start");
    co_return outcome;
}

void LiveLocationService::storeShare(const QString& conversationId, const QString& sessionId,
                                     const GeoFix& first, int durationSec) {
    auto share = std::make_shared<ActiveShare>();
    share->sessionId = sessionId;
    share->conversationId = conversationId;
    share->lastPosition = first;
    // The share owns the stream and timers whose handlers refer back to it. A strong pointer in
    // those handlers would form a cycle and the share would never be freed.
    std::weak_ptr<ActiveShare> weak = share;

    share->positions =
        m_container.read(locationProvider).provider().watchPosition(LocationAccuracy::high, 0);
    connect(share->positions.get(), &PositionWatch::positionChanged, this,
            [this, weak](const GeoFix& fix) {
                if (SharePtr s = weak.lock()) pushUpdate(s, fix, false);
            });

    Clock& clock = m_container.read(clockProvider).clock();
    share->resendTimer = clock.createTimer();
    // Unforced, so the spacing still holds. With the timer started at 0 and a position sent at
    // 4000 ms, the tick at 5000 is dropped (1000 < 3000) and the one at 10000 goes out.
    connect(share->resendTimer.get(), &AppTimer::timeout, this, [this, weak] {
        SharePtr s = weak.lock();
        if (s && s->lastPosition) pushUpdate(s, *s->lastPosition, false);
    });
    share->resendTimer->start(kResendMs);

    share->expiryTimer = clock.createTimer();
    // The interval is an int in milliseconds: 8 h is 28,800 s, or 28,800,000 ms. durationSec must
    // not exceed 2,147,483, or the product overflows.
    share->expiryTimer->setSingleShot(true);
    // Knows the conversation, not the session. A replaced share cannot end its successor this way,
    // because take() drops this timer with it.
    connect(share->expiryTimer.get(), &AppTimer::timeout, this, [this, conversationId] {
        fireAndForget(stopConversation(conversationId), "live share expired");
    });
    // The longest share the composer offers (8 h) fits a timer's interval.
    share->expiryTimer->start(durationSec * 1000);

    // Inserted once everything is wired up, so listeners of sharesChanged find a complete share.
    m_active.insert(conversationId, share);
    emit sharesChanged();
}

bool LiveLocationService::isSharing(const QString& conversationId) const {
    return m_active.contains(conversationId);
}

QString LiveLocationService::sessionIdFor(const QString& conversationId) const {
    const auto it = m_active.constFind(conversationId);
    return it == m_active.cend() ? QString() : (*it)->sessionId;
}

// The one gate for updates. The position is stored before any test, so one that is held back is
// still the newest for the resend timer or the reconnect. `force` lifts the spacing but not the
// need for a connection.
void LiveLocationService::pushUpdate(const SharePtr& share, const GeoFix& position, bool force) {
    share->lastPosition = position;
    const qint64 now = m_container.read(clockProvider).clock().monotonicMs();
    // With the last send at 10000 ms, a position at 12900 waits and one at 13000 goes. The first
    // update of a share has no earlier time and passes at once.
    if (!force && share->lastSentAtMs && now - *share->lastSentAtMs < kMinUpdateSpacingMs) return;
    // Leaves before the time is noted, so positions that arrive offline do not use up the spacing.
    if (!socket().isConnected()) return;
    // Counted before the send, so a failed send holds the next one back too.
    share->lastSentAtMs = now;
    fireAndForget(sendUpdate(share->conversationId, updatePayload(share->sessionId, position)),
                  "live update");
}

// Takes its arguments by value because it runs on after pushUpdate has returned.
QCoro::Task<void> LiveLocationService::sendUpdate(QString conversationId, QJsonObject payload) {
    const std::shared_ptr<bool> alive = m_alive;
    try {
        auto sending = socket().emitWithAck(kLiveUpdateEvent, payload);
        const JsonNode ack = co_await std::move(sending);
        if (!*alive) co_return;
        if (auto message = liveAckMessage(ack)) {
            auto ingesting = ingest(conversationId, *message);
            co_await std::move(ingesting);
        }
    } catch (const std::exception& e) {
        // The share runs on; the next position or resend tries again.
        qCDebug(lcLiveLocation) << "update not acknowledged:" << e.what();
    }
}

void LiveLocationService::flushAfterReconnect() {
    // A copy of the list, so the loop does not depend on what a send does to m_active.
    const QList<SharePtr> shares = m_active.values();
    for (const SharePtr& share : shares)
        if (share->lastPosition) pushUpdate(share, *share->lastPosition, true);
}

void LiveLocationService::quiet(ActiveShare& share) {
    if (share.positions) {
        // Deletion waits for the event loop, so the signals are cut now; otherwise a late position
        // could still be pushed for an ended share.
        QObject::disconnect(share.positions.get(), nullptr, nullptr, nullptr);
        share.positions.release()->deleteLater();
    }
    dropLiveTimer(share.expiryTimer);
    dropLiveTimer(share.resendTimer);
}

// The local half of a stop, with no await in it: once it returns, isSharing() is false and the
// timers are silent. The returned pointer keeps the session id for teardown().
std::optional<LiveLocationService::SharePtr> LiveLocationService::take(
    const QString& conversationId) {
    const auto it = m_active.find(conversationId);
    if (it == m_active.end()) return std::nullopt;
    SharePtr share = *it;
    m_active.erase(it);
    quiet(*share);
    emit sharesChanged();
    return share;
}

// Holds the share by value, since m_active has let go of it by now. QCoro tasks run at once up to
// their first suspension, so the stop is handed to the socket before the caller continues;
// endAllNow() depends on that.
QCoro::Task<void> LiveLocationService::teardown(SharePtr share) {
    const std::shared_ptr<bool> alive = m_alive;
    quiet(*share);
    try {
        auto sending =
            socket().emitWithAck(kLiveStopEvent, {{QStringLiteral("sessionId"), share->sessionId}});
        const JsonNode ack = co_await std::move(sending);
        if (!*alive) co_return;
        if (auto message = liveAckMessage(ack)) {
            auto ingesting = ingest(share->conversationId, *message);
            co_await std::move(ingesting);
        }
    } catch (const std::exception& e) {
        // Gone here all the same; the server ends it at its expiry.
        qCDebug(lcLiveLocation) << "stop not acknowledged:" << e.what();
    }
}

QCoro::Task<void> LiveLocationService::stopConversation(QString conversationId) {
    // A second stop for the same conversation finds no entry and sends nothing, as when expiry and
    // the user's stop come close together.
    if (auto share = take(conversationId)) {
        auto stopping = teardown(*share);
        co_await std::move(stopping);
    }
}

QCoro::Task<void> LiveLocationService::stopSession(QString sessionId) {
    for (auto it = m_active.cbegin(); it != m_active.cend(); ++it) {
        if ((*it)->sessionId != sessionId) continue;
        // The key is copied into the coroutine before take() erases the entry. The iterator is
        // invalid afterwards, so the loop must not go on.
        auto stopping = stopConversation(it.key());
        co_await std::move(stopping);
        co_return;
    }
    // A share of another device, or from before a restart: straight to the
    // server, and the ended message to the conversation it names.
    const std::shared_ptr<bool> alive = m_alive;
    try {
        auto sending =
            socket().emitWithAck(kLiveStopEvent, {{QStringLiteral("sessionId"), sessionId}});
        const JsonNode ack = co_await std::move(sending);
        if (!*alive) co_return;
        const std::optional<QJsonObject> message = liveAckMessage(ack);
        const QJsonValue conversation =
            message ? message->value(QStringLiteral("conversationId")) : QJsonValue();
        // Without a message the value is null and fails this test, so *message is read only when
        // it exists.
        if (conversation.isString()) {
            auto ingesting = ingest(conversation.toString(), *message);
            co_await std::move(ingesting);
        }
    } catch (const std::exception& e) {
        qCDebug(lcLiveLocation) << "stop not acknowledged:" << e.what();
    }
}

void LiveLocationService::didChangeAppLifecycleState(AppLifecycleState state) {
    // Leaving the screen ends every share; a focus change (inactive) does not.
    if (state != AppLifecycleState::paused && state != AppLifecycleState::hidden &&
        state != AppLifecycleState::detached)
        return;
    // Copied keys are needed: stopConversation() erases its entry before it first suspends, which
    // would break a loop over the map itself.
    const QStringList conversations = m_active.keys();
    for (const QString& id : conversations)
        fireAndForget(stopConversation(id), "live share stopped by the lifecycle");
}

void LiveLocationService::endAllNow() {
    if (m_active.isEmpty()) return;
    const QList<SharePtr> shares = m_active.values();
    // Emptied before the stops go out, so a repeated call returns at the top and no stop is sent
    // twice. Listeners get one signal for all shares.
    m_active.clear();
    for (const SharePtr& share : shares) {
        quiet(*share);
        // Written to the socket now, while it is still up; without a socket
        // the share just ends here (the server ends it at its expiry).
        if (socket().isConnected()) fireAndForget(teardown(share), "live share ended");
    }
    // Quitting may not turn the event loop again, and the socket writes on
    // that loop: the stops leave now.
    socket().flush();
    if (*m_alive) emit sharesChanged();
}

QCoro::Task<void> LiveLocationService::ingest(QString conversationId, QJsonObject message) {
    const std::shared_ptr<bool> alive = m_alive;
    if (!*alive) co_return;
    // Held in the frame across the await, so the chat controller stays acquired until it has taken
    // the message.
    FamilyRef<ChatController> chat = m_container.acquire(chatProvider, conversationId);
    auto ingesting = chat->ingestServerMessage(message);
    co_await std::move(ingesting);
}

const Provider<LiveLocationService> liveLocationServiceProvider{
    [](ProviderContainer& c) { return std::make_unique<LiveLocationService>(c); }};
