#pragma once
// The primitives of message encryption, over OpenSSL 3 EVP: X25519 key
// agreement (RFC 7748) and AES-256-GCM with a 12-byte nonce and a 16-byte tag.
// Plain functions on byte arrays; failures throw E2eCryptoError.

#include <QByteArray>
#include <QString>

#include <stdexcept>

class E2eCryptoError : public std::runtime_error {
public:
    explicit E2eCryptoError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

namespace E2eCrypto {

constexpr int kKeyLength = 32;
constexpr int kNonceLength = 12;
constexpr int kTagLength = 16;

struct X25519KeyPair {
    QByteArray privateKey;  // the clamped scalar
    QByteArray publicKey;
};

// The scalar with RFC 7748's clamping applied (idempotent).
QByteArray clampX25519(QByteArray scalar);
// The key pair of a 32-byte seed (clamped first).
X25519KeyPair x25519FromSeed(const QByteArray& seed);
// A new key pair from the secure random generator.
X25519KeyPair x25519Generate();
// The raw 32-byte shared secret of our private key and the peer's public key.
QByteArray x25519SharedSecret(const QByteArray& privateKey, const QByteArray& peerPublicKey);

QByteArray randomBytes(int n);

// Ciphertext followed by the 16-byte tag; no additional data.
QByteArray aesGcmEncrypt(const QByteArray& key, const QByteArray& nonce, const QByteArray& plain);
// Throws E2eCryptoError when the tag does not match.
QByteArray aesGcmDecrypt(const QByteArray& key, const QByteArray& nonce,
                         const QByteArray& ciphertextAndTag);

// Overwrites the bytes before they are released.
void wipe(QByteArray& bytes);

}  // namespace E2eCrypto
