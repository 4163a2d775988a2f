// "Look & behaviour" offscreen: every switch row stores its preference and
// shows the subtitle of its new value, and a client started again over the
// same files shows what was chosen; the social preview rows stand disabled
// with their own values while link previews are off; the identity cards;
// the activity card row by the pet tracking gates, and its change going to
// the dev server.
#include "screens/settings/settings_app_style_screen.h"

#include "chat_client_fixture.h"
#include "core/base/prefs.h"
#include "core/prefs/chat_prefs.h"
#include "core/prefs/window_prefs.h"
#include "core/shell/app_identity.h"
#include "core/shell/app_theme.h"
#include "core/shell/localizations.h"
#include "core/shell/session_position.h"
#include "dev_server_view_fixture.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The preloaded values the start-up leaves behind, back to a fresh
// installation's, so that no test starts from another's choices.
void resetAppStylePreloads() {
    // Each of these returns to its own default, which is true for some and false for others. The
    // three below have no such object and get their fresh value written out.
    for (BoolPreference* preference :
         {&imdbPreviewsEnabledPreference(), &youtubePreviewsEnabledPreference(),
          &linkPreviewsEnabledPreference(), &instagramPreviewsEnabledPreference(),
          &tiktokPreviewsEnabledPreference(), &videoStartMutedPreference(),
          &chatBubbleAnimationsPreference(), &compactChatMediaThumbnailsPreference()})
        preference->setPreloaded(preference->defaultValue());
    setPreloadedHideGroupChatCardOnHome(false);
    setPreloadedOpenLastTabOnStart(false);
    preloadAppIdentityIndex(0);
}

// Tests call startClient() and then showPage(), and repeat the pair to play a restart. All clients
// of one test share the folder in m_dir, which is how a choice survives from one to the next.
class AppStyleScreenTest : public DevServerViewTest {
protected:
    void SetUp() override {
        DevServerViewTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // Also done here and not only in TearDown(), since a test of another suite in the same
        // process may have left its choices behind.
        resetAppStylePreloads();
    }
    void TearDown() override {
        // The view goes first, and the page's model with it as a child of the root object; only
        // then may the client that the model was built over go.
        closeView();
        m_client.reset();
        resetAppStylePreloads();
        ViewTest::TearDown();
    }

