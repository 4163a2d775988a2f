/*
 * Turns values, method calls and replies into the tagged binary format and back. A Writer appends
 * to one growing buffer and a Reader moves a cursor over a borrowed view; both recurse through
 * lists and maps. Both count alignment from the start of the message, so a single Writer or Reader
 * has to handle a whole message. The free functions at the end put calls and reply envelopes on
 * top of these two, and the decoders there also refuse leftover bytes.
 */
#include "standard_codec.h"

#include <bit>
#include <cstring>
#include <limits>

namespace quillo::bridge {

namespace {

// These numbers go on the wire, so changing one breaks every peer that still uses the old value.
// Writer emits no kLargeInt, and Reader rejects it through its default case.
enum Type : uint8_t {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kLargeInt = 5,
    kFloat64 = 6,
    kString = 7,
    kUint8List = 8,
    kInt32List = 9,
    kInt64List = 10,
    kFloat64List = 11,
    kList = 12,
    kMap = 13,
    kFloat32List = 14,
};

// Deeper nesting than any real message; stops a hostile peer from exhausting
// the stack with a few thousand nested list headers.
constexpr int kMaxDepth = 128;

// scalar() copies a number's bytes as they lie in memory, so apart from byte order the in-memory
// form must already be the wire form.
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8);
static_assert(sizeof(float) == 4);

class Writer {
public:
    Bytes out;

    void byte(uint8_t b) { out.push_back(b); }
    template <typename T>
    void scalar(T v) {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        // The wire is little-endian; every target we build for is too, but
        // keep the order explicit rather than rely on it.
        if constexpr (std::endian::native == std::endian::big) {
            for (size_t i = sizeof(T); i > 0; --i) out.push_back(raw[i - 1]);
        } else {
            out.insert(out.end(), raw, raw + sizeof(T));
        }
    }
    // 254 and 255 are markers in the first byte, so lengths of 254 and up need a longer form. A
    // length of 253 is the single byte 253, 300 becomes 254, 0x2C, 0x01, and 70000 becomes 255,
    // 0x70, 0x11, 0x01, 0x00.
    void size(size_t n) {
        if (n < 254) {
            byte(static_cast<uint8_t>(n));
        } else if (n <= 0xffff) {
            byte(254);
            scalar<uint16_t>(static_cast<uint16_t>(n));
        } else if (n <= 0xffffffffu) {
            byte(255);
            scalar<uint32_t>(static_cast<uint32_t>(n));
        } else {
            throw CodecError("value too large to encode");
        }
    }
    // Pads with zeros up to the next multiple of `alignment`, adding nothing when the buffer is
    // already there. The position is the buffer's own size, so this only works while `out` starts
    // at the first byte of the message.
    void align(size_t alignment) {
        while (out.size() % alignment != 0) out.push_back(0);
    }
    void bytes(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        out.insert(out.end(), p, p + n);
    }

    // The order is count, padding, elements, and Reader::typedList mirrors it. An int32 list
    // holding one number, sent alone, has its tag at offset 0, its count at 1, two zeros, and the
    // number at 4 to 7. The padding is written for an empty list too, which then takes four bytes.
    template <typename T>
    void typedList(const std::vector<T>& list) {
        size(list.size());
        if constexpr (sizeof(T) > 1) align(sizeof(T));
        for (T v : list) scalar<T>(v);
    }

