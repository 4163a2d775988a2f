/*
 * Turns a map of credentials into one byte buffer and back, and zeroes such buffers. encode writes
 * through the put helpers, while decode pulls the same fields through Reader, whose position
 * advances only past bytes already checked to exist. Any mismatch makes decode return nothing
 * rather than part of the entries.
 */
#include "platform/credential_codec.h"

#include <cstring>

namespace credential_codec {
namespace {

constexpr char kMagic[4] = {'Q', 'C', 'E', '1'};

// Most significant byte first: 258 becomes 0, 0, 1, 2.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void putString(std::vector<std::uint8_t>& out, const std::string& s) {
    putU32(out, static_cast<std::uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool u32(std::uint32_t& v) {
        // The position never passes the size, so this subtraction cannot wrap, whereas adding to
        // the position could.
        if (m_size - m_pos < 4) return false;
        // Widened before shifting, since a byte of 128 or more shifted by 24 would not fit a
        // signed int.
        v = (std::uint32_t{m_data[m_pos]} << 24) | (std::uint32_t{m_data[m_pos + 1]} << 16) |
            (std::uint32_t{m_data[m_pos + 2]} << 8) | std::uint32_t{m_data[m_pos + 3]};
        m_pos += 4;
        return true;
    }

    bool string(std::string& s) {
        std::uint32_t len = 0;
        if (!u32(len) || m_size - m_pos < len) return false;
        s.assign(reinterpret_cast<const char*>(m_data + m_pos), len);
        m_pos += len;
        return true;
    }

    bool bytes(const char* expected, std::size_t len) {
        if (m_size - m_pos < len || std::memcmp(m_data + m_pos, expected, len) != 0) return false;
        m_pos += len;
        return true;
    }

    bool atEnd() const { return m_pos == m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

}  // namespace

// One entry "a" with value "bc" takes 19 bytes: 8 of header, 5 for the key, 6 for the value.
std::vector<std::uint8_t> encode(const Entries& entries) {
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    putU32(out, static_cast<std::uint32_t>(entries.size()));
    for (const auto& [key, value] : entries) {
        putString(out, key);
        putString(out, value);
    }
    return out;
}

std::optional<Entries> decode(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr && size != 0) return std::nullopt;
    Reader in(data, size);
    std::uint32_t count = 0;
    if (!in.bytes(kMagic, sizeof kMagic) || !in.u32(count)) return std::nullopt;
    Entries entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string key;
        std::string value;
        if (!in.string(key) || !in.string(value)) return std::nullopt;
        // A repeated key is refused; encode cannot produce one from a map.
        if (!entries.emplace(std::move(key), std::move(value)).second) return std::nullopt;
    }
    // Bytes left after the last entry also make the input malformed.
    if (!in.atEnd()) return std::nullopt;
    return entries;
}

void wipe(std::vector<std::uint8_t>& bytes) {
    // Writes through volatile must be carried out, so the compiler cannot drop them as dead stores
    // before the clear.
    volatile std::uint8_t* p = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
    bytes.clear();
}

}  // namespace credential_codec
