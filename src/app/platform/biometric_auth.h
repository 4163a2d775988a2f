#pragma once
// The device's local (biometric) authentication: whether it is supported,
// which kinds are enrolled, and a prompt that accepts biometrics only. Errors
// are thrown as BiometricAuthError. Linux desktops offer none of it.

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>

enum class BiometricKind { face, fingerprint, iris, strong, weak };

class BiometricAuthError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BiometricPromptOptions {
    bool biometricOnly = true;    // no device PIN or password fallback
    bool stickyAuth = true;       // survives losing the focus and coming back
    bool useErrorDialogs = true;  // the platform's own error dialogs
    bool sensitiveTransaction = true;
};

class BiometricAuthenticator {
public:
    virtual ~BiometricAuthenticator() = default;
    virtual QCoro::Task<bool> isDeviceSupported() = 0;
    virtual QCoro::Task<bool> canCheckBiometrics() = 0;
    virtual QCoro::Task<QList<BiometricKind>> enrolledBiometrics() = 0;
    // True when the user passed the check; false when cancelled or failed.
    virtual QCoro::Task<bool> authenticate(QString localizedReason,
                                           BiometricPromptOptions options) = 0;
};

// The platform's authenticator; on Linux it reports no support.
std::unique_ptr<BiometricAuthenticator> createPlatformBiometricAuthenticator();
