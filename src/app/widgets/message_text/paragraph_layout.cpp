/*
 * Turns message spans into a laid-out paragraph and paints it. ParagraphComposer first flattens
 * the spans into one string with format ranges, in which an emoji is a single blank character of
 * the right width, and notes where slots and links sit in that string. The layout then breaks the
 * string into lines, is cut to the line limit and aligned, and only then are slot boxes and link
 * rectangles read off the final lines. Painting draws the text and the Unicode emoji; the other
 * emoji get only a box here.
 */
#include "widgets/message_text/paragraph_layout.h"

#include "core/message_text/chat_text_format.h"
#include "core/shell/app_theme.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr QChar kSlotChar = QChar(0x00A0);   // keeps its width at a line's end
constexpr QChar kBreakChar = QChar(0x200B);  // lets a line break beside an emoji

// Where a slot's box comes from once the paragraph is laid out.
struct PendingSlot {
    // Index of the slot character in Composed::text.
    int position = 0;
    double width = 0;  // the whole slot, padding included
    ParagraphSlot slot;
    // The emoji's own extent without padding: the side of its square, or the font height for a
    // Unicode glyph.
    double size = 0;
    double padding = 0;
    // Blank room that takes up width in its line but yields no box.
    bool reserve = false;
};

// A link as one range of characters; it becomes rectangles only once the line breaks are known.
struct PendingLink {
    int start = 0;
    int length = 0;
    QString target;
};

QFont unicodeEmojiFont(const QFont& base, quint8 flags) {
    QFont f = FormattedSegment::styleFrom(base, flags);
    f.setStrikeOut(false);
    f.setFamilies(QStringList{QString::fromLatin1(kEmojiFontFamily)} + f.families());
    // Qt takes whole pixel sizes; 17.4 logical pixels draw at 17.
    f.setPixelSize(int(kUnicodeEmojiSize));
    return f;
}

}  // namespace

// The ranges, slots and links all index into text, so text may only grow at its end or be cut
// together with them, as build does.
struct ParagraphLayout::Composed {
    QString text;
    QList<QTextLayout::FormatRange> formats;
    QList<PendingSlot> boxes;
    QList<PendingLink> links;
    QTextCharFormat plainFormat;
    bool emojiOnlyRow = false;
};

namespace {

// Appends strictly in span order, so a position noted just before add() is where that piece
// starts. It keeps references only: the style and the output must outlive it.
class ParagraphComposer {
public:
    ParagraphComposer(const ParagraphStyle& style, ParagraphLayout::Composed& out)
        : m_style(style), m_out(out) {
        const QFontMetricsF fm(style.font);
        // QFontInfo gives a pixel size even for a font set in points, where QFont's own is -1. The
        // floor of 1 keeps the division below valid.
        const int px = std::max(1, QFontInfo(style.font).pixelSize());
        m_heightPerPixel = fm.height() / px;
        m_out.plainFormat.setFont(style.font);
        m_out.plainFormat.setForeground(style.color);
    }

    // QTextLayout breaks lines only at U+2028; a newline of the message
    // becomes one (same length, so positions stay).
    void add(const QString& text, const QTextCharFormat& format) {
        if (text.isEmpty()) return;
        // Must come before the append, while the old length is still the new piece's start.
        m_out.formats.append({int(m_out.text.size()), int(text.size()), format});
        const qsizetype at = m_out.text.size();
        m_out.text += text;
        for (qsizetype i = at; i < m_out.text.size(); ++i) {
            const char16_t c = m_out.text[i].unicode();
            if (c == u'\n' || c == u'\r' || c == 0x2029) m_out.text[i] = QChar::LineSeparator;
        }
    }

    QTextCharFormat textFormat(quint8 flags) const {
        QTextCharFormat f;
        f.setFont(FormattedSegment::styleFrom(m_style.font, flags));
        f.setForeground(m_style.color);
        return f;
    }

