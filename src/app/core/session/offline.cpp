#include "core/session/offline.h"

#include "core/base/async.h"
#include "core/net/network_link.h"
#include "core/net/socket_service.h"
#include "core/session/session.h"

SocketConnectedNotifier::SocketConnectedNotifier(SocketService& socket)
    : StateNotifier<bool>(socket.isConnected()) {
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
    return std::make_unique<FlagNotifier>(
        [&session] { return session.isNetworkPaused(); },
        std::initializer_list<NotifierBase*>{&airplane, &link, &session});
}};

const Provider<OfflineRetryLoop> offlineRetryProvider{[](ProviderContainer& c) {
    auto& session = c.read(sessionProvider);
    auto& socket = c.read(socketProvider);
    auto& airplane = c.read(airplaneModeProvider);
    auto& link = c.read(networkLinkProvider);
    auto& foreground = c.read(appInForegroundProvider);
    auto loop = std::make_unique<OfflineRetryLoop>(
        OfflineRetryLoop::Inputs{&session, [&socket] { return socket.isConnected(); },
                                 [&airplane] { return airplane.state(); },
                                 [&link] { return link.state(); },
                                 [&foreground] { return foreground.state(); }},
        c.read(clockProvider).clock());
    OfflineRetryLoop* raw = loop.get();
    session.listen(raw, [raw](const SessionState& prev, const SessionState& next) {
        raw->onSessionChanged({prev.initialized, prev.isLoggedIn, prev.offline},
                              {next.initialized, next.isLoggedIn, next.offline});
    });
    foreground.listen(raw, [raw](bool prev, bool next) { raw->onForegroundChanged(prev, next); });
    link.listen(raw, [raw](const NetworkLinkState& prev, const NetworkLinkState& next) {
        raw->onLinkChanged(prev, next);
    });
    QObject::connect(&socket, &SocketService::onConnectedChanged, raw,
                     [raw](bool connected) { raw->onSocketConnectedChanged(connected); });
    raw->startSoon();
    return loop;
}};

const Provider<QObject> networkReachabilityBootstrapProvider{[](ProviderContainer& c) {
    auto anchor = std::make_unique<QObject>();
    auto& link = c.read(networkLinkProvider);
    auto& session = c.read(sessionProvider);
    link.listen(
        anchor.get(), [&session](const NetworkLinkState& prev, const NetworkLinkState& next) {
            if (!next.known) return;
            if (prev.hasLink && !next.hasLink)
                session.markDegraded(QStringLiteral("network link lost"));
            else if (!prev.hasLink && next.hasLink)
                fireAndForget(session.reconnectIfNeeded(), QStringLiteral("reconnectIfNeeded"));
        });
    return anchor;
}};
