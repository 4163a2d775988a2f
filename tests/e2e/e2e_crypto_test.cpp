// Known answers computed independently with Python's `cryptography` package
// (X25519PrivateKey, AESGCM), written here as fixed bytes.
#include "e2e/e2e_crypto.h"
#include "e2e/device_key_store.h"
#include "e2e/e2e_session.h"
#include "sign_in_fixture.h"

#include <gtest/gtest.h>

namespace {

// Counts up from `first`. From 101 the last byte is 132 (0x84), beyond a signed char, but the cast
// keeps its bits.
QByteArray seedFrom(int first) {
    QByteArray seed(32, '\0');
    for (int i = 0; i < 32; ++i) seed[i] = char(first + i);
    return seed;
}

const QByteArray kSeedA = seedFrom(1);    // 01 02 .. 20
const QByteArray kSeedB = seedFrom(101);  // 65 66 .. 84
// Seed A after X25519 clamping: the low three bits of the first byte are cleared (01 becomes 00),
// and in the last byte the top bit is cleared and the next one set (20 becomes 60).
const QByteArray kClampedA =
    QByteArray::fromHex("0002030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f60");
const QString kPublicA = QStringLiteral("B6N8vBQgk8i3VdwbEOhstCY3StFqqFPtC9/AsrhtHHw=");
const QString kPublicB = QStringLiteral("VxR2nRFr92Q2rnS8eT0sMK0ZA8WaxSc4BcfiaYtBDDY=");
const QByteArray kShared =
    QByteArray::fromHex("c9ea6a3f79a000b60b076d4afc990b272f3f0b5aaa3f0b8713c209273e363863");
const QByteArray kNonce = QByteArray::fromHex("c8c9cacbcccdcecfd0d1d2d3");

// The lambda holds its own copy of `user`, because the key store calls it long after the parameter
// is gone.
DeviceKeyStore storeFor(std::shared_ptr<MemoryCredentialStore> store, const QString& user) {
    return DeviceKeyStore(std::move(store), [user] { return std::optional(user); });
}

}  // namespace

TEST(E2eKnownAnswers, IdentityAndSessionKeyDerivation) {
    const auto a = E2eCrypto::x25519FromSeed(kSeedA);
    EXPECT_EQ(a.privateKey, kClampedA);
    EXPECT_EQ(QString::fromLatin1(a.publicKey.toBase64()), kPublicA);
    EXPECT_EQ(E2eCrypto::x25519FromSeed(kClampedA).publicKey,
              a.publicKey);  // clamping is idempotent

    // Each side derives the same session key through the key store.
    auto storeA = std::make_shared<MemoryCredentialStore>();
    auto storeB = std::make_shared<MemoryCredentialStore>();
    auto keysA = storeFor(storeA, "u-a");
    auto keysB = storeFor(storeB, "u-b");
    keysA.importIdentity(kSeedA);
    keysB.importIdentity(kSeedB);
    EXPECT_EQ(QString::fromLatin1(keysB.ensureIdentityKeys().publicKey.toBase64()), kPublicB);
    // Each side gets only the other's public key. Both results are compared with the fixed answer
    // and not just with each other, so a mistake made alike on both sides would still show.
    E2eSession(keysA).deriveWithPartner("c1", kPublicB);
    E2eSession(keysB).deriveWithPartner("c1", kPublicA);
    EXPECT_EQ(keysA.loadSessionKey("c1"), kShared);
    EXPECT_EQ(keysB.loadSessionKey("c1"), kShared);
    // Stored as Base64 under the account's own key name.
    EXPECT_EQ(storeA->values.value("e2e_session_c1@u-a"), QString::fromLatin1(kShared.toBase64()));
    // The stored private key is the seed exactly as imported, not its clamped form, so an export
    // gives back the same bytes.
    EXPECT_EQ(storeA->values.value("e2e_identity_private@u-a"),
              QString::fromLatin1(kSeedA.toBase64()));
}

