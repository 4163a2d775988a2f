// The shared media of a chat as a person reaches it: the chat header's grid
// button opens day sections of pictures and videos with their quality and
// length badges; a right click on a cell shows when and by whom it was sent
// and its facts; Reply closes the grid with the reply set in the composer.
// Also the empty grid, and a failed first load that Retry mends.

#include "journey.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

class SharedMediaJourney : public Journey {
protected:
    // Without collar tracking the chat header offers the shared media (in a
    // household with it, the paw takes that place).
    void noCollars() { server().control("tractive", {{"enabled", false}}); }

    // Today: a picture from Anna and a video from Bence; two days ago three
    // pictures from Bence; with sizes and lengths.
    void addMedia() {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDateTime earlier(QDate::currentDate().addDays(-2), QTime(12, 0));
        const auto item = [](const char* id, const char* sender, const char* type,
                             const QDateTime& at, QJsonObject media) {
            return QJsonObject{{"id", id},
                               {"senderId", sender},
                               {"type", type},
                               {"media", media},
                               {"createdAt", at.toUTC().toString(Qt::ISODateWithMs)}};
        };
        const QJsonObject photo{{"url", "/api/media/file/photo-1.png"},
                                {"thumbUrl", "/api/media/file/photo-1_thumb.png"},
                                {"mimeType", "image/png"},
                                {"size", 48213},
                                {"width", 96},
                                {"height", 96}};
        const QJsonObject video{{"url", "/api/media/file/video-1.mp4"},
                                {"thumbUrl", "/api/media/file/video-1_thumb.png"},
                                {"mimeType", "video/mp4"},
                                {"size", 8'400'000},
                                {"width", 1920},
                                {"height", 1080},
                                {"durationMs", 65'400}};
        QJsonArray messages{
            item("m-sm-1", demo::kBenceId, "image", earlier.addSecs(-120), photo),
            item("m-sm-2", demo::kBenceId, "image", earlier.addSecs(-60),
                 QJsonObject{{"url", "/api/media/file/photo-2.png"}, {"mimeType", "image/png"}}),
            item("m-sm-3", demo::kBenceId, "image", earlier, photo),
            item("m-sm-4", demo::kAdminId, "image", now.addSecs(-120),
                 QJsonObject{{"url", "/api/media/file/photo-2.png"}, {"size", 1500}}),
            item("m-sm-5", demo::kBenceId, "video", now.addSecs(-60), video)};
        server().control("add-messages", {{"conversationId", kDirectChat}, {"messages", messages}});
    }

    void openGrid(const QString& language, const QString& chat = kDirectChat) {
        startApp(language);
        signIn(QString::fromLatin1(demo::kAdminEmail));
        click(QStringLiteral("railEntry_") + chat);
        ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
        ASSERT_TRUE(waitShown(QStringLiteral("chatSharedMedia")));
        click(QStringLiteral("chatSharedMedia"));
        ASSERT_TRUE(waitShown(QStringLiteral("chatMediaGridScreen")));
        ASSERT_TRUE(waitFor([&] { return stackIdle(); }));
    }
    bool stackIdle() {
        QQuickItem* stack = find(QStringLiteral("appPageStack"));
        return stack && !stack->property("busy").toBool();
    }
    QStringList menuLines() {
        QStringList out;
        for (int i = 0; QQuickItem* row = find(QStringLiteral("messageMenuTimestamp%1").arg(i));
             ++i)
            out << row->property("line").toMap().value("label").toString();
        return out;
    }
    // The value of the menu line with that label.
    QString menuValue(const QString& label) {
        for (int i = 0; QQuickItem* row = find(QStringLiteral("messageMenuTimestamp%1").arg(i));
             ++i) {
            const QVariantMap line = row->property("line").toMap();
            if (line.value("label").toString() == label) return line.value("time").toString();
        }
        return {};
    }
    // Opens the cell's menu by a right click, as a person does.
    void openCellMenu(const QString& messageId) {
        const QString cell = QStringLiteral("mediaCell_") + messageId;
        ASSERT_TRUE(waitShown(cell));
        ASSERT_TRUE(waitStill(find(cell)));
        rightClick(find(cell));
        ASSERT_TRUE(waitShown(QStringLiteral("messageMenuCard")));
        // Faded in.
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* barrier = find(QStringLiteral("messageMenuBarrier"));
            return barrier && barrier->parentItem() && barrier->parentItem()->opacity() >= 1;
        }));
    }
    // A tap on the dimmed area beside the card closes the menu.
    void closeMenu() {
        QQuickItem* barrier = find(QStringLiteral("messageMenuBarrier"));
        ASSERT_NE(barrier, nullptr);
        clickItem(barrier, QPointF(barrier->width() - 20, barrier->height() - 20));
    }

    void gridMenuAndReply(const QString& language, const QStringList& labels,
                          const QString& reply) {
        noCollars();
        addMedia();
        ASSERT_NO_FATAL_FAILURE(openGrid(language));
        // Day sections, the newest first.
        ASSERT_TRUE(waitForText(labels[0], QStringLiteral("gridDayHeading")));
        // The video's quality and length.
        ASSERT_TRUE(waitShown(QStringLiteral("mediaCell_m-sm-5")));
        QQuickItem* videoCell = find(QStringLiteral("mediaCell_m-sm-5"));
        QQuickItem* quality = findIn(videoCell, QStringLiteral("videoQualityBadge"));
        ASSERT_NE(quality, nullptr);
        EXPECT_TRUE(quality->isVisible());
        EXPECT_EQ(quality->property("label").toString(), QStringLiteral("HD"));
        EXPECT_EQ(
            findIn(videoCell, QStringLiteral("videoDurationBadge"))->property("label").toString(),
            QStringLiteral("1:05"));
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* cell = find(QStringLiteral("mediaCell_m-sm-4"));
            QQuickItem* picture = cell ? findIn(cell, QStringLiteral("mediaCellPicture")) : nullptr;
            return picture && picture->property("status").toInt() == 2;
        }));
        screenshot(QStringLiteral("shared_media_grid_%1.png").arg(language));

        // The video's menu: Sent, From, then its facts.
        ASSERT_NO_FATAL_FAILURE(openCellMenu(QStringLiteral("m-sm-5")));
        ASSERT_TRUE(waitFor([&] { return menuLines().size() >= 5; }))
            << menuLines().join(", ").toStdString();
        EXPECT_EQ(menuLines().mid(0, 2), labels.mid(1, 2)) << menuLines().join(", ").toStdString();
        EXPECT_TRUE(menuLines().contains(labels[3])) << menuLines().join(", ").toStdString();
        EXPECT_EQ(menuValue(labels[3]), QStringLiteral("1920 × 1080 · Full HD"));
        EXPECT_EQ(menuValue(labels[2]), QStringLiteral("Bence"));
        screenshot(QStringLiteral("shared_media_menu_%1.png").arg(language));
        ASSERT_NO_FATAL_FAILURE(closeMenu());
        ASSERT_TRUE(waitGone(QStringLiteral("messageMenuCard")));

        // The older day further down, as the user scrolls to it.
        ASSERT_TRUE(
            scrollIntoView(QStringLiteral("chatMediaGrid"), QStringLiteral("mediaCell_m-sm-1")));
        // Reply from one's own picture's menu: the grid closes, the reply is set.
        ASSERT_TRUE(
            scrollIntoView(QStringLiteral("chatMediaGrid"), QStringLiteral("mediaCell_m-sm-4")));
        ASSERT_NO_FATAL_FAILURE(openCellMenu(QStringLiteral("m-sm-4")));
        EXPECT_EQ(menuValue(labels[2]), labels[4]);
        clickShowing(QStringLiteral("messageMenuAction0"), reply);
        ASSERT_TRUE(waitGone(QStringLiteral("chatMediaGridScreen")));
        ASSERT_TRUE(waitShown(QStringLiteral("replyBanner")));
    }

    static QQuickItem* findIn(QQuickItem* item, const QString& name) {
        if (!item) return nullptr;
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findIn(child, name)) return found;
        return nullptr;
    }
};

}  // namespace

