#pragma once
// How videos are prepared before an upload: the quality (largest long edge a
// video may keep) and the encoder, with the defaults the upload preparation
// uses when a caller passes none. The chat preferences set the defaults at
// start-up and when the user picks another quality.

#include <QString>

#include <optional>

enum class UploadVideoQuality { sd, hd, twoK };
enum class UploadVideoEncoder { automatic, ffmpeg, native };

// 720, 1080 or 1440 pixels.
int uploadVideoMaxLongEdge(UploadVideoQuality quality);

// The stored forms: "sd", "hd", "two_k"; "native", "ffmpeg" and "auto".
QString uploadVideoQualityName(UploadVideoQuality quality);
QString uploadVideoEncoderName(UploadVideoEncoder encoder);
// Exact, case-sensitive matches only.
std::optional<UploadVideoQuality> uploadVideoQualityFromName(const QString& name);
std::optional<UploadVideoEncoder> uploadVideoEncoderFromName(const QString& name);

// Read by every upload preparation (and the capture preview's first choice).
UploadVideoQuality defaultUploadVideoQuality();
void setDefaultUploadVideoQuality(UploadVideoQuality quality);
UploadVideoEncoder defaultUploadVideoEncoder();
void setDefaultUploadVideoEncoder(UploadVideoEncoder encoder);
