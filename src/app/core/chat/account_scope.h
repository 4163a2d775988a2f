#pragma once
// The chat engine's lists belong to the signed-in account: an answer that
// arrives after the account changed is dropped (it must not become the next
// account's snapshot), and the lists held in memory go at sign-out.
#include "core/base/providers.h"

#include <QString>

#include <functional>
#include <stdexcept>

// The signed-in account's user id; empty when nobody is signed in.
QString signedInAccount(ProviderContainer& container);

class AccountChangedError : public std::runtime_error {
public:
    AccountChangedError() : std::runtime_error("The account changed during the request") {}
};

// Throws AccountChangedError unless `account` is still the signed-in one.
void ensureSameAccount(ProviderContainer& container, const QString& account);

// Calls `signedOut` each time the signed-in account goes away, while
// `context` lives.
void onSignedOut(ProviderContainer& container, QObject* context, std::function<void()> signedOut);
