// The chat as a person meets it: signed in, a conversation opened from the
// rail, a message written and sent, answered, reacted to, changed, deleted
// and found again; and what a partner's messages do to the window.

#include "journey.h"
#include "partner.h"

#include <QFont>

namespace {

// What the menus and the confirm say in one language.
struct ChatWords {
    const char* language;
    const char* reply;
    const char* edit;
    const char* remove;
    const char* select;
    const char* deleteTitle;
};

const ChatWords kEnglish{"en", "Reply", "Edit", "Delete", "Select", "Delete message?"};
const ChatWords kHungarian{"hu", "Válasz", "Szerkesztés", "Törlés", "Kijelölés", "Üzenet törlése?"};

class ChatJourney : public Journey {
protected:
    // Signed in as Anna with her chat with Bence open from the rail.
    void openDirectChat(const QString& language = QStringLiteral("en")) {
        startApp(language);
        signIn(QString::fromLatin1(demo::kAdminEmail));
        click(QStringLiteral("railEntry_") + kDirectChat);
        ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    }

    void send(const QString& text) {
        click(QStringLiteral("composerField"));
        type(text);
        press(Qt::Key_Return);
        ASSERT_TRUE(waitForText(text, QStringLiteral("bubbleText"))) << text.toStdString();
    }

    void openMenuOn(const QString& text) { openMessageMenu(text); }

    void chooseFromMenu(const QString& label) {
        clickShowing(QStringLiteral("messageMenuAction*"), label);
        ASSERT_TRUE(waitGone(QStringLiteral("messageMenuCard")));
    }

    // The delete confirm is open with its title: confirms it.
    void confirmDelete(const ChatWords& words) {
        ASSERT_TRUE(waitShown(QStringLiteral("choiceDialogTitle")))
            << "the delete confirm did not open";
        EXPECT_TRUE(
            waitForText(QString::fromUtf8(words.deleteTitle), QStringLiteral("choiceDialogTitle")));
        click(QStringLiteral("choice_delete"));
        ASSERT_TRUE(waitGone(QStringLiteral("choiceDialogTitle")));
    }
};

class ChatDeleteJourney : public ChatJourney, public ::testing::WithParamInterface<ChatWords> {};

}  // namespace

TEST_F(ChatJourney, SignInOpenAChatFromTheRailAndSendAMessage) {
    openDirectChat();
    EXPECT_TRUE(waitForText(QStringLiteral("Bence"), QStringLiteral("chatTitle")));

    send(QStringLiteral("Hello from the real window"));
    // The field is empty again, ready for the next one.
    EXPECT_TRUE(
        waitFor([&] { return shownText(find(QStringLiteral("composerField"))).isEmpty(); }));
}

// Reply, react and edit through the message menu, then find the edited
// message through the chat's search.
TEST_F(ChatJourney, ReplyReactEditAndSearchThroughTheMenus) {
    openDirectChat();
    send(QStringLiteral("Shall we walk the dog"));

    openMenuOn(QStringLiteral("Shall we walk the dog"));
    chooseFromMenu(QStringLiteral("Reply"));
    ASSERT_TRUE(waitShown(QStringLiteral("replyBanner")));
    click(QStringLiteral("composerField"));
    type(QStringLiteral("At six, I mean"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitForText(QStringLiteral("At six, I mean"), QStringLiteral("bubbleText")));
    EXPECT_TRUE(
        waitForText(QStringLiteral("Shall we walk the dog"), QStringLiteral("replyPreviewText")));
    EXPECT_TRUE(waitGone(QStringLiteral("replyBanner")));

    // A reaction from the menu's bar shows as a chip under the message.
    const int chipsBefore = int(findAll(QStringLiteral("reactionChip_*")).size());
    // The reaction bar is offered once the server has the message: until
    // then the menu is closed and opened again, as a person would.
    ASSERT_TRUE(waitFor([&] {
        openMenuOn(QStringLiteral("At six, I mean"));
        if (waitShown(QStringLiteral("reaction0"), 1000)) return true;
        press(Qt::Key_Escape);
        waitGone(QStringLiteral("messageMenuCard"));
        return false;
    }));
    click(QStringLiteral("reaction0"));
    EXPECT_TRUE(waitGone(QStringLiteral("messageMenuCard")));
    EXPECT_TRUE(waitFor(
        [&] { return int(findAll(QStringLiteral("reactionChip_*")).size()) > chipsBefore; }));

    openMenuOn(QStringLiteral("At six, I mean"));
    chooseFromMenu(QStringLiteral("Edit"));
    ASSERT_TRUE(waitShown(QStringLiteral("editBanner")));
    EXPECT_EQ(shownText(find(QStringLiteral("composerField"))), QStringLiteral("At six, I mean"));
    click(QStringLiteral("composerField"));
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("At seven after all"));
    press(Qt::Key_Return);
    EXPECT_TRUE(waitForText(QStringLiteral("At seven after all"), QStringLiteral("bubbleText")));
    EXPECT_TRUE(waitTextGone(QStringLiteral("At six, I mean"), QStringLiteral("bubbleText")));
    EXPECT_TRUE(waitGone(QStringLiteral("editBanner")));

    click(QStringLiteral("chatSearch"));
    ASSERT_TRUE(waitShown(QStringLiteral("chatSearchField")));
    click(QStringLiteral("chatSearchField"));
    type(QStringLiteral("seven"));
    press(Qt::Key_Return);
    EXPECT_TRUE(waitForText(QStringLiteral("At seven after all"), QStringLiteral("hitLabel")));
}

