/*
 * Connects the provider container to QML and to the main window. Changes in language, identity and
 * session arrive through listeners, which refresh cached values or emit the signals QML bindings
 * depend on. Window and application state changes are reduced to one lifecycle value, and a resume
 * starts attempts to bring the realtime connection back. The instance must be registered before
 * QML asks for it, and session properties give false or empty values until the session provider
 * exists.
 */
#include "core/app_root.h"

#include "core/app_identity.h"
#include "core/app_language.h"
#include "core/async.h"
#include "core/offline.h"
#include "core/session.h"
#include "core/socket_service.h"
#include "core/toasts.h"
#include "core/window_prefs.h"
#include "platform/window_manager.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QWindow>

Q_LOGGING_CATEGORY(lcRoot, "quillo.root")

namespace {
// Not an owner: whoever creates the root also destroys it, and the destructor clears this pointer.
AppRoot* g_instance = nullptr;

// Makes up to four attempts, with waits of 0, 300, 1000 and 2000 before them, then gives up until
// the next resume. The QPointer is taken by value because the coroutine can outlive the root, so
// it is checked again after each co_await before the container or session is touched.
QCoro::Task<void> reconnectAfterResume(QPointer<AppRoot> root) {
    if (!root) co_return;
    ProviderContainer& c = root->container();
    SessionNotifier& session = c.read(sessionProvider);
    session.noteForegroundResumed();
    Clock& clock = c.read(clockProvider).clock();
    for (int wait : {0, 300, 1000, 2000}) {
        if (wait > 0) {
            auto waiting = sleepFor(clock, wait);
            co_await waiting;
        }
        // The app may have left the foreground during the wait; further attempts are then
        // pointless.
        if (!root || !c.read(appInForegroundProvider).state()) co_return;
        auto attempt = session.ensureRealtimeOnline();
        co_await attempt;
        if (!root || !session.state().isLoggedIn) co_return;
        // Success needs both a session that isn't offline and a connected socket; with only one of
        // them the loop goes on.
        if (!session.state().offline && c.read(socketProvider).isConnected()) co_return;
    }
}
}  // namespace

AppLifecycle lifecycleFor(Qt::ApplicationState state, bool windowMinimized) {
    // Tested first because it overrides the application state: an active application with a
    // minimised window is still hidden.
    if (windowMinimized) return AppLifecycle::hidden;
    switch (state) {
        case Qt::ApplicationActive:
            return AppLifecycle::resumed;
        case Qt::ApplicationInactive:
            return AppLifecycle::inactive;
        case Qt::ApplicationHidden:
            return AppLifecycle::hidden;
        case Qt::ApplicationSuspended:
            return AppLifecycle::paused;
    }
    return AppLifecycle::inactive;
}

AppRoot::AppRoot(ProviderContainer& container, QObject* parent)
    : QObject(parent), container_(container), toast_(new AppToast(this)) {
    // Identity and language are read before the first frame: the window title
    // and every text are right from the start, without a flash of defaults.
    preloadAppIdentityIndex(loadSavedIdentityIndex());
    setPreloadedAppLanguage(loadSavedAppLanguage());
    auto& language = container_.read(appLanguageProvider);
    language.listen(this, [this](AppLanguage, AppLanguage) { refreshLocale(); });
    auto& identity = container_.read(appIdentityProvider);
    identity.listen(this,
                    [this](const AppIdentityOption&, const AppIdentityOption&) { refreshTitle(); });
    // The listeners cover later changes; these calls take in the current values. A signal is
    // emitted only where the value differs from the member's initial one, such as "en" for the
    // locale.
    refreshLocale();
    refreshTitle();
}

AppRoot::~AppRoot() {
    // Destroying another AppRoot must not unregister the one QML uses.
    if (g_instance == this) g_instance = nullptr;
}

void AppRoot::setInstance(AppRoot* root) {
    g_instance = root;
}
AppRoot* AppRoot::instance() {
    return g_instance;
}

AppRoot* AppRoot::create(QQmlEngine*, QJSEngine*) {
    Q_ASSERT(g_instance);
    // Without this the QML engine would take ownership of the singleton returned here and delete
    // an object that belongs to C++.
    QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    return g_instance;
}

void AppRoot::startServices() {
    // The results of these four reads are dropped; they are made for their effect of bringing the
    // services up.
    container_.read(airplaneModeProvider);
    container_.read(networkLinkProvider);
    container_.read(networkReachabilityBootstrapProvider);
    container_.read(offlineRetryProvider);
    auto& session = container_.read(sessionProvider);
    session.listen(this,
                   [this](const SessionState&, const SessionState&) { emit sessionChanged(); });
    // Bindings evaluated before the session provider existed got the fallback values, so they are
    // told to read again.
    emit sessionChanged();
}

