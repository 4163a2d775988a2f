// Grouping, emoji-only texts, the layout choice, margins, corners and the
// thumbnail and sticker sizes of message bubbles.

#include "core/message_text/bubble_rules.h"
#include "core/message_text/bubble_menu.h"
#include "core/message_text/chat_media_thumbnail_layout.h"

#include <gtest/gtest.h>

namespace {

// Leaves every other field at its default. Without a text argument the text is absent, which is
// not the same as an empty string.
Message msg(const QString& id, const QString& sender, const QString& type,
            std::optional<QString> text = std::nullopt) {
    Message m;
    m.id = id;
    m.senderId = sender;
    m.type = type;
    m.text = std::move(text);
    return m;
}

// Either side may be absent, to stand for media whose size is unknown. The URL is the same for
// all, so a test that looks at it sets its own.
MediaInfo media(std::optional<qint64> w, std::optional<qint64> h) {
    MediaInfo info;
    info.url = QStringLiteral("/api/media/file/a.png");
    info.width = w;
    info.height = h;
    return info;
}

TEST(BubbleRulesTest, EmojiOnlyTexts) {
    // A lone private-use character, U+E100, also counts as an emoji in a text.
    const QString placeholder(QChar(char16_t(0xE100)));
    const struct {
        std::optional<QString> text;
        bool emojiOnly;
    } cases[] = {
        {std::nullopt, false},
        {QStringLiteral("   "), false},
        {QStringLiteral(":smile: \U0001F44D"), true},
        {QStringLiteral(" :smile::grin: "), true},
        {QStringLiteral(":no-such-emoji:"), false},
        {placeholder, true},
        {QStringLiteral("\U0001F1ED\U0001F1FA \u2764\uFE0F"), true},
        {QStringLiteral("\U0001F44D ok"), false},
        {QStringLiteral("hello"), false},
    };
    // Absent and blank texts are not emoji-only, and neither is a text that merely has the shape
    // of a shortcode, such as ":no-such-emoji:". Spaces around and between emoji do not matter,
    // while one ordinary word ends it.
    for (const auto& c : cases)
        EXPECT_EQ(isEmojiOnlyMessage(c.text), c.emojiOnly)
            << c.text.value_or("<none>").toStdString();
}

TEST(BubbleRulesTest, GroupingJoinsOnlyPlainNeighboursOfOneSender) {
    const Message a = msg("1", "u1", "text", "hi");
    const Message b = msg("2", "u1", "text", "there");
    EXPECT_TRUE(sameBubbleGroup(a, &b));
    // Null stands for having no neighbour, as at either end of the list.
    EXPECT_FALSE(sameBubbleGroup(a, nullptr));
    const Message other = msg("3", "u2", "text", "x");
    EXPECT_FALSE(sameBubbleGroup(a, &other));
    // A copy of `b`, which does group with `a`, so the deleted flag alone makes the difference.
    Message deleted = b;
    deleted.deleted = true;
    // All of these have the same sender as `a`, so it is their kind that keeps them apart. The
    // last one shows that an image whose caption is only emoji stands alone too, unlike the one
    // with a worded caption below.
    const Message loners[] = {deleted,
                              msg("4", "u1", "sticker"),
                              msg("5", "u1", "emoji"),
                              msg("6", "u1", "system", "joined"),
                              msg("7", "u1", "text", ":smile:"),
                              msg("8", "u1", "image", "\U0001F44D")};
    for (const Message& other : loners) {
        EXPECT_FALSE(sameBubbleGroup(a, &other)) << other.id.toStdString();
        // The two parameters play different roles, message and neighbour, so both orders are
        // checked: a loner neither joins a group nor lets one form around it.
        EXPECT_FALSE(sameBubbleGroup(other, &a)) << other.id.toStdString();
    }
    const Message captioned = msg("9", "u1", "image", "caption");
    EXPECT_TRUE(sameBubbleGroup(a, &captioned));
}

TEST(BubbleRulesTest, LayoutChoice) {
    ReplyRef reply;
    reply.messageId = QStringLiteral("q");
    // Takes the message by value, so the reply is added to a copy.
    auto withReply = [&](Message m) {
        m.replyTo = reply;
        return m;
    };
    Message deleted = msg("d", "u", "text", "x");
    deleted.deleted = true;
    Message film = msg("f", "u", "text", "see this");
    film.imdbPreviews.append(ImdbPreview{});
    Message page = msg("p", "u", "text", "look");
    LinkPreview lp;
    lp.url = QStringLiteral("https://example.com");
    page.linkPreviews.append(lp);
    // Both rules apply to this message, and the emoji-only one has to win: it stays frameless in
    // spite of its film preview.
    Message emojiWithFilm = msg("e", "u", "text", ":smile:");
    emojiWithFilm.imdbPreviews.append(ImdbPreview{});
    using K = BubbleLayoutKind;
    // The cases fix which rule goes first. A blank caption (" ") counts as none and leaves an
    // image frameless, while "a" frames it. A reply needs a frame to hold the quote, so it turns a
    // location or an emoji text from frameless to framed, and a sticker gets a layout of its own.
    const struct {
        Message message;
        K kind;
    } cases[] = {
        {msg("s", "u", "system", "x"), K::system},
        {deleted, K::tombstone},
        {film, K::richLink},
        {page, K::richLink},
        {emojiWithFilm, K::frameless},
        {msg("a", "u", "sticker"), K::frameless},
        {msg("b", "u", "emoji"), K::frameless},
        {msg("c", "u", "location"), K::frameless},
        {msg("g", "u", "image", " "), K::frameless},
        {msg("h", "u", "image", "a"), K::framed},
        {msg("i", "u", "video"), K::frameless},
        {msg("j", "u", "text", "\U0001F44D"), K::frameless},
        {msg("k", "u", "text", "plain"), K::framed},
        {msg("l", "u", "file"), K::framed},
        {withReply(msg("m", "u", "location")), K::framed},
        {withReply(msg("n", "u", "sticker")), K::replyWrappedSticker},
        {withReply(msg("o", "u", "text", ":smile:")), K::framed},
    };
    for (const auto& c : cases) {
        // The empty braces are the default switches, under which both the film and the page
        // preview show.
        const PreviewFlags flags = messagePreviewFlags(c.message, {});
        EXPECT_EQ(chooseBubbleLayout(c.message, flags), c.kind) << c.message.id.toStdString();
    }
    // The film switch off hides the film layout; the master switch hides pages.
    PreviewSwitches off;
    off.imdb = false;
    off.link = false;
    EXPECT_FALSE(messagePreviewFlags(film, off).any());
    EXPECT_FALSE(messagePreviewFlags(page, off).any());
}

TEST(BubbleRulesTest, CornersFollowThePlaceInTheGroup) {
    // A run of three own messages: first, middle, last.
    EXPECT_EQ(bubbleBorderRadius(true, false, true), (BubbleCorners{18, 18, 4, 18}));
    // The corners read clockwise from the top left. A middle message touches neighbours above and
    // below, so both corners on its own side, the right one here, shrink from 18 to 4.
    EXPECT_EQ(bubbleBorderRadius(false, false, true), (BubbleCorners{18, 4, 4, 18}));
    EXPECT_EQ(bubbleBorderRadius(false, true, true), (BubbleCorners{18, 4, 18, 18}));
    // Another member's middle message squares its left side.
    EXPECT_EQ(bubbleBorderRadius(false, false, false), (BubbleCorners{4, 18, 18, 4}));
    // A message that is both first and last touches no neighbour, so it keeps the default corners.
    EXPECT_EQ(bubbleBorderRadius(true, true, false), (BubbleCorners{}));
}

TEST(BubbleRulesTest, Margins) {
    // The edges read left, top, right, bottom. An own message leaves 48 on the left and 12 on the
    // right, and another member's message the reverse.
    EXPECT_EQ(bubbleRowMargin(true, true, true, false), (BubbleEdges{48, 6, 12, 4}));
    EXPECT_EQ(bubbleRowMargin(false, true, false, true), (BubbleEdges{12, 8, 48, 1}));
    // Inside a group each row has 1 above and 1 below, so two neighbours are 2 apart.
    EXPECT_EQ(bubbleRowMargin(false, false, false, false), (BubbleEdges{12, 1, 48, 1}));
    // A tombstone stands alone: 6 above and 4 below.
    EXPECT_EQ(tombstoneMargin(true, true, true), (BubbleEdges{48, 6, 12, 4}));
    // Away from the ends of a group the tombstone takes 2 on both sides, wider than the 1 of an
    // ordinary bubble.
    EXPECT_EQ(tombstoneMargin(false, false, false), (BubbleEdges{12, 2, 48, 2}));
}

TEST(BubbleRulesTest, PreviewCardWidths) {
    // 356 is 400 less the 12 and 32 of the side margins checked below. In the wider case 390 is
    // 65% of the 600 available.
    EXPECT_DOUBLE_EQ(previewCardMaxWidth(isNarrowChatScreen(400), 400, true), 356);
    EXPECT_DOUBLE_EQ(previewCardMaxWidth(isNarrowChatScreen(800), 600, true), 390);
    EXPECT_EQ(previewCardMargin(true, false), (BubbleEdges{12, 0, 32, 0}));
}

TEST(BubbleRulesTest, EmojiCellsOfAText) {
    const auto tokens = emojiOnlyCellsForText(QStringLiteral(" :smile: :grins: :joy:"), "m1");
    // ":grins:" is unknown: the scan stops there and drops the rest.
    ASSERT_EQ(tokens.size(), 1);
    // The key joins the emoji name, the message id and the position in the text. The position is 0
    // although the text starts with a space, so it is counted after trimming.
    EXPECT_EQ(tokens[0].key, "frameless-smile-m1-0");

    const auto three = emojiOnlyCellsForText(QStringLiteral(":smile: :smile: :smile:"), "m2");
    ASSERT_EQ(three.size(), 3);
    // ":smile:" is 7 characters and the space makes 8, so the cells start at 0, 8 and 16. The
    // position keeps the keys distinct when the same emoji repeats.
    EXPECT_EQ(three[1].key, "frameless-smile-m2-8");
    EXPECT_EQ(three[2].key, "frameless-smile-m2-16");
    EXPECT_TRUE(three[2].animated);

    const auto glyphs =
        emojiOnlyCellsForText(QStringLiteral("\U0001F1ED\U0001F1FA\u2764\uFE0F"), "m3");
    // Four code points give two cells: the two regional indicators form one flag, and the heart
    // keeps its variation selector.
    ASSERT_EQ(glyphs.size(), 2);
    EXPECT_EQ(glyphs[0].glyph, QStringLiteral("\U0001F1ED\U0001F1FA"));
    EXPECT_FALSE(glyphs[1].animated);
}

TEST(BubbleRulesTest, TranslationShowsOnlyWhenTheLastIsNotBlank) {
    Message m = msg("t", "u", "text", "hello");
    // Having no translation is reported as an empty string.
    EXPECT_EQ(shownTranslation(m), "");
    m.translations.insert("en", "hello");
    m.translations.insert("hu", "  ");
    // The blank "hu" came last and hides the translation; there is no falling back to the earlier
    // "en".
    EXPECT_EQ(shownTranslation(m), "");
    m.translations.insert("hu", "szia");
    EXPECT_EQ(shownTranslation(m), "szia");
}

// The last translation is the one added last, not the last locale in
// alphabetical order: the server's order, then each one asked for here.
TEST(BubbleRulesTest, TheShownTranslationIsTheOneAddedLast) {
    // In the first row "de" comes last, so "hallo" is shown, whereas sorting by locale would end
    // on "hu" and show "szia". A blank entry matters only in the last place, as the second and
    // third rows show.
    const struct {
        const char* translations;
        const char* shown;
    } cases[] = {
        {R"({"hu": "szia", "de": "hallo"})", "hallo"},
        {R"({"hu": "szia", "de": "  "})", ""},
        {R"({"de": "  ", "hu": "szia"})", "szia"},
    };
    for (const auto& c : cases) {
        // The message is parsed from raw text because the order of the translations has to
        // survive; a QJsonObject sorts its keys and would lose it.
        const Message m = Message::fromJsonText(
            QStringLiteral(R"({"id": "t", "conversationId": "c", "senderId": "u", "type": "text",
                "text": "hello", "createdAt": "2026-01-01T10:00:00Z", "translations": %1})")
                .arg(QLatin1String(c.translations))
                .toUtf8());
        EXPECT_EQ(shownTranslation(m), QString::fromUtf8(c.shown)) << c.translations;
    }
    // Asking again for a locale replaces its text at its old place.
    Message m = msg("t", "u", "text", "hello");
    m.translations.insert("hu", "szia");
    m.translations.insert("de", "hallo");
    // "hu" keeps its first place with the new text, so "de" is still the last one added.
    m.translations.insert("hu", "szia!");
    EXPECT_EQ(shownTranslation(m), "hallo");
    m.translations.insert("en", "hello");
    // A translation equal to the original text is shown all the same.
    EXPECT_EQ(shownTranslation(m), "hello");
}

