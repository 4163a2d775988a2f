/*
 * Stores and reads the account's end-to-end keys as text entries in the credential store. Each
 * entry name passes through scoped, which asks for the signed-in user on every call and throws
 * when there is none. Binary keys are written as Base64 and decoded strictly on the way back. The
 * identity and the device id are created on first use, and importing another identity removes the
 * session keys. Session entries are found again by their prefix and account suffix, as no separate
 * list of them is kept.
 */
#include "e2e/device_key_store.h"

#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "e2e/e2e_crypto.h"

#include <QJsonArray>

namespace {

QString b64(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

}  // namespace

DeviceKeyStore::DeviceKeyStore(std::shared_ptr<CredentialStore> store,
                               std::function<std::optional<QString>()> userId)
    : m_store(std::move(store)), m_userId(std::move(userId)) {}

// An unset callback, no user and an empty user id are treated alike, so no entry is ever written
// without an account.
QString DeviceKeyStore::scoped(const QString& name) const {
    const auto user = m_userId ? m_userId() : std::nullopt;
    if (!user || user->isEmpty()) throw E2eStateError(QStringLiteral("No signed-in user"));
    return accountScopedKey(*user, name);
}

QString DeviceKeyStore::accountSuffix() const {
    // accountScopedKey puts the account after the name; an empty name shows
    // what follows it.
    return scoped(QString());
}

// A missing entry gives an empty array, not an error, so callers check for presence or length
// themselves.
QByteArray DeviceKeyStore::readBase64(const QString& name) {
    const auto value = m_store->read(scoped(name));
    if (!value) return {};
    // Without the abort option Qt skips invalid characters, and a damaged entry would decode to a
    // different key instead of failing.
    const auto decoded =
        QByteArray::fromBase64Encoding(value->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw E2eStateError(QStringLiteral("Stored key is not valid Base64: ") + name);
    return *decoded;
}

DeviceKeyStore::Identity DeviceKeyStore::ensureIdentityKeys() {
    const auto priv = m_store->read(scoped(E2eKeyNames::identityPrivate));
    const auto pub = m_store->read(scoped(E2eKeyNames::identityPublic));
    if (priv && pub) {
        const QByteArray seed = readBase64(E2eKeyNames::identityPrivate);
        const QByteArray publicKey = readBase64(E2eKeyNames::identityPublic);
        // A present but malformed identity throws and is not replaced, so a damaged entry never
        // silently becomes a new identity.
        if (seed.size() != E2eCrypto::kKeyLength || publicKey.size() != E2eCrypto::kKeyLength)
            throw E2eStateError(QStringLiteral("Stored identity key has the wrong length"));
        // importIdentity stores the seed as given, so it is clamped on reading. Clamping twice
        // changes nothing, and X25519 clamps by itself, so the public key still fits.
        return {E2eCrypto::clampX25519(seed), publicKey};
    }
    // Either half missing: a half-written identity is replaced as a whole.
    const auto pair = E2eCrypto::x25519Generate();
    m_store->write(scoped(E2eKeyNames::identityPrivate), b64(pair.privateKey));
    m_store->write(scoped(E2eKeyNames::identityPublic), b64(pair.publicKey));
    return {pair.privateKey, pair.publicKey};
}

// Creates an identity if there is none yet, so exporting can write to the store.
QByteArray DeviceKeyStore::exportIdentitySeed() {
    return ensureIdentityKeys().identity;
}

void DeviceKeyStore::importIdentity(const QByteArray& seed) {
    // Checked before the first write, so a rejected seed leaves the present identity and its
    // sessions in place.
    if (seed.size() != E2eCrypto::kKeyLength)
        throw E2eArgumentError(QStringLiteral("Identity seed must be 32 bytes"));
    const auto pair = E2eCrypto::x25519FromSeed(seed);
    m_store->write(scoped(E2eKeyNames::identityPrivate), b64(seed));
    m_store->write(scoped(E2eKeyNames::identityPublic), b64(pair.publicKey));
    // Only session keys are removed; the device id and the pinned partner keys stay.
    clearSessions();
}

QString DeviceKeyStore::deviceId() {
    const QString key = scoped(E2eKeyNames::deviceId);
    if (const auto stored = m_store->read(key)) return *stored;
    // 16 random bytes become 24 URL-safe characters, the last two being "=" padding. The id is
    // written once and returned unchanged from then on.
    const QString id = QString::fromLatin1(E2eCrypto::randomBytes(16).toBase64(
        QByteArray::Base64UrlEncoding | QByteArray::KeepTrailingEquals));
    m_store->write(key, id);
    return id;
}

// On a new account this call also creates and stores the device id and the identity. Later bundles
// repeat both and differ in the pre-key.
QJsonObject DeviceKeyStore::buildUploadBundle() {
    const QString id = deviceId();
    const Identity identity = ensureIdentityKeys();
    // A fresh pre-key per bundle; its private half is never kept. Peers use
    // the identity key alone.
    const QString preKey = b64(E2eCrypto::x25519Generate().publicKey);
    return QJsonObject{{QStringLiteral("deviceId"), id},
                       {QStringLiteral("identityPublicKey"), b64(identity.publicKey)},
                       {QStringLiteral("signedPreKey"), preKey},
                       {QStringLiteral("signedPreKeyId"), 1},
                       {QStringLiteral("signedPreKeySignature"), preKey},
                       {QStringLiteral("oneTimePreKeys"), QJsonArray()}};
}

void DeviceKeyStore::saveSessionKey(const QString& conversationId, const QByteArray& key) {
    m_store->write(scoped(E2eKeyNames::sessionPrefix + conversationId), b64(key));
}

std::optional<QByteArray> DeviceKeyStore::loadSessionKey(const QString& conversationId) {
    // Presence is tested first because readBase64 returns an empty array for a missing entry,
    // which could not be told from an empty key.
    if (!m_store->read(scoped(E2eKeyNames::sessionPrefix + conversationId))) return std::nullopt;
    return readBase64(E2eKeyNames::sessionPrefix + conversationId);
}

QByteArray DeviceKeyStore::sessionSecret(const QString& conversationId) {
    auto key = loadSessionKey(conversationId);
    if (!key) throw E2eStateError(QStringLiteral("No E2E session for ") + conversationId);
    return *key;
}

void DeviceKeyStore::clearSession(const QString& conversationId) {
    m_store->remove(scoped(E2eKeyNames::sessionPrefix + conversationId));
}

QStringList DeviceKeyStore::sessionConversationIds() {
    const QString suffix = accountSuffix();
    QStringList ids;
    for (const QString& key : m_store->keys()) {
        // Both ends must match: the prefix picks session entries, the suffix leaves out those of
        // other accounts.
        if (!key.startsWith(E2eKeyNames::sessionPrefix) || !key.endsWith(suffix)) continue;
        // What lies between prefix and suffix is the conversation id. With the 12-character
        // prefix, id "c1" and a 5-character suffix, the key has 19 characters and mid(12, 2)
        // returns "c1".
        ids << key.mid(E2eKeyNames::sessionPrefix.size(),
                       key.size() - E2eKeyNames::sessionPrefix.size() - suffix.size());
    }
    return ids;
}

void DeviceKeyStore::clearSessions() {
    // The ids are collected in full before the first removal, so the store is not changed while
    // its keys are being walked.
    for (const QString& id : sessionConversationIds()) clearSession(id);
}

// Returns the Base64 text exactly as pinned, without decoding or checking it.
std::optional<QString> DeviceKeyStore::pinnedPartnerKey(const QString& partnerUserId) {
    return m_store->read(scoped(E2eKeyNames::partnerPrefix + partnerUserId));
}

// Writes over an existing pin without comparing; a changed key can only be noticed by reading
// pinnedPartnerKey before this call.
void DeviceKeyStore::pinPartnerKey(const QString& partnerUserId,
                                   const QString& identityPublicKeyBase64) {
    m_store->write(scoped(E2eKeyNames::partnerPrefix + partnerUserId), identityPublicKeyBase64);
}

const Provider<DeviceKeyStore> deviceKeyStoreProvider{[](ProviderContainer& c) {
    ProviderContainer* container = &c;
    return std::make_unique<DeviceKeyStore>(
        c.read(appSecureStorageProvider).store(), [container]() -> std::optional<QString> {
            // Asking first keeps a key lookup from creating the session as a side effect.
            if (!container->exists(sessionProvider)) return std::nullopt;
            const auto& me = container->read(sessionProvider).state().me;
            if (!me) return std::nullopt;
            return me->id;
        });
}};
