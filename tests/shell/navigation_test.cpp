#include "await_task.h"
#include "core/shell/app_navigator.h"
#include "core/shell/home_shell.h"
#include "core/shell/localizations.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

AppPage page(const char* kind) {
    return AppPage{QString::fromLatin1(kind), {}};
}

// The app's navigator with its observers and a scripted home shell.
struct NavFixture : ::testing::Test {
    AppNavigationStackObserver stack;
    AppRouteObserver routes;
    int homeBackCalls = 0;
    std::function<bool()> homeBack = [] { return false; };

    std::unique_ptr<AppNavigator> makeNavigator(AppPage root = page("HomeScreen"),
                                                QString rootName = QStringLiteral("/"),
                                                std::optional<AppPage> rootFallback = {}) {
        AppNavigator::Hooks hooks;
        hooks.rootBackFallback = rootFallback;
        hooks.stackObserver = &stack;
        hooks.routeObserver = &routes;
        hooks.homeBack = [this] {
            ++homeBackCalls;
            return homeBack();
        };
        return std::make_unique<AppNavigator>(root, rootName, hooks);
    }
    static QStringList kinds(const AppNavigator& nav) {
        QStringList out;
        for (const auto& r : nav.routes()) out << r.page.kind;
        return out;
    }
};

}  // namespace

TEST(RouteTableTest, TwentySixNamedPagesWithTheirParents) {
    const auto& table = appRouteTable();
    ASSERT_EQ(table.size(), 26);
    QSet<QString> names, kinds;
    for (const auto& e : table) {
        names.insert(e.name);
        kinds.insert(e.pageKind);
        ASSERT_NE(e.title, nullptr) << e.name.toStdString();
        EXPECT_FALSE(e.title->en().isEmpty());
        EXPECT_FALSE(e.title->hu().isEmpty());
        if (e.name == "settings") {
            EXPECT_TRUE(e.parentKind.isEmpty());
            continue;
        }
        ASSERT_TRUE(e.name.startsWith("settings/")) << e.name.toStdString();
        // The parent of a three-segment name is its two-segment prefix; of a
        // two-segment name, the main settings page.
        const QStringList parts = e.name.split('/');
        const QString parentName =
            parts.size() == 3 ? parts.mid(0, 2).join('/') : QStringLiteral("settings");
        ASSERT_NE(routeEntryForName(parentName), nullptr);
        EXPECT_EQ(e.parentKind, routeEntryForName(parentName)->pageKind) << e.name.toStdString();
        // Both directions of the table agree.
        EXPECT_EQ(pageForRouteName(e.name)->kind, e.pageKind);
        EXPECT_EQ(routeNameFor(AppPage{e.pageKind, {}}), e.name);
    }
    EXPECT_EQ(names.size(), 26);
    EXPECT_EQ(kinds.size(), 26);
}

TEST(RouteTableTest, LookupIsByExactKind) {
    EXPECT_EQ(routeNameFor(page("SessionsScreen")), QStringLiteral("settings/privacy/sessions"));
    EXPECT_EQ(parentPageFor(page("SessionsScreen"))->kind, "SettingsPrivacyScreen");
    EXPECT_FALSE(parentPageFor(page("SettingsScreen")));
    // A kind derived from a listed one, and pages outside the table.
    for (const char* kind : {"SessionsScreenEx", "ChatScreen", "", "sessionsscreen"}) {
        EXPECT_FALSE(routeNameFor(page(kind))) << kind;
        EXPECT_FALSE(parentPageFor(page(kind))) << kind;
    }
    EXPECT_FALSE(pageForRouteName("/"));
    EXPECT_EQ(pageForRouteName("settings/stats")->args.value("whiteBackground"), false);
}

TEST(NavigationStackObserverTest, RecordsNamedRoutesAndPopsLastOrFirstEqual) {
    AppNavigationStackObserver obs;
    obs.didPush("/");
    obs.didPush("");
    obs.didPush("settings");
    obs.didPush("settings/privacy");
    obs.didPush("settings");
    EXPECT_EQ(obs.stack(), QStringList({"/", "settings", "settings/privacy", "settings"}));
    obs.didPop("settings");  // the last entry
    EXPECT_EQ(obs.stack(), QStringList({"/", "settings", "settings/privacy"}));
    obs.didPush("settings/kitten");
    obs.didPop("settings");  // not last: the first equal entry goes
    EXPECT_EQ(obs.stack(), QStringList({"/", "settings/privacy", "settings/kitten"}));
    obs.didPop("settings/unknown");
    obs.didPop("");
    EXPECT_EQ(obs.stack().size(), 3);
}

