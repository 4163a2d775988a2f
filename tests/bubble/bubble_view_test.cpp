// The message bubbles of a conversation holding every kind of message, as a
// signed-in member sees them through the real chat controller and the dev
// server: layouts and cells, the menu from a right click and a long press,
// reactions acknowledged by the server, retry of a failed message, and the
// enter and delete motion. QUILLO_SCREENSHOT_DIR=<folder> keeps
// bubble_gallery_<language>@<scale>x.png.

#include "bubble_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>

namespace {

TEST_F(BubbleViewTest, EveryKindOnOnePage) {
    for (const char* language : {"en", "hu"}) {
        client->container.read(appLocalizationsProvider).setLocale(QString::fromLatin1(language));
        showGallery(QSize(720, 2600));
        // Scroll from the newest to the oldest so every row is built once.
        settle(400);
        shoot(QStringLiteral("bubble_gallery_%1_newest").arg(QLatin1String(language)));
        list()->setProperty("contentY", list()->property("contentY").toDouble() - 2400);
        settle(400);
        shoot(QStringLiteral("bubble_gallery_%1_older").arg(QLatin1String(language)));
        list()->setProperty("contentY", list()->property("contentY").toDouble() - 2400);
        settle(400);
        shoot(QStringLiteral("bubble_gallery_%1_oldest").arg(QLatin1String(language)));
        view.reset();
    }
}

TEST_F(BubbleViewTest, LayoutsAndCellsOfTheShowcase) {
    showGallery(QSize(720, 3000));
    settle(300);
    auto kindOf = [&](const char* id) {
        QQuickItem* row = rowItem(QString::fromLatin1(id));
        if (!row) return QString("<not built>");
        auto* bubble = findItem(row, QStringLiteral("currentBubble"));
        return bubble ? bubble->property("kind").toString() : QString("<none>");
    };
    EXPECT_EQ(kindOf("m-sc-own-3"), "framed");
    EXPECT_EQ(kindOf("m-sc-reactions"), "framed");
    EXPECT_EQ(kindOf("m-sc-bot"), "framed");
    EXPECT_EQ(kindOf("m-sc-translated"), "framed");
    EXPECT_EQ(kindOf("m-sc-film"), "richLink");
    EXPECT_EQ(kindOf("m-sc-link"), "richLink");
    EXPECT_EQ(kindOf("m-sc-deleted"), "tombstone");
    EXPECT_EQ(kindOf("m-sc-reply-sticker"), "replyWrappedSticker");

    // Two reactions with one emoji make one chip with the count 2; the
    // emoji outside the fixed set is counted nowhere.
    QQuickItem* reactions = rowItem("m-sc-reactions");
    ASSERT_NE(reactions, nullptr);
    EXPECT_EQ(countItems(reactions, "reactionChip_"), 2);
    EXPECT_EQ(textsUnder(reactions, "reactionCount"), QStringList{"2"});

    // The translated text shows under its message.
    QQuickItem* translated = rowItem("m-sc-translated");
    ASSERT_NE(translated, nullptr);
    auto* translation = findItem(translated, QStringLiteral("translationText"));
    ASSERT_NE(translation, nullptr);
    EXPECT_EQ(translation->property("text").toString(), "Who brings the water?");

    // A quote of an unknown sender is signed "Message".
    QQuickItem* unknown = rowItem("m-sc-reply-unknown");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(textsUnder(unknown, "replyName"), QStringList{"Message"});
    // ...and a file quote has no thumbnail.
    auto* thumb = findItem(unknown, QStringLiteral("replyThumbRight"));
    ASSERT_NE(thumb, nullptr);
    EXPECT_FALSE(thumb->isVisible());
}

TEST_F(BubbleViewTest, AVideoWithoutThumbnailNeverDownloadsTheVideo) {
    showGallery(QSize(720, 3000));
    scrollTo("m-sc-video-bare");
    settle(600);
    QQuickItem* bare = rowItem("m-sc-video-bare");
    ASSERT_NE(bare, nullptr);
    auto* placeholder = findItem(bare, QStringLiteral("videoCellPlaceholder"));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(findItem(bare, QStringLiteral("videoPlayBadge"))->isVisible());
    // The thumbnail of the other video was fetched, its file never.
    ASSERT_TRUE(waitFor(
        [&] { return requestCount(server(), "GET", "/api/media/file/video-1_thumb.png") > 0; }));
    settle(300);
    EXPECT_EQ(requestCount(server(), "GET", "/api/media/file/gen-bare.mp4"), 0);
    EXPECT_EQ(requestCount(server(), "GET", "/api/media/file/video-1.mp4"), 0);
}

TEST_F(BubbleViewTest, RightClickOpensTheMenuAtThePressAndCopiesTheRawText) {
    showGallery(QSize(720, 1400));
    settle(300);
    QQuickItem* row = rowItem("m-sc-own-2");
    ASSERT_NE(row, nullptr);
    auto* box = findItem(row, QStringLiteral("bubbleBox"));
    ASSERT_NE(box, nullptr);
    const QPoint at = box->mapToScene(QPointF(20, 10)).toPoint();
    QTest::mouseClick(view.get(), Qt::RightButton, {}, at);
    QQuickItem* menu = waitForMenu();
    ASSERT_NE(menu, nullptr);
    // An own text message: every action but Save and Transcribe.
    EXPECT_EQ(menuLabels(menu), (QStringList{"Reply", "Forward", "Select", "Copy text", "Translate",
                                             "Edit", "Delete"}));
    auto* model = menu->property("model").value<QObject*>();
    ASSERT_NE(model, nullptr);
    // Opened at the press (kept inside the window).
    EXPECT_NEAR(model->property("left").toDouble(), at.x(), 260);
    QMetaObject::invokeMethod(model, "chooseAction", Q_ARG(int, 3));
    settle(400);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Second of three");
}

TEST_F(BubbleViewTest, LongPressOpensTheMenuForMouseAndTouch) {
    showGallery(QSize(720, 1400));
    settle(300);
    QQuickItem* row = rowItem("m-sc-bot");
    ASSERT_NE(row, nullptr);
    auto* box = findItem(row, QStringLiteral("bubbleBox"));
    ASSERT_NE(box, nullptr);
    const QPoint at = box->mapToScene(QPointF(30, 12)).toPoint();

    QTest::mousePress(view.get(), Qt::LeftButton, {}, at);
    QQuickItem* menu = waitForMenu();
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, at);
    ASSERT_NE(menu, nullptr);
    // Another member's text: no Edit, no Delete.
    EXPECT_EQ(menuLabels(menu),
              (QStringList{"Reply", "Forward", "Select", "Copy text", "Translate"}));
    closeMenu(menu);