    QTextCharFormat linkFormat() const {
        QTextCharFormat f;
        f.setFont(m_style.font);
        f.setForeground(m_style.linkColor);
        f.setFontUnderline(true);
        QColor underline = m_style.linkColor;
        // Scales the link colour's own alpha, so a link at 0.5 gets an underline at 0.35.
        underline.setAlphaF(underline.alphaF() * 0.7f);
        f.setUnderlineColor(underline);
        return f;
    }

    // A no-break space as wide as the slot, in a size that makes its line at
    // least as tall as the slot.
    QTextCharFormat slotFormat(double width, double height) const {
        QFont f = m_style.font;
        f.setStrikeOut(false);
        f.setUnderline(false);
        // Inverts the ratio measured in the constructor: a 24 high slot at 1.2 per pixel needs a
        // 20 pixel font. Rounding up keeps the line from falling short. Height 0 leaves the
        // paragraph's size, so the reserve doesn't make its line taller.
        if (height > 0) f.setPixelSize(std::max(1, int(std::ceil(height / m_heightPerPixel))));
        const double advance = QFontMetricsF(f).horizontalAdvance(kSlotChar);
        QTextCharFormat format;
        format.setFont(f);
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        // The spacing is added to the character's own advance: a 30 wide slot with a 5 wide space
        // gets 25. It goes negative when the slot is narrower than the space.
        format.setFontLetterSpacing(width - advance);
        format.setForeground(Qt::transparent);
        return format;
    }

    // The break characters let a line wrap on either side of the slot, which a no-break space
    // alone would forbid. The position is taken after the first of them: behind "ab" the break
    // sits at 2 and the slot at 3.
    void addSlot(PendingSlot slot, double height, bool breaks) {
        QTextCharFormat gap = m_out.plainFormat;
        gap.setForeground(Qt::transparent);
        if (breaks) add(QString(kBreakChar), gap);
        slot.position = int(m_out.text.size());
        add(QString(kSlotChar), slotFormat(slot.width, height));
        if (breaks) add(QString(kBreakChar), gap);
        m_out.boxes.append(std::move(slot));
    }

    void compose(const MessageSpanList& list) {
        m_out.emojiOnlyRow = list.emojiOnlyRow;
        for (int i = 0; i < list.spans.size(); ++i) {
            const MessageSpan& s = list.spans[i];
            switch (s.kind) {
                case MessageSpanKind::text:
                    add(s.text, textFormat(s.styleFlags));
                    break;
                case MessageSpanKind::link:
                    m_out.links.append({int(m_out.text.size()), int(s.text.size()), s.target});
                    add(s.text, linkFormat());
                    break;
                case MessageSpanKind::unicodeEmoji: {
                    PendingSlot p;
                    p.slot.kind = s.kind;
                    p.slot.glyph = s.text;
                    p.slot.glyphFont = unicodeEmojiFont(m_style.font, s.styleFlags);
                    const QFontMetricsF fm(p.slot.glyphFont);
                    p.width = fm.horizontalAdvance(s.text);
                    p.size = fm.height();
                    addSlot(std::move(p), fm.height(), true);
                    break;
                }
                case MessageSpanKind::animatedEmoji:
                case MessageSpanKind::emojiStill: {
                    PendingSlot p;
                    p.slot.kind = s.kind;
                    p.slot.emojiId = s.emojiId;
                    p.slot.asset = s.asset;
                    p.slot.key = s.key;
                    p.size = s.size;
                    p.padding = s.padding;
                    const bool last = i == list.spans.size() - 1;
                    // The gap to the next span is part of this slot's width, and the last span has
                    // none. With size 40, padding 2 and spacing 4 a slot is 48 wide, the last one
                    // 44.
                    p.width = s.size + 2 * s.padding + (last ? 0 : list.slotSpacing);
                    addSlot(std::move(p), s.size, !list.emojiOnlyRow);
                    break;
                }
            }
        }
        // Added without break characters, so it clings to a last word: if the two don't fit
        // together, both move to a new line.
        if (m_style.trailingReserve > 0) {
            PendingSlot p;
            p.reserve = true;
            p.width = m_style.trailingReserve;
            addSlot(std::move(p), 0, false);
        }
    }

private:
    const ParagraphStyle& m_style;
    ParagraphLayout::Composed& m_out;
    double m_heightPerPixel = 1.2;
};

}  // namespace

