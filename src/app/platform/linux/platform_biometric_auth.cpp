#include "platform/biometric_auth.h"

namespace {

// Linux desktops have no biometric prompt the client could use: the device
// reports no support and the prompt refuses.
class UnsupportedBiometricAuthenticator final : public BiometricAuthenticator {
public:
    QCoro::Task<bool> isDeviceSupported() override { co_return false; }
    QCoro::Task<bool> canCheckBiometrics() override { co_return false; }
    QCoro::Task<QList<BiometricKind>> enrolledBiometrics() override {
        co_return QList<BiometricKind>{};
    }
    QCoro::Task<bool> authenticate(QString, BiometricPromptOptions) override {
        throw BiometricAuthError("Biometric authentication is not supported on this device");
        co_return false;
    }
};

}  // namespace

std::unique_ptr<BiometricAuthenticator> createPlatformBiometricAuthenticator() {
    return std::make_unique<UnsupportedBiometricAuthenticator>();
}