TEST(BubbleRulesTest, ThumbnailSizes) {
    // The width is fixed, 300 or 222 when compact, and the height is width divided by aspect
    // ratio: 4000 x 3000 gives 300 / 1.3333 = 225. The ratio does not go below 0.5625, so 1000 x
    // 3000 (0.3333) ends at 533.33 high, like 1080 x 1920. Media without usable sides, a 0
    // included, get that same tall shape.
    const struct {
        bool compact;
        std::optional<MediaInfo> media;
        double width, height;
    } cases[] = {
        {false, media(4000, 3000), 300, 225},
        {false, media(1080, 1920), 300, 300 / 0.5625},
        {false, media(1000, 3000), 300, 300 / 0.5625},
        {false, media(500, 500), 300, 300},
        {true, media(500, 500), 222, 222},
        {false, media(std::nullopt, std::nullopt), 300, 300 / 0.5625},
        {false, media(0, 100), 300, 300 / 0.5625},
        {false, std::nullopt, 300, 300 / 0.5625},
    };
    for (const auto& c : cases) {
        const auto layout = computeChatMediaThumbnailLayout(c.compact, c.media);
        EXPECT_DOUBLE_EQ(layout.width, c.width);
        EXPECT_NEAR(layout.height, c.height, 0.01);
        // The limit on the ratio can make the cell less tall than the picture, so the picture has
        // to fill the cell and be cropped.
        EXPECT_EQ(layout.fit, "cover");
    }
}

