// The full-screen gallery as a person reaches it: a picture in a chat, a cell
// of the chat's shared media, a contact's picture; paged by keys, arrows and
// a swipe, closed by Escape or a long drag, and a Reply that lands in the
// chat's composer.

#include "journey.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

class GalleryJourney : public Journey {
protected:
    // Two pictures Bence sent to Anna a minute apart, the newest messages of
    // their chat: one with a thumbnail and its size, one without either.
    void addPictures() {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto picture = [&](const char* id, int minutesAgo, QJsonObject media) {
            return QJsonObject{
                {"id", id},
                {"senderId", demo::kBenceId},
                {"type", "image"},
                {"media", media},
                {"createdAt", now.addSecs(-60 * minutesAgo).toString(Qt::ISODateWithMs)}};
        };
        const QJsonObject answer = server().control(
            "add-messages",
            {{"conversationId", kDirectChat},
             {"messages", QJsonArray{picture("m-j-1", 2,
                                             {{"url", "/api/media/file/photo-1.png"},
                                              {"thumbUrl", "/api/media/file/photo-1_thumb.png"},
                                              {"mimeType", "image/png"},
                                              {"width", 96},
                                              {"height", 96}}),
                                     picture("m-j-2", 1,
                                             {{"url", "/api/media/file/photo-2.png"},
                                              {"mimeType", "image/png"}})}}});
        ASSERT_EQ(answer.value("messages").toArray().size(), 2);
    }

    void openDirectChat(const QString& language = QStringLiteral("en")) {
        startApp(language);
        signIn(QString::fromLatin1(demo::kAdminEmail));
        click(QStringLiteral("railEntry_") + kDirectChat);
        ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    }

    // The picture lowest in the chat: the newest.
    QQuickItem* newestPicture() {
        QQuickItem* newest = nullptr;
        double lowest = -1;
        for (QQuickItem* picture : findAll(QStringLiteral("imageCellPicture"))) {
            const double y = picture->mapToScene(QPointF(0, 0)).y();
            if (y > lowest && y < window()->height()) {
                lowest = y;
                newest = picture;
            }
        }
        return newest;
    }

    // "3 / 5 · …": the position before the first " · ".
    QString position() {
        return shownText(find(QStringLiteral("galleryLabel"))).section(QStringLiteral(" · "), 0, 0);
    }
    QString position(int index, int count) {
        return QStringLiteral("%1 / %2").arg(index).arg(count);
    }
    int count() { return position().section(QStringLiteral(" / "), 1, 1).toInt(); }

    // A mouse drag over the window, in steps, as a hand would.
    void drag(QPointF from, QPointF by, int steps = 12) {
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(window(), (from + by * (double(i) / steps)).toPoint(), 10);
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, (from + by).toPoint(), 10);
        settle();
    }
    QPointF middle() const { return QPointF(window()->width() / 2.0, window()->height() / 2.0); }
    // No page of the stack is still coming or going. The stack takes no
    // clicks while a page slides in or out, so a person's click on a page that
    // has just appeared waits for it to settle, as this does.
    bool stackIdle() {
        QQuickItem* stack = find(QStringLiteral("appPageStack"));
        return stack && !stack->property("busy").toBool();
    }
    void clickSettled(const QString& objectName) {
        ASSERT_TRUE(waitShown(objectName));
        ASSERT_TRUE(waitFor([&] { return stackIdle(); }));
        click(objectName);
    }
    // Shown, its opening transition over.
    bool galleryIdle() {
        QQuickItem* screen = find(QStringLiteral("mediaGalleryScreen"));
        return stackIdle() && screen && screen->opacity() >= 1 && screen->scale() >= 1;
    }
};

}  // namespace

TEST_F(GalleryJourney, APictureInTheChatOpensTheGalleryThatPagesClosesAndReplies) {
    ASSERT_NO_FATAL_FAILURE(addPictures());
    ASSERT_NO_FATAL_FAILURE(openDirectChat());
    ASSERT_TRUE(waitFor([&] { return newestPicture() != nullptr; }));
    clickItem(newestPicture());
    ASSERT_TRUE(waitFor([&] { return galleryIdle(); }));
    // At the newest picture, the last of the chat's media.
    ASSERT_TRUE(waitFor([&] { return count() >= 2 && position() == position(count(), count()); }))
        << position().toStdString();
    const int n = count();
    EXPECT_TRUE(shownText(find(QStringLiteral("galleryLabel"))).endsWith(QStringLiteral("Bence")));
    EXPECT_FALSE(find(QStringLiteral("galleryNext")));
    screenshot(QStringLiteral("gallery_from_bubble.png"));

    // Back by the key, on by the arrow button, back again by a swipe.
    press(Qt::Key_Left);
    ASSERT_TRUE(waitFor([&] { return position() == position(n - 1, n); }));
    click(QStringLiteral("galleryNext"));
    ASSERT_TRUE(waitFor([&] { return position() == position(n, n); }));
    ASSERT_TRUE(waitFor([&] { return galleryIdle(); }));
    drag(middle(), QPointF(window()->width() * 0.4, 0));
    ASSERT_TRUE(waitFor([&] { return position() == position(n - 1, n); }));

    // Escape closes it, back to the chat.
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitGone(QStringLiteral("mediaGalleryScreen")));
    ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    ASSERT_TRUE(waitFor([&] { return stackIdle(); }));

    // Reply: the gallery closes and the composer replies to the picture.
    clickItem(newestPicture());
    ASSERT_TRUE(waitFor([&] { return galleryIdle(); }));
    click(QStringLiteral("galleryReply"));
    ASSERT_TRUE(waitGone(QStringLiteral("mediaGalleryScreen")));
    ASSERT_TRUE(waitShown(QStringLiteral("replyBanner")));
    screenshot(QStringLiteral("gallery_reply_in_chat.png"));
}

