/*
 * Reads JSON text into nodes by recursive descent and writes nodes back as compact text. A Reader
 * moves one cursor through the bytes, parses one value and insists that only whitespace follows.
 * Errors leave as exceptions, so no partial node is returned. In the skipping mode, excess depth
 * inside an outermost array item unwinds to that item, the cursor returns to its start, and a walk
 * without recursion checks it and steps over it. The writer recurses through the tree and appends
 * to a single buffer.
 */
#include "models/json/json_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Thrown instead of the error while an item of the outermost array is read
// in the mode that skips such items.
struct NestedTooDeeply {};

// Meant for one document() call, since neither the cursor nor the skip count is reset. It holds
// raw pointers into the caller's bytes, which must outlive it; the nodes it builds own their data.
class Reader {
public:
    explicit Reader(QByteArrayView text, bool skipDeepItems = false)
        : m_p(text.data())
        , m_begin(text.data())
        , m_end(m_p + text.size())
        , m_skipDeepItems(skipDeepItems) {}

    int skippedItems() const { return m_skipped; }

    JsonNode document() {
        // The length is tested first so that a shorter text is not read past its end. Offsets in
        // errors still count the mark, because m_begin stays put.
        if (m_end - m_p >= 3 && uchar(m_p[0]) == 0xEF && uchar(m_p[1]) == 0xBB &&
            uchar(m_p[2]) == 0xBF) {
            m_p += 3;
        }
        skipSpace();
        JsonNode value = parseValue(0);
        skipSpace();
        // Also catches what a value parser leaves behind: "01" is read as 0 and stops before the
        // 1.
        if (m_p != m_end) fail("unexpected text after the value");
        return value;
    }

private:
    [[noreturn]] void fail(const char* what) const {
        throw JsonTextError(QStringLiteral("invalid JSON at byte %1: %2")
                                .arg(m_p - m_begin)
                                .arg(QString::fromLatin1(what)));
    }

    void skipSpace() {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r')) ++m_p;
    }

    // The length check keeps memcmp within the text, and a mismatch leaves the cursor unmoved.
    // "trueX" matches here; the X is refused by whichever caller reads on.
    bool consumeWord(const char* word, qsizetype length) {
        if (m_end - m_p < length || std::memcmp(m_p, word, length) != 0) return false;
        m_p += length;
        return true;
    }

    // Expects the cursor on the first byte of a value, whitespace already skipped, and leaves it
    // just after the value. depth is the number of containers already open.
    JsonNode parseValue(int depth) {
        if (m_p == m_end) fail("unexpected end of text");
        switch (*m_p) {
            case '{':
                return parseObject(depth + 1);
            case '[':
                return parseArray(depth + 1);
            case '"':
                return JsonNode::string(parseString());
            case 't':
                if (consumeWord("true", 4)) return JsonNode::boolean(true);
                break;
            case 'f':
                if (consumeWord("false", 5)) return JsonNode::boolean(false);
                break;
            case 'n':
                if (consumeWord("null", 4)) return JsonNode::null();
                break;
            default:
                if (*m_p == '-' || (*m_p >= '0' && *m_p <= '9')) return parseNumber();
                break;
        }
        fail("unexpected character");
    }

    // Both branches throw, and the callers rely on not coming back. The private exception lets
    // parseOutermostItem tell excess depth from malformed text; outside such an item it is an
    // ordinary error.
    void tooDeep() const {
        if (m_insideOutermostItem) throw NestedTooDeeply{};
        fail("nested too deeply");
    }