TEST_F(NavFixture, PushRecordsNamesAndResultCompletesOnPop) {
    auto nav = makeNavigator();
    EXPECT_EQ(stack.stack(), QStringList({"/"}));
    auto settings = nav->pushAppPage(page("SettingsScreen"));
    nav->push(page("ChatScreen"));  // outside the table: not recorded
    nav->push(page("SettingsScreen"));
    EXPECT_EQ(stack.stack(), QStringList({"/", "settings", "settings"}));
    EXPECT_FALSE(nav->top().backFallback);  // the main settings page has no parent
    nav->pop();
    nav->pop();
    EXPECT_FALSE(settings.isReady());
    nav->pop(QStringLiteral("done"));
    EXPECT_EQ(awaitTask(std::move(settings)), QVariant(QStringLiteral("done")));
    EXPECT_EQ(stack.stack(), QStringList({"/"}));
    EXPECT_FALSE(nav->pop());  // the home root stays
}

TEST_F(NavFixture, BackPopsWhenThereIsRouteBelow) {
    auto nav = makeNavigator();
    nav->push(page("SettingsPrivacyScreen"));
    nav->push(page("SessionsScreen"));
    nav->popAppRoute();
    EXPECT_EQ(kinds(*nav), QStringList({"HomeScreen", "SettingsPrivacyScreen"}));
    EXPECT_EQ(homeBackCalls, 0);
}

// A settings sub-page shown as the first route of its own navigator (as the
// desktop split layout does) falls back by what the app's stack has recorded.
struct FallbackCase {
    const char* name;
    QStringList recorded;
    const char* firstKind;
    QStringList expectedKinds;  // the navigator after one "back"
};

