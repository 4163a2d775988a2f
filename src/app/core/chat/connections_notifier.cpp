/*
 * Keeps the connection list current by fetching the whole list again whenever something hints at a
 * change. Socket events, a regained socket connection and the request, accept and decline commands
 * lead into refreshConnections(), which takes the list from fetch() and publishes it as the state.
 * incomingPending() and isConnectedWith() answer from that state without a request. build() and
 * refreshConnections() copy the shared m_alive flag before they wait and check it before they
 * publish.
 */
#include "core/chat/connections_notifier.h"

#include "core/base/async.h"
#include "core/chat/account_scope.h"
#include "core/chat/chat_api.h"
#include "core/net/api_client.h"
#include "core/net/socket_service.h"
#include "core/people/users_notifier.h"
#include "core/session/session.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcConnections, "quillo.connections")

ConnectionsNotifier::ConnectionsNotifier(ProviderContainer& container)
    : StateNotifier<ConnectionsState>(ConnectionsState::loading()), m_container(container) {
    SocketService& socket = container.read(socketProvider);
    // The payloads are not used: the whole list is refetched.
    const auto refetch = [this](const JsonNode&) {
        fireAndForget(refreshConnections(), QStringLiteral("Connections refresh on event"));
    };
    socket.on(QStringLiteral("connection:request"), this, refetch);
    socket.on(QStringLiteral("connection:updated"), this, refetch);
    // Events sent while the socket was down are not seen here, so a regained connection fetches
    // the list too.
    connect(&socket, &SocketService::onConnectedChanged, this, [this](bool connected) {
        if (connected)
            fireAndForget(refreshConnections(), QStringLiteral("Connections refresh on connect"));
    });
    // Back to loading, so the previous account's connections are not shown to whoever signs in
    // next.
    onSignedOut(container, this, [this] { setState(ConnectionsState::loading()); });
    fireAndForget(build(), QStringLiteral("Connections build"));
}

// Waiting coroutines hold their own copy of the pointer, so they can still read the flag once the
// notifier and its members are gone.
ConnectionsNotifier::~ConnectionsNotifier() {
    *m_alive = false;
}

QCoro::Task<void> ConnectionsNotifier::build() {
    auto alive = m_alive;
    try {
        auto fetching = fetch();
        QList<UserConnection> list = co_await std::move(fetching);
        if (*alive) setState(ConnectionsState::data(std::move(list)));
    } catch (const std::exception& e) {
        // A refresh started by an event may have published a list while this first fetch was
        // waiting. The error is shown only when there is no such list to lose.
        if (*alive && !state().hasValue())
            setState(ConnectionsState::failure(QString::fromUtf8(e.what())));
    }
}

QCoro::Task<QList<UserConnection>> ConnectionsNotifier::fetch() {
    // The account is noted before the request and checked after the reply, ahead of parsing. The
    // check returns nothing that is used here, so it can stop a reply for another account only by
    // throwing.
    const QString account = signedInAccount(m_container);
    auto request = ChatApi::connections(&m_container.read(apiProvider));
    const JsonNode list = co_await std::move(request);
    ensureSameAccount(m_container, account);
    QList<UserConnection> out;
    out.reserve(list.items().size());
    for (const JsonNode& item : list.items()) out.append(UserConnection::fromJson(item));
    co_return out;
}

QCoro::Task<void> ConnectionsNotifier::refreshConnections() {
    auto alive = m_alive;
    try {
        auto fetching = fetch();
        QList<UserConnection> list = co_await std::move(fetching);
        if (*alive) setState(ConnectionsState::data(std::move(list)));
    } catch (const std::exception& e) {
        if (*alive) qCInfo(lcConnections).noquote() << "connections refresh failed:" << e.what();
    }
}

// The id is taken by value because the coroutine can outlive the caller's string.
// refreshConnections() catches standard exceptions itself, so a request the server accepted is not
// reported as failed when just the reload after it fails.
QCoro::Task<void> ConnectionsNotifier::requestConnection(QString userId) {
    auto request = ChatApi::requestConnection(&m_container.read(apiProvider), userId);
    co_await std::move(request);
    auto refreshing = refreshConnections();
    co_await std::move(refreshing);
}

QCoro::Task<void> ConnectionsNotifier::acceptConnection(QString connectionId) {
    auto request = ChatApi::acceptConnection(&m_container.read(apiProvider), connectionId);
    co_await std::move(request);
    auto refreshing = refreshConnections();
    co_await std::move(refreshing);
}

QCoro::Task<void> ConnectionsNotifier::declineConnection(QString connectionId, bool silent) {
    auto request = ChatApi::declineConnection(&m_container.read(apiProvider), connectionId, silent);
    co_await std::move(request);
    auto refreshing = refreshConnections();
    co_await std::move(refreshing);
}

QCoro::Task<LinkState> ConnectionsNotifier::linkStateWith(QString userId) {
    auto request = ChatApi::linkState(&m_container.read(apiProvider), userId);
    co_return co_await std::move(request);
}

QList<UserConnection> ConnectionsNotifier::incomingPending() const {
    QList<UserConnection> out;
    if (!state().value) return out;
    for (const UserConnection& c : *state().value)
        if (c.isIncoming()) out.append(c);
    return out;
}

// The rules run from the least to the most data needed. Bots and administrator pairs are settled
// before the list is looked at, so they give true even while it is loading; a pair of one
// administrator and one ordinary user needs an accepted entry. A missing session, user list or
// user gives false.
bool ConnectionsNotifier::isConnectedWith(const QString& userId) const {
    if (!m_container.exists(sessionProvider)) return false;
    const std::optional<AppUser> me = m_container.read(sessionProvider).state().me;
    if (!me) return false;
    if (!m_container.exists(usersProvider)) return false;
    const std::optional<AppUser> other = m_container.read(usersProvider).userById(userId);
    if (!other) return false;
    if (other->isBot) return true;
    if (me->role == QLatin1String("admin") && other->role == QLatin1String("admin")) return true;
    if (!state().value) return false;
    for (const UserConnection& c : *state().value)
        if (c.otherUser.id == userId && c.status == QLatin1String("accepted")) return true;
    return false;
}

const Provider<ConnectionsNotifier> connectionsProvider{
    [](ProviderContainer& c) { return std::make_unique<ConnectionsNotifier>(c); }};
