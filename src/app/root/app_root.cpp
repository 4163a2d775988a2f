#include "root/app_root.h"

#include "core/base/async.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/net/socket_service.h"
#include "core/prefs/window_prefs.h"
#include "core/session/offline.h"
#include "core/session/session.h"
#include "core/shell/app_identity.h"
#include "core/shell/app_language.h"
#include "core/shell/app_navigator.h"
#include "core/shell/offline_banner.h"
#include "core/shell/session_position.h"
#include "core/shell/toasts.h"
#include "platform/window_manager.h"
#include "root/startup_preload.h"
#include "screens/session/setup_screen.h"
#include "services/diagnostics/device_issue_log.h"
#include "services/session/biometric_login.h"
#include "widgets/session/biometric_enrollment_listener.h"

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
    : QObject(parent), container_(container), toast_(new AppToast(this)) {
    container_.read(apiProvider).setFailureSink(&DeviceIssueLog::recordApiError);
    // Identity and language are read before the first frame: the window title
    // and every text are right from the start, without a flash of defaults.
    preloadAppIdentityIndex(loadSavedIdentityIndex());
    setPreloadedAppLanguage(loadSavedAppLanguage());
    auto& language = container_.read(appLanguageProvider);
    language.listen(this, [this](AppLanguage, AppLanguage) { refreshLocale(); });
    auto& identity = container_.read(appIdentityProvider);
    identity.listen(this,
                    [this](const AppIdentityOption&, const AppIdentityOption&) { refreshTitle(); });
    refreshLocale();
    refreshTitle();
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
    container_.read(airplaneModeProvider);
    container_.read(networkLinkProvider);
    container_.read(networkReachabilityBootstrapProvider);
    container_.read(offlineRetryProvider);
    auto& session = container_.read(sessionProvider);

    // Biometric sign-in is offered after a password sign-in, when the device
    // can do it and it is not on yet.
    auto& biometric = container_.read(biometricLoginServiceProvider);
    auto& offers = container_.read(biometricEnrollmentProvider);
    session.hooks().offerBiometricEnrollment = [&biometric, &offers](const QString& email,
                                                                     const QString& password) {
        fireAndForget(offerBiometricIfUseful(&biometric, &offers, email, password),
                      QStringLiteral("biometric offer"));
    };
    session.hooks().disableBiometric = [&biometric]() { return biometric.disable(); };
    enrollment_ = new BiometricEnrollmentListenerModel(offers, biometric, toast_, this);

    // The offline banner follows the socket and the session.
    auto& banner = container_.read(showOfflineBannerProvider);
    auto& socketFlag = container_.read(socketConnectedProvider);
    banner.setSocketConnected(socketFlag.state());
    socketFlag.listen(this,
                      [&banner](bool, bool connected) { banner.setSocketConnected(connected); });
    banner.setSessionOffline(session.state().offline);
    session.listen(this, [this, &banner](const SessionState& prev, const SessionState& next) {
        banner.setSessionOffline(next.offline);
        // Signing out leaves no page of the old account open.
        if (prev.isLoggedIn && !next.isLoggedIn) container_.read(appNavigatorProvider).goHome();
        emit sessionChanged();
    });
    container_.read(appNavigatorProvider).setLocale(locale_);
    enrollment_->setLocale(locale_);
    emit sessionChanged();
}

AppNavigator* AppRoot::navigator() const {
    return &container_.read(appNavigatorProvider);
}

ShowOfflineBannerNotifier* AppRoot::offlineBanner() const {
    return &container_.read(showOfflineBannerProvider);
}

SetupScreenModel* AppRoot::createSetupModel(QObject* owner) {
    SetupScreenModel::Deps deps;
    deps.backend = &container_.read(sessionProvider);
    deps.biometric = &container_.read(biometricLoginServiceProvider);
    deps.toast = toast_;
    deps.clock = &container_.read(clockProvider).clock();
    deps.errorText = [](const std::exception& e) { return apiErrorMessage(e); };
    auto* model = new SetupScreenModel(std::move(deps), owner);
    model->setLocale(locale_);
    connect(this, &AppRoot::localeChanged, model, [this, model] { model->setLocale(locale_); });
    return model;
}

