// libFuzzer target: any bytes into the method-channel codec the runner and
// the client share. Decoding must give a value or throw CodecError; a value
// that decoded once must encode to bytes that decode and encode to the same
// bytes again (the encoder's form is stable).
//
//   scripts/fuzz channel_codec 60

#include "standard_codec.h"

#include <cstddef>
#include <cstdint>

using namespace quillo::bridge;

namespace {

template <typename Decode, typename Encode>
void roundTrip(ByteView bytes, Decode decode, Encode encode) {
    Bytes first;
    try {
        first = encode(decode(bytes));
    } catch (const CodecError&) {
        return;
    }
    try {
        const Bytes second = encode(decode(ByteView(first.data(), first.size())));
        if (second != first) __builtin_trap();
    } catch (const CodecError&) {
        __builtin_trap();  // our own encoding must always decode
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteView bytes(data, size);
    roundTrip(
        bytes, [](ByteView b) { return decodeValue(b); },
        [](const EncodableValue& v) { return encodeValue(v); });
    roundTrip(
        bytes, [](ByteView b) { return decodeMethodCall(b); },
        [](const MethodCall& c) { return encodeMethodCall(c); });
    roundTrip(
        bytes, [](ByteView b) { return decodeEnvelope(b); },
        [](const MethodResult& r) { return encodeMethodResult(r); });
    return 0;
}
