/*
 * Turns text messages into encrypted envelopes and back, one conversation at a time. A
 * conversation needs its key in the store first: deriveWithPartner computes one and puts it there,
 * and encryptText and decryptText look it up by conversation id on each call. Both then pass the
 * key to the static seal and open, which know nothing of the store. Malformed Base64, a header
 * without a nonce and plaintext that is not UTF-8 all surface as E2eCryptoError.
 */
#include "e2e/e2e_session.h"

#include "e2e/e2e_crypto.h"

#include <QStringDecoder>

namespace {

QByteArray decodeBase64(const QString& text, const char* what) {
    // Strict decoding: without the abort option Qt skips illegal characters and would return
    // shortened bytes instead of an error.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw E2eCryptoError(QStringLiteral("%1 is not valid Base64").arg(what));
    return *decoded;
}

}  // namespace

void E2eSession::deriveWithPartner(const QString& conversationId, const QString& partnerKeyBase64) {
    const DeviceKeyStore::Identity identity = m_keys.ensureIdentityKeys();
    const QByteArray partnerKey = decodeBase64(partnerKeyBase64, "Partner key");
    QByteArray secret = E2eCrypto::x25519SharedSecret(identity.identity, partnerKey);
    m_keys.saveSessionKey(conversationId, secret);
    E2eCrypto::wipe(secret);
}

E2eSession::Encrypted E2eSession::seal(const QByteArray& key, const QByteArray& nonce,
                                       const QString& text) {
    // The GCM output goes out as one Base64 string, while the nonce travels in the header because
    // open needs the same one.
    const QByteArray sealed = E2eCrypto::aesGcmEncrypt(key, nonce, text.toUtf8());
    return {QString::fromLatin1(sealed.toBase64()),
            QJsonObject{{QStringLiteral("v"), 1},
                        {QStringLiteral("nonce"), QString::fromLatin1(nonce.toBase64())}}};
}

QString E2eSession::open(const QByteArray& key, const QString& ciphertext,
                         const QJsonObject& header) {
    // "v" is not read: a later version with the same layout still opens.
    const QJsonValue nonce = header.value(QStringLiteral("nonce"));
    if (!nonce.isString()) throw E2eCryptoError(QStringLiteral("Envelope has no nonce"));
    const QByteArray plain = E2eCrypto::aesGcmDecrypt(key, decodeBase64(nonce.toString(), "Nonce"),
                                                      decodeBase64(ciphertext, "Ciphertext"));
    // The stateful decoder is used for its error flag; QString::fromUtf8 would silently put
    // replacement characters in place of bad bytes.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(plain);
    if (utf8.hasError()) throw E2eCryptoError(QStringLiteral("Plaintext is not UTF-8"));
    return text;
}

E2eSession::Encrypted E2eSession::encryptText(const QString& conversationId, const QString& text) {
    QByteArray key = m_keys.sessionSecret(conversationId);
    // Each message needs a new nonce, since the conversation's key stays the same and repeating a
    // nonce under one GCM key breaks both secrecy and authentication.
    const auto sealed = seal(key, E2eCrypto::randomBytes(E2eCrypto::kNonceLength), text);
    E2eCrypto::wipe(key);
    return sealed;
}

QString E2eSession::decryptText(const QString& conversationId, const QString& ciphertext,
                                const QJsonObject& header) {
    QByteArray key = m_keys.sessionSecret(conversationId);
    // The key is wiped on both ways out, and the rethrow leaves the original exception type for
    // the caller.
    try {
        const QString text = open(key, ciphertext, header);
        E2eCrypto::wipe(key);
        return text;
    } catch (...) {
        E2eCrypto::wipe(key);
        throw;
    }
}
