/*
 * Checks how message text is cut into spans, how built span lists are cached, and how the one-line
 * conversation preview is chosen. The table cases run a text through buildMessageSpans, flatten
 * the result with describe and compare strings, so a wrong kind, order or boundary shows up in one
 * readable line. Properties that describe leaves out, such as keys, assets and sizes, have tests
 * of their own. The cache tests work on shared state: they clear the cache first and then read
 * absolute build counts, so each count depends on the calls before it.
 */
#include "core/message_text/message_spans.h"
#include "core/emoji/emoji_catalog.h"

#include <gtest/gtest.h>

namespace {

// Spans written compactly: "t:" text, "b:"/"i:"... styled text (flag letters
// before the colon), "L:" a link (shown|target), "U:" a Unicode emoji, "A:"
// an animated slot and "S:" a still slot (the id).
QString describe(const MessageSpanList& list) {
    // Neighbouring text spans are not merged here, so the expected strings also fix where one run
    // ends and the next begins: "t:. / t: " means two spans, not one.
    QStringList parts;
    for (const MessageSpan& s : list.spans) {
        switch (s.kind) {
            case MessageSpanKind::text: {
                QString f;
                // The bits are tested in a fixed order, so a span with flags 3 reads "bi:" and
                // never "ib:". Flags 0 leave the string empty, which turns into "t:" below.
                if (s.styleFlags & 1) f += 'b';
                if (s.styleFlags & 2) f += 'i';
                if (s.styleFlags & 4) f += 's';
                if (s.styleFlags & 8) f += 'c';
                parts << (f.isEmpty() ? QStringLiteral("t") : f) + QLatin1Char(':') + s.text;
                break;
            }
            case MessageSpanKind::link:
                parts << QStringLiteral("L:") + s.text +
                             (s.text == s.target ? QString() : QLatin1Char('|') + s.target);
                break;
            case MessageSpanKind::unicodeEmoji:
                parts << QStringLiteral("U:") + s.text;
                break;
            case MessageSpanKind::animatedEmoji:
                parts << QStringLiteral("A:") + s.emojiId;
                break;
            case MessageSpanKind::emojiStill:
                parts << QStringLiteral("S:") + s.emojiId;
                break;
        }
    }
    // An empty list without the row flag gives an empty string, which is what the first table case
    // expects.
    return (list.emojiOnlyRow ? QStringLiteral("row ") : QString()) +
           parts.join(QStringLiteral(" / "));
}

struct SpanCase {
    // The mode decides what is recognised. In the table ":smile:" becomes an animated slot in chat
    // and a still one in preview, but stays text in linkify and formatted; an address becomes a
    // link in chat and linkify, but stays text in formatted and plain.
    MessageTextMode mode;
    const char16_t* text;
    const char16_t* expected;
};

class SpanTable : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SpanTable, Spans) {
    const SpanCase& c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    // No measurer and width 0 leave links unshortened, so the table does not depend on fonts.
    EXPECT_EQ(describe(buildMessageSpans(c.mode, text, nullptr, 0)).toStdString(),
              QString::fromUtf16(c.expected).toStdString())
        << text.toStdString();
}

using M = MessageTextMode;
// In "at 12:30:45 :nothere: *ok*" the piece ":30:" has the shape of a token but no such emoji
// exists, so it becomes a text span of its own, between "at 12" and "45 "; ":nothere:" goes the
// same way. In preview, blanks around a lone token are dropped and the list still counts as an
// emoji row, while a token with words beside it keeps its blanks and loses the row flag. A Unicode
// emoji in preview is split off in the case that also has a known token, but stays inside the text
// in "plain \U0001F973".
INSTANTIATE_TEST_SUITE_P(
    Modes, SpanTable,
    ::testing::Values(
        SpanCase{M::chat, u"", u""},
        SpanCase{M::chat, u"Read https://a.example/x.", u"t:Read  / L:https://a.example/x / t:."},
        SpanCase{M::chat, u"(https://a.example)", u"t:( / L:https://a.example / t:)"},
        SpanCase{M::chat, u"wordhttps://a.example", u"t:word / L:https://a.example"},
        SpanCase{M::chat, u"HTTPS://A.EXAMPLE/X ok", u"L:HTTPS://A.EXAMPLE/X / t: ok"},
        SpanCase{M::chat, u"ftp://a.example and a.example", u"t:ftp://a.example and a.example"},
        SpanCase{M::chat, u":smile:https://a.example", u"A:smile / L:https://a.example"},
        // A token glued after a link belongs to it; its colon is trailing punctuation.
        SpanCase{M::chat, u"https://a.example:smile:", u"L:https://a.example:smile / t::"},
        // Asterisks around a link are not a pair: each run is parsed alone.
        SpanCase{M::chat, u"*a https://a.example b*", u"t:*a  / L:https://a.example / t: b*"},
        SpanCase{M::chat, u"*bold* https://a.example _it_",
                 u"b:bold / t:  / L:https://a.example / t:  / i:it"},
        SpanCase{M::chat, u"at 12:30:45 :nothere: *ok*",
                 u"t:at 12 / t::30: / t:45  / t::nothere: / t:  / b:ok"},
        SpanCase{M::chat, u"hi :smile::grin: x", u"t:hi  / A:smile / A:grin / t: x"},
        SpanCase{M::chat, u"party \U0001F973!", u"t:party  / U:\U0001F973 / t:!"},
        SpanCase{M::chat, u"*\U0001F973 yes*", u"U:\U0001F973 / b: yes"},
        SpanCase{M::linkify, u"see https://a.example. *b* :smile: \U0001F973",
                 u"t:see  / L:https://a.example / t:. / t:  / b:b / t: :smile: \U0001F973"},
        SpanCase{M::formatted, u"_x_", u"i:x"},
        SpanCase{M::formatted, u"plain \U0001F973 :smile:", u"t:plain \U0001F973 :smile:"},
        SpanCase{M::formatted, u"a *b* https://x.example", u"t:a  / b:b / t: https://x.example"},
        SpanCase{M::preview, u":smile::grin:", u"row S:smile / S:grin"},
        SpanCase{M::preview, u"  :smile:  ", u"row S:smile"},
        SpanCase{M::preview, u":smile: and :nothere: *ok* \U0001F973",
                 u"S:smile / t: and  / t::nothere: / t:  / b:ok / t:  / U:\U0001F973"},
        SpanCase{M::preview, u"~gone~ `code`", u"s:gone / t:  / c:code"},
        SpanCase{M::preview, u"plain \U0001F973", u"t:plain \U0001F973"},
        SpanCase{M::preview, u"\uE100 hi \uE101", u"S:smile / t: hi  / S:smile-with-big-eyes"},
        SpanCase{M::plain, u"*x* https://a.example", u"t:*x* https://a.example"}));

