/*
 * Keeps named strings in one encrypted file and seals separate blobs with the same key. Reading,
 * changing, listing and sealing start at load(), which reads the file, fetches the key from the
 * place its header names and opens the entries into a Loaded; a change edits that map and save()
 * seals it whole into a replacement file. Neither entries nor key stay in the object between
 * calls, so the disk is the only shared state. Purpose decides what an unreachable key does: Read
 * throws, Change sets the file aside and starts empty. An empty key in a returned Loaded means
 * that a key must be obtained before sealing.
 */
#if !defined(_WIN32)

#include "platform/linux/encrypted_file_credential_store.h"

#include "platform/credential_codec.h"
#include "platform/linux/secret_service_client.h"
#include "platform/private_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QtEndian>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <limits>

Q_LOGGING_CATEGORY(lcCredentialStore, "quillo.credentialstore")

namespace {

constexpr char kMagicV1[4] = {'Q', 'S', 'S', '1'};
constexpr char kMagic[4] = {'Q', 'S', 'S', '2'};
constexpr char kRecordMagic[4] = {'Q', 'S', 'E', '1'};
constexpr char kBlobMagic[4] = {'Q', 'W', 'B', '1'};
// Four magic bytes and the placement byte; store files and blobs share this shape, so both find
// the placement at index 4.
constexpr int kHeaderSize = 5;
// Four marker bytes and the four bytes of the length.
constexpr int kRecordHeaderSize = 8;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr int kKeySize = 32;

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Frees the context also when encrypt() or decrypt() leaves by an exception. The allocation may
// fail, so both test ctx before using it.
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

// Writing through a volatile pointer keeps the compiler from dropping the zeros as dead stores.
// data() detaches a shared array first, so the zeros reach the original bytes only when b is their
// sole owner.
void wipe(QByteArray& b) {
    if (b.isEmpty()) return;
    volatile char* p = b.data();
    for (qsizetype i = 0; i < b.size(); ++i) p[i] = 0;
    b.clear();
}

// Returns the ciphertext with the tag behind it: GCM keeps the length, so 20 plain bytes give 20 +
// 16 = 36. The header is authenticated but not part of the result; decrypt() needs the very same
// header bytes. A nonce must not be used twice with one key, which is why callers draw a random
// one for each call.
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
    // The update before this one had a null output, which makes OpenSSL take the header as
    // associated data. This one has a real output and encrypts.
    ok = ok && EVP_EncryptUpdate(c.ctx, o, &len, plain.data(), int(plain.size()));
    total = len;
    // Adds no bytes in GCM but completes the tag, so it has to run before the tag is fetched.
    ok = ok && EVP_EncryptFinal_ex(c.ctx, o + total, &len);
    total += len;
    ok = ok && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, o + total);
    if (!ok) throw CredentialStoreError(QStringLiteral("secure store: encryption failed"));
    return out;
}

std::vector<std::uint8_t> decrypt(const QByteArray& key, const QByteArray& header,
                                  const QByteArray& nonce, const QByteArray& sealed) {
    // OpenSSL reads the nonce and the tag at their full sizes whatever the
    // buffers hold, so a short file must be refused before it gets there.
    if (key.size() != kKeySize || nonce.size() != kNonceSize || sealed.size() < kTagSize ||
        sealed.size() - kTagSize > std::numeric_limits<int>::max() - 16) {
        throw CredentialStoreError(
            QStringLiteral("failed to decrypt the secure store (damaged file: too short)"));
    }
    const qsizetype cipherLen = sealed.size() - kTagSize;
    // The 16 spare bytes also keep data() non-null for an empty ciphertext; with a null output
    // OpenSSL would take the input as associated data.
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
    // The tag has to be set before the final call, which compares it with the computed one. Until
    // that succeeds the bytes in plain are unverified, so a failure wipes them and hands nothing
    // out.
    ok = ok && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data());
    ok = ok && EVP_DecryptFinal_ex(c.ctx, plain.data() + total, &len) > 0;
    if (!ok) {
        credential_codec::wipe(plain);
        throw CredentialStoreError(
            QStringLiteral("failed to decrypt the secure store (wrong key or damaged file)"));
    }
    // Cuts off the spare bytes, leaving the length of the ciphertext.
    plain.resize(static_cast<std::size_t>(total + len));
    return plain;
}

