#pragma once
// A value of the standard message codec: what crosses a method channel.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quillo::bridge {

class EncodableValue;
using EncodableList = std::vector<EncodableValue>;
// Kept as entries in wire order: any value may be a key, and the order a peer
// sent is preserved when a map is passed on.
using EncodableMap = std::vector<std::pair<EncodableValue, EncodableValue>>;

class EncodableValue {
public:
    using Storage =
        std::variant<std::monostate, bool, int32_t, int64_t, double, std::string,
                     std::vector<uint8_t>, std::vector<int32_t>, std::vector<int64_t>,
                     std::vector<float>, std::vector<double>, EncodableList, EncodableMap>;

    EncodableValue() = default;
    EncodableValue(bool v) : m_storage(v) {}
    EncodableValue(int32_t v) : m_storage(v) {}
    EncodableValue(int64_t v) : m_storage(v) {}
    EncodableValue(double v) : m_storage(v) {}
    EncodableValue(const char* v) : m_storage(std::string(v)) {}
    EncodableValue(std::string v) : m_storage(std::move(v)) {}
    EncodableValue(std::vector<uint8_t> v) : m_storage(std::move(v)) {}
    EncodableValue(std::vector<int32_t> v) : m_storage(std::move(v)) {}
    EncodableValue(std::vector<int64_t> v) : m_storage(std::move(v)) {}
    EncodableValue(std::vector<float> v) : m_storage(std::move(v)) {}
    EncodableValue(std::vector<double> v) : m_storage(std::move(v)) {}
    EncodableValue(EncodableList v) : m_storage(std::move(v)) {}
    EncodableValue(EncodableMap v) : m_storage(std::move(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_storage); }
    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(m_storage);
    }
    // Throws std::bad_variant_access when the value holds another type.
    template <typename T>
    const T& get() const {
        return std::get<T>(m_storage);
    }
    const Storage& storage() const { return m_storage; }

    // The value under a string key when this is a map holding one; else null.
    const EncodableValue* find(std::string_view key) const;

    bool operator==(const EncodableValue& other) const { return m_storage == other.m_storage; }

private:
    Storage m_storage;
};

}  // namespace quillo::bridge
