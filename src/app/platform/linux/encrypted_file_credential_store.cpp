#if !defined(_WIN32)

#include "platform/linux/encrypted_file_credential_store.h"

#include "platform/credential_codec.h"
#include "platform/linux/secret_service_client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr char kMagic[4] = {'Q', 'S', 'S', '1'};
constexpr int kHeaderSize = 5;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr int kKeySize = 32;

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

const unsigned char* u8(const QByteArray& b) {
    return reinterpret_cast<const unsigned char*>(b.constData());
}

QByteArray randomBytes(int n) {
    QByteArray out(n, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), n) != 1) {
        throw CredentialStoreError(QStringLiteral("secure store: no secure random bytes"));
    }
    return out;
}

void wipe(QByteArray& b) {
    if (b.isEmpty()) return;
    volatile char* p = b.data();
    for (qsizetype i = 0; i < b.size(); ++i) p[i] = 0;
    b.clear();
}

QByteArray encrypt(const QByteArray& key, const QByteArray& header, const QByteArray& nonce,
                   const std::vector<std::uint8_t>& plain) {
    CipherCtx c;
    QByteArray out(static_cast<qsizetype>(plain.size()) + kTagSize, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int len = 0;
    int total = 0;
    bool ok = c.ctx && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) &&
              EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, u8(key), u8(nonce)) &&
              EVP_EncryptUpdate(c.ctx, nullptr, &len, u8(header), int(header.size()));
    ok = ok && EVP_EncryptUpdate(c.ctx, o, &len, plain.data(), int(plain.size()));
    total = len;
    ok = ok && EVP_EncryptFinal_ex(c.ctx, o + total, &len);
    total += len;
    ok = ok && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, o + total);
    if (!ok) throw CredentialStoreError(QStringLiteral("secure store: encryption failed"));
    return out;
}

std::vector<std::uint8_t> decrypt(const QByteArray& key, const QByteArray& header,
                                  const QByteArray& nonce, const QByteArray& sealed) {
    const qsizetype cipherLen = sealed.size() - kTagSize;
    std::vector<std::uint8_t> plain(static_cast<std::size_t>(cipherLen) + 16);
    CipherCtx c;
    int len = 0;
    int total = 0;
    QByteArray tag = sealed.right(kTagSize);
    bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) &&
              EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, u8(key), u8(nonce)) &&
              EVP_DecryptUpdate(c.ctx, nullptr, &len, u8(header), int(header.size())) &&
              EVP_DecryptUpdate(c.ctx, plain.data(), &len, u8(sealed), int(cipherLen));
    total = len;
    ok = ok && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data());
    ok = ok && EVP_DecryptFinal_ex(c.ctx, plain.data() + total, &len) > 0;
    if (!ok) {
        credential_codec::wipe(plain);
        throw CredentialStoreError(
            QStringLiteral("failed to decrypt the secure store (wrong key or damaged file)"));
    }
    plain.resize(static_cast<std::size_t>(total + len));
    return plain;
}

void ensureFolder(const QString& filePath) {
    const QString folder = QFileInfo(filePath).absolutePath();
    if (QFileInfo::exists(folder)) return;
    if (!QDir().mkpath(folder)) {
        throw CredentialStoreError(QStringLiteral("secure store: cannot create ") + folder);
    }
    QFile::setPermissions(folder, kOwnerOnly | QFileDevice::ExeOwner);
}

// Written to a temporary file made private before any byte goes in, then
// renamed over the old file, so a crash leaves either the old or the new file.
void writePrivateFile(const QString& path, const QByteArray& bytes) {
    ensureFolder(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        const QString error = file.errorString();
        file.cancelWriting();
        throw CredentialStoreError(QStringLiteral("secure store: cannot write %1: %2")
                                       .arg(QFileInfo(path).fileName(), error));
    }
}

}  // namespace

EncryptedFileCredentialStore::EncryptedFileCredentialStore(QString filePath, KeyPlacement placement)
    : m_filePath(std::move(filePath)), m_placement(placement) {
    if (m_placement == KeyPlacement::Automatic) {
        m_secretService = std::make_unique<SecretServiceClient>();
    }
}

EncryptedFileCredentialStore::~EncryptedFileCredentialStore() = default;

QString EncryptedFileCredentialStore::keyFilePath() const {
    QString path = m_filePath;
    if (path.endsWith(QLatin1String(".dat"))) path.chop(4);
    return path + QStringLiteral(".key");
}

QMap<QString, QString> EncryptedFileCredentialStore::secretAttributes() const {
    return {{QStringLiteral("application"), QStringLiteral("quillo")},
            {QStringLiteral("store"), QFileInfo(m_filePath).absoluteFilePath()}};
}

QByteArray EncryptedFileCredentialStore::readKeyFile() {
    QFile file(keyFilePath());
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly)) {
        throw CredentialStoreError(QStringLiteral("secure store: cannot read its key file: ") +
                                   file.errorString());
    }
    QByteArray key = file.readAll();
    if (key.size() != kKeySize) {
        wipe(key);
        throw CredentialStoreError(QStringLiteral("secure store key file is corrupt"));
    }
    return key;
}

void EncryptedFileCredentialStore::writeKeyFile(const QByteArray& key) {
    writePrivateFile(keyFilePath(), key);
}

