/*
 * Splits message text into the spans a view draws: styled text, links, Unicode emoji and emoji
 * slots. SpanBuilder walks the text once per build in the way the mode asks for, and hands plain
 * runs to the formatting parser, whose segment positions refer to the whole text. Each span
 * records where it began in the source. Finished lists are shared through a cost-limited cache
 * keyed by everything that can change the result, and a counter records how often that cache had
 * to build. Preview helpers choose the plain line shown for a conversation.
 */
#include "core/message_text/message_spans.h"

#include "core/emoji/emoji_catalog.h"
#include "core/message_text/chat_text_format.h"

#include <QCache>
#include <QHash>

#include <algorithm>

namespace {

// The next match of a pattern at or after a position, kept until the walk
// passes it, so a long text with many stops is not searched to its end again
// for every stop.
class NextMatch {
public:
    // Keeps references to both arguments, so the pattern and the text must outlive this object.
    NextMatch(const QRegularExpression& pattern, const QString& text)
        : m_pattern(pattern), m_text(text) {}

    // Start of the first match at or after `p` (or -1).
    int from(int p) {
        // The stored answer still holds when nothing was left to find or the match lies at or
        // after `p`. Positions must not go backwards: after a match at 40 was found from 30,
        // asking from 10 would return 40 even if another starts at 15.
        if (m_searched && (m_start < 0 || m_start >= p)) return m_start;
        const auto m = m_pattern.match(m_text, p);
        m_searched = true;
        m_start = m.hasMatch() ? int(m.capturedStart()) : -1;
        return m_start;
    }

private:
    const QRegularExpression& m_pattern;
    const QString& m_text;
    bool m_searched = false;
    int m_start = -1;
};

class SpanBuilder {
public:
    // The text is held by reference here and in the parser, so it must outlive the builder. A null
    // measurer leaves links at full length.
    SpanBuilder(const QString& text, const TextMeasurer* measurer, double maxLinkWidth)
        : m_text(text), m_parser(text), m_measurer(measurer), m_maxLinkWidth(maxLinkWidth) {}

    MessageSpanList result;

    void appendText(int start, int length, quint8 flags) {
        // Callers pass the gaps between matches without checking them; an empty gap adds no span.
        if (length <= 0) return;
        MessageSpan s;
        s.text = m_text.mid(start, length);
        s.styleFlags = flags;
        s.sourceStart = start;
        result.spans.append(std::move(s));
    }

    // Each Unicode emoji as a span of its own, the text around it plain.
    void appendWithEmojiSpans(int start, int length, quint8 flags) {
        if (length <= 0) return;
        const QStringView run = QStringView(m_text).mid(start, length);
        // Every emoji the pattern knows starts at U+2600 or above; most runs
        // have none and skip the search.
        if (std::none_of(run.begin(), run.end(), [](QChar c) { return c.unicode() >= 0x2600; })) {
            appendText(start, length, flags);
            return;
        }
        // Matches are counted from the start of the run, so `start` is added to get positions in
        // the whole text. In a run starting at 20, an emoji at 5 gets sourceStart 25, and the text
        // before it covers 20 to 25.
        auto it = unicodeEmojiInTextPattern().globalMatch(run);
        int last = 0;
        while (it.hasNext()) {
            const auto m = it.next();
            appendText(start + last, int(m.capturedStart()) - last, flags);
            MessageSpan e;
            e.kind = MessageSpanKind::unicodeEmoji;
            e.text = m.captured(0);
            e.styleFlags = flags;
            e.sourceStart = start + int(m.capturedStart());
            result.spans.append(std::move(e));
            last = int(m.capturedEnd());
        }
        appendText(start + last, length - last, flags);
    }

    // A plain run: parsed on its own, one span per segment.
    void appendFormatted(int start, int end, bool emojiSpans) {
        if (end <= start) return;
        QList<FormattedSegment> segments;
        // Markers that took effect belong to no segment, so they vanish from the spans while the
        // starts still count them.
        m_parser.parseRange(start, end, segments);
        for (const FormattedSegment& s : segments) {
            if (emojiSpans)
                appendWithEmojiSpans(s.start, int(s.text.size()), s.flags());
            else
                appendText(s.start, int(s.text.size()), s.flags());
        }
    }

