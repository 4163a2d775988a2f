/*
 * Drives a file-backed credential store through fresh, reopened, shared, damaged and older files,
 * then checks where it keeps its encryption key when no keyring answers. Most cases write through
 * one store object, inspect or alter the raw bytes on disk, then open a new object, so what it
 * returns must have come from the files. Byte 4 of the file says where the key lives: 1 for the
 * Secret Service, 2 for a key file. The later cases replace the session bus address in the process
 * environment, so the bus fixture has to put it back before other tests run.
 */
#include "await_task.h"
#include "store_fixture.h"

#include "core/session/secure_storage.h"
#include "platform/credential_codec.h"
#include "platform/linux/secret_service_client.h"

#include <QCoroTask>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QDir>
#include <QFileInfo>

#include <openssl/evp.h>

namespace {

using Store = StoreFolder;

// Removing a missing entry counts as a read here: it must not create the store or its key as a
// side effect.
TEST_F(Store, FreshStoreReadsNothingAndCreatesNoFile) {
    auto store = openStore();
    EXPECT_EQ(store->read(QStringLiteral("accessToken")), std::nullopt);
    EXPECT_TRUE(store->keys().isEmpty());
    store->remove(QStringLiteral("accessToken"));
    EXPECT_FALSE(QFile::exists(storePath()));
    EXPECT_FALSE(QFile::exists(keyPath()));
}

// The inner scope destroys the writing object before the file is opened again. The second write of
// accessToken must replace the first, so three keys remain from four writes.
TEST_F(Store, SurvivesARestartAndListsItsKeys) {
    {
        auto store = openStore();
        store->write(QStringLiteral("accessToken"), QStringLiteral("a-1"));
        store->write(QStringLiteral("e2e_session_c1"), QStringLiteral("s\u00e9ssion \U0001F511"));
        store->write(QStringLiteral("accessToken"), QStringLiteral("a-2"));
        store->write(QStringLiteral("empty"), QString());
    }
    auto reopened = openStore();
    EXPECT_EQ(reopened->read(QStringLiteral("accessToken")), QStringLiteral("a-2"));
    EXPECT_EQ(reopened->read(QStringLiteral("e2e_session_c1")),
              QStringLiteral("s\u00e9ssion \U0001F511"));
    // An optional without a value never equals a QString, so this fails if the empty entry was
    // dropped. An entry holding an empty string and a missing entry must stay distinct.
    EXPECT_EQ(reopened->read(QStringLiteral("empty")), QString());
    EXPECT_EQ(reopened->keys(),
              (QStringList{QStringLiteral("accessToken"), QStringLiteral("e2e_session_c1"),
                           QStringLiteral("empty")}));

    reopened->remove(QStringLiteral("accessToken"));
    // Reading through another new object shows that the removal reached the disk and not just the
    // memory of the reopened one. Three keys less one leaves the 2 expected below.
    EXPECT_EQ(openStore()->read(QStringLiteral("accessToken")), std::nullopt);
    EXPECT_EQ(openStore()->keys().size(), 2);
}

// Neither object may trust what it remembers from its own last access. After b removes everything,
// a write through a has to start from the absent file: if a still used its old entries, x and y
// would come back beside z. The key was deleted too, so b must also pick up the one that a's write
// creates.
TEST_F(Store, TwoObjectsOverOneFileSeeEachOthersWrites) {
    auto a = openStore();
    auto b = openStore();
    a->write(QStringLiteral("x"), QStringLiteral("1"));
    b->write(QStringLiteral("y"), QStringLiteral("2"));
    EXPECT_EQ(a->read(QStringLiteral("y")), QStringLiteral("2"));
    b->removeAll();
    a->write(QStringLiteral("z"), QStringLiteral("3"));
    EXPECT_EQ(b->keys(), QStringList{QStringLiteral("z")});
}

TEST_F(Store, FilesAreOnlyForTheUser) {
    openStore()->write(QStringLiteral("refreshToken"), QStringLiteral("r"));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Qt also reports the current user's rights as separate flags in permissions(). The mask drops
    // those, leaving the owner, group and other bits for an exact comparison.
    const auto mask = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(keyPath()).permissions() & mask, ownerOnly);
    EXPECT_EQ(QFileInfo(storePath()).permissions() & mask, ownerOnly);
    // The folder needs the execute bit as well, because without it the owner could not reach the
    // files inside.
    EXPECT_EQ(QFileInfo(QFileInfo(storePath()).absolutePath()).permissions() & mask,
              ownerOnly | QFileDevice::ExeOwner);
    // The key file holds the raw key with no header or text encoding: 32 bytes, the length AES-256
    // takes.
    EXPECT_EQ(contents(keyPath()).size(), 32);
}

