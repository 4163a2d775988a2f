#pragma once
// Key agreement and the message envelope of one conversation, on top of the
// device's keys. Stateless: each call reads the keys it needs.
//
// Session key: the raw X25519 shared secret of our identity and the
// partner's published identity key, used as the AES-256-GCM key as it is, so
// both partners (and every device holding the same identity) compute the same
// one. Envelope fields added to a message:
//   "encrypted": true
//   "ciphertext": Base64(AES-256-GCM ciphertext || 16-byte tag)
//   "e2eHeader": {"v": 1, "nonce": Base64(12 random bytes)}

#include "e2e/device_key_store.h"

#include <QJsonObject>
#include <QString>

class E2eSession {
public:
    struct Encrypted {
        QString ciphertext;
        QJsonObject header;
    };

    explicit E2eSession(DeviceKeyStore& keys) : m_keys(keys) {}

    // Derives and stores the conversation's key from the partner's Base64 key.
    void deriveWithPartner(const QString& conversationId, const QString& partnerKeyBase64);
    Encrypted encryptText(const QString& conversationId, const QString& text);
    // Throws on a missing key, a malformed header or a failed tag check.
    QString decryptText(const QString& conversationId, const QString& ciphertext,
                        const QJsonObject& header);

    // The envelope itself, for a key and nonce given (known-answer checks).
    static Encrypted seal(const QByteArray& key, const QByteArray& nonce, const QString& text);
    static QString open(const QByteArray& key, const QString& ciphertext,
                        const QJsonObject& header);

private:
    DeviceKeyStore& m_keys;
};
