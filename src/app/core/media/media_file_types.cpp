/*
 * Sorts files into video, image and PDF by comparing name endings or the MIME type, without
 * opening them, and words a byte count as a size label.
 */
#include "core/media/media_file_types.h"

#include "models/message_parts.h"

#include <QStringList>

#include <cmath>

namespace {

bool endsWithAny(const QString& path, const QStringList& suffixes) {
    for (const QString& suffix : suffixes)
        if (path.endsWith(suffix, Qt::CaseInsensitive)) return true;
    return false;
}

}  // namespace

bool isVideoPath(const QString& path) {
    static const QStringList suffixes = {QStringLiteral(".mp4"), QStringLiteral(".mov"),
                                         QStringLiteral(".webm"), QStringLiteral(".mkv")};
    return endsWithAny(path, suffixes);
}

bool isImagePath(const QString& path) {
    static const QStringList suffixes = {QStringLiteral(".jpg"),  QStringLiteral(".jpeg"),
                                         QStringLiteral(".png"),  QStringLiteral(".gif"),
                                         QStringLiteral(".webp"), QStringLiteral(".bmp")};
    // The video test comes first, so a suffix added to both lists would still count as video only.
    return !isVideoPath(path) && endsWithAny(path, suffixes);
}

bool isPdfMedia(const MediaInfo& media) {
    // A missing name or MIME type becomes an empty string, which matches neither test; one match
    // is enough.
    return media.name.value_or(QString()).endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ||
           media.mimeType.value_or(QString()).compare(QLatin1String("application/pdf"),
                                                      Qt::CaseInsensitive) == 0;
}

QString fileSizeLabel(std::optional<qint64> bytes) {
    if (!bytes || *bytes < 0) return {};
    constexpr qint64 kMiB = 1024 * 1024;
    // The unit is chosen before rounding: 1,536 bytes give "2 KB" and 1,048,575 give "1024 KB",
    // while 1,048,576 give "1.0 MB".
    if (*bytes < kMiB)
        return QString::number(std::llround(double(*bytes) / 1024.0)) + QStringLiteral(" KB");
    return QString::number(double(*bytes) / double(kMiB), 'f', 1) + QStringLiteral(" MB");
}