TEST_F(SharedMediaJourney, TheGridFromTheChatHeaderShowsSectionsBadgesAndAMenuThatReplies) {
    gridMenuAndReply(QStringLiteral("en"),
                     {QStringLiteral("Today"), QStringLiteral("Sent"), QStringLiteral("From"),
                      QStringLiteral("Dimensions"), QStringLiteral("You")},
                     QStringLiteral("Reply"));
}

TEST_F(SharedMediaJourney, TheGridAndItsMenuInHungarian) {
    gridMenuAndReply(QStringLiteral("hu"),
                     {QStringLiteral("Ma"), QStringLiteral("Elküldve"), QStringLiteral("Feladó"),
                      QStringLiteral("Felbontás"), QStringLiteral("Te")},
                     QStringLiteral("Válasz"));
}

TEST_F(SharedMediaJourney, AFailedFirstLoadOffersRetryAndAChatWithoutMediaSaysSo) {
    noCollars();
    server().control("fail-next",
                     {{"path", QStringLiteral("/api/conversations/%1/media").arg(kDirectChat)},
                      {"status", 500}});
    ASSERT_NO_FATAL_FAILURE(openGrid(QStringLiteral("en")));
    ASSERT_TRUE(waitShown(QStringLiteral("chatMediaGridRetry")));
    ASSERT_TRUE(waitForText(QStringLiteral("Couldn't load the media")));
    screenshot(QStringLiteral("shared_media_failed_en.png"));
    click(QStringLiteral("chatMediaGridRetry"));
    ASSERT_TRUE(waitShown(QStringLiteral("mediaCell_m-ab-media-1")));
    EXPECT_FALSE(find(QStringLiteral("chatMediaGridRetry")) &&
                 find(QStringLiteral("chatMediaGridRetry"))->isVisible());
    click(QStringLiteral("chatMediaGridBack"));
    ASSERT_TRUE(waitGone(QStringLiteral("chatMediaGridScreen")));

    // The family chat has no pictures or videos.
    ASSERT_TRUE(waitFor([&] { return stackIdle(); }));
    click(QStringLiteral("railEntry_") + kFamilyChat);
    ASSERT_TRUE(waitShown(QStringLiteral("chatSharedMedia")));
    ASSERT_TRUE(waitFor([&] { return stackIdle(); }));
    click(QStringLiteral("chatSharedMedia"));
    ASSERT_TRUE(waitShown(QStringLiteral("chatMediaGridEmpty")));
    ASSERT_TRUE(waitForText(QStringLiteral("No photos or videos in this chat yet.")));
    // Shot once the page has come all the way in.
    ASSERT_TRUE(waitFor([&] { return stackIdle(); }));
    settle();
    screenshot(QStringLiteral("shared_media_empty_en.png"));
}
