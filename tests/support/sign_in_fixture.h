#pragma once
// The sign-in screen in tests: scripted stand-ins for the platform and the
// session, and the screen's model built over them in one place.

#include "core/base/clock.h"
#include "core/session/secure_storage.h"
#include "core/session/sign_in_backend.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "fake_clock.h"
#include "platform/biometric_auth.h"
#include "platform/credential_store.h"
#include "screens/session/setup_screen.h"
#include "services/session/biometric_login.h"

#include <QCoroSignal>
#include <QMap>
#include <QObject>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <stdexcept>

// A biometric platform answering as scripted; counts its prompts.
class FakeBiometricAuthenticator final : public BiometricAuthenticator {
public:
    bool supported = true;
    bool canCheck = true;
    QList<BiometricKind> enrolled{BiometricKind::fingerprint};
    bool passes = true;
    bool throwOnPrompt = false;
    int prompts = 0;
    QString lastReason;

    QCoro::Task<bool> isDeviceSupported() override { co_return supported; }
    QCoro::Task<bool> canCheckBiometrics() override { co_return canCheck; }
    QCoro::Task<QList<BiometricKind>> enrolledBiometrics() override {
        // QCoro 0.8 moves from an lvalue given to co_return: hand it a copy.
        QList<BiometricKind> kinds = enrolled;
        co_return kinds;
    }
    QCoro::Task<bool> authenticate(QString reason, BiometricPromptOptions options) override {
        ++prompts;
        lastReason = reason;
        if (!options.biometricOnly) throw BiometricAuthError("device credential fallback asked");
        if (throwOnPrompt) throw BiometricAuthError("sensor failure");
        co_return passes;
    }
};

// The credential store in memory; writes of the listed keys fail.
class MemoryCredentialStore final : public CredentialStore {
public:
    QMap<QString, QString> values;
    QStringList failingWrites;

    std::optional<QString> read(const QString& key) override {
        if (!values.contains(key)) return std::nullopt;
        return values.value(key);
    }
    void write(const QString& key, const QString& value) override {
        if (failingWrites.contains(key)) throw CredentialStoreError("disk full");
        values.insert(key, value);
    }
    void remove(const QString& key) override { values.remove(key); }
    QStringList keys() override { return values.keys(); }
    void removeAll() override { values.clear(); }
    QString filePath() const override { return {}; }
};

// A session whose answers the test releases by hand, so that it controls
// when each request finishes.
class FakeSignInBackend final : public QObject, public SignInBackend {
    Q_OBJECT
public:
    struct Call {
        QString what, email, password, displayName;
    };
    QList<Call> calls;
    // Answers of the status check and of the sign-in requests.
    bool needsSetup = false;
    QString failWith;  // non-empty: the next answers fail with it
    bool notBoolean = false;

    QCoro::Task<bool> checkNeedsSetup() override {
        calls.append({QStringLiteral("check"), {}, {}, {}});
        co_await qCoro(this, &FakeSignInBackend::release);
        if (notBoolean) throw std::runtime_error("type 'String' is not a subtype of type 'bool'");
        if (!failWith.isEmpty()) throw std::runtime_error(failWith.toStdString());
        co_return needsSetup;
    }
    QCoro::Task<void> login(QString email, QString password) override {
        calls.append({QStringLiteral("login"), email, password, {}});
        co_await qCoro(this, &FakeSignInBackend::release);
        if (!failWith.isEmpty()) throw std::runtime_error(failWith.toStdString());
    }
    QCoro::Task<void> registerFirstAdmin(QString email, QString password,
                                         QString displayName) override {
        calls.append({QStringLiteral("register"), email, password, displayName});
        co_await qCoro(this, &FakeSignInBackend::release);
        if (!failWith.isEmpty()) throw std::runtime_error(failWith.toStdString());
    }

    int count(const QString& what) const {
        int n = 0;
        for (const auto& c : calls) n += c.what == what;
        return n;
    }

signals:
    // Finishes every request waiting now.
    void release();
};

// Preferences in a folder of their own while it lives.
class TemporaryPrefs {
public:
    TemporaryPrefs();
    ~TemporaryPrefs();
    TemporaryPrefs(const TemporaryPrefs&) = delete;
    TemporaryPrefs& operator=(const TemporaryPrefs&) = delete;

private:
    QTemporaryDir m_dir;
};

// Biometric sign-in over a scripted device and a store in memory.
struct BiometricFakes {
    TemporaryPrefs prefs;
    FakeBiometricAuthenticator platform;
    std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
    AppSecureStorage storage{store};
    BiometricLoginService biometric{platform, storage};
};

// The sign-in screen's model over the fakes, for a fixture to inherit
// alongside its test base. The screen's clock starts at `now` if given.
struct SignInScreenFakes : BiometricFakes {
    SignInScreenFakes() = default;
    explicit SignInScreenFakes(QDateTime now) : clock(std::move(now)) {}

    // A new model in `model`, replacing any earlier one; `adjust` changes the
    // dependencies first. Every test builds the screen's model here.
    SetupScreenModel& makeModel(const std::function<void(SetupScreenModel::Deps&)>& adjust = {});
    // Lets every request the backend holds finish.
    void answer();

    FakeClock clock;
    FakeSignInBackend backend;
    AppToast toast;
    // The screen's texts; `l10n.setLocale("hu")` switches them.
    LocalizationsNotifier l10n{QStringLiteral("en")};
    std::unique_ptr<SetupScreenModel> model;
};

// Fills in the e-mail and the password and presses sign in (or create the
// administrator, on a new server).
void submitSignIn(SetupScreenModel& model, const QString& email, const QString& password);

// Types into the e-mail and password fields of the sign-in screen shown
// under `root`, as a person would before pressing anything.
void typeSignInFields(QObject* root, const QString& email, const QString& password);

// The model of the sign-in screen shown under `root`, or null when none is.
SetupScreenModel* shownSignInModel(QObject* root);
