#pragma once
// The background watcher switch: the preference, the log-in entry, the
// running program and the watcher's own device session with its hand-off
// file, kept together.
//
// Switching on asks for the password: the watcher signs in through
// "/api/auth/login" as a device of its own, so that it and the client each
// spend only their own refresh tokens. Its session id is kept in the secure
// store (per account) and its refresh token goes only into the hand-off file.
// A password sign-in while the switch is on gives the watcher a new session
// the same way. Signing out ends the watcher's session while the client's own
// still works, then the file goes; switching off does the same and also ends
// the program and removes its log-in entry. The status shown is read anew on
// every refresh(); nothing polls it.

#include "core/base/providers.h"

#include <QCoroTask>
#include <QString>

struct WatcherStatus {
    bool enabled = false;  // the preference
    bool running = false;  // a watcher process of this user runs
    bool operator==(const WatcherStatus&) const = default;
};

// Preference: whether the user switched the watcher on (absent: off).
inline const QString kWatcherEnabledPrefKey = QStringLiteral("watcherEnabled");
// Secure store (account-scoped): the id of the watcher's device session.
inline const QString kWatcherSessionIdSecret = QStringLiteral("watcherSessionId");

class WatcherControlNotifier : public StateNotifier<WatcherStatus> {
public:
    enum class EnableResult { enabled, notBundled, signedOut };

    explicit WatcherControlNotifier(ProviderContainer& container);
    ~WatcherControlNotifier() override;

    void refresh();
    bool isEnabled() const;

    // The switch turned on with the account's password. Fails with the HTTP
    // client's error when the server refuses (a wrong password): nothing is
    // then stored, written or started. The password is used for the one
    // request and dropped.
    QCoro::Task<EnableResult> enable(QString password);
    // The switch turned off.
    QCoro::Task<void> disable();

    // Session moments (wired by installWatcherSessionHooks).
    QCoro::Task<void> onPasswordSignIn(QString userId, QString email, QString password);
    // Ends the watcher's session with the client's credentials, which must
    // still work: runs before the client's own sign-out request.
    QCoro::Task<void> endWatcherSession(QString userId);

    // An update's hand-off: the watcher ends before the updater starts, and
    // runs again (when switched on) if the updater could not be started.
    void stopForUpdate();
    void restartAfterFailedUpdate();

    // The watcher program; beside our executable unless a test names another.
    QString executablePath() const;
    void setExecutablePath(QString path) { m_exePathOverride = std::move(path); }

private:
    // Signs the watcher in and writes its file; throws the request's error.
    QCoro::Task<void> signInWatcher(QString userId, QString email, QString password);
    bool bundled() const;
    void startIfNotRunning();

    ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QString m_exePathOverride;
};

extern const Provider<WatcherControlNotifier> watcherControlProvider;

// Gives the session its watcher hooks: a password sign-in signs the watcher
// in too while the switch is on; sign-out ends the watcher's session before
// the client's own and then deletes the hand-off file.
void installWatcherSessionHooks(ProviderContainer& container);

// Ends every running watcher before an update replaces the installation.
void stopWatcherProcessForUpdate();
