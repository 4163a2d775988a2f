/*
 * Holds who is signed in and moves the application between signed out, online, and offline with a
 * cached user. Start-up reads the stored tokens, tries to go online and falls back to the cached
 * profile. A sign-in claims the local database, stores its secrets, then publishes the state and
 * connects the socket; a sign-out publishes first and cleans up in the background. These
 * coroutines can overlap, so they share two guards to check after a wait: m_alive, cleared by the
 * destructor, and m_generation, raised by sign-ins and clean-ups.
 */
#include "core/session/session.h"

#include "core/base/async.h"
#include "core/base/device_info.h"
#include "core/db/local_db.h"
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "core/net/network_link.h"
#include "core/net/socket_service.h"
#include "core/pet_health/kelvix_health_cache.h"
#include "core/session/secure_storage.h"
#include "core/session/session_connectivity_log.h"
#include "core/session/timezone_sync.h"
#include "models/json/json_text.h"
#include "models/record_parse_error.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSession, "quillo.session")

namespace {

QCoro::Task<void> initLocalDb(LocalDb* db) {
    auto initialising = db->init();
    co_await initialising;
}

QString compactJson(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The result must stay readable for AppUser::fromJson(), which restoreOfflineFromCache() runs on
// it at a later start. Absent optional values are written as null, so their keys are still there.
// Times go out in UTC: 12:00 at UTC+2 becomes 10:00:00.000Z.
QJsonObject cachedUserJson(const AppUser& user) {
    return {{"id", user.id},
            {"email", user.email},
            {"displayName", user.displayName},
            {"role", user.role},
            {"isBot", user.isBot},
            {"isActive", user.isActive},
            {"avatarUrl", user.avatarUrl ? QJsonValue(*user.avatarUrl) : QJsonValue()},
            {"lastSeenAt", user.lastSeenAt
                               ? QJsonValue(user.lastSeenAt->toUTC().toString(Qt::ISODateWithMs))
                               : QJsonValue()}};
}

}  // namespace

// Named task first, then the wait: GCC 12 destroys temporaries of a
// co_await full-expression twice.
QCoro::Task<void> SessionNotifier::writeSecret(QString key, QString value) {
    auto writing = storage().write(key, value);
    co_await writing;
}

// An empty optional means "leave as it is", so removing the user needs clearMe, which wins over
// newMe. isLoggedIn is always derived from the user and cannot drift from it. For example, the
// sign-out's copyWith(nullopt, false, true) gives no user, not offline and not logged in.
SessionState SessionState::copyWith(std::optional<AppUser> newMe, std::optional<bool> newOffline,
                                    bool clearMe) const {
    SessionState next = *this;
    if (clearMe)
        next.me.reset();
    else if (newMe)
        next.me = std::move(newMe);
    if (newOffline) next.offline = *newOffline;
    next.isLoggedIn = next.me.has_value();
    return next;
}

// For user "42" and name "draft" this gives "draft@42", so two accounts never share an entry of
// the same name.
QString accountScopedKey(const QString& userId, const QString& name) {
    return name + QStringLiteral("@") + userId;
}

SessionNotifier::SessionNotifier(ProviderContainer& container, Clock& clock)
    : m_container(container)
    , m_clock(clock)
    , m_initLatch(new AsyncLatch(this))
    , m_cleanupLatch(new AsyncLatch(this)) {
    // No clean-up is running yet. Left unfired, this latch would keep whenLoggedOutCleanupDone()
    // waiting until some later sign-out.
    m_cleanupLatch->fire();
    ApiClient& client = api();
    SocketService& sock = socket();
    sock.setServerUrl(QUrl(client.serverUrl()));
    sock.setClientLabelProvider([] { return DeviceInfo::clientLabelSync(); });
    sock.setOnConnectError([this](const SocketConnectError& e) { handleSocketConnectError(e); });
    sock.on(QStringLiteral("user:updated"), this,
            [this](const JsonNode& payload) { onUserUpdated(payload); });
    connect(&sock, &SocketService::onConnectedChanged, this,
            &SessionNotifier::onSocketConnectedChanged);
    connect(&client, &ApiClient::refreshRejected, this, [this] { setSessionEnded(true); });
    // Only a change that leaves a token in place ends the "session ended" state. Clearing the
    // tokens, as the clean-up does through configureApi(), must not count as a new sign-in.
    connect(&client, &ApiClient::accessTokenChanged, this, [this] {
        if (api().hasAccessToken()) setSessionEnded(false);
    });
    // Waits for the event loop, so init() begins after the constructor has returned. With this
    // object as the context, the timer is dropped if the notifier goes first.
    QTimer::singleShot(0, this, [this] {
        if (m_initStarted) return;
        m_initStarted = true;
        fireAndForget(init(), QStringLiteral("Session init"));
    });
}

// Suspended coroutines hold their own share of m_alive and can read it after this object is gone,
// so it is cleared before anything else. The callbacks taken back below capture this object and
// would otherwise be called on a dead one.
SessionNotifier::~SessionNotifier() {
    *m_alive = false;
    // The client may outlive us by a moment during teardown.
    if (m_container.exists(apiProvider)) {
        ApiClient& client = api();
        client.setIsNetworkPaused({});
        client.setOnTransientNetworkFailure({});
        client.setOnAuthInvalid({});
        client.setOnTokensRefreshed({});
    }
    if (m_container.exists(socketProvider)) socket().setOnConnectError({});
}

ApiClient& SessionNotifier::api() const {
    return m_container.read(apiProvider);
}
SocketService& SessionNotifier::socket() const {
    return m_container.read(socketProvider);
}
AppSecureStorage& SessionNotifier::storage() const {
    return m_container.read(appSecureStorageProvider);
}
LocalDb& SessionNotifier::db() const {
    return m_container.read(localDbProvider);
}

// ---- start-up --------------------------------------------------------------

QCoro::Task<void> SessionNotifier::init() {
    auto alive = m_alive;
    std::exception_ptr failure;
    bool initFailed = false;
    try {
        auto limited =
            awaitWithin(m_clock, initSession(), kInitLimitMs, QStringLiteral("Session init"));
        const bool inTime = co_await limited;
        if (!inTime)
            qCInfo(lcSession) << "Session init timed out — showing login or cached profile";
    } catch (const std::exception& e) {
        qCWarning(lcSession).noquote() << "Session init failed:" << e.what();
        // Only noted here, because C++ does not allow co_await inside a catch handler; the restore
        // has to happen after it.
        initFailed = true;
    }
    if (initFailed && *alive) {
        try {
            auto restoring = restoreOfflineFromCache();
            co_await restoring;
        } catch (...) {
            // Kept until the latch has fired. Thrown on at once, it would leave everyone in
            // whenStarted() waiting for good.
            failure = std::current_exception();
        }
    }
    if (*alive) {
        // Reached without a published state after a timeout, a failure with no usable cache, or a
        // start with no stored sign-in. The user interface then gets an initialised state with
        // nobody signed in. A state that is already initialised is left alone.
        if (!state().initialized) setState(SessionState{true, std::nullopt, false, false});
        m_initDone = true;
        m_initLatch->fire();
    }
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> SessionNotifier::initSession() {
    auto alive = m_alive;
    auto dbLimited =
        awaitWithin(m_clock, initLocalDb(&db()), kDbInitLimitMs, QStringLiteral("LocalDb init"));
    const bool dbInTime = co_await dbLimited;
    // A slow database does not stop the start: the tokens are still read and the session may still
    // go online.
    if (!dbInTime) qCWarning(lcSession) << "LocalDb init timed out";
    if (!*alive) co_return;
    auto describing = ensureDeviceInfo();
    co_await describing;
    if (!*alive) co_return;
    auto readAccess = storage().read(SecureKeys::accessToken);
    const std::optional<QString> access = co_await readAccess;
    auto readRefresh = storage().read(SecureKeys::refreshToken);
    const std::optional<QString> refresh = co_await readRefresh;
    if (!*alive) co_return;
    // A first start has neither token and skips the origin check. One token is enough to require
    // it, since either could be sent to the wrong server.
    if (access || refresh) {
        auto readOrigin = storage().read(SecureKeys::serverOrigin);
        const std::optional<QString> origin = co_await readOrigin;
        if (!*alive) co_return;
        if (!origin || *origin != serverOrigin()) {
            // The tokens were issued by another server (the setting or the
            // environment changed), or by a server nobody can tell any more
            // (the entry is damaged or missing): they are sent nowhere, and
            // the user signs in again.
            qCInfo(lcSession).noquote()
                << (origin ? "Stored sign-in belongs to another server — signing in again"
                           : "Stored sign-in names no server — signing in again");
            // The client loses its tokens before the stored ones are removed, so no request made
            // during the removal can carry them.
            configureApi(std::nullopt, std::nullopt);
            auto forgetting = forgetStoredSignIn();
            co_await forgetting;
            co_return;
        }
    }
    // Taken before going online. If the user signs in while tryGoOnline() waits, the number moves
    // on, and the old attempt's failure no longer puts the cached offline profile over the new
    // session.
    const quint64 generation = m_generation;
    // Runs without tokens too, since it also installs the callbacks the client needs once somebody
    // signs in.
    configureApi(access, refresh);
    if (!access && !refresh) co_return;
    auto goingOnline = tryGoOnline();
    const bool online = co_await goingOnline;
    if (!*alive || superseded(generation)) co_return;
    if (!online) {
        auto restoring = restoreOfflineFromCache();
        co_await restoring;
    }
}

// Spellings of one server must compare equal, because the result decides whether stored tokens may
// be used. The path is left out, case is folded and the port is always written: an https address
// without a port ends in :443, just like one that names 443. Any other scheme falls back to 80.
QString SessionNotifier::serverOrigin() const {
    const QUrl url(api().serverUrl().trimmed());
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return QStringLiteral("%1://%2:%3").arg(scheme, url.host().toLower()).arg(port);
}

QCoro::Task<SessionNotifier::Claim> SessionNotifier::claimDatabaseFor(QString userId,
                                                                      bool adoptUnowned,
                                                                      quint64 generation) {
    auto alive = m_alive;
    // The same user id on another server is another account.
    const QString account = serverOrigin() + QLatin1Char(' ') + userId;
    // The owner is read before the claim, which may replace it; the comparison below needs the
    // earlier one.
    auto reading = db().owner();
    const std::optional<QString> previous = co_await reading;
    if (!*alive || superseded(generation)) co_return Claim::superseded;
    auto claiming = db().claimForAccount(account, adoptUnowned);
    const bool claimed = co_await claiming;
    if (!*alive || superseded(generation)) co_return Claim::superseded;
    if (!claimed) co_return Claim::failed;
    // The memo goes when the data changes hands. Owner A with account B drops it, and the same
    // account keeps it. With no recorded owner it depends on the caller: a sign-in (adoptUnowned
    // false) drops it, a restore from the cache (true) keeps it.
    if (previous != account && (previous || !adoptUnowned)) setKelvixHealthStatusMemo(std::nullopt);
    co_return Claim::done;
}

// Removes the same five entries as finishLogout(), but leaves the database and the biometric
// sign-in alone.
QCoro::Task<void> SessionNotifier::forgetStoredSignIn() {
    if (m_hooks.watcherHandoffClear) {
        auto clearing = m_hooks.watcherHandoffClear();
        co_await clearing;
    }
    for (const QString& key : {SecureKeys::accessToken, SecureKeys::refreshToken,
                               SecureKeys::sessionId, SecureKeys::me, SecureKeys::serverOrigin}) {
        auto removing = storage().remove(key);
        co_await removing;
    }
}

QCoro::Task<void> SessionNotifier::whenStarted() {
    // The latch's signal is not repeated, so a caller arriving after start-up would wait forever
    // without this check.
    if (m_initDone) co_return;
    auto fired = qCoro(m_initLatch, &AsyncLatch::fired);
    co_await fired;
}

// Detection runs while no payload is held; later calls reuse it and only hand it to the client
// again. authenticate() dereferences m_devicePayload and relies on this having finished.
QCoro::Task<void> SessionNotifier::ensureDeviceInfo() {
    if (!m_devicePayload) {
        auto detecting = DeviceInfo::detect();
        const DeviceInfo info = co_await detecting;
        m_devicePayload = info.payload();
    }
    QMap<QString, QString> payload;
    for (const auto& [key, value] : *m_devicePayload) payload.insert(key, value);
    api().setDeviceInfo(payload);
}

// Sets the tokens and the session's callbacks together; two empty values mean signed out. A
// callback added here that captures this object also has to be taken back in the destructor.
void SessionNotifier::configureApi(std::optional<QString> access, std::optional<QString> refresh) {
    ApiClient& client = api();
    client.configure(std::move(access), std::move(refresh));
    MediaCache::instance().setApiClient(&client);
    client.setIsNetworkPaused([this] { return isNetworkPaused(); });
    client.setOnTransientNetworkFailure([this] { noteTransientNetworkFailure(); });
    // Trouble with the credentials only degrades the session here. The signal refreshRejected,
    // connected in the constructor, is what marks it as ended.
    client.setOnAuthInvalid([this] { markDegraded(QStringLiteral("session degraded")); });
    client.setOnTokensRefreshed(
        [this](QString a, std::optional<QString> r, std::optional<QString> s) {
            return onTokensRefreshed(std::move(a), std::move(r), std::move(s));
        });
}

QCoro::Task<void> SessionNotifier::onTokensRefreshed(QString access, std::optional<QString> refresh,
                                                     std::optional<QString> sessionId) {
    auto alive = m_alive;
    // A refresh that started after the sign-out, while its clean-up still
    // had the old tokens configured: failing it makes the outcome transient,
    // so nothing is stored, bumped, reconnected or replayed.
    if (m_signedOut) throw std::runtime_error("the session has signed out");
    const quint64 generation = m_generation;
    m_container.read(mediaAuthEpochProvider).bump();
    auto writingAccess = writeSecret(SecureKeys::accessToken, access);
    co_await writingAccess;
    // A server that keeps the refresh token or session id sends none, and the stored value then
    // stays in use.
    if (refresh) {
        auto writingRefresh = writeSecret(SecureKeys::refreshToken, *refresh);
        co_await writingRefresh;
    }
    if (sessionId) {
        auto writingSessionId = writeSecret(SecureKeys::sessionId, *sessionId);
        co_await writingSessionId;
    }
    if (!*alive || superseded(generation)) co_return;
    // A refresh that was answered shows the server can be reached, so the offline state ends and
    // the count of network failures starts over.
    if (state().offline) {
        setState(state().copyWith(std::nullopt, false));
        resetTransientNetworkHits();
    }
    // Done even when the session was not offline, so that the socket moves to the new token as
    // well.
    socket().connect(access);
}

// ---- sign-in ---------------------------------------------------------------

QCoro::Task<void> SessionNotifier::login(QString email, QString password) {
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), password);
    auto authenticating = authenticate(QStringLiteral("/api/auth/login"), body, email, password);
    co_await authenticating;
}