    // A client over the test's files, its saved choices read as the
    // start-up reads them (a second call is the next start).
    void startClient(const QString& locale) {
        // An open page still uses the old container, so it has to close before that client is
        // destroyed. Every call therefore needs a new showPage().
        closeView();
        m_client.reset();
        // The same folder each time: the new client finds the files the previous one wrote.
        m_client = std::make_unique<ChatClient>(m_dir.filePath("client"), server->baseUrl());
        m_client->container.read(appLocalizationsProvider).setLocale(locale);
        // The preloaded values live longer than a client. Reading them from the saved files again
        // replaces what the previous run left in memory, so a page opened afterwards shows what
        // was really stored.
        preloadAppIdentityIndex(loadSavedIdentityIndex());
        preloadChatPreferences();
        setPreloadedHideGroupChatCardOnHome(loadSavedHideGroupChatCardOnHome());
        setPreloadedOpenLastTabOnStart(loadSavedOpenLastTabOnStart());
    }
    // The default height of 1700 has every row inside the window, so each can be clicked without
    // scrolling. Tests that pass 900 have to call scrollTo() for the lower rows.
    SettingsAppStyleScreenModel* showPage(QSize size = {560, 1700}) {
        view = std::make_unique<QQuickView>();
        // Needed before show() loads the page, as the QML modules are looked up along this path.
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setColor(Qt::white);
        auto* model = new SettingsAppStyleScreenModel(m_client->container);
        show("screens/settings/SettingsAppStyleScreen.qml",
             {{"model", QVariant::fromValue(model)}});
        // Possible only now, because the root object exists once the page is loaded. From here on
        // the model is deleted together with the view.
        model->setParent(view->rootObject());
        view->resize(size);
        settle(50);
        return model;
    }
    // The text an item inside the row shows.
    QString inside(const QString& row, const QString& name) const {
        // A missing row returns a text that names it, so a failed comparison says which row was
        // not found. A row that exists but shows no such item gives an empty text.
        QQuickItem* found = item(row);
        if (!found) return QStringLiteral("<no row %1>").arg(row);
        // Hidden items are passed over, so a text that is present but not visible does not count.
        for (QQuickItem* i : found->findChildren<QQuickItem*>())
            if (i->objectName() == name && i->isVisible()) return i->property("text").toString();
        return {};
    }
    // Null when the row or its switch is missing; clickAt() reports that as a failure.
    QQuickItem* switchOf(const QString& row) const {
        QQuickItem* found = item(row);
        return found ? found->findChild<QQuickItem*>("settingsTileSwitch") : nullptr;
    }
    // The row has to exist here and in interactive(): neither checks for null, so ask shown()
    // first where that is in doubt.
    bool checked(const QString& row) const { return item(row)->property("checked").toBool(); }
    bool interactive(const QString& row) const {
        return item(row)->property("interactive").toBool();
    }
    void clickAt(QQuickItem* target) {
        ASSERT_NE(target, nullptr);
        // The middle of the item in window coordinates. The click is a real mouse event and goes
        // to whatever lies at that point, so the item has to be scrolled into the window.
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        settle();
    }
    // Scrolls the page as far as `contentY`, or to its end when that is nearer.
    void scrollTo(qreal contentY) {
        QQuickItem* list = item("appStyleList");
        // The largest possible offset. With content 1500 high in a list of 900 it is 600:
        // scrollTo(400) stops at 400 and scrollTo(2000) at 600. Content shorter than the list
        // gives a negative end, which the lower limit turns into 0.
        const qreal end = list->property("contentHeight").toReal() - list->height();
        list->setProperty("contentY", std::max<qreal>(0, std::min(contentY, end)));
        settle(50);
    }
    // Keeps "never written" apart from "written as false": a key without a value gives an empty
    // optional.
    std::optional<bool> stored(const char* key) const {
        return Prefs::instance().boolean(QString::fromLatin1(key));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ChatClient> m_client;
};

// One switch row with the key it writes and what it should show. The texts belong to the value and
// not to the click: a row that starts on shows subtitleOn first and subtitleOff after the change.
struct AppStyleSwitchCase {
    const char* row;
    const char* key;
    bool fresh;  // what a fresh installation shows
    const char* subtitleOn;
    const char* subtitleOff;
    bool bySwitch;  // flipped on the switch itself rather than on the row
};

// In an order that changes every social preview before link previews go off.
const AppStyleSwitchCase kAppStyleSwitchCases[] = {
    {"appStyleHideGroupChat", "hide_group_chat_card_on_home", false,
     "Remove the card from Home; start a group from Settings instead",
     "Remove the card from Home; start a group from Settings instead", false},
    {"appStyleBubbleAnimations", "chat_bubble_animations", true,
     "New messages slide in; deleted messages fade out", "Messages appear and disappear instantly",
     true},
    {"appStyleCompactThumbnails", "compact_chat_media_thumbnails", false,
     "Photos and videos use a narrower width in chat",
     "Photos and videos use a wider width in chat", false},
    {"appStyleImdbPreviews", "imdb_previews_enabled", true,
     "Show movie cards when someone shares an IMDb link", "IMDb links appear as plain text only",
     false},
    {"appStyleYoutubePreviews", "youtube_previews_enabled", true,
     "Show video cards when someone shares a YouTube link",
     "YouTube links appear as plain text only", true},
    {"appStyleInstagramPreviews", "instagram_previews_enabled", true,
     "Show cards when someone shares an Instagram post or reel",
     "Instagram links appear as plain text only", false},
    {"appStyleTiktokPreviews", "tiktok_previews_enabled", true,
     "Show cards when someone shares a TikTok video", "TikTok links appear as plain text only",
     false},
    {"appStyleLinkPreviews", "link_previews_enabled", true,
     "Show rich cards when someone shares a website link",
     "Website links appear as plain text only", false},
    {"appStyleRestoreTab", "open_last_tab_on_start", false,
     "Reopen the same chat or tab you had open when you last closed the app",
     "Reopen the same chat or tab you had open when you last closed the app", true},
    {"appStyleVideoMuted", "video_start_muted", true,
     "Videos open without sound until you tap unmute",
     "Videos open without sound until you tap unmute", false},
};

}  // namespace

