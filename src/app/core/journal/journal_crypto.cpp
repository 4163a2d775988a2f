/*
 * Seals and opens journal values with AES-GCM under the vault key, which each call fetches through
 * ensureVaultKey. JSON values travel as two base64 strings, byte blobs as one array with the nonce
 * in front. For the server the vault key is itself sealed, under a key derived from the identity
 * seed, and unwrapping reverses that and stores the result. A device joining an existing vault has
 * to unwrap before it first seals or opens anything, or ensureVaultKey makes a different key of
 * its own.
 */
#include "core/journal/journal_crypto.h"

#include "core/session/secure_storage.h"
#include "e2e/device_key_store.h"
#include "e2e/e2e_crypto.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMessageAuthenticationCode>

namespace {

// Goes into every wrap key: with another label, vault keys wrapped earlier would no longer open.
const QByteArray kWrapLabel = QByteArrayLiteral("pexrud-wilmost-bazqe-k7");

QByteArray decodeBase64(const QString& text, const char* what) {
    // The abort flag makes decoding strict; by default Qt skips invalid characters and would
    // return altered bytes.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw JournalCryptoError(QStringLiteral("%1 is not valid base64").arg(what));
    return *decoded;
}

JournalSealed sealWith(const QByteArray& key, const QByteArray& plain) {
    // Drawn anew for each value, because GCM loses its protection when a nonce repeats under one
    // key.
    const QByteArray nonce = E2eCrypto::randomBytes(E2eCrypto::kNonceLength);
    const QByteArray sealed = E2eCrypto::aesGcmEncrypt(key, nonce, plain);
    return {QString::fromLatin1(sealed.toBase64()), QString::fromLatin1(nonce.toBase64())};
}

QByteArray openWith(const QByteArray& key, const QString& ciphertext, const QString& nonce) {
    const QByteArray body = decodeBase64(ciphertext, "ciphertext");
    const QByteArray iv = decodeBase64(nonce, "nonce");
    // A body of exactly the tag length is accepted, as that is what an empty plaintext seals to.
    if (body.size() < E2eCrypto::kTagLength)
        throw JournalCryptoError(QStringLiteral("Sealed value is too short"));
    if (iv.size() != E2eCrypto::kNonceLength)
        throw JournalCryptoError(QStringLiteral("Nonce must be 12 bytes"));
    return E2eCrypto::aesGcmDecrypt(key, iv, body);
}

}  // namespace

JournalCrypto::JournalCrypto(std::shared_ptr<CredentialStore> store, DeviceKeyStore& keys)
    : m_store(std::move(store)), m_keys(keys) {}

QString JournalCrypto::storeKey() const {
    return m_keys.scoped(kVaultKeyName);
}

QByteArray JournalCrypto::ensureVaultKey() {
    const QString name = storeKey();
    if (const auto stored = m_store->read(name)) {
        QByteArray key = decodeBase64(*stored, "stored vault key");
        if (key.size() == E2eCrypto::kKeyLength) return key;
        // Throws instead of making a new key, which would overwrite the stored entry and leave
        // values sealed earlier without theirs.
        throw JournalCryptoError(QStringLiteral("Stored vault key has the wrong length"));
    }
    const QByteArray key = E2eCrypto::randomBytes(E2eCrypto::kKeyLength);
    // Stored before it is returned, so a write that throws keeps the caller from sealing with a
    // key that was never saved.
    m_store->write(name, QString::fromLatin1(key.toBase64()));
    return key;
}

// Values sealed under the previous key no longer open once this has replaced it.
void JournalCrypto::importVaultKey(const QByteArray& key) {
    if (key.size() != E2eCrypto::kKeyLength)
        throw JournalCryptoError(QStringLiteral("Vault key must be 32 bytes"));
    m_store->write(storeKey(), QString::fromLatin1(key.toBase64()));
}

