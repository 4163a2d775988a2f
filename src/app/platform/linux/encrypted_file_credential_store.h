#pragma once

#if !defined(_WIN32)

#include "platform/credential_store.h"

#include <QByteArray>
#include <QMap>

#include <memory>

class SecretServiceClient;

// The store file encrypted with AES-256-GCM. The 256-bit key lives in the
// Secret Service when one runs, otherwise in a key file beside the store that
// only the user can read. The file's header records where its key lives, so a
// store made with the Secret Service is never mistaken for a damaged one when
// the service is briefly missing (that is a passing failure, not corruption).
//
// File layout: "QSS1", one byte key placement (1 Secret Service, 2 key file),
// a 12-byte nonce, the ciphertext of the encoded entries, the 16-byte tag. The
// first five bytes are authenticated as well.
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

    QString keyFilePath() const;
    // The attributes of this store's key in the Secret Service.
    QMap<QString, QString> secretAttributes() const;

private:
    enum class KeySource : char { SecretService = 1, KeyFile = 2 };
    struct Loaded {
        QMap<QString, QString> entries;
        KeySource source = KeySource::KeyFile;
        QByteArray key;  // empty when the file does not exist yet
    };

    Loaded load();
    void save(const Loaded& state);
    QByteArray fetchKey(KeySource source);
    QByteArray keyForNewFile(KeySource& source);
    QByteArray readKeyFile();
    void writeKeyFile(const QByteArray& key);

    QString m_filePath;
    KeyPlacement m_placement;
    std::unique_ptr<SecretServiceClient> m_secretService;
};

#endif
