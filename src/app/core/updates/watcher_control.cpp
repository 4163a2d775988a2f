/*
 * Switches the watcher on and off and carries it through sign-in, sign-out and updates. enable()
 * and onPasswordSignIn() share signInWatcher(), which logs in, replaces the stored session id and
 * writes the hand-off file; disable() and the sign-out hook end that session through
 * endWatcherSession(). The coroutines that use members after a wait copy m_alive first and test it
 * on resuming, because the notifier may be destroyed meanwhile. The published status changes only
 * in refresh(), so a method that alters the preference or the process calls it at the end.
 */
#include "core/updates/watcher_control.h"

#include "core/base/async.h"
#include "core/base/device_info.h"
#include "core/base/prefs.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "core/updates/watcher_handoff.h"
#include "models/record_parse_error.h"
#include "platform/watcher_process.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QTimer>

namespace {

// How the watcher introduces itself to the server: a device of its own in the
// user's list of sessions, next to the client it came with.
const QString kWatcherClientLabel = QStringLiteral("QuilloWatcher");
const QString kWatcherDeviceSuffix = QStringLiteral(" (notifications helper)");

void watcherDropSecret(QString& secret) {
    secret.fill(QChar(u'\0'));
    secret.clear();
}

// Wraps the plain clear() in a coroutine, because the session hook needs a task it can await.
QCoro::Task<void> clearWatcherHandoffTask() {
    WatcherHandoff::clear();
    co_return;
}

}  // namespace

const Provider<WatcherControlNotifier> watcherControlProvider{
    [](ProviderContainer& c) { return std::make_unique<WatcherControlNotifier>(c); }};

