#pragma once

#if !defined(_WIN32)

#include "platform/credential_store.h"

#include <QByteArray>
#include <QMap>

#include <memory>

class SecretServiceClient;

// The store file encrypted with AES-256-GCM. The 256-bit key lives in the
// Secret Service when one runs, otherwise in a key file beside the store that
// only the user can read. The file's header records where its key lives.
//
// File layout: "QSS2", one byte key placement (1 Secret Service, 2 key file),
// then one sealed record per entry: "QSE1", a big-endian u32 length, a 12-byte
// nonce, the ciphertext of that one encoded entry and its 16-byte tag. Each
// entry is sealed on its own so that damage costs only the entries it hits.
// Files of the older layout ("QSS1": one sealed blob) are read and rewritten
// in the new one at the next change.
//
// Damage never throws: the readable entries are salvaged into a new file
// that replaces the damaged one (its damaged bytes are not kept) and the
// store goes on with what it could read. A key that is out of reach (a key
// file gone, a Secret Service that is not running or no longer holds the key)
// is not damage: reads fail with a passing error, and the next write keeps
// the old file beside the new store as "<file>.unreachable-<ms>" and starts a
// new store, with a key file when no Secret Service runs.
class EncryptedFileCredentialStore : public CredentialStore {
public:
    enum class KeyPlacement {
        // The Secret Service when it can store without asking, else a key file.
        Automatic,
        // Never touch the Secret Service (tests, or a user's choice).
        KeyFileOnly,
    };

    explicit EncryptedFileCredentialStore(QString filePath,
                                          KeyPlacement placement = KeyPlacement::Automatic);
    ~EncryptedFileCredentialStore() override;

    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;
    QStringList keys() override;
    void removeAll() override;
    QString filePath() const override { return m_filePath; }
    // "QWB1", the key placement byte, a 12-byte nonce, the ciphertext and its
    // 16-byte tag, the first five bytes bound in as associated data. Sealing
    // makes the store's key when the store has none yet.
    QByteArray sealBlob(const QByteArray& plain) override;
    QByteArray openBlob(const QByteArray& sealed) override;

    QString keyFilePath() const;
    // The attributes of this store's key in the Secret Service.
    QMap<QString, QString> secretAttributes() const;

private:
    enum class KeySource : char { SecretService = 1, KeyFile = 2 };
    struct Loaded {
        QMap<QString, QString> entries;
        KeySource source = KeySource::KeyFile;
        QByteArray key;  // empty when the file does not exist yet
        // Why the file's key is out of reach; the entries are then unknown.
        QString keyUnavailable;
    };
    enum class Purpose { Read, Change };

    Loaded load(Purpose purpose);
    void save(const Loaded& state);
    QByteArray fetchKey(KeySource source, QString& unavailable);
    QByteArray keyForNewFile(KeySource& source);
    QByteArray readKeyFile();
    void writeKeyFile(const QByteArray& key);
    // Moves the file (whose bytes are given) aside for a key out of reach.
    QString setAside(const QByteArray& bytes);
    // Removes a file nothing could be salvaged from.
    void dropDamagedFile();

    QString m_filePath;
    KeyPlacement m_placement;
    std::unique_ptr<SecretServiceClient> m_secretService;
};

#endif