TEST(BubbleRulesTest, StickerAndReplyThumbSizes) {
    StickerRef small;
    small.size = 20;
    StickerRef big;
    big.size = 1000;
    // The side is kept between 64 and 260, so 20 is raised and 1000 lowered. A sticker without a
    // size gets 140.
    EXPECT_EQ(stickerSide(small), 64);
    EXPECT_EQ(stickerSide(big), 260);
    EXPECT_EQ(stickerSide(StickerRef{}), 140);
    // Side times pixel ratio, with a ceiling: 260 x 3 = 780 is cut to 512, while 64 x 1 stays as
    // it is.
    EXPECT_EQ(stickerDecodeWidth(260, 3), 512);
    EXPECT_EQ(stickerDecodeWidth(64, 1), 64);
    // Here there is a floor too: 24 x 1 is raised to 48, and 200 x 2 = 400 is cut to 256.
    EXPECT_EQ(replyThumbDecodeWidth(24, 1), 48);
    EXPECT_EQ(replyThumbDecodeWidth(200, 2), 256);
    EXPECT_TRUE(replyTypeHasThumb("sticker"));
    EXPECT_FALSE(replyTypeHasThumb("file"));
}

TEST(BubbleRulesTest, AVideoNeverDrawsFromItsOwnFile) {
    MediaInfo withThumb = media(640, 360);
    withThumb.url = QStringLiteral("/api/media/file/video-1.mp4");
    withThumb.thumbUrl = QStringLiteral("/api/media/file/video-1_thumb.png");
    EXPECT_EQ(videoCellPicture(withThumb),
              (VideoCellPicture{QStringLiteral("/api/media/file/video-1_thumb.png"), true}));
    MediaInfo bare = withThumb;
    // Now only the video's own URL is left, which must not be offered as a picture.
    bare.thumbUrl.reset();
    // Only the placeholder: the cell must not fetch the whole video.
    EXPECT_EQ(videoCellPicture(bare), VideoCellPicture{});
    EXPECT_EQ(videoCellPicture(std::nullopt), VideoCellPicture{});

    Message video = msg("v", "u", "video");
    video.media = bare;
    // No thumbnail in the quote either, for the same reason: a video without a thumb URL has
    // nothing small to show.
    EXPECT_FALSE(replyThumbUrlForMessage(video).has_value());
    video.media = withThumb;
    EXPECT_EQ(replyThumbUrlForMessage(video), withThumb.thumbUrl);
    Message image = msg("i", "u", "image");
    image.media = bare;
    // The same media record on an image message does give its own URL: the message type decides,
    // not the extension in the URL.
    EXPECT_EQ(replyThumbUrlForMessage(image), bare.url);
    EXPECT_EQ(imageCellReference(bare), bare.url);
    EXPECT_FALSE(replyThumbUrlForMessage(msg("f", "u", "file")).has_value());
}

