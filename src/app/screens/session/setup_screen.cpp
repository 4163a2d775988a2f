/*
 * Takes a signed-out client from the first server check to a finished sign-in. The answer of
 * checkServer() picks the stage, and submit() uses that stage to choose between signing in and
 * creating the first account. Biometric sign-in takes a separate path but shares the busy flag, so
 * the two cannot run at once. The network work sits in free coroutines, whose results return to
 * the model through QCoro::connect with the model as context. The registration at the end builds
 * the model from the container's services.
 */
#include "screens/session/setup_screen.h"

#include "core/base/clock.h"
#include "core/net/api_errors.h"
#include "core/session/session.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "screens/session/setup_texts.h"
#include "services/session/biometric_login.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSetup, "quillo.setup")

namespace {

// The strings are taken by value so that the coroutine owns its copies while it is suspended. The
// backend is a bare pointer and must outlive the task.
QCoro::Task<void> signIn(SignInBackend* backend, QString email, QString password) {
    auto loginTask = backend->login(email, password);
    co_await std::move(loginTask);
}

QCoro::Task<void> createAdmin(SignInBackend* backend, QString email, QString password,
                              QString displayName) {
    auto registerFirstAdminTask = backend->registerFirstAdmin(email, password, displayName);
    co_await std::move(registerFirstAdminTask);
}

// The unlock outcome; a successful unlock signs in before it is reported.
QCoro::Task<int> biometricSignIn(BiometricLoginService* service, SignInBackend* backend,
                                 LocalizationsPtr l10n) {
    auto tryUnlockTask = service->tryUnlock(l10n);
    const BiometricUnlockResult unlocked = co_await std::move(tryUnlockTask);
    if (unlocked.outcome == BiometricUnlockOutcome::success) {
        // A value missing from the unlock result becomes an empty string and the login is still
        // tried. If the login throws, the task fails, so success is never returned for an unlock
        // without a sign-in.
        auto loginTask = backend->login(unlocked.email.value_or(QString()),
                                        unlocked.password.value_or(QString()));
        co_await std::move(loginTask);
    }
    // The outcome travels as an int and is cast back to the enum in onBiometricSignInDone().
    co_return static_cast<int>(unlocked.outcome);
}

struct BiometricAvailability {
    bool available = false;
    QList<BiometricKind> kinds;
};

// Asks in order whether the device supports biometrics, whether they are enabled and which kinds
// exist. The first "no" ends the chain with the default value, so kinds are filled only when
// available is true.
QCoro::Task<BiometricAvailability> readBiometricAvailability(BiometricLoginService* service) {
    auto isDeviceSupportedTask = service->isDeviceSupported();
    const bool supported = co_await std::move(isDeviceSupportedTask);
    if (!supported) co_return BiometricAvailability{};
    auto isEnabledTask = service->isEnabled();
    const bool enabled = co_await std::move(isEnabledTask);
    if (!enabled) co_return BiometricAvailability{};
    auto availableTypesTask = service->availableTypes();
    const QList<BiometricKind> kinds = co_await std::move(availableTypesTask);
    co_return BiometricAvailability{true, kinds};
}

}  // namespace

// m_clock is bound from m_deps, not from the parameter, which has been moved from by then. This
// relies on m_deps being declared before m_clock in the class.
SetupScreenModel::SetupScreenModel(Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_clock(m_deps.clock ? *m_deps.clock : Clock::system()) {
    Q_ASSERT(m_deps.l10n);
    m_deps.l10n->onSwitch(this, [this] {
        // The text getters look up the active language on each call, so the signal alone is enough
        // to make bindings read the new texts.
        emit textsChanged();
        // The biometric button's label is a text too.
        if (m_biometric) emit biometricChanged();
    });
}

SetupScreenModel::~SetupScreenModel() = default;

// The equality test keeps a two-way binding from signalling again when the same value is written
// back. The three form fields share one signal.
void SetupScreenModel::setEmail(const QString& v) {
    if (m_email == v) return;
    m_email = v;
    emit fieldsChanged();
}

void SetupScreenModel::setPassword(const QString& v) {
    if (m_password == v) return;
    m_password = v;
    emit fieldsChanged();
}

void SetupScreenModel::setDisplayName(const QString& v) {
    if (m_displayName == v) return;
    m_displayName = v;
    emit fieldsChanged();
}

QString SetupScreenModel::biometricLabel() const {
    if (!m_biometric) return {};
    return BiometricLoginService::signInLabel(m_deps.l10n->texts(), m_biometricKinds);
}

QString SetupScreenModel::text(const TextPair& pair) const {
    return m_deps.l10n->text(pair);
}

// The biometric button is shown only in the Login stage, so its signal has to follow each change
// of stage too.
void SetupScreenModel::setStage(Stage stage) {
    if (m_stage == stage) return;
    m_stage = stage;
    emit stageChanged();
    emit biometricChanged();
}

void SetupScreenModel::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    emit busyChanged();
}

