#pragma once
// Classifying a file path or a media record by extension or MIME type.

#include <QString>

struct MediaInfo;

// ".mp4", ".mov", ".webm" or ".mkv", in any case.
bool isVideoPath(const QString& path);
// ".jpg", ".jpeg", ".png", ".gif", ".webp" or ".bmp", in any case; never a video path.
bool isImagePath(const QString& path);
// A name ending in ".pdf" or the MIME type "application/pdf", in any case.
bool isPdfMedia(const MediaInfo& media);
