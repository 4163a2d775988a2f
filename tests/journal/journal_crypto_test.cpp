// The journal vault: sealing, the blob form, and wrapping the vault key
// under the identity seed.

#include "core/journal/journal_crypto.h"
#include "core/session/session.h"
#include "e2e/device_key_store.h"
#include "e2e/e2e_crypto.h"
#include "sign_in_fixture.h"

#include <QMessageAuthenticationCode>

#include <gtest/gtest.h>

namespace {

// Exercises JournalCrypto on an in-memory credential store, with a DeviceKeyStore supplying the
// identity seed. One vault key per account seals maps into a ciphertext and a nonce, and bytes
// into a single blob; the key itself travels wrapped under the seed. Tests switch accounts by
// changing `user`, and build a second store to act as another device. Failures have two types:
// JournalCryptoError for a wrong shape or length, E2eCryptoError when decryption itself refuses.
class JournalCryptoTest : public ::testing::Test {
protected:
    std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
    QString user = QStringLiteral("u-anna");
    // The lambda reads `user` at each call, so assigning it later changes the account. The members
    // are initialised in this order, and `crypto` needs both `store` and `keys`.
    DeviceKeyStore keys{store, [this] { return std::optional<QString>(user); }};
    JournalCrypto crypto{store, keys};