QCoro::Task<void> SessionNotifier::registerFirstAdmin(QString email, QString password,
                                                      QString displayName) {
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), password);
    body.insert(QStringLiteral("displayName"), displayName);
    auto authenticating = authenticate(QStringLiteral("/api/auth/register"), body, email, password);
    co_await authenticating;
}

QCoro::Task<void> SessionNotifier::authenticate(QString path, QJsonObject body, QString email,
                                                QString password) {
    auto describing = ensureDeviceInfo();
    co_await describing;
    // The device fields go in last, so on an equal name they replace the field of the body.
    for (const auto& [key, value] : *m_devicePayload) body.insert(key, value);
    auto posting = api().post(path, body);
    const ApiResponse response = co_await posting;
    auto authed = onAuthed(response.json());
    co_await authed;
    // onAuthed() also returns normally when a newer sign-in or sign-out overtook it, so a user is
    // not certain here. If the request or the check of the answer throws, neither hook runs and
    // the password is passed to nobody.
    if (m_hooks.watcherPasswordSignIn && state().me)
        m_hooks.watcherPasswordSignIn(state().me->id, email.trimmed(), password);
    if (m_hooks.offerBiometricEnrollment)
        m_hooks.offerBiometricEnrollment(email.trimmed(), password);
}

QCoro::Task<void> SessionNotifier::onAuthed(JsonNode answer) {
    auto alive = m_alive;
    // Everything is checked before anything is stored: a broken answer leaves
    // the previous state untouched.
    const JsonNode* userNode = answer.find(u"user");
    if (!userNode || !userNode->isObject())
        throw RecordParseError("user", "missing or not an object");
    const AppUser user = AppUser::fromJson(*userNode);
    const JsonNode* accessNode = answer.find(u"accessToken");
    const JsonNode* refreshNode = answer.find(u"refreshToken");
    const JsonNode* sessionNode = answer.find(u"sessionId");
    if (!accessNode || !accessNode->isString())
        throw RecordParseError("accessToken", "missing or not a string");
    if (!refreshNode || !refreshNode->isString())
        throw RecordParseError("refreshToken", "missing or not a string");
    const QString access = accessNode->toString();
    const QString refresh = refreshNode->toString();
    // Unlike the two tokens, the session id may be missing; a value of another type is treated as
    // missing too.
    const std::optional<QString> sessionId = sessionNode && sessionNode->isString()
                                                 ? std::optional<QString>(sessionNode->toString())
                                                 : std::nullopt;

    // A sign-out whose clean-up is still running stops at this generation.
    const bool wasSignedOut = m_signedOut;
    // Both values must be read before the generation moves. Raising it makes a running clean-up
    // stop and fire its latch, perhaps during the claim below, and a later look would wrongly find
    // nothing to finish.
    const bool cleanupRunning = !m_cleanupLatch->isFired();
    const quint64 generation = ++m_generation;
    m_signedOut = false;
    // Stored as received, numbers written as the server wrote them.
    const QString meJson = QString::fromUtf8(toJsonText(*userNode));
    // Before anything is stored or connects (an outbox flush follows every
    // connect), the local data must be this account's.
    auto claiming = claimDatabaseFor(user.id, false, generation);
    const Claim claim = co_await claiming;
    if (claim == Claim::superseded) co_return;
    if (claim == Claim::failed) {
        // Nothing of this account was stored. A sign-out this sign-in
        // interrupted finishes, so its tokens do not sign it back in later.
        m_signedOut = wasSignedOut;
        // Raising the generation above cut the earlier clean-up short, so it starts again with its
        // remembered choices, but local only. The user id was already taken by the first run, so
        // the watcher's session is not ended twice.
        if (wasSignedOut && cleanupRunning)
            startLogoutCleanup(true, m_logoutForgetsBiometric, m_logoutKeepsData);
        qCWarning(lcSession) << "Sign-in stopped: the local database could not be taken over";
        throw LocalDataUnavailableError();
    }
    auto writingAccess = writeSecret(SecureKeys::accessToken, access);
    co_await writingAccess;
    auto writingRefresh = writeSecret(SecureKeys::refreshToken, refresh);
    co_await writingRefresh;
    if (sessionId) {
        auto writingSessionId = writeSecret(SecureKeys::sessionId, *sessionId);
        co_await writingSessionId;
    }
    auto writingMe = writeSecret(SecureKeys::me, meJson);
    co_await writingMe;
    // initSession() uses stored tokens only when this entry matches the current server. Without
    // it, the next start would throw away a good sign-in.
    auto writingOrigin = writeSecret(SecureKeys::serverOrigin, serverOrigin());
    co_await writingOrigin;
    if (!*alive || superseded(generation)) co_return;
    configureApi(access, refresh);
    // The client has its tokens and the user is published before the socket connects, so whatever
    // reacts to the connection finds both in place.
    setState(state().copyWith(user, false));
    socket().connect(access);
    uploadE2eKeysInBackground();
    ApiClient* client = &api();
    // The task is given the client alone, so once started it does not depend on this notifier.
    QTimer::singleShot(0, this, [client] {
        fireAndForget(syncUserTimezone(client), QStringLiteral("syncUserTimezone"));
    });
}