// Uses the English texts directly, so the result does not depend on the active language. The list
// keeps the order of the menu, and the comparisons below check that order too.
QStringList menuLabels(const Message& m, bool isMine) {
    QStringList out;
    for (const BubbleMenuEntry& e : bubbleMenuEntries(m, isMine)) out << e.label->en();
    return out;
}

TEST(BubbleMenuTest, ActionsFollowTheKindOwnerAndState) {
    // The caption is blank on purpose: it must count as none, so Translate appears only for the
    // copy with a real caption.
    Message photo = msg("p", "u-b", "image", "  ");
    photo.media = media(400, 300);
    Message captioned = photo;
    captioned.text = QStringLiteral("The park");
    Message voice = msg("v", "u-me", "audio");
    voice.media = media(std::nullopt, std::nullopt);
    Message encryptedVoice = voice;
    encryptedVoice.encrypted = true;
    Message transcribed = voice;
    transcribed.transcript = QStringLiteral("hello");
    Message failed = msg("f", "u-me", "text", "oops");
    // A failed message is marked both pending and failed, and both flags are set here to match.
    failed.pending = true;
    failed.failed = true;
    Message deleted = msg("d", "u-me", "text");
    deleted.deleted = true;
    const struct {
        const char* name;
        Message message;
        bool isMine;
        QStringList labels;
    } cases[] = {
        {"own text",
         msg("t", "u-me", "text", "hi"),
         true,
         {"Reply", "Forward", "Select", "Copy text", "Translate", "Edit", "Delete"}},
        {"other's text",
         msg("t", "u-b", "text", "hi"),
         false,
         {"Reply", "Forward", "Select", "Copy text", "Translate"}},
        {"other's blank text",
         msg("t", "u-b", "text", "   "),
         false,
         {"Reply", "Forward", "Select", "Copy text"}},
        {"other's photo", photo, false, {"Reply", "Forward", "Select", "Save to device"}},
        {"other's captioned photo",
         captioned,
         false,
         {"Reply", "Forward", "Select", "Save to device", "Translate"}},
        {"own voice",
         voice,
         true,
         {"Reply", "Forward", "Select", "Save to device", "Transcribe", "Delete"}},
        {"own encrypted voice",
         encryptedVoice,
         true,
         {"Reply", "Forward", "Select", "Save to device", "Delete"}},
        {"own transcribed voice",
         transcribed,
         true,
         {"Reply", "Forward", "Select", "Save to device", "Translate", "Delete"}},
        {"own failed text",
         failed,
         true,
         {"Reply", "Forward", "Copy text", "Translate", "Edit", "Delete"}},
        {"deleted", deleted, true, {}},
    };
    // Some differences hang on a single field. Transcribe is offered for a voice message until it
    // has a transcript, when Translate takes its place, and an encrypted one gets neither. A blank
    // text can still be copied but not translated, and a failed message cannot be selected. A
    // deleted one has no menu entries.
    for (const auto& c : cases) EXPECT_EQ(menuLabels(c.message, c.isMine), c.labels) << c.name;

    const QList<BubbleMenuEntry> own = bubbleMenuEntries(msg("t", "u-me", "text", "hi"), true);
    // Compares the addresses of the label objects rather than their words, so the check holds
    // whatever the text says. Delete must be the only entry marked destructive.
    for (const BubbleMenuEntry& e : own)
        EXPECT_EQ(e.destructive, e.label == &BubbleMenuTexts::remove)
            << e.label->en().toStdString();
    // A failed message gets no reaction bar, although its menu still has entries.
    EXPECT_FALSE(bubbleMenuHasReactionBar(failed));
    EXPECT_TRUE(bubbleMenuHasReactionBar(photo));
}

