// What one hostile member can put in front of every reader, met in the real
// window: markup in a group's name shows as the characters it is, fetching
// nothing; a message nested too deeply to read costs only itself; a letter of
// 400,000 characters shows whole while the window goes on taking input.

#include "journey.h"

#include <QJsonArray>
#include <QPointer>

#include <functional>

namespace {

// Each test plants its content on the server first and only then starts the client through
// openChat(), so the client meets the content when it first loads the chat, not as a live update.
class HostileInputJourney : public Journey {
protected:
    // Works from a client that is not running, since startApp() refuses a second start. A failed
    // assertion in here ends this helper, not the test that called it.
    void openChat(const QString& conversationId) {
        startApp();
        signIn(QString::fromLatin1(demo::kAdminEmail));
        click(QStringLiteral("railEntry_") + conversationId);
        ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    }

    // Asks the server for its list again on each call and compares the whole path, so a longer
    // path or one with a query does not count.
    bool origin2Asked(const QString& path) {
        for (const QJsonValue& r : server().origin2Requests())
            if (r.toObject().value("path").toString() == path) return true;
        return false;
    }
};

}  // namespace

TEST_F(HostileInputJourney, MarkupInAGroupNameShowsAsTextAndFetchesNothing) {
    const QString spy = QStringLiteral("/img/spy.png");
    // The first arg() fills in the port and the second the path: with port 8123 the picture's
    // address ends in ":8123/img/spy.png".
    const QString name =
        QStringLiteral("<img src=\"http://127.0.0.1:%1%2\" width=900><b>Family</b>")
            .arg(server().origin2Port())
            .arg(spy);
    const QString token =
        server().signIn(demo::kAdminEmail).object().value("accessToken").toString();
    // The rename has to succeed, or the chat would keep its old name and the checks below would
    // say nothing about markup.
    ASSERT_EQ(server()
                  .request("PATCH", QStringLiteral("/api/conversations/") + kFamilyChat,
                           QJsonObject{{"name", name}}, token)
                  .status,
              200);
    // Cleared before the client starts, so that a request found later was made while it ran.
    server().control("clear-origin2-requests");

    openChat(kFamilyChat);
    // The header and the rail show the name's own characters.
    EXPECT_TRUE(waitFor([&] { return shownText(find(QStringLiteral("chatTitle"))) == name; }))
        << shownText(find(QStringLiteral("chatTitle"))).toStdString();
    EXPECT_EQ(find(QStringLiteral("chatTitle"))->property("textFormat").toInt(), Qt::PlainText);
    EXPECT_TRUE(findText(QStringLiteral("<b>Family</b>")));
    screenshot(QStringLiteral("hostile_group_name"));
    settle();
    EXPECT_FALSE(origin2Asked(spy)) << "a name made the client fetch a picture";
}

TEST_F(HostileInputJourney, AMessageNestedTooDeeplyCostsOnlyItself) {
    // One array around the string, then 300 more around that: 301 levels in the end.
    QJsonValue header = QJsonArray{"deep"};
    for (int i = 0; i < 300; ++i) header = QJsonArray{header};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A larger argument means an older message: at(3), at(2) and at(1) put the deep one between
    // its two neighbours. All three count back from the same `now`, which keeps them exactly a
    // second apart.
    const auto at = [&](int secondsAgo) {
        return now.addSecs(-secondsAgo).toString(Qt::ISODateWithMs);
    };
    server().control("add-messages",
                     {{"conversationId", kDirectChat},
                      {"messages", QJsonArray{QJsonObject{{"senderId", demo::kBenceId},
                                                          {"text", "Before the deep one"},
                                                          {"createdAt", at(3)}},
                                              QJsonObject{{"senderId", demo::kBenceId},
                                                          {"text", "The deep one"},
                                                          {"contact", header},
                                                          {"createdAt", at(2)}},
                                              QJsonObject{{"senderId", demo::kBenceId},
                                                          {"text", "After the deep one"},
                                                          {"createdAt", at(1)}}}}});

    openChat(kDirectChat);
    EXPECT_TRUE(waitForText(QStringLiteral("Before the deep one"), QStringLiteral("bubbleText")));
    EXPECT_TRUE(waitForText(QStringLiteral("After the deep one"), QStringLiteral("bubbleText")));
    // Checked after both neighbours show, as it would also hold in a chat that has not loaded yet.
    // findShowing() compares the whole text, not a part of it.
    EXPECT_FALSE(findShowing(QStringLiteral("bubbleText"), QStringLiteral("The deep one")));
    screenshot(QStringLiteral("hostile_deep_message"));
}

