// The message bubbles of a conversation holding every kind of message, as a
// signed-in member sees them through the real chat controller and the dev
// server: layouts and cells, the menu from a right click and a long press,
// reactions acknowledged by the server, retry of a failed message, and the
// enter and delete motion. QUILLO_SCREENSHOT_DIR=<folder> keeps
// bubble_gallery_<language>_<part>@<scale>x.png and bubble_failed@<scale>x.png.

#include "await_task.h"
#include "bubble_fixture.h"
#include "core/media/media_cache.h"
#include "core/message_text/bubble_menu.h"
#include "core/shell/app_navigator.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QSet>

#include <tuple>

namespace {

// The whole conversation, newest to oldest, a window at a time: together the
// shots show every row (bubble_gallery_<language>_<part>@<scale>x.png).
TEST_F(BubbleViewTest, EveryKindOnOnePage) {
    for (const char* language : {"en", "hu"}) {
        client->container.read(appLocalizationsProvider).setLocale(QString::fromLatin1(language));
        const int windowHeight = 2600;
        showGallery(QSize(720, windowHeight));
        settle(400);
        QQuickItem* listView = list();
        const auto atTop = [&] { return listView->property("atYBeginning").toBool(); };
        QSet<QString> shown;
        const auto noteShown = [&] {
            for (const ChatMessageRow& r : model->rows()) {
                QQuickItem* row = rowItem(r.id);
                if (!row || !row->isVisible()) continue;
                const QRectF rect = row->mapRectToScene(row->boundingRect());
                if (rect.height() > 0 && rect.top() >= -0.5 && rect.bottom() <= windowHeight + 0.5)
                    shown.insert(r.id);
            }
        };
        for (int part = 1; part <= 8; ++part) {
            noteShown();
            shoot(QStringLiteral("bubble_gallery_%1_%2").arg(QLatin1String(language)).arg(part));
            if (atTop()) break;
            // Up by most of a window, in steps: the list lays the rows out as
            // they come in (their heights are known once they are made).
            for (int moved = 0; moved < windowHeight - 400 && !atTop(); moved += 400) {
                const qreal y = listView->property("contentY").toReal() - 400;
                listView->setProperty("contentY",
                                      std::max(y, listView->property("originY").toReal()));
                settle(100);
            }
            settle(300);
        }
        EXPECT_TRUE(atTop()) << language;
        QStringList missing;
        for (const ChatMessageRow& r : model->rows())
            if (!shown.contains(r.id)) missing << r.id;
        EXPECT_TRUE(missing.isEmpty()) << language << ": " << missing.join(", ").toStdString();
        EXPECT_TRUE(shown.contains("m-sc-system"));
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

    // The preview cards show at their width, inside their row: the page card
    // as wide as the preview limit, the film card 280 wide; nothing of them
    // reaches into the next row.
    for (const auto& [id, card, width] : {std::tuple{"m-sc-link", "linkPreviewCard_0", -1.0},
                                          std::tuple{"m-sc-film", "imdbPreviewCard_0", 280.0}}) {
        scrollTo(QString::fromLatin1(id));
        QQuickItem* row = nullptr;
        QQuickItem* cardItem = nullptr;
        ASSERT_TRUE(waitFor([&] {
            row = rowItem(QString::fromLatin1(id));
            cardItem = row ? findItem(row, QString::fromLatin1(card)) : nullptr;
            return cardItem && cardItem->height() > 20;
        })) << id;
        auto* block = findItem(row, QStringLiteral("richLinkPreviewBlock"));
        ASSERT_NE(block, nullptr);
        const double limit = block->width();
        EXPECT_NEAR(limit, 720 * 0.65, 1) << id;
        // The card drawn inside the group's item (its visible child) has the width.
        QQuickItem* drawn = nullptr;
        for (QQuickItem* child : cardItem->childItems())
            if (!drawn && child->isVisible()) drawn = child;
        ASSERT_NE(drawn, nullptr);
        EXPECT_NEAR(drawn->width(), width < 0 ? limit : width, 1) << id;
        EXPECT_TRUE(drawn->isVisible()) << id;
        const QRectF inRow = drawn->mapRectToItem(row, drawn->boundingRect());
        EXPECT_GE(inRow.top(), 0) << id;
        EXPECT_LE(inRow.bottom(), row->height() + 0.5) << id;
    }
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

// Under the sent, delivered and read lines, a picture's menu lists its size
// and file size, a video's also its quality grade and length, in the app's
// language; other kinds have none.
TEST_F(BubbleViewTest, MediaLinesFollowTheTimesInAPictureOrVideoMenu) {
    client->container.read(appLocalizationsProvider).setLocale(QStringLiteral("hu"));
    showGallery(QSize(720, 1400));
    const auto menuLines = [&](const char* id, const char* part) {
        scrollTo(QString::fromLatin1(id));
        QQuickItem* target = nullptr;
        EXPECT_TRUE(waitFor([&] {
            QQuickItem* row = rowItem(QString::fromLatin1(id));
            target = row ? findItem(row, QString::fromLatin1(part)) : nullptr;
            return target && target->isVisible() && target->width() > 0;
        })) << id;
        QStringList out;
        if (!target) return out;
        // As the row's gesture shell asks for it (the clicks themselves are
        // tested above).
        model->openMenu(target, QString::fromLatin1(id), target->mapToScene(QPointF(20, 20)));
        QQuickItem* menu = waitForMenu();
        EXPECT_NE(menu, nullptr) << id;
        if (!menu) return out;
        for (const QVariant& line :
             menu->property("model").value<QObject*>()->property("timestamps").toList()) {
            const QVariantMap m = line.toMap();
            out << m.value("label").toString() + ": " + m.value("time").toString();
        }
        closeMenu(menu);
        return out.mid(3);  // after Sent, Delivered and Read
    };
    // The files are in the media cache, so the menu reads them at once: the
    // video (not a real one) gives no more than the record and its length.
    QStringList sizes;
    for (const char* url : {"/api/media/file/video-1.mp4", "/api/media/file/photo-1.png"}) {
        const QString file = awaitTask(MediaCache::instance().getFile(&client->api(), url));
        sizes << formatMediaFileSize(QFileInfo(file).size()).value_or(QString());
    }
    EXPECT_EQ(
        menuLines("m-sc-video", "videoCellPicture"),
        (QStringList{"Hossz: 0:12", "Felbontás: 1080 × 1920 · Full HD", "Fájlméret: " + sizes[0]}));
    EXPECT_EQ(menuLines("m-sc-image", "imageCellPicture"),
              (QStringList{"Felbontás: 96 × 96", "Fájlméret: " + sizes[1]}));
    EXPECT_EQ(menuLines("m-sc-bot", "bubbleBox"), QStringList{});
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
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->messageAt(i).failed) failedId = model->rows()[i].id;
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

// A menu opened on a message still on its way acts on that message once the
// server has confirmed it under the server's own id: a Reply chosen then is a
// reply to the confirmed message, not a tap that does nothing.
TEST_F(BubbleViewTest, AMenuOpenedWhileTheMessageIsOnItsWayActsOnItOnceConfirmed) {
    showGallery(QSize(720, 1400));
    settle(300);
    // Sent over HTTP (the socket is down), the server holding its answer.
    client->socket().disconnect();
    server().control("delay-next",
                     {{"path", QStringLiteral("/api/conversations/%1/messages").arg(kConversation)},
                      {"method", "POST"},
                      {"ms", 1500}});
    const QString text = QStringLiteral("still on its way");
    ASSERT_TRUE(awaitTask(model->controller().send({{"type", "text"}, {"text", text}})));
    const auto idOf = [&] {
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->messageAt(i).text == text) return model->rows()[i].id;
        return QString();
    };
    const QString tempId = idOf();
    ASSERT_FALSE(tempId.isEmpty());
    QQuickItem* box = nullptr;
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* row = rowItem(tempId);
        box = row ? findItem(row, QStringLiteral("bubbleBox")) : nullptr;
        return box && box->isVisible() && box->width() > 0;
    }));
    QTest::mouseClick(view.get(), Qt::RightButton, {}, box->mapToScene(QPointF(12, 10)).toPoint());
    QQuickItem* menu = waitForMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(waitFor([&] { return !idOf().isEmpty() && idOf() != tempId; }, 10000));
    const QString serverId = idOf();
    QSignalSpy chosen(model.get(), &ChatMessageListModel::actionRequested);
    QMetaObject::invokeMethod(menu->property("model").value<QObject*>(), "chooseAction",
                              Q_ARG(int, 0));
    ASSERT_TRUE(waitFor([&] { return chosen.count() > 0; }, 3000));
    EXPECT_EQ(chosen.first().at(0).toString().toStdString(), serverId.toStdString());
    EXPECT_EQ(chosen.first().at(1).value<ChatMessageListModel::Action>(),
              ChatMessageListModel::Action::Reply);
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
    // The gallery page goes onto the navigator over the loaded media, at the
    // picture's own place, with the conversation for Reply and Forward.
    auto& navigator = client->container.read(appNavigatorProvider);
    ASSERT_TRUE(waitFor([&] { return navigator.top().page.kind == "MediaGalleryScreen"; }, 3000));
    const QVariantMap args = navigator.top().page.args;
    const auto items = args.value("items").value<GalleryMediaItems>();
    const int index = model->galleryIndexOf("m-sc-image");
    ASSERT_GE(index, 0);
    EXPECT_EQ(args.value("initialIndex").toInt(), index);
    ASSERT_EQ(items.size(), model->galleryItems().size());
    EXPECT_EQ(items[index].messageId, "m-sc-image");
    EXPECT_EQ(args.value("conversationId").toString(), kConversation);
    EXPECT_FALSE(args.value("popWithResult").toBool());
    navigator.pop();
}

