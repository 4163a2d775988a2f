#pragma once
// Where the navigator finds a page: its QML file and how to make its model.
// Each feature registers its own pages from its own source file, so adding a
// screen touches its folder and one registration:
//
//   // screens/people/people_screen.cpp
//   static const PageRegistration peoplePage{
//       {"PeopleScreen", QUrl("qrc:/qt/qml/Quillo/screens/people/PeopleScreen.qml"),
//        [](ProviderContainer& c, const AppPage& page) -> QObject* {
//            return new PeopleScreenModel(c, page.args);
//        }}};
//
// The navigator makes the model when the page is pushed; the page gets it as
// its `model` property. A kind nobody registered shows the fallback page.

#include "core/base/providers.h"
#include "core/shell/app_routes.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

struct PageSpec {
    QString kind;  // the screen's exact kind, e.g. "SetupScreen"
    QUrl url;      // its QML file
    // The page's model; none for pages without one. The caller owns it.
    std::function<QObject*(ProviderContainer&, const AppPage&)> createModel;
};

class PageRegistry {
public:
    static void add(PageSpec spec);
    // The page shown for kinds nobody registered (a "coming soon" page).
    static void setFallback(PageSpec spec);
    // The page for the kind, else the fallback; null before any registration.
    static const PageSpec* find(const QString& kind);
    static bool isRegistered(const QString& kind);
    // A new model for the page, owned by `parent`; null when the page has none
    // or making it failed (logged, never thrown).
    static QObject* createModel(ProviderContainer& container, const AppPage& page, QObject* parent);
    // Tests: forgets a page registered for them.
    static void remove(const QString& kind);
};

// Registers a page when the library loads.
struct PageRegistration {
    explicit PageRegistration(PageSpec spec) { PageRegistry::add(std::move(spec)); }
};

// Registers the fallback page when the library loads.
struct FallbackPageRegistration {
    explicit FallbackPageRegistration(PageSpec spec) { PageRegistry::setFallback(std::move(spec)); }
};