    // Picks the branch by the type the value currently holds. There is no final else, so a type
    // added to the storage needs a branch here and a case in Reader::value; without the branch no
    // bytes are written and the reader would take the next value for this one.
    void value(const EncodableValue& v) {
        const auto& s = v.storage();
        if (std::holds_alternative<std::monostate>(s)) {
            byte(kNull);
        } else if (auto b = std::get_if<bool>(&s)) {
            byte(*b ? kTrue : kFalse);
        } else if (auto i = std::get_if<int32_t>(&s)) {
            byte(kInt32);
            scalar<int32_t>(*i);
        } else if (auto l = std::get_if<int64_t>(&s)) {
            // A single int64 gets no padding, unlike a double or an int64 list, and the reader
            // relies on that difference.
            byte(kInt64);
            scalar<int64_t>(*l);
        } else if (auto d = std::get_if<double>(&s)) {
            byte(kFloat64);
            // For a double sent alone the tag takes offset 0, seven zeros follow, and the number
            // fills offsets 8 to 15.
            align(8);
            scalar<double>(*d);
        } else if (auto str = std::get_if<std::string>(&s)) {
            byte(kString);
            size(str->size());
            bytes(str->data(), str->size());
        } else if (auto u8 = std::get_if<std::vector<uint8_t>>(&s)) {
            byte(kUint8List);
            size(u8->size());
            bytes(u8->data(), u8->size());
        } else if (auto i32 = std::get_if<std::vector<int32_t>>(&s)) {
            byte(kInt32List);
            typedList(*i32);
        } else if (auto i64 = std::get_if<std::vector<int64_t>>(&s)) {
            byte(kInt64List);
            typedList(*i64);
        } else if (auto f32 = std::get_if<std::vector<float>>(&s)) {
            byte(kFloat32List);
            typedList(*f32);
        } else if (auto f64 = std::get_if<std::vector<double>>(&s)) {
            byte(kFloat64List);
            typedList(*f64);
        } else if (auto list = std::get_if<EncodableList>(&s)) {
            byte(kList);
            size(list->size());
            for (const auto& item : *list) value(item);
        } else if (auto map = std::get_if<EncodableMap>(&s)) {
            byte(kMap);
            size(map->size());
            // Entries go out in stored order, key before item, with no sorting and no check for
            // duplicate keys.
            for (const auto& [key, item] : *map) {
                value(key);
                value(item);
            }
        }
    }
};

// Reads front to back over bytes it does not own, so the buffer must outlive the Reader. Bounds
// are checked before each move of m_pos, which keeps it at or below the data size and so keeps the
// subtraction in remaining() from wrapping.
class Reader {
public:
    explicit Reader(ByteView data) : m_data(data) {}

    bool atEnd() const { return m_pos == m_data.size(); }
    size_t remaining() const { return m_data.size() - m_pos; }

    uint8_t byte() {
        need(1);
        return m_data[m_pos++];
    }
    template <typename T>
    T scalar() {
        need(sizeof(T));
        uint8_t raw[sizeof(T)];
        if constexpr (std::endian::native == std::endian::big) {
            for (size_t i = 0; i < sizeof(T); ++i) raw[sizeof(T) - 1 - i] = m_data[m_pos + i];
        } else {
            std::memcpy(raw, m_data.data() + m_pos, sizeof(T));
        }
        m_pos += sizeof(T);
        T v;
        std::memcpy(&v, raw, sizeof(T));
        return v;
    }
    // The result is only a claim by the sender, so callers compare it with the bytes left before
    // they allocate or copy. The shortest form is not required: the bytes 254, 5, 0 give 5, just
    // as the single byte 5 does.
    size_t size() {
        const uint8_t first = byte();
        if (first < 254) return first;
        if (first == 254) return scalar<uint16_t>();
        return scalar<uint32_t>();
    }
    // Mirrors Writer::align: at offset 2 with alignment 4 it skips two bytes. The skipped bytes
    // are not inspected, but a message that ends inside the padding throws.
    void align(size_t alignment) {
        const size_t mod = m_pos % alignment;
        if (mod != 0) skip(alignment - mod);
    }
    void skip(size_t n) {
        need(n);
        m_pos += n;
    }
    std::string string() {
        const size_t n = size();
        need(n);
        std::string s(reinterpret_cast<const char*>(m_data.data() + m_pos), n);
        m_pos += n;
        return s;
    }

