/*
 * Holds the list of people, filled from a local snapshot or the server and then kept current by
 * socket events. Whole lists arrive through fetch(), used by both build() and refreshUsers();
 * single changes are made on a copy of the list, which is then published as a new state. Presence
 * from live events passes through the visibility rules before it is stored. Losing the socket
 * starts a timer that marks people offline, and reconnecting stops it and fetches again.
 * Coroutines hold a shared alive flag, because the notifier may be destroyed while they wait.
 */
#include "core/people/users_notifier.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/chat/account_scope.h"
#include "core/chat/chat_api.h"
#include "core/chat/connections_notifier.h"
#include "core/db/local_db.h"
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "core/net/socket_service.h"
#include "core/session/session.h"

#include <QJsonArray>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUsers, "quillo.people")

std::optional<AppUser> lookupAppUser(const std::optional<QList<AppUser>>& users,
                                     const QString& id) {
    // No list yet and an unknown id give the same answer.
    if (!users) return std::nullopt;
    for (const AppUser& user : *users)
        if (user.id == id) return user;
    return std::nullopt;
}

// Bots and the viewer's own entry are visible regardless of connection, and an admin also sees
// other admins. The admin rule needs both sides: an admin looking at an unconnected ordinary user
// gets false.
bool canSeeUserPresence(bool connected, const AppUser& viewer, const AppUser& target) {
    if (target.isBot) return true;
    if (target.id == viewer.id) return true;
    if (viewer.role == QLatin1String("admin") && target.isAdmin()) return true;
    return connected;
}

AppUser maskPresenceForViewer(bool connected, const AppUser& viewer, const AppUser& user) {
    // Visible users pass unchanged; for others, online, last-seen and battery are removed
    // together, so none of them gives the presence away.
    if (canSeeUserPresence(connected, viewer, user)) return user;
    return user.copyWith(false, {.clearLastSeenAt = true, .clearBattery = true});
}

std::optional<PresenceEvent> presenceEventFromPayload(const JsonNode& payload) {
    const JsonNode* userId = payload.find(u"userId");
    if (!userId || !userId->isString()) return std::nullopt;
    const JsonNode* online = payload.find(u"online");
    // A missing or non-boolean "online" is read as offline; only a missing user id rejects the
    // event.
    return PresenceEvent{userId->toString(), online && online->isBool() && online->toBool()};
}

std::optional<UserUpdatedEvent> userUpdatedEventFromPayload(const JsonNode& payload) {
    const JsonNode* user = payload.find(u"user");
    if (!user || !user->isObject()) return std::nullopt;
    // Whether "online" was present is recorded separately, because the parsed user's plain bool
    // cannot tell an absent field from false.
    return UserUpdatedEvent{AppUser::fromJson(*user), user->find(u"online") != nullptr};
}

namespace {

// A cached user is shown offline and without last-seen: the snapshot's
// presence is old news.
QList<AppUser> parseCachedUsers(const JsonNode& list) {
    QList<AppUser> users;
    users.reserve(list.items().size());
    for (const JsonNode& item : list.items())
        users.append(AppUser::fromJson(item).copyWith(false, {.clearLastSeenAt = true}));
    return users;
}

QList<AppUser> parseUsers(const JsonNode& list) {
    QList<AppUser> users;
    users.reserve(list.items().size());
    for (const JsonNode& item : list.items()) users.append(AppUser::fromJson(item));
    return users;
}

}  // namespace

