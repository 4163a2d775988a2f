/*
 * Pins down how AppSecureStorage treats a credential store that fails. An error whose text reads
 * as corruption makes it empty the store and delete the store's file, if it has one; a read then
 * yields nothing and a write is tried once more. Other errors leave the store as it is, and are
 * logged unless they come from a removal. ScriptedStore throws chosen errors and counts calls,
 * while LogCapture collects the log lines. The later tests run the wrapper over a real file store,
 * damaged or whole, and reopen it to see what was kept.
 */
#include "await_task.h"
#include "store_fixture.h"

#include "core/session/secure_storage.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <deque>

namespace {

// Collects the secure-storage log lines while alive.
class LogCapture {
public:
    // The list outlives each capture, so it is emptied first; otherwise lines from an earlier test
    // would count in this one.
    LogCapture() {
        lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    // Puts back the handler found at construction, so captures must end in the reverse order of
    // their start.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    // Static because a Qt message handler is a plain function pointer and has no object to write
    // to.
    static QStringList& lines() {
        static QStringList l;
        return l;
    }

private:
    // Messages of other categories are dropped, not passed on to the previous handler. The
    // category may be null, hence the check before the comparison.
    static void handle(QtMsgType, const QMessageLogContext& ctx, const QString& msg) {
        if (ctx.category && QByteArray(ctx.category) == "quillo.securestorage") lines() << msg;
    }
    QtMessageHandler m_previous = nullptr;
};

// A store that fails on cue, to drive the wrapper's error paths.
class ScriptedStore : public CredentialStore {
public:
    std::deque<QString> writeErrors;  // thrown by the next writes, one each
    QString readError;
    QString removeError;
    QString path;
    int writes = 0;
    int removeAlls = 0;
    QMap<QString, QString> data;