    // The count is compared with the remaining bytes divided by the element size, because
    // multiplying the count could overflow a 32-bit size_t. With 10 bytes left, 10 / 4 allows two
    // int32 elements, so a count of 3 throws.
    template <typename T>
    std::vector<T> typedList() {
        const size_t n = size();
        if constexpr (sizeof(T) > 1) align(sizeof(T));
        // Check the whole payload before allocating, so a forged count cannot
        // make us reserve gigabytes.
        if (n > remaining() / sizeof(T)) throw truncated();
        std::vector<T> list;
        list.reserve(n);
        for (size_t i = 0; i < n; ++i) list.push_back(scalar<T>());
        return list;
    }

    // Decodes one value and calls itself for the contents of lists and maps, passing a depth one
    // higher. The outermost value has depth 0, so depth 128 is still accepted and 129 throws.
    EncodableValue value(int depth = 0) {
        if (depth > kMaxDepth) throw CodecError("message nested too deeply");
        // Kept because byte() moves the cursor on; the error for an unknown tag should name the
        // tag's own offset.
        const size_t at = m_pos;
        const uint8_t type = byte();
        switch (type) {
            case kNull:
                return {};
            case kTrue:
                return true;
            case kFalse:
                return false;
            case kInt32:
                return scalar<int32_t>();
            case kInt64:
                return scalar<int64_t>();
            case kFloat64:
                align(8);
                return scalar<double>();
            case kString:
                return string();
            case kUint8List:
                return typedList<uint8_t>();
            case kInt32List:
                return typedList<int32_t>();
            case kInt64List:
                return typedList<int64_t>();
            case kFloat32List:
                return typedList<float>();
            case kFloat64List:
                return typedList<double>();
            case kList: {
                const size_t n = size();
                // Every element takes at least one byte.
                if (n > remaining()) throw truncated();
                EncodableList list;
                list.reserve(n);
                for (size_t i = 0; i < n; ++i) list.push_back(value(depth + 1));
                return list;
            }
            case kMap: {
                const size_t n = size();
                // Each entry needs at least two bytes, one for the key's tag and one for the
                // item's. With 5 bytes left at most two entries can follow, so a count of 3 is
                // refused before anything is reserved.
                if (n > remaining() / 2) throw truncated();
                EncodableMap map;
                map.reserve(n);
                for (size_t i = 0; i < n; ++i) {
                    // Key and item are read in separate statements because C++ does not fix the
                    // order in which function arguments are evaluated. Reading both inside the
                    // emplace_back call could swap them.
                    EncodableValue key = value(depth + 1);
                    EncodableValue item = value(depth + 1);
                    map.emplace_back(std::move(key), std::move(item));
                }
                return map;
            }
            default:
                throw CodecError("unsupported value type " + std::to_string(type) + " at offset " +
                                 std::to_string(at));
        }
    }

private:
    CodecError truncated() const {
        return CodecError("truncated message at offset " + std::to_string(m_pos) + " of " +
                          std::to_string(m_data.size()));
    }
    // Compares with the bytes left instead of testing m_pos + n, which could wrap around for a
    // huge n.
    void need(size_t n) const {
        if (n > remaining()) throw truncated();
    }

    ByteView m_data;
    size_t m_pos = 0;
};

// Leftover bytes mean that the two sides disagree about the layout, so they are an error rather
// than ignored. `what` only names the message kind in the error text.
void expectEnd(const Reader& reader, const char* what) {
    if (!reader.atEnd()) {
        throw CodecError(std::string(what) + " has " + std::to_string(reader.remaining()) +
                         " unexpected trailing bytes");
    }
}

}  // namespace

// Scans the entries in order, so the first of several equal keys wins, and keys that are not
// strings are skipped. Null means that this is not a map or the key is absent; a key stored with a
// null value still gives a pointer. The pointer refers into this value's own map and must not be
// used after that map changes or is destroyed.
const EncodableValue* EncodableValue::find(std::string_view key) const {
    const auto* map = std::get_if<EncodableMap>(&m_storage);
    if (!map) return nullptr;
    for (const auto& [k, v] : *map) {
        const auto* s = std::get_if<std::string>(&k.m_storage);
        if (s && *s == key) return &v;
    }
    return nullptr;
}

