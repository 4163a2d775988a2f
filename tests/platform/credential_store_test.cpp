#include "store_fixture.h"

#include "core/session/secure_storage.h"
#include "platform/credential_codec.h"

#include <QFileInfo>

namespace {

using Store = StoreFolder;

TEST_F(Store, FreshStoreReadsNothingAndCreatesNoFile) {
    auto store = openStore();
    EXPECT_EQ(store->read(QStringLiteral("accessToken")), std::nullopt);
    EXPECT_TRUE(store->keys().isEmpty());
    store->remove(QStringLiteral("accessToken"));
    EXPECT_FALSE(QFile::exists(storePath()));
    EXPECT_FALSE(QFile::exists(keyPath()));
}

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
    EXPECT_EQ(reopened->read(QStringLiteral("empty")), QString());
    EXPECT_EQ(reopened->keys(),
              (QStringList{QStringLiteral("accessToken"), QStringLiteral("e2e_session_c1"),
                           QStringLiteral("empty")}));

    reopened->remove(QStringLiteral("accessToken"));
    EXPECT_EQ(openStore()->read(QStringLiteral("accessToken")), std::nullopt);
    EXPECT_EQ(openStore()->keys().size(), 2);
}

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
    const auto mask = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(keyPath()).permissions() & mask, ownerOnly);
    EXPECT_EQ(QFileInfo(storePath()).permissions() & mask, ownerOnly);
    EXPECT_EQ(QFileInfo(QFileInfo(storePath()).absolutePath()).permissions() & mask,
              ownerOnly | QFileDevice::ExeOwner);
    EXPECT_EQ(contents(keyPath()).size(), 32);
}

TEST_F(Store, SecretsNeverAppearInTheClear) {
    const QString secret = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.sekrit-access-token");
    auto store = openStore();
    store->write(QStringLiteral("accessToken"), secret);
    const QByteArray first = contents(storePath());
    for (const QByteArray& needle :
         {secret.toUtf8(), QByteArrayLiteral("sekrit"), QByteArrayLiteral("accessToken"),
          secret.toUtf8().toBase64()}) {
        EXPECT_FALSE(first.contains(needle)) << needle.constData();
        EXPECT_FALSE(contents(keyPath()).contains(needle));
    }
    // A fresh nonce per write: the same content never gives the same bytes.
    store->write(QStringLiteral("accessToken"), secret);
    const QByteArray second = contents(storePath());
    EXPECT_EQ(first.size(), second.size());
    EXPECT_NE(first.mid(5, 12), second.mid(5, 12));
    EXPECT_NE(first, second);
}

TEST_F(Store, RemoveAllDeletesFileAndKeySoTheNextFileGetsAFreshKey) {
    auto store = openStore();
    store->write(QStringLiteral("a"), QStringLiteral("1"));
    const QByteArray oldKey = contents(keyPath());
    store->removeAll();
    EXPECT_FALSE(QFile::exists(storePath()));
    EXPECT_FALSE(QFile::exists(keyPath()));
    store->removeAll();  // nothing left to delete is fine
    store->write(QStringLiteral("b"), QStringLiteral("2"));
    EXPECT_NE(contents(keyPath()), oldKey);
    EXPECT_EQ(store->keys(), QStringList{QStringLiteral("b")});
}

class DamagedStore : public StoreFolder, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStore, EveryAccessFailsAsCorruptionAndRemoveAllResetsIt) {
    auto store = openStore();
    store->write(QStringLiteral("accessToken"), QStringLiteral("token"));
    store->write(QStringLiteral("e2e_identity_private"), QStringLiteral("key"));
    damage(GetParam(), storePath(), keyPath());

    auto reopened = openStore();
    try {
        reopened->read(QStringLiteral("accessToken"));
        FAIL() << "a damaged store was read";
    } catch (const CredentialStoreError& e) {
        EXPECT_TRUE(AppSecureStorage::isCorruption(e.message())) << e.what();
        EXPECT_FALSE(e.message().contains(QLatin1String("token")));
    }
    EXPECT_THROW(reopened->keys(), CredentialStoreError);
    EXPECT_THROW(reopened->write(QStringLiteral("x"), QStringLiteral("y")), CredentialStoreError);
    EXPECT_TRUE(QFile::exists(storePath())) << "a failed access must not touch the file";

    reopened->removeAll();
    reopened->write(QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_EQ(openStore()->keys(), QStringList{QStringLiteral("x")});
}

INSTANTIATE_TEST_SUITE_P(AllDamage, DamagedStore, ::testing::ValuesIn(kAllDamage),
                         [](const auto& info) { return std::string(damageName(info.param)); });

TEST_F(Store, KeyHeldBySecretServiceOutOfReachIsNotCorruption) {
    // A file whose header says its key is in the Secret Service, opened where
    // none runs: the key is out of reach, the store is not damaged.
    openStore()->write(QStringLiteral("a"), QStringLiteral("1"));
    QByteArray bytes = contents(storePath());
    bytes[4] = 1;
    overwrite(storePath(), bytes);
    try {
        openStore()->read(QStringLiteral("a"));
        FAIL();
    } catch (const CredentialStoreError& e) {
        EXPECT_FALSE(AppSecureStorage::isCorruption(e.message())) << e.what();
    }
}

TEST(CredentialCodec, RoundTripsAndRejectsEveryTruncation) {
    const credential_codec::Entries entries{{"a", ""}, {"k\xc3\xa9y", std::string("v\0v", 3)}};
    const std::vector<std::uint8_t> bytes = credential_codec::encode(entries);
    EXPECT_EQ(credential_codec::decode(bytes.data(), bytes.size()), entries);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_EQ(credential_codec::decode(bytes.data(), n), std::nullopt) << n;
    }
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_EQ(credential_codec::decode(longer.data(), longer.size()), std::nullopt);
    std::vector<std::uint8_t> hugeLength = bytes;
    hugeLength[8] = 0xff;  // first key's length
    EXPECT_EQ(credential_codec::decode(hugeLength.data(), hugeLength.size()), std::nullopt);
}

}  // namespace