    // The scripted error comes before the lookup, so it is thrown for a missing key as well. A
    // missing key without an error is nullopt, not a failure.
    std::optional<QString> read(const QString& key) override {
        if (!readError.isEmpty()) throw CredentialStoreError(readError);
        if (!data.contains(key)) return std::nullopt;
        return data.value(key);
    }
    // The attempt is counted before any throw, so writes includes the failed ones. A throwing
    // write uses up one queued error and leaves data untouched.
    void write(const QString& key, const QString& value) override {
        ++writes;
        if (!writeErrors.empty()) {
            const QString error = writeErrors.front();
            writeErrors.pop_front();
            throw CredentialStoreError(error);
        }
        data.insert(key, value);
    }
    void remove(const QString& key) override {
        if (!removeError.isEmpty()) throw CredentialStoreError(removeError);
        data.remove(key);
    }
    QStringList keys() override { return data.keys(); }
    // Emptying cures reads and removals, as with a store that works again once its damaged content
    // is gone. writeErrors stays, so a test can make the retry after a recovery fail too.
    void removeAll() override {
        ++removeAlls;
        data.clear();
        readError.clear();
        removeError.clear();
    }
    QString filePath() const override { return path; }
};

std::optional<QString> readNow(AppSecureStorage& s, const QString& key) {
    return awaitTask(s.read(key));
}

// The wordings differ in case ("Failed to decrypt", "CORRUPT"), so the match must ignore it.
// Naming the secure store is not enough to count: a full disk or a stopped Secret Service may
// pass, and wiping the store for them would lose good entries.
TEST(SecureStorageCorruption, RecognisesTheThreePlatformWordings) {
    const struct {
        const char* error;
        bool corrupt;
    } cases[] = {
        {"CryptUnprotectData failed (error 13)", true},
        {"Failed to decrypt the secure store", true},
        {"secure store file is CORRUPT", true},
        {"the Secret Service holding the key is not running", false},
        {"secure store: cannot write secure_storage.dat: disk full", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppSecureStorage::isCorruption(QString::fromUtf8(c.error)), c.corrupt) << c.error;
    }
}

// An absent key is the normal state before the first sign-in, so it must not look like an error in
// the log.
TEST(SecureStorage, NeverWrittenKeyReadsNothingAndLogsNothing) {
    LogCapture log;
    auto store = std::make_shared<ScriptedStore>();
    AppSecureStorage storage(store);
    EXPECT_EQ(readNow(storage, SecureKeys::accessToken), std::nullopt);
    EXPECT_TRUE(LogCapture::lines().isEmpty());
}

// The entry is there but can't be read for now. The caller gets nullopt, as for a missing key, yet
// the data must survive for a later read that works.
TEST(SecureStorage, PassingReadErrorIsLoggedAndKeepsTheStore) {
    LogCapture log;
    auto store = std::make_shared<ScriptedStore>();
    store->data.insert(SecureKeys::me, QStringLiteral("{}"));
    store->readError = QStringLiteral("the Secret Service holding the key is not running");
    AppSecureStorage storage(store);
    EXPECT_EQ(readNow(storage, SecureKeys::me), std::nullopt);
    EXPECT_EQ(LogCapture::lines(),
              QStringList{QStringLiteral("AppSecureStorage: read failed (me): the Secret Service "
                                         "holding the key is not running")});
    EXPECT_EQ(store->removeAlls, 0);
    EXPECT_TRUE(store->data.contains(SecureKeys::me));
}

TEST(SecureStorage, CorruptWriteIsRetriedExactlyOnceAfterRecovery) {
    LogCapture log;
    auto store = std::make_shared<ScriptedStore>();
    // With one error queued, the first write throws, the store is emptied, and the second write
    // finds the queue empty and keeps the value: two writes, one removeAll.
    store->writeErrors = {QStringLiteral("CryptUnprotectData failed (error 13)")};
    AppSecureStorage storage(store);
    awaitTask(storage.write(SecureKeys::refreshToken, QStringLiteral("r")));
    EXPECT_EQ(store->writes, 2);
    EXPECT_EQ(store->removeAlls, 1);
    EXPECT_EQ(store->data.value(SecureKeys::refreshToken), QStringLiteral("r"));
    EXPECT_EQ(LogCapture::lines(),
              QStringList{
                  QStringLiteral("AppSecureStorage: write corruption, recovering (refreshToken)")});
}

TEST(SecureStorage, SecondFailedWriteIsLoggedAndNotRetriedAgain) {
    LogCapture log;
    auto store = std::make_shared<ScriptedStore>();
    // The second error is still queued after the recovery, so it hits the retry. A third attempt
    // would find no error and succeed, and the count of 2 rules that out.
    store->writeErrors = {QStringLiteral("store is corrupt"), QStringLiteral("store is corrupt")};
    AppSecureStorage storage(store);
    awaitTask(storage.write(SecureKeys::accessToken, QStringLiteral("a")));
    EXPECT_EQ(store->writes, 2);
    // Only the last line is compared, because the recovery logs a line of its own before the
    // retry.
    EXPECT_EQ(LogCapture::lines().last(),
              QStringLiteral(
                  "AppSecureStorage: write failed after recovery (accessToken): store is corrupt"));
}

TEST(SecureStorage, PassingWriteErrorIsLoggedOnceWithoutRecovery) {
    LogCapture log;
    auto store = std::make_shared<ScriptedStore>();
    // The text has no corruption wording, so there is neither a wipe nor a second attempt.
    store->writeErrors = {QStringLiteral("disk full")};
    AppSecureStorage storage(store);
    awaitTask(storage.write(SecureKeys::sessionId, QStringLiteral("s")));
    EXPECT_EQ(store->writes, 1);
    EXPECT_EQ(store->removeAlls, 0);
    EXPECT_EQ(LogCapture::lines(),
              QStringList{QStringLiteral("AppSecureStorage: write failed (sessionId): disk full")});
}

// "boom" is no corruption: the removal ends without an exception, a wipe or a log line. The
// decrypt error empties the store, which takes the key with it, and that too goes unlogged.
TEST(SecureStorage, RemoveRecoversSilentlyFromCorruptionAndIgnoresOtherErrors) {
    LogCapture log;
    auto store = std::make_shared<ScriptedStore>();
    store->removeError = QStringLiteral("boom");
    AppSecureStorage storage(store);
    awaitTask(storage.remove(SecureKeys::me));
    EXPECT_EQ(store->removeAlls, 0);
    store->removeError = QStringLiteral("failed to decrypt");
    awaitTask(storage.remove(SecureKeys::me));
    EXPECT_EQ(store->removeAlls, 1);
    EXPECT_TRUE(LogCapture::lines().isEmpty());
}

// With path left empty there is no file to delete, so the "removed corrupt" line is absent. The
// wipe covers the whole store: reading accessToken costs the unrelated e2e_identity_private entry
// as well.
TEST(SecureStorage, StoreWithoutAFilePathIsOnlyEmptied) {
    LogCapture log;
    auto store = std::make_shared<ScriptedStore>();
    store->data.insert(QStringLiteral("e2e_identity_private"), QStringLiteral("k"));
    store->readError = QStringLiteral("failed to decrypt");
    AppSecureStorage storage(store);
    EXPECT_EQ(readNow(storage, SecureKeys::accessToken), std::nullopt);
    EXPECT_EQ(store->removeAlls, 1);
    EXPECT_TRUE(store->data.isEmpty());
    EXPECT_EQ(
        LogCapture::lines(),
        QStringList{QStringLiteral("AppSecureStorage: read corruption, recovering (accessToken)")});
}

// A store that reports itself corrupt could salvage nothing: its file is
// deleted, not kept, and the store emptied.
TEST(SecureStorage, ACorruptStoresFileIsDeletedAndNoCopyKept) {
    QTemporaryDir dir;
    LogCapture log;
    auto store = std::make_shared<ScriptedStore>();
    store->path = dir.filePath(QStringLiteral("secure_storage.dat"));
    // ScriptedStore never touches the disk itself, so if this file disappears, the wrapper deleted
    // it.
    QFile file(store->path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("sealed bytes");
    file.close();
    store->readError = QStringLiteral("CryptUnprotectData failed (error 13)");
    AppSecureStorage storage(store);
    EXPECT_EQ(readNow(storage, SecureKeys::accessToken), std::nullopt);
    EXPECT_EQ(store->removeAlls, 1);
    // The whole folder is listed, not just the old name, so a renamed copy would fail here too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(
        LogCapture::lines(),
        (QStringList{QStringLiteral("AppSecureStorage: read corruption, recovering (accessToken)"),
                     QStringLiteral("AppSecureStorage: removed corrupt ") + store->path}));
}

// Earlier builds kept a copy of each damaged store for good; the first access
// deletes them, and leaves every other file of the folder alone.
TEST(SecureStorage, CopiesOfDamagedStoresLeftByEarlierBuildsAreDeleted) {
    QTemporaryDir dir;
    const QStringList copies = {QStringLiteral("secure_storage.dat.damaged-1712000000000"),
                                QStringLiteral("secure_storage.dat.damaged-1712000000001")};
    // Near misses for the clean-up: the live store file, a copy with another suffix, and a damaged
    // copy of another file. A match on "damaged-" alone would take the database copy.
    const QStringList kept = {QStringLiteral("secure_storage.dat"),
                              QStringLiteral("secure_storage.dat.unreachable-1712000000002"),
                              QStringLiteral("quillo.db.damaged-1712000000003")};
    for (const QString& name : copies + kept) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto store = std::make_shared<ScriptedStore>();
    store->path = dir.filePath(QStringLiteral("secure_storage.dat"));
    AppSecureStorage storage(store);
    // The clean-up needs no error to start: this read merely finds no entry. The scripted store
    // leaves files alone, so the deletions are the wrapper's.
    EXPECT_EQ(readNow(storage, SecureKeys::me), std::nullopt);
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    QStringList expected = kept;
    // Both lists are sorted because the order of the folder listing is not what is tested.
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}

// The real store over a really damaged file.
class SecureStorageOnDamagedFile : public StoreFolder,
                                   public ::testing::WithParamInterface<Damage> {};

// Writes five entries, damages the files, then reads them back through a new wrapper. An entry may
// be lost but must never come back with a wrong value, and a fresh write must work whatever the
// damage was.
TEST_P(SecureStorageOnDamagedFile, ReadableEntriesSurviveAndTheNextWriteSucceeds) {
    const QMap<QString, QString> written = {
        {SecureKeys::accessToken, QStringLiteral("a")},
        {SecureKeys::refreshToken, QStringLiteral("r")},
        {QStringLiteral("e2e_identity_private"), QStringLiteral("priv")},
        {QStringLiteral("e2e_session_c9"), QStringLiteral("sess")},
        {QStringLiteral("journal_vault_key_v1"), QStringLiteral("jk")},
    };
    {
        AppSecureStorage storage(openStore());
        awaitTask(storage.write(SecureKeys::accessToken, written[SecureKeys::accessToken]));
        awaitTask(storage.write(SecureKeys::refreshToken, written[SecureKeys::refreshToken]));
        // These three keys are written to the store directly, so they share its file with the
        // wrapper's own entries and show what the damage does to both.
        auto direct = storage.store();
        for (const char* key : {"e2e_identity_private", "e2e_session_c9", "journal_vault_key_v1"}) {
            direct->write(QString::fromLatin1(key), written[QString::fromLatin1(key)]);
        }
    }
    // The block above has ended, so the first wrapper is gone before its files are changed.
    damage(GetParam(), storePath(), keyPath());

    // Started only now, so the log holds nothing from the undamaged phase.
    LogCapture log;
    AppSecureStorage storage(openStore());
    int readable = 0;
    bool accessKept = false;
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        const std::optional<QString> value = readNow(storage, it.key());
        if (value) {
            EXPECT_EQ(*value, it.value());
            ++readable;
            accessKept = accessKept || it.key() == SecureKeys::accessToken;
        }
    }
    // The store keeps what it can read itself: the wrapper never wipes it.
    EXPECT_TRUE(LogCapture::lines().filter("recovering").isEmpty())
        << LogCapture::lines().join('\n').toStdString();
    // Both kinds cost exactly one entry: 4 of the 5 stay readable. For other damage the count is
    // left open and only carried to the check at the end.
    if (GetParam() == Damage::FlippedCiphertext || GetParam() == Damage::FlippedTag) {
        EXPECT_EQ(readable, int(written.size()) - 1);
    }