TEST(MessageSpans, PlaceholdersPastTheCatalogStayText) {
    // Placeholders are numbered from kPlaceholderBase in catalogue order, so the valid ones end at
    // base + n - 1 and base + n is the first character that stands for no emoji.
    const int n = int(EmojiCatalog::orderedComposerIds().size());
    const QString beyond(QChar(char16_t(EmojiCatalog::kPlaceholderBase + n)));
    const QString text =
        QString(QChar(EmojiCatalog::kPlaceholderBase)) + beyond + QStringLiteral("*x*");
    const auto list = buildMessageSpans(MessageTextMode::preview, text, nullptr, 0);
    // The unknown placeholder joins the text after it, so the three parts of the input give two
    // spans.
    ASSERT_EQ(list.spans.size(), 2);
    EXPECT_EQ(list.spans[0].kind, MessageSpanKind::emojiStill);
    // Nothing is parsed on the placeholder path.
    EXPECT_EQ(list.spans[1].text, beyond + QStringLiteral("*x*"));
}

TEST(MessageSpans, AnimatedSlotsCarryTheirKeyAndAsset) {
    const QString text = QStringLiteral("a :smile: b :smile:");
    const auto list = buildMessageSpans(MessageTextMode::chat, text, nullptr, 0);
    QStringList keys;
    for (const MessageSpan& s : list.spans)
        if (s.kind == MessageSpanKind::animatedEmoji) {
            // A key is built from the emoji id, the hash of the whole text in hex and the offset
            // of the token's first colon. In "a :smile: b :smile:" the colons are at 2 and 12, so
            // two equal emoji in one message still get different keys.
            keys << s.key;
            EXPECT_EQ(s.asset, EmojiCatalog::assetForId(QStringLiteral("smile")));
            EXPECT_EQ(s.size, 20);
            EXPECT_EQ(s.padding, 1);
        }
    ASSERT_EQ(keys.size(), 2);
    // The seed is given as 0 so that the hash is the same here as in the keys being checked.
    const QString hash = QString::number(qHash(text, 0), 16);
    EXPECT_EQ(keys[0], QStringLiteral("inline-smile-%1-2").arg(hash));
    EXPECT_EQ(keys[1], QStringLiteral("inline-smile-%1-12").arg(hash));
    // An edited text gives new keys, so its emoji play again.
    const auto edited =
        buildMessageSpans(MessageTextMode::chat, text + QLatin1Char('!'), nullptr, 0);
    // The first emoji is still at offset 2 after the edit, so only the hash part of the key can
    // make the difference.
    EXPECT_NE(edited.spans[1].key, keys[0]);
}

TEST(MessageSpans, LinksAreShortenedButOpenWhole) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    const LayoutTextMeasurer measurer(font);
    const QString url = QStringLiteral("https://example.com/") + QString(300, QLatin1Char('q'));
    // The address is 320 characters long, far wider than 200 at this font size, so it has to be
    // shortened. The closing ")." lies outside the link and must survive as text after it.
    const auto list =
        buildMessageSpans(MessageTextMode::chat, url + QStringLiteral(")."), &measurer, 200);
    ASSERT_EQ(list.spans.size(), 2);
    EXPECT_EQ(list.spans[0].target, url);
    // The shown text ends in an ellipsis while the target keeps the full address; opening a link
    // must therefore use target, not text.
    EXPECT_TRUE(list.spans[0].text.endsWith(QChar(0x2026)));
    EXPECT_LT(list.spans[0].text.size(), url.size());
    EXPECT_EQ(list.spans[1].text, QStringLiteral(")."));
}