TEST_F(AppStyleScreenTest, EverySwitchStoresItsValueShowsItsSubtitleAndSurvivesARestart) {
    // The table decides the order of the clicks. Link previews come after the Instagram and TikTok
    // rows, because those two stop reacting once link previews are off.
    startClient("en");
    showPage();
    for (const AppStyleSwitchCase& c : kAppStyleSwitchCases) {
        SCOPED_TRACE(c.row);
        const QString row = QString::fromLatin1(c.row);
        ASSERT_TRUE(shown(row));
        // As an example, the bubble animation row starts on with "New messages slide in…" and no
        // stored value. The click stores false, clears the switch and shows "Messages appear and
        // disappear instantly".
        EXPECT_EQ(checked(row), c.fresh);
        EXPECT_EQ(inside(row, "settingsTileSubtitle"),
                  QString::fromUtf8(c.fresh ? c.subtitleOn : c.subtitleOff));
        EXPECT_FALSE(stored(c.key).has_value()) << "nothing is written before a change";

        // Both ways of changing a value are covered: some rows are clicked in their middle, others
        // on the switch itself.
        clickAt(c.bySwitch ? switchOf(row) : item(row));
        // An empty optional equals neither true nor false, so this also fails when nothing was
        // written.
        EXPECT_EQ(stored(c.key), !c.fresh);
        EXPECT_EQ(checked(row), !c.fresh);
        // The switch is checked besides the row, since the two hold the value in separate
        // properties.
        EXPECT_EQ(switchOf(row)->property("checked").toBool(), !c.fresh);
        EXPECT_EQ(inside(row, "settingsTileSubtitle"),
                  QString::fromUtf8(c.fresh ? c.subtitleOff : c.subtitleOn));
    }

    // The next start shows every changed value.
    startClient("en");
    // A new view and a new model, so nothing seen below can be left over from the page that was
    // clicked.
    showPage();
    for (const AppStyleSwitchCase& c : kAppStyleSwitchCases) {
        SCOPED_TRACE(c.row);
        const QString row = QString::fromLatin1(c.row);
        EXPECT_EQ(checked(row), !c.fresh);
        EXPECT_EQ(inside(row, "settingsTileSubtitle"),
                  QString::fromUtf8(c.fresh ? c.subtitleOff : c.subtitleOn));
    }
    // Link previews are off, so the social rows stand disabled after the restart too.
    EXPECT_FALSE(interactive("appStyleInstagramPreviews"));
    EXPECT_FALSE(interactive("appStyleTiktokPreviews"));
    // The IMDb row does not depend on link previews and stays usable, though it stands among the
    // previews.
    EXPECT_TRUE(interactive("appStyleImdbPreviews"));

    // And flipped back, the stored values follow again.
    for (const AppStyleSwitchCase& c : kAppStyleSwitchCases) {
        // Passes over Instagram and TikTok: their turn comes before link previews are switched on
        // again, so they are still disabled. They keep their stored false.
        if (!interactive(QString::fromLatin1(c.row))) continue;
        // This time always on the row, so the rows changed by their switch before are now tested
        // the other way too.
        clickAt(item(QString::fromLatin1(c.row)));
        EXPECT_EQ(stored(c.key), c.fresh) << c.row;
    }
}

