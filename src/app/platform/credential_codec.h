#pragma once
// Qt-free on purpose: the Win32 store shares it and is built without Qt.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace credential_codec {

using Entries = std::map<std::string, std::string>;

// The plain layout of every entry of a credential store, before the platform
// protects it: "QCE1", a big-endian u32 count, then per entry a u32 length and
// the key's UTF-8 bytes, a u32 length and the value's UTF-8 bytes.
std::vector<std::uint8_t> encode(const Entries& entries);

// Nothing when the bytes are not a complete, well-formed encoding.
std::optional<Entries> decode(const std::uint8_t* data, std::size_t size);

// Overwrites a buffer that held secrets so they do not linger in freed memory.
void wipe(std::vector<std::uint8_t>& bytes);

}  // namespace credential_codec
