#pragma once
// Biometric sign-in: the e-mail and password of a password sign-in kept in the
// secure store behind the device's biometric check, a preference switch, and
// the pending offer to switch it on that the session makes after a password
// sign-in. There is no server side: the unlocked credentials sign in as if
// they had been typed.

#include "core/base/providers.h"
#include "core/session/secure_storage.h"
#include "platform/biometric_auth.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "l10n/app_localizations.h"

enum class BiometricUnlockOutcome { success, cancelled, notEnabled, missingVault };

struct BiometricUnlockResult {
    std::optional<QString> email;
    BiometricUnlockOutcome outcome = BiometricUnlockOutcome::cancelled;
    std::optional<QString> password;
};

class BiometricLoginError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BiometricLoginService {
public:
    static inline const QString kEnabledPref = QStringLiteral("biometric_login_enabled");

    BiometricLoginService(BiometricAuthenticator& platform, AppSecureStorage& storage);

    // Never throw: platform errors give false or an empty list.
    QCoro::Task<bool> isDeviceSupported();
    QCoro::Task<QList<BiometricKind>> availableTypes();
    // The switch is on and an e-mail is stored (the store is read only then).
    QCoro::Task<bool> isEnabled();
    // Stores the e-mail (trimmed, lower case), then the password as typed, then
    // switches the preference on. Throws BiometricLoginError when a credential
    // did not reach the store.
    QCoro::Task<void> enable(QString email, QString password);
    QCoro::Task<void> disable();
    // The biometric prompt; an empty reason uses the sign-in reason.
    QCoro::Task<bool> authenticate(LocalizationsPtr l10n, QString localizedReason = {});
    QCoro::Task<BiometricUnlockResult> tryUnlock(LocalizationsPtr l10n);

    static QString signInLabel(const AppLocalizations& l10n, const QList<BiometricKind>& kinds);
    static QString defaultReason(const AppLocalizations& l10n);
    static QString enableReason(const AppLocalizations& l10n);

private:
    BiometricAuthenticator& m_platform;
    AppSecureStorage& m_storage;
};

struct BiometricEnrollmentOffer {
    QString email;
    QString password;
    bool operator==(const BiometricEnrollmentOffer&) const = default;
};

// The pending offer to switch biometric sign-in on; a newer offer replaces an
// older one.
class BiometricEnrollmentNotifier : public StateNotifier<std::optional<BiometricEnrollmentOffer>> {
public:
    void offer(const QString& email, const QString& password) {
        setState(BiometricEnrollmentOffer{email, password});
    }
    void clear() { setState(std::nullopt); }
};

extern const Provider<BiometricAuthenticator> biometricAuthenticatorProvider;
extern const Provider<BiometricLoginService> biometricLoginServiceProvider;
extern const Provider<BiometricEnrollmentNotifier> biometricEnrollmentProvider;