    // A link match at [start, end): the link, then its trailing punctuation.
    void appendLink(int start, int end, bool emojiSpans) {
        const QString matched = m_text.mid(start, end - start);
        const QString trimmed = trimTrailingUrlPunctuation(matched);
        if (trimmed.isEmpty()) {
            appendFormatted(start, end, emojiSpans);
            return;
        }
        MessageSpan link;
        link.kind = MessageSpanKind::link;
        // The target keeps the whole link even when the shown text is shortened, so opening it
        // does not depend on the width.
        link.target = trimmed;
        link.text =
            m_measurer ? shortenUrlForDisplay(trimmed, *m_measurer, m_maxLinkWidth) : trimmed;
        link.sourceStart = start;
        result.spans.append(std::move(link));
        appendFormatted(start + int(trimmed.size()), end, emojiSpans);
    }

    void appendSlot(MessageSpanKind kind, const QString& id, int at, double padding) {
        MessageSpan s;
        s.kind = kind;
        s.emojiId = id;
        s.asset = EmojiCatalog::assetForId(id);
        s.size = kInlineEmojiSize;
        s.padding = padding;
        s.sourceStart = at;
        // The position separates two equal emoji in one text, and the text's hash separates equal
        // emoji in different messages. Rebuilding the same text gives the same keys. Still slots
        // get no key.
        if (kind == MessageSpanKind::animatedEmoji)
            s.key = QStringLiteral("inline-%1-%2-%3").arg(id).arg(textHash()).arg(at);
        result.spans.append(std::move(s));
    }

    // Rich message text: tokens and links are stops; the runs between them
    // are parsed one by one, so a marker pair never spans a stop.
    void buildChat() {
        const int n = int(m_text.size());
        NextMatch nextToken(notoEmojiTokenPattern(), m_text);
        NextMatch nextLink(urlInTextPattern(), m_text);
        int p = 0;
        while (p < n) {
            // Both patterns are tried exactly at `p`, the token first. Only when neither matches
            // is the text up to the next stop taken as a run.
            const auto token = anchored(notoEmojiTokenPattern(), p);
            if (token.hasMatch()) {
                const int end = int(token.capturedEnd());
                const QString id = token.captured(1);
                // An unknown id is shown as written but still acts as a stop, so formatting does
                // not run across it.
                if (EmojiCatalog::isKnownId(id))
                    appendSlot(MessageSpanKind::animatedEmoji, id, p, 1);
                else
                    appendFormatted(p, end, true);
                p = end;
                continue;
            }
            const auto link = anchored(urlInTextPattern(), p);
            if (link.hasMatch()) {
                appendLink(p, int(link.capturedEnd()), true);
                p = int(link.capturedEnd());
                continue;
            }
            const int stop = earlier(nextToken.from(p + 1), nextLink.from(p + 1));
            const int runEnd = stop < 0 ? n : stop;
            appendFormatted(p, runEnd, true);
            p = runEnd;
        }
    }

    // Unlike the chat walk, only links are stops here: emoji tokens and Unicode emoji stay inside
    // ordinary text spans.
    void buildLinkify() {
        auto it = urlInTextPattern().globalMatch(m_text);
        int last = 0;
        while (it.hasNext()) {
            const auto m = it.next();
            appendFormatted(last, int(m.capturedStart()), false);
            appendLink(int(m.capturedStart()), int(m.capturedEnd()), false);
            last = int(m.capturedEnd());
        }
        appendFormatted(last, int(m_text.size()), false);
    }

    void buildFormatted() {
        const QList<FormattedSegment> segments = parseChatFormatting(m_text);
        // A single unstyled segment means no marker pair took effect, so the text goes out whole
        // as one span.
        const bool formatted =
            segments.size() > 1 || (segments.size() == 1 && segments.first().styled());
        if (!formatted) {
            appendText(0, int(m_text.size()), 0);
            return;
        }
        for (const FormattedSegment& s : segments)
            appendText(s.start, int(s.text.size()), s.flags());
    }

