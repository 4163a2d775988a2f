#pragma once
// What a picture's EXIF data and ffprobe's description of a video say about
// the media, and the texts of the media menu made from them. Pure functions
// over bytes: the readers never touch the disk and never throw, whatever the
// bytes hold.

#include <QByteArray>
#include <QString>
#include <QTimeZone>

#include <optional>

// An unsigned EXIF rational as stored.
struct ExifFraction {
    quint32 numerator = 0;
    quint32 denominator = 0;
    bool operator==(const ExifFraction&) const = default;
};

// The tags the media menu reads. Dates and exposure tags come from the first
// directory that holds them; make, model and the pixel size from the first
// image directory only.
struct ExifFacts {
    std::optional<QString> make;
    std::optional<QString> model;
    std::optional<qint64> imageWidth;
    std::optional<qint64> imageLength;
    std::optional<QString> dateTimeOriginal;
    std::optional<QString> dateTimeDigitized;
    std::optional<QString> dateTime;
    std::optional<ExifFraction> fNumber;
    std::optional<ExifFraction> exposureTime;
    std::optional<qint64> isoSpeed;
    std::optional<ExifFraction> focalLength;
    bool operator==(const ExifFacts&) const = default;
};

// The EXIF data of a JPEG file (or of a bare "Exif\0\0" block); none when the
// bytes hold none.
std::optional<ExifFacts> readExifFacts(const QByteArray& bytes);

// "Canon EOS R6", the model alone when it begins with the make (letter case
// ignored), else make and model; none when both are missing.
std::optional<QString> formatExifCamera(const ExifFacts& exif);
// "f/1.8 · 1/125s · ISO 200 · 35mm"; none when no part is known. A rational
// with a zero denominator counts as missing.
std::optional<QString> formatExifExposure(const ExifFacts& exif);
// The first of the three dates, in the locale's date and hour-and-minute
// form; a date that does not parse is given as stored; none when absent.
std::optional<QString> formatExifDate(const ExifFacts& exif, const QString& localeName,
                                      const QTimeZone& zone = QTimeZone::systemTimeZone());
// Whether the data says anything beyond the pixel size.
bool exifHasUsefulData(const ExifFacts& exif);

// What ffprobe's JSON (format and streams) says of a video.
struct FfprobeFacts {
    std::optional<double> durationSeconds;  // the format's "duration"
    std::optional<qint64> formatBitRate;    // the format's "bit_rate"
    // Of the first video stream.
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<qint64> streamBitRate;
    bool operator==(const FfprobeFacts&) const = default;
};

// None when the bytes are not a JSON object.
std::optional<FfprobeFacts> parseFfprobeFacts(const QByteArray& json);

// "8.5 Mbps", "950 kbps"; none unless above 0.
std::optional<QString> formatMediaBitrate(std::optional<qint64> bitsPerSecond);
