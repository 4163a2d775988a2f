/*
 * Compares the field's text before and after an edit to find the removed range, and looks up the
 * known tokens of the old text that this range cuts into. Those tokens are then taken out of the
 * old text whole. A separate step writes placeholder characters out as tokens and moves the
 * selection to match.
 */
#include "core/composer/emoji_token_protect.h"

#include "core/emoji/emoji_catalog.h"

std::optional<TextRange> deletedRange(const QString& oldText, const QString& newText) {
    const int oldLength = int(oldText.size());
    const int newLength = int(newText.size());
    int k = 0;
    while (k < oldLength && k < newLength && oldText.at(k) == newText.at(k)) ++k;
    int i = oldLength;
    int j = newLength;
    // Stopping at k keeps the common end from overlapping the common beginning. From "aaa" to
    // "aa", k is 2 and the range is 2 to 3, whichever "a" was deleted.
    while (k < i && k < j && oldText.at(i - 1) == newText.at(j - 1)) {
        --i;
        --j;
    }
    if (k < i) return TextRange{k, i};
    return std::nullopt;
}

QList<TextRange> knownTokenRanges(const QString& text) {
    QList<TextRange> ranges;
    // Most texts hold no token: skip the pattern for them.
    if (!text.contains(QLatin1Char(':'))) return ranges;
    auto it = notoEmojiTokenPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        if (EmojiCatalog::isKnownId(match.captured(1)))
            ranges.append({int(match.capturedStart()), int(match.capturedEnd())});
    }
    return ranges;
}

ComposerTextValue protectEmojiTokens(const ComposerTextValue& oldValue,
                                     const ComposerTextValue& newValue) {
    if (newValue.text.size() >= oldValue.text.size()) return newValue;
    const auto removed = deletedRange(oldValue.text, newValue.text);
    if (!removed) return newValue;
    QList<TextRange> hit;
    for (const TextRange& token : knownTokenRanges(oldValue.text))
        if (token.start < removed->end && removed->start < token.end) hit.append(token);
    if (hit.isEmpty()) return newValue;
    QString text = oldValue.text;
    int caret = hit.first().start;
    // Last first, so the earlier positions stay valid.
    for (auto it = hit.crbegin(); it != hit.crend(); ++it) {
        text.remove(it->start, it->end - it->start);
        caret = std::min(caret, it->start);
    }
    caret = std::clamp(caret, 0, int(text.size()));
    return ComposerTextValue::caretAt(text, caret);
}

ComposerTextValue expandComposerPlaceholders(const ComposerTextValue& value) {
    const QString text = EmojiCatalog::expandComposerPlaceholders(value.text);
    if (text == value.text) return value;
    const int length = int(value.text.size());
    // An offset moves to the length that the text before it has once expanded; -1 stays -1.
    auto moved = [&](int offset) {
        if (offset < 0) return offset;
        return int(
            EmojiCatalog::expandComposerPlaceholders(value.text.left(std::min(offset, length)))
                .size());
    };
    return {text, moved(value.base), moved(value.extent)};
}
