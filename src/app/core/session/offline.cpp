/*
 * Builds the connectivity flags from the session, socket, link and airplane-mode notifiers, and
 * ties link changes to the session. Each flag is a function plus the list of notifiers it depends
 * on, and flags build on one another: the socket flag feeds isOfflineProvider, which feeds
 * cannotSendProvider. The functions hold references to their sources, so those must live at least
 * as long as the flag.
 */
#include "core/session/offline.h"

#include "core/base/async.h"
#include "core/net/network_link.h"
#include "core/net/socket_service.h"
#include "core/session/session.h"

SocketConnectedNotifier::SocketConnectedNotifier(SocketService& socket)
    : StateNotifier<bool>(socket.isConnected()) {
    // Passing this as the context ends the connection together with the notifier.
    QObject::connect(&socket, &SocketService::onConnectedChanged, this,
                     [this](bool connected) { setState(connected); });
}

const Provider<SocketConnectedNotifier> socketConnectedProvider{[](ProviderContainer& c) {
    return std::make_unique<SocketConnectedNotifier>(c.read(socketProvider));
}};

const Provider<FlagNotifier> isOfflineProvider{[](ProviderContainer& c) {
    auto& session = c.read(sessionProvider);
    auto& socketFlag = c.read(socketConnectedProvider);
    return std::make_unique<FlagNotifier>(
        [&session, &socketFlag] {
            return isOfflineFlag(session.state().offline, socketFlag.state());
        },
        std::initializer_list<NotifierBase*>{&session, &socketFlag});
}};

const Provider<FlagNotifier> cannotSendProvider{[](ProviderContainer& c) {
    auto& airplane = c.read(airplaneModeProvider);
    auto& offline = c.read(isOfflineProvider);
    return std::make_unique<FlagNotifier>(
        [&airplane, &offline] { return cannotSendFlag(airplane.state(), offline.state()); },
        std::initializer_list<NotifierBase*>{&airplane, &offline});
}};

const Provider<FlagNotifier> networkPausedProvider{[](ProviderContainer& c) {
    auto& airplane = c.read(airplaneModeProvider);
    auto& link = c.read(networkLinkProvider);
    auto& session = c.read(sessionProvider);
    // The function asks only the session, but its answer also depends on airplane mode and the
    // link. Both must stay in the list below, or the flag would miss their changes.
    return std::make_unique<FlagNotifier>(
        [&session] { return session.isNetworkPaused(); },
        std::initializer_list<NotifierBase*>{&airplane, &link, &session});
}};

const Provider<QObject> networkReachabilityBootstrapProvider{[](ProviderContainer& c) {
    // An empty object whose lifetime bounds the listener.
    auto anchor = std::make_unique<QObject>();
    auto& link = c.read(networkLinkProvider);
    auto& session = c.read(sessionProvider);
    link.listen(
        anchor.get(), [&session](const NetworkLinkState& prev, const NetworkLinkState& next) {
            // An unknown link state is not taken as a loss. Beyond that only real changes act: an
            // update with the same hasLink on both sides does nothing.
            if (!next.known) return;
            if (prev.hasLink && !next.hasLink)
                session.markDegraded(QStringLiteral("network link lost"));
            else if (!prev.hasLink && next.hasLink)
                fireAndForget(session.reconnectIfNeeded(), QStringLiteral("reconnectIfNeeded"));
        });
    return anchor;
}};