TEST(E2eKnownAnswers, Envelope) {
    const struct {
        QString text;
        // Base64 of the encrypted UTF-8 with the 16-byte tag behind it. The first text is 39 bytes
        // in UTF-8, so 55 bytes in all, or 76 characters.
        QString ciphertext;
    } cases[] = {
        {QStringLiteral("Szia Bence! Ünnepi vacsora 7-kor? 🎉"),
         QStringLiteral(
             "6UUf2r9sp6DU7k7qCWiyfx8JrqOADRdfGKDXpp0tadJCAS+FyBS424w5rKtSknjMNPZVM/KnvA==")},
        {QString(), QStringLiteral("1FMqR13PDBavBOcTzn4XhQ==")},  // the tag alone
    };
    for (const auto& c : cases) {
        const auto sealed = E2eSession::seal(kShared, kNonce, c.text);
        EXPECT_EQ(sealed.ciphertext, c.ciphertext);
        // The 12 nonce bytes fill 16 Base64 characters without padding. The header is compared
        // whole, so an additional field would fail too.
        EXPECT_EQ(sealed.header, (QJsonObject{{"v", 1}, {"nonce", "yMnKy8zNzs/Q0dLT"}}));
        EXPECT_EQ(E2eSession::open(kShared, c.ciphertext, sealed.header), c.text);
    }
}

TEST(E2eEnvelope, ReadersIgnoreTheVersionAndRefuseWhatDoesNotAuthenticate) {
    const QString text = QStringLiteral("titok");
    const auto sealed = E2eSession::seal(kShared, kNonce, text);
    // Only the version differs from the sealed header; the nonce, which opening does need, stays.
    QJsonObject v2 = sealed.header;
    v2["v"] = 2;
    EXPECT_EQ(E2eSession::open(kShared, sealed.ciphertext, v2), text);

    QByteArray flipped = QByteArray::fromBase64(sealed.ciphertext.toLatin1());
    // One flipped bit leaves the length and the Base64 valid, so only the tag check can refuse it.
    flipped[0] = char(flipped[0] ^ 1);
    QByteArray otherKey = kShared;
    otherKey[5] = char(otherKey[5] ^ 0x40);
    // Malformed input and failed authentication must raise the same error type, so callers need to
    // catch just one. "AAAA" is valid Base64 but decodes to three bytes, too few for the 12-byte
    // nonce and for the 16-byte tag.
    const struct {
        const char* name;
        QByteArray key;
        QString ciphertext;
        QJsonObject header;
    } refused[] = {
        {"no nonce", kShared, sealed.ciphertext, QJsonObject{{"v", 1}}},
        {"nonce not a string", kShared, sealed.ciphertext, QJsonObject{{"v", 1}, {"nonce", 12}}},
        {"short nonce", kShared, sealed.ciphertext, QJsonObject{{"v", 1}, {"nonce", "AAAA"}}},
        {"changed byte", kShared, QString::fromLatin1(flipped.toBase64()), sealed.header},
        {"other key", otherKey, sealed.ciphertext, sealed.header},
        {"shorter than a tag", kShared, QStringLiteral("AAAA"), sealed.header},
        {"not Base64", kShared, QStringLiteral("***"), sealed.header},
    };
    for (const auto& r : refused)
        EXPECT_THROW(E2eSession::open(r.key, r.ciphertext, r.header), E2eCryptoError) << r.name;
}

TEST(E2eEnvelope, FreshNonceForEveryEncryption) {
    auto store = std::make_shared<MemoryCredentialStore>();
    auto keys = storeFor(store, "u-a");
    // Puts the session key in place directly, so encryptText needs no partner or key exchange.
    keys.saveSessionKey("c1", kShared);
    E2eSession session(keys);
    const auto first = session.encryptText("c1", "same");
    const auto second = session.encryptText("c1", "same");
    EXPECT_NE(first.header.value("nonce"), second.header.value("nonce"));
    // Under one key, AES-GCM with a repeated nonce would turn the same text into the same
    // ciphertext and expose how different texts relate.
    EXPECT_NE(first.ciphertext, second.ciphertext);
    EXPECT_EQ(first.header.value("nonce").toString().size(), 16);
    // Empty text still carries the 16-byte tag, which is 24 Base64 characters.
    EXPECT_EQ(session.encryptText("c1", "").ciphertext.size(), 24);
    EXPECT_EQ(session.decryptText("c1", second.ciphertext, second.header), "same");
}