UsersNotifier::UsersNotifier(ProviderContainer& container)
    : StateNotifier<UsersState>(UsersState::loading()), m_container(container) {
    m_refreshTimer = container.read(clockProvider).clock().createTimer(this);
    m_refreshTimer->setSingleShot(true);
    connect(m_refreshTimer.get(), &AppTimer::timeout, this,
            [this] { fireAndForget(refreshUsers(), QStringLiteral("Users presence refresh")); });

    SocketService& socket = container.read(socketProvider);
    socket.on(QStringLiteral("presence:update"), this, [this](const JsonNode& payload) {
        if (auto event = presenceEventFromPayload(payload)) applyPresence(*event);
    });
    socket.on(QStringLiteral("user:updated"), this, [this](const JsonNode& payload) {
        // Unlike the presence parser, this one builds a whole user from the payload; an exception
        // from that is logged here and the list stays as it was.
        try {
            if (auto event = userUpdatedEventFromPayload(payload)) applyUserUpdate(*event);
        } catch (const std::exception& e) {
            qCWarning(lcUsers).noquote() << "user:updated ignored:" << e.what();
        }
    });
    m_staleTimer = container.read(clockProvider).clock().createTimer(this);
    m_staleTimer->setSingleShot(true);
    connect(m_staleTimer.get(), &AppTimer::timeout, this, [this] { presenceGoesStale(); });
    connect(&socket, &SocketService::onConnectedChanged, this, [this](bool connected) {
        if (connected) {
            m_staleTimer->stop();
            fireAndForget(refreshUsers(), QStringLiteral("Users refresh on connect"));
        } else {
            // The list is left alone at first: a reconnect before the delay is over stops the
            // timer, and nobody is shown as gone.
            m_staleTimer->start(kPresenceStaleAfterMs);
        }
    });
    // The next account must not see this one's people, even for a moment.
    onSignedOut(container, this, [this] {
        // Stops a refresh that was scheduled for the account now signing out.
        m_refreshTimer->stop();
        setState(UsersState::loading());
    });
    fireAndForget(build(), QStringLiteral("Users build"));
}

UsersNotifier::~UsersNotifier() {
    *m_alive = false;
}

// Shows the snapshot first when there is one and lets a background refresh replace it. Without a
// snapshot, or with one that cannot be parsed, it waits for fetch() and publishes its result or
// the failure.
QCoro::Task<void> UsersNotifier::build() {
    auto alive = m_alive;
    auto loading = m_container.read(localDbProvider).loadSnapshotNode(kSnapshotKey);
    const std::optional<JsonNode> snapshot = co_await std::move(loading);
    if (!*alive) co_return;
    if (snapshot) {
        try {
            // Parsed before anything else happens, so an exception here leads on to the plain
            // fetch below.
            QList<AppUser> cached = parseCachedUsers(*snapshot);
            fireAndForget(refreshUsers(), QStringLiteral("Users refresh after snapshot"));
            setState(UsersState::data(std::move(cached)));
            co_return;
        } catch (const std::exception& e) {
            qCWarning(lcUsers).noquote() << "users snapshot unreadable:" << e.what();
        }
    }
    try {
        auto fetching = fetch();
        QList<AppUser> users = co_await std::move(fetching);
        if (!*alive) co_return;
        setState(UsersState::data(std::move(users)));
    } catch (const std::exception& e) {
        if (!*alive) co_return;
        // A refresh started by a socket connect may have delivered a list in the meantime; a late
        // failure must not replace it.
        if (!state().hasValue()) setState(UsersState::failure(QString::fromUtf8(e.what())));
    }
}

