// The chat's message list in a window, against the dev server: the rows past
// the screen's edge are made after the chat's first frame, on their own (no
// scrolling needed), scrolling up through them shows no gap, and a row the
// list hands another message on the way shows only that message.
#include "app_view_fixture.h"
#include "screens/chat/chat_list_model.h"
#include "screens/chat/chat_message_actions.h"
#include "screens/chat/chat_message_list_model.h"
#include "screens/chat/chat_screen.h"
#include "view_fixture.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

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

    // The message id the list's row `index` stands for, from the model.
    QString messageIdAt(int index) const {
        ChatListModel* rows = model->list();
        const int role = rows->roleNames().key("messageId", -1);
        return rows->data(rows->index(index), role).toString();
    }

    ChatScreenModel* model = nullptr;
};

// The first item under `parent` (itself included) with that object name.
QQuickItem* findIn(QQuickItem* parent, const QString& name) {
    if (!parent) return nullptr;
    if (parent->objectName() == name) return parent;
    for (QQuickItem* child : parent->childItems())
        if (QQuickItem* found = findIn(child, name)) return found;
    return nullptr;
}

// Every item under `parent` whose object name starts with `prefix`.
void findAllIn(QQuickItem* parent, const QString& prefix, QList<QQuickItem*>& out) {
    if (!parent) return;
    if (parent->objectName().startsWith(prefix)) out << parent;
    for (QQuickItem* child : parent->childItems()) findAllIn(child, prefix, out);
}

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

// An afternoon of the group's messages that differ in what a row shows:
// every third one a picture of its own, the others a text of their own,
// some with a reaction; `selected` are the ones the test selects, among the
// newest (the page the chat opens with).
struct MixedMessage {
    QString text;     // empty for a picture
    QString picture;  // the picture's file name, or empty
    bool reaction = false;
    bool selected = false;
};

