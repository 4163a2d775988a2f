#include "root/app_root.h"

#include "core/base/async.h"
#include "core/base/startup_trace.h"
#include "core/chat/chat_search.h"
#include "core/chat/chat_wallpaper.h"
#include "core/chat/outbox_service.h"
#include "core/emoji/emoji_all_packs.h"
#include "core/location/kitten_daily_walk.h"
#include "core/location/kitten_in_chat_alert.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/media/media_cache.h"
#include "core/media/media_prefetch.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/net/network_link.h"
#include "core/net/socket_service.h"
#include "core/people/presence_heartbeat.h"
#include "core/pet_health/kelvix_lists.h"
#include "core/pet_health/kelvix_prefs.h"
#include "core/pet_health/kitten_vitals.h"
#include "core/prefs/screen_security_prefs.h"
#include "core/prefs/window_prefs.h"
#include "core/session/offline.h"
#include "core/session/session.h"
#include "core/shell/app_identity.h"
#include "core/shell/app_language.h"
#include "core/shell/app_lifecycle.h"
#include "core/shell/app_navigator.h"
#include "core/shell/desktop_window.h"
#include "core/shell/localizations.h"
#include "core/shell/offline_banner.h"
#include "core/shell/page_registry.h"
#include "core/shell/session_position.h"
#include "core/shell/shell_texts.h"
#include "core/shell/toasts.h"
#include "core/updates/app_update_notifier.h"
#include "core/updates/watcher_control.h"
#include "core/weather/home_weather.h"
#include "e2e/e2e_service.h"
#include "platform/window_manager.h"
#include "root/startup_preload.h"
#include "services/diagnostics/device_issue_log.h"
#include "services/diagnostics/device_issue_log_notifier.h"
#include "services/diagnostics/offline_debug_log.h"
#include "services/journal/journal_notifier.h"
#include "services/journal/journal_reminders.h"
#include "services/location/live_location_service.h"
#include "services/notifications/notification_service.h"
#include "services/session/biometric_login.h"
#include "services/upload/media_service.h"
#include "widgets/session/biometric_enrollment_listener.h"
#include "widgets/settings/screen_security_badges.h"
#include "widgets/updates/app_update_home_card.h"
#include "widgets/weather/home_weather_chip.h"
#include "widgets/weather/nivora_peek_badge.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QTimer>

Q_LOGGING_CATEGORY(lcRoot, "quillo.root")

namespace {
AppRoot* g_instance = nullptr;

QCoro::Task<void> offerBiometricIfUseful(BiometricLoginService* service,
                                         BiometricEnrollmentNotifier* offers, QString email,
                                         QString password) {
    auto supportedTask = service->isDeviceSupported();
    const bool supported = co_await supportedTask;
    if (!supported) co_return;
    auto enabledTask = service->isEnabled();
    const bool enabled = co_await enabledTask;
    if (enabled) co_return;
    offers->offer(email, password);
}

QCoro::Task<void> reconnectAfterResume(QPointer<AppRoot> root) {
    if (!root) co_return;
    ProviderContainer& c = root->container();
    SessionNotifier& session = c.read(sessionProvider);
    session.noteForegroundResumed();
    Clock& clock = c.read(clockProvider).clock();
    int tried = 0;
    for (int wait : {0, 300, 1000, 2000}) {
        if (wait > 0) {
            auto waiting = sleepFor(clock, wait);
            co_await waiting;
        }
        if (!root || !c.read(appInForegroundProvider).state()) co_return;
        // Signed out or already online, a try changes nothing anyone sees:
        // the log is where a stray try shows.
        qCDebug(lcRoot).noquote() << QStringLiteral("resume try %1 of 4").arg(++tried);
        auto attempt = session.ensureRealtimeOnline();
        co_await attempt;
        if (!root || !session.state().isLoggedIn) co_return;
        if (!session.state().offline && c.read(socketProvider).isConnected()) co_return;
    }
}
}  // namespace

