#include "services/session/biometric_login.h"

#include "core/base/prefs.h"

#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcBiometric, "quillo.biometric")

namespace {
const TextPair kSignInWithFace{"Sign in with Face ID", "Bejelentkezés Face ID-val"};
const TextPair kSignInWithFingerprint{"Sign in with fingerprint", "Bejelentkezés ujjlenyomattal"};
const TextPair kSignInWithBiometrics{"Sign in with biometrics", "Bejelentkezés biometriával"};
const TextPair kUnlockToSignIn{"Unlock Quillo to sign in",
                               "Oldd fel a Quillo-t a bejelentkezéshez"};
const TextPair kConfirmToEnable{
    "Confirm your identity to enable biometric sign-in",
    "Erősítsd meg a személyazonosságod a biometrikus bejelentkezés bekapcsolásához"};
}  // namespace

BiometricLoginService::BiometricLoginService(BiometricAuthenticator& platform,
                                             AppSecureStorage& storage)
    : m_platform(platform), m_storage(storage) {}

QCoro::Task<bool> BiometricLoginService::isDeviceSupported() {
    try {
        const bool supported = co_await m_platform.isDeviceSupported();
        if (!supported) co_return false;
        const QList<BiometricKind> enrolled = co_await m_platform.enrolledBiometrics();
        if (!enrolled.isEmpty()) co_return true;
        const bool canCheck = co_await m_platform.canCheckBiometrics();
        co_return canCheck;
    } catch (const std::exception& e) {
        qCDebug(lcBiometric).noquote() << "BiometricLoginService.isDeviceSupported:" << e.what();
    }
    co_return false;
}

QCoro::Task<QList<BiometricKind>> BiometricLoginService::availableTypes() {
    QList<BiometricKind> kinds;
    try {
        kinds = co_await m_platform.enrolledBiometrics();
    } catch (const std::exception&) {
        kinds.clear();
    }
    co_return kinds;
}

QCoro::Task<bool> BiometricLoginService::isEnabled() {
    if (!Prefs::instance().boolean(kEnabledPref, false)) co_return false;
    const std::optional<QString> email = co_await m_storage.read(SecureKeys::biometricLoginEmail);
    co_return email && !email->isEmpty();
}

QCoro::Task<void> BiometricLoginService::enable(QString email, QString password) {
    const QString storedEmail = email.trimmed().toLower();
    co_await m_storage.write(SecureKeys::biometricLoginEmail, storedEmail);
    co_await m_storage.write(SecureKeys::biometricLoginPassword, password);
    // The store reports nothing on a failed write, so the values are read
    // back: the switch must not go on over credentials that are not there.
    const std::optional<QString> emailBack =
        co_await m_storage.read(SecureKeys::biometricLoginEmail);
    const std::optional<QString> passwordBack =
        co_await m_storage.read(SecureKeys::biometricLoginPassword);
    if (emailBack != storedEmail || passwordBack != password)
        throw BiometricLoginError("The sign-in details could not be saved securely");
    Prefs::instance().setBool(kEnabledPref, true);
}

QCoro::Task<void> BiometricLoginService::disable() {
    co_await m_storage.remove(SecureKeys::biometricLoginEmail);
    co_await m_storage.remove(SecureKeys::biometricLoginPassword);
    Prefs::instance().setBool(kEnabledPref, false);
}

QCoro::Task<bool> BiometricLoginService::authenticate(LocalizationsPtr l10n,
                                                      QString localizedReason) {
    const QString reason = localizedReason.isEmpty() ? defaultReason(*l10n) : localizedReason;
    try {
        const bool ok = co_await m_platform.authenticate(reason, BiometricPromptOptions{});
        qCDebug(lcBiometric) << "BiometricLoginService.authenticate:" << ok;
        co_return ok;
    } catch (const std::exception& e) {
        qCDebug(lcBiometric).noquote() << "BiometricLoginService.authenticate failed:" << e.what();
    }
    co_return false;
}

QCoro::Task<BiometricUnlockResult> BiometricLoginService::tryUnlock(LocalizationsPtr l10n) {
    const bool enabled = co_await isEnabled();
    if (!enabled)
        co_return BiometricUnlockResult{std::nullopt, BiometricUnlockOutcome::notEnabled,
                                        std::nullopt};
    const bool passed = co_await authenticate(l10n);
    if (!passed)
        co_return BiometricUnlockResult{std::nullopt, BiometricUnlockOutcome::cancelled,
                                        std::nullopt};
    const std::optional<QString> email = co_await m_storage.read(SecureKeys::biometricLoginEmail);
    const std::optional<QString> password =
        co_await m_storage.read(SecureKeys::biometricLoginPassword);
    if (email && password && !password->isEmpty())
        co_return BiometricUnlockResult{email, BiometricUnlockOutcome::success, password};
    co_await disable();
    co_return BiometricUnlockResult{std::nullopt, BiometricUnlockOutcome::missingVault,
                                    std::nullopt};
}

QString BiometricLoginService::signInLabel(const AppLocalizations& l10n,
                                           const QList<BiometricKind>& kinds) {
    if (kinds.contains(BiometricKind::face)) return l10n.text(kSignInWithFace);
    if (kinds.contains(BiometricKind::fingerprint)) return l10n.text(kSignInWithFingerprint);
    return l10n.text(kSignInWithBiometrics);
}

QString BiometricLoginService::defaultReason(const AppLocalizations& l10n) {
    return l10n.text(kUnlockToSignIn);
}

QString BiometricLoginService::enableReason(const AppLocalizations& l10n) {
    return l10n.text(kConfirmToEnable);
}

const Provider<BiometricAuthenticator> biometricAuthenticatorProvider{
    [](ProviderContainer&) { return createPlatformBiometricAuthenticator(); }};

const Provider<BiometricLoginService> biometricLoginServiceProvider{[](ProviderContainer& c) {
    return std::make_unique<BiometricLoginService>(c.read(biometricAuthenticatorProvider),
                                                   c.read(appSecureStorageProvider));
}};

const Provider<BiometricEnrollmentNotifier> biometricEnrollmentProvider{
    [](ProviderContainer&) { return std::make_unique<BiometricEnrollmentNotifier>(); }};
