#include "core/shell/app_navigator.h"

#include "core/shell/home_shell.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPointer>

#include <exception>

Q_LOGGING_CATEGORY(lcNavigation, "quillo.navigation")

namespace {

QHash<QString, QUrl>& pageUrls() {
    static QHash<QString, QUrl> urls;
    return urls;
}

}  // namespace

void AppNavigationStackObserver::didPush(const QString& routeName) {
    if (!routeName.isEmpty()) m_names.append(routeName);
}

void AppNavigationStackObserver::didPop(const QString& routeName) {
    if (routeName.isEmpty()) return;
    if (!m_names.isEmpty() && m_names.last() == routeName) {
        m_names.removeLast();
        return;
    }
    m_names.removeOne(routeName);
}

AppNavigator::AppNavigator(AppPage root, QString rootRouteName, Hooks hooks, QObject* parent)
    : QObject(parent), m_hooks(std::move(hooks)) {
    AppRoute first{m_nextId++, std::move(root), std::move(rootRouteName), m_hooks.rootBackFallback,
                   false};
    m_routes.append(first);
    if (m_hooks.stackObserver) m_hooks.stackObserver->didPush(first.routeName);
}

void AppNavigator::setLocale(const QString& locale) {
    if (m_locale == locale) return;
    m_locale = locale;
    emit localeChanged();
}

int AppNavigator::push(AppPage page, std::optional<AppPage> backFallback, bool fullscreenDialog) {
    if (!backFallback) backFallback = parentPageFor(page);
    AppRoute route{m_nextId++, page, routeNameFor(page).value_or(QString()),
                   std::move(backFallback), fullscreenDialog};
    const int covered = m_routes.last().id;
    m_routes.append(route);
    if (m_hooks.stackObserver) m_hooks.stackObserver->didPush(route.routeName);
    if (m_hooks.routeObserver) {
        emit m_hooks.routeObserver->didPushNext(covered);
        emit m_hooks.routeObserver->didPush(route.id);
    }
    emit routePushed(describe(route));
    emit stackChanged();
    return route.id;
}

QCoro::Task<QVariant> AppNavigator::pushAppPage(AppPage page, std::optional<AppPage> backFallback,
                                                bool fullscreenDialog) {
    const int id = push(std::move(page), std::move(backFallback), fullscreenDialog);
    QVariant result = co_await routeResult(id);
    co_return result;
}

bool AppNavigator::isOpen(int routeId) const {
    for (const auto& r : m_routes)
        if (r.id == routeId) return true;
    return false;
}

// Suspends until the route closes. The waiter is resumed from a queued call,
// never from inside the pop that closed the route, so the pop finishes first.
struct RouteResultAwaiter {
    AppNavigator* navigator;
    int routeId;
    bool await_ready() const { return !navigator->isOpen(routeId); }
    void await_suspend(std::coroutine_handle<> handle) {
        navigator->m_waiters[routeId].append(handle);
    }
    QVariant await_resume() const { return navigator->m_results.value(routeId); }
};

QCoro::Task<QVariant> AppNavigator::routeResult(int routeId) {
    QVariant result = co_await RouteResultAwaiter{this, routeId};
    co_return result;
}

void AppNavigator::complete(int routeId, const QVariant& result) {
    const QList<std::coroutine_handle<>> waiting = m_waiters.take(routeId);
    if (!waiting.isEmpty()) m_results.insert(routeId, result);
    for (const auto handle : waiting) {
        QMetaObject::invokeMethod(
            this,
            [this, handle, routeId, last = handle == waiting.last()] {
                handle.resume();
                if (last) m_results.remove(routeId);
            },
            Qt::QueuedConnection);
    }
    emit routeCompleted(routeId, result);
}

bool AppNavigator::pop(const QVariant& result) {
    if (!canPop()) return false;
    const AppRoute gone = m_routes.takeLast();
    if (m_hooks.stackObserver) m_hooks.stackObserver->didPop(gone.routeName);
    if (m_hooks.routeObserver) {
        emit m_hooks.routeObserver->didPop(gone.id);
        emit m_hooks.routeObserver->didPopNext(m_routes.last().id);
    }
    emit routePopped(gone.id);
    emit stackChanged();
    complete(gone.id, result);
    return true;
}

