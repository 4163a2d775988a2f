#pragma once
// The device's live location shares: one per conversation at most. A share
// opens on the server with "location:live:start", streams the device's
// position with "location:live:update" while it lasts and closes with
// "location:live:stop" when its time is up, when the user stops it, when the
// app leaves the screen (hidden, paused, detached or quitting; never a mere
// focus change), when a new share replaces it or when the user signs out.
// The server turns each share into one chat message; every acknowledgement
// carries that message's newest copy, which goes to the conversation's chat
// controller so the chat shows it at once.
//
// Updates go out at most once per 3 s from the position stream; a resend
// timer repeats the newest position every 5 s for a device that reports no
// movement. While the socket is down positions wait; the first connection
// afterwards sends the newest one at once. Timers run on the injectable clock.

#include "core/base/providers.h"
#include "core/shell/app_lifecycle.h"
#include "platform/location_provider.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppTimer;
class SocketService;

// The start failed before a share existed: no position, no envelope, the
// socket down, a refusal or no acknowledgement in time. Nothing was kept.
class LiveLocationStartError : public std::runtime_error {
public:
    explicit LiveLocationStartError(const QString& detail)
        : std::runtime_error(detail.toStdString()) {}
};

class LiveLocationService : public QObject {
    Q_OBJECT

public:
    static constexpr int kMinUpdateSpacingMs = 3000;
    static constexpr int kResendMs = 5000;
    static constexpr int kFirstFixLimitMs = 15000;
    // The fixed label of every share, whatever the interface's language.
    static constexpr const char* kLabel = "Live location";

    struct StartOutcome {
        // The location permission was refused: nothing was sent.
        bool permissionDenied = false;
        // The server's message of the share, when it sent one.
        std::optional<QJsonObject> message;
    };

    explicit LiveLocationService(ProviderContainer& container, QObject* parent = nullptr);
    ~LiveLocationService() override;

    // Starts a share of `durationSec` seconds. Throws LiveLocationStartError.
    QCoro::Task<StartOutcome> start(QString conversationId, int durationSec);
    bool isSharing(const QString& conversationId) const;
    // The session of this device's share in the conversation; empty without.
    QString sessionIdFor(const QString& conversationId) const;
    int activeCount() const { return int(m_active.size()); }
    // Stops the share with that server id, held here or not. Never throws.
    QCoro::Task<void> stopSession(QString sessionId);
    // Removes this device's share in the conversation and stops it.
    QCoro::Task<void> stopConversation(QString conversationId);
    void didChangeAppLifecycleState(AppLifecycleState state);
    // Ends every share now, with the stops written while the socket is still
    // up: for signing out and quitting, where no acknowledgement is awaited.
    void endAllNow();

    // The start payload of a first fix (the envelope merged in last).
    static QJsonObject startPayload(const QString& conversationId, const GeoFix& fix,
                                    int durationSec, const QJsonObject& envelope);
    static QJsonObject updatePayload(const QString& sessionId, const GeoFix& fix);

signals:
    // A share was stored or removed.
    void sharesChanged();

private:
    struct ActiveShare {
        QString sessionId;
        QString conversationId;
        std::unique_ptr<PositionWatch> positions;
        std::unique_ptr<AppTimer> expiryTimer;
        std::unique_ptr<AppTimer> resendTimer;
        std::optional<GeoFix> lastPosition;
        // Monotonic time of the last update attempt; none before the first.
        std::optional<qint64> lastSentAtMs;
    };
    using SharePtr = std::shared_ptr<ActiveShare>;

    SocketService& socket() const;
    void storeShare(const QString& conversationId, const QString& sessionId, const GeoFix& first,
                    int durationSec);
    void pushUpdate(const SharePtr& share, const GeoFix& position, bool force);
    void flushAfterReconnect();
    // Cancels the share's position stream and timers.
    static void quiet(ActiveShare& share);
    QCoro::Task<void> teardown(SharePtr share);
    QCoro::Task<void> sendUpdate(QString conversationId, QJsonObject payload);
    QCoro::Task<void> ingest(QString conversationId, QJsonObject message);
    std::optional<SharePtr> take(const QString& conversationId);

    ProviderContainer& m_container;
    QHash<QString, SharePtr> m_active;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<LiveLocationService> liveLocationServiceProvider;
