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
    , deps_(std::move(deps))
    , clock_(deps_.clock ? *deps_.clock : Clock::system()) {}

SetupScreenModel::~SetupScreenModel() = default;

void SetupScreenModel::setEmail(const QString& v) {
    if (email_ == v) return;
    email_ = v;
    emit fieldsChanged();
}

void SetupScreenModel::setPassword(const QString& v) {
    if (password_ == v) return;
    password_ = v;
    emit fieldsChanged();
}

void SetupScreenModel::setDisplayName(const QString& v) {
    if (displayName_ == v) return;
    displayName_ = v;
    emit fieldsChanged();
}

void SetupScreenModel::setLocale(const QString& locale) {
    if (locale_ == locale) return;
    locale_ = locale;
    emit localeChanged();
}

void SetupScreenModel::setStage(Stage stage) {
    if (stage_ == stage) return;
    stage_ = stage;
    emit stageChanged();
    emit biometricChanged();
}

void SetupScreenModel::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    emit busyChanged();
}

void SetupScreenModel::setErrorText(const QString& text) {
    if (errorText_ == text) return;
    errorText_ = text;
    emit errorTextChanged();
}

void SetupScreenModel::start() {
    checkServer();
    QTimer::singleShot(0, this, &SetupScreenModel::checkBiometrics);
}

void SetupScreenModel::checkServer() {
    setStage(Checking);
    setErrorText({});
    const int generation = ++checkGeneration_;
    if (!statusTimer_) {
        statusTimer_ = clock_.createTimer(this);
        statusTimer_->setSingleShot(true);
        connect(statusTimer_.get(), &AppTimer::timeout, this, [this] {
            if (stage_ == Checking) setStage(Unreachable);
        });
    }
    statusTimer_->start(kStatusTimeoutMs);
    if (!deps_.backend) {
        statusTimer_->stop();
        setStage(Unreachable);
        return;
    }
    // A late answer of an earlier check, or one after the limit, is ignored.
    QCoro::connect(captureOutcome(deps_.backend->checkNeedsSetup()), this,
                   [this, generation](const TaskOutcome<bool>& outcome) {
                       if (generation != checkGeneration_ || stage_ != Checking) return;
                       statusTimer_->stop();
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
    if (!deps_.biometric) return;
    QCoro::connect(readBiometricAvailability(deps_.biometric, hungarian()), this,
                   [this](const BiometricAvailability& a) {
                       biometric_ = a.available;
                       biometricLabel_ = a.available ? a.label : QString();
                       emit biometricChanged();
                   });
}

void SetupScreenModel::runAction(const std::function<QCoro::Task<void>()>& action) {
    // A second request while one runs would only sign in twice (two device
    // sessions on the server), so it is dropped.
    if (busy_) return;
    setBusy(true);
    setErrorText({});
    QCoro::connect(captureOutcome(action()), this, [this](const TaskOutcome<void>& outcome) {
        if (outcome.ok()) {
            if (deps_.afterSignIn) deps_.afterSignIn();
        } else {
            setErrorText(errorTextOf(outcome.error, deps_.errorText));
        }
        setBusy(false);
    });
}

void SetupScreenModel::submit() {
    SignInBackend* backend = deps_.backend;
    if (!backend) return;
    const QString email = email_.trimmed();
    const QString password = password_;
    if (stage_ == Login) {
        runAction([=] { return signIn(backend, email, password); });
    } else if (stage_ == Register) {
        const QString name = displayName_.trimmed();
        runAction([=] { return createAdmin(backend, email, password, name); });
    }
}

void SetupScreenModel::signInWithBiometrics() {
    if (!deps_.biometric || !deps_.backend || busy_) return;
    setBusy(true);
    setErrorText({});
    QCoro::connect(captureOutcome(biometricSignIn(deps_.biometric, deps_.backend, hungarian())),
                   this,
                   [this](const TaskOutcome<int>& outcome) { onBiometricSignInDone(outcome); });
}

void SetupScreenModel::onBiometricSignInDone(const TaskOutcome<int>& outcome) {
    setBusy(false);
    if (!outcome.ok()) {
        setErrorText(errorTextOf(outcome.error, deps_.errorText));
        return;
    }
    switch (static_cast<BiometricUnlockOutcome>(*outcome.value)) {
        case BiometricUnlockOutcome::success:
            if (deps_.afterSignIn) deps_.afterSignIn();
            break;
        case BiometricUnlockOutcome::cancelled:
            break;
        case BiometricUnlockOutcome::notEnabled:
            if (deps_.toast)
                deps_.toast->info(pick(hungarian(),
                                       "Biometric sign-in is not set up on this device",
                                       "A biometrikus bejelentkezés nincs beállítva ezen az "
                                       "eszközön"));
            break;
        case BiometricUnlockOutcome::missingVault:
            if (deps_.toast)
                deps_.toast->error(pick(hungarian(),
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
    return QStringLiteral("Brontel ") + QString::number(clock_.now().date().year());
}
