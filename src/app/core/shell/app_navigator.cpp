/*
 * Keeps a stack of routes with unique ids and turns pushes, pops and replacements into signals for
 * the view. Models, waiting coroutines and results are stored by route id beside the stack, so
 * closing a route means taking it off the stack, signalling, releasing its model and then
 * completing its waiters, in that order. Back from the last remaining route is decided separately,
 * from its fall-back page or the home hook.
 */
#include "core/shell/app_navigator.h"

#include "core/shell/home_shell.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPointer>

#include <exception>

Q_LOGGING_CATEGORY(lcNavigation, "quillo.navigation")

void AppNavigationStackObserver::didPush(const QString& routeName) {
    if (!routeName.isEmpty()) m_names.append(routeName);
}

void AppNavigationStackObserver::didPop(const QString& routeName) {
    if (routeName.isEmpty()) return;
    // Normally the closing page is the newest name. If it is not, the oldest equal name goes
    // instead: from a, b, a, c, popping a leaves b, a, c.
    if (!m_names.isEmpty() && m_names.last() == routeName) {
        m_names.removeLast();
        return;
    }
    m_names.removeOne(routeName);
}

AppNavigator::AppNavigator(AppPage root, QString rootRouteName, Hooks hooks, QObject* parent)
    : QObject(parent), m_hooks(std::move(hooks)) {
    // m_hooks must be filled before this call, because makeRoute already creates the root's model
    // through it. The name from the route table is then overwritten, so HomeScreen, which has no
    // table entry, is recorded as "/".
    AppRoute first = makeRoute(std::move(root), m_hooks.rootBackFallback, false);
    first.routeName = std::move(rootRouteName);
    m_routes.append(first);
    if (m_hooks.stackObserver) m_hooks.stackObserver->didPush(first.routeName);
}

AppRoute AppNavigator::makeRoute(AppPage page, std::optional<AppPage> backFallback,
                                 bool fullscreenDialog) {
    // Ids count up from 1 and are not reused, so a late lookup by the id of a closed route cannot
    // hit a newer one.
    AppRoute route{m_nextId++, page, routeNameFor(page).value_or(QString()),
                   std::move(backFallback), fullscreenDialog};
    ensureModel(route);
    return route;
}

QObject* AppNavigator::ensureModel(const AppRoute& route) {
    // The map holds QPointers, so a model deleted along with its page item reads as null here and
    // a new one is created under the same id.
    if (QObject* model = m_models.value(route.id)) return model;
    if (!m_hooks.createModel) return nullptr;
    QObject* model = m_hooks.createModel(route.page, this);
    // A page without a model is not remembered, so createModel is asked again on the next lookup.
    if (model) m_models.insert(route.id, model);
    return model;
}

void AppNavigator::releaseModel(int routeId) {
    const QPointer<QObject> model = m_models.take(routeId);
    // A model adopted by its page item goes with the item, after the view's
    // pop transition; one nobody adopted goes now.
    if (model && model->parent() == this) model->deleteLater();
}

QObject* AppNavigator::modelFor(int routeId) {
    for (const auto& route : m_routes)
        if (route.id == routeId) return ensureModel(route);
    return nullptr;
}

void AppNavigator::adoptModel(int routeId, QObject* pageItem) {
    QObject* model = m_models.value(routeId);
    // Being a child of the navigator marks a model as not yet adopted. After the first adoption
    // the parent differs, so a second call cannot move the model to another item.
    if (model && pageItem && model->parent() == this) model->setParent(pageItem);
}

int AppNavigator::push(AppPage page, std::optional<AppPage> backFallback, bool fullscreenDialog) {
    // The parent has to be looked up before page is moved from on the next line.
    if (!backFallback) backFallback = parentPageFor(page);
    AppRoute route = makeRoute(std::move(page), std::move(backFallback), fullscreenDialog);
    // Read before the append, while the route about to be covered is still last. With only root 1
    // open, a push announces didPushNext(1) and then didPush(2).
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
    // QCoro tasks start running when called, so the page is already open when the caller gets the
    // task, even if it awaits it later.
    const int id = push(std::move(page), std::move(backFallback), fullscreenDialog);
    auto routeResultTask = routeResult(id);
    QVariant result = co_await std::move(routeResultTask);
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
    // A route that closed before the wait began does not suspend the caller, who then gets an
    // empty QVariant unless earlier waiters are still due to collect the result.
    bool await_ready() const { return !navigator->isOpen(routeId); }
    void await_suspend(std::coroutine_handle<> handle) {
        navigator->m_waiters[routeId].append(handle);
    }
    QVariant await_resume() const { return navigator->m_results.value(routeId); }
};

QCoro::Task<QVariant> AppNavigator::routeResult(int routeId) {
    RouteResultAwaiter awaiter{this, routeId};
    QVariant result = co_await awaiter;
    co_return result;
}

void AppNavigator::complete(int routeId, const QVariant& result) {
    const QList<std::coroutine_handle<>> waiting = m_waiters.take(routeId);
    // The result is kept only while someone waits for it; otherwise it would stay in the map for
    // good.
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
    // Directly connected slots run now, before the queued waiters resume.
    emit routeCompleted(routeId, result);
}