// A failure to make the folder private is tolerated when the folder exists; only a missing one
// throws.
void ensureFolder(const QString& filePath) {
    const QString folder = QFileInfo(filePath).absolutePath();
    // Private whoever made the folder first.
    if (!makePrivateFolder(folder) && !QFileInfo(folder).isDir()) {
        throw CredentialStoreError(QStringLiteral("secure store: cannot create ") + folder);
    }
}

// Opens the store file and is also the associated data of every record. The placement byte is not
// part of that, so a record opens whatever that byte says.
const QByteArray& magic() {
    static const QByteArray bytes(kMagic, sizeof kMagic);
    return bytes;
}

const QByteArray& recordMagic() {
    static const QByteArray bytes(kRecordMagic, sizeof kRecordMagic);
    return bytes;
}

// Seals one entry under a nonce of its own. An encoded entry of 30 bytes becomes 46 with its tag;
// with the nonce the length field says 58, and the whole record takes 8 + 58 = 66 bytes.
QByteArray sealRecord(const QByteArray& key, const QString& name, const QString& value) {
    std::vector<std::uint8_t> plain =
        credential_codec::encode({{name.toStdString(), value.toStdString()}});
    const QByteArray nonce = randomBytes(kNonceSize);
    QByteArray sealed;
    try {
        sealed = encrypt(key, magic(), nonce, plain);
    } catch (...) {
        credential_codec::wipe(plain);
        throw;
    }
    credential_codec::wipe(plain);
    QByteArray record = recordMagic();
    // Makes room for the length, which the next line fills in.
    record.resize(kRecordHeaderSize);
    // Counts nonce, ciphertext and tag, but neither the marker nor the length field itself;
    // openRecords() relies on that to find the next record.
    qToBigEndian(quint32(nonce.size() + sealed.size()), record.data() + 4);
    return record + nonce + sealed;
}

// The entries of the records that open; `unreadable` counts the stretches of
// the file that do not. After a damaged stretch the next record is found by
// its marker.
QMap<QString, QString> openRecords(const QByteArray& key, const QByteArray& bytes,
                                   int& unreadable) {
    QMap<QString, QString> entries;
    qsizetype pos = kHeaderSize;
    // Searching from pos + 1 makes every skip move forward, so the loop ends. The length of a
    // damaged record is not used to jump, since it may be the damaged part. Without a further
    // marker indexOf() gives -1, which stops the loop.
    const auto skipDamage = [&] {
        ++unreadable;
        pos = bytes.indexOf(recordMagic(), pos + 1);
    };
    // A file of just the header is valid and gives no entries; it is what remains after the last
    // entry is removed.
    while (pos >= 0 && pos < bytes.size()) {
        if (bytes.size() - pos < kRecordHeaderSize ||
            !QByteArrayView(bytes).sliced(pos, 4).startsWith(recordMagic())) {
            skipDamage();
            continue;
        }
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + pos + 4);
        // The lower bound leaves room for nonce and tag, the upper one keeps the record inside the
        // file. In a file of 100 bytes with pos at 5, the length may be 28 to 87. The check above
        // ensures that the subtraction is not negative.
        if (length < quint32(kNonceSize + kTagSize) ||
            length > quint64(bytes.size() - pos - kRecordHeaderSize)) {
            skipDamage();
            continue;
        }
        const QByteArray sealed = bytes.mid(pos + kRecordHeaderSize, qsizetype(length));
        std::optional<credential_codec::Entries> entry;
        try {
            std::vector<std::uint8_t> plain =
                decrypt(key, magic(), sealed.left(kNonceSize), sealed.mid(kNonceSize));
            entry = credential_codec::decode(plain.data(), plain.size());
            credential_codec::wipe(plain);
        } catch (const CredentialStoreError&) {
        }
        // The entry is unset when decrypt() threw or decode() refused the content. sealRecord()
        // puts exactly one entry in a record, so another count is treated as damage too.
        if (!entry || entry->size() != 1) {
            skipDamage();
            continue;
        }
        const auto& [name, value] = *entry->begin();
        // Should a name occur twice, the later record wins.
        entries.insert(QString::fromStdString(name), QString::fromStdString(value));
        pos += kRecordHeaderSize + qsizetype(length);
    }
    return entries;
}

// Written to a temporary file made private before any byte goes in, then
// renamed over the old file, so a crash leaves either the old or the new file.
void writePrivateFile(const QString& path, const QByteArray& bytes) {
    ensureFolder(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        // Taken before cancelWriting(), which sets an error text of its own.
        const QString error = file.errorString();
        file.cancelWriting();
        throw CredentialStoreError(QStringLiteral("secure store: cannot write %1: %2")
                                       .arg(QFileInfo(path).fileName(), error));
    }
}

}  // namespace

