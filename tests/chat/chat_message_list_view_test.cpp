// The chat's message list in a window, against the dev server: the rows past
// the screen's edge are made after the chat's first frame, on their own (no
// scrolling needed), and scrolling up through them shows no gap.
#include "app_view_fixture.h"
#include "screens/chat/chat_screen.h"
#include "view_fixture.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

class ChatMessageListViewTest : public AppViewTest {
protected:
    void showChat(const QString& id) {
        showText(QString(R"(
import QtQuick
import Quillo
Item {
    width: 520; height: 760
    ChatScreen {
        objectName: "screenUnderTest"
        anchors.fill: parent
        conversationId: "%1"
        embedded: true
    }
}
)")
                     .arg(id)
                     .toUtf8());
        model = item("screenUnderTest")->property("model").value<ChatScreenModel*>();
        ASSERT_NE(model, nullptr);
    }

    // The group chat over 120 messages of an afternoon, shown and settled at
    // its newest end: its message list, or null when it never got there.
    QQuickItem* openAfternoon();

    // The rows the list has made, by index, with their tops and heights in
    // the list's content coordinates.
    struct Built {
        qreal top = 0;
        qreal height = 0;
    };
    std::map<int, Built> builtRows(QQuickItem* list) const {
        std::map<int, Built> rows;
        for (int i = 0; i < list->property("count").toInt(); ++i) {
            QQuickItem* row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                                      Q_ARG(int, i));
            if (row) rows[i] = {row->y(), row->height()};
        }
        return rows;
    }

    ChatScreenModel* model = nullptr;
};

void seedAfternoon(DevServer& server, const QDateTime& now) {
    QJsonArray history;
    for (int i = 0; i < 120; ++i)
        history.append(
            QJsonObject{{"senderId", i % 2 ? demo::kBenceId : "u-csilla"},
                        {"text", QString("Message %1 of a long afternoon").arg(i)},
                        {"createdAt", now.addSecs(-(120 - i) * 60).toString(Qt::ISODate)}});
    server.control("seed-history",
                   {{"conversationId", demo::kGroupConversationId}, {"messages", history}});
}

QQuickItem* ChatMessageListViewTest::openAfternoon() {
    seedAfternoon(*server, client->clock.now());
    signInAndLoad("en");
    showChat(demo::kGroupConversationId);
    if (!model || !waitFor([&] { return shown("chatMessageList") && model->listSettled(); }))
        return nullptr;
    return item("chatMessageList");
}

}  // namespace

// Once the chat is on screen, the list makes the rows above its top edge
// between frames, without the reader scrolling: the next scroll up finds
// them made. The list stays at the newest end meanwhile.
TEST_F(ChatMessageListViewTest, RowsAboveTheScreenAreMadeAfterTheFirstFrameWithoutScrolling) {
    QQuickItem* list = openAfternoon();
    ASSERT_NE(list, nullptr);
    // Made a few at a time between frames: wait until they reach well past
    // the top edge (the list keeps 600 px of them).
    qreal reach = 0;
    EXPECT_TRUE(waitFor([&] {
        settle(20);
        const auto rows = builtRows(list);
        if (rows.empty()) return false;
        const qreal viewTop =
            list->property("contentY").toReal() + list->property("topMargin").toReal();
        qreal highest = viewTop;
        for (const auto& [index, row] : rows) highest = std::min(highest, row.top);
        reach = viewTop - highest;
        return reach >= 450;
    })) << "rows made above the screen: "
        << reach << " px";
    EXPECT_NEAR(list->property("offsetFromNewest").toReal(), 0, 0.5) << "the list did not move";
}

// Scrolling up a screen in steps the size of a wheel turn: at every step
// the rows on screen run without a gap from the bottom edge to the top edge.
TEST_F(ChatMessageListViewTest, ScrollingUpShowsRowsWithoutGaps) {
    QQuickItem* list = openAfternoon();
    ASSERT_NE(list, nullptr);
    settle(50);

    const qreal height = list->height();
    const qreal topMargin = list->property("topMargin").toReal();
    const qreal bottomMargin = list->property("bottomMargin").toReal();
    const qreal start = list->property("contentY").toReal();
    for (qreal scrolled = 0; scrolled <= height; scrolled += 120) {
        list->setProperty("contentY", start - scrolled);
        settle(16);
        const qreal y = list->property("contentY").toReal();
        const qreal top = y + topMargin;
        const qreal bottom = y + height - bottomMargin;
        // Index 0 is the newest, at the bottom: each row on screen ends
        // where the newer one below it begins.
        int previous = -1;
        qreal previousTop = 0;
        for (const auto& [index, row] : builtRows(list)) {
            if (row.top + row.height <= top || row.top >= bottom) continue;
            if (previous < 0) {
                EXPECT_GE(row.top + row.height, bottom - 0.5)
                    << "the bottom of the screen is empty at " << scrolled << " px";
            } else {
                EXPECT_EQ(index, previous + 1) << "a row missing at " << scrolled << " px";
                EXPECT_NEAR(row.top + row.height, previousTop, 0.5)
                    << "a gap above row " << previous << " at " << scrolled << " px";
            }
            previous = index;
            previousTop = row.top;
        }
        ASSERT_GE(previous, 0) << "no row on screen at " << scrolled << " px";
        EXPECT_LE(previousTop, top + 0.5)
            << "the top of the screen is empty at " << scrolled << " px";
    }
}
