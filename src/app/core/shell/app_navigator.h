#pragma once
// The navigator every screen opens pages through. It keeps the stack of open
// routes (the first one is the home root "/"), gives each pushed page its back
// fall-back, records the names of the open settings-area pages and tells the
// page stack view (AppPageStack) what to show. Each pushed page gets its model
// from the page registry; the model lives as long as the page: the view
// adopts it for the page item (so it outlasts the pop transition), otherwise
// the navigator deletes it when the route closes.
//
//   auto opening = navigator.pushAppPage({"SettingsPrivacyScreen"});
//   QVariant result = co_await std::move(opening);
//   navigator.popAppRoute();   // back: pop, or fall back to the parent page

#include "core/base/providers.h"
#include "core/shell/app_routes.h"

#include <QHash>
#include <QPointer>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <functional>
#include <optional>

class LocalizationsNotifier;

// The names of the open named routes, oldest first; pushes, pops and
// replacements change it.
class AppNavigationStackObserver {
public:
    QStringList stack() const { return m_names; }
    void didPush(const QString& routeName);
    void didPop(const QString& routeName);

private:
    QStringList m_names;
};

// For screens that react to being covered by a new page or uncovered again;
// they connect with themselves as context.
class AppRouteObserver : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void didPush(int routeId);
    void didPop(int routeId);
    void didPushNext(int routeId);  // the route was covered
    void didPopNext(int routeId);   // the route is on top again
};

struct AppRoute {
    int id = 0;
    AppPage page;
    QString routeName;  // empty for pages outside the table
    std::optional<AppPage> backFallback;
    bool fullscreenDialog = false;
};

class AppNavigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the app")
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY stackChanged)

public:
    struct Hooks {
        AppNavigationStackObserver* stackObserver = nullptr;
        AppRouteObserver* routeObserver = nullptr;
        // The home screen's back handling; may throw or be absent.
        std::function<bool()> homeBack;
        // Where "back" leads from the first route (a nested navigator whose
        // first page is a settings page); none for the app's home root.
        std::optional<AppPage> rootBackFallback;
        // The model of a pushed page (the page registry's), owned by `parent`.
        std::function<QObject*(const AppPage& page, QObject* parent)> createModel;
        // The texts of page titles; none: English.
        const LocalizationsNotifier* l10n = nullptr;
    };

    // The first route is `root` under `rootRouteName` ("/" for the app's navigator).
    AppNavigator(AppPage root, QString rootRouteName, Hooks hooks, QObject* parent = nullptr);

    int depth() const { return static_cast<int>(m_routes.size()); }
    bool canPop() const { return m_routes.size() > 1; }
    const QList<AppRoute>& routes() const { return m_routes; }
    const AppRoute& top() const { return m_routes.last(); }

    // Pushes the page; its back fall-back is `backFallback`, else its parent page.
    int push(AppPage page, std::optional<AppPage> backFallback = std::nullopt,
             bool fullscreenDialog = false);
    // Pushes and completes with the value the page is popped with.
    QCoro::Task<QVariant> pushAppPage(AppPage page,
                                      std::optional<AppPage> backFallback = std::nullopt,
                                      bool fullscreenDialog = false);
    // Completes when the route is gone (at once if it already is).
    QCoro::Task<QVariant> routeResult(int routeId);
    bool isOpen(int routeId) const;

    bool pop(const QVariant& result = {});
    void popToHome();
    // Puts the page in place of the top page, which closes without a result
    // (so "back" from the new page does not lead to the one it replaced);
    // its back fall-back is `backFallback`, else its parent page. The home
    // root is never replaced: with only the root open the page is pushed.
    // Returns the new route's id.
    int replaceCurrent(AppPage page, std::optional<AppPage> backFallback = std::nullopt);
    // "Back" from the top page: pop; or its fall-back page; or the home
    // screen's handling; or the home root. Never throws.
    Q_INVOKABLE void popAppRoute();
    // The guard of a page's back request: the same as back.
    Q_INVOKABLE void requestBack() { popAppRoute(); }
    Q_INVOKABLE void pushPage(const QString& kind, const QVariantMap& args = {});
    Q_INVOKABLE void pushRoute(const QString& routeName);
    Q_INVOKABLE void popPage(const QVariant& result = {}) { pop(result); }
    Q_INVOKABLE void goHome() { popToHome(); }

    // For the page stack view.
    Q_INVOKABLE int routeCount() const { return depth(); }
    Q_INVOKABLE QVariantMap routeAt(int index);
    // The title of a settings-area page in the active language; the kind itself
    // for pages outside the table.
    Q_INVOKABLE QString pageTitle(const QString& kind) const;
    // The registry's QML file for the kind (the fallback page for kinds nobody
    // registered).
    Q_INVOKABLE QUrl pageUrl(const QString& kind) const;
    // The model of an open route, if its page has one. A model whose page
    // item went (the home page when a sign-out closed the page stack) is made
    // anew for the next view.
    QObject* modelFor(int routeId);
    // The view hands the route's model to the page item showing it, which then
    // deletes it when the item goes.
    Q_INVOKABLE void adoptModel(int routeId, QObject* pageItem);

signals:
    void stackChanged();
    // For the view: what changed on top of the stack.
    void routePushed(const QVariantMap& route);
    void routePopped(int routeId);
    void topReplaced(const QVariantMap& route);
    void routeCompleted(int routeId, const QVariant& result);

private:
    friend struct RouteResultAwaiter;
    void complete(int routeId, const QVariant& result);
    QVariantMap describe(const AppRoute& route);
    void replaceTop(AppPage page, std::optional<AppPage> backFallback);
    AppRoute makeRoute(AppPage page, std::optional<AppPage> backFallback, bool fullscreenDialog);
    QObject* ensureModel(const AppRoute& route);
    void releaseModel(int routeId);

    QList<AppRoute> m_routes;
    Hooks m_hooks;
    QHash<int, QPointer<QObject>> m_models;
    int m_nextId = 1;
    // Coroutines waiting for a route to close, and the results not yet taken.
    QHash<int, QList<std::coroutine_handle<>>> m_waiters;
    QHash<int, QVariant> m_results;
};

// Reopens saved settings-area pages one after another, each after the
// previous one was closed; names outside the table (such as "/") are skipped.
QCoro::Task<void> restoreSavedRoutes(AppNavigator* navigator, QStringList names);

extern const Provider<AppNavigationStackObserver> appNavigationStackObserverProvider;
extern const Provider<AppRouteObserver> appRouteObserverProvider;
// The app's one navigator; its first route is the home root "/".
extern const Provider<AppNavigator> appNavigatorProvider;