EncryptedFileCredentialStore::EncryptedFileCredentialStore(QString filePath, KeyPlacement placement)
    : m_filePath(std::move(filePath)), m_placement(placement) {
    // With KeyFileOnly the pointer stays null, so each use of it has to test it first.
    if (m_placement == KeyPlacement::Automatic) {
        m_secretService = std::make_unique<SecretServiceClient>();
    }
}

EncryptedFileCredentialStore::~EncryptedFileCredentialStore() = default;

// The store "a/store.dat" has its key in "a/store.key"; a path without that ending just gets
// ".key" appended.
QString EncryptedFileCredentialStore::keyFilePath() const {
    QString path = m_filePath;
    if (path.endsWith(QLatin1String(".dat"))) path.chop(4);
    return path + QStringLiteral(".key");
}

// The absolute path tells the keys of several stores apart. It also ties the key to the location:
// after a move to another path the lookup no longer matches.
QMap<QString, QString> EncryptedFileCredentialStore::secretAttributes() const {
    return {{QStringLiteral("application"), QStringLiteral("quillo")},
            {QStringLiteral("store"), QFileInfo(m_filePath).absoluteFilePath()}};
}

// An empty result means that there is no key file. One that cannot be opened or has the wrong size
// throws, so a returned key is either empty or exactly 32 bytes.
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

// The file's key; empty with `unavailable` set when it is out of reach, and
// empty without it when what holds the key is damaged.
QByteArray EncryptedFileCredentialStore::fetchKey(KeySource source, QString& unavailable) {
    if (source == KeySource::KeyFile) {
        QByteArray key;
        try {
            key = readKeyFile();
        } catch (const CredentialStoreError&) {
            // readKeyFile() throws the same type for an unreadable file and for one of the wrong
            // size, so the size is looked at again here. The two must not be mixed up: load()
            // deletes the store for a damaged key, while an unreadable one is passed on as an
            // error and leaves the store alone.
            if (QFile::exists(keyFilePath()) && QFileInfo(keyFilePath()).size() != kKeySize) {
                return {};  // a key file of the wrong size: damaged
            }
            throw;
        }
        if (key.isEmpty()) unavailable = QStringLiteral("secure store: its key file is missing");
        return key;
    }
    if (!m_secretService || !m_secretService->isAvailable()) {
        unavailable = QStringLiteral("the Secret Service holding the key is not running");
        return {};
    }
    const std::optional<QByteArray> stored = m_secretService->lookup(secretAttributes());
    if (!stored) {
        unavailable = QStringLiteral("the key is not in the Secret Service");
        return {};
    }
    QByteArray key = QByteArray::fromBase64(*stored);
    // Counts as damage, not as out of reach: unavailable stays empty, and load() then removes the
    // store file.
    if (key.size() != kKeySize) {
        wipe(key);
        return {};
    }
    return key;
}

