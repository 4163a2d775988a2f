#include "root/app_root.h"

#include "core/base/async.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/net/socket_service.h"
#include "core/prefs/screen_security_prefs.h"
#include "core/prefs/window_prefs.h"
#include "core/session/offline.h"
#include "core/session/session.h"
#include "core/shell/app_identity.h"
#include "core/shell/app_language.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/offline_banner.h"
#include "core/shell/page_registry.h"
#include "core/shell/session_position.h"
#include "core/shell/shell_texts.h"
#include "core/shell/toasts.h"
#include "platform/window_manager.h"
#include "root/startup_preload.h"
#include "services/diagnostics/device_issue_log.h"
#include "services/diagnostics/device_issue_log_notifier.h"
#include "services/diagnostics/offline_debug_log.h"
#include "services/session/biometric_login.h"
#include "widgets/session/biometric_enrollment_listener.h"
#include "widgets/settings/screen_security_badges.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QWindow>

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
    for (int wait : {0, 300, 1000, 2000}) {
        if (wait > 0) {
            auto waiting = sleepFor(clock, wait);
            co_await waiting;
        }
        if (!root || !c.read(appInForegroundProvider).state()) co_return;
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

AppRoot::AppRoot(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    m_container.read(apiProvider).setFailureSink(&DeviceIssueLog::recordApiError);
    // Identity and language are read before the first frame: the window title
    // and every text are right from the start, without a flash of defaults.
    preloadAppIdentityIndex(loadSavedIdentityIndex());
    setPreloadedAppLanguage(loadSavedAppLanguage());
    m_container.read(appLocalizationsProvider).onSwitch(this, [this] { emit localeChanged(); });
    auto& identity = m_container.read(appIdentityProvider);
    identity.listen(this,
                    [this](const AppIdentityOption&, const AppIdentityOption&) { refreshTitle(); });
    refreshTitle();
    // The badges can be on the first frame: the protection switch is read
    // before it too, so they never start from the default.
    screenSecurityEnabledPreference().setPreloaded(loadSavedScreenSecurityEnabled());
    m_screenSecurity = new ScreenSecurityBadgesModel(m_container, this);
}

AppRoot::~AppRoot() {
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
    QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    return g_instance;
}

void AppRoot::startServices() {
    // The diagnostic logs run for the whole process, signed in or not.
    m_container.read(deviceIssueLogBootstrapProvider);
    m_container.read(offlineDebugLogBootstrapProvider);
    auto& navigator = m_container.read(appNavigatorProvider);
    auto trackRoute = [&navigator] {
        const AppRoute& top = navigator.top();
        DeviceIssueLog::setCurrentRoute(top.routeName.isEmpty() ? top.page.kind : top.routeName);
    };
    connect(&navigator, &AppNavigator::stackChanged, this, trackRoute);
    m_container.read(airplaneModeProvider);
    m_container.read(networkLinkProvider);
    m_container.read(networkReachabilityBootstrapProvider);
    m_container.read(offlineRetryProvider);
    auto& session = m_container.read(sessionProvider);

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
    m_enrollment = new BiometricEnrollmentListenerModel(
        offers, biometric, m_container.read(appLocalizationsProvider), toast(), this);

    // The offline banner follows the socket and the session.
    auto& banner = m_container.read(showOfflineBannerProvider);
    auto& socketFlag = m_container.read(socketConnectedProvider);
    banner.setSocketConnected(socketFlag.state());
    socketFlag.listen(this,
                      [&banner](bool, bool connected) { banner.setSocketConnected(connected); });
    banner.setSessionOffline(session.state().offline);
    session.listen(this, [this, &banner](const SessionState& prev, const SessionState& next) {
        banner.setSessionOffline(next.offline);
        // Signing out leaves no page of the old account open.
        if (prev.isLoggedIn && !next.isLoggedIn) m_container.read(appNavigatorProvider).goHome();
        emit sessionChanged();
    });
    emit sessionChanged();
}

AppNavigator* AppRoot::navigator() const {
    return &m_container.read(appNavigatorProvider);
}

ShowOfflineBannerNotifier* AppRoot::offlineBanner() const {
    return &m_container.read(showOfflineBannerProvider);
}

QObject* AppRoot::createPageModel(const QString& kind, QObject* owner) {
    return PageRegistry::createModel(m_container, AppPage{kind, {}}, owner);
}

AppToast* AppRoot::toast() const {
    return &m_container.read(appToastProvider);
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
QString AppRoot::userName() const {
    if (!m_container.exists(sessionProvider)) return {};
    const auto& me = m_container.read(sessionProvider).state().me;
    return me ? me->displayName : QString();
}

QString AppRoot::locale() const {
    return m_container.read(appLocalizationsProvider).texts().localeName();
}

void AppRoot::refreshTitle() {
    const QString next = m_container.read(appIdentityProvider).state().label;
    if (next == m_title) return;
    m_title = next;
    if (m_window) m_window->setTitle(m_title);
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

void AppRoot::bootstrapPrefsAndWindow(QWindow* window) {
    fireAndForget(bootstrap(QPointer<QWindow>(window)), QStringLiteral("preferences preload"));
}

QCoro::Task<void> AppRoot::bootstrap(QPointer<QWindow> window) {
    QPointer<AppRoot> self(this);
    auto preloading = runStartupPreloads(&m_container);
    co_await preloading;
    if (!self) co_return;
    refreshTitle();
    // A failure here leaves the window as the host made it.
    try {
        setupWindow(window);
    } catch (const std::exception& e) {
        reportUncaughtError(QStringLiteral("window set-up"), QString::fromUtf8(e.what()));
    }
}

void AppRoot::minimizeWindow() {
    if (m_window) m_window->showMinimized();
}

void AppRoot::toggleMaximized() {
    if (!m_window) return;
    if (m_window->windowStates() & Qt::WindowMaximized)
        m_window->showNormal();
    else
        m_window->showMaximized();
}

void AppRoot::closeWindow() {
    if (m_window) m_window->close();
}

void AppRoot::startWindowMove() {
    if (m_window) m_window->startSystemMove();
}

void AppRoot::startWindowResize(int edges) {
    if (m_window) m_window->startSystemResize(Qt::Edges(edges));
}

void AppRoot::setupWindow(QWindow* window) {
    if (!window) return;
    m_window = window;
    // The desktop chrome draws the title bar.
    window->setFlag(Qt::FramelessWindowHint, true);
    window->setTitle(m_title);
    window->setMinimumSize(
        QSize(int(WindowPrefs::kMinimumSize.width()), int(WindowPrefs::kMinimumSize.height())));
    m_windowManager = std::make_unique<QtWindowManager>(window);
    WindowPrefs::applySavedOrDefault(*m_windowManager, WindowPrefs::load());
    m_windowPrefs = std::make_unique<WindowPrefs>(*m_windowManager);
    auto saveSoon = [this] {
        if (m_windowPrefs) m_windowPrefs->saveDebounced();
    };
    connect(window, &QWindow::widthChanged, this, saveSoon);
    connect(window, &QWindow::heightChanged, this, saveSoon);
    connect(window, &QWindow::xChanged, this, saveSoon);
    connect(window, &QWindow::yChanged, this, saveSoon);
    connect(window, &QWindow::windowStateChanged, this, saveSoon);
    m_container.read(windowFocusedProvider).bindTo(window);
    connect(window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility v) {
        setLifecycle(lifecycleFor(QGuiApplication::applicationState(), v == QWindow::Minimized));
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                const bool minimized = m_window && m_window->visibility() == QWindow::Minimized;
                setLifecycle(lifecycleFor(state, minimized));
                saveSessionPositionOnLifecycle(m_container, state);
            });
    connect(qGuiApp, &QGuiApplication::aboutToQuit, this, [this] {
        if (m_windowManager) WindowPrefs::save(*m_windowManager);
        m_container.read(sessionPositionSaverProvider).invoke();
    });
    window->show();
    window->requestActivate();
}

void AppRoot::setLifecycle(AppLifecycle state) {
    if (state != AppLifecycle::resumed) return;
    m_container.read(appInForegroundProvider).setForeground();
    auto& session = m_container.read(sessionProvider);
    fireAndForget(session.ensureRealtimeOnline(), QStringLiteral("ensureRealtimeOnline"));
    fireAndForget(reconnectAfterResume(QPointer<AppRoot>(this)),
                  QStringLiteral("reconnectAfterResume"));
}