TEST_F(AppStyleScreenTest, SocialPreviewRowsAreDisabledWithTheirOwnValuesWhileLinkPreviewsAreOff) {
    startClient("en");
    showPage({560, 900});
    // The window is only 900 high, and the chat rows lie below the first sections.
    scrollTo(400);
    // Instagram is switched off and TikTok left on, so the two disabled rows hold different
    // values. A row that merely copied the link preview switch would show up below.
    clickAt(item("appStyleInstagramPreviews"));
    ASSERT_EQ(stored("instagram_previews_enabled"), false);

    clickAt(item("appStyleLinkPreviews"));
    ASSERT_EQ(stored("link_previews_enabled"), false);
    for (const char* row : {"appStyleInstagramPreviews", "appStyleTiktokPreviews"}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(interactive(row));
        // The switch has to be disabled itself, or a click on it would still get through although
        // the row does not react.
        EXPECT_FALSE(switchOf(row)->isEnabled());
    }
    EXPECT_FALSE(checked("appStyleInstagramPreviews")) << "its own stored value";
    EXPECT_TRUE(checked("appStyleTiktokPreviews")) << "its own stored value";
    EXPECT_EQ(inside("appStyleInstagramPreviews", "settingsTileSubtitle"),
              "Instagram links appear as plain text only");
    // Takes the pointer off the rows and gives running animations time to end, so that the picture
    // does not depend on them.
    QTest::mouseMove(view.get(), QPoint(2, 2));
    settle(300);
    grab("app_style_link_previews_off_en.png");

    // Neither the row nor the switch reacts, and nothing is written.
    auto& tiktok = m_client->container.read(tiktokPreviewsEnabledProvider);
    // Watches the notifier and not just the final value, so a change that is taken back at once
    // would be noticed too.
    QSignalSpy tiktokChanges(&tiktok, &NotifierBase::changed);
    clickAt(item("appStyleTiktokPreviews"));
    clickAt(switchOf("appStyleTiktokPreviews"));
    clickAt(item("appStyleInstagramPreviews"));
    EXPECT_EQ(tiktokChanges.count(), 0);
    // TikTok was never changed, so its key must still be missing: switching link previews off may
    // not write a value for it.
    EXPECT_FALSE(stored("tiktok_previews_enabled").has_value());
    EXPECT_EQ(stored("instagram_previews_enabled"), false);
    EXPECT_TRUE(checked("appStyleTiktokPreviews"));
    EXPECT_FALSE(checked("appStyleInstagramPreviews"));

    // Back on: both change again, from the values they kept.
    clickAt(item("appStyleLinkPreviews"));
    EXPECT_TRUE(interactive("appStyleInstagramPreviews"));
    EXPECT_TRUE(interactive("appStyleTiktokPreviews"));
    EXPECT_FALSE(checked("appStyleInstagramPreviews"));
    clickAt(item("appStyleTiktokPreviews"));
    // The first value ever written for TikTok. It is false because the click started from the true
    // the row had kept while disabled.
    EXPECT_EQ(stored("tiktok_previews_enabled"), false);
    EXPECT_FALSE(checked("appStyleTiktokPreviews"));
}

TEST_F(AppStyleScreenTest, TappingTheOtherIdentitySelectsItAndTheSelectedOneSendsNothing) {
    startClient("en");
    auto* model = showPage({560, 900});
    AppIdentityNotifier& identity = m_client->container.read(appIdentityProvider);
    QSignalSpy identityChanges(&identity, &NotifierBase::changed);
    // Remembered as it is, missing or not: tapping the selected card must leave it exactly so and
    // may not write the same index again.
    const std::optional<qint64> storedBefore = Prefs::instance().integer("app_identity_index");

    EXPECT_EQ(inside("appIdentityCard_0", "appIdentityName"), "Quillo");
    EXPECT_EQ(inside("appIdentityCard_0", "appIdentityOption"), "Option 1");
    EXPECT_EQ(inside("appIdentityCard_1", "appIdentityOption"), "Option 2");
    // The cards share the width equally, whatever the length of their texts.
    EXPECT_DOUBLE_EQ(item("appIdentityCard_0")->width(), item("appIdentityCard_1")->width());
    EXPECT_TRUE(item("appIdentityCard_0")->property("selected").toBool());
    EXPECT_FALSE(item("appIdentityCard_1")->property("selected").toBool());

    click("appIdentityCard_0");
    settle(50);
    // The card was selected already, so neither a signal nor a write may follow.
    EXPECT_EQ(identityChanges.count(), 0);
    EXPECT_EQ(Prefs::instance().integer("app_identity_index"), storedBefore);
    grab("app_style_identity_first_en.png");

    // What the cards show once the 200 ms change has run: the chosen one
    // filled with the primary colour at 8 %, the other pale.
    QSignalSpy selection(model, &SettingsAppStyleScreenModel::selectedIdentityChanged);
    click("appIdentityCard_1");
    EXPECT_EQ(identity.state().index, 1);
    EXPECT_EQ(Prefs::instance().integer("app_identity_index"), 1);
    EXPECT_EQ(selection.count(), 1);
    EXPECT_TRUE(item("appIdentityCard_1")->property("selected").toBool());
    EXPECT_FALSE(item("appIdentityCard_0")->property("selected").toBool());
    // Away from the cards, which light up under the pointer.
    QTest::mouseMove(view.get(), QPoint(2, 2));
    settle(400);
    const QImage shot = grab("app_style_identity_second_en.png");
    // Reads the pixel 6 units in from the left and bottom edges of the card, where its fill lies.
    // The scene position serves directly as the image position, which holds while one unit is one
    // pixel.
    const auto fillOf = [&](const char* card) {
        QQuickItem* target = item(card);
        const QPointF inner = target->mapToScene(QPointF(6, target->height() - 6));
        return shot.pixelColor(inner.toPoint());
    };
    const QColor primary = AppTheme().primary;
    const QColor chosen = fillOf("appIdentityCard_1");
    // One channel of the primary colour at 8 % over white. A channel of 0 gives 234.6, rounded to
    // 235, and a full one gives 234.6 + 20.4 = 255. The tolerance of 3 takes up rounding in the
    // drawing.
    const auto mixed = [&](qreal channel) { return qRound(255 * 0.92 + channel * 255 * 0.08); };
    EXPECT_NEAR(chosen.red(), mixed(primary.redF()), 3);
    EXPECT_NEAR(chosen.green(), mixed(primary.greenF()), 3);
    EXPECT_NEAR(chosen.blue(), mixed(primary.blueF()), 3);
    // The other card has a solid fill without blending, so it is compared exactly.
    EXPECT_EQ(fillOf("appIdentityCard_0"), QColor("#F7F5FF"));

    // Chosen again after a restart.
    startClient("en");
    // Read back by startClient() from the saved index, so both the card and the notifier have to
    // show the second identity.
    showPage({560, 900});
    EXPECT_TRUE(item("appIdentityCard_1")->property("selected").toBool());
    EXPECT_EQ(m_client->container.read(appIdentityProvider).state().index, 1);
}

