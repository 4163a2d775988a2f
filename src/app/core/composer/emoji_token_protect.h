#pragma once
// Animated emoji sit in the composer's text as ":id:" tokens. An edit by the
// user that removes any part of a known token removes the whole token
// instead; edits made by the program never pass through here.

#include "core/composer/composer_value.h"

#include <QList>
#include <QString>

#include <optional>

// The part of `oldText` that the edit to `newText` removed: what lies between
// their common beginning and their common end; none when nothing was removed.
std::optional<TextRange> deletedRange(const QString& oldText, const QString& newText);

// Every ":id:" match, left to right without overlaps, whose id the emoji
// catalog knows; both colons included.
QList<TextRange> knownTokenRanges(const QString& text);

// The value the field takes after the user changed `oldValue` into
// `newValue`: unchanged unless the text got shorter and the removed range
// touches known tokens; then the old text without those tokens, with the
// caret where the first of them began (what the edit inserted is dropped).
ComposerTextValue protectEmojiTokens(const ComposerTextValue& oldValue,
                                     const ComposerTextValue& newValue);

// The value with its composer placeholder characters written out as ":id:"
// tokens, the selection moved along with the text it marks, so the field
// never shows a placeholder as a bare private-use glyph.
ComposerTextValue expandComposerPlaceholders(const ComposerTextValue& value);
