#pragma once
// The standard message codec and the standard method codec of our method
// channels, shared by the runner and the client.
//
// Values: a type byte, then the payload, little-endian. Sizes use the compact
// form: < 254 in one byte, 254 + uint16, 255 + uint32. Typed payloads of 4 or
// 8 bytes (double, typed lists) are aligned to their size from the start of
// the message.
//
// Decoding never reads past the end: malformed, truncated or oversized input
// throws CodecError.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "encodable_value.h"

namespace quillo::bridge {

class CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

Bytes encodeValue(const EncodableValue& value);
// The whole buffer must be exactly one value.
EncodableValue decodeValue(ByteView bytes);

struct MethodCall {
    std::string method;
    EncodableValue arguments;
};

struct MethodResult {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    EncodableValue value;   // Success
    std::string errorCode;  // Error
    std::optional<std::string> errorMessage;
    EncodableValue errorDetails;

    static MethodResult success(EncodableValue v = {});
    static MethodResult error(std::string code, std::optional<std::string> message = std::nullopt,
                              EncodableValue details = {});
    static MethodResult notImplemented() { return {}; }
    bool operator==(const MethodResult&) const = default;
};

// A call is the method name (a string value) followed by the argument value.
Bytes encodeMethodCall(const MethodCall& call);
MethodCall decodeMethodCall(ByteView bytes);

// Replies: 0 + value; 1 + code + message (string or null) + details; an empty
// reply means the method is not implemented.
Bytes encodeSuccessEnvelope(const EncodableValue& value);
Bytes encodeErrorEnvelope(const std::string& code, const std::optional<std::string>& message,
                          const EncodableValue& details);
Bytes encodeMethodResult(const MethodResult& result);
MethodResult decodeEnvelope(ByteView bytes);

}  // namespace quillo::bridge
