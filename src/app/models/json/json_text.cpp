#include "models/json/json_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

class Reader {
public:
    explicit Reader(QByteArrayView text)
        : p_(text.data()), begin_(text.data()), end_(p_ + text.size()) {}

    JsonNode document() {
        if (end_ - p_ >= 3 && uchar(p_[0]) == 0xEF && uchar(p_[1]) == 0xBB &&
            uchar(p_[2]) == 0xBF) {
            p_ += 3;
        }
        skipSpace();
        JsonNode value = parseValue(0);
        skipSpace();
        if (p_ != end_) fail("unexpected text after the value");
        return value;
    }

private:
    [[noreturn]] void fail(const char* what) const {
        throw JsonTextError(QStringLiteral("invalid JSON at byte %1: %2")
                                .arg(p_ - begin_)
                                .arg(QString::fromLatin1(what)));
    }

    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }

    bool consumeWord(const char* word, qsizetype length) {
        if (end_ - p_ < length || std::memcmp(p_, word, length) != 0) return false;
        p_ += length;
        return true;
    }

    JsonNode parseValue(int depth) {
        if (p_ == end_) fail("unexpected end of text");
        switch (*p_) {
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
                if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return parseNumber();
                break;
        }
        fail("unexpected character");
    }

    JsonNode parseObject(int depth) {
        if (depth > kJsonMaxDepth) fail("nested too deeply");
        ++p_;  // '{'
        JsonNode::Object members;
        skipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return JsonNode::object(std::move(members));
        }
        for (;;) {
            skipSpace();
            if (p_ == end_ || *p_ != '"') fail("expected a key string");
            QString key = parseString();
            skipSpace();
            if (p_ == end_ || *p_ != ':') fail("expected ':'");
            ++p_;
            skipSpace();
            JsonNode value = parseValue(depth);
            members.append({std::move(key), std::move(value)});
            skipSpace();
            if (p_ == end_) fail("unexpected end of text in an object");
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ == '}') {
                ++p_;
                return JsonNode::object(std::move(members));
            }
            fail("expected ',' or '}'");
        }
    }

    JsonNode parseArray(int depth) {
        if (depth > kJsonMaxDepth) fail("nested too deeply");
        ++p_;  // '['
        JsonNode::Array items;
        skipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return JsonNode::array(std::move(items));
        }
        for (;;) {
            skipSpace();
            items.append(parseValue(depth));
            skipSpace();
            if (p_ == end_) fail("unexpected end of text in an array");
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ == ']') {
                ++p_;
                return JsonNode::array(std::move(items));
            }
            fail("expected ',' or ']'");
        }
    }

    int hexDigit(char c) const {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reads the four hex digits after "\u".
    char32_t parseHex4() {
        if (end_ - p_ < 4) fail("truncated \\u escape");
        char32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(p_[i]);
            if (d < 0) fail("bad \\u escape");
            code = (code << 4) | char32_t(d);
        }
        p_ += 4;
        return code;
    }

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

    QString parseString() {
        ++p_;  // opening quote
        const char* start = p_;
        // Fast path: no escapes.
        while (p_ != end_ && *p_ != '"' && *p_ != '\\') {
            if (uchar(*p_) < 0x20) fail("control character in a string");
            ++p_;
        }
        if (p_ == end_) fail("unterminated string");
        if (*p_ == '"') {
            ++p_;
            return QString::fromUtf8(start, p_ - 1 - start);
        }
        QByteArray bytes(start, p_ - start);
        while (p_ != end_) {
            const char c = *p_;
            if (c == '"') {
                ++p_;
                return QString::fromUtf8(bytes);
            }
            if (uchar(c) < 0x20) fail("control character in a string");
            if (c != '\\') {
                bytes += c;
                ++p_;
                continue;
            }
            ++p_;
            if (p_ == end_) break;
            const char e = *p_++;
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
                        if (end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
                            const char* save = p_;
                            p_ += 2;
                            const char32_t low = parseHex4();
                            if (low >= 0xDC00 && low <= 0xDFFF) {
                                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                            } else {
                                p_ = save;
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

    JsonNode parseNumber() {
        const char* start = p_;
        bool integral = true;
        if (*p_ == '-') ++p_;
        if (p_ == end_ || !isDigit(*p_)) fail("bad number");
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && isDigit(*p_)) ++p_;
        }
        if (p_ != end_ && *p_ == '.') {
            integral = false;
            ++p_;
            if (p_ == end_ || !isDigit(*p_)) fail("bad number");
            while (p_ != end_ && isDigit(*p_)) ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integral = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !isDigit(*p_)) fail("bad number");
            while (p_ != end_ && isDigit(*p_)) ++p_;
        }
        if (integral) {
            qint64 value = 0;
            const auto res = std::from_chars(start, p_, value);
            if (res.ec == std::errc() && res.ptr == p_) return JsonNode::integer(value);
            // Too large for 64 bits: still a number, but no longer exact.
        }
        double value = 0;
        const auto res = std::from_chars(start, p_, value);
        if (res.ec == std::errc::result_out_of_range) {
            // Underflow reads as zero; overflow cannot be represented.
            if (!std::isfinite(std::strtod(QByteArray(start, p_ - start).constData(), nullptr))) {
                fail("number out of range");
            }
            return JsonNode::fraction(0.0);
        }
        if (res.ec != std::errc() || res.ptr != p_ || !std::isfinite(value)) {
            fail("number out of range");
        }
        return JsonNode::fraction(value);
    }

    const char* p_;
    const char* begin_;
    const char* end_;
};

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

JsonNode parseJsonObjectText(QByteArrayView text) {
    JsonNode node = parseJsonText(text);
    if (!node.isObject()) {
        throw JsonTextError(QStringLiteral("expected a JSON object, got ") + node.kindName());
    }
    return node;
}

QByteArray toJsonText(const JsonNode& value) {
    QByteArray out;
    writeValue(out, value);
    return out;
}