TEST(BubbleMenuTest, TimestampLinesOfAFailedAndAReadMessage) {
    Message failed = msg("f", "u-me", "text", "oops");
    failed.pending = true;
    failed.failed = true;
    // The last argument is the id of the user looking at the menu, used to tell that user's own
    // receipts from those of others.
    const auto lines = bubbleMenuTimestamps(failed, true, "u-me");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_FALSE(lines[0].pending);
    EXPECT_EQ(lines[1].missing, &BubbleMenuTexts::notSent);
    EXPECT_TRUE(lines[1].pending);
    EXPECT_FALSE(lines[1].receiptState.has_value());

    Message read = msg("r", "u-me", "text", "hi");
    const QDateTime at = QDateTime::fromString("2026-03-01T10:00:00Z", Qt::ISODate);
    // The sender's own receipt is first and 5 seconds older. It must be skipped, or the message
    // would look read as soon as its author had seen it.
    read.readBy = {Receipt{"u-me", at.addSecs(-5)}, Receipt{"u-b", at}};
    const auto readLines = bubbleMenuTimestamps(read, true, "u-me");
    ASSERT_EQ(readLines.size(), 3);
    // Without a delivery receipt a message that is not pending shows "sent".
    EXPECT_EQ(readLines[1].receiptState, VantroReceiptState::sent);
    EXPECT_EQ(readLines[2].at, at);  // the first receipt from someone else
    EXPECT_EQ(readLines[2].receiptState, VantroReceiptState::read);
    EXPECT_EQ(readLines[2].label, &BubbleMenuTexts::read);
    // With an empty user id no lines are given at all.
    EXPECT_TRUE(bubbleMenuTimestamps(read, true, "").isEmpty());
}