    QPointingDevice* touch = QTest::createTouchDevice();
    QTest::touchEvent(view.get(), touch).press(0, at);
    menu = waitForMenu();
    QTest::touchEvent(view.get(), touch).release(0, at);
    ASSERT_NE(menu, nullptr);
    closeMenu(menu);
}

TEST_F(BubbleViewTest, AChosenReactionIsAcknowledgedAndItsChipAppears) {
    showGallery(QSize(720, 1400));
    settle(300);
    QQuickItem* row = rowItem("m-sc-own-1");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(countItems(row, "reactionChip_"), 0);
    auto* box = findItem(row, QStringLiteral("bubbleBox"));
    QTest::mouseClick(view.get(), Qt::RightButton, {}, box->mapToScene(QPointF(10, 10)).toPoint());
    QQuickItem* menu = waitForMenu();
    ASSERT_NE(menu, nullptr);
    auto* model = menu->property("model").value<QObject*>();
    EXPECT_TRUE(model->property("showReactionBar").toBool());
    QMetaObject::invokeMethod(model, "chooseReaction",
                              Q_ARG(QString, QStringLiteral("\U0001F973")));
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* r = rowItem("m-sc-own-1");
        return r && countItems(r, "reactionChip_") == 1;
    }));
    bool sent = false;
    for (const auto& e : server().socketEvents()) {
        const QJsonObject o = e.toObject();
        if (o.value("event").toString() == "message:react") sent = true;
    }
    EXPECT_TRUE(sent);
}

TEST_F(BubbleViewTest, TappingAFailedOwnMessageRetriesIt) {
    showGallery(QSize(720, 1400));
    settle(300);
    sendFailed(QStringLiteral("this will fail"));
    QString failedId;
    ASSERT_TRUE(waitFor([&] {
        for (const ChatMessageRow& r : model->rows())
            if (r.message.failed) failedId = r.message.id;
        return !failedId.isEmpty();
    }));
    settle(400);
    QQuickItem* row = rowItem(failedId);
    ASSERT_NE(row, nullptr);
    auto* box = findItem(row, QStringLiteral("bubbleBox"));
    ASSERT_NE(box, nullptr);
    // Drawn in the failed colour.
    EXPECT_EQ(box->property("background").value<QColor>(), QColor(0xFF9E3A3A));
    shoot(QStringLiteral("bubble_failed"));
    QSignalSpy retried(model.get(), &ChatMessageListModel::actionRequested);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, box->mapToScene(QPointF(12, 10)).toPoint());
    ASSERT_TRUE(waitFor([&] { return retried.count() > 0; }, 3000));
    EXPECT_EQ(retried.first().at(0).toString(), failedId);
    EXPECT_EQ(retried.first().at(1).value<ChatMessageListModel::Action>(),
              ChatMessageListModel::Action::Retry);
    EXPECT_EQ(gallery->property("lastRetry").toString(), failedId);
    // Its menu has no Select and no reaction bar.
    QTest::mouseClick(view.get(), Qt::RightButton, {}, box->mapToScene(QPointF(12, 10)).toPoint());
    QQuickItem* menu = waitForMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menuLabels(menu).contains("Select"));
    EXPECT_FALSE(menu->property("model").value<QObject*>()->property("showReactionBar").toBool());
    closeMenu(menu);
}