bool AppRoot::initialized() const {
    // Checking exists() first keeps a mere property read from creating the session ahead of
    // startServices().
    return container_.exists(sessionProvider) &&
           container_.read(sessionProvider).state().initialized;
}
bool AppRoot::loggedIn() const {
    return container_.exists(sessionProvider) &&
           container_.read(sessionProvider).state().isLoggedIn;
}
bool AppRoot::offline() const {
    return container_.exists(sessionProvider) && container_.read(sessionProvider).state().offline;
}
QString AppRoot::userName() const {
    if (!container_.exists(sessionProvider)) return {};
    const auto& me = container_.read(sessionProvider).state().me;
    return me ? me->displayName : QString();
}

void AppRoot::refreshLocale() {
    const QString next = container_.read(appLanguageProvider).effectiveLocale();
    if (next == locale_) return;
    locale_ = next;
    emit localeChanged();
}

void AppRoot::refreshTitle() {
    const QString next = container_.read(appIdentityProvider).state().label;
    if (next == title_) return;
    title_ = next;
    // The window is null until setupWindow(), which applies the stored title itself.
    if (window_) window_->setTitle(title_);
    emit titleChanged();
}

void AppRoot::setLanguage(const QString& language) {
    // Any string other than "en" or "hu" ends up as system. The locale isn't set here; it follows
    // through the listener from the constructor.
    AppLanguage choice = AppLanguage::system;
    if (language == QLatin1String("en")) choice = AppLanguage::en;
    if (language == QLatin1String("hu")) choice = AppLanguage::hu;
    container_.read(appLanguageProvider).setLanguage(choice);
}

void AppRoot::signOut() {
    fireAndForget(container_.read(sessionProvider).logout(), QStringLiteral("signOut"));
}

void AppRoot::bootstrapPrefsAndWindow(QWindow* window) {
    try {
        setPreloadedLastVisibleChatCount(loadSavedLastVisibleChatCount());
    } catch (const std::exception& e) {
        reportUncaughtError(QStringLiteral("preferences preload"), QString::fromUtf8(e.what()));
        return;
    }
    setupWindow(window);
}

void AppRoot::setupWindow(QWindow* window) {
    if (!window) return;
    window_ = window;
    window->setTitle(title_);
    window->setMinimumSize(
        QSize(int(WindowPrefs::kMinimumSize.width()), int(WindowPrefs::kMinimumSize.height())));
    windowManager_ = std::make_unique<QtWindowManager>(window);
    // Geometry is restored before windowPrefs_ exists and before the signals are connected, so
    // restoring it doesn't schedule a save.
    WindowPrefs::applySavedOrDefault(*windowManager_, WindowPrefs::load());
    windowPrefs_ = std::make_unique<WindowPrefs>(*windowManager_);
    // Moving or resizing fires these signals in bursts, hence the debounced save.
    auto saveSoon = [this] {
        if (windowPrefs_) windowPrefs_->saveDebounced();
    };
    connect(window, &QWindow::widthChanged, this, saveSoon);
    connect(window, &QWindow::heightChanged, this, saveSoon);
    connect(window, &QWindow::xChanged, this, saveSoon);
    connect(window, &QWindow::yChanged, this, saveSoon);
    connect(window, &QWindow::windowStateChanged, this, saveSoon);
    // Minimising is seen here and focus changes in the next handler. Each combines its new value
    // with the current value of the other, so both reach the same verdict.
    connect(window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility v) {
        setLifecycle(lifecycleFor(QGuiApplication::applicationState(), v == QWindow::Minimized));
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                const bool minimized = window_ && window_->visibility() == QWindow::Minimized;
                setLifecycle(lifecycleFor(state, minimized));
            });
    connect(qGuiApp, &QGuiApplication::aboutToQuit, this, [this] {
        // Saves directly, since a debounced save might not get to run once the event loop ends.
        if (windowManager_) WindowPrefs::save(*windowManager_);
    });
    // Shown last, so the window appears with its restored geometry and its first visibility change
    // already reaches setLifecycle().
    window->show();
    window->requestActivate();
}

void AppRoot::setLifecycle(AppLifecycle state) {
    if (state != AppLifecycle::resumed) return;
    // Must come before the coroutine starts, because reconnectAfterResume() stops as soon as it
    // finds the app not in the foreground.
    container_.read(appInForegroundProvider).setForeground();
    auto& session = container_.read(sessionProvider);
    fireAndForget(session.ensureRealtimeOnline(), QStringLiteral("ensureRealtimeOnline"));
    fireAndForget(reconnectAfterResume(QPointer<AppRoot>(this)),
                  QStringLiteral("reconnectAfterResume"));
}