    void buildPreview() {
        // A Unicode emoji is not among the tests of this gate, so it gets a span of its own only
        // when something else lets the text through.
        if (!inlineEmojiPreviewCanRenderRich(m_text)) {
            appendText(0, int(m_text.size()), 0);
            return;
        }
        // Must come before the general token walk, which would neither set the row flag and
        // spacing nor leave out what stands between the tokens.
        if (EmojiCatalog::isAnimatedEmojiOnlyText(m_text)) {
            result.emojiOnlyRow = true;
            result.slotSpacing = 2;
            auto it = notoEmojiTokenPattern().globalMatch(m_text);
            while (it.hasNext()) {
                const auto m = it.next();
                appendSlot(MessageSpanKind::emojiStill, m.captured(1), int(m.capturedStart()), 0);
            }
            return;
        }
        // A known token takes precedence over composer placeholders: when both occur, the walk
        // below runs and placeholders are left in the text runs.
        const bool knownToken = EmojiCatalog::containsToken(m_text);
        if (!knownToken && EmojiCatalog::textHasComposerPlaceholders(m_text)) {
            buildPlaceholders();
            return;
        }
        // Neither tokens nor placeholders are left at this point, so the text got through the gate
        // for its formatting and is parsed as one run.
        if (!knownToken) {
            appendFormatted(0, int(m_text.size()), true);
            return;
        }
        // The same walk as for chat, but with stills without padding and without links as stops; a
        // URL in a preview stays part of the text.
        const int n = int(m_text.size());
        NextMatch nextToken(notoEmojiTokenPattern(), m_text);
        int p = 0;
        while (p < n) {
            const auto token = anchored(notoEmojiTokenPattern(), p);
            if (token.hasMatch()) {
                const QString id = token.captured(1);
                if (EmojiCatalog::isKnownId(id))
                    appendSlot(MessageSpanKind::emojiStill, id, p, 0);
                else
                    appendFormatted(p, int(token.capturedEnd()), true);
                p = int(token.capturedEnd());
                continue;
            }
            const int stop = nextToken.from(p + 1);
            const int runEnd = stop < 0 ? n : stop;
            appendFormatted(p, runEnd, true);
            p = runEnd;
        }
    }