bool AppRoot::initialized() const {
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
    if (container_.exists(appNavigatorProvider))
        container_.read(appNavigatorProvider).setLocale(locale_);
    if (enrollment_) enrollment_->setLocale(locale_);
    emit localeChanged();
}

void AppRoot::refreshTitle() {
    const QString next = container_.read(appIdentityProvider).state().label;
    if (next == title_) return;
    title_ = next;
    if (window_) window_->setTitle(title_);
    emit titleChanged();
}

void AppRoot::setLanguage(const QString& language) {
    AppLanguage choice = AppLanguage::system;
    if (language == QLatin1String("en")) choice = AppLanguage::en;
    if (language == QLatin1String("hu")) choice = AppLanguage::hu;
    container_.read(appLanguageProvider).setLanguage(choice);
}

void AppRoot::signOut() {
    fireAndForget(container_.read(sessionProvider).logout(), QStringLiteral("signOut"));
}

void AppRoot::bootstrapPrefsAndWindow(QWindow* window) {
    fireAndForget(bootstrap(QPointer<QWindow>(window)), QStringLiteral("preferences preload"));
}

QCoro::Task<void> AppRoot::bootstrap(QPointer<QWindow> window) {
    QPointer<AppRoot> self(this);
    auto preloading = runStartupPreloads(&container_);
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
    if (window_) window_->showMinimized();
}

void AppRoot::toggleMaximized() {
    if (!window_) return;
    if (window_->windowStates() & Qt::WindowMaximized)
        window_->showNormal();
    else
        window_->showMaximized();
}

void AppRoot::closeWindow() {
    if (window_) window_->close();
}

void AppRoot::startWindowMove() {
    if (window_) window_->startSystemMove();
}

void AppRoot::startWindowResize(int edges) {
    if (window_) window_->startSystemResize(Qt::Edges(edges));
}

void AppRoot::setupWindow(QWindow* window) {
    if (!window) return;
    window_ = window;
    // The desktop chrome draws the title bar.
    window->setFlag(Qt::FramelessWindowHint, true);
    window->setTitle(title_);
    window->setMinimumSize(
        QSize(int(WindowPrefs::kMinimumSize.width()), int(WindowPrefs::kMinimumSize.height())));
    windowManager_ = std::make_unique<QtWindowManager>(window);
    WindowPrefs::applySavedOrDefault(*windowManager_, WindowPrefs::load());
    windowPrefs_ = std::make_unique<WindowPrefs>(*windowManager_);
    auto saveSoon = [this] {
        if (windowPrefs_) windowPrefs_->saveDebounced();
    };
    connect(window, &QWindow::widthChanged, this, saveSoon);
    connect(window, &QWindow::heightChanged, this, saveSoon);
    connect(window, &QWindow::xChanged, this, saveSoon);
    connect(window, &QWindow::yChanged, this, saveSoon);
    connect(window, &QWindow::windowStateChanged, this, saveSoon);
    container_.read(windowFocusedProvider).bindTo(window);
    connect(window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility v) {
        setLifecycle(lifecycleFor(QGuiApplication::applicationState(), v == QWindow::Minimized));
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                const bool minimized = window_ && window_->visibility() == QWindow::Minimized;
                setLifecycle(lifecycleFor(state, minimized));
                saveSessionPositionOnLifecycle(container_, state);
            });
    connect(qGuiApp, &QGuiApplication::aboutToQuit, this, [this] {
        if (windowManager_) WindowPrefs::save(*windowManager_);
        container_.read(sessionPositionSaverProvider).invoke();
    });
    window->show();
    window->requestActivate();
}

void AppRoot::setLifecycle(AppLifecycle state) {
    if (state != AppLifecycle::resumed) return;
    container_.read(appInForegroundProvider).setForeground();
    auto& session = container_.read(sessionProvider);
    fireAndForget(session.ensureRealtimeOnline(), QStringLiteral("ensureRealtimeOnline"));
    fireAndForget(reconnectAfterResume(QPointer<AppRoot>(this)),
                  QStringLiteral("reconnectAfterResume"));
}
