/*
 * Checks where the menu of message actions is placed and how it behaves in a real window. The
 * placement part calls the geometry function with positions computed by hand. The rest goes
 * through MenuTest::open, which starts the asynchronous menu operation, waits until a menu exists
 * or the operation has ended, and leaves the test to click, press keys or dismiss. Results come
 * back through lists the callbacks append to, the `done` flag and `closedWhenCalled`, which shows
 * that the menu was already closing when an action ran.
 */
#include "widgets/message_text/message_action_menu.h"
#include "core/message_text/message_menu_placement.h"

#include "find_item.h"
#include "view_fixture.h"

namespace {

TEST(MessageMenuPlacement, StaysInsideTheWindow) {
    const QSizeF window(900, 760);
    // The expected values are left, top and height. The menu is 280 wide and centred on the press,
    // so a press at 450 gives 310. It keeps 12 from the window edges and 14 from the press.
    struct Case {
        const char* name;
        QPointF anchor;
        QMarginsF safe;
        int actions;
        MessageMenuPlacement expected;
    };
    // h = 64 + 16 + 116 + 52 * 3 = 352
    for (const Case& c : {
             Case{"middle: above the press", {450, 500}, {}, 3, {310, 500 - 352 - 14, 352}},
             Case{"near the top: below the press", {450, 100}, {}, 3, {310, 114, 352}},
             Case{"near the bottom: above", {450, 750}, {}, 3, {310, 750 - 352 - 14, 352}},
             Case{"top left corner", {2, 2}, {}, 3, {12, 16, 352}},
             Case{"right edge", {895, 300}, {}, 3, {900 - 280 - 12, 300 + 14, 352}},
             Case{"above would leave the window", {450, 340}, {}, 3, {310, 354, 352}},
             Case{"below would leave it too", {450, 400}, {}, 6, {310, 760 - 508 - 12, 508}},
             Case{"safe insets", {450, 380}, {40, 30, 0, 20}, 3, {310, 760 - 352 - 20 - 12, 352}},
         }) {
        // Above comes first, then below, then the lowest place that fits. A press at 340 would put
        // the menu at -26, so it goes below, to 354. With six actions and a press at 400, above
        // gives -122 and below ends at 922, so the top is 760 - 508 - 12 = 240. With the insets,
        // above gives 14, short of 30 + 12, and below ends at 746, past 728, so the top is 376.
        const auto p = placeMessageActionMenu(c.anchor, window, c.safe, true, true, c.actions);
        EXPECT_EQ(p, c.expected) << c.name << ": " << p.left << "," << p.top;
    }
    // A window too small for the menu: the lower bounds win.
    const auto tiny = placeMessageActionMenu({50, 50}, {200, 150}, {}, true, true, 6);
    // The highest left would be 200 - 280 - 12 = -92 and the highest top 150 - 508 - 12 = -370,
    // both under the lower limit of 12.
    EXPECT_EQ(tiny.left, 12);
    EXPECT_EQ(tiny.top, 12);
    EXPECT_EQ(messageMenuEstimatedHeight(false, false, 0), 16);
    EXPECT_EQ(messageMenuEstimatedHeight(false, false, 2), 16 + 104);
}

class MenuTest : public ViewTest {
protected:
    QQuickItem* host() {
        // The host is made once and used again, so one test can open several menus in turn.
        if (!root) showText("import QtQuick\nItem { objectName: \"host\" }\n");
        return qobject_cast<QQuickItem*>(root);
    }

    // Opens the menu; `done` turns true when the operation completes.
    void open(QPointF anchor, QList<MessageMenuAction> actions,
              QList<MessageMenuTimestampLine> stamps = {}, QStringList reactions = {},
              QString active = {}, std::function<void(QString)> onReact = {}) {
        done = false;
        // Passing `context` ties the completion callback, which writes to this fixture, to an
        // object that dies with the fixture.
        QCoro::connect(showMessageActionMenu(host(), std::move(actions), QStringLiteral("Cancel"),
                                             anchor, std::move(stamps), std::move(reactions),
                                             std::move(active), std::move(onReact)),
                       &context, [this] { done = true; });
        // Under load the menu may take more than a moment to be made; with
        // nothing to show the operation ends without one.
        ASSERT_TRUE(QTest::qWaitFor([this] { return done || menu() != nullptr; }, 10000));
        // A failed ASSERT above leaves only this helper, not the test that called it, so a test
        // has to check for itself that it has something to work on.
        settle(250);
    }

    MessageActionMenuModel* menu() const {
        return view->contentItem()->findChild<MessageActionMenuModel*>();
    }

    QList<MessageMenuAction> threeActions(QStringList* calls) {
        QList<MessageMenuAction> out;
        for (const char* name : {"Reply", "Copy", "Delete"}) {
            MessageMenuAction a;
            a.icon = QStringLiteral("chat");
            a.label = QString::fromLatin1(name);
            a.color = QColor(0xFF2E7D32);
            a.destructive = a.label == QLatin1String("Delete");
            // `calls` must outlive the menu, while `name` points at a string literal and stays
            // valid. closing() is read inside the callback because afterwards the order of closing
            // and calling could no longer be told.
            a.onTap = [this, calls, name] {
                *calls << QString::fromLatin1(name);
                closedWhenCalled = menu() && menu()->closing();
            };
            out << a;
        }
        return out;
    }

