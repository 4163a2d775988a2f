/*
 * Answers from the session state who is signed in. An account id noted before a request is
 * compared by ensureSameAccount with the current one, and sign-out is seen as `me` going from set
 * to empty.
 */
#include "core/chat/account_scope.h"

#include "core/session/session.h"

QString signedInAccount(ProviderContainer& container) {
    // No session yet counts as nobody signed in.
    if (!container.exists(sessionProvider)) return {};
    const std::optional<AppUser>& me = container.read(sessionProvider).state().me;
    return me ? me->id : QString();
}

void ensureSameAccount(ProviderContainer& container, const QString& account) {
    if (signedInAccount(container) != account) throw AccountChangedError();
}

void onSignedOut(ProviderContainer& container, QObject* context, std::function<void()> signedOut) {
    container.read(sessionProvider)
        .listen(context, [signedOut](const SessionState& previous, const SessionState& next) {
            if (previous.me && !next.me) signedOut();
        });
}
