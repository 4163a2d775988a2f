#pragma once
// Inline formatting in the composer: a marker pair toggled around the
// selection, or around the word at the caret. The text stays plain text; the
// message renderer draws the spans.

#include "core/composer/composer_value.h"

#include <QString>

enum class ChatFormatKind { bold, italic, strike, mono };

// "*", "_", "~" and "`": the characters the message renderer reads.
QString chatFormatMarker(ChatFormatKind kind);

// Toggles the kind's marker pair: unwraps a wrapped selection or word and
// selects what was inside; wraps an unwrapped one and puts the caret before
// the closing marker; with no word at the caret, inserts an empty pair with
// the caret between.
ComposerTextValue applyChatFormatToComposer(const ComposerTextValue& value, ChatFormatKind kind);

// The run of non-separator characters (separators: space, line feed, tab)
// that has a letter or number right next to the caret; start = end when
// there is none. Only letters of the basic plane count.
TextRange wordRangeAtCursor(const QString& text, int caret);

// Whether the range has the marker right outside it, or (being longer than
// two markers) starts and ends with it.
bool isWrappedWith(const QString& text, TextRange range, const QString& marker);