QCoro::Task<bool> SessionNotifier::checkNeedsSetup() {
    auto getting = api().get(QStringLiteral("/api/auth/status"));
    const ApiResponse response = co_await getting;
    const QJsonValue needs = response.data.toObject().value("needsSetup");
    // A missing value must not pass as false, or a broken answer would look like a server that is
    // already set up.
    if (!needs.isBool()) throw RecordParseError("needsSetup", "missing or not a bool");
    co_return needs.toBool();
}

void SessionNotifier::onUserUpdated(const JsonNode& payload) {
    const JsonNode* userNode = payload.find(u"user");
    if (!state().me || !userNode || !userNode->isObject()) return;
    try {
        const AppUser user = AppUser::fromJson(*userNode);
        // Updates about other users arrive here too and must not replace the signed-in one.
        if (user.id == state().me->id) updateMe(user);
    } catch (const std::exception& e) {
        qCWarning(lcSession).noquote() << "user:updated ignored:" << e.what();
    }
}

// The state changes at once and the stored copy follows. That copy holds just the fields of
// cachedUserJson(), while a sign-in stores the user as the server sent it; the restore has to read
// both forms.
void SessionNotifier::updateMe(const AppUser& user) {
    setState(state().copyWith(user));
    fireAndForget(storage().write(SecureKeys::me, compactJson(cachedUserJson(user))),
                  QStringLiteral("updateMe"));
}

