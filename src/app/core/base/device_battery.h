#pragma once
// The battery reading attached to presence pings, and the time-zone body the
// session posts after every sign-in and return online.

#include "core/base/providers.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTimeZone>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

struct DeviceBatterySnapshot {
    int level = 0;
    bool charging = false;
    bool mobile = false;
    QJsonObject toPingPayload() const {
        return {{"level", level}, {"charging", charging}, {"mobile", mobile}};
    }
};

// This platform has no battery readings: every ping goes without a payload.
class DeviceBatteryService {
public:
    QCoro::Task<std::optional<DeviceBatterySnapshot>> readForPing();
    void setOnChanged(std::function<void()> callback) { m_onChanged = std::move(callback); }
    void dispose() { m_onChanged = nullptr; }

private:
    std::function<void()> m_onChanged;
};

extern const Provider<DeviceBatteryService> deviceBatteryServiceProvider;

// {"offsetMinutes": <int>, "abbrev": <zone name, left out when empty>}.
QJsonObject timezoneSyncBody(const QDateTime& now, const QString& zoneName);
// The same for this device now.
QJsonObject currentTimezoneSyncBody();
