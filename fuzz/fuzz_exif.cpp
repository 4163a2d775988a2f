// libFuzzer target: any bytes into the picture reader of the media menu (the
// EXIF data of a JPEG, or a bare EXIF block) and the texts made from what it
// found. It must give facts or nothing; a crash, a hang or undefined
// behaviour is a finding.
//
//   scripts/fuzz exif 60

#include "core/media/media_facts.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto facts = readExifFacts(bytes);
    if (facts) {
        (void)formatExifCamera(*facts);
        (void)formatExifExposure(*facts);
        (void)formatExifDate(*facts, QStringLiteral("hu"), QTimeZone::utc());
        (void)exifHasUsefulData(*facts);
    }
    return 0;
}
