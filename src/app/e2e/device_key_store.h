#pragma once
// This installation's end-to-end keys, kept in the secure credential store
// and nowhere else: the X25519 identity, a random device id, one 32-byte
// session key per encrypted conversation, and the identity key first seen
// for each partner. Every entry belongs to the signed-in account: it is
// stored under accountScopedKey(userId, name), so another account signed in
// on the same computer never reads it and the same user finds it again.
//
// Every call reads or writes the store afresh (no cache). The store is a
// small local file and answers at once, so the calls are plain functions;
// the store's own failures (CredentialStoreError) reach the caller.

#include "core/base/providers.h"
#include "platform/credential_store.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// A call that cannot be served in the store's present state (no session key,
// nobody signed in).
class E2eStateError : public std::runtime_error {
public:
    explicit E2eStateError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// An argument of the wrong shape (a seed that is not 32 bytes).
class E2eArgumentError : public std::invalid_argument {
public:
    explicit E2eArgumentError(const QString& message)
        : std::invalid_argument(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

namespace E2eKeyNames {
inline const QString identityPrivate = QStringLiteral("e2e_identity_private");
inline const QString identityPublic = QStringLiteral("e2e_identity_public");
inline const QString deviceId = QStringLiteral("e2e_device_id");
inline const QString sessionPrefix = QStringLiteral("e2e_session_");
inline const QString partnerPrefix = QStringLiteral("e2e_partner_identity_");
}  // namespace E2eKeyNames

class DeviceKeyStore {
public:
    struct Identity {
        QByteArray identity;  // the clamped private scalar (the identity seed)
        QByteArray publicKey;
    };

    // `userId` names the signed-in account, or nothing when nobody is.
    DeviceKeyStore(std::shared_ptr<CredentialStore> store,
                   std::function<std::optional<QString>()> userId);

    // The stored identity, or a new one when either half is missing.
    Identity ensureIdentityKeys();
    QByteArray exportIdentitySeed();
    // Replaces the identity by the seed's and drops every session key.
    void importIdentity(const QByteArray& seed);
    QString deviceId();
    // {deviceId, identityPublicKey, signedPreKey, signedPreKeyId,
    //  signedPreKeySignature, oneTimePreKeys}, in that order.
    QJsonObject buildUploadBundle();

    void saveSessionKey(const QString& conversationId, const QByteArray& key);
    std::optional<QByteArray> loadSessionKey(const QString& conversationId);
    // The key, or E2eStateError "No E2E session for <id>".
    QByteArray sessionSecret(const QString& conversationId);
    void clearSession(const QString& conversationId);
    // Drops every session key of this account.
    void clearSessions();
    // The conversations this account holds a session key for, for clean-up.
    QStringList sessionConversationIds();

    // The partner's identity key as first seen (standard Base64), if any.
    std::optional<QString> pinnedPartnerKey(const QString& partnerUserId);
    void pinPartnerKey(const QString& partnerUserId, const QString& identityPublicKeyBase64);

    // The store key of `name` for the signed-in account.
    QString scoped(const QString& name) const;

private:
    QString accountSuffix() const;
    QByteArray readBase64(const QString& name);

    std::shared_ptr<CredentialStore> m_store;
    std::function<std::optional<QString>()> m_userId;
};

extern const Provider<DeviceKeyStore> deviceKeyStoreProvider;
