#pragma once
// The one entry point to end-to-end encryption of message text: switches a
// direct conversation's encryption on and off at the server, publishes this
// device's key bundle, derives one session key per conversation from the
// partner's published identity key, wraps outgoing payloads and opens
// incoming messages.
//
// Encryption is for direct conversations only: a group is refused when
// enabling and when wrapping (a session key is shared with one partner, so an
// encrypted group would be readable by one member only).
//
// The first identity key seen for a partner is kept. When the server later
// offers a different one, the service does not use it: it reports the change
// (partnerKeyChanged, pendingKeyChanges) and fails with E2ePartnerKeyChanged
// until the user accepts the new key (acceptPartnerKey).

#include "core/base/providers.h"
#include "models/conversation.h"
#include "models/message.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>

#include <exception>
#include <functional>
#include <optional>

class ApiClient;
class Clock;
class DeviceKeyStore;

// The partner has published no key bundle.
class E2ePartnerKeysMissing : public std::exception {
public:
    const char* what() const noexcept override { return "E2ePartnerKeysMissing"; }
};

// Encryption was asked for a group conversation.
class E2eGroupNotSupported : public std::exception {
public:
    const char* what() const noexcept override {
        return "End-to-end encryption is for direct conversations only";
    }
};

// The partner's newest identity key differs from the one first seen.
class E2ePartnerKeyChanged : public std::exception {
public:
    explicit E2ePartnerKeyChanged(QString partnerUserId) : m_partner(std::move(partnerUserId)) {}
    QString partnerUserId() const { return m_partner; }
    const char* what() const noexcept override { return "E2ePartnerKeyChanged"; }

private:
    QString m_partner;
};

// The conversation records the service needs: a conversation's type, members
// and encryption flag, and a refresh once the server's flag changed. Backed
// by the server until the conversation list takes this over.
class E2eConversationSource {
public:
    virtual ~E2eConversationSource() = default;
    // Nothing when the conversation is unknown (or not ours).
    virtual QCoro::Task<std::optional<Conversation>> conversationById(QString id) = 0;
    virtual QCoro::Task<void> refreshList() = 0;
};

// Reads each conversation from the server when asked (GET /api/conversations/<id>).
class ServerConversationSource : public E2eConversationSource {
public:
    explicit ServerConversationSource(ApiClient& api) : m_api(api) {}
    QCoro::Task<std::optional<Conversation>> conversationById(QString id) override;
    QCoro::Task<void> refreshList() override;

private:
    ApiClient& m_api;
};

// A partner identity key the server offers that differs from the one kept.
struct E2ePartnerKeyChange {
    QString partnerUserId;
    QString knownKey;    // standard Base64, as first seen
    QString offeredKey;  // standard Base64, the newest bundle's
    bool operator==(const E2ePartnerKeyChange&) const = default;
};

class E2eService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kKeyUploadIntervalMs = 600'000;
    static constexpr qint64 kSessionRefreshIntervalMs = 90'000;

    struct Deps {
        ApiClient& api;
        DeviceKeyStore& keys;
        E2eConversationSource& conversations;
        Clock& clock;
        std::function<std::optional<QString>()> myUserId;
        // Resends what was queued while a conversation was encrypted.
        std::function<void()> flushOutbox;
    };
    explicit E2eService(Deps deps, QObject* parent = nullptr);

    QCoro::Task<void> uploadDeviceKeys();
    // At most one upload per 10 minutes; never fails.
    QCoro::Task<void> ensureMyKeysFresh();
    QCoro::Task<QJsonObject> wrapOutgoingPayload(QString conversationId, QString partnerUserId,
                                                 QJsonObject payload);
    QCoro::Task<QJsonObject> e2eEnvelopeFor(QString conversationId);
    QCoro::Task<Message> decryptIncoming(Message message, QString conversationId);
    QCoro::Task<void> ensureSession(QString conversationId, QString partnerUserId);
    QCoro::Task<void> enableE2e(QString conversationId);
    QCoro::Task<void> disableE2e(QString conversationId);
    QCoro::Task<bool> partnerHasKeys(QString userId);
    QCoro::Task<void> importIdentityFromTransfer(QByteArray seed);
    QByteArray exportIdentitySeed();

    // Adopts the partner's newest identity key after the user agreed, and
    // derives the conversation's session key from it.
    QCoro::Task<void> acceptPartnerKey(QString conversationId, QString partnerUserId);
    QList<E2ePartnerKeyChange> pendingKeyChanges() const { return m_keyChanges.values(); }

    // The payload's fields that travel beside the envelope.
    static QJsonObject mergeE2eOutgoingPayload(const QJsonObject& payload,
                                               const QJsonObject& envelope);
    // The first member that is not `myUserId`.
    static std::optional<QString> partnerOf(const Conversation& conversation,
                                            const QString& myUserId);

signals:
    void partnerKeyChanged(const QString& partnerUserId);

private:
    QCoro::Task<QList<QJsonObject>> fetchPartnerBundles(QString userId);
    QCoro::Task<void> deriveSession(QString conversationId, QString partnerUserId);
    QCoro::Task<bool> refreshSession(QString conversationId);
    std::optional<QString> tryDecrypt(const Message& message, const QString& conversationId);
    QCoro::Task<void> refuseGroup(QString conversationId);

    Deps m_deps;
    std::optional<qint64> m_lastUploadMs;
    QHash<QString, qint64> m_refreshedMs;
    QHash<QString, E2ePartnerKeyChange> m_keyChanges;
};

extern const Provider<ServerConversationSource> e2eConversationSourceProvider;
extern const Provider<E2eService> e2eServiceProvider;