MethodResult MethodResult::success(EncodableValue v) {
    MethodResult r;
    r.kind = Kind::Success;
    r.value = std::move(v);
    return r;
}

MethodResult MethodResult::error(std::string code, std::optional<std::string> message,
                                 EncodableValue details) {
    MethodResult r;
    r.kind = Kind::Error;
    r.errorCode = std::move(code);
    r.errorMessage = std::move(message);
    r.errorDetails = std::move(details);
    return r;
}

Bytes encodeValue(const EncodableValue& value) {
    Writer w;
    w.value(value);
    // `out` is a member of a local object, which the language does not move implicitly on return;
    // without std::move the buffer would be copied.
    return std::move(w.out);
}

EncodableValue decodeValue(ByteView bytes) {
    Reader r(bytes);
    EncodableValue v = r.value();
    expectEnd(r, "value");
    return v;
}

// Name and arguments share one Writer because padding depends on the offset. The name "a" takes
// three bytes, so a double argument has its tag at 3, four zeros, and its number at 8. Encoded
// separately and appended, it would carry seven zeros and be misread.
Bytes encodeMethodCall(const MethodCall& call) {
    Writer w;
    w.value(EncodableValue(call.method));
    w.value(call.arguments);
    return std::move(w.out);
}

MethodCall decodeMethodCall(ByteView bytes) {
    Reader r(bytes);
    EncodableValue name = r.value();
    if (!name.is<std::string>()) throw CodecError("method call without a method name");
    MethodCall call{name.get<std::string>(), r.value()};
    expectEnd(r, "method call");
    return call;
}

// The flag byte counts towards alignment: a double reply has the flag at 0, the tag at 1, six
// zeros, and the number at 8.
Bytes encodeSuccessEnvelope(const EncodableValue& value) {
    Writer w;
    w.byte(0);
    w.value(value);
    return std::move(w.out);
}

Bytes encodeErrorEnvelope(const std::string& code, const std::optional<std::string>& message,
                          const EncodableValue& details) {
    Writer w;
    w.byte(1);
    w.value(EncodableValue(code));
    // An absent message still takes its place as a null value, because decodeEnvelope reads
    // exactly three values after the flag.
    w.value(message ? EncodableValue(*message) : EncodableValue());
    w.value(details);
    return std::move(w.out);
}

Bytes encodeMethodResult(const MethodResult& result) {
    switch (result.kind) {
        case MethodResult::Kind::Success:
            return encodeSuccessEnvelope(result.value);
        case MethodResult::Kind::Error:
            return encodeErrorEnvelope(result.errorCode, result.errorMessage, result.errorDetails);
        case MethodResult::Kind::NotImplemented:
            break;
    }
    // Reached for NotImplemented. An empty reply cannot be confused with a success, since even a
    // null result takes two bytes, the flag and the tag.
    return {};
}

MethodResult decodeEnvelope(ByteView bytes) {
    if (bytes.empty()) return MethodResult::notImplemented();
    Reader r(bytes);
    const uint8_t flag = r.byte();
    if (flag == 0) {
        EncodableValue v = r.value();
        expectEnd(r, "success envelope");
        return MethodResult::success(std::move(v));
    }
    if (flag != 1) throw CodecError("unknown reply envelope " + std::to_string(flag));
    EncodableValue code = r.value();
    EncodableValue message = r.value();
    EncodableValue details = r.value();
    // All three values are read and the end is checked before their types are, so a cut-off
    // envelope is reported as truncated and not as having a wrong field.
    expectEnd(r, "error envelope");
    if (!code.is<std::string>()) throw CodecError("error envelope without an error code");
    if (!message.isNull() && !message.is<std::string>()) {
        throw CodecError("error envelope message is neither text nor null");
    }
    return MethodResult::error(
        code.get<std::string>(),
        message.isNull() ? std::nullopt : std::optional<std::string>(message.get<std::string>()),
        std::move(details));
}

}  // namespace quillo::bridge