// Zero counts as a real link width here; only a negative one falls back to maxWidth.
ParagraphLayout::ParagraphLayout(MessageTextMode mode, const QString& text,
                                 const ParagraphStyle& style)
    : ParagraphLayout(
          cachedMessageSpans(mode, text, style.font,
                             style.maxLinkWidth < 0 ? style.maxWidth : style.maxLinkWidth),
          style) {}

ParagraphLayout::ParagraphLayout(std::shared_ptr<const MessageSpanList> spans,
                                 const ParagraphStyle& style)
    : m_style(style) {
    // Needs m_style already set, since composing and line breaking both read it.
    build(*spans);
}

// Stacks the lines from y = 0, all starting at x = 0; build shifts them afterwards when the
// alignment asks for it. With a line limit the result can hold one line more than allowed, which
// is how build notices overflow.
std::unique_ptr<QTextLayout> ParagraphLayout::layOut(const Composed& c, bool wrap) const {
    auto layout = std::make_unique<QTextLayout>(c.text, m_style.font);
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // The default would pick the base direction from the text's content.
    option.setTextDirection(Qt::LeftToRight);
    layout->setTextOption(option);
    layout->setFormats(c.formats);
    // Keeps the shaping data after endLayout(), so later measuring and drawing needn't redo it.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(wrap ? std::max(1.0, m_style.maxWidth) : 1e7);
        line.setPosition(QPointF(0, y));
        // A line's height is known only after setLineWidth() has filled it, hence the order of
        // these calls.
        y += line.height();
        // Lines past the limit are only needed to know that there are more.
        if (m_style.maxLines > 0 && layout->lineCount() > m_style.maxLines) break;
    }
    layout->endLayout();
    return layout;
}

