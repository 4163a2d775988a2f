// libFuzzer target: any bytes as ffprobe's JSON description of a video, into
// the reader of the media menu and the texts made from it. It must give facts
// or nothing; a crash or undefined behaviour is a finding.
//
//   scripts/fuzz ffprobe 60

#include "core/media/media_facts.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto facts = parseFfprobeFacts(bytes);
    if (facts) {
        (void)formatMediaBitrate(facts->formatBitRate);
        (void)formatMediaBitrate(facts->streamBitRate);
    }
    return 0;
}