QByteArray EncryptedFileCredentialStore::fetchKey(KeySource source) {
    if (source == KeySource::KeyFile) {
        QByteArray key = readKeyFile();
        if (key.isEmpty()) {
            throw CredentialStoreError(
                QStringLiteral("failed to decrypt the secure store: its key file is missing"));
        }
        return key;
    }
    if (!m_secretService || !m_secretService->isAvailable()) {
        // Not corruption: the key is most likely fine, only out of reach now.
        throw CredentialStoreError(
            QStringLiteral("the Secret Service holding the key is not running"));
    }
    const std::optional<QByteArray> stored = m_secretService->lookup(secretAttributes());
    if (!stored) {
        throw CredentialStoreError(QStringLiteral(
            "failed to decrypt the secure store: its key is gone from the Secret Service"));
    }
    QByteArray key = QByteArray::fromBase64(*stored);
    if (key.size() != kKeySize) {
        wipe(key);
        throw CredentialStoreError(
            QStringLiteral("secure store key in the Secret Service is corrupt"));
    }
    return key;
}

QByteArray EncryptedFileCredentialStore::keyForNewFile(KeySource& source) {
    // A key left behind without its file protects nothing yet; reusing it only
    // spares a new entry.
    if (m_secretService && m_secretService->canStoreSilently()) {
        source = KeySource::SecretService;
        const std::optional<QByteArray> stored = m_secretService->lookup(secretAttributes());
        if (stored && QByteArray::fromBase64(*stored).size() == kKeySize) {
            return QByteArray::fromBase64(*stored);
        }
        QByteArray key = randomBytes(kKeySize);
        m_secretService->store(secretAttributes(), QStringLiteral("Quillo secure storage key"),
                               key.toBase64());
        return key;
    }
    source = KeySource::KeyFile;
    QByteArray key;
    try {
        key = readKeyFile();
    } catch (const CredentialStoreError&) {
        key.clear();  // a damaged leftover key file is simply replaced
    }
    if (key.isEmpty()) {
        key = randomBytes(kKeySize);
        writeKeyFile(key);
    }
    return key;
}

EncryptedFileCredentialStore::Loaded EncryptedFileCredentialStore::load() {
    Loaded state;
    QFile file(m_filePath);
    if (!file.exists()) return state;
    if (!file.open(QIODevice::ReadOnly)) {
        throw CredentialStoreError(QStringLiteral("secure store: cannot read its file: ") +
                                   file.errorString());
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() < kHeaderSize + kNonceSize + kTagSize ||
        !bytes.startsWith(QByteArray(kMagic, sizeof kMagic))) {
        throw CredentialStoreError(QStringLiteral("secure store file is corrupt"));
    }
    const char placement = bytes.at(4);
    if (placement != char(KeySource::SecretService) && placement != char(KeySource::KeyFile)) {
        throw CredentialStoreError(QStringLiteral("secure store file is corrupt"));
    }
    state.source = KeySource(placement);
    state.key = fetchKey(state.source);
    std::vector<std::uint8_t> plain =
        decrypt(state.key, bytes.left(kHeaderSize), bytes.mid(kHeaderSize, kNonceSize),
                bytes.mid(kHeaderSize + kNonceSize));
    const std::optional<credential_codec::Entries> entries =
        credential_codec::decode(plain.data(), plain.size());
    credential_codec::wipe(plain);
    if (!entries) throw CredentialStoreError(QStringLiteral("secure store content is corrupt"));
    for (const auto& [k, v] : *entries) {
        state.entries.insert(QString::fromStdString(k), QString::fromStdString(v));
    }
    return state;
}

void EncryptedFileCredentialStore::save(const Loaded& state) {
    credential_codec::Entries entries;
    for (auto it = state.entries.cbegin(); it != state.entries.cend(); ++it) {
        entries.emplace(it.key().toStdString(), it.value().toStdString());
    }
    std::vector<std::uint8_t> plain = credential_codec::encode(entries);
    const QByteArray header = QByteArray(kMagic, sizeof kMagic) + char(state.source);
    const QByteArray nonce = randomBytes(kNonceSize);
    QByteArray sealed;
    try {
        sealed = encrypt(state.key, header, nonce, plain);
    } catch (...) {
        credential_codec::wipe(plain);
        throw;
    }
    credential_codec::wipe(plain);
    writePrivateFile(m_filePath, header + nonce + sealed);
}

std::optional<QString> EncryptedFileCredentialStore::read(const QString& key) {
    Loaded state = load();
    wipe(state.key);
    const auto it = state.entries.constFind(key);
    if (it == state.entries.cend()) return std::nullopt;
    return *it;
}

void EncryptedFileCredentialStore::write(const QString& key, const QString& value) {
    Loaded state = load();
    if (state.key.isEmpty()) state.key = keyForNewFile(state.source);
    state.entries.insert(key, value);
    save(state);
    wipe(state.key);
}

void EncryptedFileCredentialStore::remove(const QString& key) {
    Loaded state = load();
    if (state.entries.remove(key) > 0) save(state);
    wipe(state.key);
}

QStringList EncryptedFileCredentialStore::keys() {
    Loaded state = load();
    wipe(state.key);
    return state.entries.keys();
}

void EncryptedFileCredentialStore::removeAll() {
    // Works without reading the file: it is how a store that can no longer be
    // decrypted is reset. The key goes too, so the next file gets a fresh one.
    for (const QString& path : {m_filePath, keyFilePath()}) {
        QFile file(path);
        if (file.exists() && !file.remove()) {
            throw CredentialStoreError(QStringLiteral("secure store: cannot delete %1: %2")
                                           .arg(QFileInfo(path).fileName(), file.errorString()));
        }
    }
    if (m_secretService && m_secretService->isAvailable()) {
        m_secretService->remove(secretAttributes());
    }
}

#endif
