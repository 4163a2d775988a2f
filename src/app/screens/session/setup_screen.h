#pragma once
// The screen of a client that is not signed in. It first asks the server
// whether it has any account yet (8 s limit); a new server offers to create
// the first account, which becomes the administrator, otherwise e-mail and
// password sign-in and, when switched on, biometric sign-in. The screen never
// navigates: the root replaces it once the session is signed in.

#include "core/base/clock.h"
#include "core/base/task_outcome.h"
#include "core/session/sign_in_backend.h"
#include "l10n/text_pair.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

enum class BiometricKind;
class AppToast;
class BiometricLoginService;
class LocalizationsNotifier;

class SetupScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the app")
    Q_PROPERTY(Stage stage READ stage NOTIFY stageChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY fieldsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool showBiometricButton READ showBiometricButton NOTIFY biometricChanged)
    Q_PROPERTY(QString biometricLabel READ biometricLabel NOTIFY biometricChanged)
    Q_PROPERTY(QString productName READ productName NOTIFY textsChanged)
    Q_PROPERTY(QString tagline READ tagline NOTIFY textsChanged)
    Q_PROPERTY(QString connectingText READ connectingText NOTIFY textsChanged)
    Q_PROPERTY(QString unreachableText READ unreachableText NOTIFY textsChanged)
    Q_PROPERTY(QString retryText READ retryText NOTIFY textsChanged)
    Q_PROPERTY(QString welcomeText READ welcomeText NOTIFY textsChanged)
    Q_PROPERTY(QString displayNameLabel READ displayNameLabel NOTIFY textsChanged)
    Q_PROPERTY(QString emailLabel READ emailLabel NOTIFY textsChanged)
    Q_PROPERTY(QString passwordLabel READ passwordLabel NOTIFY textsChanged)
    Q_PROPERTY(QString signInText READ signInText NOTIFY textsChanged)
    Q_PROPERTY(QString createAdminText READ createAdminText NOTIFY textsChanged)
    Q_PROPERTY(QString orUseEmailText READ orUseEmailText NOTIFY textsChanged)
    Q_PROPERTY(QString footerText READ footerText NOTIFY textsChanged)

public:
    enum Stage { Checking, Unreachable, Register, Login };
    Q_ENUM(Stage)

    static constexpr int kStatusTimeoutMs = 8000;

    struct Deps {
        SignInBackend* backend = nullptr;
        LocalizationsNotifier* l10n = nullptr;       // the active texts; required
        BiometricLoginService* biometric = nullptr;  // none: no biometric button
        AppToast* toast = nullptr;
        Clock* clock = nullptr;  // none: the system clock
        ErrorTextFn errorText;   // none: the error's own text
        // After every successful sign-in or registration (notification token).
        std::function<void()> afterSignIn;
    };

    explicit SetupScreenModel(Deps deps, QObject* parent = nullptr);
    ~SetupScreenModel() override;

    Stage stage() const { return m_stage; }
    QString email() const { return m_email; }
    QString password() const { return m_password; }
    QString displayName() const { return m_displayName; }
    void setEmail(const QString& v);
    void setPassword(const QString& v);
    void setDisplayName(const QString& v);
    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }
    bool biometricAvailable() const { return m_biometric; }
    bool showBiometricButton() const { return m_biometric && m_stage == Login; }
    QString biometricLabel() const;
    // The screen's texts in the active language.
    QString productName() const;
    QString tagline() const;
    QString connectingText() const;
    QString unreachableText() const;
    QString retryText() const;
    QString welcomeText() const;
    QString displayNameLabel() const;
    QString emailLabel() const;
    QString passwordLabel() const;
    QString signInText() const;
    QString createAdminText() const;
    QString orUseEmailText() const;
    QString footerText() const;

    // The server check now, the biometric check on the next turn.
    Q_INVOKABLE void start();
    Q_INVOKABLE void retry() { checkServer(); }
    // The stage's action: sign in, or create the administrator.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void signInWithBiometrics();

signals:
    void stageChanged();
    void fieldsChanged();
    void busyChanged();
    void errorTextChanged();
    void biometricChanged();
    void textsChanged();

private:
    void checkServer();
    void checkBiometrics();
    QString text(const TextPair& pair) const;
    void setStage(Stage stage);
    void setBusy(bool busy);
    void setErrorText(const QString& text);
    void onBiometricSignInDone(const TaskOutcome<int>& outcome);
    // The text shown for a failed sign-in or registration.
    QString failureText(const std::exception_ptr& error) const;
    // Runs one action with busy set and its failure turned into the error text.
    void runAction(const std::function<QCoro::Task<void>()>& action);

    Deps m_deps;
    Clock& m_clock;
    Stage m_stage = Checking;
    QString m_email;
    QString m_password;
    QString m_displayName;
    bool m_busy = false;
    QString m_errorText;
    bool m_biometric = false;
    QList<BiometricKind> m_biometricKinds;
    int m_checkGeneration = 0;
    std::unique_ptr<AppTimer> m_statusTimer;
};
