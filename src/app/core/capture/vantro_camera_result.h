#pragma once
// What the capture preview hands back: the file to send and how.

#include "core/prefs/upload_video_settings.h"

#include <QMetaType>
#include <QString>

#include <optional>

struct VantroCameraResult {
    QString path;
    bool isVideo = false;
    QString name;
    // The kept span of a video.
    std::optional<int> durationMs = std::nullopt;
    std::optional<QString> caption = std::nullopt;
    std::optional<UploadVideoQuality> uploadQuality = std::nullopt;
};
Q_DECLARE_METATYPE(VantroCameraResult)
