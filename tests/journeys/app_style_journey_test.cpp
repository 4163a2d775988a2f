// "Look & behaviour" as a person reaches it from the settings: switches
// turned there and the other identity chosen are still there after a
// restart, link previews off leaves the social preview rows disabled with
// their own values, and hiding the home's "Start a group chat" card moves
// that action to the settings hub.

#include "journey.h"

namespace {

class AppStyleJourney : public Journey {
protected:
    void openAppStyle() {
        ASSERT_TRUE(waitShown(QStringLiteral("railSettings")));
        click(QStringLiteral("railSettings"));
        ASSERT_TRUE(
            scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsAppStyleRow")));
        ASSERT_TRUE(waitShown(QStringLiteral("appIdentityCard_1")));
        EXPECT_TRUE(waitStill(find(QStringLiteral("appIdentityCard_1"))));
    }
    void back() { ASSERT_TRUE(clickTopmost(QStringLiteral("diagnosticsBack"))); }
    // A screenshot once the pointer is off the rows and every switch has
    // come to rest.
    void shot(const QString& name) {
        if (QQuickItem* title = find(QStringLiteral("diagnosticsTitle"))) hover(title);
        for (QQuickItem* thumb : findAll(QStringLiteral("appSwitchThumb")))
            EXPECT_TRUE(waitStill(thumb));
        screenshot(name);
    }
    // Scrolls the page to the row and clicks it, as a person would.
    void turn(const QString& row) {
        ASSERT_TRUE(scrollAndClick(QStringLiteral("appStyleList"), row)) << row.toStdString();
    }
    bool scrolledTo(const QString& row) {
        return scrollIntoView(QStringLiteral("appStyleList"), row);
    }
    bool on(const QString& row) const {
        QQuickItem* tile = find(row);
        return tile && tile->property("checked").toBool();
    }
    bool changeable(const QString& row) const {
        QQuickItem* tile = find(row);
        return tile && tile->property("interactive").toBool();
    }
    bool selected(int identity) const {
        QQuickItem* card = find(QStringLiteral("appIdentityCard_%1").arg(identity));
        return card && card->property("selected").toBool();
    }
    // The subtitle the row shows.
    QString subtitle(const QString& row) const {
        QQuickItem* tile = find(row);
        if (!tile) return {};
        for (QQuickItem* line :
             tile->findChildren<QQuickItem*>(QStringLiteral("settingsTileSubtitle")))
            if (line->isVisible()) return shownText(line);
        return {};
    }
    // Scrolls the home to its end: whether it offers "Start a group chat".
    bool homeOffersGroupCard() {
        QQuickItem* home = find(QStringLiteral("homeCardsScroller"));
        if (!home) return false;
        for (int i = 0; i < 6; ++i)
            wheel(home, QPointF(home->width() / 2, home->height() / 2), -1200);
        settle();
        return find(QStringLiteral("newGroupAction")) != nullptr;
    }
};

}  // namespace

TEST_F(AppStyleJourney, ChoicesStayOverARestartAndTheGroupCardMovesToTheSettings) {
    startApp(QStringLiteral("en"));
    signIn(QString::fromLatin1(demo::kAdminEmail));
    ASSERT_TRUE(waitForText(QStringLiteral("Quillo"), QStringLiteral("railIdentityName")));
    ASSERT_TRUE(waitFor([&] { return homeOffersGroupCard(); }));

    openAppStyle();
    EXPECT_TRUE(selected(0));
    EXPECT_TRUE(waitShown(QStringLiteral("appStyleHideActivity")))
        << "Anna may see the cats, so the activity card row is offered";
    shot(QStringLiteral("app_style_journey_top_en.png"));

    // Bubble animations off: the row says what that means.
    turn(QStringLiteral("appStyleBubbleAnimations"));
    ASSERT_TRUE(waitFor([&] { return !on(QStringLiteral("appStyleBubbleAnimations")); }));
    EXPECT_EQ(subtitle(QStringLiteral("appStyleBubbleAnimations")),
              QStringLiteral("Messages appear and disappear instantly"));

    // Link previews off: Instagram and TikTok stay on but cannot be changed.
    turn(QStringLiteral("appStyleLinkPreviews"));
    ASSERT_TRUE(waitFor([&] { return !on(QStringLiteral("appStyleLinkPreviews")); }));
    ASSERT_TRUE(scrolledTo(QStringLiteral("appStyleTiktokPreviews")));
    EXPECT_FALSE(changeable(QStringLiteral("appStyleInstagramPreviews")));
    EXPECT_TRUE(on(QStringLiteral("appStyleInstagramPreviews")));
    clickItem(find(QStringLiteral("appStyleInstagramPreviews")));
    settle();
    EXPECT_TRUE(on(QStringLiteral("appStyleInstagramPreviews"))) << "a disabled row does not react";
    shot(QStringLiteral("app_style_journey_chats_en.png"));

    // Start videos with sound.
    turn(QStringLiteral("appStyleVideoMuted"));
    ASSERT_TRUE(waitFor([&] { return !on(QStringLiteral("appStyleVideoMuted")); }));
    shot(QStringLiteral("app_style_journey_bottom_en.png"));

    // The other identity: the window's title strip over the page shows its name.
    turn(QStringLiteral("appIdentityCard_1"));
    ASSERT_TRUE(waitFor([&] { return selected(1) && !selected(0); }));
    EXPECT_TRUE(waitForText(QStringLiteral("QL"), QStringLiteral("windowTitle")));

    // The home's rail shows it after a restart.
    restartApp(QString());
    ASSERT_TRUE(waitShown(QStringLiteral("homeScreen")));
    EXPECT_TRUE(waitForText(QStringLiteral("QL"), QStringLiteral("railIdentityName")));
    openAppStyle();
    EXPECT_TRUE(selected(1));
    EXPECT_FALSE(selected(0));
    ASSERT_TRUE(scrolledTo(QStringLiteral("appStyleTiktokPreviews")));
    EXPECT_FALSE(on(QStringLiteral("appStyleBubbleAnimations")));
    EXPECT_FALSE(on(QStringLiteral("appStyleLinkPreviews")));
    EXPECT_TRUE(on(QStringLiteral("appStyleInstagramPreviews")));
    EXPECT_FALSE(changeable(QStringLiteral("appStyleInstagramPreviews")));
    EXPECT_FALSE(changeable(QStringLiteral("appStyleTiktokPreviews")));
    EXPECT_TRUE(on(QStringLiteral("appStyleImdbPreviews")));
    ASSERT_TRUE(scrolledTo(QStringLiteral("appStyleVideoMuted")));
    EXPECT_FALSE(on(QStringLiteral("appStyleVideoMuted")));
    EXPECT_FALSE(on(QStringLiteral("appStyleRestoreTab")));

    // Hiding the home's group card: the hub offers the action instead, and
    // the home no longer does.
    turn(QStringLiteral("appStyleHideGroupChat"));
    ASSERT_TRUE(waitFor([&] { return on(QStringLiteral("appStyleHideGroupChat")); }));
    back();
    ASSERT_TRUE(waitShown(QStringLiteral("settingsAppStyleRow")));
    EXPECT_TRUE(
        scrollIntoView(QStringLiteral("settingsList"), QStringLiteral("settingsNewGroupRow")))
        << "the hub offers no group row";
    EXPECT_TRUE(findText(QStringLiteral("Start a group chat"))) << "the hub offers no group row";
    back();
    ASSERT_TRUE(waitGone(QStringLiteral("settingsScreen")));
    ASSERT_TRUE(waitShown(QStringLiteral("homeCardsScroller")));
    EXPECT_FALSE(homeOffersGroupCard());
}

TEST_F(AppStyleJourney, InHungarian) {
    startApp(QStringLiteral("hu"));
    signIn(QString::fromLatin1(demo::kAdminEmail));
    openAppStyle();
    EXPECT_TRUE(waitForText(QString::fromUtf8("Megjelenés és viselkedés")));
    EXPECT_TRUE(
        waitForText(QString::fromUtf8("2. lehetőség"), QStringLiteral("appIdentityOption")));
    shot(QStringLiteral("app_style_journey_top_hu.png"));

    turn(QStringLiteral("appStyleCompactThumbnails"));
    ASSERT_TRUE(waitFor([&] { return on(QStringLiteral("appStyleCompactThumbnails")); }));
    EXPECT_EQ(subtitle(QStringLiteral("appStyleCompactThumbnails")),
              QString::fromUtf8("A fotók és videók keskenyebbek a csevegésben"));
    turn(QStringLiteral("appStyleRestoreTab"));
    ASSERT_TRUE(waitFor([&] { return on(QStringLiteral("appStyleRestoreTab")); }));
    shot(QStringLiteral("app_style_journey_bottom_hu.png"));

    restartApp(QString());
    ASSERT_TRUE(waitShown(QStringLiteral("homeScreen")));
    openAppStyle();
    ASSERT_TRUE(scrolledTo(QStringLiteral("appStyleCompactThumbnails")));
    EXPECT_TRUE(on(QStringLiteral("appStyleCompactThumbnails")));
    EXPECT_EQ(subtitle(QStringLiteral("appStyleCompactThumbnails")),
              QString::fromUtf8("A fotók és videók keskenyebbek a csevegésben"));
    ASSERT_TRUE(scrolledTo(QStringLiteral("appStyleRestoreTab")));
    EXPECT_TRUE(on(QStringLiteral("appStyleRestoreTab")));
}
