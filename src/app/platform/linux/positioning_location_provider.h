#pragma once
// The position through QtPositioning: its default source, unless a source is
// configured as "<plugin>" or "<plugin>?<parameter>=<value>&..." (the nmea
// plugin replaying a recorded log: "nmea?nmea.source=file:///path/log.nmea").

#include "platform/location_provider.h"

#include <QVariantMap>

#include <memory>

class QGeoPositionInfoSource;

struct PositionSourceSetting {
    QString plugin;  // empty: the default source
    QVariantMap parameters;
    static PositionSourceSetting parse(const QString& text);
};

class PositioningLocationProvider final : public LocationProvider {
    Q_OBJECT
public:
    explicit PositioningLocationProvider(PositionSourceSetting setting, QObject* parent = nullptr);
    ~PositioningLocationProvider() override;

    QCoro::Task<LocationPermission> checkPermission() override;
    QCoro::Task<LocationPermission> requestPermission() override;
    QCoro::Task<GeoFix> currentPosition(LocationAccuracy accuracy, int timeLimitMs) override;
    std::unique_ptr<PositionWatch> watchPosition(LocationAccuracy accuracy,
                                                 double distanceFilterM) override;

private:
    QGeoPositionInfoSource* source();

    PositionSourceSetting m_setting;
    QGeoPositionInfoSource* m_source = nullptr;
    bool m_accessRefused = false;
    int m_watches = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