TEST(MessageSpans, CacheBuildsOncePerTextModeAndLinkWidth) {
    // The counts below are absolute, so this call has to reset the build count along with the
    // entries.
    clearMessageSpanCache();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    const QString text = QStringLiteral("hi https://a.example :smile:");
    const auto first = cachedMessageSpans(MessageTextMode::chat, text, font, 300);
    const auto again = cachedMessageSpans(MessageTextMode::chat, text, font, 300);
    // Comparing the raw pointers proves that the second call returned the same list, not an equal
    // copy.
    EXPECT_EQ(first.get(), again.get());
    EXPECT_EQ(messageSpanBuildCount(), 1);
    cachedMessageSpans(MessageTextMode::chat, text, font, 200);
    EXPECT_EQ(messageSpanBuildCount(), 2);
    // Without links the width does not matter.
    cachedMessageSpans(MessageTextMode::formatted, text, font, 300);
    // The change of mode costs one build, the third; the change of width from 300 to 100 costs
    // none, because formatted mode makes no links.
    cachedMessageSpans(MessageTextMode::formatted, text, font, 100);
    EXPECT_EQ(messageSpanBuildCount(), 3);
}

// A scroll through a long history shows thousands of short texts: the cache
// keeps the recent ones, not all of them.
TEST(MessageSpans, CacheLetsTheOldestOfALongScrollGo) {
    clearMessageSpanCache();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    const auto text = [](int i) { return QStringLiteral("message %1 of a long history").arg(i); };
    constexpr int kTexts = 5000;
    for (int i = 0; i < kTexts; ++i) cachedMessageSpans(MessageTextMode::chat, text(i), font, 300);
    ASSERT_EQ(messageSpanBuildCount(), kTexts);
    // The newest text is looked up first: it is still cached, so the count stays at 5000. Text 0
    // was added longest ago and has been dropped, so asking for it builds once more and gives
    // 5001. The test holds for a cache limit below 5000.
    cachedMessageSpans(MessageTextMode::chat, text(kTexts - 1), font, 300);
    EXPECT_EQ(messageSpanBuildCount(), kTexts);
    cachedMessageSpans(MessageTextMode::chat, text(0), font, 300);
    EXPECT_EQ(messageSpanBuildCount(), kTexts + 1);
}

TEST(ConversationPreview, LineChoice) {
    struct Case {
        const char* name;
        QString override_, preview, type, emojiId, empty, shown;
    };
    const QString smileGlyph =
        EmojiCatalog::unicodeCharForId(QStringLiteral("smile")).value_or(QString());
    // The cases follow the order of choice: the override beats the preview, and the "empty" line
    // appears only when both are missing. An emoji id that the catalogue lacks falls back to the
    // preview text.
    for (const Case& c : {
             Case{"override wins",
                  QStringLiteral("typing..."),
                  QStringLiteral("hello"),
                  {},
                  {},
                  QStringLiteral("Say hi!"),
                  QStringLiteral("typing...")},
             Case{"preview",
                  {},
                  QStringLiteral("hello"),
                  QStringLiteral("text"),
                  {},
                  QStringLiteral("Say hi!"),
                  QStringLiteral("hello")},
             Case{"empty", {}, {}, {}, {}, QStringLiteral("Say hi!"), QStringLiteral("Say hi!")},
             Case{"unknown emoji id keeps the server's text",
                  {},
                  QStringLiteral("sent an emoji"),
                  QStringLiteral("emoji"),
                  QStringLiteral("nothere"),
                  {},
                  QStringLiteral("sent an emoji")},
             Case{"foreign token stays",
                  {},
                  QStringLiteral("a :nothere: b"),
                  QStringLiteral("text"),
                  {},
                  {},
                  QStringLiteral("a :nothere: b")},
         })
        EXPECT_EQ(conversationPreviewLine(c.override_, c.preview, c.type, c.emojiId, c.empty),
                  c.shown)
            << c.name;
    // These checks need a Unicode character for "smile"; without one in the catalogue they are
    // skipped. With it, a message of type "emoji" shows the glyph in place of its preview "x", and
    // a known token inside ordinary text is replaced where it stands.
    if (!smileGlyph.isEmpty()) {
        EXPECT_EQ(conversationPreviewLine({}, QStringLiteral("x"), QStringLiteral("emoji"),
                                          QStringLiteral("smile"), {}),
                  smileGlyph);
        EXPECT_EQ(plainPreviewText(QStringLiteral("hi :smile:"), QStringLiteral("text"), {}),
                  QStringLiteral("hi ") + smileGlyph);
    }
}

}  // namespace
