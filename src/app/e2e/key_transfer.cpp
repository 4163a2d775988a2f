/*
 * Packs a 32-byte seed into a code protected by a PIN and unpacks it again, using OpenSSL. Sealing
 * draws a salt and a nonce, derives a key from PIN and salt, encrypts, and writes everything
 * except the PIN into the code. Opening cuts the same fields out by offset, derives the key again
 * and releases the seed only once the tag matches. Failures leave as KeyTransferError with a kind
 * that separates bad arguments, unreadable codes, failed authentication and OpenSSL errors. The
 * future-returning forms wrap the blocking ones, so both follow one path.
 */
#include "e2e/key_transfer.h"

#include <QtConcurrent/QtConcurrentRun>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

[[noreturn]] void cryptoFailure(const char* what) {
    throw KeyTransferError(KeyTransferError::Kind::Crypto, QString::fromLatin1(what));
}

// Wipes the derived key however the function that holds it is left.
struct KeyGuard {
    // Held by reference, so the guard must be declared after the key: locals are destroyed in
    // reverse order, and the bytes have to be overwritten while the array still exists.
    QByteArray& key;
    ~KeyGuard() {
        if (!key.isEmpty()) OPENSSL_cleanse(key.data(), static_cast<size_t>(key.size()));
    }
};

const unsigned char* bytes(const QByteArray& a) {
    return reinterpret_cast<const unsigned char*>(a.constData());
}

unsigned char* bytes(QByteArray& a) {
    return reinterpret_cast<unsigned char*>(a.data());
}

}  // namespace

// The UTF-8 copy is made from m_message because the parameter has already been moved from, which
// relies on m_message being declared before m_utf8. It is kept as a member so that the pointer
// returned by what() stays valid as long as the exception does.
KeyTransferError::KeyTransferError(Kind kind, QString message)
    : m_kind(kind), m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

// A count of zero gives an empty array without touching the generator. RAND_bytes reports success
// only with 1, so any other result throws and the zero-filled buffer is never returned.
QByteArray KeyTransfer::randomBytes(int n) {
    QByteArray out(n, '\0');
    if (n > 0 && RAND_bytes(bytes(out), n) != 1) cryptoFailure("Secure random generator failed");
    return out;
}

QString KeyTransfer::randomPin() {
    QString pin;
    while (pin.size() < 6) {
        // Taking all 256 values would give the digits 0 to 5 26 chances each and 6 to 9 only 25.
        // With the rejection, 249 gives '9', while 250 to 255 draw another byte.
        const auto b = static_cast<unsigned char>(randomBytes(1).at(0));
        // 250 is the largest multiple of 10 that fits a byte: rejecting the
        // rest keeps every digit equally likely.
        if (b < 250) pin.append(QChar(u'0' + b % 10));
    }
    return pin;
}

QByteArray KeyTransfer::deriveKey(const QString& pin, const QByteArray& salt) {
    // One byte per character: the PIN is ASCII digits.
    QByteArray password = pin.toLatin1();
    QByteArray key(32, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                                     bytes(salt), static_cast<int>(salt.size()), kIterations,
                                     EVP_sha256(), static_cast<int>(key.size()), bytes(key));
    // Wiped before the result is checked, so that the PIN bytes are also cleared when the
    // derivation fails and throws.
    OPENSSL_cleanse(password.data(), static_cast<size_t>(password.size()));
    if (ok != 1) cryptoFailure("Key derivation failed");
    return key;
}

