/*
 * Answers each photo library question with a fixed "nothing here" result, from coroutines that
 * finish without suspending, and turns a video's length into text.
 */
#include "services/media/device_gallery.h"

QCoro::Task<DeviceGalleryRecent> DeviceGallery::loadRecent(bool /*forceRefresh*/) {
    co_return DeviceGalleryRecent{};
}

QCoro::Task<DeviceGalleryPermission> DeviceGallery::permissionState() {
    co_return DeviceGalleryPermission::denied;
}

bool DeviceGallery::recentAssetsChanged(const QList<DeviceGalleryAsset>& previous,
                                        std::optional<int> previousCount) {
    // The new result is always empty with a count of 0.
    return !previous.isEmpty() || (previousCount && *previousCount != 0);
}

QCoro::Task<std::optional<QString>> DeviceGallery::filePath(DeviceGalleryAsset /*asset*/) {
    co_return std::nullopt;
}

// Negative input counts as 0. 75 gives 75 / 60 = 1 and 75 % 60 = 15, so "1:15"; 5 gives "0:05".
QString DeviceGallery::formatDuration(qint64 seconds) {
    const qint64 s = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}
