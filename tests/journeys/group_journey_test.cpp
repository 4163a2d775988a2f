// Starting a group chat from the home and writing in it straight away.

#include "journey.h"

namespace {

class GroupJourney : public Journey {};

}  // namespace

// The new group opens as a page of its own, with its composer, and the first
// message goes out from there.
TEST_F(GroupJourney, ANewGroupOpensWithItsComposerAndTakesAMessage) {
    startApp();
    signIn(QString::fromLatin1(demo::kAdminEmail));
    // The cats' cards fill in above the action and push it down as they
    // come: the home is scrolled to its end until the action shows and
    // stays put, clear of the floating navigation bar, and clicked again
    // when a card coming in moved it away before the click landed. The
    // scroller is found again for each turn: the home's panel may have been
    // built afresh since the last one.
    ASSERT_TRUE(waitShown(QStringLiteral("kittenHomeCard")));
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* home = find(QStringLiteral("homeCardsScroller"));
        if (!home || !waitStill(home)) return false;
        wheel(home, QPointF(home->width() / 2, home->height() / 2), -1200);
        QQuickItem* action = find(QStringLiteral("newGroupAction"));
        if (!action || !action->isEnabled() || !waitStill(action)) return false;
        clickItem(action);
        return waitShown(QStringLiteral("newGroupScreen"), 3000);
    }));
    click(QStringLiteral("groupNameField"));
    type(QStringLiteral("Weekend trip"));
    click(QStringLiteral("tick_") + QString::fromLatin1(demo::kBenceId));
    click(QStringLiteral("tick_") + QString::fromLatin1(demo::kCsillaId));
    click(QStringLiteral("createGroupButton"));

    ASSERT_TRUE(waitForText(QStringLiteral("Weekend trip"), QStringLiteral("chatTitle")));
    ASSERT_TRUE(waitShown(QStringLiteral("composerField"))) << "the group's page has no composer";
    screenshot(QStringLiteral("group_page_with_composer.png"));
    click(QStringLiteral("composerField"));
    type(QStringLiteral("Who brings the tent?"));
    press(Qt::Key_Return);
    EXPECT_TRUE(waitForText(QStringLiteral("Who brings the tent?"), QStringLiteral("bubbleText")));
}
