#pragma once
// The login session: who is signed in, whether start-up has decided what to
// show, and whether the client works online or degraded (offline).

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/base/providers.h"
#include "core/session/offline_retry.h"
#include "core/session/sign_in_backend.h"
#include "models/app_user.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>

#include <functional>
#include <optional>

class ApiClient;
class AppSecureStorage;
class LocalDb;
class SocketService;
struct SocketConnectError;
enum class RefreshOutcome;

struct SessionState {
    bool initialized = false;
    std::optional<AppUser> me;
    bool isLoggedIn = false;
    bool offline = false;

    SessionState copyWith(std::optional<AppUser> newMe = std::nullopt,
                          std::optional<bool> newOffline = std::nullopt,
                          bool clearMe = false) const;
    bool operator==(const SessionState&) const = default;
};

// Work of other subsystems that the session starts at its moments (sign-in,
// going online, sign-out). Each is empty until its subsystem sets it.
struct SessionHooks {
    std::function<QCoro::Task<void>()> uploadE2eKeys;
    std::function<QCoro::Task<void>()> flushOutbox;
    std::function<QCoro::Task<void>()> unregisterNotificationToken;
    // After a sign-in with a password (never after a refresh: the watcher's
    // token is its own, see core/updates/watcher_control.h).
    std::function<void(const QString& userId, const QString& email, const QString& password)>
        watcherPasswordSignIn;
    // At sign-out, before the client's own sign-out request, while its
    // credentials still work.
    std::function<QCoro::Task<void>(const QString& userId)> endWatcherSession;
    std::function<QCoro::Task<void>()> watcherHandoffClear;
    // At sign-out, while the realtime socket is still up: what must still
    // reach the server over this account's connection is written now.
    std::function<void()> beforeSocketCloses;
    std::function<void(const QString& email, const QString& password)> offerBiometricEnrollment;
    std::function<QCoro::Task<void>()> disableBiometric;
};

// Secrets of one account that must not be seen by the next account signed in
// on the same installation carry the account in their key.
QString accountScopedKey(const QString& userId, const QString& name);

class MediaAuthEpochNotifier : public StateNotifier<int> {
public:
    MediaAuthEpochNotifier() : StateNotifier<int>(0) {}
    void bump() { setState(state() + 1); }
};

