/*
 * Turns raw EXIF bytes and ffprobe JSON into plain optional values, and those values into short
 * display texts. Reading and formatting are separate steps: readExifFacts and parseFfprobeFacts
 * copy out what they can decode and leave a field empty when its type or size does not fit, while
 * the format functions decide which values are worth showing. The facts hold copies, so they
 * outlive the libexif data they came from. No state is shared between calls.
 */
#include "core/media/media_facts.h"

#include "core/shell/formatting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <libexif/exif-data.h>

#include <cmath>
#include <memory>

namespace {

constexpr ExifTag kExifTagDateTimeOriginal = ExifTag(36867);
constexpr ExifTag kExifTagDateTimeDigitized = ExifTag(36868);
constexpr ExifTag kExifTagDateTime = ExifTag(306);
constexpr ExifTag kExifTagFNumber = ExifTag(33437);
constexpr ExifTag kExifTagExposureTime = ExifTag(33434);
constexpr ExifTag kExifTagIsoSpeed = ExifTag(34855);
constexpr ExifTag kExifTagFocalLength = ExifTag(37386);

struct ExifDataUnref {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

// Walks the directories in libexif's index order and stops at the first that holds the tag, so an
// earlier directory wins over a later duplicate. The entry still belongs to `data` and must not be
// used after it is freed.
ExifEntry* exifFirstEntry(ExifData* data, ExifTag tag) {
    for (int ifd = 0; ifd < EXIF_IFD_COUNT; ++ifd) {
        ExifContent* content = data->ifd[ifd];
        if (!content) continue;
        if (ExifEntry* entry = exif_content_get_entry(content, tag)) return entry;
    }
    return nullptr;
}

// ASCII values as stored, up to the first NUL; the entry's own size bounds it.
std::optional<QString> exifAsciiOf(ExifEntry* entry) {
    if (!entry || entry->format != EXIF_FORMAT_ASCII || !entry->data || entry->size == 0)
        return std::nullopt;
    const char* bytes = reinterpret_cast<const char*>(entry->data);
    qsizetype length = 0;
    while (length < qsizetype(entry->size) && bytes[length] != '\0') ++length;
    // Latin-1 maps each byte to one character, so decoding cannot fail on bytes outside ASCII.
    return QString::fromLatin1(bytes, length);
}

// Reads the first component only. The entry must hold at least one whole value of its format
// before libexif reads from its data, which keeps a truncated entry from being read past its end.
// Formats other than the 16-bit and 32-bit integers give none.
std::optional<qint64> exifIntegerOf(ExifEntry* entry, ExifByteOrder order) {
    if (!entry || !entry->data || entry->components < 1) return std::nullopt;
    const unsigned size = exif_format_get_size(entry->format);
    if (size == 0 || entry->size < size) return std::nullopt;
    switch (entry->format) {
        case EXIF_FORMAT_SHORT:
            return qint64(exif_get_short(entry->data, order));
        case EXIF_FORMAT_SSHORT:
            return qint64(exif_get_sshort(entry->data, order));
        case EXIF_FORMAT_LONG:
            return qint64(exif_get_long(entry->data, order));
        case EXIF_FORMAT_SLONG:
            return qint64(exif_get_slong(entry->data, order));
        default:
            return std::nullopt;
    }
}

std::optional<ExifFraction> exifFractionOf(ExifEntry* entry, ExifByteOrder order) {
    if (!entry || !entry->data || entry->components < 1) return std::nullopt;
    // A rational is two 32-bit numbers, so fewer than 8 bytes cannot hold one.
    if (entry->format == EXIF_FORMAT_RATIONAL && entry->size >= 8) {
        const ExifRational r = exif_get_rational(entry->data, order);
        return ExifFraction{r.numerator, r.denominator};
    }
    if (entry->format == EXIF_FORMAT_SRATIONAL && entry->size >= 8) {
        const ExifSRational s = exif_get_srational(entry->data, order);
        // The fraction type is unsigned, so a negative part would wrap to a huge number. 0/0
        // stands in for it, and exifPositiveValue later treats that as missing.
        if (s.numerator < 0 || s.denominator < 0) return ExifFraction{0, 0};
        return ExifFraction{quint32(s.numerator), quint32(s.denominator)};
    }
    return std::nullopt;
}

// Keeps a missing tag apart from a blank one: a tag of spaces becomes an empty string, not none.
// formatExifCamera drops the blank later.
std::optional<QString> exifTrimmed(std::optional<QString> text) {
    if (!text) return std::nullopt;
    return text->trimmed();
}

// Numerator above 0 and a denominator to divide by; else none.
std::optional<double> exifPositiveValue(const std::optional<ExifFraction>& r) {
    if (!r || r->numerator == 0 || r->denominator == 0) return std::nullopt;
    return double(r->numerator) / double(r->denominator);
}

// Accepts both JSON spellings of a number, since ffprobe writes bit rates as strings and pixel
// sizes as numbers. Text that is not a whole number gives none.
std::optional<qint64> ffprobeInteger(const QJsonValue& value) {
    if (value.isString()) {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (ok) return n;
        return std::nullopt;
    }
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The bound stays below 2^53, where a double still holds whole numbers exactly, and it
        // keeps the cast within qint64. A fraction is cut off toward zero.
        if (std::isfinite(d) && std::abs(d) < 9.0e15) return qint64(d);
    }
    return std::nullopt;
}

}  // namespace

