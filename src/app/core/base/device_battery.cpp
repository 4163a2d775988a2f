/*
 * Answers battery requests with no reading, without suspending, and builds the time-zone body from
 * an offset and an abbreviation.
 */
#include "core/base/device_battery.h"

QCoro::Task<std::optional<DeviceBatterySnapshot>> DeviceBatteryService::readForPing() {
    co_return std::nullopt;
}

const Provider<DeviceBatteryService> deviceBatteryServiceProvider{
    [](ProviderContainer&) { return std::make_unique<DeviceBatteryService>(); }};

// An offset of 19800 seconds becomes 330 minutes.
QJsonObject timezoneSyncBody(const QDateTime& now, const QString& zoneName) {
    // Seconds to whole minutes, truncated toward zero.
    QJsonObject body{{"offsetMinutes", now.offsetFromUtc() / 60}};
    if (!zoneName.isEmpty()) body.insert("abbrev", zoneName);
    return body;
}

// The time is read once, so offset and abbreviation describe the same moment.
QJsonObject currentTimezoneSyncBody() {
    const QDateTime now = QDateTime::currentDateTime();
    return timezoneSyncBody(now, now.timeZoneAbbreviation());
}
