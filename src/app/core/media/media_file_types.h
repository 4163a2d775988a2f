#pragma once
// Classifying a file path or a media record by extension or MIME type.

#include <QString>

#include <optional>

struct MediaInfo;

// ".mp4", ".mov", ".webm" or ".mkv", in any case.
bool isVideoPath(const QString& path);
// ".jpg", ".jpeg", ".png", ".gif", ".webp" or ".bmp", in any case; never a video path.
bool isImagePath(const QString& path);
// A name ending in ".pdf" or the MIME type "application/pdf", in any case.
bool isPdfMedia(const MediaInfo& media);

// A document's size under its name: whole kilobytes below one megabyte
// ("1024 KB"), megabytes with one decimal from there on ("1.0 MB"); "" when
// the size is unknown.
QString fileSizeLabel(std::optional<qint64> bytes);