TEST_F(Store, SecretsNeverAppearInTheClear) {
    const QString secret = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.sekrit-access-token");
    auto store = openStore();
    store->write(QStringLiteral("accessToken"), secret);
    const QByteArray first = contents(storePath());
    // Entry names count as secret too, so accessToken itself is searched for. The Base64 form
    // catches a store that merely encodes its values.
    for (const QByteArray& needle :
         {secret.toUtf8(), QByteArrayLiteral("sekrit"), QByteArrayLiteral("accessToken"),
          secret.toUtf8().toBase64()}) {
        EXPECT_FALSE(first.contains(needle)) << needle.constData();
        EXPECT_FALSE(contents(keyPath()).contains(needle));
    }
    // A fresh nonce per write: the same content never gives the same bytes.
    store->write(QStringLiteral("accessToken"), secret);
    // Equal sizes are expected since the plaintext is the same length both times. Bytes 5 to 16
    // follow the four-letter mark and the placement byte and hold the nonce. They are compared on
    // their own, so a repeated nonce is noticed even if other bytes differ.
    const QByteArray second = contents(storePath());
    EXPECT_EQ(first.size(), second.size());
    EXPECT_NE(first.mid(5, 12), second.mid(5, 12));
    EXPECT_NE(first, second);
}

TEST_F(Store, RemoveAllDeletesFileAndKeySoTheNextFileGetsAFreshKey) {
    auto store = openStore();
    store->write(QStringLiteral("a"), QStringLiteral("1"));
    // The old key is copied before removeAll, as the file is gone afterwards. The object stays
    // usable: its next write must make a new key instead of reusing one held in memory.
    const QByteArray oldKey = contents(keyPath());
    store->removeAll();
    EXPECT_FALSE(QFile::exists(storePath()));
    EXPECT_FALSE(QFile::exists(keyPath()));
    store->removeAll();  // nothing left to delete is fine
    store->write(QStringLiteral("b"), QStringLiteral("2"));
    EXPECT_NE(contents(keyPath()), oldKey);
    EXPECT_EQ(store->keys(), QStringList{QStringLiteral("b")});
}

// The entries a store holds in the damage cases: tokens and the end-to-end
// keys that live in the same file.
const QMap<QString, QString> kEntries = {
    {QStringLiteral("accessToken"), QStringLiteral("token")},
    {QStringLiteral("refreshToken"), QStringLiteral("refresh")},
    {QStringLiteral("e2e_device_id"), QStringLiteral("device-7")},
    {QStringLiteral("e2e_identity_private"), QStringLiteral("private-key")},
    {QStringLiteral("e2e_session_c1"), QStringLiteral("session-key")},
    {QStringLiteral("journal_vault_key_v1"), QStringLiteral("journal-key")},
};

// How many entries each damage leaves readable.
int entriesLeft(Damage d) {
    // With the six entries above, one damaged entry leaves 5 and a file cut in half leaves 3. The
    // first figure follows the size of kEntries but the 3 is fixed, so adding an entry means
    // checking it again.
    switch (d) {
        case Damage::FlippedCiphertext:  // inside the first entry
        case Damage::FlippedTag:         // inside the last entry
            return int(kEntries.size()) - 1;
        case Damage::Truncated:  // the entries of the first half
            return 3;
        default:  // no key, or nothing that can be told from noise
            return 0;
    }
}

// Runs one test body per kind of damage. The listing helper shows what the store leaves in its
// folder beyond its own two files, which is how copies set aside are found.
class DamagedStore : public StoreFolder, public ::testing::WithParamInterface<Damage> {
protected:
    // Every file beside the store and its key.
    QStringList filesBeside() const {
        QStringList names = QDir(QFileInfo(storePath()).absolutePath()).entryList(QDir::Files);
        names.removeAll(QStringLiteral("secure_storage.dat"));
        names.removeAll(QStringLiteral("secure_storage.key"));
        return names;
    }
};

