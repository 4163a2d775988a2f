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
    click(QStringLiteral("newGroupAction"));
    ASSERT_TRUE(waitShown(QStringLiteral("newGroupScreen")));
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