class SessionNotifier : public StateNotifier<SessionState>,
                        public ReconnectSession,
                        public SignInBackend {
    Q_OBJECT
public:
    static constexpr int kInitLimitMs = 25000;
    static constexpr int kDbInitLimitMs = 10000;
    static constexpr int kTransientWindowMs = 12000;
    static constexpr int kResumeGraceMs = 8000;

    SessionNotifier(ProviderContainer& container, Clock& clock);
    ~SessionNotifier() override;

    SessionHooks& hooks() { return m_hooks; }

    // Sign-in and registration: errors reach the caller unchanged.
    QCoro::Task<void> login(QString email, QString password) override;
    QCoro::Task<void> registerFirstAdmin(QString email, QString password,
                                         QString displayName) override;
    QCoro::Task<bool> checkNeedsSetup() override;
    void updateMe(const AppUser& user);
    // Signs out at once; the clean-up runs in the background.
    QCoro::Task<void> logout(bool forgetBiometric = false, bool localOnly = false);

    // Whether the server refused this installation's refresh token: the
    // session has ended and only a new sign-in brings it back. Cleared by a
    // sign-in, a sign-out and a refresh that works after all.
    bool sessionEnded() const { return m_sessionEnded; }
    // Leaves an ended session for the sign-in screen. Only the tokens go:
    // the local data stays for a sign-in as the same account, and a sign-in
    // as another account wipes it as every sign-in does.
    void signInAgain();

    // Online and degraded decisions.
    QCoro::Task<void> ensureRealtimeOnline() override;
    QCoro::Task<void> reconnectIfNeeded();
    void markDegraded(const QString& reason);
    void noteForegroundResumed();
    Flags reconnectFlags() const override;
    bool isNetworkPaused() const;
    bool inResumeGrace() const;
    // The HTTP client's report of a transient failure: two within 12 s degrade.
    void noteTransientNetworkFailure();
    static bool looksLikeAuthError(const QString& text);

    // Completes when start-up has finished (for tests and the root view).
    QCoro::Task<void> whenStarted();
    // Completes when the last sign-out clean-up has finished.
    QCoro::Task<void> whenLoggedOutCleanupDone();

signals:
    void sessionEndedChanged();

private:
    ApiClient& api() const;
    SocketService& socket() const;
    AppSecureStorage& storage() const;
    LocalDb& db() const;

    QCoro::Task<void> init();
    QCoro::Task<void> initSession();
    QCoro::Task<void> ensureDeviceInfo();
    void configureApi(std::optional<QString> access, std::optional<QString> refresh);
    QCoro::Task<void> onTokensRefreshed(QString access, std::optional<QString> refresh,
                                        std::optional<QString> sessionId);
    QCoro::Task<void> onAuthed(JsonNode answer);
    QCoro::Task<void> authenticate(QString path, QJsonObject body, QString email, QString password);
    QCoro::Task<void> finishLogout(quint64 generation, bool localOnly, bool forgetBiometric,
                                   bool keepData);
    QCoro::Task<bool> restoreOfflineFromCache();
    // "<scheme>://<host>:<port>" of the server the client talks to.
    QString serverOrigin() const;
    enum class Claim { done, superseded, failed };
    // Hands the local database to the account (its data stays only when it
    // is that account's). `superseded` when the sign-in changed meanwhile,
    // `failed` when the database refused (it is then left as it was).
    QCoro::Task<Claim> claimDatabaseFor(QString userId, bool adoptUnowned, quint64 generation);
    // Starts the background clean-up of a sign-out under a new generation.
    void startLogoutCleanup(bool localOnly, bool forgetBiometric, bool keepData = false);
    void setSessionEnded(bool ended);
    QCoro::Task<void> forgetStoredSignIn();
    // True when a sign-in or sign-out happened since `generation` was taken:
    // a result that belongs to the earlier session must then be dropped.
    bool superseded(quint64 generation) const { return generation != m_generation; }
    QCoro::Task<void> writeSecret(QString key, QString value);
    QCoro::Task<bool> tryGoOnline();
    void scheduleOnlineWork();
    void uploadE2eKeysInBackground();
    void resetTransientNetworkHits();
    void handleSocketConnectError(const SocketConnectError& error);
    QCoro::Task<void> refreshAfterSocketAuthError();
    void onSocketConnectedChanged(bool connected);
    void onUserUpdated(const JsonNode& payload);
    void goOnlineState();

    ProviderContainer& m_container;
    Clock& m_clock;
    // Cleared on destruction; coroutines check it after every wait.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    SessionHooks m_hooks;
    std::optional<QList<std::pair<QString, QString>>> m_devicePayload;
    bool m_initStarted = false;
    bool m_initDone = false;
    // Bumped by every sign-in and sign-out: a clean-up that finds another
    // generation stops, so it never wipes what a newer sign-in stored.
    quint64 m_generation = 0;
    // Set by a sign-out until the next sign-in.
    bool m_signedOut = false;
    // What the last sign-out asked for, should its clean-up have to run again.
    bool m_logoutForgetsBiometric = false;
    bool m_logoutKeepsData = false;
    // The account the last sign-out signed out of.
    QString m_logoutUserId;
    bool m_sessionEnded = false;
    int m_transientCount = 0;
    std::optional<qint64> m_firstTransientMs;
    std::optional<qint64> m_lastResumeMs;
    AsyncLatch* m_initLatch = nullptr;
    AsyncLatch* m_cleanupLatch = nullptr;
};

extern const Provider<SessionNotifier> sessionProvider;
extern const Provider<MediaAuthEpochNotifier> mediaAuthEpochProvider;