// A file sent without a name is called a file in the app's language.
TEST_F(BubbleViewTest, AFileWithoutANameReadsFileInTheAppsLanguage) {
    server().control(
        "add-messages",
        {{"conversationId", kConversation},
         {"messages", QJsonArray{QJsonObject{
                          {"id", "m-nameless"},
                          {"senderId", "u-bence"},
                          {"type", "file"},
                          {"createdAt", client->clock.now().addSecs(-60).toString(Qt::ISODate)},
                          {"media", QJsonObject{{"url", "/api/media/file/gen-nameless.bin"},
                                                {"mimeType", "application/octet-stream"},
                                                {"size", 2048}}}}}}});
    client->container.read(appLocalizationsProvider).setLocale(QStringLiteral("hu"));
    model.reset();
    QCoreApplication::processEvents();
    model = std::make_unique<ChatMessageListModel>(client->container,
                                                   QString::fromLatin1(kConversation));
    ASSERT_TRUE(waitFor([&] {
        for (const ChatMessageRow& r : model->rows())
            if (r.id == "m-nameless") return true;
        return false;
    }));
    showGallery(QSize(720, 1400));
    scrollTo(QStringLiteral("m-nameless"));
    QStringList texts;
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* row = rowItem(QStringLiteral("m-nameless"));
        QQuickItem* file = row ? findItem(row, QStringLiteral("fileRow")) : nullptr;
        texts.clear();
        if (file)
            for (QQuickItem* item : file->findChildren<QQuickItem*>())
                if (item->isVisible() && item->property("text").isValid())
                    texts << item->property("text").toString();
        return texts.contains(QString::fromUtf8("F\u00E1jl"));
    })) << texts.join(" | ").toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("File")));
    shoot(QStringLiteral("bubble_file_nameless_hu"));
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
            if (model->rows()[i].id == "m-clock") return i;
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