void SessionNotifier::uploadE2eKeysInBackground() {
    if (!m_hooks.uploadE2eKeys) return;
    QTimer::singleShot(0, this, [this] {
        fireAndForget(m_hooks.uploadE2eKeys(), QStringLiteral("E2E key upload"));
    });
}

// ---- sign-out --------------------------------------------------------------

QCoro::Task<void> SessionNotifier::logout(bool forgetBiometric, bool localOnly) {
    m_logoutUserId = state().me ? state().me->id : QString();
    if (m_hooks.beforeSocketCloses) m_hooks.beforeSocketCloses();
    socket().disconnect();
    // A refresh answering from now on belongs to the account that left.
    api().dropRefreshInFlight();
    m_signedOut = true;
    m_logoutForgetsBiometric = forgetBiometric;
    m_logoutKeepsData = false;
    setSessionEnded(false);
    setState(state().copyWith(std::nullopt, false, true));
    startLogoutCleanup(localOnly, forgetBiometric);
    co_return;
}

// Follows the steps of logout(), but keeps the local data and the biometric sign-in, so the same
// account can carry on after entering its password.
void SessionNotifier::signInAgain() {
    m_logoutUserId = state().me ? state().me->id : QString();
    if (m_hooks.beforeSocketCloses) m_hooks.beforeSocketCloses();
    socket().disconnect();
    api().dropRefreshInFlight();
    m_signedOut = true;
    m_logoutForgetsBiometric = false;
    // The server has forgotten the session already: nothing to tell it.
    m_logoutKeepsData = true;
    setSessionEnded(false);
    setState(state().copyWith(std::nullopt, false, true));
    startLogoutCleanup(true, false, true);
}