    awaitTask(storage.write(SecureKeys::accessToken, QStringLiteral("fresh")));
    AppSecureStorage restarted(openStore());
    EXPECT_EQ(readNow(restarted, SecureKeys::accessToken), QStringLiteral("fresh"));
    // The new token replaces a surviving one or adds an entry. With 4 readable, that makes 4 keys
    // if the access token was among them and 5 if not. Unreadable entries must not turn up among
    // the keys again.
    EXPECT_EQ(restarted.store()->keys().size(), readable + (accessKept ? 0 : 1))
        << restarted.store()->keys().join(' ').toStdString();
}

// Runs the test once for each kind of damage and names the run after it, so a failure tells which
// damage caused it.
INSTANTIATE_TEST_SUITE_P(AllDamage, SecureStorageOnDamagedFile, ::testing::ValuesIn(kAllDamage),
                         [](const auto& info) { return std::string(damageName(info.param)); });

TEST_F(StoreFolder, WrapperRoundTripsEveryKeyItKeeps) {
    const QString keys[] = {SecureKeys::accessToken,         SecureKeys::refreshToken,
                            SecureKeys::sessionId,           SecureKeys::me,
                            SecureKeys::biometricLoginEmail, SecureKeys::biometricLoginPassword};
    {
        AppSecureStorage storage(openStore());
        // Each value is built from its key, so two entries swapped in the store would show.
        for (const QString& key : keys) awaitTask(storage.write(key, key + QStringLiteral("-v")));
        awaitTask(storage.remove(SecureKeys::sessionId));
        // Removing a key that was never stored must pass like any other removal.
        awaitTask(storage.remove(QStringLiteral("never-written")));
    }
    // A second store reads the values, so they come from the files and not from the first
    // wrapper's memory.
    AppSecureStorage storage(openStore());
    for (const QString& key : keys) {
        const std::optional<QString> expected =
            key == SecureKeys::sessionId ? std::nullopt : std::optional(key + QStringLiteral("-v"));
        EXPECT_EQ(readNow(storage, key), expected) << key.toStdString();
    }
}

}  // namespace

namespace {

TEST_F(StoreFolder, ProviderCanBeOverriddenWithAStoreOfItsOwn) {
    ProviderContainer container;
    // The container takes ownership of the wrapper; the reference read from it below is valid only
    // while the container lives.
    container.overrideWith(appSecureStorageProvider,
                           std::make_unique<AppSecureStorage>(openStore()));
    AppSecureStorage& storage = container.read(appSecureStorageProvider);
    awaitTask(storage.write(SecureKeys::accessToken, QStringLiteral("t")));
    // Read through a store opened separately, which shows that the write went past the provider's
    // own instance.
    EXPECT_EQ(openStore()->read(SecureKeys::accessToken), QStringLiteral("t"));
    EXPECT_EQ(storage.store()->filePath(), storePath());
}

}  // namespace
