#pragma once

#include "core/base/providers.h"
#include "platform/credential_store.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QString>

#include <memory>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcSecureStorage)

// The keys the client keeps through AppSecureStorage.
namespace SecureKeys {
inline const QString accessToken = QStringLiteral("accessToken");
inline const QString refreshToken = QStringLiteral("refreshToken");
inline const QString sessionId = QStringLiteral("sessionId");
inline const QString me = QStringLiteral("me");
// The server origin that issued the stored tokens; they are never sent elsewhere.
inline const QString serverOrigin = QStringLiteral("serverOrigin");
inline const QString biometricLoginEmail = QStringLiteral("biometric_login_email");
inline const QString biometricLoginPassword = QStringLiteral("biometric_login_password");
}  // namespace SecureKeys

// The client's store for secrets (tokens, the cached user, the biometric
// sign-in credentials). It never fails towards its callers: failures are
// logged and read as nothing. A store that reports itself corrupt has its
// file deleted and is emptied, so the client starts afresh (the user signs in
// again). The platform stores salvage their readable entries through damage
// on their own and report none. Copies of damaged stores that earlier builds
// kept ("<file>.damaged-<ms>") are deleted at the first access.
//
// The operations are tasks so callers can await the order they need, but
// they finish before returning: the store is a small local file, and doing
// the work at once also keeps one call's recovery from racing another's
// write.
class AppSecureStorage {
public:
    explicit AppSecureStorage(std::shared_ptr<CredentialStore> store);

    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<> write(QString key, QString value);
    QCoro::Task<> remove(QString key);

    // The store underneath, for the device keys and the journal, which use it
    // directly and see its errors.
    std::shared_ptr<CredentialStore> store() const { return m_store; }

    static bool isCorruption(const QString& error);

private:
    void recover();
    void removeOldDamagedCopies();

    std::shared_ptr<CredentialStore> m_store;
    bool m_copiesChecked = false;
};

// The one store of the application, over the platform's store file. Tests
// override it with a store in a folder of their own.
inline const Provider<AppSecureStorage> appSecureStorageProvider{[](ProviderContainer&) {
    return std::make_unique<AppSecureStorage>(createPlatformCredentialStore());
}};