// Delete from the message menu and from the selection, in both languages:
// the confirm opens, says what it asks, and the message goes.
TEST_P(ChatDeleteJourney, DeleteFromTheMenuAndFromTheSelection) {
    const ChatWords words = GetParam();
    openDirectChat(QString::fromLatin1(words.language));
    send(QStringLiteral("This one goes by the menu"));
    send(QStringLiteral("This one goes by selection"));

    openMenuOn(QStringLiteral("This one goes by the menu"));
    chooseFromMenu(QString::fromUtf8(words.remove));
    confirmDelete(words);
    screenshot(QStringLiteral("chat_deleted_%1.png").arg(QString::fromLatin1(words.language)));
    EXPECT_TRUE(
        waitTextGone(QStringLiteral("This one goes by the menu"), QStringLiteral("bubbleText")));

    openMenuOn(QStringLiteral("This one goes by selection"));
    chooseFromMenu(QString::fromUtf8(words.select));
    ASSERT_TRUE(waitShown(QStringLiteral("chatSelectionHeader")));
    click(QStringLiteral("selectionDelete"));
    ASSERT_TRUE(waitShown(QStringLiteral("choiceDialogTitle")));
    screenshot(
        QStringLiteral("chat_delete_confirm_%1.png").arg(QString::fromLatin1(words.language)));
    click(QStringLiteral("choice_delete"));
    EXPECT_TRUE(
        waitTextGone(QStringLiteral("This one goes by selection"), QStringLiteral("bubbleText")));
    EXPECT_TRUE(waitGone(QStringLiteral("chatSelectionHeader")));
    // The rest of the chat is still there.
    EXPECT_TRUE(findText(QStringLiteral("See you tonight!"), QStringLiteral("bubbleText")));
}

// Cancelling the confirm keeps the message.
TEST_F(ChatJourney, ACancelledDeleteKeepsTheMessage) {
    openDirectChat();
    send(QStringLiteral("Keep me"));
    openMenuOn(QStringLiteral("Keep me"));
    chooseFromMenu(QStringLiteral("Delete"));
    ASSERT_TRUE(waitShown(QStringLiteral("choiceDialogTitle")));
    click(QStringLiteral("choice_cancel"));
    ASSERT_TRUE(waitGone(QStringLiteral("choiceDialogTitle")));
    // Asked again, it opens again.
    openMenuOn(QStringLiteral("Keep me"));
    chooseFromMenu(QStringLiteral("Delete"));
    ASSERT_TRUE(waitShown(QStringLiteral("choiceDialogTitle")));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitGone(QStringLiteral("choiceDialogTitle")));
    EXPECT_TRUE(findText(QStringLiteral("Keep me"), QStringLiteral("bubbleText")));
}

INSTANTIATE_TEST_SUITE_P(Languages, ChatDeleteJourney, ::testing::Values(kEnglish, kHungarian),
                         [](const auto& info) { return std::string(info.param.language); });

namespace {

// Pixels of strong colour in an item's box: a colour emoji has many, a
// monochrome glyph none.
int colourfulPixels(const QImage& frame, QQuickItem* item) {
    const QRect box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect();
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            if (c.red() > 170 && c.green() < 110 && c.blue() < 110) ++count;
        }
    return count;
}

}  // namespace

// Reactions are drawn in colour, a skin tone as part of its emoji: the heart
// under Bence's message and in the menu's bar, the toned thumb as one emoji.
TEST_F(ChatJourney, ReactionEmojiAreDrawnInColour) {
    openDirectChat();
    ASSERT_TRUE(waitShown(QStringLiteral("reactionChip_0")));
    QQuickItem* chip = find(QStringLiteral("reactionChip_0"));
    EXPECT_GT(colourfulPixels(screenshot(QStringLiteral("reaction_chip.png")), chip), 10)
        << "the heart under the message is not in colour";

    openMenuOn(QStringLiteral("See you tonight!"));
    QQuickItem* heart = find(QStringLiteral("reaction0"));
    QQuickItem* thumb = find(QStringLiteral("reaction1"));
    ASSERT_TRUE(heart && thumb);
    // The menu fades in: its colours are measured once it stands at full strength.
    ASSERT_TRUE(waitStill(heart));
    EXPECT_GT(colourfulPixels(screenshot(QStringLiteral("reaction_bar.png")), heart), 10)
        << "the heart in the menu's bar is not in colour";
    // The toned thumb is one emoji wide, not a thumb and a square.
    QQuickItem* glyph = nullptr;
    for (QQuickItem* child : thumb->childItems())
        if (child->metaObject()->indexOfProperty("contentWidth") >= 0) glyph = child;
    ASSERT_TRUE(glyph);
    const double size = glyph->property("font").value<QFont>().pixelSize();
    EXPECT_LT(glyph->property("contentWidth").toDouble(), size * 1.5)
        << "the skin tone is drawn apart from its thumb";
}

