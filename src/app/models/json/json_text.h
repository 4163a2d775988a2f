#pragma once
// Strict JSON text (RFC 8259) to JsonNode and back, keeping what Qt's JSON
// drops: integer versus fraction ("12" versus "12.0") and key order.
//
//   JsonNode node = parseJsonText(bytes);      // throws JsonTextError
//   QByteArray text = toJsonText(node);        // 12.0 stays "12.0"
//
// Parse server bodies and socket payloads with this reader when they hold
// wire records, so a mistyped integer is refused as the records require.

#include "models/json/json_node.h"
#include "models/record_parse_error.h"

#include <QByteArray>
#include <QByteArrayView>

// Deeper nesting than this is refused rather than risking the stack.
inline constexpr int kJsonMaxDepth = 256;

// The whole text must be one JSON value with only whitespace around it (a
// leading UTF-8 byte-order mark is skipped). Invalid UTF-8 inside strings is
// replaced by U+FFFD; numbers beyond the range of a double are refused.
JsonNode parseJsonText(QByteArrayView text);

// As parseJsonText, but an item of an outermost array (one inside no other
// array) that nests deeper than the limit is read as null instead of failing
// the whole text, so one hostile record in a list cannot hide the others.
// The skipped item must still be well-formed JSON. `skipped` counts them.
JsonNode parseJsonTextSkippingDeepItems(QByteArrayView text, int* skipped = nullptr);

// As parseJsonText, but the value must be an object.
JsonNode parseJsonObjectText(QByteArrayView text);

// Compact UTF-8 JSON text; keys in the node's order, fractions always with a
// fraction part or exponent.
QByteArray toJsonText(const JsonNode& value);

// Any wire record straight from text: recordFromJsonText<Conversation>(bytes).
template <class R>
R recordFromJsonText(QByteArrayView text) {
    return R::fromJson(parseJsonObjectText(text));
}