    JsonNode parseObject(int depth) {
        // The outermost container has depth 1, so 256 levels are read and the 257th is refused.
        if (depth > kJsonMaxDepth) tooDeep();
        ++m_p;  // '{'
        JsonNode::Object members;
        skipSpace();
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
            return JsonNode::object(std::move(members));
        }
        for (;;) {
            skipSpace();
            // The loop returns here after a comma, so a trailing comma as in {"a":1,} fails: '}'
            // cannot start a key.
            if (m_p == m_end || *m_p != '"') fail("expected a key string");
            QString key = parseString();
            skipSpace();
            if (m_p == m_end || *m_p != ':') fail("expected ':'");
            ++m_p;
            skipSpace();
            JsonNode value = parseValue(depth);
            members.append({std::move(key), std::move(value)});
            skipSpace();
            if (m_p == m_end) fail("unexpected end of text in an object");
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == '}') {
                ++m_p;
                return JsonNode::object(std::move(members));
            }
            fail("expected ',' or '}'");
        }
    }

    JsonNode parseArray(int depth) {
        if (depth > kJsonMaxDepth) tooDeep();
        ++m_p;  // '['
        JsonNode::Array items;
        skipSpace();
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            return JsonNode::array(std::move(items));
        }
        // The flag is clear whenever no enclosing array is being read, so in {"a":[1],"b":[2]}
        // both arrays count as outermost.
        const bool outermost = m_skipDeepItems && !m_insideOutermostItem;
        for (;;) {
            skipSpace();
            if (outermost) {
                items.append(parseOutermostItem(depth));
            } else {
                items.append(parseValue(depth));
            }
            skipSpace();
            if (m_p == m_end) fail("unexpected end of text in an array");
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == ']') {
                ++m_p;
                return JsonNode::array(std::move(items));
            }
            fail("expected ',' or ']'");
        }
    }

    // One item of the outermost array; one nested too deeply is checked for
    // well-formedness without recursion and read as null.
    JsonNode parseOutermostItem(int depth) {
        const char* start = m_p;
        m_insideOutermostItem = true;
        try {
            // depth carries on from the enclosing containers, so the limit covers the whole
            // nesting and not just the item's own.
            JsonNode item = parseValue(depth);
            m_insideOutermostItem = false;
            return item;
        } catch (const NestedTooDeeply&) {
            // The flag is cleared on each way out. Left set, a later array in the same object
            // would no longer count as outermost.
            m_insideOutermostItem = false;
        } catch (...) {
            m_insideOutermostItem = false;
            throw;
        }
        m_p = start;
        // Malformed text in the item throws an ordinary error here and fails the whole document.
        // Otherwise the null returned below holds the item's place, so the positions of its
        // neighbours do not shift.
        skipNestedValue();
        ++m_skipped;
        return JsonNode::null();
    }

    // Walks one value whatever its depth, with a stack of the brackets to
    // close instead of the call stack.
    void skipNestedValue() {
        // For [{"a":[1]}] the stack grows to ']', '}', ']' before the 1 is read, then the three
        // closing brackets pop it empty.
        std::vector<char> closers;
        for (;;) {
            skipSpace();
            if (m_p == m_end) fail("unexpected end of text");
            const char c = *m_p;
            if (c == '[' || c == '{') {
                closers.push_back(c == '[' ? ']' : '}');
                ++m_p;
                skipSpace();
                if (m_p != m_end && *m_p == closers.back()) {
                    ++m_p;
                    closers.pop_back();
                } else if (c == '{') {
                    skipKey();
                    continue;
                } else {
                    continue;
                }
            } else if (c == '"') {
                (void)parseString();
            } else {
                (void)parseValue(0);  // a scalar: never recurses
            }
            // After a value: a comma (and a key in an object), or closers.
            for (;;) {
                // An empty stack means the value just finished was the item itself, so the cursor
                // stands where parseArray looks for a comma or bracket.
                if (closers.empty()) return;
                skipSpace();
                if (m_p == m_end) fail("unexpected end of text");
                if (*m_p == ',') {
                    ++m_p;
                    if (closers.back() == '}') skipKey();
                    // Leaves only the closing loop, so the outer one reads the next value. "[1,]"
                    // then fails there, as ']' starts no value.
                    break;
                }
                if (*m_p != closers.back()) fail("expected ',' or a closing bracket");
                ++m_p;
                closers.pop_back();
            }
        }
    }

    void skipKey() {
        skipSpace();
        if (m_p == m_end || *m_p != '"') fail("expected a key string");
        (void)parseString();
        skipSpace();
        if (m_p == m_end || *m_p != ':') fail("expected ':'");
        ++m_p;
    }

    int hexDigit(char c) const {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reads the four hex digits after "\u".
    char32_t parseHex4() {
        if (m_end - m_p < 4) fail("truncated \\u escape");
        char32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(m_p[i]);
            if (d < 0) fail("bad \\u escape");
            code = (code << 4) | char32_t(d);
        }
        m_p += 4;
        return code;
    }

    // Picks the shortest encoding: U+00E9 gives C3 A9 and U+1F600 gives F0 9F 98 80. Surrogates
    // must be combined or replaced beforehand, as parseString does, because they have no valid
    // UTF-8 form.
    static void appendUtf8(QByteArray& out, char32_t c) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }

    // Starts on the opening quote and ends after the closing one. A string without escapes is
    // decoded straight from the text; at the first backslash the bytes so far are copied and the
    // rest appended to them. Decoding once at the end keeps multi-byte characters whole.
    QString parseString() {
        ++m_p;  // opening quote
        const char* start = m_p;
        // Fast path: no escapes.
        while (m_p != m_end && *m_p != '"' && *m_p != '\\') {
            // char may be signed; without the cast, bytes from 0x80 up in multi-byte characters
            // could pass for control characters.
            if (uchar(*m_p) < 0x20) fail("control character in a string");
            ++m_p;
        }
        if (m_p == m_end) fail("unterminated string");
        if (*m_p == '"') {
            ++m_p;
            return QString::fromUtf8(start, m_p - 1 - start);
        }
        QByteArray bytes(start, m_p - start);
        while (m_p != m_end) {
            const char c = *m_p;
            if (c == '"') {
                ++m_p;
                return QString::fromUtf8(bytes);
            }
            if (uchar(c) < 0x20) fail("control character in a string");
            if (c != '\\') {
                bytes += c;
                ++m_p;
                continue;
            }
            ++m_p;
            if (m_p == m_end) break;
            const char e = *m_p++;
            switch (e) {
                case '"':
                    bytes += '"';
                    break;
                case '\\':
                    bytes += '\\';
                    break;
                case '/':
                    bytes += '/';
                    break;
                case 'b':
                    bytes += '\b';
                    break;
                case 'f':
                    bytes += '\f';
                    break;
                case 'n':
                    bytes += '\n';
                    break;
                case 'r':
                    bytes += '\r';
                    break;
                case 't':
                    bytes += '\t';
                    break;
                case 'u': {
                    char32_t code = parseHex4();
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        // A high surrogate needs its low half; alone it is replaced.
                        if (m_end - m_p >= 6 && m_p[0] == '\\' && m_p[1] == 'u') {
                            const char* save = m_p;
                            m_p += 2;
                            const char32_t low = parseHex4();
                            if (low >= 0xDC00 && low <= 0xDFFF) {
                                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                            } else {
                                m_p = save;
                                code = 0xFFFD;
                            }
                        } else {
                            code = 0xFFFD;
                        }
                    } else if (code >= 0xDC00 && code <= 0xDFFF) {
                        code = 0xFFFD;
                    }
                    appendUtf8(bytes, code);
                    break;
                }
                default:
                    fail("bad escape in a string");
            }
        }
        fail("unterminated string");
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Checks the JSON grammar by hand before converting, because the library functions also accept
    // forms such as "1." that JSON bars. The spelling decides the kind, not the value: 1e3 becomes
    // a fraction.
    JsonNode parseNumber() {
        const char* start = m_p;
        bool integral = true;
        if (*m_p == '-') ++m_p;
        if (m_p == m_end || !isDigit(*m_p)) fail("bad number");
        if (*m_p == '0') {
            ++m_p;
        } else {
            while (m_p != m_end && isDigit(*m_p)) ++m_p;
        }
        if (m_p != m_end && *m_p == '.') {
            integral = false;
            ++m_p;
            if (m_p == m_end || !isDigit(*m_p)) fail("bad number");
            while (m_p != m_end && isDigit(*m_p)) ++m_p;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            integral = false;
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-')) ++m_p;
            if (m_p == m_end || !isDigit(*m_p)) fail("bad number");
            while (m_p != m_end && isDigit(*m_p)) ++m_p;
        }
        if (integral) {
            qint64 value = 0;
            const auto res = std::from_chars(start, m_p, value);
            // 9223372036854775807 stays an integer; one more falls through and becomes a fraction.
            if (res.ec == std::errc() && res.ptr == m_p) return JsonNode::integer(value);
            // Too large for 64 bits: still a number, but no longer exact.
        }
        double value = 0;
        const auto res = std::from_chars(start, m_p, value);
        if (res.ec == std::errc::result_out_of_range) {
            // Underflow reads as zero; overflow cannot be represented.
            if (!std::isfinite(std::strtod(QByteArray(start, m_p - start).constData(), nullptr))) {
                fail("number out of range");
            }
            return JsonNode::fraction(0.0);
        }
        if (res.ec != std::errc() || res.ptr != m_p || !std::isfinite(value)) {
            fail("number out of range");
        }
        return JsonNode::fraction(value);
    }

    const char* m_p;
    const char* m_begin;
    const char* m_end;
    bool m_skipDeepItems = false;
    bool m_insideOutermostItem = false;
    int m_skipped = 0;
};