// The readable entries are salvaged and the damaged bytes are not kept: no
// copy of a damaged file stays behind. Only a store whose key is out of reach
// (not damaged) is kept beside the new one, whole, in case its key returns.
TEST_P(DamagedStore, ReadableEntriesStayNoDamagedCopyIsKeptAndWritesWork) {
    {
        auto store = openStore();
        for (auto it = kEntries.cbegin(); it != kEntries.cend(); ++it) {
            store->write(it.key(), it.value());
        }
    }
    // The damage is done while no store object is open, so the next one meets it on its first
    // access. The bytes are saved now because the write further down replaces the file.
    damage(GetParam(), storePath(), keyPath());
    const QByteArray damaged = contents(storePath());

    auto reopened = openStore();
    QStringList kept;
    for (auto it = kEntries.cbegin(); it != kEntries.cend(); ++it) {
        // Each read may end in one of three ways: the original value, no value, or an exception.
        // Another value is never acceptable, and an exception is accepted only for MissingKey. In
        // that case kept stays empty, which matches the 0 from entriesLeft.
        try {
            const std::optional<QString> value = reopened->read(it.key());
            if (value) {
                EXPECT_EQ(*value, it.value()) << "a damaged entry read as another value";
                kept << it.key();
            }
        } catch (const CredentialStoreError& e) {
            // Only a key out of reach fails, and never as corruption.
            EXPECT_EQ(GetParam(), Damage::MissingKey) << e.what();
            EXPECT_FALSE(AppSecureStorage::isCorruption(e.message())) << e.what();
            // Error text may end up in logs, so it must not carry the secret that was being read.
            EXPECT_FALSE(e.message().contains(it.value()));
        }
    }
    EXPECT_EQ(kept.size(), entriesLeft(GetParam())) << kept.join(' ').toStdString();

    // The write has to succeed whatever the damage was. It is also the step that settles the old
    // file's fate, so the folder is listed after it.
    reopened->write(QStringLiteral("accessToken"), QStringLiteral("fresh"));
    const QStringList beside = filesBeside();
    if (GetParam() == Damage::MissingKey) {
        ASSERT_EQ(beside.size(), 1);
        EXPECT_TRUE(beside[0].startsWith("secure_storage.dat.unreachable-"))
            << beside[0].toStdString();
        EXPECT_EQ(contents(QFileInfo(storePath()).absolutePath() + '/' + beside[0]), damaged);
    } else {
        EXPECT_TRUE(beside.isEmpty()) << beside.join(' ').toStdString();
        // The slice covers bytes 40 to 55, hence the minimum of 56. In a shorter file mid() could
        // return an empty array, which contains() finds in anything, and the check would fail
        // without cause.
        if (damaged.size() >= 56)
            EXPECT_FALSE(contents(storePath()).contains(damaged.mid(40, 16)))
                << "the damaged bytes live on in the store";
    }

    auto restarted = openStore();
    EXPECT_EQ(restarted->read(QStringLiteral("accessToken")), QStringLiteral("fresh"));
    // The new file should list the salvaged entries plus accessToken, which was just written. It
    // is added only if it did not survive, since a duplicate would break the comparison. For
    // MissingKey the list is accessToken alone.
    QStringList expectedKeys = kept;
    if (!expectedKeys.contains(QStringLiteral("accessToken"))) expectedKeys << "accessToken";
    expectedKeys.sort();
    EXPECT_EQ(restarted->keys(), expectedKeys);
    for (const QString& key : kept) {
        // accessToken now holds "fresh", checked above, so only the other survivors are compared
        // with their original values.
        if (key != QLatin1String("accessToken")) {
            EXPECT_EQ(restarted->read(key), kEntries.value(key));
        }
    }
    EXPECT_EQ(filesBeside(), beside) << "a sound store is never set aside";
}

// The last argument turns each damage kind into the test's name suffix. GoogleTest needs these to
// be unique and made of letters, digits or underscores, so damageName must keep to that for new
// kinds.
INSTANTIATE_TEST_SUITE_P(AllDamage, DamagedStore, ::testing::ValuesIn(kAllDamage),
                         [](const auto& info) { return std::string(damageName(info.param)); });

