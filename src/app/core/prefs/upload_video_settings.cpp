/*
 * Holds the process-wide default quality and encoder for video uploads, and converts both enums to
 * their pixel limit and stored names. The lookups by name compare against the enum-to-name
 * functions, so each spelling is written in one place only. The setters change memory alone;
 * saving the choice is up to the caller.
 */
#include "core/prefs/upload_video_settings.h"

namespace {
// Plain variables without a lock: use from several threads would need synchronisation outside.
UploadVideoQuality currentDefaultQuality = UploadVideoQuality::hd;
UploadVideoEncoder currentDefaultEncoder = UploadVideoEncoder::automatic;
}  // namespace

int uploadVideoMaxLongEdge(UploadVideoQuality quality) {
    switch (quality) {
        case UploadVideoQuality::sd:
            return 720;
        case UploadVideoQuality::twoK:
            return 1440;
        // hd shares the final return, so a value outside the enum also gets 1080.
        case UploadVideoQuality::hd:
            break;
    }
    return 1080;
}

QString uploadVideoQualityName(UploadVideoQuality quality) {
    switch (quality) {
        case UploadVideoQuality::sd:
            return QStringLiteral("sd");
        case UploadVideoQuality::twoK:
            return QStringLiteral("two_k");
        case UploadVideoQuality::hd:
            break;
    }
    return QStringLiteral("hd");
}

QString uploadVideoEncoderName(UploadVideoEncoder encoder) {
    switch (encoder) {
        case UploadVideoEncoder::native:
            return QStringLiteral("native");
        case UploadVideoEncoder::ffmpeg:
            return QStringLiteral("ffmpeg");
        case UploadVideoEncoder::automatic:
            break;
    }
    return QStringLiteral("auto");
}

// A new quality must be added to this list as well, or its stored name would read back as none.
// "HD" finds nothing, because the stored form is "hd".
std::optional<UploadVideoQuality> uploadVideoQualityFromName(const QString& name) {
    for (auto q : {UploadVideoQuality::sd, UploadVideoQuality::hd, UploadVideoQuality::twoK})
        if (uploadVideoQualityName(q) == name) return q;
    return std::nullopt;
}

std::optional<UploadVideoEncoder> uploadVideoEncoderFromName(const QString& name) {
    for (auto e :
         {UploadVideoEncoder::automatic, UploadVideoEncoder::ffmpeg, UploadVideoEncoder::native})
        if (uploadVideoEncoderName(e) == name) return e;
    return std::nullopt;
}

UploadVideoQuality defaultUploadVideoQuality() {
    return currentDefaultQuality;
}
void setDefaultUploadVideoQuality(UploadVideoQuality quality) {
    currentDefaultQuality = quality;
}
UploadVideoEncoder defaultUploadVideoEncoder() {
    return currentDefaultEncoder;
}
void setDefaultUploadVideoEncoder(UploadVideoEncoder encoder) {
    currentDefaultEncoder = encoder;
}
