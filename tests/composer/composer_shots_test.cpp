// The composer in a real window (X server under Xvfb; ctest runs this as
// composer_real_window), in English and Hungarian: each panel open, the
// reply and edit banners, the mention strip, the queued chip and the offline
// bar. What each shows is checked; QUILLO_SCREENSHOT_DIR keeps the pictures.
#include "composer_fixture.h"
#include "core/chat/outbox_service.h"
#include "core/net/network_link.h"

#include <QGuiApplication>

#include <functional>

namespace {

// Walks one composer through its states in a fixed order, once per language, checking each state
// before its picture is taken. The tour seeds the server, signs in, opens the chat and then
// changes the composer through its model or through clicks. Panels, banners and field text are
// closed or cleared before the next kind of state, so new steps must tidy up after themselves too.
// The run depends on an environment variable and on the xcb platform; without the variable both
// tests are skipped.
class ComposerRealWindow : public ComposerTest {
protected:
    void SetUp() override {
        // The check stands before the base SetUp, so a skipped run does not set up the composer
        // fixture at all.
        if (!qEnvironmentVariableIsSet("QUILLO_REAL_WINDOW"))
            GTEST_SKIP() << "needs a real window: ctest runs it under Xvfb as composer_real_window";
        // Once the variable is set, another platform such as offscreen is a failure and not a
        // skip.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ComposerTest::SetUp();
    }
    // The arguments come as locale then name, but the file name has them the other way round:
    // ("hu", "reply") gives composer_reply_hu.png.
    void shot(const QString& locale, const QString& name) {
        settle(250);
        grab(QStringLiteral("composer_%1_%2.png").arg(name, locale));
    }
    void tour(const QString& locale);
    // Every item of that name in the window (grid cells have no object parent).
    QList<QQuickItem*> itemsNamed(const QString& name) const {
        QList<QQuickItem*> out;
        // A lambda cannot call itself by name, so the walk is held in a std::function that it
        // captures by reference. It goes down the visual tree and also collects hidden items, so
        // callers check visibility themselves.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* from) {
            if (from->objectName() == name) out << from;
            for (QQuickItem* child : from->childItems()) walk(child);
        };
        walk(view->contentItem());
        return out;
    }
};

}  // namespace

