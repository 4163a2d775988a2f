/*
 * Turns the exceptions of a credential store into log lines and empty results. Each operation
 * tries the store once; when the error text points to corruption, recover() wipes the store, after
 * which a write gets a second try and a read answers with nothing. Reads and writes first sweep
 * away old damaged copies, a step that remove() leaves out.
 */
#include "core/session/secure_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

Q_LOGGING_CATEGORY(lcSecureStorage, "quillo.securestorage")

namespace {

QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

void log(const QString& line) {
    qCDebug(lcSecureStorage).noquote() << line;
}

}  // namespace

AppSecureStorage::AppSecureStorage(std::shared_ptr<CredentialStore> store)
    : m_store(std::move(store)) {}

// Judges by the message text alone, lower-cased first, so "CryptUnprotectData failed" matches. A
// message with none of the three fragments, such as "access denied", counts as an ordinary
// failure, and the stored entries stay.
bool AppSecureStorage::isCorruption(const QString& error) {
    const QString text = error.toLower();
    return text.contains(QLatin1String("cryptunprotectdata")) ||
           text.contains(QLatin1String("failed to decrypt")) ||
           text.contains(QLatin1String("corrupt"));
}

// The two steps are guarded separately, so the store is still told to empty itself when its file
// cannot be deleted. No std::exception leaves here, which lets write() go straight on to its
// second try.
void AppSecureStorage::recover() {
    // The store reports damage only when it could salvage nothing itself, so
    // the file has nothing left worth keeping.
    try {
        const QString path = m_store->filePath();
        if (!path.isEmpty() && QFile::exists(path)) {
            QFile file(path);
            if (!file.remove()) throw CredentialStoreError(file.errorString());
            log(QStringLiteral("AppSecureStorage: removed corrupt %1").arg(path));
        }
    } catch (const std::exception& e) {
        log(QStringLiteral("AppSecureStorage: could not delete corrupt dat file: %1")
                .arg(errorText(e)));
    }
    try {
        m_store->removeAll();
    } catch (const std::exception&) {
        // Nothing more to do: the next access reports whatever still fails.
    }
}

void AppSecureStorage::removeOldDamagedCopies() {
    if (m_copiesChecked) return;
    // Set before the work: a copy that cannot be removed is not tried again by this object.
    m_copiesChecked = true;
    // Earlier builds kept a copy of every damaged store beside it, holding
    // secrets of their own; what could be read from them was salvaged when
    // they were made.
    const QFileInfo store(m_store->filePath());
    // Without a file name the pattern below would be just ".damaged-*", which ties the matches to
    // no store.
    if (store.fileName().isEmpty()) return;
    QDir folder = store.absoluteDir();
    const QStringList copies =
        folder.entryList({store.fileName() + QStringLiteral(".damaged-*")}, QDir::Files);
    for (const QString& copy : copies) {
        if (folder.remove(copy))
            log(QStringLiteral("AppSecureStorage: removed old damaged copy %1").arg(copy));
    }
}

QCoro::Task<std::optional<QString>> AppSecureStorage::read(QString key) {
    removeOldDamagedCopies();
    try {
        co_return m_store->read(key);
    } catch (const std::exception& e) {
        const QString error = errorText(e);
        if (isCorruption(error)) {
            log(QStringLiteral("AppSecureStorage: read corruption, recovering (%1)").arg(key));
            recover();
        } else {
            log(QStringLiteral("AppSecureStorage: read failed (%1): %2").arg(key, error));
        }
    }
    co_return std::nullopt;
}

QCoro::Task<> AppSecureStorage::write(QString key, QString value) {
    removeOldDamagedCopies();
    try {
        m_store->write(key, value);
        co_return;
    } catch (const std::exception& e) {
        const QString error = errorText(e);
        if (!isCorruption(error)) {
            log(QStringLiteral("AppSecureStorage: write failed (%1): %2").arg(key, error));
            co_return;
        }
        log(QStringLiteral("AppSecureStorage: write corruption, recovering (%1)").arg(key));
    }
    // Only corruption leads here; success and ordinary failures have returned above without wiping
    // anything.
    recover();
    try {
        m_store->write(key, value);
    } catch (const std::exception& e) {
        log(QStringLiteral("AppSecureStorage: write failed after recovery (%1): %2")
                .arg(key, errorText(e)));
    }
}

QCoro::Task<> AppSecureStorage::remove(QString key) {
    try {
        m_store->remove(key);
    } catch (const std::exception& e) {
        // No second try after recovery: it empties the whole store, this key included.
        if (isCorruption(errorText(e))) recover();
    }
    co_return;
}
