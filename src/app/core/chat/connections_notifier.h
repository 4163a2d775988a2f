#pragma once
// The signed-in user's connections (requests and accepted links with other
// people), fetched from the server and refetched after every connection
// event and reconnect. There is no snapshot: offline at start, the list stays
// in its error state until a refresh succeeds.
#include "core/base/async_value.h"
#include "core/base/providers.h"
#include "models/app_user.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>

using ConnectionsState = AsyncValue<QList<UserConnection>>;

class ConnectionsNotifier : public StateNotifier<ConnectionsState> {
    Q_OBJECT
public:
    explicit ConnectionsNotifier(ProviderContainer& container);
    ~ConnectionsNotifier() override;

    // A failure is swallowed and the list kept.
    QCoro::Task<void> refreshConnections();
    // Each command throws the HTTP client's error and then skips the refresh.
    QCoro::Task<void> requestConnection(QString userId);
    QCoro::Task<void> acceptConnection(QString connectionId);
    QCoro::Task<void> declineConnection(QString connectionId, bool silent = false);
    QCoro::Task<LinkState> linkStateWith(QString userId);

    // Open requests from other people, in list order.
    QList<UserConnection> incomingPending() const;
    // Bots and two administrators count as connected; otherwise an accepted
    // connection with a user the user list knows.
    bool isConnectedWith(const QString& userId) const;

private:
    QCoro::Task<void> build();
    QCoro::Task<QList<UserConnection>> fetch();

    ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<ConnectionsNotifier> connectionsProvider;