AppLifecycle lifecycleFor(Qt::ApplicationState state, bool windowMinimized) {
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

namespace {
AppLifecycleState lifecycleStateOf(AppLifecycle state) {
    switch (state) {
        case AppLifecycle::resumed:
            return AppLifecycleState::resumed;
        case AppLifecycle::inactive:
            return AppLifecycleState::inactive;
        case AppLifecycle::hidden:
            return AppLifecycleState::hidden;
        case AppLifecycle::paused:
            return AppLifecycleState::paused;
    }
    return AppLifecycleState::inactive;
}
}  // namespace

AppRoot::AppRoot(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    m_container.read(apiProvider).setFailureSink(&DeviceIssueLog::recordApiError);
    // The bank's uploads go through the media service (the bank itself
    // loads only when a view first reads it).
    if (!m_container.exists(mediaBankUploaderProvider))
        m_container.overrideWith(mediaBankUploaderProvider,
                                 std::unique_ptr<MediaBankUploader>(new MediaServiceBankUploader));
    // Identity and language are read before the first frame: the window title
    // and every text are right from the start, without a flash of defaults.
    preloadAppIdentityIndex(loadSavedIdentityIndex());
    setPreloadedAppLanguage(loadSavedAppLanguage());
    m_container.read(appLocalizationsProvider).onSwitch(this, [this] { emit localeChanged(); });
    auto& identity = m_container.read(appIdentityProvider);
    identity.listen(this,
                    [this](const AppIdentityOption&, const AppIdentityOption&) { refreshTitle(); });
    refreshTitle();
    // The listener wraps everything the root shows, the splash included.
    m_enrollment = new BiometricEnrollmentListenerModel(
        m_container.read(biometricEnrollmentProvider),
        m_container.read(biometricLoginServiceProvider), m_container.read(appLocalizationsProvider),
        toast(), this);
    // The badges can be on the first frame: the protection switch is read
    // before it too, so they never start from the default.
    screenSecurityEnabledPreference().setPreloaded(loadSavedScreenSecurityEnabled());
    m_screenSecurity = new ScreenSecurityBadgesModel(m_container, this);
    m_locationPeek = new NivoraLocationPeekBadgeModel(m_container, this);
    m_weatherChip = new HomeWeatherChipModel(m_container, this);
    m_updateCard = new AppUpdateHomeCardModel(m_container, this);
}

AppRoot::~AppRoot() {
    if (g_instance == this) g_instance = nullptr;
    // The caches outlive the app in the process; another app started in it
    // opens them afresh in its own folder.
    MediaCache::shutDownShared();
}

void AppRoot::setInstance(AppRoot* root) {
    g_instance = root;
}
AppRoot* AppRoot::instance() {
    return g_instance;
}

AppRoot* AppRoot::create(QQmlEngine*, QJSEngine*) {
    Q_ASSERT(g_instance);
    QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    return g_instance;
}

void AppRoot::startServices() {
    // The diagnostic logs run for the whole process, signed in or not.
    m_container.read(deviceIssueLogBootstrapProvider);
    m_container.read(offlineDebugLogBootstrapProvider);
    m_container.read(airplaneModeProvider);
    // Until the first frame the link is unknown, which pauses nothing: the
    // session starts as it would with a link.
    m_container.read(networkLinkProvider).holdCheck();
    m_container.read(networkReachabilityBootstrapProvider);
    m_container.read(offlineRetryProvider);
    m_container.read(presenceHeartbeatProvider);
    auto& session = m_container.read(sessionProvider);
    // Background media prefetch follows the saved switch from here on.
    MediaPrefetch::instance();

    // Biometric sign-in is offered after a password sign-in, when the device
    // can do it and it is not on yet.
    auto& biometric = m_container.read(biometricLoginServiceProvider);
    auto& offers = m_container.read(biometricEnrollmentProvider);
    session.hooks().offerBiometricEnrollment = [&biometric, &offers](const QString& email,
                                                                     const QString& password) {
        fireAndForget(offerBiometricIfUseful(&biometric, &offers, email, password),
                      QStringLiteral("biometric offer"));
    };
    session.hooks().disableBiometric = [&biometric]() { return biometric.disable(); };
    // The background watcher signs in with its own session and signs out first.
    installWatcherSessionHooks(m_container);
    session.hooks().unregisterNotificationToken = [this]() {
        return m_container.read(notificationServiceProvider).unregisterToken();
    };
    // This device's end-to-end key bundle goes up once signed in and online.
    session.hooks().uploadE2eKeys = [this]() {
        return m_container.read(e2eServiceProvider).uploadDeviceKeys();
    };
    // Queued messages go out as soon as the session is online and at every
    // socket connect, whether or not their conversation is open.
    m_container.read(outboxServiceProvider);
    // The cats load with the session and follow it; zone alerts reach the
    // open chat from the first frame.
    m_container.read(kittenTrackingProvider);
    m_container.read(kittenDailyWalkProvider);
    m_container.read(kittenInChatAlertBootstrapProvider);
    // The pet-health gate follows the tracking access and the session; the
    // collar vitals keep the tracker pets fresh while signed in.
    m_container.read(kelvixShowHealthProvider);
    m_container.read(kittenVitalsHistoryProvider);
    session.hooks().flushOutbox = [this]() {
        return m_container.read(outboxServiceProvider).flush();
    };
    // Made now, so that it hears the lifecycle and the sign-out from the start.
    m_container.read(liveLocationServiceProvider);

    // The offline banner follows the socket and the session. The socket's
    // flag counts only once the socket has reported a change: before that
    // (a cold start, a sign-in) the session's offline flag decides, so the
    // 2 s wait starts from a real disconnect.
    auto& banner = m_container.read(showOfflineBannerProvider);
    auto& socketFlag = m_container.read(socketConnectedProvider);
    // The old session's socket reports its drop after the sign-out has been
    // seen, so what a signed-out socket says does not count either.
    socketFlag.listen(this, [&banner, &session](bool, bool connected) {
        if (session.state().isLoggedIn)
            banner.setSocketConnected(connected);
        else
            banner.setSocketConnected(std::nullopt);
    });
    banner.setSessionOffline(session.state().offline);
    followSessionWithNotifications(session.state());
    followSessionWithJournal(SessionState{}, session.state());
    followSessionWithWeather(session.state());
    followSessionWithPetHealth(session.state());
    // The signed-in home is the end of start-up for the slow-frame entries.
    if (session.state().isLoggedIn) DeviceIssueLog::noteHomeShown();
    session.listen(this, [this, &banner](const SessionState& prev, const SessionState& next) {
        banner.setSessionOffline(next.offline);
        if (next.isLoggedIn) DeviceIssueLog::noteHomeShown();
        followSessionWithNotifications(next);
        followSessionWithJournal(prev, next);
        followSessionWithWeather(next);
        followSessionWithPetHealth(next);
        if (prev.isLoggedIn && !next.isLoggedIn) {
            // Signing out drops the socket on purpose: the next session's
            // socket has not said anything yet.
            banner.setSocketConnected(std::nullopt);
            // Signing out leaves no page of the old account open.
            m_container.read(appNavigatorProvider).goHome();
        }
        emit sessionChanged();
    });
    connect(&session, &SessionNotifier::sessionEndedChanged, this, &AppRoot::sessionChanged);

    // The lifecycle and quit handlers belong to the application, not to the
    // window set-up: they work whatever the preloads and the window do.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AppRoot::onApplicationState);
    connect(qGuiApp, &QGuiApplication::aboutToQuit, this, &AppRoot::prepareToQuit);
    emit sessionChanged();
}

void AppRoot::prepareToQuit() {
    if (m_container.exists(liveLocationServiceProvider))
        m_container.read(liveLocationServiceProvider).endAllNow();
    // A window closed through its frame has saved both already.
    if (m_container.read(desktopWindowProvider).closeHandled()) return;
    m_container.read(sessionPositionSaverProvider).invoke();
    if (m_windowManager) WindowPrefs::save(*m_windowManager);
}

void AppRoot::followSessionWithNotifications(const SessionState& state) {
    auto& notifications = m_container.read(notificationServiceProvider);
    const bool signedIn = state.isLoggedIn && state.me.has_value();
    if (signedIn && !notifications.bound()) {
        notifications.bindIncomingMessages();
        fireAndForget(notifications.ensureReady(), QStringLiteral("notifications ready"));
        fireAndForget(notifications.registerToken(), QStringLiteral("notifications token"));
    } else if (!signedIn && notifications.bound()) {
        notifications.unbindIncomingMessages();
    }
}

void AppRoot::followSessionWithWeather(const SessionState& state) {
    // The weather starts with the first sign-in and then keeps its schedule
    // for the rest of the run.
    if (state.isLoggedIn && state.me.has_value()) {
        m_container.read(homeWeatherProvider);
        m_weatherChip->follow();
        // The update state starts with the first sign-in too (its first
        // check runs right after) and the home card follows it.
        m_updateCard->follow();
    }
}

void AppRoot::followSessionWithPetHealth(const SessionState& state) {
    // The pet-health lists poll from the first sign-in on; they follow the
    // gate and the session themselves afterwards (and empty at sign-out).
    if (state.isLoggedIn) {
        m_container.read(kelvixWeightDiffsBootstrapProvider);
        m_container.read(kelvixKittensListBootstrapProvider);
    }
}

void AppRoot::followSessionWithJournal(const SessionState& prev, const SessionState& next) {
    const bool wasSignedIn = prev.isLoggedIn && prev.me.has_value();
    const bool signedIn = next.isLoggedIn && next.me.has_value();
    if (signedIn && (!wasSignedIn || prev.me->id != next.me->id)) {
        // The journal syncs and keeps its reminders from sign-in on, whether
        // or not a journal screen is open. A notifier of an earlier session
        // reads the store of this one.
        const bool existed = m_container.exists(journalProvider);
        auto& journal = m_container.read(journalProvider);
        if (existed) fireAndForget(journal.refresh(), QStringLiteral("journal refresh"));
    } else if (wasSignedIn && !signedIn && m_container.exists(journalTicketRemindersProvider)) {
        // Reminders of the account that left are not shown to the next one.
        fireAndForget(m_container.read(journalTicketRemindersProvider).cancelAll(),
                      QStringLiteral("journal reminders"));
    }
}

void AppRoot::onApplicationState(Qt::ApplicationState state) {
    setLifecycle(lifecycleFor(state, m_windowMinimized));
}

AppNavigator* AppRoot::navigator() const {
    // Made when the view first asks for it, since making it makes its root
    // page (the home, which registers the position saver). The issue log
    // names the route on top from then on.
    const bool first = !m_container.exists(appNavigatorProvider);
    AppNavigator& navigator = m_container.read(appNavigatorProvider);
    if (first) {
        connect(&navigator, &AppNavigator::stackChanged, &navigator, [&navigator] {
            const AppRoute& top = navigator.top();
            DeviceIssueLog::setCurrentRoute(top.routeName.isEmpty() ? top.page.kind
                                                                    : top.routeName);
        });
    }
    return &navigator;
}

ShowOfflineBannerNotifier* AppRoot::offlineBanner() const {
    return &m_container.read(showOfflineBannerProvider);
}

QObject* AppRoot::createPageModel(const QString& kind, QObject* owner, const QVariantMap& args) {
    return PageRegistry::createModel(m_container, AppPage{kind, args}, owner);
}

AppToast* AppRoot::toast() const {
    return &m_container.read(appToastProvider);
}

ChatWallpaperPickerRequests* AppRoot::wallpaperPicker() const {
    return &m_container.read(chatWallpaperPickerRequestsProvider);
}

void AppRoot::showChatWallpaperPicker(const QString& conversationId) {
    ::showChatWallpaperPicker(m_container, conversationId);
}

ShellTexts* AppRoot::texts() const {
    return &m_container.read(shellTextsProvider);
}

bool AppRoot::initialized() const {
    return m_container.exists(sessionProvider) &&
           m_container.read(sessionProvider).state().initialized;
}
bool AppRoot::loggedIn() const {
    return m_container.exists(sessionProvider) &&
           m_container.read(sessionProvider).state().isLoggedIn;
}
bool AppRoot::offline() const {
    return m_container.exists(sessionProvider) && m_container.read(sessionProvider).state().offline;
}
bool AppRoot::sessionEnded() const {
    return m_container.exists(sessionProvider) && m_container.read(sessionProvider).sessionEnded();
}
QString AppRoot::userName() const {
    if (!m_container.exists(sessionProvider)) return {};
    const auto& me = m_container.read(sessionProvider).state().me;
    return me ? me->displayName : QString();
}

QString AppRoot::locale() const {
    return m_container.read(appLocalizationsProvider).texts().localeName();
}

void AppRoot::refreshTitle() {
    const AppIdentityOption& identity = m_container.read(appIdentityProvider).state();
    if (identity.label == m_title && identity.iconAsset == m_identityIcon) return;
    m_title = identity.label;
    m_identityIcon = identity.iconAsset;
    if (m_windowManager) m_windowManager->setTitle(m_title);
    emit titleChanged();
}

void AppRoot::setLanguage(const QString& language) {
    AppLanguage choice = AppLanguage::system;
    if (language == QLatin1String("en")) choice = AppLanguage::en;
    if (language == QLatin1String("hu")) choice = AppLanguage::hu;
    m_container.read(appLanguageProvider).setLanguage(choice);
}

void AppRoot::signOut() {
    fireAndForget(m_container.read(sessionProvider).logout(), QStringLiteral("signOut"));
}

void AppRoot::signInAgain() {
    m_container.read(sessionProvider).signInAgain();
}

void AppRoot::startAfterFirstFrame() {
    m_container.read(networkLinkProvider).releaseCheck();
    bootstrapPrefs();
}

void AppRoot::bootstrapPrefs() {
    // The emoji packs load once, after the first frame, without being waited
    // for; a failure stays in the packs provider and goes to the error capture.
    m_container.read(emojiAllPacksProvider);
    fireAndForget(bootstrap(), QStringLiteral("preferences preload"));
}

QCoro::Task<void> AppRoot::bootstrap() {
    QPointer<AppRoot> self(this);
    auto preloading = runStartupPreloads(&m_container);
    co_await preloading;
    markStartupPhase("preloads_done");
    if (!self) co_return;
    refreshTitle();
}

bool AppRoot::windowMaximized() const {
    return m_windowManager && m_windowManager->isMaximized();
}

void AppRoot::minimizeWindow() {
    if (m_windowManager) m_windowManager->minimize();
}

void AppRoot::toggleMaximized() {
    if (!m_windowManager) return;
    if (m_windowManager->isMaximized())
        m_windowManager->restore();
    else
        m_windowManager->maximize();
}

void AppRoot::closeWindow() {
    // Closing ends the engine and deletes the view: not from inside the
    // button's own click handler.
    QTimer::singleShot(0, this, [this] {
        if (m_windowManager) m_windowManager->close();
    });
}

void AppRoot::startWindowMove() {
    if (m_windowManager) m_windowManager->startMove();
}

void AppRoot::startWindowResize(int edges) {
    if (m_windowManager) m_windowManager->startResize(Qt::Edges(edges));
}

DesktopWindow* AppRoot::desktopWindow() const {
    return &m_container.read(desktopWindowProvider);
}

void AppRoot::attachWindow(std::unique_ptr<WindowManager> window) {
    if (!window) return;
    m_container.read(desktopWindowProvider).attach(nullptr);
    m_windowManager = std::move(window);
    WindowManager& w = *m_windowManager;
    const auto saved = WindowPrefs::load();
    // A failure here leaves the window as the host made it.
    try {
        // The desktop chrome draws the title bar, from the first frame on.
        w.setTitleBarHidden(true);
        w.setTitle(m_title);
        w.setMinimumSize(WindowPrefs::kMinimumSize);
        // The host shows the window in its normal state: maximising waits
        // until it is shown.
        if (saved && saved->maximized) {
            w.setSize(saved->size);
            QTimer::singleShot(0, this, [this, saved] {
                if (m_windowManager) WindowPrefs::applySavedOrDefault(*m_windowManager, saved);
            });
        } else {
            WindowPrefs::applySavedOrDefault(w, saved);
        }
    } catch (const std::exception& e) {
        reportUncaughtError(QStringLiteral("window set-up"), QString::fromUtf8(e.what()));
    }

    // From here on each frame runs the window's events (bounds saves, focus).
    m_container.read(desktopWindowProvider).attach(&w);
    connect(&w, &WindowManager::boundsChanged, this, [this] { emit windowMaximizedChanged(); });
    m_container.read(windowFocusedProvider).set(w.isActive());
    connect(&w, &WindowManager::minimizedChanged, this, [this](bool minimized) {
        m_windowMinimized = minimized;
        setLifecycle(lifecycleFor(QGuiApplication::applicationState(), minimized));
    });
    w.showAndFocus();
}

void AppRoot::setLifecycle(AppLifecycle state) {
    // The window's minimise and the application's state both report; act
    // once per change.
    if (m_lifecycle == state) return;
    m_lifecycle = state;
    m_container.read(notificationServiceProvider).updateLifecycle(state == AppLifecycle::resumed);
    ChatVisibility::appPausedOrHidden =
        state == AppLifecycle::paused || state == AppLifecycle::hidden;
    m_container.read(appLifecycleProvider).set(lifecycleStateOf(state));
    if (state != AppLifecycle::resumed) {
        // Leaving the foreground saves where the user was (the home's saver).
        m_container.read(sessionPositionSaverProvider).invoke();
        return;
    }
    m_container.read(appInForegroundProvider).setForeground();
    auto& session = m_container.read(sessionProvider);
    fireAndForget(session.ensureRealtimeOnline(), QStringLiteral("ensureRealtimeOnline"));
    fireAndForget(reconnectAfterResume(QPointer<AppRoot>(this)),
                  QStringLiteral("reconnectAfterResume"));
    if (session.state().isLoggedIn && session.state().me.has_value())
        m_container.read(appUpdateProvider).onAppLifecycleResumed();
}
