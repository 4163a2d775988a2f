#include "core/session/secure_storage.h"

#include <QDateTime>
#include <QFile>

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

bool AppSecureStorage::isCorruption(const QString& error) {
    const QString text = error.toLower();
    return text.contains(QLatin1String("cryptunprotectdata")) ||
           text.contains(QLatin1String("failed to decrypt")) ||
           text.contains(QLatin1String("corrupt"));
}

void AppSecureStorage::recover() {
    try {
        // Set aside rather than deleted: the bytes may still be worth
        // something to whoever can read them later.
        const QString path = m_store->filePath();
        if (!path.isEmpty() && QFile::exists(path)) {
            const QString aside =
                path + QStringLiteral(".damaged-%1").arg(QDateTime::currentMSecsSinceEpoch());
            QFile file(path);
            if (!file.rename(aside)) throw CredentialStoreError(file.errorString());
            log(QStringLiteral("AppSecureStorage: set aside corrupt %1 as %2").arg(path, aside));
        }
    } catch (const std::exception& e) {
        log(QStringLiteral("AppSecureStorage: could not set aside corrupt dat file: %1")
                .arg(errorText(e)));
    }
    try {
        m_store->removeAll();
    } catch (const std::exception&) {
        // Nothing more to do: the next access reports whatever still fails.
    }
}

QCoro::Task<std::optional<QString>> AppSecureStorage::read(QString key) {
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
        if (isCorruption(errorText(e))) recover();
    }
    co_return;
}