// Builds an older file by hand with OpenSSL, sealed under the key the store has just made, because
// a store writes the newer layout. Overwriting the file discards the seed entry, which is why it
// is absent from the final key list.
TEST_F(Store, OlderSingleBlobFileIsReadAndRewrittenEntryByEntry) {
    // The layout of earlier builds: "QSS1", placement, nonce, one sealed blob.
    auto store = openStore();
    store->write(QStringLiteral("seed"), QStringLiteral("x"));  // makes the key file
    const QByteArray key = contents(keyPath());
    const std::vector<std::uint8_t> plain =
        credential_codec::encode({{"accessToken", "old-token"}, {"e2e_device_id", "old-device"}});
    // Five header bytes: the mark and placement 2, so the reader looks for the key in the key
    // file. The nonce has 12 bytes, the default length for GCM in OpenSSL, so no call is needed to
    // set it.
    const QByteArray header = QByteArray("QSS1") + char(2);
    const QByteArray nonce(12, '\x01');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // GCM ciphertext is as long as its plaintext, so the extra 16 bytes are room for the tag.
    QByteArray out(int(plain.size()) + 16, '\0');
    int len = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    ASSERT_TRUE(EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                                   reinterpret_cast<const unsigned char*>(key.constData()),
                                   reinterpret_cast<const unsigned char*>(nonce.constData())));
    // A null output pointer makes this call authenticate the header without encrypting it. The
    // reader must supply the same five bytes, or the tag will not match.
    ASSERT_TRUE(EVP_EncryptUpdate(ctx, nullptr, &len,
                                  reinterpret_cast<const unsigned char*>(header.constData()), 5));
    ASSERT_TRUE(EVP_EncryptUpdate(ctx, o, &len, plain.data(), int(plain.size())));
    // GCM has no padding, so this call adds no bytes and just completes the tag. The tag can be
    // fetched only after it, and goes directly behind the ciphertext.
    ASSERT_TRUE(EVP_EncryptFinal_ex(ctx, o + len, &len));
    ASSERT_TRUE(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, o + plain.size()));
    EVP_CIPHER_CTX_free(ctx);
    overwrite(storePath(), header + nonce + out);

    auto reopened = openStore();
    EXPECT_EQ(reopened->read(QStringLiteral("accessToken")), QStringLiteral("old-token"));
    // The first write after opening must carry the two old entries into the new layout along with
    // its own, giving the three keys expected below.
    reopened->write(QStringLiteral("me"), QStringLiteral("{}"));
    EXPECT_TRUE(contents(storePath()).startsWith("QSS2"));
    EXPECT_EQ(openStore()->keys(),
              QStringList({QStringLiteral("accessToken"), QStringLiteral("e2e_device_id"),
                           QStringLiteral("me")}));
}

// Older-layout files too short to hold a nonce and a tag: each is damage
// that salvages nothing, never a read past the file's bytes (the 14-byte one
// is the fuzz seed that found it).
TEST_F(Store, OlderLayoutFilesTooShortForNonceAndTagAreDamageNotOverReads) {
    auto store = openStore();
    store->write(QStringLiteral("seed"), QStringLiteral("x"));  // makes the key file
    // Header, nonce and tag need 5 + 12 + 16 = 33 bytes, so 32 is the longest file that is still
    // too short. 5 is a bare header, 14 ends inside the nonce, 17 ends right after it, and 21
    // leaves 4 bytes where 16 are needed for the tag.
    for (const int size : {5, 14, 17, 21, 32}) {
        SCOPED_TRACE(size);
        QByteArray bytes = QByteArray("QSS1") + char(2);
        bytes += QByteArray(size - bytes.size(), '\x07');
        overwrite(storePath(), bytes);
        auto reopened = openStore();
        EXPECT_EQ(reopened->read(QStringLiteral("accessToken")), std::nullopt);
        EXPECT_TRUE(reopened->keys().isEmpty());
        reopened->write(QStringLiteral("accessToken"), QStringLiteral("fresh"));
        EXPECT_TRUE(contents(storePath()).startsWith("QSS2"));
        EXPECT_EQ(openStore()->read(QStringLiteral("accessToken")), QStringLiteral("fresh"));
    }
}

TEST_F(Store, KeyHeldBySecretServiceOutOfReachIsNotCorruption) {
    // A file whose header says its key is in the Secret Service, opened where
    // none runs: the key is out of reach, the store is not damaged.
    openStore()->write(QStringLiteral("a"), QStringLiteral("1"));
    QByteArray bytes = contents(storePath());
    // Only the placement byte changes, from 2 to 1. The sealed content stays intact, so the
    // failure must be about reaching the key.
    bytes[4] = 1;
    overwrite(storePath(), bytes);
    try {
        openStore()->read(QStringLiteral("a"));
        // Reached only if read returned normally. Giving back no value would hide the unreachable
        // key from the caller, so the store has to throw.
        FAIL();
    } catch (const CredentialStoreError& e) {
        EXPECT_FALSE(AppSecureStorage::isCorruption(e.message())) << e.what();
    }
}