    QObject context;
    bool done = false;
    bool closedWhenCalled = false;
};

TEST_F(MenuTest, OpensInsideTheWindowFromEveryEdge) {
    QStringList calls;
    const QSizeF size = view->size();
    for (const QPointF anchor :
         {QPointF(3, 3), QPointF(size.width() - 3, 3), QPointF(3, size.height() - 3),
          QPointF(size.width() - 3, size.height() - 3), QPointF(size.width() / 2, 3),
          QPointF(size.width() / 2, size.height() / 2)}) {
        MessageMenuTimestampLine sent{QStringLiteral("Sent"),
                                      QStringLiteral("Dec 7 2:05 PM"),
                                      QStringLiteral("check_circle"),
                                      QColor(0xFF7C6FF0),
                                      false,
                                      VantroReceiptState::delivered};
        open(anchor, threeActions(&calls), {sent}, {QStringLiteral("x")}, {}, [](QString) {});
        QQuickItem* column = findItem(view->contentItem(), QStringLiteral("messageMenuColumn"));
        ASSERT_NE(column, nullptr);
        const QRectF box = column->mapRectToScene(QRectF(0, 0, column->width(), column->height()));
        EXPECT_GE(box.left(), 12 - 0.5) << anchor.x() << "," << anchor.y();
        EXPECT_GE(box.top(), 12 - 0.5) << anchor.x() << "," << anchor.y();
        EXPECT_LE(box.right(), size.width() - 12 + 0.5) << anchor.x() << "," << anchor.y();
        EXPECT_LE(box.bottom(), size.height() - 12 + 0.5) << anchor.x() << "," << anchor.y();
        if (anchor.y() < 100) {
            EXPECT_GT(box.top(), anchor.y());  // below the press
        }
        // The old menu must be gone before the next round, since open() would take it for the new
        // one and stop waiting.
        menu()->dismiss();
        settle(300);
    }
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(MenuTest, ATapOutsideClosesWithoutACall) {
    QStringList calls;
    QStringList reacted;
    open({450, 400}, threeActions(&calls), {}, {QStringLiteral("x")}, {},
         [&](QString e) { reacted << e; });
    ASSERT_NE(menu(), nullptr);
    // The point at x = 20 lies left of the menu, whose left edge is near 450 - 140 = 310.
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 740));
    // Gone after its fade, however long the fade takes under load.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done && menu() == nullptr; }, 10000));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(reacted.isEmpty());
}

TEST_F(MenuTest, ARowClosesTheMenuThenCallsBack) {
    QStringList calls;
    open({450, 400}, threeActions(&calls));
    QQuickItem* row = findItem(view->contentItem(), QStringLiteral("messageMenuAction1"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier,
                      row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    settle(300);
    EXPECT_EQ(calls, QStringList{QStringLiteral("Copy")});
    EXPECT_TRUE(closedWhenCalled);
    EXPECT_TRUE(done);
}

TEST_F(MenuTest, AnEmojiClosesTheMenuThenReports) {
    QStringList reacted;
    bool closedFirst = false;
    // The cell reaction1 is expected to report entry 1 of this set, whatever the list passed to
    // open() holds.
    const QString thumbs = messageMenuReactionSet()[1];
    open({450, 400}, {}, {}, {QStringLiteral("x")}, thumbs, [&](QString e) {
        reacted << e;
        closedFirst = menu() && menu()->closing();
    });
    // Reactions only: the bar and no card.
    auto* card = findItem(view->contentItem(), QStringLiteral("messageMenuCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->isVisible());
    // The current reaction is tinted; tapping it again reports it.
    auto* cell = findItem(view->contentItem(), QStringLiteral("reaction1"));
    ASSERT_NE(cell, nullptr);
    auto* circle = findItem(cell, QStringLiteral("reactionCircle"));
    EXPECT_GT(circle->property("color").value<QColor>().alpha(), 0);
    auto* other = findItem(findItem(view->contentItem(), QStringLiteral("reaction0")),
                           QStringLiteral("reactionCircle"));
    EXPECT_EQ(other->property("color").value<QColor>().alpha(), 0);
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier,
                      cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2)).toPoint());
    settle(300);
    EXPECT_EQ(reacted, QStringList{thumbs});
    EXPECT_TRUE(closedFirst);
    EXPECT_TRUE(done);
}

TEST_F(MenuTest, NothingToShowOpensNothing) {
    open({450, 400}, {}, {}, {QStringLiteral("x")});  // reactions without a callback
    // The operation ends by itself, which lets open() return without a menu instead of waiting out
    // its 10 seconds.
    EXPECT_TRUE(done);
    EXPECT_EQ(menu(), nullptr);
}

TEST_F(MenuTest, DestructiveRowsAreRedAndEscapeCloses) {
    QStringList calls;
    open({450, 400}, threeActions(&calls));
    auto* row = findItem(view->contentItem(), QStringLiteral("messageMenuAction2"));
    ASSERT_NE(row, nullptr);
    auto* label = findItem(row, QStringLiteral("label"));
    // All three actions were given the same colour, 0xFF2E7D32, and neither label takes it: the
    // destructive one is red and the plain one has a dark colour of its own.
    EXPECT_EQ(label->property("color").value<QColor>(), QColor(0xFFE05252));
    auto* plain = findItem(findItem(view->contentItem(), QStringLiteral("messageMenuAction0")),
                           QStringLiteral("label"));
    EXPECT_EQ(plain->property("color").value<QColor>(), QColor(0xFF1A1430));
    // The picture and the colour checks come before the wait for the keyboard, so a skip costs
    // only the Escape part.
    grab(QStringLiteral("message_action_menu.png"));
    // Keys reach the menu once the window has the keyboard (a bare X server
    // without a window manager may never give it).
    if (!QTest::qWaitForWindowActive(view.get(), 2000))
        GTEST_SKIP() << "the window never became active";
    QTest::keyClick(view.get(), Qt::Key_Escape);
    settle(300);
    EXPECT_TRUE(done);
    EXPECT_TRUE(calls.isEmpty());
}

}  // namespace
