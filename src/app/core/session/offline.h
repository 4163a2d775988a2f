#pragma once
// The connectivity flags the rest of the client reads, and the long-lived
// watchers the root view starts: the reconnect loop and the link-to-session
// wiring.

#include "core/base/providers.h"
#include "core/session/offline_retry.h"

class QObject;

// Mirrors the socket's connected state (starts from isConnected at first read).
class SocketConnectedNotifier : public StateNotifier<bool> {
public:
    explicit SocketConnectedNotifier(class SocketService& socket);
};

using FlagNotifier = DerivedNotifier<bool>;

extern const Provider<SocketConnectedNotifier> socketConnectedProvider;
// Session offline and socket down.
extern const Provider<FlagNotifier> isOfflineProvider;
// Airplane mode, or offline.
extern const Provider<FlagNotifier> cannotSendProvider;
// Airplane mode, link known down, or the session offline: REST is refused locally.
extern const Provider<FlagNotifier> networkPausedProvider;
// Reading it ties link changes to the session (degrade on loss, reconnect on return).
extern const Provider<QObject> networkReachabilityBootstrapProvider;