class BackFallbackTest : public NavFixture, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(BackFallbackTest, FirstRouteFallsBack) {
    const auto& c = GetParam();
    for (const auto& n : c.recorded) stack.didPush(n);
    // The first route of a nested navigator carries its parent as fallback.
    auto nav = makeNavigator(page(c.firstKind), routeNameFor(page(c.firstKind)).value_or(""),
                             parentPageFor(page(c.firstKind)));
    nav->popAppRoute();
    EXPECT_EQ(kinds(*nav), c.expectedKinds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackFallbackTest,
    ::testing::Values(
        // "settings" recorded: the privacy page replaces the sessions page.
        FallbackCase{
            "SettingsRecorded", {"/", "settings"}, "SessionsScreen", {"SettingsPrivacyScreen"}},
        // The parent itself recorded.
        FallbackCase{"ParentRecorded",
                     {"/", "settings/privacy"},
                     "SessionsScreen",
                     {"SettingsPrivacyScreen"}},
        // Neither: home root (the first route stays; nothing below to pop).
        FallbackCase{"NothingRecorded", {"/"}, "SessionsScreen", {"SessionsScreen"}},
        // A parent that is the main settings page is always reopened.
        FallbackCase{"RootSettingsParent", {"/"}, "SettingsPrivacyScreen", {"SettingsScreen"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavFixture, ReplacementWalksUpTheHierarchyThenAsksTheHome) {
    stack.didPush("/");
    stack.didPush("settings");
    auto nav = makeNavigator(page("SessionsScreen"), "settings/privacy/sessions",
                             page("SettingsPrivacyScreen"));
    const int firstId = nav->top().id;
    auto firstResult = nav->routeResult(firstId);
    nav->popAppRoute();
    EXPECT_EQ(kinds(*nav), QStringList({"SettingsPrivacyScreen"}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(firstResult.isReady());  // the replaced route completed
    // Replacements are not recorded on the stack.
    EXPECT_EQ(stack.stack(), QStringList({"/", "settings", "settings/privacy/sessions"}));
    nav->popAppRoute();
    EXPECT_EQ(kinds(*nav), QStringList({"SettingsScreen"}));
    nav->popAppRoute();  // the root settings page has no fallback: the home decides
    EXPECT_EQ(homeBackCalls, 1);
}

TEST_F(NavFixture, PageWithoutFallbackAsksTheHomeShell) {
    auto nav = makeNavigator(page("ChatScreen"), "");
    homeBack = [] { return true; };
    nav->popAppRoute();
    EXPECT_EQ(homeBackCalls, 1);
    // A failing home shell ends in the home root instead of an exception.
    homeBack = []() -> bool { throw std::runtime_error("no home shell"); };
    EXPECT_NO_THROW(nav->popAppRoute());
    EXPECT_EQ(homeBackCalls, 2);
    EXPECT_EQ(kinds(*nav), QStringList({"ChatScreen"}));
}

TEST_F(NavFixture, ExplicitFallbackAndPopToHome) {
    auto nav = makeNavigator();
    nav->push(page("KittenTrackingScreen"), page("HomeScreen"));
    EXPECT_EQ(nav->top().backFallback->kind, "HomeScreen");
    nav->push(page("SettingsScreen"));
    nav->push(page("SettingsProfileScreen"));
    EXPECT_EQ(nav->top().backFallback->kind, "SettingsScreen");
    QSignalSpy popped(nav.get(), &AppNavigator::routePopped);
    nav->popToHome();
    EXPECT_EQ(popped.count(), 3);
    EXPECT_EQ(kinds(*nav), QStringList({"HomeScreen"}));
    EXPECT_EQ(stack.stack(), QStringList({"/"}));
}

TEST_F(NavFixture, RouteObserverSeesCoveringAndUncovering) {
    auto nav = makeNavigator();
    QSignalSpy covered(&routes, &AppRouteObserver::didPushNext);
    QSignalSpy uncovered(&routes, &AppRouteObserver::didPopNext);
    const int home = nav->top().id;
    nav->push(page("SettingsScreen"));
    ASSERT_EQ(covered.count(), 1);
    EXPECT_EQ(covered.at(0).at(0).toInt(), home);
    nav->popAppRoute();
    ASSERT_EQ(uncovered.count(), 1);
    EXPECT_EQ(uncovered.at(0).at(0).toInt(), home);
}

TEST_F(NavFixture, RestoreReopensSavedPagesOneAtATime) {
    auto nav = makeNavigator();
    auto restore = restoreSavedRoutes(nav.get(), {"/", "settings", "bogus", "settings/privacy"});
    // "/" and unknown names are skipped; the settings page comes first, alone.
    EXPECT_EQ(kinds(*nav), QStringList({"HomeScreen", "SettingsScreen"}));
    nav->pop();
    QCoreApplication::processEvents();
    EXPECT_EQ(kinds(*nav), QStringList({"HomeScreen", "SettingsPrivacyScreen"}));
    // Its fall-back is its parent from the table.
    EXPECT_EQ(nav->top().backFallback->kind, "SettingsScreen");
    EXPECT_FALSE(restore.isReady());
    nav->pop();
    QCoreApplication::processEvents();
    EXPECT_TRUE(restore.isReady());
}

TEST_F(NavFixture, ViewDescriptionAndTitles) {
    auto nav = makeNavigator();
    nav->pushRoute("settings/people");
    const QVariantMap top = nav->routeAt(nav->routeCount() - 1);
    EXPECT_EQ(top.value("kind"), "PeopleScreen");
    EXPECT_EQ(top.value("routeName"), "settings/people");
    EXPECT_EQ(top.value("url").toUrl(),
              QUrl("qrc:/qt/qml/Quillo/screens/shell/PlaceholderPage.qml"));
    // Without texts the titles are English; with them, the active language's.
    EXPECT_EQ(nav->pageTitle("PeopleScreen"), "People");
    LocalizationsNotifier l10n(QStringLiteral("hu"));
    AppNavigator::Hooks hooks;
    hooks.l10n = &l10n;
    AppNavigator hungarian(AppPage{"HomeScreen", {}}, "/", hooks);
    EXPECT_EQ(hungarian.pageTitle("PeopleScreen"), "Emberek");
    EXPECT_EQ(hungarian.pageTitle("ChatScreenForTest"), "ChatScreenForTest");
}

TEST(AppNavigatorProviderTest, WiresTheStackObserverAndTheHomeShell) {
    ProviderContainer c;
    bool handled = false;
    c.read(homeShellProvider).setHandler([&] {
        handled = true;
        return true;
    });
    auto& nav = c.read(appNavigatorProvider);
    EXPECT_EQ(c.read(appNavigationStackObserverProvider).stack(), QStringList({"/"}));
    nav.pushRoute("settings");
    EXPECT_EQ(c.read(appNavigationStackObserverProvider).stack(), QStringList({"/", "settings"}));
    nav.popAppRoute();
    nav.popAppRoute();  // at the home root: the home shell's own back
    EXPECT_TRUE(handled);
}
