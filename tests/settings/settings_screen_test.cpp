// The settings hub offscreen over a client of the dev server: the main
// card's rows by the account's role and the cats' tracking, rows and the
// header following changes without leaving the page, the group chat row with
// the home preference, the update dot by phase, the loader while nobody is
// signed in, where every row leads, and the texts and order in English and
// Hungarian.
#include "screens/settings/settings_screen.h"

#include "app_view_fixture.h"
#include "core/prefs/window_prefs.h"
#include "core/updates/app_update_notifier.h"
#include "core/updates/app_version.h"
#include "services/updates/app_update_service.h"

#include <QQuickItem>

#include <algorithm>
#include <functional>

namespace {

// The update state set by the test: the hub only shows it.
class ShownUpdateState : public AppUpdateNotifier {
public:
    using AppUpdateNotifier::AppUpdateNotifier;
    void show(AppUpdatePhase phase) {
        AppUpdateSnapshot s = state();
        s.phase = phase;
        setState(std::move(s));
    }
};

const QStringList kEveryonesRows = {"settingsAppStyleRow", "settingsLanguageRow",
                                    "settingsCameraRow",   "settingsJournalRow",
                                    "settingsPrivacyRow",  "settingsStorageRow"};

class SettingsHubTest : public AppViewTest {
protected:
    void SetUp() override {
        AppViewTest::SetUp();
        auto& c = client->container;
        auto state = std::make_unique<ShownUpdateState>(c.read(appUpdateServiceProvider),
                                                        client->clock, client->db());
        updates = state.get();
        c.overrideWith<AppUpdateNotifier>(appUpdateProvider, std::move(state));
    }
    void TearDown() override {
        AppViewTest::TearDown();
        // Turning the home's card off is remembered for the whole process.
        setPreloadedHideGroupChatCardOnHome(false);
    }

    // The hub in `locale`, signed in as `email` first unless it is null.
    void showHub(const char* locale, const char* email, QSize size = {480, 900}) {
        auto& c = client->container;
        c.read(appLocalizationsProvider).setLocale(QString::fromLatin1(locale));
        if (email) {
            ASSERT_TRUE(client->signIn(QString::fromLatin1(email)));
        }
        AppNavigator::Hooks hooks;
        hooks.l10n = &c.read(appLocalizationsProvider);
        nav = std::make_unique<AppNavigator>(AppPage{"SettingsScreen", {}}, "settings", hooks);
        model = new SettingsScreenModel(c);
        show(
            "screens/settings/SettingsScreen.qml",
            {{"model", QVariant::fromValue(model)}, {"navigator", QVariant::fromValue(nav.get())}});
        model->setParent(view->rootObject());
        view->resize(size);
        settle(100);
    }

    AppUser me() const { return *client->container.read(sessionProvider).state().me; }
    void setRole(const char* role) {
        AppUser user = me();
        user.role = QString::fromLatin1(role);
        client->container.read(sessionProvider).updateMe(user);
        // Rows come in at the next layout pass.
        settle(50);
    }
    void setTracking(bool serverEnabled, bool hasAccess) {
        KittenTrackingState s;
        s.serverEnabled = serverEnabled;
        s.hasAccess = hasAccess;
        client->container.read(kittenTrackingProvider).replace(s);
        settle(50);
    }

    // Where an item lies in the list's content.
    double contentY(QQuickItem* it) const {
        auto* content = item("settingsList")->property("contentItem").value<QQuickItem*>();
        return it->mapToItem(content, QPointF(0, 0)).y();
    }
    // Of these names, the visible ones in the order they stand top to bottom.
    QStringList inOrder(const QStringList& names) const {
        QList<QQuickItem*> found;
        for (const QString& name : names) {
            QQuickItem* it = item(name);
            if (it && it->isVisible()) found << it;
        }
        std::sort(found.begin(), found.end(),
                  [&](QQuickItem* a, QQuickItem* b) { return contentY(a) < contentY(b); });
        QStringList out;
        for (QQuickItem* it : found) out << it->objectName();
        return out;
    }
    // The main card's rows as shown, in one line.
    QString mainRows() const {
        QStringList names = kEveryonesRows;
        names << "settingsKittenRow"
              << "settingsAdminRow";
        return inOrder(names).join(' ');
    }
    // Scrolls the list until the item stands inside it, then taps it.
    void tap(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        QQuickItem* list = item("settingsList");
        const double most = list->property("contentHeight").toDouble() - list->height();
        list->setProperty("contentY", std::clamp(contentY(target) - 16, 0.0, std::max(0.0, most)));
        settle(50);
        click(name);
        settle(50);
    }
    QString titleOf(const QString& row) const {
        QQuickItem* it = item(row);
        return it ? it->property("title").toString() : QString();
    }
    QString subtitleOf(const QString& row) const {
        QQuickItem* it = item(row);
        return it ? it->property("subtitle").toString() : QString();
    }