void ParagraphLayout::build(const MessageSpanList& spans) {
    Composed composed;
    ParagraphComposer(m_style, composed).compose(spans);
    // Kept aside because cutAt doesn't carry emojiOnlyRow over, and the trial layouts must wrap
    // like the first one.
    const bool wrap = !composed.emojiOnlyRow;
    m_layout = layOut(composed, wrap);

    const int limit = m_style.maxLines;
    if (limit > 0 && m_layout->lineCount() > limit) {
        m_truncated = true;
        const QTextLine last = m_layout->lineAt(limit - 1);
        // Builds what the paragraph would be with only its first `cut` characters and the
        // ellipsis. Only the tail goes, so the remaining positions stay valid; a range of 8
        // starting at 10 and cut at 14 keeps 4.
        const auto cutAt = [&](int cut) {
            Composed c;
            c.text = composed.text.left(cut) + kLinkEllipsis;
            QTextCharFormat ellipsis = composed.plainFormat;
            for (const auto& r : composed.formats) {
                // Ranges are in text order, so nothing after this one can start before the cut.
                if (r.start >= cut) break;
                c.formats.append({r.start, std::min(r.length, cut - r.start), r.format});
                // The ellipsis takes the look of the text it follows, such as a link's colour.
                // Transparent ranges belong to slots and their breaks and would hide it, so there
                // it stays plain.
                if (r.start + r.length >= cut && r.format.foreground().color().alpha() > 0)
                    ellipsis = r.format;
            }
            c.formats.append({cut, 1, ellipsis});
            for (const auto& s : composed.boxes)
                if (s.position < cut) c.boxes.append(s);
            for (const auto& l : composed.links)
                if (l.start < cut)
                    c.links.append({l.start, std::min(l.length, cut - l.start), l.target});
            c.plainFormat = composed.plainFormat;
            return c;
        };
        // The longest cut of the last allowed line that still fits with "…".
        const int start = last.textStart();
        // Binary search over the last line, assuming a longer cut never needs fewer lines. For a
        // line of 20 characters from 40 it tries 50 and, if that fits, 55. If nothing fits, best
        // stays at the line's start and only the ellipsis is left there.
        int low = start;
        int high = start + last.textLength();
        int best = start;
        while (low <= high) {
            const int middle = (low + high) / 2;
            int cut = middle;
            // Never splits a surrogate pair. The search still steps from middle, not from cut, so
            // it can't get stuck.
            if (cut > start && composed.text[cut - 1].isHighSurrogate()) --cut;
            if (layOut(cutAt(cut), wrap)->lineCount() <= limit) {
                best = std::max(best, cut);
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        // Replacing composed also drops the slots and links past the cut, so the loops below never
        // see them.
        composed = cutAt(best);
        m_layout = layOut(composed, wrap);
    }

    m_longest = 0;
    m_height = 0;
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QTextLine line = m_layout->lineAt(i);
        // The natural width counts just the text, while the line's own width would be maxWidth
        // however short the text is.
        m_longest = std::max(m_longest, line.naturalTextWidth());
        m_height = line.y() + line.height();
    }
    // The share of a line's spare room that goes to its left. Lines align within the longest one:
    // at 60 wide against 100, a centred line starts at 20 and a right-aligned one at 40.
    const double factor = (m_style.alignment & Qt::AlignHCenter) ? 0.5
                          : (m_style.alignment & Qt::AlignRight) ? 1.0
                                                                 : 0.0;
    if (factor > 0) {
        for (int i = 0; i < m_layout->lineCount(); ++i) {
            QTextLine line = m_layout->lineAt(i);
            line.setPosition(
                QPointF((m_longest - line.naturalTextWidth()) * factor, line.position().y()));
        }
    }

    // Has to follow the alignment, because cursorToX() includes the line's own x offset.
    for (const PendingSlot& p : composed.boxes) {
        if (p.reserve) continue;
        const QTextLine line = m_layout->lineForTextPosition(p.position);
        if (!line.isValid()) continue;
        const double x = line.cursorToX(p.position);
        // Centres on the line, not the baseline: size 24 in a line at y 20 and 30 high gives a top
        // of 23.
        const double middle = line.y() + line.height() / 2;
        ParagraphSlot slot = p.slot;
        if (slot.kind == MessageSpanKind::unicodeEmoji)
            slot.box = QRectF(x, middle - p.size / 2, p.width, p.size);
        else
            slot.box = QRectF(x + p.padding, middle - p.size / 2, p.size, p.size);
        m_boxes.append(std::move(slot));
    }
    // A link may span several lines, so its range is intersected with each: characters 10 to 30
    // over lines breaking at 18 give 10 to 18 and 18 to 30.
    for (const PendingLink& l : composed.links) {
        ParagraphLink link;
        link.target = l.target;
        const int end = l.start + l.length;
        for (int i = 0; i < m_layout->lineCount(); ++i) {
            const QTextLine line = m_layout->lineAt(i);
            const int a = std::max(l.start, line.textStart());
            const int b = std::min(end, line.textStart() + line.textLength());
            if (a >= b) continue;
            const double x1 = line.cursorToX(a);
            const double x2 = line.cursorToX(b);
            // In right-to-left text the end can lie left of the start, so the rectangle is ordered
            // here.
            link.rects.append(QRectF(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height()));
        }
        m_links.append(std::move(link));
    }
}

// A null clip means the whole paragraph. The glyphs go over the text layer, where their slots are
// transparent; animated and still emoji are skipped.
void ParagraphLayout::draw(QPainter* painter, const QRectF& clip) const {
    if (!m_layout) return;
    m_layout->draw(painter, QPointF(0, 0), {}, clip);
    for (const ParagraphSlot& s : m_boxes) {
        if (s.kind != MessageSpanKind::unicodeEmoji) continue;
        if (!clip.isNull() && !s.box.intersects(clip)) continue;
        painter->setFont(s.glyphFont);
        painter->setPen(m_style.color);
        painter->drawText(s.box, Qt::AlignCenter | Qt::TextDontClip, s.glyph);
    }
}
