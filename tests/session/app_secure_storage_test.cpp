#include "await_task.h"
#include "store_fixture.h"

#include "core/session/secure_storage.h"

#include <QCoroTask>

#include <deque>

namespace {

// Collects the secure-storage log lines while alive.
class LogCapture {
public:
    LogCapture() {
        lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList& lines() {
        static QStringList l;
        return l;
    }

private:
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

    std::optional<QString> read(const QString& key) override {
        if (!readError.isEmpty()) throw CredentialStoreError(readError);
        if (!data.contains(key)) return std::nullopt;
        return data.value(key);
    }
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

TEST(SecureStorage, NeverWrittenKeyReadsNothingAndLogsNothing) {
    LogCapture log;
    auto store = std::make_shared<ScriptedStore>();
    AppSecureStorage storage(store);
    EXPECT_EQ(readNow(storage, SecureKeys::accessToken), std::nullopt);
    EXPECT_TRUE(LogCapture::lines().isEmpty());
}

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
    store->writeErrors = {QStringLiteral("store is corrupt"), QStringLiteral("store is corrupt")};
    AppSecureStorage storage(store);
    awaitTask(storage.write(SecureKeys::accessToken, QStringLiteral("a")));
    EXPECT_EQ(store->writes, 2);
    EXPECT_EQ(LogCapture::lines().last(),
              QStringLiteral(
                  "AppSecureStorage: write failed after recovery (accessToken): store is corrupt"));
}

TEST(SecureStorage, PassingWriteErrorIsLoggedOnceWithoutRecovery) {
    LogCapture log;
    auto store = std::make_shared<ScriptedStore>();
    store->writeErrors = {QStringLiteral("disk full")};
    AppSecureStorage storage(store);
    awaitTask(storage.write(SecureKeys::sessionId, QStringLiteral("s")));
    EXPECT_EQ(store->writes, 1);
    EXPECT_EQ(store->removeAlls, 0);
    EXPECT_EQ(LogCapture::lines(),
              QStringList{QStringLiteral("AppSecureStorage: write failed (sessionId): disk full")});
}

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

// The real store over a really damaged file.
class SecureStorageOnDamagedFile : public StoreFolder,
                                   public ::testing::WithParamInterface<Damage> {};

TEST_P(SecureStorageOnDamagedFile, ReadWipesEverythingAndTheNextWriteSucceeds) {
    {
        AppSecureStorage storage(openStore());
        awaitTask(storage.write(SecureKeys::accessToken, QStringLiteral("a")));
        awaitTask(storage.write(SecureKeys::refreshToken, QStringLiteral("r")));
        auto direct = storage.store();
        direct->write(QStringLiteral("e2e_identity_private"), QStringLiteral("priv"));
        direct->write(QStringLiteral("e2e_session_c9"), QStringLiteral("sess"));
        direct->write(QStringLiteral("journal_vault_key_v1"), QStringLiteral("jk"));
    }
    damage(GetParam(), storePath(), keyPath());

    LogCapture log;
    AppSecureStorage storage(openStore());
    EXPECT_EQ(readNow(storage, SecureKeys::accessToken), std::nullopt);
    EXPECT_EQ(
        LogCapture::lines(),
        (QStringList{QStringLiteral("AppSecureStorage: read corruption, recovering (accessToken)"),
                     QStringLiteral("AppSecureStorage: removed corrupt ") + storePath()}));
    EXPECT_FALSE(QFile::exists(storePath()));
    EXPECT_FALSE(QFile::exists(keyPath()));

    LogCapture::lines().clear();
    awaitTask(storage.write(SecureKeys::accessToken, QStringLiteral("fresh")));
    EXPECT_TRUE(LogCapture::lines().isEmpty()) << LogCapture::lines().join('\n').toStdString();
    AppSecureStorage restarted(openStore());
    EXPECT_EQ(readNow(restarted, SecureKeys::accessToken), QStringLiteral("fresh"));
    EXPECT_EQ(readNow(restarted, SecureKeys::refreshToken), std::nullopt);
    EXPECT_EQ(restarted.store()->keys(), QStringList{SecureKeys::accessToken});
}

TEST_P(SecureStorageOnDamagedFile, WriteRecoversAndKeepsTheNewValue) {
    AppSecureStorage storage(openStore());
    awaitTask(storage.write(SecureKeys::me, QStringLiteral("{\"id\":\"u1\"}")));
    damage(GetParam(), storePath(), keyPath());

    LogCapture log;
    awaitTask(storage.write(SecureKeys::me, QStringLiteral("{\"id\":\"u2\"}")));
    EXPECT_EQ(LogCapture::lines().first(),
              QStringLiteral("AppSecureStorage: write corruption, recovering (me)"));
    EXPECT_EQ(readNow(storage, SecureKeys::me), QStringLiteral("{\"id\":\"u2\"}"));
}

INSTANTIATE_TEST_SUITE_P(AllDamage, SecureStorageOnDamagedFile, ::testing::ValuesIn(kAllDamage),
                         [](const auto& info) { return std::string(damageName(info.param)); });

TEST_F(StoreFolder, WrapperRoundTripsEveryKeyItKeeps) {
    const QString keys[] = {SecureKeys::accessToken,         SecureKeys::refreshToken,
                            SecureKeys::sessionId,           SecureKeys::me,
                            SecureKeys::biometricLoginEmail, SecureKeys::biometricLoginPassword};
    {
        AppSecureStorage storage(openStore());
        for (const QString& key : keys) awaitTask(storage.write(key, key + QStringLiteral("-v")));
        awaitTask(storage.remove(SecureKeys::sessionId));
        awaitTask(storage.remove(QStringLiteral("never-written")));
    }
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
    container.overrideWith(appSecureStorageProvider,
                           std::make_unique<AppSecureStorage>(openStore()));
    AppSecureStorage& storage = container.read(appSecureStorageProvider);
    awaitTask(storage.write(SecureKeys::accessToken, QStringLiteral("t")));
    EXPECT_EQ(openStore()->read(SecureKeys::accessToken), QStringLiteral("t"));
    EXPECT_EQ(storage.store()->filePath(), storePath());
}

}  // namespace
