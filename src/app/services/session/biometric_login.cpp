/*
 * Keeps a sign-in e-mail and password in the secure store and gives them back once the device's
 * biometric prompt has passed. The preference and the two stored credentials are the shared state:
 * enable() writes and checks the credentials before it sets the preference, and disable() takes
 * them away in the same order. tryUnlock() runs the whole path: isEnabled(), then authenticate(),
 * then the reads, and it falls back to disable() when a credential has gone missing. The service
 * itself remembers nothing between calls, so each call looks at the preference and the store
 * afresh.
 */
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

// Both references are kept, not owned: the authenticator and the store must outlive the service
// and any of its coroutines still under way.
BiometricLoginService::BiometricLoginService(BiometricAuthenticator& platform,
                                             AppSecureStorage& storage)
    : m_platform(platform), m_storage(storage) {}

// Asks in three steps and stops at the first clear answer. An unsupported device gives false at
// once, and one enrolled kind is enough for true. An empty enrolment list is not yet a no: with
// support reported and nothing listed, the result is whatever canCheckBiometrics() says.
QCoro::Task<bool> BiometricLoginService::isDeviceSupported() {
    try {
        auto isDeviceSupportedTask = m_platform.isDeviceSupported();
        const bool supported = co_await std::move(isDeviceSupportedTask);
        if (!supported) co_return false;
        auto enrolledBiometricsTask = m_platform.enrolledBiometrics();
        const QList<BiometricKind> enrolled = co_await std::move(enrolledBiometricsTask);
        if (!enrolled.isEmpty()) co_return true;
        auto canCheckBiometricsTask = m_platform.canCheckBiometrics();
        const bool canCheck = co_await std::move(canCheckBiometricsTask);
        co_return canCheck;
    } catch (const std::exception& e) {
        qCDebug(lcBiometric).noquote() << "BiometricLoginService.isDeviceSupported:" << e.what();
    }
    co_return false;
}

// An empty list can mean that nothing is enrolled or that the query failed; signInLabel() turns
// both into the general biometrics wording.
QCoro::Task<QList<BiometricKind>> BiometricLoginService::availableTypes() {
    QList<BiometricKind> kinds;
    try {
        auto enrolledBiometricsTask = m_platform.enrolledBiometrics();
        kinds = co_await std::move(enrolledBiometricsTask);
    } catch (const std::exception&) {
        kinds.clear();
    }
    co_return kinds;
}

// A preference that was never set counts as off. Only the e-mail is looked for here, so a lost
// password is noticed later, in tryUnlock(), after the prompt.
QCoro::Task<bool> BiometricLoginService::isEnabled() {
    if (!Prefs::instance().boolean(kEnabledPref, false)) co_return false;
    auto readTask = m_storage.read(SecureKeys::biometricLoginEmail);
    const std::optional<QString> email = co_await std::move(readTask);
    co_return email && !email->isEmpty();
}

QCoro::Task<void> BiometricLoginService::enable(QString email, QString password) {
    const QString storedEmail = email.trimmed().toLower();
    auto writeTask = m_storage.write(SecureKeys::biometricLoginEmail, storedEmail);
    co_await std::move(writeTask);
    auto writeTask2 = m_storage.write(SecureKeys::biometricLoginPassword, password);
    co_await std::move(writeTask2);
    // The store reports nothing on a failed write, so the values are read
    // back: the switch must not go on over credentials that are not there.
    auto readTask = m_storage.read(SecureKeys::biometricLoginEmail);
    const std::optional<QString> emailBack = co_await std::move(readTask);
    auto readTask2 = m_storage.read(SecureKeys::biometricLoginPassword);
    const std::optional<QString> passwordBack = co_await std::move(readTask2);
    // The e-mail is compared in its stored form, not as typed, so capitals or outer spaces do not
    // count as a failed write. An absent value is an empty optional, which differs from every
    // string, so it fails the check too.
    if (emailBack != storedEmail || passwordBack != password)
        throw BiometricLoginError("The sign-in details could not be saved securely");
    // Reached only with both credentials confirmed; a mismatch throws above and leaves the
    // preference as it was.
    Prefs::instance().setBool(kEnabledPref, true);
}