TEST(CredentialCodec, RoundTripsAndRejectsEveryTruncation) {
    // The entries cover an empty value, a key that is not ASCII and a value with a zero byte
    // inside. The explicit length 3 matters: built from the literal alone, the string would end at
    // the zero and hold just one character.
    const credential_codec::Entries entries{{"a", ""}, {"k\xc3\xa9y", std::string("v\0v", 3)}};
    const std::vector<std::uint8_t> bytes = credential_codec::encode(entries);
    EXPECT_EQ(credential_codec::decode(bytes.data(), bytes.size()), entries);
    // Every proper prefix is tried, from zero bytes up to one short of the whole. Together with
    // the extra byte below, this requires decode to accept only input it uses up exactly.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_EQ(credential_codec::decode(bytes.data(), n), std::nullopt) << n;
    }
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_EQ(credential_codec::decode(longer.data(), longer.size()), std::nullopt);
    std::vector<std::uint8_t> hugeLength = bytes;
    // The length now claims more bytes than the buffer holds, and decode must refuse it instead of
    // reading on.
    hugeLength[8] = 0xff;  // first key's length
    EXPECT_EQ(credential_codec::decode(hugeLength.data(), hugeLength.size()), std::nullopt);
}

}  // namespace

namespace {

// A D-Bus session bus of the test's own with no Secret Service running, but
// one that the bus could start on demand: starting it leaves a marker file.
class PrivateBus {
public:
    // The service and configuration files must exist before the daemon starts, since it reads them
    // then. The process environment is pointed at the new bus last, so this object has to be built
    // before the code under test connects.
    explicit PrivateBus(const QString& dir) : m_marker(dir + QStringLiteral("/activated")) {
        QDir().mkpath(dir + QStringLiteral("/services"));
        // Registers the Secret Service name as one the bus can launch. The command is only a
        // touch, so a request that triggers activation leaves evidence without starting a real
        // keyring.
        writeFile(dir + QStringLiteral("/services/org.freedesktop.secrets.service"),
                  QStringLiteral("[D-BUS Service]\nName=org.freedesktop.secrets\n"
                                 "Exec=/bin/sh -c 'touch %1'\n")
                      .arg(m_marker));
        const QString config = dir + QStringLiteral("/bus.conf");
        writeFile(config,
                  QStringLiteral(
                      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                      "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                      "busconfig.dtd\">\n<busconfig><type>session</type>"
                      "<listen>unix:dir=%1</listen><servicedir>%1/services</servicedir>"
                      "<policy context=\"default\"><allow send_destination=\"*\"/><allow "
                      "receive_sender=\"*\"/>"
                      "<allow own=\"*\"/></policy></busconfig>\n")
                      .arg(dir));
        // Without forking, the daemon stays this QProcess's child, so the destructor can stop it.
        // It prints its address to standard output, where the first line is read below.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        // If the daemon does not start or prints nothing in time, address stays empty. The fixture
        // checks for that before a test body runs.
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000)) {
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        }
        m_previous = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }
    // The earlier address is restored first, so the environment no longer names this bus when the
    // daemon is killed. Waiting afterwards reaps the process before QProcess is destroyed.
    ~PrivateBus() {
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_previous);
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    bool activated() const { return QFile::exists(m_marker); }

    QString address;

private:
    static void writeFile(const QString& path, const QString& text) {
        QFile f(path);
        // ASSERT_TRUE needs a function returning void and leaves only this helper. The failure is
        // recorded, but the constructor carries on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    QString m_marker;
    QProcess m_daemon;
    QByteArray m_previous;
};

// Gives each test a private bus on which the keyring could be started but is not running. A skip
// or failure in SetUp leaves the test body out, yet TearDown still runs, and resetting an empty
// pointer is harmless.
class KeyringNotRunning : public StoreFolder {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            GTEST_SKIP() << "dbus-daemon is not installed (package dbus)";
        }
        bus = std::make_unique<PrivateBus>(m_dir.filePath(QStringLiteral("bus")));
        ASSERT_FALSE(bus->address.isEmpty());
    }
    void TearDown() override { bus.reset(); }

    // Passes just the path, which leaves the store to choose where its key goes.
    std::shared_ptr<EncryptedFileCredentialStore> openAutomatic() const {
        return std::make_shared<EncryptedFileCredentialStore>(storePath());
    }

    std::unique_ptr<PrivateBus> bus;
};