WatcherControlNotifier::WatcherControlNotifier(ProviderContainer& container)
    : m_container(container) {
    // The status shows at once; whether the program runs is looked up right after.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

// Coroutines still waiting hold their own share of this flag, so they can read it after the
// notifier is gone and stop before touching a member.
WatcherControlNotifier::~WatcherControlNotifier() {
    *m_alive = false;
}

QString WatcherControlNotifier::executablePath() const {
    return m_exePathOverride.isEmpty() ? watcher_process::bundledPath() : m_exePathOverride;
}

bool WatcherControlNotifier::bundled() const {
    const QString exe = executablePath();
    return !exe.isEmpty() && QFileInfo(exe).isFile();
}

bool WatcherControlNotifier::isEnabled() const {
    return Prefs::instance().boolean(kWatcherEnabledPrefKey, false);
}

void WatcherControlNotifier::refresh() {
    const WatcherStatus next{isEnabled(), !watcher_process::running(executablePath()).isEmpty()};
    // An unchanged status is not set again.
    if (!(next == state())) setState(next);
}

// The preference stays as it is, which is how restartAfterFailedUpdate() knows whether to start
// the program again.
void WatcherControlNotifier::stopForUpdate() {
    watcher_process::killAll(executablePath());
    refresh();
}

void WatcherControlNotifier::restartAfterFailedUpdate() {
    if (isEnabled() && bundled()) startIfNotRunning();
    refresh();
}

void WatcherControlNotifier::startIfNotRunning() {
    const QString exe = executablePath();
    // Keeps this method from starting a second watcher beside one that already runs from the same
    // path.
    if (!watcher_process::running(exe).isEmpty()) return;
    QString error;
    // A failed launch is only logged; the refresh() that callers do next shows whether the program
    // runs.
    if (!watcher_process::startDetached(exe, error))
        qCWarning(lcWatcher).noquote() << "watcher launch failed:" << error;
}

// The steps run in a fixed order: log in, check the answer, end the earlier session, store the new
// id, write the file. An exception from the login or the checks therefore leaves the earlier
// session, its id and its file as they were.
QCoro::Task<void> WatcherControlNotifier::signInWatcher(QString userId, QString email,
                                                        QString password) {
    auto alive = m_alive;
    ApiClient& api = m_container.read(apiProvider);
    AppSecureStorage& storage = m_container.read(appSecureStorageProvider);
    auto detecting = DeviceInfo::detect();
    const DeviceInfo device = co_await detecting;
    if (!*alive) co_return;
    QJsonObject body{{QStringLiteral("email"), email},
                     {QStringLiteral("password"), password},
                     {QStringLiteral("platform"), device.platform},
                     {QStringLiteral("deviceLabel"), device.deviceLabel + kWatcherDeviceSuffix},
                     {QStringLiteral("clientLabel"), kWatcherClientLabel}};
    watcherDropSecret(password);
    auto posting = api.post(QStringLiteral("/api/auth/login"), body);
    body = {};
    const ApiResponse response = co_await posting;
    if (!*alive) co_return;
    const JsonNode answer = response.json();
    const JsonNode* refreshNode = answer.find(u"refreshToken");
    const JsonNode* sessionNode = answer.find(u"sessionId");
    const JsonNode* userNode = answer.find(u"user");
    const JsonNode* idNode = userNode ? userNode->find(u"id") : nullptr;
    if (!refreshNode || !refreshNode->isString() || refreshNode->toString().isEmpty())
        throw RecordParseError("refreshToken", "missing or not a string");
    // The refresh token is about to be handed over under userId, so an answer for another account
    // must not get that far.
    if (!idNode || !idNode->isString() || idNode->toString() != userId)
        throw RecordParseError("user", "not the signed-in account");
    // The session id may be missing: the sign-in still succeeds, but there is then no id to end
    // the session by later.
    const QString sessionId =
        sessionNode && sessionNode->isString() ? sessionNode->toString() : QString();

    // A session an earlier switch-on left behind is ended: the watcher has
    // one device session at a time.
    const QString secretKey = accountScopedKey(userId, kWatcherSessionIdSecret);
    auto readingOld = storage.read(secretKey);
    const std::optional<QString> oldId = co_await readingOld;
    if (!*alive) co_return;
    // If the server answers with the id already stored, ending it would end the session just
    // opened.
    if (oldId && !oldId->isEmpty() && *oldId != sessionId) {
        // A failure here does not stop the sign-in; the earlier session then stays on the server
        // and its id is replaced below.
        try {
            auto ending = api.del(QStringLiteral("/api/auth/sessions/") + *oldId);
            co_await ending;
        } catch (const std::exception& e) {
            qCInfo(lcWatcher).noquote() << "earlier watcher session not ended:" << e.what();
        }
        if (!*alive) co_return;
    }
    if (!sessionId.isEmpty()) {
        auto storing = storage.write(secretKey, sessionId);
        co_await storing;
    } else {
        // Without a new id the old one must go too, or endWatcherSession() would later try to end
        // a session that is no longer the watcher's.
        auto removing = storage.remove(secretKey);
        co_await removing;
    }
    if (!*alive) co_return;
    // Comes last, so that the id needed to end the session is stored before the watcher can pick
    // up its token.
    WatcherHandoff::write(*storage.store(), {api.serverUrl(), refreshNode->toString(), userId});
}

// The two checks that need no server come first. An error from the sign-in is not caught here: it
// leaves through the co_await, before the preference, the log-in entry and the process are
// touched.
QCoro::Task<WatcherControlNotifier::EnableResult> WatcherControlNotifier::enable(QString password) {
    auto alive = m_alive;
    if (!bundled()) {
        watcherDropSecret(password);
        qCWarning(lcWatcher).noquote() << "watcher exe not bundled:" << executablePath();
        co_return EnableResult::notBundled;
    }
    const SessionState session = m_container.read(sessionProvider).state();
    if (!session.me) {
        watcherDropSecret(password);
        co_return EnableResult::signedOut;
    }
    const QString userId = session.me->id;
    auto signingIn = signInWatcher(userId, session.me->email, password);
    // signInWatcher() takes its parameters by value and has its own password string, so clearing
    // this one does not empty the one it sends.
    watcherDropSecret(password);
    co_await signingIn;
    if (!*alive) co_return EnableResult::enabled;
    Prefs::instance().setBool(kWatcherEnabledPrefKey, true);
    QString error;
    // A missing log-in entry is not fatal: the switch stays on and the watcher is still started
    // for now.
    if (!watcher_process::addAutostart(executablePath(), error))
        qCWarning(lcWatcher).noquote() << "watcher autostart add failed:" << error;
    // Started only after signInWatcher() has finished with the hand-off file, which the program
    // takes its token from.
    startIfNotRunning();
    refresh();
    const EnableResult done = EnableResult::enabled;
    co_return done;
}

QCoro::Task<void> WatcherControlNotifier::disable() {
    auto alive = m_alive;
    // Turned off before the first wait, so a password sign-in that arrives meanwhile finds the
    // switch off and does not sign the watcher in again.
    Prefs::instance().setBool(kWatcherEnabledPrefKey, false);
    QString error;
    if (!watcher_process::removeAutostart(error))
        qCWarning(lcWatcher).noquote() << "watcher autostart delete failed:" << error;
    watcher_process::killAll(executablePath());
    const SessionState session = m_container.read(sessionProvider).state();
    // With nobody signed in there is no account to look up a session for; the file and the status
    // are still dealt with below.
    if (session.me) {
        auto ending = endWatcherSession(session.me->id);
        co_await ending;
        if (!*alive) co_return;
    }
    WatcherHandoff::clear();
    refresh();
}

// Unlike enable(), this catches the sign-in's errors and logs them, so trouble with the watcher
// does not reach the client's own sign-in. It neither starts the program nor changes the
// preference.
QCoro::Task<void> WatcherControlNotifier::onPasswordSignIn(QString userId, QString email,
                                                           QString password) {
    if (!isEnabled() || !bundled()) {
        watcherDropSecret(password);
        co_return;
    }
    auto signingIn = signInWatcher(userId, email, password);
    watcherDropSecret(password);
    try {
        co_await signingIn;
    } catch (const std::exception& e) {
        qCWarning(lcWatcher).noquote() << "watcher sign-in failed:" << e.what();
    }
}

QCoro::Task<void> WatcherControlNotifier::endWatcherSession(QString userId) {
    auto alive = m_alive;
    if (userId.isEmpty()) co_return;
    AppSecureStorage& storage = m_container.read(appSecureStorageProvider);
    const QString secretKey = accountScopedKey(userId, kWatcherSessionIdSecret);
    auto reading = storage.read(secretKey);
    const std::optional<QString> sessionId = co_await reading;
    // No stored id means no session to end, for example when the watcher was never switched on for
    // this account.
    if (!*alive || !sessionId || sessionId->isEmpty()) co_return;
    try {
        auto ending =
            m_container.read(apiProvider).del(QStringLiteral("/api/auth/sessions/") + *sessionId);
        co_await ending;
    } catch (const std::exception& e) {
        // Already gone (signed out elsewhere) or out of reach: the file goes
        // all the same, so the watcher holds nothing that still works here.
        qCInfo(lcWatcher).noquote() << "watcher session not ended:" << e.what();
    }
    if (!*alive) co_return;
    // The id goes even when the request failed, so a later sign-in or sign-out does not try this
    // session again.
    auto removing = storage.remove(secretKey);
    co_await removing;
}

// The hooks keep a plain pointer to the notifier, so it must live for as long as the session can
// call them.
void installWatcherSessionHooks(ProviderContainer& container) {
    SessionHooks& hooks = container.read(sessionProvider).hooks();
    WatcherControlNotifier* watcher = &container.read(watcherControlProvider);
    hooks.watcherPasswordSignIn = [watcher](const QString& userId, const QString& email,
                                            const QString& password) {
        // Not awaited: the client's sign-in goes on while the watcher signs in.
        fireAndForget(watcher->onPasswordSignIn(userId, email, password),
                      QStringLiteral("watcher sign-in"));
    };
    hooks.endWatcherSession = [watcher](const QString& userId) {
        // The task is handed back so that the sign-out can wait for it while the client's
        // credentials still work.
        return watcher->endWatcherSession(userId);
    };
    hooks.watcherHandoffClear = &clearWatcherHandoffTask;
}

// Needs no container, so it uses the bundled path, ignores setExecutablePath() and leaves the
// published status alone.
void stopWatcherProcessForUpdate() {
    watcher_process::killAll(watcher_process::bundledPath());
}
