#pragma once
// The journal's vault: one random 32-byte key per account that seals every
// journal value leaving the device (AES-256-GCM, a fresh 12-byte nonce each
// time, no associated data). The server keeps the key only wrapped under a
// key derived from this account's end-to-end identity seed, so every device
// of the same identity (after linking) opens it and nobody else can.
//
// The key lives in the secure credential store under
// accountScopedKey(userId, "journal_vault_key_v1") as standard base64; the
// store's failures reach the caller. The calls are plain functions, as the
// store answers at once.

#include "core/base/providers.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <stdexcept>

class CredentialStore;
class DeviceKeyStore;

// Input of the wrong shape ("Invalid encrypted blob", "Vault key must be 32
// bytes", a payload that is not an object). Opening with the wrong key fails
// with the cipher's E2eCryptoError instead.
class JournalCryptoError : public std::runtime_error {
public:
    explicit JournalCryptoError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A sealed value: the base64 of ciphertext and tag, and of the nonce.
struct JournalSealed {
    QString ciphertext;
    QString nonce;
};

class JournalCrypto {
public:
    static inline const QString kVaultKeyName = QStringLiteral("journal_vault_key_v1");
    static constexpr int kMinBlobLength = 28;

    JournalCrypto(std::shared_ptr<CredentialStore> store, DeviceKeyStore& keys);

    // The account's vault key, made and stored on first use.
    QByteArray ensureVaultKey();
    // Replaces the vault key.
    void importVaultKey(const QByteArray& key);

    JournalSealed encryptJson(const QVariantMap& map);
    QVariantMap decryptJson(const QString& ciphertext, const QString& nonce);
    // nonce, ciphertext, tag.
    QByteArray encryptBytes(const QByteArray& plain);
    QByteArray decryptBytes(const QByteArray& blob);

    JournalSealed wrapVaultKeyForServer();
    // Stores the server's key as this account's vault key.
    void unwrapVaultKeyFromServer(const QString& wrappedCiphertext, const QString& wrappedNonce);

private:
    QByteArray wrapKey();
    QString storeKey() const;

    std::shared_ptr<CredentialStore> m_store;
    DeviceKeyStore& m_keys;
};

extern const Provider<JournalCrypto> journalCryptoProvider;