// The e-mail goes first: if the work stops after that removal, isEnabled() already answers false
// although the preference is still on.
QCoro::Task<void> BiometricLoginService::disable() {
    auto removeTask = m_storage.remove(SecureKeys::biometricLoginEmail);
    co_await std::move(removeTask);
    auto removeTask2 = m_storage.remove(SecureKeys::biometricLoginPassword);
    co_await std::move(removeTask2);
    Prefs::instance().setBool(kEnabledPref, false);
}

// False stands for a refused prompt and for a platform error alike; the difference is only in the
// debug log, and tryUnlock() reports both as cancelled.
QCoro::Task<bool> BiometricLoginService::authenticate(LocalizationsPtr l10n,
                                                      QString localizedReason) {
    const QString reason = localizedReason.isEmpty() ? defaultReason(*l10n) : localizedReason;
    try {
        auto authenticateTask = m_platform.authenticate(reason, BiometricPromptOptions{});
        const bool ok = co_await std::move(authenticateTask);
        qCDebug(lcBiometric) << "BiometricLoginService.authenticate:" << ok;
        co_return ok;
    } catch (const std::exception& e) {
        qCDebug(lcBiometric).noquote() << "BiometricLoginService.authenticate failed:" << e.what();
    }
    co_return false;
}

// The result carries an e-mail and a password only with the success outcome; the other three leave
// both empty.
QCoro::Task<BiometricUnlockResult> BiometricLoginService::tryUnlock(LocalizationsPtr l10n) {
    auto isEnabledTask = isEnabled();
    const bool enabled = co_await std::move(isEnabledTask);
    if (!enabled)
        co_return BiometricUnlockResult{std::nullopt, BiometricUnlockOutcome::notEnabled,
                                        std::nullopt};
    // The prompt must come before the password is read, so that a refused check ends here without
    // the password having been loaded.
    auto authenticateTask = authenticate(l10n);
    const bool passed = co_await std::move(authenticateTask);
    if (!passed)
        co_return BiometricUnlockResult{std::nullopt, BiometricUnlockOutcome::cancelled,
                                        std::nullopt};
    auto readTask = m_storage.read(SecureKeys::biometricLoginEmail);
    const std::optional<QString> email = co_await std::move(readTask);
    auto readTask2 = m_storage.read(SecureKeys::biometricLoginPassword);
    const std::optional<QString> password = co_await std::move(readTask2);
    // An empty password is treated like a missing one. The e-mail needs no such test, since
    // isEnabled() has just found it non-empty.
    if (email && password && !password->isEmpty())
        co_return BiometricUnlockResult{email, BiometricUnlockOutcome::success, password};
    // Switching off clears whatever half is left and makes the next tryUnlock() end at notEnabled,
    // without a prompt that could not lead to a sign-in.
    auto disableTask = disable();
    co_await std::move(disableTask);
    co_return BiometricUnlockResult{std::nullopt, BiometricUnlockOutcome::missingVault,
                                    std::nullopt};
}

// Face wins when several kinds are enrolled, whatever their order: {fingerprint, face} gives the
// Face ID label. An empty list or other kinds get the general one.
QString BiometricLoginService::signInLabel(const AppLocalizations& l10n,
                                           const QList<BiometricKind>& kinds) {
    if (kinds.contains(BiometricKind::face)) return l10n.text(kSignInWithFace);
    if (kinds.contains(BiometricKind::fingerprint)) return l10n.text(kSignInWithFingerprint);
    return l10n.text(kSignInWithBiometrics);
}

QString BiometricLoginService::defaultReason(const AppLocalizations& l10n) {
    return l10n.text(kUnlockToSignIn);
}

// authenticate() does not choose this wording itself; a caller that prompts before enable() has to
// pass it as the reason.
QString BiometricLoginService::enableReason(const AppLocalizations& l10n) {
    return l10n.text(kConfirmToEnable);
}

const Provider<BiometricAuthenticator> biometricAuthenticatorProvider{
    [](ProviderContainer&) { return createPlatformBiometricAuthenticator(); }};

// The service keeps references to what is read here, so the container has to keep both objects
// alive as long as the service.
const Provider<BiometricLoginService> biometricLoginServiceProvider{[](ProviderContainer& c) {
    return std::make_unique<BiometricLoginService>(c.read(biometricAuthenticatorProvider),
                                                   c.read(appSecureStorageProvider));
}};

const Provider<BiometricEnrollmentNotifier> biometricEnrollmentProvider{
    [](ProviderContainer&) { return std::make_unique<BiometricEnrollmentNotifier>(); }};