bool AppNavigator::pop(const QVariant& result) {
    if (!canPop()) return false;
    // Copied out and removed first, so observers and slots already see the shorter stack, with the
    // uncovered route on top.
    const AppRoute gone = m_routes.takeLast();
    if (m_hooks.stackObserver) m_hooks.stackObserver->didPop(gone.routeName);
    if (m_hooks.routeObserver) {
        emit m_hooks.routeObserver->didPop(gone.id);
        emit m_hooks.routeObserver->didPopNext(m_routes.last().id);
    }
    emit routePopped(gone.id);
    emit stackChanged();
    releaseModel(gone.id);
    complete(gone.id, result);
    return true;
}

void AppNavigator::popToHome() {
    // Pages close one by one from the top, each with an empty result; pop() returns false once
    // only the root is left.
    while (pop()) {
    }
}

int AppNavigator::replaceCurrent(AppPage page, std::optional<AppPage> backFallback) {
    if (!canPop()) return push(std::move(page), std::move(backFallback));
    if (!backFallback) backFallback = parentPageFor(page);
    // Copied because replaceTop overwrites the top route. The observer then hears a pop followed
    // by a push, which puts the new name where the old one was.
    const QString replacedName = top().routeName;
    replaceTop(std::move(page), std::move(backFallback));
    if (m_hooks.stackObserver) {
        m_hooks.stackObserver->didPop(replacedName);
        m_hooks.stackObserver->didPush(top().routeName);
    }
    return top().id;
}

void AppNavigator::replaceTop(AppPage page, std::optional<AppPage> backFallback) {
    // Made before the old route is given up, so both models exist for a moment. Unlike
    // replaceCurrent, this also works on the root, which popAppRoute relies on.
    AppRoute replacement = makeRoute(std::move(page), std::move(backFallback), false);
    const AppRoute gone = std::exchange(m_routes.last(), replacement);
    emit topReplaced(describe(replacement));
    emit stackChanged();
    releaseModel(gone.id);
    complete(gone.id, QVariant());
}

void AppNavigator::popAppRoute() {
    if (pop()) return;
    // pop() fails only when one route is left, so top() is the root from here on.
    const std::optional<AppPage> fallback = top().backFallback;
    if (!fallback) {
        bool handled = false;
        // A hook that throws counts as not having handled the request, since handled keeps its
        // false.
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
    // "settings" itself lacks the slash, so SettingsScreen is reopened unconditionally.
    // SettingsPrivacyScreen, named settings/privacy, is reopened only if that name or "settings"
    // is on the recorded stack.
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

QVariantMap AppNavigator::describe(const AppRoute& route) {
    // Not const, because ensureModel may have to create the model again for a new view.
    return {{QStringLiteral("routeId"), route.id},
            {QStringLiteral("kind"), route.page.kind},
            {QStringLiteral("routeName"), route.routeName},
            {QStringLiteral("args"), route.page.args},
            {QStringLiteral("url"), pageUrl(route.page.kind)},
            {QStringLiteral("fullscreenDialog"), route.fullscreenDialog},
            {QStringLiteral("model"), QVariant::fromValue(ensureModel(route))}};
}

QVariantMap AppNavigator::routeAt(int index) {
    if (index < 0 || index >= m_routes.size()) return {};
    return describe(m_routes.at(index));
}

QString AppNavigator::pageTitle(const QString& kind) const {
    return routeTitleFor(kind, m_hooks.l10n ? &m_hooks.l10n->texts() : nullptr);
}

QUrl AppNavigator::pageUrl(const QString& kind) const {
    const PageSpec* spec = PageRegistry::find(kind);
    return spec ? spec->url : QUrl();
}

// The names are taken by value because the coroutine needs the list after each suspension, when
// the caller's copy may be gone. With settings and settings/profile, the profile page opens only
// after the settings page has closed.
QCoro::Task<void> restoreSavedRoutes(AppNavigator* navigator, QStringList names) {
    QPointer<AppNavigator> nav(navigator);
    for (const QString& name : names) {
        const std::optional<AppPage> page = pageForRouteName(name);
        if (!page) continue;
        if (!nav) co_return;
        auto pushAppPageTask = nav->pushAppPage(*page);
        co_await std::move(pushAppPageTask);
    }
}

const Provider<AppNavigationStackObserver> appNavigationStackObserverProvider{
    [](ProviderContainer&) { return std::make_unique<AppNavigationStackObserver>(); }};

const Provider<AppRouteObserver> appRouteObserverProvider{
    [](ProviderContainer&) { return std::make_unique<AppRouteObserver>(); }};

const Provider<AppNavigator> appNavigatorProvider{[](ProviderContainer& c) {
    // The hooks keep raw pointers to these objects and a reference to the container, so all of
    // them must outlive the navigator.
    AppNavigator::Hooks hooks;
    hooks.stackObserver = &c.read(appNavigationStackObserverProvider);
    hooks.routeObserver = &c.read(appRouteObserverProvider);
    HomeShellNotifier* home = &c.read(homeShellProvider);
    hooks.homeBack = [home] { return home->handleBack(); };
    hooks.l10n = &c.read(appLocalizationsProvider);
    hooks.createModel = [&c](const AppPage& page, QObject* parent) {
        return PageRegistry::createModel(c, page, parent);
    };
    return std::make_unique<AppNavigator>(AppPage{QStringLiteral("HomeScreen"), {}},
                                          QStringLiteral("/"), std::move(hooks));
}};
