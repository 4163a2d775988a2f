#pragma once
// The device's photo library. A desktop has none: recent items are always
// empty and access always denied, so the composer's image button opens a file
// dialog instead. The duration text of video thumbnails lives here too.

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

struct DeviceGalleryAsset {
    enum class Kind { other, image, video, audio };
    QString id;
    Kind kind = Kind::other;
};

struct DeviceGalleryRecent {
    QList<DeviceGalleryAsset> assets;
    int libraryCount = 0;
};

enum class DeviceGalleryPermission { denied, limited, restricted, authorized };

class DeviceGallery {
public:
    static QCoro::Task<DeviceGalleryRecent> loadRecent(bool forceRefresh = false);
    static QCoro::Task<DeviceGalleryPermission> permissionState();
    // Whether a new result differs from the previous list and count.
    static bool recentAssetsChanged(const QList<DeviceGalleryAsset>& previous,
                                    std::optional<int> previousCount);
    static bool isVideo(const DeviceGalleryAsset& asset) {
        return asset.kind == DeviceGalleryAsset::Kind::video;
    }
    // No file on a desktop.
    static QCoro::Task<std::optional<QString>> filePath(DeviceGalleryAsset asset);
    // "1:15", "62:05": whole minutes, unpadded and not wrapped at an hour.
    static QString formatDuration(qint64 seconds);
};