// Works on UTF-8 bytes. Those of a multi-byte character are all 0x80 or above, so they match no
// case below and pass through unescaped.
void writeString(QByteArray& out, const QString& s) {
    out += '"';
    const QByteArray utf8 = s.toUtf8();
    for (const char c : utf8) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (uchar(c) < 0x20) {
                    static const char hex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[(uchar(c) >> 4) & 0xF];
                    out += hex[uchar(c) & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void writeValue(QByteArray& out, const JsonNode& v) {
    switch (v.kind()) {
        case JsonNode::Kind::Null:
            out += "null";
            break;
        case JsonNode::Kind::Bool:
            out += v.toBool() ? "true" : "false";
            break;
        case JsonNode::Kind::Integer:
            out += QByteArray::number(v.toInteger());
            break;
        case JsonNode::Kind::Fraction:
            out += jsonFractionText(v.toNumber());
            break;
        case JsonNode::Kind::String:
            writeString(out, v.toString());
            break;
        case JsonNode::Kind::Array: {
            out += '[';
            bool first = true;
            for (const JsonNode& item : v.items()) {
                if (!first) out += ',';
                first = false;
                writeValue(out, item);
            }
            out += ']';
            break;
        }
        case JsonNode::Kind::Object: {
            out += '{';
            bool first = true;
            // Members go out as stored, duplicates included, so reading the text again gives the
            // same list of keys.
            for (const JsonNode::Member& m : v.members()) {
                if (!first) out += ',';
                first = false;
                writeString(out, m.first);
                out += ':';
                writeValue(out, m.second);
            }
            out += '}';
            break;
        }
    }
}

}  // namespace

JsonNode parseJsonText(QByteArrayView text) {
    return Reader(text).document();
}

JsonNode parseJsonTextSkippingDeepItems(QByteArrayView text, int* skipped) {
    Reader reader(text, true);
    JsonNode node = reader.document();
    // Written only after a successful read; when document() throws, the caller's counter keeps its
    // old value.
    if (skipped) *skipped = reader.skippedItems();
    return node;
}

JsonNode parseJsonObjectText(QByteArrayView text) {
    JsonNode node = parseJsonText(text);
    if (!node.isObject()) {
        // The text itself was valid, so this error names the kind found and gives no byte offset:
        // "[1]" reports "got array".
        throw JsonTextError(QStringLiteral("expected a JSON object, got ") + node.kindName());
    }
    return node;
}

QByteArray toJsonText(const JsonNode& value) {
    QByteArray out;
    writeValue(out, value);
    return out;
}
