/*
 * Checks the same credential store against a running keyring, where the encryption key is kept as
 * a keyring item instead of a file. The store writes and reads as usual, while a separate
 * command-line tool looks up or deletes the item, so the checks don't rely on the client being
 * tested. Items are told apart by the store's path. SetUp skips each test outside the prepared
 * session, which keeps a developer's own keyring untouched.
 */
#include "await_task.h"
#include "store_fixture.h"

#include "core/session/secure_storage.h"
#include "platform/linux/secret_service_client.h"

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

// These run inside a D-Bus session of their own with gnome-keyring (the
// ctest "secure_storage_secret_service"), never against the keyring of the
// person running the tests.
namespace {

class SecretService : public StoreFolder {
protected:
    // The environment variable is tested before the keyring is contacted, so a normal run never
    // reaches it. Inside the prepared session a missing keyring is a failure, not a reason to
    // skip.
    void SetUp() override {
        if (qEnvironmentVariable("QUILLO_SECRET_SERVICE_SESSION") != QLatin1String("1")) {
            GTEST_SKIP()
                << "runs only in its own D-Bus session: ctest -R secure_storage_secret_service";
        }
        ASSERT_TRUE(SecretServiceClient().isAvailable());
    }

    std::shared_ptr<EncryptedFileCredentialStore> openAutomatic() const {
        return std::make_shared<EncryptedFileCredentialStore>(storePath());
    }

    // Asks the keyring through its own command-line client, not ours.
    QByteArray secretToolLookup() const {
        QProcess tool;
        tool.start(QStringLiteral("secret-tool"),
                   {QStringLiteral("lookup"), QStringLiteral("application"),
                    QStringLiteral("quillo"), QStringLiteral("store"), storePath()});
        // The tool prints nothing when no item matches, so an empty result stands for a missing
        // key. Trimming drops a line ending that would upset the length checks.
        tool.waitForFinished(10000);
        return tool.readAllStandardOutput().trimmed();
    }

    // Deletes the key behind the store's back, leaving its file in place as if the keyring had
    // been reset.
    void secretToolClear() const {
        QProcess::execute(QStringLiteral("secret-tool"),
                          {QStringLiteral("clear"), QStringLiteral("application"),
                           QStringLiteral("quillo"), QStringLiteral("store"), storePath()});
    }
};

TEST_F(SecretService, KeyLivesInTheSecretServiceAndNotInAKeyFile) {
    openAutomatic()->write(SecureKeys::refreshToken, QStringLiteral("refresh-secret"));

    EXPECT_FALSE(QFile::exists(keyPath()));
    EXPECT_EQ(contents(storePath()).at(4), 1) << "the header records where the key lives";
    const QByteArray key = secretToolLookup();
    // The key is stored as Base64 text: 32 bytes make 11 groups of three, the last one padded, and
    // 11 times 4 characters is 44.
    EXPECT_EQ(key.size(), 44);
    EXPECT_EQ(QByteArray::fromBase64(key).size(), 32);
    EXPECT_FALSE(contents(storePath()).contains("refresh-secret"));

    // A new object has no key in memory, so this read succeeds only by fetching it from the
    // keyring.
    auto restarted = openAutomatic();
    EXPECT_EQ(restarted->read(SecureKeys::refreshToken), QStringLiteral("refresh-secret"));
    EXPECT_EQ(restarted->keys(), QStringList{SecureKeys::refreshToken});
}

TEST_F(SecretService, KeyringItemMissingIsNotDamageAndTheNextWriteStartsAnew) {
    auto first = openAutomatic();
    first->write(SecureKeys::accessToken, QStringLiteral("a"));
    first->write(QStringLiteral("e2e_identity_private"), QStringLiteral("priv"));
    // The raw bytes are kept for two comparisons: the file must be unchanged after the read, and
    // the copy set aside after the write must match it exactly.
    const QByteArray before = contents(storePath());
    secretToolClear();
    ASSERT_TRUE(secretToolLookup().isEmpty());

    // Reads find the key out of reach: nothing is wiped or moved.
    AppSecureStorage storage(openAutomatic());
    EXPECT_EQ(awaitTask(storage.read(SecureKeys::accessToken)), std::nullopt);
    EXPECT_EQ(contents(storePath()), before);

    // The next write keeps the old file aside and starts a new store.
    awaitTask(storage.write(SecureKeys::accessToken, QStringLiteral("b")));
    EXPECT_EQ(secretToolLookup().size(), 44);
    EXPECT_EQ(awaitTask(storage.read(SecureKeys::accessToken)), QStringLiteral("b"));
    // The private key written earlier is missing from the list, because the new store starts empty
    // instead of mixing in entries it cannot read.
    EXPECT_EQ(storage.store()->keys(), QStringList{SecureKeys::accessToken});
    const QStringList aside = QDir(QFileInfo(storePath()).absolutePath())
                                  .entryList({QStringLiteral("secure_storage.dat.unreachable-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(contents(QFileInfo(storePath()).absolutePath() + '/' + aside[0]), before);
}

TEST_F(SecretService, RemoveAllDeletesTheKeyringItem) {
    auto store = openAutomatic();
    store->write(QStringLiteral("e2e_device_id"), QStringLiteral("d"));
    const QByteArray before = secretToolLookup();
    // Without an item to begin with, the empty lookup after removeAll would prove nothing, so the
    // test stops here.
    ASSERT_FALSE(before.isEmpty());
    store->removeAll();
    EXPECT_TRUE(secretToolLookup().isEmpty());
    EXPECT_FALSE(QFile::exists(storePath()));
    // The same object writes again after its item was deleted. It must create a new key and not
    // put back the one it used before.
    store->write(QStringLiteral("e2e_device_id"), QStringLiteral("d2"));
    EXPECT_NE(secretToolLookup(), before);
}

// An existing file's recorded placement wins over the automatic choice. openStore makes a file
// with its key beside it, and the automatic store must go on using that key though a keyring is
// available. Moving the key would leave the final openStore unable to list both entries.
TEST_F(SecretService, StoreMadeWithAKeyFileKeepsUsingIt) {
    openStore()->write(SecureKeys::sessionId, QStringLiteral("s"));
    auto store = openAutomatic();
    EXPECT_EQ(store->read(SecureKeys::sessionId), QStringLiteral("s"));
    store->write(SecureKeys::me, QStringLiteral("{}"));
    EXPECT_TRUE(QFile::exists(keyPath()));
    EXPECT_TRUE(secretToolLookup().isEmpty());
    EXPECT_EQ(openStore()->keys().size(), 2);
}

}  // namespace