void SetupScreenModel::setErrorText(const QString& text) {
    if (m_errorText == text) return;
    m_errorText = text;
    emit errorTextChanged();
}

// The zero timer has the model as its context, so the biometric check is dropped if the model is
// destroyed before the next turn of the event loop.
void SetupScreenModel::start() {
    checkServer();
    QTimer::singleShot(0, this, &SetupScreenModel::checkBiometrics);
}

void SetupScreenModel::checkServer() {
    setStage(Checking);
    setErrorText({});
    // Each check gets its own number. If check 1 is still open when a retry starts check 2, the
    // answer to 1 no longer matches and is dropped.
    const int generation = ++m_checkGeneration;
    // The timer is created and connected once, then restarted by later checks; connecting it on
    // each retry would pile up handlers.
    if (!m_statusTimer) {
        m_statusTimer = m_clock.createTimer(this);
        m_statusTimer->setSingleShot(true);
        connect(m_statusTimer.get(), &AppTimer::timeout, this, [this] {
            if (m_stage == Checking) setStage(Unreachable);
        });
    }
    m_statusTimer->start(kStatusTimeoutMs);
    if (!m_deps.backend) {
        m_statusTimer->stop();
        setStage(Unreachable);
        return;
    }
    // A late answer of an earlier check, or one after the limit, is ignored.
    QCoro::connect(captureOutcome(m_deps.backend->checkNeedsSetup()), this,
                   [this, generation](const TaskOutcome<bool>& outcome) {
                       // The number catches answers from before a retry. The stage catches an
                       // answer of the current check that comes after the time limit, when the
                       // stage is already Unreachable.
                       if (generation != m_checkGeneration || m_stage != Checking) return;
                       m_statusTimer->stop();
                       if (!outcome.ok()) {
                           qCInfo(lcSetup).noquote()
                               << "server check failed:" << errorTextOf(outcome.error);
                           setStage(Unreachable);
                           return;
                       }
                       // The answer is true when the server still needs its first account.
                       setStage(*outcome.value ? Register : Login);
                   });
}

void SetupScreenModel::checkBiometrics() {
    if (!m_deps.biometric) return;
    QCoro::connect(readBiometricAvailability(m_deps.biometric), this,
                   [this](const BiometricAvailability& a) {
                       // Both fields are set before the signal, because the label is built from
                       // the two together.
                       m_biometric = a.available;
                       m_biometricKinds = a.kinds;
                       emit biometricChanged();
                   });
}

void SetupScreenModel::runAction(const std::function<QCoro::Task<void>()>& action) {
    // A second request while one runs would only sign in twice (two device
    // sessions on the server), so it is dropped.
    if (m_busy) return;
    // Busy is set before the action is called, so a second request is refused from the moment the
    // first one starts.
    setBusy(true);
    setErrorText({});
    QCoro::connect(captureOutcome(action()), this, [this](const TaskOutcome<void>& outcome) {
        if (outcome.ok()) {
            // The hook runs only on success and before busy is cleared. A failure leaves the stage
            // and the fields as they are, so the user can try again.
            if (m_deps.afterSignIn) m_deps.afterSignIn();
        } else {
            setErrorText(failureText(outcome.error));
        }
        setBusy(false);
    });
}

// An exception_ptr can be examined by type only by rethrowing it. LocalDataUnavailableError gets
// the screen's own translated text; other errors fall through to errorTextOf(). The pointer must
// not be null, which holds because the callers use it only for failed outcomes.
QString SetupScreenModel::failureText(const std::exception_ptr& error) const {
    try {
        std::rethrow_exception(error);
    } catch (const LocalDataUnavailableError&) {
        return text(SetupTexts::localDataUnavailable);
    } catch (...) {
    }
    return errorTextOf(error, m_deps.errorText);
}