JournalSealed JournalCrypto::encryptJson(const QVariantMap& map) {
    QByteArray key = ensureVaultKey();
    const QByteArray plain =
        QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
    JournalSealed sealed = sealWith(key, plain);
    E2eCrypto::wipe(key);
    return sealed;
}

QVariantMap JournalCrypto::decryptJson(const QString& ciphertext, const QString& nonce) {
    QByteArray key = ensureVaultKey();
    const QByteArray plain = openWith(key, ciphertext, nonce);
    E2eCrypto::wipe(key);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(plain, &error);
    if (error.error != QJsonParseError::NoError)
        throw JournalCryptoError(QStringLiteral("Sealed value is not JSON"));
    // Valid JSON can still be an array, which could not become a map.
    if (!doc.isObject()) throw JournalCryptoError(QStringLiteral("Sealed value is not an object"));
    return doc.object().toVariantMap();
}

QByteArray JournalCrypto::encryptBytes(const QByteArray& plain) {
    QByteArray key = ensureVaultKey();
    const QByteArray nonce = E2eCrypto::randomBytes(E2eCrypto::kNonceLength);
    // The blob is 12 bytes of nonce, the ciphertext at the plaintext's length and a 16-byte tag,
    // so 100 bytes become 128.
    QByteArray blob = nonce + E2eCrypto::aesGcmEncrypt(key, nonce, plain);
    E2eCrypto::wipe(key);
    return blob;
}

QByteArray JournalCrypto::decryptBytes(const QByteArray& blob) {
    // The minimum of 28 is nonce plus tag, 12 + 16, the blob of an empty plaintext. It also keeps
    // first() and sliced() below within range.
    if (blob.size() < kMinBlobLength)
        throw JournalCryptoError(QStringLiteral("Invalid encrypted blob"));
    QByteArray key = ensureVaultKey();
    QByteArray plain = E2eCrypto::aesGcmDecrypt(key, blob.first(E2eCrypto::kNonceLength),
                                                blob.sliced(E2eCrypto::kNonceLength));
    E2eCrypto::wipe(key);
    return plain;
}

QByteArray JournalCrypto::wrapKey() {
    QByteArray seed = m_keys.exportIdentitySeed();
    // The label is the message and the seed the HMAC key. SHA-256 yields 32 bytes, the length of
    // the vault key, and the same seed gives the same wrap key.
    QByteArray key = QMessageAuthenticationCode::hash(kWrapLabel, seed, QCryptographicHash::Sha256);
    E2eCrypto::wipe(seed);
    return key;
}

// Makes a vault key if none is stored yet. The result differs on each call through its nonce,
// though the wrapped key is the same.
JournalSealed JournalCrypto::wrapVaultKeyForServer() {
    QByteArray vault = ensureVaultKey();
    QByteArray wrap = wrapKey();
    JournalSealed sealed = sealWith(wrap, vault);
    E2eCrypto::wipe(vault);
    E2eCrypto::wipe(wrap);
    return sealed;
}

void JournalCrypto::unwrapVaultKeyFromServer(const QString& wrappedCiphertext,
                                             const QString& wrappedNonce) {
    QByteArray wrap = wrapKey();
    QByteArray vault;
    try {
        vault = openWith(wrap, wrappedCiphertext, wrappedNonce);
    } catch (...) {
        E2eCrypto::wipe(wrap);
        throw;
    }
    E2eCrypto::wipe(wrap);
    // Decryption proves which key sealed the value, not its length. Checking before the import
    // leaves the stored key untouched on failure and lets the bytes be wiped first.
    if (vault.size() != E2eCrypto::kKeyLength) {
        E2eCrypto::wipe(vault);
        throw JournalCryptoError(QStringLiteral("Invalid wrapped vault key"));
    }
    importVaultKey(vault);
    E2eCrypto::wipe(vault);
}

const Provider<JournalCrypto> journalCryptoProvider{[](ProviderContainer& c) {
    return std::make_unique<JournalCrypto>(c.read(appSecureStorageProvider).store(),
                                           c.read(deviceKeyStoreProvider));
}};