// Gets the list from the server and saves it as the snapshot; if that fails, it answers with the
// last snapshot, whose users are shown offline. Callers therefore see an exception only when there
// is no snapshot to fall back on, the account changed or the notifier is gone.
QCoro::Task<QList<AppUser>> UsersNotifier::fetch() {
    auto alive = m_alive;
    LocalDb& db = m_container.read(localDbProvider);
    // Carries the exception out of the handler, since co_await is not allowed inside a catch block
    // and the fallback has to wait for the database.
    std::exception_ptr failure;
    bool accountChanged = false;
    try {
        // Taken before the request, to be compared with the account signed in when the answer
        // arrives.
        const QString account = signedInAccount(m_container);
        auto request = ChatApi::users(&m_container.read(apiProvider));
        const JsonNode list = co_await std::move(request);
        if (!*alive) co_return {};
        // Has to come before the save: otherwise a list requested for one account could be stored
        // and shown under the next one.
        ensureSameAccount(m_container, account);
        auto saving = db.saveSnapshotNode(kSnapshotKey, list);
        co_await std::move(saving);
        co_return parseUsers(list);
    } catch (const AccountChangedError&) {
        accountChanged = true;
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // After an account change the snapshot is not used as a fallback; the original exception goes
    // to the caller.
    if (!*alive || accountChanged) std::rethrow_exception(failure);
    auto loading = db.loadSnapshotNode(kSnapshotKey);
    const std::optional<JsonNode> snapshot = co_await std::move(loading);
    if (!snapshot) std::rethrow_exception(failure);
    co_return parseCachedUsers(*snapshot);
}

// Replaces the whole list. A standard exception is only logged and the state stays as it was, so
// callers can start this without handling errors.
QCoro::Task<void> UsersNotifier::refreshUsers() {
    auto alive = m_alive;
    try {
        auto fetching = fetch();
        QList<AppUser> users = co_await std::move(fetching);
        if (*alive) setState(UsersState::data(std::move(users)));
    } catch (const std::exception& e) {
        if (*alive) qCInfo(lcUsers).noquote() << "users refresh failed:" << e.what();
    }
}

std::optional<AppUser> UsersNotifier::userById(const QString& id) const {
    return lookupAppUser(state().value, id);
}

void UsersNotifier::schedulePresenceRefresh() {
    // Restarting the timer merges a burst of requests into one refresh, sent once the delay has
    // passed since the last of them.
    m_refreshTimer->stop();
    m_refreshTimer->start(kPresenceRefreshDelayMs);
}

std::optional<AppUser> UsersNotifier::signedInUser() const {
    // Asks without creating the session as a side effect.
    if (!m_container.exists(sessionProvider)) return std::nullopt;
    return m_container.read(sessionProvider).state().me;
}

bool UsersNotifier::isConnectedWith(const QString& userId) const {
    return m_container.read(connectionsProvider).isConnectedWith(userId);
}

// Applies one live presence change. It is dropped while there is no list, nobody is signed in or
// the user is not in the list; in these cases no new state is published.
void UsersNotifier::applyPresence(const PresenceEvent& event) {
    if (!state().hasValue()) return;
    const std::optional<AppUser> me = signedInUser();
    if (!me) return;
    QList<AppUser> next = *state().value;
    bool found = false;
    for (AppUser& user : next) {
        if (user.id != event.userId) continue;
        user = presenceUpdate(*me, user, event.online);
        found = true;
    }
    if (!found) return;
    setState(UsersState::data(std::move(next)));
}

// Offline, nobody tells us who leaves: someone online when the socket went
// is shown as last seen then, not as online now. The next connect fetches
// the list again.
void UsersNotifier::presenceGoesStale() {
    // Checked again when the timer fires, so a live connection is never marked stale.
    if (!state().hasValue() || m_container.read(socketProvider).isConnected()) return;
    const std::optional<AppUser> me = signedInUser();
    // The timer started when the connection dropped, so going back by its delay gives the moment
    // of the loss rather than the current time.
    const QDateTime lost =
        m_container.read(clockProvider).clock().now().addMSecs(-kPresenceStaleAfterMs);
    QList<AppUser> next = *state().value;
    bool changed = false;
    for (AppUser& user : next) {
        // People already offline keep their real last-seen time, and the signed-in user's own
        // entry is left alone.
        if (!user.online || (me && user.id == me->id)) continue;
        user = user.copyWith(false, {.lastSeenAt = lost, .clearBattery = true});
        changed = true;
    }
    if (changed) setState(UsersState::data(std::move(next)));
}

AppUser UsersNotifier::presenceUpdate(const AppUser& me, const AppUser& user, bool online) const {
    const bool connected = isConnectedWith(user.id);
    const AppUser masked = maskPresenceForViewer(connected, me, user);
    // Without permission the event's online value is ignored and the masked user is returned, so a
    // live event cannot reveal what the mask hides.
    if (!canSeeUserPresence(connected, me, user)) return masked;
    if (online) return masked.copyWith(true);
    // Going offline stamps the local clock's time as last seen, as the event carries only an id
    // and a flag.
    return masked.copyWith(
        false, {.lastSeenAt = m_container.read(clockProvider).clock().now(), .clearBattery = true});
}

// Replaces the entry with the updated profile while taking care of its presence. If the payload
// had no "online", the old value is kept for now and a delayed refresh fetches the current one.
void UsersNotifier::applyUserUpdate(const UserUpdatedEvent& event) {
    if (!state().hasValue()) return;
    const std::optional<AppUser> me = signedInUser();
    const AppUser& updated = event.user;
    QList<AppUser> next = *state().value;
    for (AppUser& entry : next) {
        if (entry.id != updated.id) continue;
        // Only when both addresses exist and differ is the old picture dropped from the media
        // cache; the entry must still hold the old address here, so this comes before the merge.
        if (updated.isBot && entry.avatarUrl && updated.avatarUrl &&
            *entry.avatarUrl != *updated.avatarUrl) {
            fireAndForget(
                MediaCache::instance().evictUrl(&m_container.read(apiProvider), *entry.avatarUrl),
                QStringLiteral("Bot avatar eviction"));
        }
        if (me) {
            entry = mergeUserUpdate(*me, entry, updated, !event.carriesOnline);
        } else {
            // With no signed-in user there is no viewer to mask for, so only the online flag is
            // carried over.
            const bool online = event.carriesOnline ? updated.online : entry.online;
            entry = updated;
            entry.online = online;
        }
    }
    setState(UsersState::data(std::move(next)));
    if (!event.carriesOnline) schedulePresenceRefresh();
}

AppUser UsersNotifier::mergeUserUpdate(const AppUser& me, const AppUser& old,
                                       const AppUser& updated, bool keepOldOnline) const {
    const bool connected = isConnectedWith(updated.id);
    AppUser merged = updated;
    merged.online = keepOldOnline ? old.online : updated.online;
    // Masking comes last, after the online flag has been chosen; the other way round, a kept old
    // value could put back what the mask had removed.
    return maskPresenceForViewer(connected, me, merged);
}

const Provider<UsersNotifier> usersProvider{
    [](ProviderContainer& c) { return std::make_unique<UsersNotifier>(c); }};

const Family<UserByIdNotifier, QString> userByIdProvider{
    [](ProviderContainer& c, const QString& id) {
        // The lookup runs against the shared list, so this notifier holds no copy of the list
        // itself.
        auto& users = c.read(usersProvider);
        return std::make_unique<UserByIdNotifier>([&users, id] { return users.userById(id); },
                                                  std::initializer_list<NotifierBase*>{&users});
    }};

const Family<ShowPresenceNotifier, QString> showPresenceToUserProvider{
    [](ProviderContainer& c, const QString& id) {
        auto& users = c.read(usersProvider);
        auto& session = c.read(sessionProvider);
        // The connections arrive after the users: the answer follows them too.
        auto& connections = c.read(connectionsProvider);
        return std::make_unique<ShowPresenceNotifier>(
            [&connections, &users, &session, id] {
                const std::optional<AppUser> me = session.state().me;
                const std::optional<AppUser> user = users.userById(id);
                // Until both the session's user and the target are known, presence counts as
                // hidden.
                if (!me || !user) return false;
                return canSeeUserPresence(connections.isConnectedWith(id), *me, *user);
            },
            std::initializer_list<NotifierBase*>{&users, &session, &connections});
    }};
