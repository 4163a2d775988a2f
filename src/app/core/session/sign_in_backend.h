#pragma once
// What the sign-in screen needs of the login session. The session notifier
// implements it; failures are thrown as the HTTP client's errors, or as
// LocalDataUnavailableError.

#include <QString>

#include <QCoro/QCoroTask>

#include <stdexcept>

// The server accepted the sign-in, but this device's local data could not be
// handed over to the account (the database is locked by another program or
// cannot be written). Nothing was stored and nobody is signed in; the data of
// the account that used the device before is as it was.
class LocalDataUnavailableError : public std::runtime_error {
public:
    LocalDataUnavailableError()
        : std::runtime_error("the local database could not be taken over for this account") {}
};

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