TEST_F(KeyringNotRunning, LookingForItStartsNothingAndTheKeyFileIsUsed) {
    EXPECT_FALSE(SecretServiceClient().isAvailable());
    auto store = openAutomatic();
    store->write(QStringLiteral("refreshToken"), QStringLiteral("r"));
    EXPECT_EQ(store->read(QStringLiteral("refreshToken")), QStringLiteral("r"));
    store->removeAll();
    // After removeAll there is no header left to follow, so this write has to choose a key
    // location a second time. That choice must not start the keyring either.
    store->write(QStringLiteral("refreshToken"), QStringLiteral("r2"));
    EXPECT_TRUE(QFile::exists(keyPath()));
    EXPECT_EQ(contents(storePath()).at(4), 2);
    QTest::qWait(200);  // an activation would have run its command by now
    EXPECT_FALSE(bus->activated()) << "the keyring was started on demand";
}

TEST_F(KeyringNotRunning, WithoutASessionBusNothingIsStartedEither) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // The guard is set before the first change, so both variables are restored on any exit from
    // the test, in time for TearDown.
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address.toUtf8());
    });
    // A user's session bus is commonly found through a socket in the runtime folder. Pointing to
    // an empty one keeps the lookup from finding the real bus of the machine.
    QTemporaryDir emptyRuntime;
    qputenv("XDG_RUNTIME_DIR", emptyRuntime.path().toUtf8());
    // The autolaunch: address asks the D-Bus library to start a bus by itself, which a mere check
    // for a keyring must not cause.
    for (const char* address : {"", "autolaunch:"}) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        EXPECT_FALSE(SecretServiceClient::sessionBusIfRunning().isConnected()) << address;
        EXPECT_FALSE(SecretServiceClient().isAvailable());
    }
    openAutomatic()->write(QStringLiteral("me"), QStringLiteral("{}"));
    EXPECT_TRUE(QFile::exists(keyPath()));
}

TEST_F(KeyringNotRunning, StoreWhoseHeaderNamesItReadsAsUnavailableThenStartsAnew) {
    {
        auto made = openStore();
        made->write(QStringLiteral("accessToken"), QStringLiteral("a"));
        made->write(QStringLiteral("e2e_identity_private"), QStringLiteral("priv"));
    }
    // As made where a keyring ran: the header says the key is there.
    QByteArray bytes = contents(storePath());
    bytes[4] = 1;
    overwrite(storePath(), bytes);
    // With the key file gone too, no key can be found by falling back to it, and the old entries
    // are truly unreadable.
    ASSERT_TRUE(QFile::remove(keyPath()));

    QStringList warnings;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture the local
    // list. A static pointer gives it access without a capture.
    static QStringList* sink = nullptr;
    sink = &warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
            if (type == QtWarningMsg && sink) sink->append(m);
        });
    // The previous handler returns before sink is cleared. The guard is declared after warnings,
    // so it runs before that list is destroyed and no later message can reach it.
    const auto restore = qScopeGuard([previous] {
        qInstallMessageHandler(previous);
        sink = nullptr;
    });

    AppSecureStorage storage(openAutomatic());
    // The store itself throws when its key is out of reach. This wrapper turns that into no value,
    // so the caller sees the entry as absent.
    EXPECT_EQ(awaitTask(storage.read(QStringLiteral("accessToken"))), std::nullopt);
    EXPECT_EQ(contents(storePath()), bytes) << "a read changes nothing";

    awaitTask(storage.write(QStringLiteral("accessToken"), QStringLiteral("b")));
    // The list has collected messages since before the read, so the read and the write together
    // may warn just once.
    EXPECT_EQ(warnings.filter("not running").size(), 1) << warnings.join('\n').toStdString();
    EXPECT_EQ(contents(storePath()).at(4), 2) << "the new store keeps its key in a key file";
    EXPECT_TRUE(QFile::exists(keyPath()));
    EXPECT_EQ(awaitTask(storage.read(QStringLiteral("accessToken"))), QStringLiteral("b"));
    const QStringList aside = QDir(QFileInfo(storePath()).absolutePath())
                                  .entryList({QStringLiteral("secure_storage.dat.unreachable-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(contents(QFileInfo(storePath()).absolutePath() + '/' + aside[0]), bytes);
    awaitTask(storage.write(QStringLiteral("me"), QStringLiteral("{}")));
    // Only accessToken and me are counted. The old e2e_identity_private stays in the file set
    // aside and is not carried over.
    EXPECT_EQ(storage.store()->keys().size(), 2);
}

}  // namespace