// A partner writes while Anna is on the home: the rail counts it; with the
// chat open she sees the partner typing and the message arrive.
TEST_F(ChatJourney, APartnersMessageArrivesLiveWithTypingAndTheUnreadBadge) {
    startApp();
    signIn(QString::fromLatin1(demo::kAdminEmail));
    ASSERT_TRUE(waitShown(QStringLiteral("railEntry_") + kDirectChat));
    Partner bence(server(), QString::fromLatin1(demo::kBenceEmail));
    ASSERT_TRUE(bence.ok());

    // The seeded chat has one unread message; the new one makes two.
    const auto badge = [&] { return railBadge(kDirectChat); };
    bence.say(kDirectChat, QStringLiteral("Are you home yet?"));
    EXPECT_TRUE(waitFor([&] { return badge() == QStringLiteral("2"); })) << badge().toStdString();

    click(QStringLiteral("railEntry_") + kDirectChat);
    ASSERT_TRUE(waitForText(QStringLiteral("Are you home yet?"), QStringLiteral("bubbleText")));
    bence.typing(kDirectChat, true);
    EXPECT_TRUE(waitShown(QStringLiteral("typingRow")));
    // As a client sends: the typing stops, then the message goes.
    bence.typing(kDirectChat, false);
    bence.say(kDirectChat, QStringLiteral("I'm at the door"));
    EXPECT_TRUE(waitForText(QStringLiteral("I'm at the door"), QStringLiteral("bubbleText")));
    EXPECT_TRUE(waitGone(QStringLiteral("typingRow")));
    // Read while on screen: the rail's count goes.
    EXPECT_TRUE(waitFor([&] { return badge().isEmpty(); }));
}

// A long history scrolled back with the wheel: its pages come in as the
// reader nears the oldest row, up to the very first message, and however the
// pages fall within a day, each day shows one chip: a page that ends in the
// middle of a day does not leave a second chip at its edge.
TEST_F(ChatJourney, TheWheelReachesTheFirstMessageOfALongHistoryWithOneChipADay) {
    constexpr int kHistory = 170;
    QJsonArray messages;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-60);
    for (int i = 0; i < kHistory; ++i)
        messages.append(
            QJsonObject{{"senderId", i % 3 ? demo::kBenceId : demo::kAdminId},
                        {"text", QStringLiteral("Long ago %1").arg(i)},
                        {"createdAt", start.addSecs(qint64(i) * 5 * 3600).toString(Qt::ISODate)}});
    server().control("seed-history", {{"conversationId", kDirectChat}, {"messages", messages}});
    openDirectChat();
    ASSERT_TRUE(waitShown(QStringLiteral("chatMessageList")));
    QQuickItem* list = find(QStringLiteral("chatMessageList"));

    QStringList doubled;
    auto noteDoubledChips = [&] {
        QStringList labels;
        for (QQuickItem* chip : findAll(QStringLiteral("dayChip"))) {
            const QString label = chip->property("label").toString();
            if (labels.contains(label) && !doubled.contains(label)) doubled << label;
            labels << label;
        }
    };
    const QString first = QStringLiteral("Long ago 0");
    for (int turn = 0; turn < 200 && !findShowing(QStringLiteral("bubbleText"), first); ++turn) {
        wheel(list, QPointF(list->width() / 2, list->height() / 2), 3 * 120);
        settle();
        noteDoubledChips();
    }
    ASSERT_TRUE(waitFor([&] { return findShowing(QStringLiteral("bubbleText"), first); }))
        << "the wheel never reached the first message";
    ASSERT_TRUE(waitStill(list));
    noteDoubledChips();
    EXPECT_EQ(doubled, QStringList{}) << "days shown under two chips at once";
    // The first message's day stands above it.
    QQuickItem* bubble = findShowing(QStringLiteral("bubbleText"), first);
    QQuickItem* chipAbove = nullptr;
    for (QQuickItem* chip : findAll(QStringLiteral("dayChip"))) {
        const qreal y = chip->mapToScene({0, 0}).y();
        if (y < bubble->mapToScene({0, 0}).y() &&
            (!chipAbove || y > chipAbove->mapToScene({0, 0}).y()))
            chipAbove = chip;
    }
    ASSERT_TRUE(chipAbove) << "no day chip above the first message";
    const QString label = chipAbove->property("label").toString();
    EXPECT_TRUE(label.contains(QString::number(start.toLocalTime().date().day())))
        << label.toStdString();
    screenshot(QStringLiteral("chat_first_message_of_long_history"));
}