    // Composer placeholders as stills, everything else as written, unparsed.
    void buildPlaceholders() {
        // A placeholder is one code unit whose offset from the base is an index into this list:
        // base + 2 stands for ids[2]. The list order therefore has to match the one used when the
        // placeholders were written.
        const QStringList ids = EmojiCatalog::orderedComposerIds();
        const int n = int(m_text.size());
        int runStart = 0;
        for (int i = 0; i < n; ++i) {
            const char16_t c = m_text[i].unicode();
            // Both halves of a pair are skipped together, so neither is tested as a placeholder;
            // the pair stays in the current run.
            if (QChar::isHighSurrogate(c) && i + 1 < n && m_text[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            const int k = int(c) - EmojiCatalog::kPlaceholderBase;
            if (k < 0 || k >= ids.size()) continue;
            appendText(runStart, i - runStart, 0);
            appendSlot(MessageSpanKind::emojiStill, ids[k], i, 0);
            runStart = i + 1;
        }
        appendText(runStart, n - runStart, 0);
    }

private:
    QRegularExpressionMatch anchored(const QRegularExpression& pattern, int p) const {
        // Without the anchor option the search would run ahead and report a later match as if it
        // stood at `p`.
        return pattern.match(m_text, p, QRegularExpression::NormalMatch,
                             QRegularExpression::AnchorAtOffsetMatchOption);
    }
    static int earlier(int a, int b) {
        // -1 means no further match, so a plain minimum would let it hide a real stop: earlier(-1,
        // 7) must give 7.
        if (a < 0) return b;
        if (b < 0) return a;
        return std::min(a, b);
    }
    QString textHash() {
        // Computed for the first animated slot and then kept, so texts without one never pay for
        // it. The fixed seed 0 keeps the hash equal between builds.
        if (m_hash.isEmpty()) m_hash = QString::number(qHash(m_text, 0), 16);
        return m_hash;
    }

    const QString& m_text;
    ChatFormattingParser m_parser;
    const TextMeasurer* m_measurer;
    double m_maxLinkWidth;
    QString m_hash;
};

// What an entry holds besides its key, in characters: its spans and the
// cache's own node.
constexpr qsizetype kSpanEntryOverhead = 200;

QCache<QString, std::shared_ptr<const MessageSpanList>>& spanCache() {
    // Cost is what an entry holds, in characters: about a thousand short
    // messages, several screens of a chat scrolled back and forth. A cost of
    // the text alone kept every message of a long scroll (10,000 short texts
    // were a fifth of two million characters, some 10 MB).
    static QCache<QString, std::shared_ptr<const MessageSpanList>> cache(400'000);
    return cache;
}

int& buildCounter() {
    static int count = 0;
    return count;
}

}  // namespace

bool inlineEmojiPreviewCanRenderRich(const QString& text) {
    if (text.isEmpty()) return false;
    return EmojiCatalog::isAnimatedEmojiOnlyText(text) || EmojiCatalog::containsToken(text) ||
           EmojiCatalog::textHasComposerPlaceholders(text) || textHasChatFormatting(text);
}

QString plainPreviewText(const QString& previewText, const QString& lastMessageType,
                         const QString& lastMessageEmojiId) {
    if (lastMessageType == QLatin1String("emoji") && !lastMessageEmojiId.isEmpty())
        return EmojiCatalog::unicodeCharForId(lastMessageEmojiId).value_or(previewText);
    return EmojiCatalog::expandTokensForPlainPreview(previewText);
}

QString conversationPreviewLine(const QString& overrideText, const QString& previewText,
                                const QString& lastMessageType, const QString& lastMessageEmojiId,
                                const QString& emptyText) {
    // The override is shown unchanged, with its tokens not expanded. An emoji message with an
    // empty preview text falls through to the empty text, whatever its id.
    if (!overrideText.isEmpty()) return overrideText;
    if (!previewText.isEmpty())
        return plainPreviewText(previewText, lastMessageType, lastMessageEmojiId);
    return emptyText;
}

MessageSpanList buildMessageSpans(MessageTextMode mode, const QString& text,
                                  const TextMeasurer* measurer, double maxLinkWidth) {
    SpanBuilder b(text, measurer, maxLinkWidth);
    if (text.isEmpty()) return {};
    switch (mode) {
        case MessageTextMode::chat:
            b.buildChat();
            break;
        case MessageTextMode::linkify:
            b.buildLinkify();
            break;
        case MessageTextMode::formatted:
            b.buildFormatted();
            break;
        case MessageTextMode::preview:
            b.buildPreview();
            break;
        case MessageTextMode::plain:
            b.appendText(0, int(text.size()), 0);
            break;
    }
    // The result is a member of the builder, not a local variable, so without the move it would be
    // copied.
    return std::move(b.result);
}

std::shared_ptr<const MessageSpanList> measuredMessageSpans(MessageTextMode mode,
                                                            const QString& text, const QFont& font,
                                                            double maxLinkWidth) {
    const bool links = mode == MessageTextMode::chat || mode == MessageTextMode::linkify;
    const LayoutTextMeasurer measurer(font);
    // The measurer lives only for this call, which is enough because the spans store finished
    // strings. Modes without links pass null and do no layout.
    return std::make_shared<const MessageSpanList>(
        buildMessageSpans(mode, text, links ? &measurer : nullptr, maxLinkWidth));
}

std::shared_ptr<const MessageSpanList> cachedMessageSpans(MessageTextMode mode, const QString& text,
                                                          const QFont& font, double maxLinkWidth) {
    const bool links = mode == MessageTextMode::chat || mode == MessageTextMode::linkify;
    // The font and width matter only where links are shortened.
    const QString key =
        QString::number(int(mode)) + QChar(0x1f) +
        (links ? font.key() + QChar(0x1f) + QString::number(maxLinkWidth, 'g', 8) : QString()) +
        QChar(0x1f) + text;
    // A hit returns a shared list and leaves the build count alone. The cache and the counter have
    // no lock, so calls must stay on one thread.
    if (auto* hit = spanCache().object(key)) return *hit;
    ++buildCounter();
    auto built = measuredMessageSpans(mode, text, font, maxLinkWidth);
    // QCache owns the new pointer and deletes it at once when its cost exceeds the whole limit.
    // That is why `built` is returned instead of being read back from the cache.
    spanCache().insert(key, new std::shared_ptr<const MessageSpanList>(built),
                       key.size() + kSpanEntryOverhead);
    return built;
}

void clearMessageSpanCache() {
    // Lists already handed out stay valid. The count restarts with the empty cache, so it then
    // gives the misses since this call.
    spanCache().clear();
    buildCounter() = 0;
}

int messageSpanBuildCount() {
    return buildCounter();
}