// Finds or makes a key and sets source to the place that holds it; the caller has to write that
// source into the header, or the key is looked for in the wrong place later. The key is put away
// before anything is sealed with it, so an interruption leaves a key without a file and not a file
// without its key.
QByteArray EncryptedFileCredentialStore::keyForNewFile(KeySource& source) {
    // A key left behind without its file protects nothing yet; reusing it only
    // spares a new entry.
    if (m_secretService && m_secretService->canStoreSilently()) {
        source = KeySource::SecretService;
        const std::optional<QByteArray> stored = m_secretService->lookup(secretAttributes());
        // A leftover that does not decode to 32 bytes is passed over, and a new key is stored
        // under the same attributes.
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

QString EncryptedFileCredentialStore::setAside(const QByteArray& bytes) {
    // The time in milliseconds keeps files set aside at different times apart.
    const QString aside =
        m_filePath + QStringLiteral(".unreachable-%1").arg(QDateTime::currentMSecsSinceEpoch());
    // When renaming fails, the copy is written before the original is removed. If that write
    // throws, the original is still in place.
    if (!QFile::rename(m_filePath, aside)) {
        writePrivateFile(aside, bytes);
        QFile::remove(m_filePath);
    }
    // A renamed file keeps the permissions it had, which may be wider than the owner's.
    makePrivateFile(aside);
    return aside;
}

// A file already gone is fine. A failed deletion throws, so load() does not report an empty store
// while the damaged file is still there.
void EncryptedFileCredentialStore::dropDamagedFile() {
    QFile file(m_filePath);
    if (file.exists() && !file.remove()) {
        throw CredentialStoreError(QStringLiteral("secure store: cannot delete %1: %2")
                                       .arg(QFileInfo(m_filePath).fileName(), file.errorString()));
    }
}

// Without a file it returns a default Loaded, whose empty key tells write() and sealBlob() to get
// one. It can change the disk even for Purpose::Read, as damaged files are removed or rewritten
// here.
EncryptedFileCredentialStore::Loaded EncryptedFileCredentialStore::load(Purpose purpose) {
    Loaded state;
    QFile file(m_filePath);
    if (!file.exists()) return state;
    if (!file.open(QIODevice::ReadOnly)) {
        throw CredentialStoreError(QStringLiteral("secure store: cannot read its file: ") +
                                   file.errorString());
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const bool v1 = bytes.startsWith(QByteArray(kMagicV1, sizeof kMagicV1));
    // A file too short for the header yields 0, which is no KeySource, so it takes the damaged
    // branch below.
    const char placement = bytes.size() >= kHeaderSize ? bytes.at(4) : char(0);
    if ((!v1 && !bytes.startsWith(magic())) ||
        (placement != char(KeySource::SecretService) && placement != char(KeySource::KeyFile))) {
        // Nothing in it can be told from noise, so nothing can be salvaged.
        dropDamagedFile();
        qCWarning(lcCredentialStore) << "secure store file is damaged and was removed";
        return state;
    }
    state.source = KeySource(placement);
    state.key = fetchKey(state.source, state.keyUnavailable);
    // Has to be tested before the empty key, since an unreachable key is empty as well and its
    // file must not be deleted as damaged.
    if (!state.keyUnavailable.isEmpty()) {
        if (purpose == Purpose::Read) throw CredentialStoreError(state.keyUnavailable);
        // A change cannot wait for the key to come back: the store starts
        // anew and the old file, which is not damaged, stays beside it in
        // case it does.
        const QString aside = setAside(bytes);
        qCWarning(lcCredentialStore).noquote()
            << QStringLiteral("%1; a new secure store is started and the old file is kept as %2")
                   .arg(state.keyUnavailable, aside);
        // A fresh Loaded, not state: the old placement and the error text must not carry over into
        // the new store.
        return Loaded{};
    }
    if (state.key.isEmpty()) {
        // Without its key nothing in the file can be salvaged.
        dropDamagedFile();
        qCWarning(lcCredentialStore) << "secure store key is damaged; the store was removed";
        return Loaded{};
    }

    int unreadable = 0;
    // The older layout seals all entries in one blob with the five header bytes as associated
    // data: the nonce is at bytes 5 to 16 and the sealed part starts at 17. Any damage therefore
    // costs all entries and counts as one part.
    if (v1) {
        try {
            std::vector<std::uint8_t> plain =
                decrypt(state.key, bytes.left(kHeaderSize), bytes.mid(kHeaderSize, kNonceSize),
                        bytes.mid(kHeaderSize + kNonceSize));
            const std::optional<credential_codec::Entries> entries =
                credential_codec::decode(plain.data(), plain.size());
            credential_codec::wipe(plain);
            // Caught just below, so content that decrypts but does not decode is handled like any
            // other damage.
            if (!entries) throw CredentialStoreError(QStringLiteral("content is corrupt"));
            for (const auto& [k, v] : *entries) {
                state.entries.insert(QString::fromStdString(k), QString::fromStdString(v));
            }
        } catch (const CredentialStoreError&) {
            unreadable = 1;
        }
    } else {
        state.entries = openRecords(state.key, bytes, unreadable);
    }
    if (unreadable > 0) {
        // The readable entries are salvaged into a new file that replaces
        // the damaged one whole; the damaged bytes are not kept. Should that
        // fail, the entries still serve this call and the next one tries again.
        try {
            // Needs state.key, so the key is wiped by load()'s callers and not here.
            save(state);
            qCWarning(lcCredentialStore).noquote()
                << QStringLiteral("secure store: %1 damaged part(s) dropped, %2 entries kept")
                       .arg(unreadable)
                       .arg(state.entries.size());
        } catch (const CredentialStoreError& e) {
            qCWarning(lcCredentialStore).noquote()
                << QStringLiteral("secure store: damaged parts found, the rewrite failed: %1")
                       .arg(e.message());
        }
    }
    return state;
}

// Writes the new layout whatever was read, and seals every entry again with a new nonce, including
// unchanged ones. state.key must be set, and state.source must name the place where it is kept.
void EncryptedFileCredentialStore::save(const Loaded& state) {
    QByteArray out = magic() + char(state.source);
    for (auto it = state.entries.cbegin(); it != state.entries.cend(); ++it) {
        out += sealRecord(state.key, it.key(), it.value());
    }
    writePrivateFile(m_filePath, out);
}

std::optional<QString> EncryptedFileCredentialStore::read(const QString& key) {
    Loaded state = load(Purpose::Read);
    // The entries are already decrypted, so the key is not needed beyond this point.
    wipe(state.key);
    const auto it = state.entries.constFind(key);
    if (it == state.entries.cend()) return std::nullopt;
    return *it;
}

void EncryptedFileCredentialStore::write(const QString& key, const QString& value) {
    Loaded state = load(Purpose::Change);
    // Empty when there was no file or load() dropped it or set it aside. Otherwise the existing
    // key and its placement are kept, also when the Secret Service has become available since.
    if (state.key.isEmpty()) state.key = keyForNewFile(state.source);
    state.entries.insert(key, value);
    save(state);
    wipe(state.key);
}

void EncryptedFileCredentialStore::remove(const QString& key) {
    Loaded state = load(Purpose::Change);
    // An unknown name leaves the file as it is. If something was removed, there were entries and
    // so a key for save() to use.
    if (state.entries.remove(key) > 0) save(state);
    wipe(state.key);
}

QStringList EncryptedFileCredentialStore::keys() {
    Loaded state = load(Purpose::Read);
    wipe(state.key);
    return state.entries.keys();
}

QByteArray EncryptedFileCredentialStore::sealBlob(const QByteArray& plain) {
    // Read, though a key may be made below: if the store's key is out of reach, sealing throws and
    // does not set the store aside.
    Loaded state = load(Purpose::Read);
    // No store file is written here. A later write() that chooses the same placement picks this
    // key up again through keyForNewFile(), so store and blob then share it.
    if (state.key.isEmpty()) state.key = keyForNewFile(state.source);
    const QByteArray header = QByteArray(kBlobMagic, sizeof kBlobMagic) + char(state.source);
    const QByteArray nonce = randomBytes(kNonceSize);
    std::vector<std::uint8_t> bytes(plain.cbegin(), plain.cend());
    QByteArray sealed;
    try {
        sealed = encrypt(state.key, header, nonce, bytes);
    } catch (...) {
        credential_codec::wipe(bytes);
        wipe(state.key);
        throw;
    }
    credential_codec::wipe(bytes);
    wipe(state.key);
    // 100 plain bytes give 5 + 12 + 100 + 16 = 133.
    return header + nonce + sealed;
}

// Works without the store file, since the blob's own header says where the key is. A change to
// those first five bytes that passes the check below still makes decrypt() fail, as they are its
// associated data.
QByteArray EncryptedFileCredentialStore::openBlob(const QByteArray& sealed) {
    const char placement = sealed.size() >= kHeaderSize ? sealed.at(4) : char(0);
    if (!sealed.startsWith(QByteArray(kBlobMagic, sizeof kBlobMagic)) ||
        (placement != char(KeySource::SecretService) && placement != char(KeySource::KeyFile))) {
        throw CredentialStoreError(QStringLiteral("not a sealed file (corrupt header)"));
    }
    QString unavailable;
    QByteArray key = fetchKey(KeySource(placement), unavailable);
    if (!unavailable.isEmpty()) throw CredentialStoreError(unavailable);
    // Empty without a reason means a damaged key. Unlike load(), this deletes nothing and only
    // throws.
    if (key.isEmpty()) throw CredentialStoreError(QStringLiteral("secure store key is corrupt"));
    std::vector<std::uint8_t> plain;
    try {
        plain = decrypt(key, sealed.left(kHeaderSize), sealed.mid(kHeaderSize, kNonceSize),
                        sealed.mid(kHeaderSize + kNonceSize));
    } catch (...) {
        wipe(key);
        throw;
    }
    wipe(key);
    QByteArray out(reinterpret_cast<const char*>(plain.data()), qsizetype(plain.size()));
    credential_codec::wipe(plain);
    return out;
}

// Blobs from sealBlob() no longer open once their key is gone. A file that cannot be deleted
// throws before the Secret Service entry is touched.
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
