// libFuzzer target: any bytes into the message parser. It must either give a
// message or raise RecordParseError; anything else (a crash, a sanitizer
// report, another exception) is a finding.
//
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUILLO_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_message
//   mkdir -p /tmp/corpus && build-fuzz/fuzz/fuzz_message -max_total_time=60 /tmp/corpus fuzz/corpus
// (the first folder receives new inputs; fuzz/corpus holds the seeds)

#include "models/json/json_text.h"
#include "models/message.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const Message m = Message::fromJsonText(bytes);
        (void)m.reactionSummary(QStringLiteral("u1"));
        if (m.location) (void)toJsonText(m.location->toJsonNode());
        if (m.media) (void)toJsonText(m.media->toJsonNode());
    } catch (const RecordParseError&) {
    }
    try {
        // The reader and writer must agree with each other on any JSON.
        const JsonNode node = parseJsonText(bytes);
        const QByteArray text = toJsonText(node);
        if (!(parseJsonText(text) == node)) __builtin_trap();
    } catch (const JsonTextError&) {
    }
    return 0;
}
