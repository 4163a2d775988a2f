/*
 * Builds the credential store on Linux, an encrypted file at the given path, or at a default path
 * in the application's data folder when the path is empty.
 */
#if !defined(_WIN32)

#include "platform/credential_store.h"
#include "platform/linux/encrypted_file_credential_store.h"

#include <QDir>
#include <QStandardPaths>

QString defaultCredentialStorePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QString::fromLatin1(kCredentialStoreFileName));
}

std::shared_ptr<CredentialStore> createPlatformCredentialStore(const QString& filePath) {
    return std::make_shared<EncryptedFileCredentialStore>(
        filePath.isEmpty() ? defaultCredentialStorePath() : filePath);
}

#endif