void ComposerRealWindow::tour(const QString& locale) {
    const bool hu = locale == QLatin1String("hu");
    // A photo from Bence to reply to.
    server->control(
        "add-messages",
        {{"conversationId", demo::kGroupConversationId},
         {"messages", QJsonArray{QJsonObject{
                          {"id", "m-fam-photo"},
                          {"senderId", demo::kBenceId},
                          {"type", "image"},
                          {"media", QJsonObject{{"url", "/api/media/file/photo-1.png"},
                                                {"thumbUrl", "/api/media/file/photo-1_thumb.png"},
                                                {"mimeType", "image/png"},
                                                {"width", 96},
                                                {"height", 96}}},
                          {"createdAt", QDateTime::currentDateTimeUtc().addSecs(-60).toString(
                                            Qt::ISODateWithMs)}}}}});
    // The photo is added before signing in, so it is already on the server when the chat first
    // loads.
    signIn(locale);
    chat = anna->container.acquire(chatProvider, QString(demo::kGroupConversationId));
    ASSERT_TRUE(waitFor([&] { return chat->started(); }));
    // The id of Anna's own message is kept because it is both replied to and edited further down.
    const QString mine = ownMessage(QStringLiteral("Shall we take the early train tomorrow?"));
    openComposer(demo::kGroupConversationId, 560, 520);
    type(QStringLiteral("Bring the umbrella"));
    shot(locale, "plain");

    // Ties the button to click to the picture's name and to the panel the model must then report.
    struct Panel {
        const char* button;
        const char* name;
        ComposerModel::Panel panel;
    };
    const QList<Panel> panels = {{"attachButton", "attach", ComposerModel::Panel::Attach},
                                 {"emojiButton", "emoji", ComposerModel::Panel::Emoji},
                                 {"formatButton", "format", ComposerModel::Panel::Format},
                                 {"stickerToggle", "stickers", ComposerModel::Panel::Stickers}};
    for (const Panel& p : panels) {
        click(p.button);
        ASSERT_EQ(composer->panel(), p.panel) << p.name;
        ASSERT_TRUE(shown("composerPanel"));
        // Stickers arrive after the panel has opened, so the first cell is awaited before its
        // images are looked at.
        if (p.panel == ComposerModel::Panel::Stickers) {
            // The server's pictures, through the media image provider.
            ASSERT_TRUE(waitFor([&] { return shown("stickerCell_all_0"); }));
            ASSERT_TRUE(waitFor([&] {
                // The list is read again on each poll. An empty list counts as not ready;
                // otherwise the wait would pass before a single image existed.
                const QList<QQuickItem*> images = itemsNamed("stickerImage");
                for (QQuickItem* image : images)
                    if (image->isVisible() && image->property("status").toInt() != 1 /* Ready */)
                        return false;
                return !images.isEmpty();
            }));
            EXPECT_EQ(item("stickerToggle")->property("tooltip").toString(),
                      QStringLiteral("Show keyboard"));
        }
        shot(locale, p.name);
        composer->closePanel();
    }
    click("attachButton");
    composer->closePanel();

    composer->startReply(mine);
    settle();
    EXPECT_EQ(composer->replyTitle(),
              hu ? QStringLiteral("Válasz neki: Anna") : QStringLiteral("Replying to Anna"));
    shot(locale, "reply");
    // Starts a second reply without cancelling the first: the new target replaces the old one. The
    // photo carries no text, so the banner falls back to the word for a photo.
    composer->startReply(QStringLiteral("m-fam-photo"));
    settle();
    EXPECT_EQ(textOf("replyBannerText"), hu ? QStringLiteral("Fotó") : QStringLiteral("Photo"));
    ASSERT_TRUE(waitFor([&] {
        // The thumbnail or the picture inside it may not exist yet; a null then just means polling
        // again.
        QQuickItem* thumb = item("replyBannerThumb");
        QQuickItem* picture =
            thumb ? thumb->findChild<QQuickItem*>(QStringLiteral("replyThumbPicture")) : nullptr;
        return picture && picture->property("status").toInt() == 2 /* Ready */;
    }));
    shot(locale, "reply_photo");
    // The reply is dropped first, so the edit banner is pictured without it.
    composer->cancelReply();

    composer->startEdit(mine);
    settle();
    ASSERT_TRUE(shown("editBanner"));
    shot(locale, "edit");
    click("editBannerClose");

    // "See you there @" is 15 characters long, so position 15 is right behind the @, where a
    // mention begins.
    setField(QStringLiteral("See you there @"), 15, 15);
    ASSERT_TRUE(waitFor([&] { return shown("mentionChip1"); }));
    shot(locale, "mentions");
    // Clears the @ that brought up the strip, and leaves the field empty for the placeholder
    // checked at the end.
    setField(QString(), 0, 0);

    // The row goes straight into the database and no message is sent through the composer. The
    // service therefore has to be made to announce the change by hand below, or the chip would not
    // be told of it.
    awaitTask(anna->db().enqueueOutbox(demo::kGroupConversationId, QStringLiteral("temp_q1"),
                                       std::nullopt,
                                       QJsonObject{{"type", "text"}, {"text", "queued"}}));
    emit anna->container.read(outboxServiceProvider).outboxChanged();
    ASSERT_TRUE(waitFor([&] { return shown("queuedChip"); }));
    EXPECT_EQ(textOf("queuedText"),
              hu ? QStringLiteral("1 üzenet várakozik") : QStringLiteral("1 message queued"));
    shot(locale, "queued");

    anna->container.read(airplaneModeProvider).set(true);
    settle();
    EXPECT_EQ(field()->property("placeholderText").toString(),
              hu ? QStringLiteral("Repülőgép üzemmód") : QStringLiteral("Airplane mode"));
    shot(locale, "airplane");
    anna->container.read(airplaneModeProvider).set(false);
}

// A failed ASSERT inside the tour returns from the tour only. Nothing may follow the call here
// that relies on the tour having finished.
TEST_F(ComposerRealWindow, English) {
    tour(QStringLiteral("en"));
}

TEST_F(ComposerRealWindow, Hungarian) {
    tour(QStringLiteral("hu"));
}
