// Random and damaged input must decode or fail with CodecError: never crash,
// hang or read past the buffer. The same file also builds with the address
// and undefined-behaviour sanitizers (see extra.cmake), which turn any read
// past the end into a failure.

#include <gtest/gtest.h>

#include <random>

#include "standard_codec.h"

using namespace quillo::bridge;

namespace {

template <typename Decode>
void expectDecodesOrRejects(const Bytes& bytes, Decode decode) {
    try {
        decode(ByteView(bytes.data(), bytes.size()));
    } catch (const CodecError&) {
    }
}

void decodeAllWays(const Bytes& bytes) {
    expectDecodesOrRejects(bytes, [](ByteView b) { decodeValue(b); });
    expectDecodesOrRejects(bytes, [](ByteView b) { decodeMethodCall(b); });
    expectDecodesOrRejects(bytes, [](ByteView b) { decodeEnvelope(b); });
}

std::vector<Bytes> seeds() {
    EncodableMap map;
    map.emplace_back("enabled", true);
    map.emplace_back(7, std::vector<double>{1.0, 2.0});
    return {
        encodeMethodCall({"setSecure", EncodableValue(map)}),
        encodeMethodCall(
            {"list", EncodableList{1, int64_t{2}, 3.5, "four", std::vector<uint8_t>{5, 6},
                                   std::vector<int32_t>{7}, std::vector<float>{8}}}),
        encodeErrorEnvelope("code", std::string("message"), EncodableList{EncodableValue()}),
        encodeSuccessEnvelope(std::vector<int64_t>{1, 2, 3}),
    };
}

}  // namespace

TEST(StandardCodecFuzz, RandomBytesNeverCrash) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> length(0, 96);
    // Type bytes are small: bias towards them so the decoder goes deep.
    std::uniform_int_distribution<int> smallByte(0, 15);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::bernoulli_distribution pickSmall(0.6);
    for (int i = 0; i < 50000; ++i) {
        Bytes bytes(static_cast<size_t>(length(random)));
        for (auto& b : bytes)
            b = static_cast<uint8_t>(pickSmall(random) ? smallByte(random) : anyByte(random));
        decodeAllWays(bytes);
    }
}

TEST(StandardCodecFuzz, DamagedMessagesNeverCrash) {
    std::mt19937 random(7);
    for (const Bytes& seed : seeds()) {
        std::uniform_int_distribution<size_t> position(0, seed.size() - 1);
        std::uniform_int_distribution<int> bit(0, 7);
        for (int i = 0; i < 5000; ++i) {
            Bytes damaged = seed;
            const int flips = 1 + i % 4;
            for (int f = 0; f < flips; ++f) damaged[position(random)] ^= uint8_t(1u << bit(random));
            decodeAllWays(damaged);
            damaged.resize(position(random));
            decodeAllWays(damaged);
        }
    }
}
