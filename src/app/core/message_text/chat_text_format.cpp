#include "core/message_text/chat_text_format.h"

#include "core/emoji/emoji_catalog.h"
#include "core/message_text/link_text.h"

#include <algorithm>
#include <array>

namespace {

quint8 markerFlag(QChar c) {
    switch (c.unicode()) {
        case u'*':
            return FormattedSegment::Bold;
        case u'_':
            return FormattedSegment::Italic;
        case u'~':
            return FormattedSegment::Strike;
        case u'`':
            return FormattedSegment::Code;
        default:
            return 0;
    }
}

// White_Space plus U+FEFF; QChar::isSpace is the Unicode White_Space set.
bool isFormatSpace(QChar c) {
    return c.isSpace() || c.unicode() == 0xFEFF;
}

// One code unit: a surrogate half is neither a letter nor a number.
bool isFormatAlnum(QChar c) {
    return !c.isSurrogate() && c.isLetterOrNumber();
}

bool canOpen(const QString& text, int i, int end) {
    if (i + 1 >= end) return false;
    const QChar next = text[i + 1];
    if (isFormatSpace(next) || next == text[i]) return false;
    return i == 0 || !isFormatAlnum(text[i - 1]);
}

bool canClose(const QString& text, int j) {
    if (isFormatSpace(text[j - 1])) return false;
    return j == text.size() - 1 || !isFormatAlnum(text[j + 1]);
}

FormattedSegment makeSegment(const QString& text, int start, int length, quint8 flags) {
    FormattedSegment s;
    s.text = text.mid(start, length);
    s.bold = flags & FormattedSegment::Bold;
    s.italic = flags & FormattedSegment::Italic;
    s.strike = flags & FormattedSegment::Strike;
    s.code = flags & FormattedSegment::Code;
    s.start = start;
    return s;
}

// Whether a marker may close depends only on its neighbours in the whole
// text, never on the range being parsed, so the closing candidates of each
// kind are found once: a text dense with openers that never close costs a
// search per opener instead of a scan to the end.
struct FormatClosers {
    std::array<QList<int>, 4> positions;

    explicit FormatClosers(const QString& text) {
        for (int j = 1; j < text.size(); ++j) {
            const quint8 flag = markerFlag(text[j]);
            if (flag && canClose(text, j)) positions[kindIndex(flag)].append(j);
        }
    }
    static int kindIndex(quint8 flag) { return flag == 1 ? 0 : flag == 2 ? 1 : flag == 4 ? 2 : 3; }
    // The first closing candidate of the kind at or after `from`, below `end`.
    int first(quint8 flag, int from, int end) const {
        const QList<int>& list = positions[kindIndex(flag)];
        const auto it = std::lower_bound(list.begin(), list.end(), from);
        return it != list.end() && *it < end ? *it : -1;
    }
};

// The buffer of plain characters is always a contiguous stretch of the text
// (markers that do not qualify stay in it), so it is kept as a start position.
void parseFormatRange(const QString& text, const FormatClosers& closers, int start, int end,
                      quint8 active, QList<FormattedSegment>& out) {
    int bufferStart = start;
    const auto flush = [&](int upTo) {
        if (upTo > bufferStart)
            out.append(makeSegment(text, bufferStart, upTo - bufferStart, active));
    };
    int i = start;
    while (i < end) {
        const quint8 flag = markerFlag(text[i]);
        if (!flag || (active & flag) || !canOpen(text, i, end)) {
            ++i;
            continue;
        }
        const int close = closers.first(flag, i + 2, end);
        if (close < 0) {
            ++i;
            continue;
        }
        flush(i);
        // Nesting is bounded: each level adds a flag, and code is not parsed inside.
        if (flag == FormattedSegment::Code)
            out.append(makeSegment(text, i + 1, close - i - 1, active | FormattedSegment::Code));
        else
            parseFormatRange(text, closers, i + 1, close, active | flag, out);
        i = close + 1;
        bufferStart = i;
    }
    flush(end);
}

}  // namespace

quint8 FormattedSegment::flags() const {
    return (bold ? Bold : 0) | (italic ? Italic : 0) | (strike ? Strike : 0) | (code ? Code : 0);
}

QFont FormattedSegment::styleFrom(const QFont& base) const {
    return styleFrom(base, flags());
}

QFont FormattedSegment::styleFrom(const QFont& base, quint8 flags) {
    if (!flags) return base;
    QFont f = base;
    if (flags & Bold) f.setWeight(QFont::Bold);
    if (flags & Italic) f.setItalic(true);
    if (flags & Strike) f.setStrikeOut(true);
    if (flags & Code) f.setFamilies({QStringLiteral("monospace")});
    return f;
}

QList<FormattedSegment> parseChatFormatting(const QString& text) {
    QList<FormattedSegment> out;
    const FormatClosers closers(text);
    parseFormatRange(text, closers, 0, int(text.size()), 0, out);
    return out;
}

struct ChatFormattingParser::Closers : FormatClosers {
    using FormatClosers::FormatClosers;
};

ChatFormattingParser::ChatFormattingParser(const QString& text)
    : m_text(text), m_closers(std::make_unique<Closers>(text)) {}

ChatFormattingParser::~ChatFormattingParser() = default;

void ChatFormattingParser::parseRange(int start, int end, QList<FormattedSegment>& out) const {
    parseFormatRange(m_text, *m_closers, start, end, 0, out);
}

bool textHasChatFormatting(const QString& text) {
    if (text.size() < 2) return false;
    bool anyMarker = false;
    for (QChar c : text)
        if (markerFlag(c)) {
            anyMarker = true;
            break;
        }
    if (!anyMarker) return false;
    for (const FormattedSegment& s : parseChatFormatting(text))
        if (s.styled()) return true;
    return false;
}

bool textNeedsChatMessageText(const QString& text) {
    if (text.isEmpty()) return false;
    return textContainsUrl(text) || EmojiCatalog::containsToken(text) || containsUnicodeEmoji(text);
}
