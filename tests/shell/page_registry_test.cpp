/*
 * Tests how a navigator gets page models from PageRegistry and when those models die. The fixture
 * registers one working and one throwing factory, and the navigator reaches them through its
 * createModel hook. A model starts as a child of the navigator and is deleted later when its route
 * goes, unless a page item has adopted it. Tests hold models in QPointer, which turns null on
 * deletion, and flush deferred deletes before looking.
 */
#include "core/shell/page_registry.h"
#include "core/shell/app_navigator.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const QString kTestPage = QStringLiteral("RegistryTestScreen");
const QString kFailingPage = QStringLiteral("RegistryFailingScreen");

struct RegistryFixture : ::testing::Test {
    ProviderContainer container;
    int made = 0;

    void SetUp() override {
        PageRegistry::add({kTestPage, QUrl(QStringLiteral("qrc:/test/RegistryTest.qml")),
                           [this](ProviderContainer&, const AppPage& page) -> QObject* {
                               ++made;
                               // Created without a parent; the parent passed through createModel
                               // becomes its owner. The object name carries the page argument, so
                               // a test can tell which page a model was made for.
                               auto* model = new QObject;
                               model->setObjectName(page.args.value("name").toString());
                               return model;
                           }});
        PageRegistry::add({kFailingPage, QUrl(QStringLiteral("qrc:/test/Failing.qml")),
                           [](ProviderContainer&, const AppPage&) -> QObject* {
                               throw std::runtime_error("no model today");
                           }});
    }
    // The registry is static and the first factory captures this fixture. Left registered, it
    // would hold a dangling pointer once the test ends.
    void TearDown() override {
        PageRegistry::remove(kTestPage);
        PageRegistry::remove(kFailingPage);
    }

    std::unique_ptr<AppNavigator> makeNavigator(AppPage root = {kTestPage, {}}) {
        AppNavigator::Hooks hooks;
        hooks.createModel = [this](const AppPage& page, QObject* parent) {
            return PageRegistry::createModel(container, page, parent);
        };
        return std::make_unique<AppNavigator>(root, QStringLiteral("/"), hooks);
    }
    // Reads the model from the route description, the same map that carries the page URL. It gives
    // null when the page has no model.
    static QObject* modelOfTop(AppNavigator& nav) {
        return nav.routeAt(nav.routeCount() - 1).value("model").value<QObject*>();
    }
    // deleteLater() only posts an event, and no event loop runs in these tests. Sending the
    // DeferredDelete events explicitly makes the deletions happen now.
    static void runDeferredDeletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

}  // namespace

TEST_F(RegistryFixture, APushedPageGetsItsModelAndLosesItOnPop) {
    auto nav = makeNavigator();
    EXPECT_EQ(made, 1);  // the root's
    nav->push({kTestPage, {{"name", "second"}}});
    QPointer<QObject> model = modelOfTop(*nav);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->objectName(), "second");
    EXPECT_EQ(model->parent(), nav.get());
    EXPECT_EQ(nav->routeAt(1).value("url").toUrl(), QUrl("qrc:/test/RegistryTest.qml"));
    // Describing the route again hands out the same model.
    EXPECT_EQ(modelOfTop(*nav), model.data());
    // One model for the root and one for the pushed page; the repeated routeAt() calls made no
    // more.
    EXPECT_EQ(made, 2);

    nav->pop();
    runDeferredDeletes();
    EXPECT_FALSE(model);
}

TEST_F(RegistryFixture, AnAdoptedModelGoesWithItsPageItem) {
    auto nav = makeNavigator();
    const int id = nav->push({kTestPage, {}});
    QPointer<QObject> model = modelOfTop(*nav);
    auto* pageItem = new QObject;  // what the view shows the page in
    // From here the model's lifetime follows pageItem and no longer the route. That is why it
    // outlives pop() and the flush below, and dies with the item.
    nav->adoptModel(id, pageItem);
    nav->pop();
    runDeferredDeletes();
    // Still bound by the page while the view's pop transition runs.
    EXPECT_TRUE(model);
    delete pageItem;
    EXPECT_FALSE(model);
}

TEST_F(RegistryFixture, ReplacingTheTopReleasesItsModel) {
    // A nested navigator whose first page falls back to its parent page.
    AppNavigator::Hooks hooks;
    hooks.rootBackFallback = AppPage{kTestPage, {{"name", "parent"}}};
    hooks.createModel = [this](const AppPage& page, QObject* parent) {
        return PageRegistry::createModel(container, page, parent);
    };
    AppNavigator nav(AppPage{kTestPage, {{"name", "first"}}}, QStringLiteral("x"), hooks);
    QPointer<QObject> first = modelOfTop(nav);
    // There is no route below, so going back replaces the only route with the fallback page
    // instead of popping.
    nav.popAppRoute();
    runDeferredDeletes();
    EXPECT_FALSE(first);
    ASSERT_TRUE(modelOfTop(nav));
    EXPECT_EQ(modelOfTop(nav)->objectName(), "parent");
}

TEST_F(RegistryFixture, AModelWhosePageWentIsMadeAnewForTheNextView) {
    auto nav = makeNavigator();
    auto* pageItem = new QObject;
    nav->adoptModel(nav->routeAt(0).value("routeId").toInt(), pageItem);
    delete pageItem;  // the page stack closed (signed out) with the root page
    // The route is still there but its model died with pageItem, so describing the route calls the
    // factory again and made reaches 2.
    QObject* fresh = modelOfTop(*nav);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->parent(), nav.get());
    EXPECT_EQ(made, 2);
}

TEST_F(RegistryFixture, AFailingFactoryLeavesThePageWithoutAModel) {
    auto nav = makeNavigator();
    nav->push({kFailingPage, {}});
    // The factory's exception does not reach push(): the route is added and its URL still
    // resolves, only the model is null.
    EXPECT_EQ(nav->depth(), 2);
    EXPECT_EQ(modelOfTop(*nav), nullptr);
    EXPECT_EQ(nav->pageUrl(kFailingPage), QUrl("qrc:/test/Failing.qml"));
}

TEST_F(RegistryFixture, AKindNobodyRegisteredShowsTheFallbackPage) {
    EXPECT_FALSE(PageRegistry::isRegistered(QStringLiteral("PeopleScreen")));
    // find() returns a usable spec even for this unregistered kind, so a non-null result does not
    // prove registration; isRegistered() answers that.
    const PageSpec* fallback = PageRegistry::find(QStringLiteral("PeopleScreen"));
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->url, QUrl("qrc:/qt/qml/Quillo/screens/shell/PlaceholderPage.qml"));
    auto nav = makeNavigator();
    nav->pushRoute(QStringLiteral("settings/people"));
    QObject* model = modelOfTop(*nav);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->property("title").toString(), "People");
}