// Does nothing while the stage is Checking or Unreachable. The e-mail and the name are trimmed,
// but the password is sent exactly as typed, since spaces can be part of it.
void SetupScreenModel::submit() {
    SignInBackend* backend = m_deps.backend;
    if (!backend) return;
    const QString email = m_email.trimmed();
    const QString password = m_password;
    if (m_stage == Login) {
        // The lambda captures copies, so edits made in the form after submitting do not reach the
        // request. It is not a coroutine itself; signIn() copies the strings into its own frame,
        // so the lambda need not outlive the call.
        runAction([=] { return signIn(backend, email, password); });
    } else if (m_stage == Register) {
        const QString name = m_displayName.trimmed();
        runAction([=] { return createAdmin(backend, email, password, name); });
    }
}

// Does not go through runAction(), because that handles tasks without a value and this one has an
// unlock outcome to tell apart.
void SetupScreenModel::signInWithBiometrics() {
    if (!m_deps.biometric || !m_deps.backend || m_busy) return;
    setBusy(true);
    setErrorText({});
    QCoro::connect(
        captureOutcome(biometricSignIn(m_deps.biometric, m_deps.backend, m_deps.l10n->state())),
        this, [this](const TaskOutcome<int>& outcome) { onBiometricSignInDone(outcome); });
}

void SetupScreenModel::onBiometricSignInDone(const TaskOutcome<int>& outcome) {
    setBusy(false);
    if (!outcome.ok()) {
        setErrorText(failureText(outcome.error));
        return;
    }
    // The login has already happened inside the task when the outcome is success. A cancelled
    // prompt was the user's choice and leaves no message; the two remaining outcomes are reported
    // as toasts, not in the form's error text.
    switch (static_cast<BiometricUnlockOutcome>(*outcome.value)) {
        case BiometricUnlockOutcome::success:
            if (m_deps.afterSignIn) m_deps.afterSignIn();
            break;
        case BiometricUnlockOutcome::cancelled:
            break;
        case BiometricUnlockOutcome::notEnabled:
            if (m_deps.toast) m_deps.toast->info(text(SetupTexts::biometricNotSetUp));
            break;
        case BiometricUnlockOutcome::missingVault:
            if (m_deps.toast) m_deps.toast->error(text(SetupTexts::biometricVaultExpired));
            break;
    }
}

QString SetupScreenModel::productName() const {
    return QStringLiteral("Quillo");
}
QString SetupScreenModel::tagline() const {
    return text(SetupTexts::tagline);
}
QString SetupScreenModel::connectingText() const {
    return text(SetupTexts::connecting);
}
QString SetupScreenModel::unreachableText() const {
    return text(SetupTexts::unreachable);
}
QString SetupScreenModel::retryText() const {
    return text(SetupTexts::retry);
}
QString SetupScreenModel::welcomeText() const {
    return text(SetupTexts::welcome);
}
QString SetupScreenModel::displayNameLabel() const {
    return text(SetupTexts::displayName);
}
QString SetupScreenModel::emailLabel() const {
    return text(SetupTexts::email);
}
QString SetupScreenModel::passwordLabel() const {
    return text(SetupTexts::password);
}
QString SetupScreenModel::signInText() const {
    return text(SetupTexts::signIn);
}
QString SetupScreenModel::createAdminText() const {
    return text(SetupTexts::createAdmin);
}
QString SetupScreenModel::orUseEmailText() const {
    return text(SetupTexts::orUseEmail);
}
QString SetupScreenModel::footerText() const {
    // The year comes from the model's clock, so a supplied clock decides it: one set to 2030 ends
    // the footer with 2030.
    return QStringLiteral("Brontel ") + QString::number(m_clock.now().date().year());
}

namespace {
// Constructing this static object registers the page under its name. The factory hands out
// addresses of services held by the container, so the container must outlive the models it
// creates.
const PageRegistration setupPage{
    {QStringLiteral("SetupScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/session/SetupScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         SetupScreenModel::Deps deps;
         deps.backend = &c.read(sessionProvider);
         deps.l10n = &c.read(appLocalizationsProvider);
         deps.biometric = &c.read(biometricLoginServiceProvider);
         deps.toast = &c.read(appToastProvider);
         deps.clock = &c.read(clockProvider).clock();
         deps.errorText = [](const std::exception& e) { return apiErrorMessage(e); };
         return new SetupScreenModel(std::move(deps));
     }}};
}  // namespace
