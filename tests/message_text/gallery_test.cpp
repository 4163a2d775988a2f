// One page of everything message text draws, for looking at: nested styles,
// code, links with the punctuation outside, a long link shortened, Unicode
// emoji, animated tokens (playing once, then at rest), the
// time row kept free at the end of the last line, and one-line previews.
// QUILLO_SCREENSHOT_DIR=<folder> writes message_text_gallery@<scale>x.png.

#include "core/emoji/emoji_catalog.h"
#include "widgets/message_text/message_paragraph.h"

#include "await_task.h"
#include "find_item.h"
#include "view_fixture.h"

namespace {

class GalleryTest : public ViewTest {};

TEST_F(GalleryTest, EverythingOnOnePage) {
    awaitTask(EmojiCatalog::loadAllPacks());
    show(QStringLiteral("widgets/message_text/MessageTextGallery.qml"));
    settle(200);
    const QString scale = QString::number(view->devicePixelRatio());
    grab(QStringLiteral("message_text_gallery@%1x.png").arg(scale));

    // The bubble's last line keeps room for its time row.
    auto* bubble = findItem(view->contentItem(), QStringLiteral("bubbleTextParagraph"));
    ASSERT_NE(bubble, nullptr);
    EXPECT_GT(bubble->property("trailingReserve").toDouble(), 0);
    auto* preview = qobject_cast<MessageParagraph*>(
        findItem(view->contentItem(), QStringLiteral("replyPreviewParagraph")));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->truncated());
    // The bubble's tokens play; the reply preview's stay still, and the
    // shipped still passes validation and is shown.
    auto* bubbleText = findItem(view->contentItem(), QStringLiteral("bubbleText"));
    ASSERT_NE(bubbleText, nullptr);
    auto* playing = findItem(bubbleText, QStringLiteral("emojiSlot_smile"));
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(playing->property("plays").toInt(), 1);
    auto* thumb = findItem(view->contentItem(), QStringLiteral("replyPreview"));
    ASSERT_NE(thumb, nullptr);
    thumb = findItem(thumb, QStringLiteral("emojiSlot_smile"));
    ASSERT_NE(thumb, nullptr);
    for (int i = 0; i < 50 && !thumb->property("showingStill").toBool(); ++i) settle(20);
    EXPECT_TRUE(thumb->property("showingStill").toBool());
}

}  // namespace