std::optional<ExifFacts> readExifFacts(const QByteArray& bytes) {
    if (bytes.isEmpty()) return std::nullopt;
    std::unique_ptr<ExifData, ExifDataUnref> data(exif_data_new());
    if (!data) return std::nullopt;
    // Maker notes are vendor formats the menu never reads.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // Options have to be in place before the load, because parsing is what consults them.
    exif_data_set_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                        unsigned(bytes.size()));
    // The load returns no result, so finding at least one entry in some directory is the sign that
    // the bytes held EXIF data.
    bool any = false;
    for (int ifd = 0; ifd < EXIF_IFD_COUNT; ++ifd)
        if (data->ifd[ifd] && data->ifd[ifd]->count > 0) any = true;
    if (!any) return std::nullopt;

    // Numbers are stored in the byte order the data declares, so each numeric read below needs it.
    const ExifByteOrder order = exif_data_get_byte_order(data.get());
    ExifFacts facts;
    ExifContent* ifd0 = data->ifd[EXIF_IFD_0];
    if (ifd0) {
        facts.make = exifTrimmed(exifAsciiOf(exif_content_get_entry(ifd0, EXIF_TAG_MAKE)));
        facts.model = exifTrimmed(exifAsciiOf(exif_content_get_entry(ifd0, EXIF_TAG_MODEL)));
        facts.imageWidth = exifIntegerOf(exif_content_get_entry(ifd0, EXIF_TAG_IMAGE_WIDTH), order);
        facts.imageLength =
            exifIntegerOf(exif_content_get_entry(ifd0, EXIF_TAG_IMAGE_LENGTH), order);
    }
    ExifData* d = data.get();
    facts.dateTimeOriginal = exifAsciiOf(exifFirstEntry(d, kExifTagDateTimeOriginal));
    facts.dateTimeDigitized = exifAsciiOf(exifFirstEntry(d, kExifTagDateTimeDigitized));
    facts.dateTime = exifAsciiOf(exifFirstEntry(d, kExifTagDateTime));
    facts.fNumber = exifFractionOf(exifFirstEntry(d, kExifTagFNumber), order);
    facts.exposureTime = exifFractionOf(exifFirstEntry(d, kExifTagExposureTime), order);
    facts.isoSpeed = exifIntegerOf(exifFirstEntry(d, kExifTagIsoSpeed), order);
    facts.focalLength = exifFractionOf(exifFirstEntry(d, kExifTagFocalLength), order);
    return facts;
}

std::optional<QString> formatExifCamera(const ExifFacts& exif) {
    // A blank tag says nothing.
    const auto present = [](const std::optional<QString>& t) {
        return t && !t->trimmed().isEmpty() ? std::optional<QString>(t->trimmed()) : std::nullopt;
    };
    const auto make = present(exif.make);
    const auto model = present(exif.model);
    if (!make) return model;
    if (!model) return make;
    // Avoids naming the make twice: make "ACME" with model "Acme X1" gives "Acme X1", while model
    // "X1" gives "ACME X1".
    if (model->toLower().startsWith(make->toLower())) return model;
    return *make + QLatin1Char(' ') + *model;
}

