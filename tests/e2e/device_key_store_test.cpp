/*
 * Checks how DeviceKeyStore creates, persists, replaces and separates the keys of one device,
 * without a server. The tests act through the key store and then look straight into the credential
 * store's map, whose entry names end in the account, as in e2e_device_id@u-anna. The signed-in
 * account is a plain variable that the key store reads through a callback, so one test can switch
 * accounts or sign out while both stores live on.
 */
#include "e2e/device_key_store.h"
#include "e2e/e2e_crypto.h"
#include "sign_in_fixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class DeviceKeyStoreTest : public ::testing::Test {
protected:
    std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
    std::optional<QString> user = QStringLiteral("u-anna");
    // Must stay declared after `store`: members are initialized in declaration order, and this
    // initializer copies that pointer.
    DeviceKeyStore keys{store, [this] { return user; }};
};

}  // namespace

TEST_F(DeviceKeyStoreTest, FirstBundleMakesTheIdentityAndDeviceId) {
    const QJsonObject first = keys.buildUploadBundle();
    EXPECT_EQ(first.keys(),
              (QStringList{"deviceId", "identityPublicKey", "oneTimePreKeys", "signedPreKey",
                           "signedPreKeyId", "signedPreKeySignature"}));
    EXPECT_EQ(first.value("identityPublicKey").toString(),
              QString::fromLatin1(keys.ensureIdentityKeys().publicKey.toBase64()));
    EXPECT_EQ(first.value("signedPreKeySignature"), first.value("signedPreKey"));
    EXPECT_EQ(first.value("signedPreKeyId"), 1);
    EXPECT_TRUE(first.value("oneTimePreKeys").toArray().isEmpty());

    // The device id and identity persist from one bundle to the next, while the signed pre-key is
    // made anew for each.
    const QJsonObject second = keys.buildUploadBundle();
    EXPECT_EQ(second.value("deviceId"), first.value("deviceId"));
    EXPECT_EQ(second.value("identityPublicKey"), first.value("identityPublicKey"));
    EXPECT_NE(second.value("signedPreKey"), first.value("signedPreKey"));

    const QString id = first.value("deviceId").toString();
    // 16 bytes make 22 Base64 characters plus two of padding; the pattern takes the URL-safe
    // alphabet, with - and _ for + and /.
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9_-]{22}==$").match(id).hasMatch())
        << id.toStdString();
    EXPECT_EQ(store->values.value("e2e_device_id@u-anna"), id);
}

TEST_F(DeviceKeyStoreTest, HalfAnIdentityIsReplacedWhole) {
    // Only the public half exists, at the 44 characters a Base64 key of 32 bytes has.
    store->values.insert("e2e_identity_public@u-anna", QString(44, 'A'));
    const auto identity = keys.ensureIdentityKeys();
    // A new private half beside the old public one would fail here, since the public key is
    // computed again from the private one.
    EXPECT_EQ(E2eCrypto::x25519FromSeed(identity.identity).publicKey, identity.publicKey);
    EXPECT_NE(store->values.value("e2e_identity_public@u-anna"), QString(44, 'A'));
}

TEST_F(DeviceKeyStoreTest, ExportedSeedImportsToTheSameKeyElsewhere) {
    const QByteArray seed = keys.exportIdentitySeed();
    auto otherStore = std::make_shared<MemoryCredentialStore>();
    DeviceKeyStore other(otherStore, [] { return std::optional<QString>("u-anna"); });
    // Session keys derive from the identity, so one saved before the import must not outlive it.
    other.saveSessionKey("c-old", QByteArray(32, 'x'));
    other.importIdentity(seed);
    EXPECT_EQ(other.ensureIdentityKeys().publicKey, keys.ensureIdentityKeys().publicKey);
    EXPECT_FALSE(other.loadSessionKey("c-old").has_value());
}

TEST_F(DeviceKeyStoreTest, SeedsOfTheWrongLengthChangeNothing) {
    const auto before = keys.ensureIdentityKeys();
    keys.saveSessionKey("c1", QByteArray(32, 'k'));
    // The empty seed and the two lengths on either side of the valid 32.
    for (int length : {0, 31, 33}) {
        try {
            keys.importIdentity(QByteArray(length, '\x01'));
            ADD_FAILURE() << length << " bytes were accepted";
        } catch (const E2eArgumentError& e) {
            EXPECT_EQ(e.message(), "Identity seed must be 32 bytes");
        }
    }
    // The length check has to come before any write: a successful import drops the sessions, yet
    // here c1 survives.
    EXPECT_EQ(keys.ensureIdentityKeys().publicKey, before.publicKey);
    EXPECT_EQ(keys.loadSessionKey("c1"), QByteArray(32, 'k'));
}

TEST_F(DeviceKeyStoreTest, ClearingSessionsKeepsEverythingElse) {
    keys.ensureIdentityKeys();
    keys.deviceId();
    keys.saveSessionKey("c1", QByteArray(32, '1'));
    keys.saveSessionKey("c-2", QByteArray(32, '2'));
    store->values.insert("e2e_session_c1@u-bence", "b-key");  // another account's
    store->values.insert("accessToken", "t");
    const QStringList ids = keys.sessionConversationIds();
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()), (QSet<QString>{"c1", "c-2"}));
    keys.clearSessions();
    EXPECT_EQ(QSet<QString>(store->values.keyBegin(), store->values.keyEnd()),
              (QSet<QString>{"e2e_identity_private@u-anna", "e2e_identity_public@u-anna",
                             "e2e_device_id@u-anna", "e2e_session_c1@u-bence", "accessToken"}));
}

TEST_F(DeviceKeyStoreTest, KeysBelongToTheSignedInAccount) {
    const auto annas = keys.ensureIdentityKeys();
    keys.saveSessionKey("c1", QByteArray(32, 'a'));
    // The key store object stays the same, so it has to ask for the user on each call instead of
    // remembering the first answer.
    user = QStringLiteral("u-bence");
    EXPECT_FALSE(keys.loadSessionKey("c1").has_value());
    EXPECT_NE(keys.ensureIdentityKeys().publicKey, annas.publicKey);
    user = QStringLiteral("u-anna");  // the same user finds them again
    EXPECT_EQ(keys.ensureIdentityKeys().publicKey, annas.publicKey);
    EXPECT_EQ(keys.loadSessionKey("c1"), QByteArray(32, 'a'));
    try {
        // A missing key is an empty result from loadSessionKey but an error from sessionSecret.
        keys.sessionSecret("c-none");
        ADD_FAILURE() << "no error";
    } catch (const E2eStateError& e) {
        EXPECT_EQ(e.message(), "No E2E session for c-none");
    }
    user.reset();
    EXPECT_THROW(keys.ensureIdentityKeys(), E2eStateError);
}
