// The reply banner over the composer, for each kind of replied message of the
// dev server's showcase conversation: the sender in the title ("message" for
// one not in the user list), the preview text with its emoji drawn as stills,
// an animated emoji or a sticker in place of the text, and the picture of a
// photo at the right, loaded through the media image provider as in the app.
#include "composer_fixture.h"

namespace {

constexpr const char* kShowcase = "c-showcase";

class ComposerReplyBannerTest : public ComposerTest {
protected:
    void openShowcase(const QString& locale = QStringLiteral("en")) {
        server->control("message-showcase");
        // A message from someone the user list does not know.
        server->control(
            "add-messages",
            {{"conversationId", kShowcase},
             {"messages",
              QJsonArray{QJsonObject{
                  {"id", "m-ghost"},
                  {"senderId", "u-ghost"},
                  {"text", "from nobody we know"},
                  {"createdAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}}}}});
        signIn(locale);
        openComposer(kShowcase, 560, 400);
        ASSERT_TRUE(waitFor([&] {
            for (const Message& m : chat->state().messages)
                if (m.id == QStringLiteral("m-ghost")) return true;
            return false;
        }));
    }
    // The loaded picture inside a thumbnail item, or nothing.
    QQuickItem* picture(const QString& thumbName) const {
        QQuickItem* thumb = item(thumbName);
        return thumb ? thumb->findChild<QQuickItem*>(QStringLiteral("replyThumbPicture")) : nullptr;
    }
    bool pictureReady(const QString& thumbName) const {
        QQuickItem* p = picture(thumbName);
        return p && p->property("status").toInt() == 2 /* Ready */;
    }
};

}  // namespace

TEST_F(ComposerReplyBannerTest, EachKindOfMessageShowsItsPreview) {
    openShowcase();
    enum class Body { Text, Rich, Emoji, Sticker };
    struct Case {
        const char* id;
        const char* title;
        Body body;
        const char* text;
        bool thumbAtRight;
    };
    const QList<Case> cases = {
        {"m-sc-image", "Replying to Bence", Body::Text, "Photo", true},
        {"m-sc-image-caption", "Replying to Anna", Body::Text, "The park from above", true},
        {"m-sc-video", "Replying to Bence", Body::Text, "Video", true},
        // A video without a thumbnail: its file is never fetched for one.
        {"m-sc-video-bare", "Replying to Csilla", Body::Text, "Video", false},
        {"m-sc-pdf", "Replying to Anna", Body::Text, "plan.pdf", false},
        {"m-sc-contact", "Replying to Csilla", Body::Text, "Dr. Kovács", false},
        {"m-sc-emoji-text", "Replying to Csilla", Body::Rich, ":smile: :grin: :joy:", false},
        {"m-sc-emoji", "Replying to Anna", Body::Emoji, nullptr, false},
        {"m-sc-sticker", "Replying to Bence", Body::Sticker, nullptr, false},
        {"m-ghost", "Replying to message", Body::Text, "from nobody we know", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        composer->startReply(QString::fromLatin1(c.id));
        settle();
        ASSERT_TRUE(shown("replyBanner"));
        EXPECT_EQ(textOf("replyBannerTitle"), QString::fromUtf8(c.title));
        EXPECT_EQ(shown("replyBannerText"), c.body == Body::Text);
        EXPECT_EQ(shown("replyBannerPreview"), c.body == Body::Rich);
        EXPECT_EQ(shown("replyBannerEmoji"), c.body == Body::Emoji);
        EXPECT_EQ(shown("replyBannerSticker"), c.body == Body::Sticker);
        EXPECT_EQ(shown("replyBannerThumb"), c.thumbAtRight);
        if (c.body == Body::Text) {
            EXPECT_EQ(textOf("replyBannerText"), QString::fromUtf8(c.text));
        }
        if (c.body == Body::Rich) {
            QQuickItem* paragraph = item("replyBannerPreviewParagraph");
            ASSERT_NE(paragraph, nullptr);
            EXPECT_EQ(paragraph->property("text").toString(), QString::fromUtf8(c.text));
            // The three tokens are drawn as emoji, not as their ids.
            EXPECT_EQ(paragraph->property("emojiSlots").toList().size(), 3);
        }
        if (c.thumbAtRight) {
            EXPECT_TRUE(waitFor([&] { return pictureReady("replyBannerThumb"); }));
        }
        if (c.body == Body::Sticker) {
            EXPECT_TRUE(waitFor([&] { return pictureReady("replyBannerSticker"); }));
        }
        grab(QStringLiteral("composer_reply_%1_en.png").arg(QString::fromLatin1(c.id)));
        composer->cancelReply();
    }
}

TEST_F(ComposerReplyBannerTest, HungarianWordsForAPhotoAndAnUnknownSender) {
    openShowcase(QStringLiteral("hu"));
    composer->startReply(QStringLiteral("m-sc-image"));
    settle();
    EXPECT_EQ(textOf("replyBannerTitle"), QStringLiteral("Válasz neki: Bence"));
    EXPECT_EQ(textOf("replyBannerText"), QStringLiteral("Fotó"));
    EXPECT_TRUE(waitFor([&] { return pictureReady("replyBannerThumb"); }));
    grab(QStringLiteral("composer_reply_photo_hu.png"));
    composer->startReply(QStringLiteral("m-ghost"));
    settle();
    EXPECT_EQ(textOf("replyBannerTitle"), QStringLiteral("Válasz neki: üzenet"));
}
