/*
 * Toggles a marker pair in the composer's text. The selection is first put in order and clamped, a
 * bare caret is widened to the word it touches, and then unwrapRange decides: if it finds a pair,
 * the pair goes; otherwise one is inserted. isWrappedWith asks the same unwrapRange, so its answer
 * agrees with what a toggle of that range would do.
 */
#include "core/composer/composer_text_format.h"

#include <QRegularExpression>

#include <optional>

QString chatFormatMarker(ChatFormatKind kind) {
    switch (kind) {
        case ChatFormatKind::bold:
            return QStringLiteral("*");
        case ChatFormatKind::italic:
            return QStringLiteral("_");
        case ChatFormatKind::strike:
            return QStringLiteral("~");
        case ChatFormatKind::mono:
            return QStringLiteral("`");
    }
    return {};
}

namespace {

bool isSeparator(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\t');
}

// One code unit at a time: a surrogate half is neither letter nor number.
bool isLetterAt(const QString& text, int index) {
    if (index < 0 || index >= text.size()) return false;
    const QChar c = text.at(index);
    if (c.isSurrogate()) return false;
    return c.isLetter() || c.isNumber();
}

struct Unwrapped {
    QString text;
    TextRange range;
};

std::optional<Unwrapped> unwrapRange(const QString& text, TextRange r, const QString& marker) {
    const int m = int(marker.size());
    // An empty range is never wrapped, so a caret between two markers does not count as formatted
    // text.
    if (r.start >= r.end) return std::nullopt;
    if (r.start >= m && text.size() >= r.end + m &&
        QStringView(text).mid(r.start - m, m) == marker &&
        QStringView(text).mid(r.end, m) == marker) {
        QString out = text;
        // The closing marker goes first, as removing the opening one would shift it. "*hi*" with
        // range 1 to 3 becomes "hi" with range 0 to 2.
        out.remove(r.end, m);
        out.remove(r.start - m, m);
        return Unwrapped{out, {r.start - m, r.end - m}};
    }
    // Here the markers lie inside the range: "*hi*" with range 0 to 4 also becomes "hi", 0 to 2.
    // The length test keeps a bare "**" from being taken for a pair around nothing.
    if (r.end - r.start > 2 * m && QStringView(text).mid(r.start, m) == marker &&
        QStringView(text).mid(r.end - m, m) == marker) {
        const QString inner = text.mid(r.start + m, r.end - r.start - 2 * m);
        QString out = text;
        out.replace(r.start, r.end - r.start, inner);
        return Unwrapped{out, {r.start, r.start + int(inner.size())}};
    }
    return std::nullopt;
}

}  // namespace

bool isWrappedWith(const QString& text, TextRange range, const QString& marker) {
    return unwrapRange(text, range, marker).has_value();
}

TextRange wordRangeAtCursor(const QString& text, int caret) {
    if (text.isEmpty()) return {0, 0};
    const int length = int(text.size());
    const int i = std::clamp(caret, 0, length);
    const bool before = i >= 1 && isLetterAt(text, i - 1);
    const bool after = i < length && isLetterAt(text, i);
    // A caret with only spaces or punctuation on both sides has no word, even if a word is one
    // character further on.
    if (!before && !after) return {i, i};
    int start = i;
    if (before) {
        start = i - 1;
        while (start > 0 && !isSeparator(text.at(start - 1))) --start;
    }
    // Only the character next to the caret must be a letter or number; from there the run goes on
    // to a separator. In "say hi!" with the caret at 6 the range is 4 to 7, the "!" included.
    int end = after ? i + 1 : i;
    while (end < length && !isSeparator(text.at(end))) ++end;
    return {start, end};
}

ComposerTextValue applyChatFormatToComposer(const ComposerTextValue& value, ChatFormatKind kind) {
    const QString marker = chatFormatMarker(kind);
    const int m = int(marker.size());
    const QString& text = value.text;
    int start = value.base;
    int end = value.extent;
    // A field that never had a caret is treated as if the caret stood at the end of the text.
    if (start < 0 || end < 0) start = end = int(text.size());
    // A selection dragged backwards has its extent before its base.
    if (end < start) std::swap(start, end);
    start = std::clamp(start, 0, int(text.size()));
    end = std::clamp(end, 0, int(text.size()));

    if (start == end) {
        const TextRange word = wordRangeAtCursor(text, start);
        if (word.isEmpty()) {
            QString out = text;
            out.insert(start, marker + marker);
            return ComposerTextValue::caretAt(out, start + m);
        }
        start = word.start;
        end = word.end;
    }
    // Markers are not separators, so a caret inside the word of "*hi*" yields the range 0 to 4 and
    // the pair is found inside it.
    if (auto unwrapped = unwrapRange(text, {start, end}, marker))
        return ComposerTextValue::selected(unwrapped->text, unwrapped->range.start,
                                           unwrapped->range.end);
    QString out = text;
    // The closing marker goes in first so that start still points at the right place.
    out.insert(end, marker);
    out.insert(start, marker);
    // For "hi" this is 0 + 1 + 2 = 3, between the "i" and the closing marker of "*hi*".
    return ComposerTextValue::caretAt(out, start + m + (end - start));
}
