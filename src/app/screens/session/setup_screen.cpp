#include "screens/session/setup_screen.h"

#include "core/shell/toasts.h"
#include "services/session/biometric_login.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSetup, "quillo.setup")

namespace {

QCoro::Task<void> signIn(SignInBackend* backend, QString email, QString password) {
    co_await backend->login(email, password);
}

QCoro::Task<void> createAdmin(SignInBackend* backend, QString email, QString password,
                              QString displayName) {
    co_await backend->registerFirstAdmin(email, password, displayName);
}

// The unlock outcome; a successful unlock signs in before it is reported.
QCoro::Task<int> biometricSignIn(BiometricLoginService* service, SignInBackend* backend,
                                 bool hungarian) {
    const BiometricUnlockResult unlocked = co_await service->tryUnlock(hungarian);
    if (unlocked.outcome == BiometricUnlockOutcome::success)
        co_await backend->login(unlocked.email.value_or(QString()),
                                unlocked.password.value_or(QString()));
    co_return static_cast<int>(unlocked.outcome);
}

struct BiometricAvailability {
    bool available = false;
    QString label;
};

QCoro::Task<BiometricAvailability> readBiometricAvailability(BiometricLoginService* service,
                                                             bool hungarian) {
    const bool supported = co_await service->isDeviceSupported();
    if (!supported) co_return BiometricAvailability{};
    const bool enabled = co_await service->isEnabled();
    if (!enabled) co_return BiometricAvailability{};
    const QList<BiometricKind> kinds = co_await service->availableTypes();
    co_return BiometricAvailability{true, BiometricLoginService::signInLabel(hungarian, kinds)};
}

QString pick(bool hungarian, const char* en, const char* hu) {
    return QString::fromUtf8(hungarian ? hu : en);
}

}  // namespace

SetupScreenModel::SetupScreenModel(Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_clock(m_deps.clock ? *m_deps.clock : Clock::system()) {}

SetupScreenModel::~SetupScreenModel() = default;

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

void SetupScreenModel::setLocale(const QString& locale) {
    if (m_locale == locale) return;
    m_locale = locale;
    emit localeChanged();
}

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

void SetupScreenModel::start() {
    checkServer();
    QTimer::singleShot(0, this, &SetupScreenModel::checkBiometrics);
}

void SetupScreenModel::checkServer() {
    setStage(Checking);
    setErrorText({});
    const int generation = ++m_checkGeneration;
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
                       if (generation != m_checkGeneration || m_stage != Checking) return;
                       m_statusTimer->stop();
                       if (!outcome.ok()) {
                           qCInfo(lcSetup).noquote()
                               << "server check failed:" << errorTextOf(outcome.error);
                           setStage(Unreachable);
                           return;
                       }
                       setStage(*outcome.value ? Register : Login);
                   });
}

void SetupScreenModel::checkBiometrics() {
    if (!m_deps.biometric) return;
    QCoro::connect(readBiometricAvailability(m_deps.biometric, hungarian()), this,
                   [this](const BiometricAvailability& a) {
                       m_biometric = a.available;
                       m_biometricLabel = a.available ? a.label : QString();
                       emit biometricChanged();
                   });
}

void SetupScreenModel::runAction(const std::function<QCoro::Task<void>()>& action) {
    // A second request while one runs would only sign in twice (two device
    // sessions on the server), so it is dropped.
    if (m_busy) return;
    setBusy(true);
    setErrorText({});
    QCoro::connect(captureOutcome(action()), this, [this](const TaskOutcome<void>& outcome) {
        if (outcome.ok()) {
            if (m_deps.afterSignIn) m_deps.afterSignIn();
        } else {
            setErrorText(errorTextOf(outcome.error, m_deps.errorText));
        }
        setBusy(false);
    });
}

void SetupScreenModel::submit() {
    SignInBackend* backend = m_deps.backend;
    if (!backend) return;
    const QString email = m_email.trimmed();
    const QString password = m_password;
    if (m_stage == Login) {
        runAction([=] { return signIn(backend, email, password); });
    } else if (m_stage == Register) {
        const QString name = m_displayName.trimmed();
        runAction([=] { return createAdmin(backend, email, password, name); });
    }
}

void SetupScreenModel::signInWithBiometrics() {
    if (!m_deps.biometric || !m_deps.backend || m_busy) return;
    setBusy(true);
    setErrorText({});
    QCoro::connect(captureOutcome(biometricSignIn(m_deps.biometric, m_deps.backend, hungarian())),
                   this,
                   [this](const TaskOutcome<int>& outcome) { onBiometricSignInDone(outcome); });
}

void SetupScreenModel::onBiometricSignInDone(const TaskOutcome<int>& outcome) {
    setBusy(false);
    if (!outcome.ok()) {
        setErrorText(errorTextOf(outcome.error, m_deps.errorText));
        return;
    }
    switch (static_cast<BiometricUnlockOutcome>(*outcome.value)) {
        case BiometricUnlockOutcome::success:
            if (m_deps.afterSignIn) m_deps.afterSignIn();
            break;
        case BiometricUnlockOutcome::cancelled:
            break;
        case BiometricUnlockOutcome::notEnabled:
            if (m_deps.toast)
                m_deps.toast->info(pick(hungarian(),
                                        "Biometric sign-in is not set up on this device",
                                        "A biometrikus bejelentkezés nincs beállítva ezen az "
                                        "eszközön"));
            break;
        case BiometricUnlockOutcome::missingVault:
            if (m_deps.toast)
                m_deps.toast->error(pick(hungarian(),
                                         "Saved sign-in expired — enable biometrics again in "
                                         "Settings",
                                         "A mentett bejelentkezés lejárt — kapcsold be újra a "
                                         "biometriát a Beállításokban"));
            break;
    }
}

QString SetupScreenModel::productName() const {
    return QStringLiteral("Quillo");
}
QString SetupScreenModel::tagline() const {
    return pick(hungarian(), "Messaging reimagined..", "Az üzenetküldés újragondolva..");
}
QString SetupScreenModel::connectingText() const {
    return pick(hungarian(), "Connecting to the server...", "Kapcsolódás a szerverhez…");
}
QString SetupScreenModel::unreachableText() const {
    return pick(hungarian(), "Can't reach the server", "Nem érhető el a szerver");
}
QString SetupScreenModel::retryText() const {
    return pick(hungarian(), "Retry", "Újra");
}
QString SetupScreenModel::welcomeText() const {
    // English in both languages.
    return QStringLiteral(
        "Welcome! You are the first user on this server. This account will become the "
        "administrator.");
}
QString SetupScreenModel::displayNameLabel() const {
    return pick(hungarian(), "Display name", "Megjelenített név");
}
QString SetupScreenModel::emailLabel() const {
    return pick(hungarian(), "Email", "E-mail");
}
QString SetupScreenModel::passwordLabel() const {
    return pick(hungarian(), "Password", "Jelszó");
}
QString SetupScreenModel::signInText() const {
    return pick(hungarian(), "Sign in", "Bejelentkezés");
}
QString SetupScreenModel::createAdminText() const {
    return pick(hungarian(), "Create admin account", "Admin fiók létrehozása");
}
QString SetupScreenModel::orUseEmailText() const {
    return pick(hungarian(), "or use email and password", "vagy e-mail és jelszó");
}
QString SetupScreenModel::footerText() const {
    return QStringLiteral("Brontel ") + QString::number(m_clock.now().date().year());
}