    QString storedVaultKey() {
        return store->read(accountScopedKey(user, "journal_vault_key_v1")).value_or(QString());
    }
};

TEST_F(JournalCryptoTest, TheVaultKeyIsMadeOnceAndKeptPerAccount) {
    const QByteArray key = crypto.ensureVaultKey();
    EXPECT_EQ(key.size(), 32);
    // 32 bytes in base64 with padding: 11 groups of 4 characters, 44 in all.
    EXPECT_EQ(storedVaultKey().size(), 44);
    EXPECT_EQ(crypto.ensureVaultKey(), key);
    user = "u-bence";
    EXPECT_NE(crypto.ensureVaultKey(), key);
}

TEST_F(JournalCryptoTest, TwoSealingsDifferAndOpenToTheSameMap) {
    const QVariantMap map{{"title", "Trip"}, {"n", 3}};
    const JournalSealed a = crypto.encryptJson(map);
    const JournalSealed b = crypto.encryptJson(map);
    // Both sealings use the same key, and AES-GCM loses its protection when a nonce repeats under
    // one key.
    EXPECT_NE(a.nonce, b.nonce);
    EXPECT_NE(a.ciphertext, b.ciphertext);
    EXPECT_EQ(QByteArray::fromBase64(a.nonce.toLatin1()).size(), 12);
    EXPECT_EQ(crypto.decryptJson(a.ciphertext, a.nonce), crypto.decryptJson(b.ciphertext, b.nonce));
    EXPECT_EQ(crypto.decryptJson(a.ciphertext, a.nonce).value("title").toString(), "Trip");
}

TEST_F(JournalCryptoTest, BlobsAndTheirFailures) {
    const QByteArray empty = crypto.encryptBytes({});
    // A 12-byte nonce and a 16-byte tag around no content: 28 bytes is the shortest valid blob.
    EXPECT_EQ(empty.size(), 28);
    EXPECT_TRUE(crypto.decryptBytes(empty).isEmpty());
    const QByteArray blob = crypto.encryptBytes("file bytes");
    EXPECT_EQ(crypto.decryptBytes(blob), "file bytes");
    try {
        // One byte below that minimum, so it is refused for its length.
        crypto.decryptBytes(QByteArray(27, 'x'));
        FAIL() << "a short blob opened";
    } catch (const JournalCryptoError& e) {
        EXPECT_EQ(e.message(), "Invalid encrypted blob");
    }
    QByteArray tampered = blob;
    // One flipped bit makes the tag check fail, so the call throws and returns no altered bytes.
    tampered[14] = tampered[14] ^ 1;
    EXPECT_THROW(crypto.decryptBytes(tampered), E2eCryptoError);
}

TEST_F(JournalCryptoTest, SealedValuesOfTheWrongShapeFail) {
    const QByteArray key = crypto.ensureVaultKey();
    const QByteArray nonce(12, '\1');
    // Sealed with the real key, so it decrypts; it fails because the JSON inside is an array and
    // not a map.
    const QString array =
        QString::fromLatin1(E2eCrypto::aesGcmEncrypt(key, nonce, "[1]").toBase64());
    EXPECT_THROW(crypto.decryptJson(array, QString::fromLatin1(nonce.toBase64())),
                 JournalCryptoError);
    EXPECT_THROW(crypto.decryptJson("***", QString::fromLatin1(nonce.toBase64())),
                 JournalCryptoError);
    // Valid base64, but only 3 bytes, too few to hold the 16-byte tag.
    EXPECT_THROW(crypto.decryptJson("AAAA", QString::fromLatin1(nonce.toBase64())),
                 JournalCryptoError);
}

TEST_F(JournalCryptoTest, AnotherIdentityCannotUnwrapAndLeavesTheKeyAlone) {
    const JournalSealed wrapped = crypto.wrapVaultKeyForServer();
    // The 32-byte key plus the 16-byte tag is 48 bytes, 64 characters in base64; the 12-byte nonce
    // takes 16.
    EXPECT_EQ(wrapped.ciphertext.size(), 64);
    EXPECT_EQ(wrapped.nonce.size(), 16);
    const QString ours = storedVaultKey();

    auto otherStore = std::make_shared<MemoryCredentialStore>();
    // The account id is the same and only the store differs, so the refusal comes from the other
    // identity seed and not from the user.
    DeviceKeyStore otherKeys(otherStore, [] { return std::optional<QString>("u-anna"); });
    JournalCrypto other(otherStore, otherKeys);
    const QByteArray otherKey = other.ensureVaultKey();
    EXPECT_THROW(other.unwrapVaultKeyFromServer(wrapped.ciphertext, wrapped.nonce), E2eCryptoError);
    EXPECT_EQ(other.ensureVaultKey(), otherKey);

    // Linked: the same identity seed opens it and takes the server's key.
    otherKeys.importIdentity(keys.exportIdentitySeed());
    other.unwrapVaultKeyFromServer(wrapped.ciphertext, wrapped.nonce);
    EXPECT_EQ(other.ensureVaultKey(), crypto.ensureVaultKey());
    EXPECT_EQ(storedVaultKey(), ours);
}

TEST_F(JournalCryptoTest, AWrappedKeyOfTheWrongLengthOrAShortImportStoresNothing) {
    const QByteArray seed = keys.exportIdentitySeed();
    // Derives the same wrapping key as the class, an HMAC-SHA256 of the label keyed with the seed.
    // The sealed value therefore opens, and only the 16-byte length is left to refuse; with
    // another key the error would be E2eCryptoError.
    const QByteArray wrap = QMessageAuthenticationCode::hash("pexrud-wilmost-bazqe-k7", seed,
                                                             QCryptographicHash::Sha256);
    const QByteArray nonce(12, '\2');
    const QByteArray sealed = E2eCrypto::aesGcmEncrypt(wrap, nonce, QByteArray(16, 'k'));
    const QByteArray before = crypto.ensureVaultKey();
    try {
        crypto.unwrapVaultKeyFromServer(QString::fromLatin1(sealed.toBase64()),
                                        QString::fromLatin1(nonce.toBase64()));
        FAIL() << "a 16-byte key was taken";
    } catch (const JournalCryptoError& e) {
        EXPECT_EQ(e.message(), "Invalid wrapped vault key");
    }
    EXPECT_EQ(crypto.ensureVaultKey(), before);
    try {
        crypto.importVaultKey(QByteArray(31, 'x'));
        FAIL() << "a 31-byte key was taken";
    } catch (const JournalCryptoError& e) {
        EXPECT_EQ(e.message(), "Vault key must be 32 bytes");
    }
    // The length is checked before anything is stored, so the old key stays in use.
    EXPECT_EQ(crypto.ensureVaultKey(), before);
}

}  // namespace
