/*
 * Converts UTF-16 to UTF-8, validates UTF-8, and builds the argument lists of both hosts on those
 * two functions. Both list builders start at index 1, so the program's path is dropped, and both
 * put an empty string where an argument fails its check. utf16ToUtf8 joins surrogate pairs itself
 * and passes whole code points to appendCodePoint, which relies on that and checks nothing.
 */
#include "text_conversion.h"

#include <cstdint>

namespace quillo::runner {

namespace {

void appendCodePoint(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    }
}

bool isHighSurrogate(char16_t c) {
    return c >= 0xd800 && c <= 0xdbff;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xdc00 && c <= 0xdfff;
}

}  // namespace

std::optional<std::string> utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // Three bytes per unit is the upper bound: a lone unit needs at most three, and a pair needs
    // four for its two units.
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !isLowSurrogate(text[i + 1])) return std::nullopt;
            // Each half carries ten bits above 0x10000. For D83D DE00: 0x10000 + (0x3d << 10) +
            // 0x200 = 0x1f600.
            const uint32_t cp = 0x10000 + ((uint32_t(c) - 0xd800) << 10) + (text[i + 1] - 0xdc00);
            appendCodePoint(out, cp);
            // Skips the low half just consumed; the next round would otherwise reject it as
            // unpaired.
            ++i;
        } else if (isLowSurrogate(c)) {
            return std::nullopt;
        } else {
            appendCodePoint(out, c);
        }
    }
    return out;
}

bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<uint8_t>(text[i]);
        size_t len;
        uint32_t cp;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xe0) == 0xc0) {
            len = 2;
            cp = b & 0x1f;
        } else if ((b & 0xf0) == 0xe0) {
            len = 3;
            cp = b & 0x0f;
        } else if ((b & 0xf8) == 0xf0) {
            len = 4;
            cp = b & 0x07;
        } else {
            return false;
        }
        // Checked before the continuation bytes are read, so a sequence cut off at the end is
        // invalid rather than read past.
        if (i + len > text.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto cont = static_cast<uint8_t>(text[i + k]);
            if ((cont & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (cont & 0x3f);
        }
        // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not text.
        static constexpr uint32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
        // The bytes C1 BF decode to 0x7f with len 2, below the minimum of 0x80, so they are
        // refused.
        if (cp < kMinForLength[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
            return false;
        }
        i += len;
    }
    return true;
}

std::vector<std::string> argumentsFromUtf16(const std::vector<std::u16string>& argv) {
    std::vector<std::string> args;
    for (size_t i = 1; i < argv.size(); ++i) args.push_back(utf16ToUtf8(argv[i]).value_or(""));
    return args;
}

std::vector<std::string> argumentsFromUtf8(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        args.push_back(isValidUtf8(arg) ? std::string(arg) : std::string());
    }
    return args;
}

}  // namespace quillo::runner