void SessionNotifier::setSessionEnded(bool ended) {
    // Repeated refusals of the refresh give one log line and one signal, not one for each.
    if (ended == m_sessionEnded) return;
    m_sessionEnded = ended;
    logSessionConnectivity(ended ? QStringLiteral("session ended: the server refused the refresh")
                                 : QStringLiteral("session ended: cleared"));
    emit sessionEndedChanged();
}

void SessionNotifier::startLogoutCleanup(bool localOnly, bool forgetBiometric, bool keepData) {
    // Outdates any clean-up or sign-in still under way. If a clean-up runs as 5 and a sign-in
    // makes it 6, the clean-up's next check fails and the rest of its steps are skipped.
    const quint64 generation = ++m_generation;
    // An earlier clean-up still running keeps its own latch and fires it
    // when it stops.
    m_cleanupLatch = new AsyncLatch(this);
    fireAndForget(finishLogout(generation, localOnly, forgetBiometric, keepData),
                  QStringLiteral("Logout cleanup"));
}

QCoro::Task<void> SessionNotifier::whenLoggedOutCleanupDone() {
    if (m_cleanupLatch->isFired()) co_return;
    auto fired = qCoro(m_cleanupLatch, &AsyncLatch::fired);
    co_await fired;
}

QCoro::Task<void> SessionNotifier::finishLogout(quint64 generation, bool localOnly,
                                                bool forgetBiometric, bool keepData) {
    auto alive = m_alive;
    AsyncLatch* latch = m_cleanupLatch;
    // A sign-in that completes while we run owns the tokens and the database
    // from then on: every step first checks that no newer sign-in happened.
    auto current = [&] { return *alive && generation == m_generation; };
    // Taken and emptied in one step, so a clean-up started again later finds no id and skips the
    // watcher.
    const QString userId = std::exchange(m_logoutUserId, QString());
    // The watcher's session ends first, with this session's credentials,
    // which the server forgets at the sign-out request.
    if (!userId.isEmpty() && m_hooks.endWatcherSession) {
        try {
            auto ending = m_hooks.endWatcherSession(userId);
            co_await ending;
        } catch (const std::exception& e) {
            qCInfo(lcSession).noquote() << "Watcher sign-out skipped:" << e.what();
        }
    }
    if (!localOnly) {
        // Has its own try block: an unreachable server must not keep the local secrets and data
        // from being removed.
        try {
            if (m_hooks.unregisterNotificationToken) {
                auto unregistering = m_hooks.unregisterNotificationToken();
                co_await unregistering;
            }
            // Asked again after the wait: with a newer sign-in, this request would carry the new
            // tokens and end the wrong session.
            if (current()) {
                auto posting = api().post(QStringLiteral("/api/auth/logout"));
                co_await posting;
            }
        } catch (const std::exception& e) {
            qCInfo(lcSession).noquote() << "Server sign-out skipped:" << e.what();
        }
    }
    try {
        if (current() && m_hooks.watcherHandoffClear) {
            auto clearing = m_hooks.watcherHandoffClear();
            co_await clearing;
        }
        for (const QString& key :
             {SecureKeys::accessToken, SecureKeys::refreshToken, SecureKeys::sessionId,
              SecureKeys::me, SecureKeys::serverOrigin}) {
            // Checked for every key, since a sign-in may have stored its own values under the same
            // names in the meantime.
            if (!current()) break;
            auto removing = storage().remove(key);
            co_await removing;
        }
        // Not earlier, because the sign-out request above still needed the tokens.
        if (current()) configureApi(std::nullopt, std::nullopt);
        // Unsent messages stay for this account's next sign-in only.
        if (current()) {
            // Has to come before the database is cleared, so the unsent messages are put away
            // first. It runs for kept data as well.
            auto settingAside = db().setOutboxAside();
            co_await settingAside;
        }
        // The next sign-in decides what becomes of kept data: its own
        // account keeps it, another account's sign-in wipes it.
        if (current() && !keepData) {
            auto clearing = db().clear();
            co_await clearing;
        }
        // The pet-health cache belongs to the account as much as the rest.
        if (current() && !keepData) {
            KelvixHealthCache kelvixCache(&db());
            auto clearing = kelvixCache.clearAll();
            co_await clearing;
        }
        if (current() && forgetBiometric && m_hooks.disableBiometric) {
            auto disabling = m_hooks.disableBiometric();
            co_await disabling;
        }
    } catch (const std::exception& e) {
        qCWarning(lcSession).noquote() << "Logout cleanup failed:" << e.what();
    }
    if (*alive) {
        // Fired after failures and after being overtaken too, or the waiters would hang. A latch
        // that has been replaced gets no new waiters and is deleted later, once the event loop is
        // back. If the notifier is gone, its child latch went with it and must not be touched.
        latch->fire();
        if (latch != m_cleanupLatch) latch->deleteLater();
    }
}

QCoro::Task<bool> SessionNotifier::restoreOfflineFromCache() {
    auto alive = m_alive;
    const quint64 generation = m_generation;
    auto reading = storage().read(SecureKeys::me);
    const std::optional<QString> raw = co_await reading;
    // No stored user means nothing to show; a changed generation means a newer sign-in or sign-out
    // decides the state instead.
    if (!raw || superseded(generation)) co_return false;
    std::optional<AppUser> user;
    try {
        user = AppUser::fromJson(parseJsonObjectText(raw->toUtf8()));
    } catch (const std::exception& e) {
        qCWarning(lcSession).noquote() << "Could not restore cached session:" << e.what();
        co_return false;
    }
    if (!*alive) co_return false;
    // The stored account is the one whose sign-in claimed the file, so a
    // database that refuses now hides no other account's data.
    auto claiming = claimDatabaseFor(user->id, true, generation);
    const Claim claim = co_await claiming;
    if (claim == Claim::superseded) co_return false;
    // Published as signed in but offline, without asking the server whether the session still
    // holds. The whole state is replaced, which also marks it initialised for init().
    setState(SessionState{true, user, true, true});
    logSessionConnectivity(QStringLiteral("restoreOfflineFromCache: showing cached profile"));
    co_return true;
}
