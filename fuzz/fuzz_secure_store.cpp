// libFuzzer target: any bytes as the secure store's file, beside a sound key
// file. Opening, reading, listing and then writing must treat whatever the
// file holds as entries or as damage; a crash, a sanitizer report or an
// exception other than the store's own error is a finding. A write after
// any file must be readable again.
//
//   scripts/fuzz secure_store 60

#include "platform/linux/encrypted_file_credential_store.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// The store reports damage in warnings; every input would print them.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool silenced = (qInstallMessageHandler(quiet), true);
    (void)silenced;
    static QTemporaryDir dir;
    const QString storePath = dir.filePath(QStringLiteral("secure_storage.dat"));
    const QString keyPath = dir.filePath(QStringLiteral("secure_storage.key"));
    writeFile(keyPath, QByteArray(32, '\x5a'));
    writeFile(storePath, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    EncryptedFileCredentialStore store(storePath,
                                       EncryptedFileCredentialStore::KeyPlacement::KeyFileOnly);
    try {
        (void)store.read(QStringLiteral("accessToken"));
        (void)store.keys();
    } catch (const CredentialStoreError&) {
    }
    store.write(QStringLiteral("accessToken"), QStringLiteral("fresh"));
    EncryptedFileCredentialStore again(storePath,
                                       EncryptedFileCredentialStore::KeyPlacement::KeyFileOnly);
    if (again.read(QStringLiteral("accessToken")) != QStringLiteral("fresh")) __builtin_trap();
    QFile::remove(storePath);
    return 0;
}