QByteArray KeyTransfer::sealWith(const QByteArray& seed, const QString& pin, const QByteArray& salt,
                                 const QByteArray& nonce) {
    // The sizes are checked before the slow key derivation, and a wrong one would also shift the
    // fixed offsets at which openBlocking reads the fields.
    if (seed.size() != kSeedLength)
        throw KeyTransferError(KeyTransferError::Kind::Argument,
                               QStringLiteral("Identity seed must be 32 bytes"));
    if (salt.size() != kSaltLength || nonce.size() != kNonceLength)
        throw KeyTransferError(KeyTransferError::Kind::Argument,
                               QStringLiteral("Salt must be 16 bytes and nonce 12 bytes"));

    QByteArray key = deriveKey(pin, salt);
    KeyGuard guard{key};

    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) cryptoFailure("Cipher context allocation failed");
    // The order matters: the cipher is chosen first, then the nonce length is set on it, and only
    // then are key and nonce loaded, because the nonce is read with the length in force at that
    // moment.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1)
        cryptoFailure("Cipher set-up failed");

    // GCM adds no padding, so 32 seed bytes give 32 ciphertext bytes and the final call adds none.
    // That call is still needed, as it completes the tag fetched next.
    QByteArray ciphertext(seed.size(), '\0');
    int len = 0;
    int finalLen = 0;
    if (EVP_EncryptUpdate(ctx.get(), bytes(ciphertext), &len, bytes(seed),
                          static_cast<int>(seed.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), bytes(ciphertext) + len, &finalLen) != 1)
        cryptoFailure("Encryption failed");
    QByteArray tag(kTagLength, '\0');
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, tag.data()) != 1)
        cryptoFailure("Encryption failed");

    QByteArray code;
    code.reserve(kCodeLength);
    // With the version at offset 0, the salt takes bytes 1 to 16, the nonce 17 to 28, the
    // ciphertext 29 to 60 and the tag 61 to 76. openBlocking depends on exactly this order.
    code.append(char(kVersion));
    code.append(salt);
    code.append(nonce);
    code.append(ciphertext);
    code.append(tag);
    return code;
}

QByteArray KeyTransfer::sealBlocking(const QByteArray& seed, const QString& pin) {
    // Checked here as well as in sealWith, so that a bad seed fails before any random bytes are
    // drawn.
    if (seed.size() != kSeedLength)
        throw KeyTransferError(KeyTransferError::Kind::Argument,
                               QStringLiteral("Identity seed must be 32 bytes"));
    return sealWith(seed, pin, randomBytes(kSaltLength), randomBytes(kNonceLength));
}

QByteArray KeyTransfer::openBlocking(const QByteArray& code, const QString& pin) {
    // The version is judged before the length, because the expected length holds for this version
    // only: a short code of another version is reported as unsupported, not as truncated.
    if (code.isEmpty() || static_cast<unsigned char>(code.at(0)) != kVersion)
        throw KeyTransferError(KeyTransferError::Kind::Format,
                               QStringLiteral("Unsupported transfer code version"));
    if (code.size() < kCodeLength)
        throw KeyTransferError(KeyTransferError::Kind::Format,
                               QStringLiteral("Transfer code is truncated"));

    const QByteArray salt = code.mid(1, kSaltLength);
    const QByteArray nonce = code.mid(1 + kSaltLength, kNonceLength);
    const int cipherStart = 1 + kSaltLength + kNonceLength;
    // For a 77-byte code this is 77 - 29 - 16 = 32 bytes. A longer code yields a longer
    // ciphertext, which then has to match the tag as a whole.
    const QByteArray ciphertext = code.mid(cipherStart, code.size() - cipherStart - kTagLength);
    QByteArray tag = code.right(kTagLength);

    QByteArray key = deriveKey(pin, salt);
    KeyGuard guard{key};

    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) cryptoFailure("Cipher context allocation failed");
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1)
        cryptoFailure("Cipher set-up failed");

    QByteArray plain(ciphertext.size(), '\0');
    int len = 0;
    // The expected tag must be set before the final call, which does the comparison. Until then
    // the decrypted bytes are unauthenticated and must not leave this function.
    if (EVP_DecryptUpdate(ctx.get(), bytes(plain), &len, bytes(ciphertext),
                          static_cast<int>(ciphertext.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, tag.data()) != 1)
        cryptoFailure("Decryption failed");
    int finalLen = 0;
    if (EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + len, &finalLen) != 1) {
        // A wrong PIN gives a different key and ends here too, so the two causes cannot be told
        // apart. The unauthenticated output is wiped before throwing.
        OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
        throw KeyTransferError(KeyTransferError::Kind::Authentication,
                               QStringLiteral("Message authentication failed"));
    }
    plain.truncate(len + finalLen);
    return plain;
}

// The lambda holds its own copies of the arguments, so the caller's may go away while the worker
// is still running.
QFuture<QByteArray> KeyTransfer::seal(QByteArray seed, QString pin) {
    return QtConcurrent::run([seed, pin] { return sealBlocking(seed, pin); });
}

QFuture<QByteArray> KeyTransfer::open(QByteArray code, QString pin) {
    return QtConcurrent::run([code, pin] { return openBlocking(code, pin); });
}