void AppNavigator::popToHome() {
    while (pop()) {
    }
}

void AppNavigator::replaceTop(AppPage page, std::optional<AppPage> backFallback) {
    AppRoute replacement{m_nextId++, page, routeNameFor(page).value_or(QString()),
                         std::move(backFallback), false};
    const AppRoute gone = std::exchange(m_routes.last(), replacement);
    emit topReplaced(describe(replacement));
    emit stackChanged();
    complete(gone.id, QVariant());
}

void AppNavigator::popAppRoute() {
    if (pop()) return;
    const std::optional<AppPage> fallback = top().backFallback;
    if (!fallback) {
        bool handled = false;
        try {
            if (m_hooks.homeBack) handled = m_hooks.homeBack();
        } catch (const std::exception& e) {
            qCWarning(lcNavigation) << "home back handling failed:" << e.what();
        } catch (...) {
            qCWarning(lcNavigation) << "home back handling failed";
        }
        if (!handled) popToHome();
        return;
    }
    const std::optional<QString> name = routeNameFor(*fallback);
    const QStringList stack =
        m_hooks.stackObserver ? m_hooks.stackObserver->stack() : QStringList();
    const bool reopenParent = !name || !name->startsWith(QLatin1String("settings/")) ||
                              stack.contains(*name) || stack.contains(QLatin1String("settings"));
    if (reopenParent)
        replaceTop(*fallback, parentPageFor(*fallback));
    else
        popToHome();
}

void AppNavigator::pushPage(const QString& kind, const QVariantMap& args) {
    push(AppPage{kind, args});
}

void AppNavigator::pushRoute(const QString& routeName) {
    if (auto page = pageForRouteName(routeName)) push(*page);
}

QVariantMap AppNavigator::describe(const AppRoute& route) const {
    return {{QStringLiteral("routeId"), route.id},
            {QStringLiteral("kind"), route.page.kind},
            {QStringLiteral("routeName"), route.routeName},
            {QStringLiteral("args"), route.page.args},
            {QStringLiteral("url"), pageUrl(route.page.kind)},
            {QStringLiteral("fullscreenDialog"), route.fullscreenDialog}};
}

QVariantMap AppNavigator::routeAt(int index) const {
    if (index < 0 || index >= m_routes.size()) return {};
    return describe(m_routes.at(index));
}

QString AppNavigator::pageTitle(const QString& kind, const QString& locale) const {
    const auto* e = routeEntryForKind(kind);
    if (!e) return kind;
    return (locale.isEmpty() ? m_locale : locale) == QLatin1String("hu") ? e->titleHu : e->titleEn;
}

QUrl AppNavigator::pageUrl(const QString& kind) const {
    return pageUrls().value(kind, placeholderPageUrl());
}

void AppNavigator::registerPageUrl(const QString& kind, const QUrl& url) {
    pageUrls().insert(kind, url);
}

QUrl AppNavigator::placeholderPageUrl() {
    return QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/shell/PlaceholderPage.qml"));
}

QCoro::Task<void> restoreSavedRoutes(AppNavigator* navigator, QStringList names) {
    QPointer<AppNavigator> nav(navigator);
    for (const QString& name : names) {
        const std::optional<AppPage> page = pageForRouteName(name);
        if (!page) continue;
        if (!nav) co_return;
        co_await nav->pushAppPage(*page);
    }
}

const Provider<AppNavigationStackObserver> appNavigationStackObserverProvider{
    [](ProviderContainer&) { return std::make_unique<AppNavigationStackObserver>(); }};

const Provider<AppRouteObserver> appRouteObserverProvider{
    [](ProviderContainer&) { return std::make_unique<AppRouteObserver>(); }};

const Provider<AppNavigator> appNavigatorProvider{[](ProviderContainer& c) {
    AppNavigator::Hooks hooks;
    hooks.stackObserver = &c.read(appNavigationStackObserverProvider);
    hooks.routeObserver = &c.read(appRouteObserverProvider);
    HomeShellNotifier* home = &c.read(homeShellProvider);
    hooks.homeBack = [home] { return home->handleBack(); };
    return std::make_unique<AppNavigator>(AppPage{QStringLiteral("HomeScreen"), {}},
                                          QStringLiteral("/"), std::move(hooks));
}};
