#include "platform/credential_codec.h"

#include <cstring>

namespace credential_codec {
namespace {

constexpr char kMagic[4] = {'Q', 'C', 'E', '1'};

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
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool u32(std::uint32_t& v) {
        if (size_ - pos_ < 4) return false;
        v = (std::uint32_t{data_[pos_]} << 24) | (std::uint32_t{data_[pos_ + 1]} << 16) |
            (std::uint32_t{data_[pos_ + 2]} << 8) | std::uint32_t{data_[pos_ + 3]};
        pos_ += 4;
        return true;
    }

    bool string(std::string& s) {
        std::uint32_t len = 0;
        if (!u32(len) || size_ - pos_ < len) return false;
        s.assign(reinterpret_cast<const char*>(data_ + pos_), len);
        pos_ += len;
        return true;
    }

    bool bytes(const char* expected, std::size_t len) {
        if (size_ - pos_ < len || std::memcmp(data_ + pos_, expected, len) != 0) return false;
        pos_ += len;
        return true;
    }

    bool atEnd() const { return pos_ == size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace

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
        if (!entries.emplace(std::move(key), std::move(value)).second) return std::nullopt;
    }
    if (!in.atEnd()) return std::nullopt;
    return entries;
}

void wipe(std::vector<std::uint8_t>& bytes) {
    volatile std::uint8_t* p = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
    bytes.clear();
}

}  // namespace credential_codec
