#pragma once
// What the sign-in screen needs of the login session. The session notifier
// implements it; failures are thrown as the HTTP client's errors.

#include <QString>

#include <QCoro/QCoroTask>

class SignInBackend {
public:
    virtual ~SignInBackend() = default;
    // True when the server has no account yet.
    virtual QCoro::Task<bool> checkNeedsSetup() = 0;
    // Both complete once the session is signed in.
    virtual QCoro::Task<void> login(QString email, QString password) = 0;
    virtual QCoro::Task<void> registerFirstAdmin(QString email, QString password,
                                                 QString displayName) = 0;
};
