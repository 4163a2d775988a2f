/*
 * Checks argument lengths, then passes raw pointers to OpenSSL through owning handles, so a
 * failure that throws midway still frees what was allocated. Each private key goes through
 * privateKeyOf and each AES-GCM call through gcmContext, which is where their sizes are enforced.
 * No state outlives a call, so the functions can run in any order and nothing here remembers which
 * nonces a key has already used.
 */
#include "e2e/e2e_crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

// unique_ptr skips the deleter for a null pointer, so a failed allocation can be held first and
// tested afterwards.
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct GcmCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using GcmCtx = std::unique_ptr<EVP_CIPHER_CTX, GcmCtxFree>;

[[noreturn]] void fail(const char* what) {
    throw E2eCryptoError(QString::fromLatin1(what));
}

// The const overload reads the buffer in place. The one below goes through data(), which detaches
// a shared array, so writes never reach another copy of it.
const unsigned char* u8(const QByteArray& a) {
    return reinterpret_cast<const unsigned char*>(a.constData());
}
unsigned char* u8(QByteArray& a) {
    return reinterpret_cast<unsigned char*>(a.data());
}

Pkey privateKeyOf(const QByteArray& scalar) {
    if (scalar.size() != E2eCrypto::kKeyLength) fail("X25519 keys are 32 bytes");
    Pkey key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, u8(scalar), size_t(scalar.size())));
    if (!key) fail("X25519 private key rejected");
    return key;
}

GcmCtx gcmContext(bool encrypt, const QByteArray& key, const QByteArray& nonce) {
    if (key.size() != E2eCrypto::kKeyLength) fail("AES-256-GCM keys are 32 bytes");
    if (nonce.size() != E2eCrypto::kNonceLength) fail("AES-GCM nonces are 12 bytes");
    GcmCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) fail("Cipher context allocation failed");
    const auto init = encrypt ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
    // The first call picks the cipher without key or nonce, because the nonce length has to be set
    // before the nonce itself is handed over.
    if (init(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, E2eCrypto::kNonceLength, nullptr) !=
            1 ||
        init(ctx.get(), nullptr, nullptr, u8(key), u8(nonce)) != 1)
        fail("Cipher set-up failed");
    return ctx;
}

}  // namespace

namespace E2eCrypto {

void wipe(QByteArray& bytes) {
    // OPENSSL_cleanse is not optimised away as a plain memset may be. data() detaches first, so
    // the shared bytes are overwritten only if this array is their sole owner.
    if (!bytes.isEmpty()) OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
}

QByteArray randomBytes(int n) {
    QByteArray out(n, '\0');
    if (n > 0 && RAND_bytes(u8(out), n) != 1) fail("Secure random generator failed");
    return out;
}

QByteArray clampX25519(QByteArray scalar) {
    if (scalar.size() != kKeyLength) fail("X25519 keys are 32 bytes");
    // Clears the lowest three bits: 0xFF becomes 0xF8. In the last byte bit 7 is cleared and bit 6
    // set: 0xFF becomes 0x7F and 0x00 becomes 0x40. The scalar came by value, so the caller's
    // array keeps its bytes.
    scalar[0] = char(uchar(scalar[0]) & 248);
    scalar[31] = char((uchar(scalar[31]) & 127) | 64);
    return scalar;
}

X25519KeyPair x25519FromSeed(const QByteArray& seed) {
    X25519KeyPair pair;
    pair.privateKey = clampX25519(seed);
    const Pkey key = privateKeyOf(pair.privateKey);
    // Goes in as the buffer's capacity and comes back as the number of bytes written, hence the
    // second check.
    size_t len = kKeyLength;
    pair.publicKey = QByteArray(kKeyLength, '\0');
    if (EVP_PKEY_get_raw_public_key(key.get(), u8(pair.publicKey), &len) != 1 || len != kKeyLength)
        fail("X25519 public key failed");
    return pair;
}

X25519KeyPair x25519Generate() {
    QByteArray seed = randomBytes(kKeyLength);
    X25519KeyPair pair = x25519FromSeed(seed);
    wipe(seed);
    return pair;
}

QByteArray x25519SharedSecret(const QByteArray& privateKey, const QByteArray& peerPublicKey) {
    if (peerPublicKey.size() != kKeyLength) fail("X25519 keys are 32 bytes");
    const Pkey mine = privateKeyOf(privateKey);
    const Pkey peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, u8(peerPublicKey),
                                                size_t(peerPublicKey.size())));
    if (!peer) fail("X25519 public key rejected");
    const PkeyCtx ctx(EVP_PKEY_CTX_new(mine.get(), nullptr));
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 ||
        EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1)
        fail("X25519 agreement failed");
    size_t len = kKeyLength;
    QByteArray secret(kKeyLength, '\0');
    // A low-order peer key gives the all-zero secret, which OpenSSL refuses.
    if (EVP_PKEY_derive(ctx.get(), u8(secret), &len) != 1 || len != kKeyLength)
        fail("X25519 agreement failed");
    return secret;
}

QByteArray aesGcmEncrypt(const QByteArray& key, const QByteArray& nonce, const QByteArray& plain) {
    const GcmCtx ctx = gcmContext(true, key, nonce);
    // Five plain bytes give 21: the ciphertext at 0 to 4 and the tag at 5 to 20.
    QByteArray out(plain.size() + kTagLength, '\0');
    int len = 0, finalLen = 0;
    // Empty input skips the update but still yields a 16-byte tag. The tag exists only once the
    // final call has run. A nonce must not be used twice under one key, since GCM then loses its
    // protection.
    if ((!plain.isEmpty() &&
         EVP_EncryptUpdate(ctx.get(), u8(out), &len, u8(plain), int(plain.size())) != 1) ||
        EVP_EncryptFinal_ex(ctx.get(), u8(out) + len, &finalLen) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLength,
                            out.data() + plain.size()) != 1)
        fail("Encryption failed");
    return out;
}

QByteArray aesGcmDecrypt(const QByteArray& key, const QByteArray& nonce,
                         const QByteArray& ciphertextAndTag) {
    // Without this check bodyLength below would be negative.
    if (ciphertextAndTag.size() < kTagLength) fail("Ciphertext is shorter than its tag");
    const GcmCtx ctx = gcmContext(false, key, nonce);
    const int bodyLength = int(ciphertextAndTag.size()) - kTagLength;
    QByteArray tag = ciphertextAndTag.right(kTagLength);
    QByteArray plain(bodyLength, '\0');
    int len = 0, finalLen = 0;
    if ((bodyLength > 0 &&
         EVP_DecryptUpdate(ctx.get(), u8(plain), &len, u8(ciphertextAndTag), bodyLength) != 1) ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, tag.data()) != 1)
        fail("Decryption failed");
    // The final call is what compares the tag. Until it succeeds the decrypted bytes are
    // unverified, so they are wiped and never returned.
    if (EVP_DecryptFinal_ex(ctx.get(), u8(plain) + len, &finalLen) != 1) {
        wipe(plain);
        fail("Message authentication failed");
    }
    plain.truncate(len + finalLen);
    return plain;
}

}  // namespace E2eCrypto
