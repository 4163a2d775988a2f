#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

// A failure of the platform's credential store. Its text never carries a
// stored value; callers match words in it ("failed to decrypt", "corrupt",
// "cryptunprotectdata") to tell a damaged store from a passing failure.
class CredentialStoreError : public std::runtime_error {
public:
    explicit CredentialStoreError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The secrets of this installation, kept in one protected file. Every call
// goes to the file, so two objects over the same file see each other's
// writes. All operations are synchronous: the store is a few hundred bytes.
// Failures throw CredentialStoreError.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    virtual std::optional<QString> read(const QString& key) = 0;
    virtual void write(const QString& key, const QString& value) = 0;
    // Removing an absent key is not an error.
    virtual void remove(const QString& key) = 0;
    virtual QStringList keys() = 0;
    // Empties the store, including a file that can no longer be decrypted.
    virtual void removeAll() = 0;

    // The store's file (it may not exist yet).
    virtual QString filePath() const = 0;

    // Bytes sealed under the store's own protection, for a file that another
    // program of this user (the background watcher) opens with the same
    // store: only someone who can open the store can open them. Throws
    // CredentialStoreError, also where the platform cannot seal.
    virtual QByteArray sealBlob(const QByteArray& plain) {
        Q_UNUSED(plain);
        throw CredentialStoreError(QStringLiteral("this store cannot seal files"));
    }
    virtual QByteArray openBlob(const QByteArray& sealed) {
        Q_UNUSED(sealed);
        throw CredentialStoreError(QStringLiteral("this store cannot open sealed files"));
    }
};

// The file name of the store inside the application's data folder.
inline constexpr const char* kCredentialStoreFileName = "secure_storage.dat";

// Where this platform keeps the store: on Windows %APPDATA%\brontel\quillo,
// elsewhere the application-data folder.
QString defaultCredentialStorePath();

// The platform's store over `filePath` (the default path when empty).
std::shared_ptr<CredentialStore> createPlatformCredentialStore(const QString& filePath = {});