TEST_F(BubbleViewTest, TappingAQuoteAsksToScrollThereAndAnImageOpensTheGallery) {
    showGallery(QSize(720, 3000));
    scrollTo("m-sc-reply-image");
    settle(300);
    QQuickItem* row = rowItem("m-sc-reply-image");
    ASSERT_NE(row, nullptr);
    auto* quote = findItem(row, QStringLiteral("replyQuote"));
    ASSERT_NE(quote, nullptr);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, quote->mapToScene(QPointF(12, 8)).toPoint());
    ASSERT_TRUE(waitFor(
        [&] { return gallery->property("lastQuoteTap").toString() == "m-sc-image"; }, 3000));

    scrollTo("m-sc-image");
    settle(300);
    QQuickItem* image = rowItem("m-sc-image");
    ASSERT_NE(image, nullptr);
    auto* picture = findItem(image, QStringLiteral("imageCellPicture"));
    ASSERT_NE(picture, nullptr);
    QTest::mouseClick(view.get(), Qt::LeftButton, {},
                      picture->mapToScene(QPointF(20, 20)).toPoint());
    QQuickItem* overlay = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            overlay = findItem(view->contentItem(), QStringLiteral("chatMediaOpenOverlay"));
            return overlay != nullptr;
        },
        3000));
    settle(500);
    // The gallery opens at the picture's own place among the loaded media.
    const int index = model->galleryIndexOf("m-sc-image");
    EXPECT_GE(index, 0);
    EXPECT_EQ(
        textsUnder(overlay, "galleryPosition"),
        QStringList{QStringLiteral("%1 / %2").arg(index + 1).arg(model->galleryItems().size())});
}

// The time under a message moves on while the list is shown: a message sent
// a minute before the (virtual) clock's now reads "1m", and "6m" five
// minutes later, in the row and on screen.
class BubbleTimeTest : public BubbleViewTest {
protected:
    void SetUp() override {
        BubbleViewTest::SetUp();
        const QDateTime sent = client->clock.now().addSecs(-60);
        server().control(
            "add-messages",
            {{"conversationId", kConversation},
             {"messages", QJsonArray{QJsonObject{{"id", "m-clock"},
                                                 {"senderId", "u-bence"},
                                                 {"type", "text"},
                                                 {"text", "On the test clock"},
                                                 {"createdAt", sent.toString(Qt::ISODate)}}}}});
        // A new list, once the old one let its chat go, reads the history again.
        model.reset();
        QCoreApplication::processEvents();
        model = std::make_unique<ChatMessageListModel>(client->container,
                                                       QString::fromLatin1(kConversation));
        ASSERT_TRUE(waitFor([&] { return row() >= 0; }));
    }

    int row() const {
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->rows()[i].message.id == "m-clock") return i;
        return -1;
    }
    QString timeText() const {
        return model->data(model->index(row()), ChatMessageListModel::MetaRole)
            .toMap()
            .value("timeText")
            .toString();
    }
};

TEST_F(BubbleTimeTest, TimeTextsMoveOnWhileShown) {
    showGallery(QSize(720, 1400));
    settle(300);
    EXPECT_EQ(timeText(), "1m");
    scrollTo("m-clock");
    ASSERT_TRUE(
        waitFor([&] { return textsUnder(rowItem("m-clock"), "metaTime") == QStringList{"1m"}; }));
    client->clock.advance(5 * 60 * 1000);
    ASSERT_TRUE(waitFor([&] { return timeText() == "6m"; }));
    scrollTo("m-clock");
    EXPECT_TRUE(waitFor([&] {
        return textsUnder(rowItem("m-clock"), "metaTime") == QStringList{"6m"};
    })) << textsUnder(rowItem("m-clock"), "metaTime").join(',').toStdString();
}

}  // namespace