std::map<QString, MixedMessage> seedMixed(DevServer& server, const QDateTime& now) {
    std::map<QString, MixedMessage> made;
    QJsonArray messages;
    for (int i = 0; i < 180; ++i) {
        const QString id = QString("m-mix-%1").arg(i);
        MixedMessage m;
        QJsonObject message{{"id", id},
                            {"senderId", i % 2 ? demo::kBenceId : demo::kCsillaId},
                            {"createdAt", now.addSecs(-(180 - i) * 60).toString(Qt::ISODate)}};
        if (i % 3 == 0) {
            m.picture = QString("gen-p%1.png").arg(i);
            message["type"] = "image";
            message["media"] = QJsonObject{{"url", "/api/media/file/" + m.picture},
                                           {"mimeType", "image/png"},
                                           {"width", 160},
                                           {"height", 120}};
        } else {
            m.text = QString("Mixed message %1 of the afternoon").arg(i);
            message["text"] = m.text;
        }
        if (i % 4 == 1) {
            m.reaction = true;
            message["reactions"] = QJsonArray{
                QJsonObject{{"userId", demo::kAdminId},
                            {"emoji", QString::fromUtf8("\u2764\uFE0F")},
                            {"at", now.addSecs(-(180 - i) * 60 + 30).toString(Qt::ISODate)}}};
        }
        m.selected = i >= 150 && i % 5 == 2;
        messages.append(message);
        made[id] = m;
    }
    server.control("add-messages",
                   {{"conversationId", demo::kGroupConversationId}, {"messages", messages}});
    return made;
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

// Scrolling through the whole afternoon and back, with some messages
// selected: the list hands rows that left the screen to the messages that
// come in, and every row on the way shows its own message's text, picture,
// reaction and selection, never those of the message it showed before.
TEST_F(ChatMessageListViewTest, ARowHandedAnotherMessageShowsOnlyThatMessage) {
    const auto messages = seedMixed(*server, client->clock.now());
    signInAndLoad("en");
    showChat(demo::kGroupConversationId);
    ASSERT_TRUE(waitFor([&] { return shown("chatMessageList") && model->listSettled(); }));
    QQuickItem* list = item("chatMessageList");
    ChatMessageActions* actions = model->actions();
    ASSERT_NE(actions, nullptr);
    for (const auto& [id, m] : messages)
        if (m.selected) actions->toggleSelect(id);
    ASSERT_TRUE(actions->property("selectionMode").toBool());
    ASSERT_EQ(actions->property("selectedIds").toStringList().size(), 6);
    settle(50);

    // Which messages each row item has shown, and every message checked.
    std::map<QQuickItem*, std::set<QString>> shownBy;
    std::set<QString> checked;
    const auto checkRows = [&](const std::string& where) {
        for (int i = 0; i < list->property("count").toInt(); ++i) {
            QQuickItem* row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                                      Q_ARG(int, i));
            const QString id = messageIdAt(i);
            const std::string name = id.toStdString();
            const auto expected = messages.find(id);
            if (!row || !row->isVisible() || expected == messages.end()) continue;
            const MixedMessage& m = expected->second;
            shownBy[row].insert(id);
            checked.insert(id);

            QQuickItem* bubble = findIn(row, "currentBubble");
            ASSERT_NE(bubble, nullptr) << name << where;
            EXPECT_EQ(bubble->property("row").value<QObject*>()->property("messageId").toString(),
                      id)
                << where;
            QQuickItem* text = findIn(row, "bubbleTextParagraph");
            EXPECT_EQ(text && text->isVisible() ? text->property("text").toString() : QString(),
                      m.text)
                << name << where;
            QQuickItem* picture = findIn(row, "networkPicture");
            const QString source =
                picture && picture->isVisible() ? picture->property("source").toString() : "";
            if (m.picture.isEmpty())
                EXPECT_TRUE(source.isEmpty()) << name << " shows " << source.toStdString() << where;
            else
                EXPECT_TRUE(source.contains(m.picture))
                    << name << " shows " << source.toStdString() << where;
            QList<QQuickItem*> chips;
            findAllIn(row, "reactionChip_", chips);
            const auto shownChips = std::count_if(chips.begin(), chips.end(),
                                                  [](QQuickItem* c) { return c->isVisible(); });
            EXPECT_EQ(shownChips, m.reaction ? 1 : 0) << name << where;
            QQuickItem* circle = findIn(row, "selectCircle");
            ASSERT_NE(circle, nullptr) << name << where;
            EXPECT_EQ(circle->property("name").toString(),
                      m.selected ? "check_circle_solid" : "radio_button_unchecked")
                << name << where;
        }
    };

    // Up to the oldest message, a wheel turn and a half at a time, then
    // back down to the newest.
    ChatMessageListModel* history = model->messages();
    for (int step = 0; step < 600; ++step) {
        const qreal top = list->property("originY").toReal();
        const qreal y = list->property("contentY").toReal();
        if (y <= top + 0.5 && !history->hasMore() && !history->loadingMore()) break;
        list->setProperty("contentY", std::max(top, y - 180));
        settle(16);
        ASSERT_NO_FATAL_FAILURE(checkRows(" going up, step " + std::to_string(step)));
    }
    EXPECT_FALSE(history->hasMore()) << "not at the oldest";
    EXPECT_EQ(checked.size(), messages.size()) << "messages never seen on screen";
    for (int step = 0; step < 600 && list->property("offsetFromNewest").toReal() > 0.5; ++step) {
        const qreal bottom = list->property("originY").toReal() +
                             list->property("contentHeight").toReal() - list->height() +
                             list->property("bottomMargin").toReal();
        list->setProperty("contentY", std::min(bottom, list->property("contentY").toReal() + 180));
        settle(16);
        ASSERT_NO_FATAL_FAILURE(checkRows(" going down, step " + std::to_string(step)));
    }

    // The list did hand rows on: some row showed several messages.
    size_t mostShown = 0;
    for (const auto& [row, ids] : shownBy) mostShown = std::max(mostShown, ids.size());
    EXPECT_GE(mostShown, 3u) << "no row was handed another message";
}