TEST_F(HostileInputJourney, AVeryLongLetterShowsWhileTheWindowGoesOnWorking) {
    // Eleven characters, then 34 a round: 11,765 rounds give 400,021, and the ending makes it
    // 400,028. The capitals of the ending occur nowhere else, so they mark the letter's true end.
    QString letter = QStringLiteral("Dear Anna, ");
    while (letter.size() < 400'000) letter += QStringLiteral("the garden gate needs paint again ");
    letter += QStringLiteral("THE END");
    // Dated five seconds back, so that the answer typed below is the newer message.
    server().control(
        "add-messages",
        {{"conversationId", kDirectChat},
         {"messages",
          QJsonArray{QJsonObject{{"senderId", demo::kBenceId},
                                 {"text", letter},
                                 {"createdAt", QDateTime::currentDateTimeUtc().addSecs(-5).toString(
                                                   Qt::ISODateWithMs)}}}}});

    openChat(kDirectChat);
    // The composer takes an answer while the letter is still being laid out.
    click(QStringLiteral("composerField"));
    type(QStringLiteral("Got it"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitForText(QStringLiteral("Got it"), QStringLiteral("bubbleText")));

    // The whole letter shows, its last line right above the answer. The
    // letter is far taller than the window: it is found by name, and what
    // counts is that its end is on screen and painted.
    QPointer<QQuickItem> paragraph;
    // find() wants an item's centre inside the window. A paragraph 10,000 high that ends at y =
    // 600 has its centre at -4,400, so the tree is walked here without that test. The result is
    // cleared on every poll, so a paragraph from an earlier turn is not taken for a current one.
    ASSERT_TRUE(waitFor([&] {
        paragraph = nullptr;
        std::function<void(QQuickItem*)> look = [&](QQuickItem* item) {
            if (!item->isVisible()) return;
            if (item->objectName() == QStringLiteral("bubbleTextParagraph") &&
                item->property("text").toString().endsWith(QStringLiteral("THE END")))
                paragraph = item;
            for (QQuickItem* child : item->childItems()) look(child);
        };
        look(window()->contentItem());
        return paragraph && paragraph->property("complete").toBool();
    })) << (paragraph ? "still being laid out, lines: " +
                            paragraph->property("lineCount").toString().toStdString()
                      : std::string("no letter"));
    // Also fails when the paragraph is destroyed while waiting, for instance by a list rebuilding
    // its row.
    ASSERT_TRUE(waitStill(paragraph));
    // Counts dark pixels in the paragraph's bottom 20 units, with a new picture and a new position
    // on each call, as the list may still move between polls.
    const auto inkOnTheLastLine = [&] {
        if (!paragraph) return 0;
        const QImage shot = window()->grabWindow();
        const QRectF onScreen =
            paragraph->mapRectToScene(QRectF(0, paragraph->height() - 20, paragraph->width(), 20));
        // Cutting the strip to the picture keeps pixel() in range; a strip wholly off screen
        // becomes empty, and the count stays 0. Scene coordinates serve as pixel positions, which
        // fits a device pixel ratio of 1.
        const QRect lastLine = onScreen.toAlignedRect().intersected(shot.rect());
        int inked = 0;
        for (int y = lastLine.top(); y <= lastLine.bottom(); ++y)
            for (int x = lastLine.left(); x <= lastLine.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 120) ++inked;
        return inked;
    };
    // Polled because a finished layout may reach the screen only some frames later. At least 31
    // dark pixels are needed, so a few stray ones do not pass for text.
    EXPECT_TRUE(waitFor([&] { return inkOnTheLastLine() > 30; }))
        << "the letter's last line is not painted: " << inkOnTheLastLine() << " dark pixels";
    screenshot(QStringLiteral("hostile_long_letter"));
}