std::optional<QString> formatExifExposure(const ExifFacts& exif) {
    QStringList parts;
    if (const auto f = exifPositiveValue(exif.fNumber))
        parts << QStringLiteral("f/") + QString::number(*f, 'f', *f < 10 ? 1 : 0);
    // Exposures of a second or more show as decimals, shorter ones as a rounded reciprocal: 25/10
    // gives "2.5s", and 10/1250 is 0.008, whose reciprocal gives "1/125s". The value is above 0
    // here, so the division is defined.
    if (const auto t = exifPositiveValue(exif.exposureTime)) {
        if (*t >= 1)
            parts << QString::number(*t, 'f', 1) + QLatin1Char('s');
        else
            parts << QStringLiteral("1/%1s").arg(qint64(std::llround(1.0 / *t)));
    }
    if (exif.isoSpeed && *exif.isoSpeed > 0) parts << QStringLiteral("ISO %1").arg(*exif.isoSpeed);
    if (const auto mm = exifPositiveValue(exif.focalLength))
        parts << QStringLiteral("%1mm").arg(qint64(std::llround(*mm)));
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QStringLiteral(" \u00B7 "));
}

std::optional<QString> formatExifDate(const ExifFacts& exif, const QString& localeName,
                                      const QTimeZone& zone) {
    std::optional<QString> raw;
    for (const auto* tag : {&exif.dateTimeOriginal, &exif.dateTimeDigitized, &exif.dateTime})
        if (*tag) {
            raw = *tag;
            break;
        }
    if (!raw || raw->isEmpty()) return std::nullopt;
    // "2024:06:01 14:30:05" → "2024-06-01T14:30:05", read as local time.
    QString text = raw->trimmed();
    // Only the first two colons belong to the date; those of the time must stay for the ISO
    // parser.
    for (int i = 0; i < 2; ++i) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        if (colon >= 0) text[colon] = QLatin1Char('-');
    }
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space >= 0) text[space] = QLatin1Char('T');
    const QDateTime local = QDateTime::fromString(text, Qt::ISODate);
    // Text that carries its own offset or UTC mark parses with another time spec and is returned
    // as stored, like text that does not parse.
    if (!local.isValid() || local.timeSpec() != Qt::LocalTime) return raw;
    // Keeps the wall-clock date and time and places them in `zone` without converting, so 14:30 in
    // the tag is still 14:30 in the label.
    const QDateTime at(local.date(), local.time(), zone);
    return formatSkeleton(at, QStringLiteral("yMMMd"), localeName, zone) + QLatin1Char(' ') +
           formatSkeleton(at, QStringLiteral("jm"), localeName, zone);
}

bool exifHasUsefulData(const ExifFacts& exif) {
    // Asks the formatters instead of the raw fields, so a blank make or an exposure fraction of
    // 0/0 does not count as useful.
    const auto camera = formatExifCamera(exif);
    if (camera && !camera->isEmpty()) return true;
    if (exif.dateTimeOriginal || exif.dateTimeDigitized || exif.dateTime) return true;
    return formatExifExposure(exif).has_value();
}

std::optional<FfprobeFacts> parseFfprobeFacts(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject root = doc.object();
    FfprobeFacts facts;
    // A missing or mistyped "format" becomes an empty object, so its fields just stay unset; the
    // same holds for "streams" below. A bare {} therefore gives facts with no values, not none.
    const QJsonObject format = root.value(QLatin1String("format")).toObject();
    const QJsonValue duration = format.value(QLatin1String("duration"));
    if (duration.isString()) {
        bool ok = false;
        const double seconds = duration.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(seconds)) facts.durationSeconds = seconds;
    }
    facts.formatBitRate = ffprobeInteger(format.value(QLatin1String("bit_rate")));
    // Audio and other streams are skipped, and the loop ends at the first video stream, even if
    // that stream lacks a size or bit rate.
    for (const QJsonValue& stream : root.value(QLatin1String("streams")).toArray()) {
        const QJsonObject s = stream.toObject();
        if (s.value(QLatin1String("codec_type")).toString() != QLatin1String("video")) continue;
        facts.width = ffprobeInteger(s.value(QLatin1String("width")));
        facts.height = ffprobeInteger(s.value(QLatin1String("height")));
        facts.streamBitRate = ffprobeInteger(s.value(QLatin1String("bit_rate")));
        break;
    }
    return facts;
}

std::optional<QString> formatMediaBitrate(std::optional<qint64> bitsPerSecond) {
    if (!bitsPerSecond || *bitsPerSecond <= 0) return std::nullopt;
    const qint64 b = *bitsPerSecond;
    // Units are decimal: 8,500,000 gives "8.5 Mbps". Switching at 950,000 keeps the smaller unit
    // at three digits, as 949,999 rounds to "950 kbps".
    if (b >= 950'000) return QString::number(double(b) / 1e6, 'f', 1) + QStringLiteral(" Mbps");
    return QStringLiteral("%1 kbps").arg(qint64(std::llround(double(b) / 1000.0)));
}
