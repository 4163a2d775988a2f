#pragma once
// The server's users with their presence, shown at once from the local
// snapshot (presence hidden: a cached "online" is never current) and then
// replaced by the server's list; kept live by "presence:update" and
// "user:updated". Whose presence the signed-in user may see is decided here.
#include "core/base/async_value.h"
#include "core/base/providers.h"
#include "models/app_user.h"

#include <QCoro/QCoroTask>
#include "models/json/json_node.h"

#include <QJsonObject>
#include <QList>

#include <memory>
#include <optional>

class AppTimer;

using UsersState = AsyncValue<QList<AppUser>>;

// The first user with that id; nothing without a list or without that user.
std::optional<AppUser> lookupAppUser(const std::optional<QList<AppUser>>& users, const QString& id);
// Bots, oneself and (for an administrator) other administrators are always
// visible; everyone else only when connected.
bool canSeeUserPresence(bool connected, const AppUser& viewer, const AppUser& target);
// The user unchanged when visible, else offline without last-seen and battery.
AppUser maskPresenceForViewer(bool connected, const AppUser& viewer, const AppUser& user);

// "presence:update" {userId, online}.
struct PresenceEvent {
    QString userId;
    bool online = false;
};
std::optional<PresenceEvent> presenceEventFromPayload(const JsonNode& payload);

// "user:updated" {user}; throws RecordParseError for a malformed user map.
struct UserUpdatedEvent {
    AppUser user;
    bool carriesOnline = false;
};
std::optional<UserUpdatedEvent> userUpdatedEventFromPayload(const JsonNode& payload);

class UsersNotifier : public StateNotifier<UsersState> {
    Q_OBJECT
public:
    static constexpr int kPresenceRefreshDelayMs = 800;
    static constexpr const char* kSnapshotKey = "users";
    // How long the socket may be away (a reconnect, a token refresh) before
    // the presence it last told stops counting as current.
    static constexpr int kPresenceStaleAfterMs = 3000;

    // Starts loading at once (snapshot first, then the server).
    explicit UsersNotifier(ProviderContainer& container);
    ~UsersNotifier() override;

    // Refetches and replaces the list; a failure keeps the current state.
    QCoro::Task<void> refreshUsers();
    std::optional<AppUser> userById(const QString& id) const;

private:
    QCoro::Task<void> build();
    QCoro::Task<QList<AppUser>> fetch();
    void schedulePresenceRefresh();
    void applyPresence(const PresenceEvent& event);
    void applyUserUpdate(const UserUpdatedEvent& event);
    void presenceGoesStale();
    AppUser presenceUpdate(const AppUser& me, const AppUser& user, bool online) const;
    AppUser mergeUserUpdate(const AppUser& me, const AppUser& old, const AppUser& updated,
                            bool keepOldOnline) const;
    bool isConnectedWith(const QString& userId) const;
    std::optional<AppUser> signedInUser() const;

    ProviderContainer& m_container;
    std::unique_ptr<AppTimer> m_refreshTimer;
    std::unique_ptr<AppTimer> m_staleTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<UsersNotifier> usersProvider;

// One user from the current list, recomputed whenever the list changes.
using UserByIdNotifier = DerivedNotifier<std::optional<AppUser>>;
extern const Family<UserByIdNotifier, QString> userByIdProvider;

// Whether the signed-in user may see that user's presence.
using ShowPresenceNotifier = DerivedNotifier<bool>;
extern const Family<ShowPresenceNotifier, QString> showPresenceToUserProvider;