TEST_F(AppStyleScreenTest, TheActivityRowFollowsTheTrackingGatesWithoutLeavingThePage) {
    startClient("en");
    auto* model = showPage({560, 900});
    // Follows every insertion and removal in the row list and aborts the test when the model's
    // signals do not match its rows. It has to be attached before the first change.
    QAbstractItemModelTester tester(model->homeRows(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto& tracking = m_client->container.read(kittenTrackingProvider);
    // The row needs both gates, so just the first and the last case show it. The last repeats the
    // first to check that a row that has left can come back on the same page.
    const struct {
        bool serverEnabled;
        bool hasAccess;
        bool shown;
    } cases[] = {
        {true, true, true},    {true, false, false}, {false, true, false},
        {false, false, false}, {true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.serverEnabled) + "/" + std::to_string(c.hasAccess));
        KittenTrackingState state;
        state.serverEnabled = c.serverEnabled;
        state.hasAccess = c.hasAccess;
        // Set in every case, so that a row that appears must take its value from this state and
        // show itself switched on.
        state.hideActivityCard = true;
        // Puts the state in directly, without a server, which lets the test choose combinations
        // freely.
        tracking.replace(state);
        settle(20);
        EXPECT_EQ(shown("appStyleHideActivity"), c.shown);
        const QStringList expected =
            c.shown ? QStringList{"appStyleHideGroupChat", "appStyleHideActivity"}
                    : QStringList{"appStyleHideGroupChat"};
        // The model's list is compared as well as the page: the activity row comes after the group
        // chat row when it returns, and the group chat row stays throughout.
        EXPECT_EQ(model->homeRows()->shownIds(), expected);
        if (c.shown) {
            EXPECT_TRUE(checked("appStyleHideActivity"));
            EXPECT_EQ(inside("appStyleHideActivity", "settingsTileTitle"), "Hide Activity card");
        }
    }
    grab("app_style_top_en.png");
    // More than the page has, so this goes to its end, where the keyboard shortcuts row is.
    scrollTo(2000);
    EXPECT_TRUE(shown("keyboardShortcutsRow"));
    grab("app_style_bottom_en.png");
}

TEST_F(AppStyleScreenTest, HideActivityGoesToTheServerAndMovesOnceItIsTaken) {
    startClient("en");
    // From here on the tracking state comes from the dev server. It is switched before the
    // sign-in, so the account's settings are loaded through it.
    KittenTrackingNotifier& tracking = m_client->useRealKittenTracking();
    ASSERT_TRUE(m_client->signIn(demo::kAdminEmail));
    // All four have to hold: a state that is loaded but still refreshing could change again during
    // the test, and without both gates the row would not be there.
    ASSERT_TRUE(waitFor([&] {
        const auto& s = tracking.state();
        return s.loaded && !s.refreshing && s.serverEnabled && s.hasAccess;
    }));
    showPage({560, 900});
    ASSERT_TRUE(shown("appStyleHideActivity"));
    EXPECT_FALSE(checked("appStyleHideActivity"));

    // Held by the server for a while: the switch waits for its answer.
    server->control("delay-next",
                    {{"path", "/api/tractive/me/settings"}, {"method", "PATCH"}, {"ms", 1500}});
    clickAt(item("appStyleHideActivity"));
    EXPECT_FALSE(checked("appStyleHideActivity"));
    ASSERT_TRUE(waitFor([&] { return checked("appStyleHideActivity"); }));
    EXPECT_EQ(lastRequest(*server, "PATCH", "/api/tractive/me/settings").value("body"),
              (QJsonObject{{"hideActivityCard", true}}));
    // Signs in separately and asks the server itself, so the value found is the one stored there
    // and not the client's copy.
    const QString token = server->signIn(demo::kAdminEmail).object()["accessToken"].toString();
    EXPECT_TRUE(server->request("GET", "/api/tractive/me/settings", QJsonValue::Null, token)
                    .object()["hideActivityCard"]
                    .toBool());

    // Refused: the server's value stays on the switch.
    const int reloadsBefore = requestCount(*server, "GET", "/api/tractive/me/settings");
    server->control("fail-next", {{"path", "/api/tractive/me/settings"}, {"method", "PATCH"}});
    clickAt(item("appStyleHideActivity"));
    ASSERT_TRUE(waitFor([&] {
        return requestCount(*server, "GET", "/api/tractive/me/settings") > reloadsBefore &&
               !tracking.state().refreshing;
    }));
    settle(50);
    // Still on from the first half: the second click asked for off, and the server did not take
    // it.
    EXPECT_TRUE(checked("appStyleHideActivity"));
    EXPECT_TRUE(tracking.state().hideActivityCard);
}

TEST_F(AppStyleScreenTest, InHungarian) {
    startClient("hu");
    KittenTrackingState open;
    open.serverEnabled = true;
    open.hasAccess = true;
    // Both gates open without a server, so that the activity row is there to be translated. It is
    // set before the page is shown, so the page starts with the row.
    m_client->container.read(kittenTrackingProvider).replace(open);
    showPage({560, 900});
    EXPECT_EQ(root->property("title").toString(), QString::fromUtf8("Megjelenés és viselkedés"));
    EXPECT_EQ(inside("appIdentityCard_1", "appIdentityOption"), QString::fromUtf8("2. lehetőség"));
    EXPECT_EQ(inside("appStyleHideActivity", "settingsTileTitle"),
              QString::fromUtf8("Aktivitás kártya elrejtése"));
    QStringList captions;
    // Collects the captions of all sections as they are displayed, so the comparison covers their
    // number, order and capitals in one go.
    for (QQuickItem* i : root->findChildren<QQuickItem*>())
        if (i->objectName() == "settingsSectionCaption") captions << i->property("text").toString();
    EXPECT_EQ(captions,
              QStringList({QString::fromUtf8("ALKALMAZÁS IKON STÍLUS"),
                           QString::fromUtf8("KEZDŐKÉPERNYŐ"), QString::fromUtf8("CSEVEGÉSEK"),
                           QString::fromUtf8("VISELKEDÉS")}));
    grab("app_style_top_hu.png");

    EXPECT_EQ(inside("appStyleBubbleAnimations", "settingsTileSubtitle"),
              QString::fromUtf8("Az új üzenetek becsúsznak; a töröltek eltűnnek"));
    // Brings the chat rows into the 900 high window: their texts can be read from outside it, but
    // a click cannot reach them there.
    scrollTo(400);
    clickAt(item("appStyleBubbleAnimations"));
    EXPECT_EQ(inside("appStyleBubbleAnimations", "settingsTileSubtitle"),
              QString::fromUtf8("Az üzenetek azonnal megjelennek és eltűnnek"));
    // Changes two rows in all, so the picture below shows the Hungarian texts of the switched-off
    // state.
    clickAt(item("appStyleLinkPreviews"));
    EXPECT_EQ(inside("appStyleLinkPreviews", "settingsTileSubtitle"),
              QString::fromUtf8("A weboldal linkek egyszerű szövegként jelennek meg"));
    grab("app_style_chats_hu.png");
    scrollTo(2000);
    grab("app_style_bottom_hu.png");
}