TEST_F(GalleryJourney, ACellOfTheSharedMediaOpensTheGalleryAndReplyClosesBoth) {
    ASSERT_NO_FATAL_FAILURE(addPictures());
    ASSERT_NO_FATAL_FAILURE(openDirectChat());
    // The contact page's "See all" (the chat header's grid button gives way
    // to the pet panel's paw in this household).
    click(QStringLiteral("chatIdentity"));
    ASSERT_NO_FATAL_FAILURE(clickSettled(QStringLiteral("seeAll")));
    ASSERT_NO_FATAL_FAILURE(clickSettled(QStringLiteral("mediaCell_m-j-2")));
    ASSERT_TRUE(waitFor([&] { return galleryIdle(); }));
    // Newest first: the newest picture is the first.
    ASSERT_TRUE(waitFor([&] { return position() == position(1, count()) && count() >= 2; }));
    EXPECT_FALSE(find(QStringLiteral("galleryPrevious")));
    press(Qt::Key_Right);
    ASSERT_TRUE(waitFor([&] { return position() == position(2, count()); }));

    // A long drag down closes the gallery; the grid is still there.
    ASSERT_TRUE(waitFor([&] { return galleryIdle(); }));
    drag(middle(), QPointF(0, 80 + 0.17 * window()->height() + 100));
    ASSERT_TRUE(waitGone(QStringLiteral("mediaGalleryScreen")));
    ASSERT_TRUE(waitShown(QStringLiteral("chatMediaGrid")));

    ASSERT_NO_FATAL_FAILURE(clickSettled(QStringLiteral("mediaCell_m-j-1")));
    ASSERT_TRUE(waitFor([&] { return galleryIdle(); }));
    click(QStringLiteral("galleryReply"));
    ASSERT_TRUE(waitGone(QStringLiteral("mediaGalleryScreen")));
    // The grid closes with the Reply as its result, back to the contact page
    // it was opened from.
    ASSERT_TRUE(waitGone(QStringLiteral("chatMediaGrid")));
    ASSERT_TRUE(waitShown(QStringLiteral("contactAvatar")));
}

TEST_F(GalleryJourney, AContactsPictureOpensInTheGalleryInHungarian) {
    server().control("set-user-avatar",
                     {{"userId", demo::kBenceId}, {"avatarUrl", "/api/media/file/photo-2.png"}});
    ASSERT_NO_FATAL_FAILURE(openDirectChat(QStringLiteral("hu")));
    click(QStringLiteral("chatIdentity"));
    ASSERT_NO_FATAL_FAILURE(clickSettled(QStringLiteral("contactAvatar")));
    ASSERT_TRUE(waitFor([&] { return galleryIdle(); }));
    ASSERT_TRUE(waitForText(QStringLiteral("1 / 1"), QStringLiteral("galleryLabel")));
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* picture = find(QStringLiteral("galleryPicture"));
        return picture && picture->property("status").toInt() == 1;  // Image.Ready
    }));
    // A picture outside any chat: only copy and save, in Hungarian.
    EXPECT_FALSE(find(QStringLiteral("galleryReply")));
    ASSERT_NE(find(QStringLiteral("galleryCopy")), nullptr);
    EXPECT_EQ(find(QStringLiteral("galleryCopy"))->property("tooltip").toString(),
              QStringLiteral("Másolás a vágólapra"));
    EXPECT_EQ(find(QStringLiteral("gallerySave"))->property("tooltip").toString(),
              QStringLiteral("Mentés"));
    screenshot(QStringLiteral("gallery_avatar_hu.png"));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitGone(QStringLiteral("mediaGalleryScreen")));
    ASSERT_TRUE(waitShown(QStringLiteral("contactAvatar")));
}