    ShownUpdateState* updates = nullptr;
    std::unique_ptr<AppNavigator> nav;
    SettingsScreenModel* model = nullptr;
};

struct RowsCase {
    const char* name;
    const char* email;
    const char* role;  // replaces the server's when given
    bool trackingOn;
    bool trackingAccess;
    QStringList rows;
    bool pill;
};

class SettingsHubRowsTest : public SettingsHubTest,
                            public ::testing::WithParamInterface<RowsCase> {};

}  // namespace

// Who sees which rows: the administrator row and pill for the role "admin"
// exactly, the cats' row only while tracking is on and open to the user.
TEST_P(SettingsHubRowsTest, TheMainCardShowsTheRowsTheAccountMaySee) {
    const RowsCase c = GetParam();
    showHub("en", c.email);
    setTracking(c.trackingOn, c.trackingAccess);
    if (c.role) setRole(c.role);
    EXPECT_EQ(mainRows(), c.rows.join(' '));
    EXPECT_EQ(shown("settingsAdminPill"), c.pill);
    EXPECT_EQ(textOf("settingsProfileName"), me().displayName);
    EXPECT_EQ(textOf("settingsProfileEmail"), me().email);
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, SettingsHubRowsTest,
    ::testing::Values(
        RowsCase{"User", demo::kBenceEmail, nullptr, false, false, kEveryonesRows, false},
        RowsCase{"Admin", demo::kAdminEmail, nullptr, false, false,
                 kEveryonesRows + QStringList{"settingsAdminRow"}, true},
        RowsCase{"AdminInAnotherCase", demo::kAdminEmail, "Admin", false, false, kEveryonesRows,
                 false},
        RowsCase{"TrackingWithoutAccess", demo::kBenceEmail, nullptr, true, false, kEveryonesRows,
                 false},
        RowsCase{"TrackingOffWithAccess", demo::kBenceEmail, nullptr, false, true, kEveryonesRows,
                 false},
        RowsCase{"TrackingOpen", demo::kBenceEmail, nullptr, true, true,
                 QStringList{"settingsAppStyleRow", "settingsLanguageRow", "settingsKittenRow",
                             "settingsCameraRow", "settingsJournalRow", "settingsPrivacyRow",
                             "settingsStorageRow"},
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// The role, the cats' tracking and the home's group card preference change
// while the hub is open: rows, pill and the group card follow at once.
TEST_F(SettingsHubTest, RowsComeAndGoWithoutLeavingThePage) {
    showHub("en", demo::kAdminEmail);
    ASSERT_TRUE(mainRows().contains("settingsAdminRow"));
    EXPECT_FALSE(shown("settingsNewGroupRow"));

    setRole("user");
    EXPECT_FALSE(mainRows().contains("settingsAdminRow"));
    EXPECT_FALSE(shown("settingsAdminPill"));
    setRole("admin");
    EXPECT_TRUE(mainRows().endsWith("settingsStorageRow settingsAdminRow"));
    EXPECT_TRUE(shown("settingsAdminPill"));

    setTracking(true, true);
    EXPECT_TRUE(mainRows().contains("settingsLanguageRow settingsKittenRow settingsCameraRow"));
    setTracking(true, false);
    EXPECT_FALSE(mainRows().contains("settingsKittenRow"));

    auto& hideGroupCard = client->container.read(hideGroupChatCardOnHomeProvider);
    hideGroupCard.setHidden(true);
    settle(50);
    ASSERT_TRUE(shown("settingsNewGroupRow"));
    const QStringList around = {"settingsAdminRow", "settingsNewGroupRow",
                                "settingsNotificationsRow"};
    EXPECT_EQ(inOrder(around).join(' '), around.join(' '));
    EXPECT_EQ(titleOf("settingsNewGroupRow"), "Start a group chat");
    EXPECT_EQ(subtitleOf("settingsNewGroupRow"), "Bring several people into one conversation");
    hideGroupCard.setHidden(false);
    settle(50);
    EXPECT_FALSE(shown("settingsNewGroupRow"));
}

// The red dot beside the update row's chevron, for the two phases that wait
// for the user and no other.
TEST_F(SettingsHubTest, TheUpdateDotShowsOnlyWhileAnUpdateWaits) {
    showHub("en", demo::kBenceEmail);
    const QList<std::pair<AppUpdatePhase, bool>> phases = {
        {AppUpdatePhase::idle, false},        {AppUpdatePhase::checking, false},
        {AppUpdatePhase::upToDate, false},    {AppUpdatePhase::updateAvailable, true},
        {AppUpdatePhase::downloading, false}, {AppUpdatePhase::downloadComplete, true},
        {AppUpdatePhase::installing, false},  {AppUpdatePhase::error, false}};
    for (const auto& [phase, dot] : phases) {
        updates->show(phase);
        settle();
        EXPECT_EQ(shown("settingsAppUpdatesDot"), dot) << "phase " << int(phase);
    }
}

// Nobody signed in: a loader and nothing else; the hub fills in once
// somebody signs in and empties again when they sign out.
TEST_F(SettingsHubTest, ALoaderAloneWhileNobodyIsSignedIn) {
    showHub("en", nullptr);
    ASSERT_TRUE(shown("settingsLoader"));
    EXPECT_EQ(item("settingsLoader")->width(), 36);
    for (const char* absent : {"diagnosticsTitle", "diagnosticsBack", "settingsList"})
        EXPECT_FALSE(shown(absent)) << absent;

    ASSERT_TRUE(client->signIn(QString::fromLatin1(demo::kAdminEmail)));
    ASSERT_TRUE(waitFor([&] { return shown("settingsProfileHeader"); }));
    EXPECT_FALSE(shown("settingsLoader"));
    EXPECT_EQ(textOf("diagnosticsTitle"), "Settings");
    EXPECT_EQ(textOf("settingsProfileName"), "Anna");
    EXPECT_EQ(textOf("settingsProfileEmail"), "anna@quillo.test");

    awaitTask(client->session().logout());
    ASSERT_TRUE(waitFor([&] { return shown("settingsLoader"); }));
    EXPECT_FALSE(shown("settingsList"));
    EXPECT_FALSE(shown("diagnosticsTitle"));
}

// Every row, the header and the group row open their own page.
TEST_F(SettingsHubTest, EveryRowOpensItsPage) {
    client->container.read(hideGroupChatCardOnHomeProvider).setHidden(true);
    showHub("en", demo::kAdminEmail);
    setTracking(true, true);
    const QList<std::pair<const char*, const char*>> rows = {
        {"settingsProfileHeader", "SettingsProfileScreen"},
        {"settingsAppStyleRow", "SettingsAppStyleScreen"},
        {"settingsLanguageRow", "LanguageSettingsScreen"},
        {"settingsKittenRow", "SettingsKittenScreen"},
        {"settingsCameraRow", "SettingsCameraScreen"},
        {"settingsJournalRow", "SettingsJournalScreen"},
        {"settingsPrivacyRow", "SettingsPrivacyScreen"},
        {"settingsStorageRow", "SettingsStorageScreen"},
        {"settingsAdminRow", "SettingsAdminScreen"},
        {"settingsNewGroupRow", "NewGroupScreen"},
        {"settingsNotificationsRow", "SettingsNotificationsScreen"},
        {"settingsAppUpdatesRow", "AppUpdateScreen"},
        {"settingsFunFactsRow", "SettingsFunFactsScreen"},
        {"settingsServerRow", "StatsScreen"},
        {"settingsDiagnosticRow", "DebugScreen"}};
    for (const auto& [row, page] : rows) {
        tap(QString::fromLatin1(row));
        EXPECT_EQ(nav->depth(), 2) << row;
        EXPECT_EQ(nav->top().page.kind, QString::fromLatin1(page)) << row;
        while (nav->depth() > 1) nav->popAppRoute();
    }
}

struct HubWords {
    const char* locale;
    const char* pill;
    const char* hint;
    QStringList captions;
    const char* storageSubtitle;
    const char* groupRow;
    const char* version;
};

class SettingsHubWordsTest : public SettingsHubTest,
                             public ::testing::WithParamInterface<HubWords> {};

// The whole hub top to bottom, in its order and with its texts.
TEST_P(SettingsHubWordsTest, TheHubInItsOrderAndLanguage) {
    const HubWords w = GetParam();
    const QString locale = QString::fromLatin1(w.locale);
    client->container.read(hideGroupChatCardOnHomeProvider).setHidden(true);
    showHub(w.locale, demo::kAdminEmail, {480, 820});
    setTracking(true, true);
    QStringList everything = {
        "settingsProfileHeader", "settingsAppStyleRow",      "settingsLanguageRow",
        "settingsKittenRow",     "settingsCameraRow",        "settingsJournalRow",
        "settingsPrivacyRow",    "settingsStorageRow",       "settingsAdminRow",
        "settingsNewGroupRow",   "settingsNotificationsRow", "settingsAppUpdatesRow",
        "settingsFunFactsRow",   "settingsServerRow",        "settingsDiagnosticRow",
        "settingsSignOutRow",    "settingsMadeBy",           "settingsVersion"};
    EXPECT_EQ(inOrder(everything).join(' '), everything.join(' '));

    EXPECT_EQ(textOf("settingsAdminPillText"), QString::fromUtf8(w.pill));
    EXPECT_EQ(textOf("settingsProfileHint"), QString::fromUtf8(w.hint));
    QList<QQuickItem*> shownCaptions;
    for (QQuickItem* caption : item("settingsList")->findChildren<QQuickItem*>())
        if (caption->objectName() == "settingsSectionCaption" && caption->isVisible())
            shownCaptions << caption;
    std::sort(shownCaptions.begin(), shownCaptions.end(),
              [&](QQuickItem* a, QQuickItem* b) { return contentY(a) < contentY(b); });
    QStringList captions;
    for (QQuickItem* caption : shownCaptions) captions << caption->property("text").toString();
    EXPECT_EQ(captions.join('|'), w.captions.join('|'));
    EXPECT_EQ(subtitleOf("settingsStorageRow"), QString::fromUtf8(w.storageSubtitle));
    EXPECT_EQ(titleOf("settingsNewGroupRow"), QString::fromUtf8(w.groupRow));
    EXPECT_EQ(textOf("settingsVersion"), QString::fromUtf8(w.version) + appVersionLabel());
    EXPECT_EQ(textOf("settingsMadeBy"), "Made by Brontel");
    grab(QStringLiteral("settings_hub_top_%1.png").arg(locale));

    QQuickItem* list = item("settingsList");
    list->setProperty("contentY", list->property("contentHeight").toDouble() - list->height());
    settle(50);
    grab(QStringLiteral("settings_hub_end_%1.png").arg(locale));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SettingsHubWordsTest,
    ::testing::Values(
        HubWords{"en", "Administrator", "Tap to edit profile",
                 QStringList{"NOTIFICATIONS", "APP UPDATES", "DIAGNOSTIC"},
                 "Cache, database, and downloaded files", "Start a group chat", "Version "},
        HubWords{"hu", "Adminisztr\u00E1tor", "Koppints a profil szerkeszt\u00E9s\u00E9hez",
                 QStringList{"\u00C9RTES\u00CDT\u00C9SEK", "ALKALMAZ\u00C1SFRISS\u00CDT\u00C9SEK",
                             "DIAGNOSZTIKA"},
                 "Gyors\u00EDt\u00F3t\u00E1r, adatb\u00E1zis \u00E9s let\u00F6lt\u00F6tt "
                 "f\u00E1jlok",
                 "Csoportos besz\u00E9lget\u00E9s ind\u00EDt\u00E1sa", "Verzi\u00F3 "}),
    [](const auto& info) { return std::string(info.param.locale); });