// The media lines of a picture's or a video's menu, as "label: value" in
// English, from the message's own media record.
TEST(BubbleMenuTest, MediaLinesOfPicturesAndVideos) {
    const auto lines = [](const QString& type, const MediaInfo& info) {
        QStringList out;
        for (const MediaInfoLine& l : buildMediaMetadataMenuLines(type, info))
            out << l.label->en() + QStringLiteral(": ") + l.value;
        return out;
    };
    MediaInfo photo = media(4032, 3024);
    // 2516582 / 1048576 is 2.4, so units step by 1024 although they are written KB and MB.
    photo.size = 2'516'582;
    MediaInfo clip = media(1080, 1920);
    clip.size = 1'536;
    // 83.5 seconds round up to 84, shown as 1:24.
    clip.durationMs = 83'500;
    MediaInfo film = media(3840, 2160);
    // 3.5 times 1024 cubed. Sizes in GB are shown with two decimals ("3.50 GB"), the smaller units
    // with one. The LL suffix keeps the product from overflowing a 32-bit int.
    film.size = 3LL * 1024 * 1024 * 1024 + 512LL * 1024 * 1024;
    film.durationMs = 3'723'000;
    MediaInfo unknown = media(0, 600);  // a 0 side is not a size
    unknown.size = 0;
    MediaInfo small = media(640, 360);
    small.size = 999;

    struct Case {
        const char* name;
        QString type;
        MediaInfo info;
        QStringList expected;
    };
    // The quality name appears on videos only and ignores orientation: 1080 × 1920 is Full HD just
    // as 1920 × 1080 would be. Unknown values drop their line rather than showing a zero. The last
    // two cases reuse records full of data to show that files and voice messages get no lines
    // whatever their media says.
    const std::vector<Case> cases = {
        {"photo", "image", photo, {"Dimensions: 4032 × 3024", "File size: 2.4 MB"}},
        {"portrait video",
         "video",
         clip,
         {"Dimensions: 1080 × 1920 · Full HD", "File size: 1.5 KB", "Duration: 1:24"}},
        {"long 4K video",
         "video",
         film,
         {"Dimensions: 3840 × 2160 · 4K", "File size: 3.50 GB", "Duration: 1:02:03"}},
        {"small video", "video", small, {"Dimensions: 640 × 360 · SD", "File size: 999 B"}},
        {"nothing known", "image", unknown, {}},
        {"file", "file", photo, {}},
        {"voice", "audio", clip, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(lines(c.type, c.info), c.expected) << c.name;

    EXPECT_EQ(formatMediaDimensions(1280, 720, true), "1280 × 720 · HD");
    EXPECT_EQ(formatMediaDimensions(2560, 1440, true), "2560 × 1440 · 2K");
    EXPECT_EQ(formatMediaDimensions(3200, 1800, true), "3200 × 1800 · 3K");
    // Durations round to the nearest second, with halves going up. Rounding comes before the split
    // into minutes, so 59.6 seconds become 1:00 and not 0:60.
    EXPECT_EQ(formatMediaDuration(1'499), "0:01");
    EXPECT_EQ(formatMediaDuration(1'500), "0:02");
    EXPECT_EQ(formatMediaDuration(59'600), "1:00");
    // The unit is chosen from the exact byte count and the number rounded afterwards, so one byte
    // short of a megabyte reads "1024.0 KB".
    EXPECT_EQ(formatMediaFileSize(1'048'575), "1024.0 KB");
    EXPECT_EQ(formatMediaFileSize(1'048'576), "1.0 MB");
    // An unknown size gives no text at all, so the caller can leave the line out.
    EXPECT_EQ(formatMediaFileSize(std::nullopt), std::nullopt);
}

}  // namespace
