#pragma once
// The device's position, as the weather and the persona's place sync ask
// for it: the permission state and one position request with an accuracy
// and a time limit. A desktop without a permission prompt answers the check
// itself; a source that refuses access counts as permanently denied.

#include <QDateTime>
#include <QObject>

#include <QCoro/QCoroTask>

#include <limits>
#include <memory>
#include <stdexcept>

enum class LocationPermission { granted, denied, permanentlyDenied };
enum class LocationAccuracy { low, medium, high };

struct GeoFix {
    double latitude = 0;
    double longitude = 0;
    double accuracyM = 0;  // 0 when the source does not say
    QDateTime timestamp;
    // NaN when the source does not say; 0 and below are real altitudes.
    double altitudeM = std::numeric_limits<double>::quiet_NaN();
    double speedMps = 0;    // 0 when the source does not say
    double headingDeg = 0;  // 0 when the source does not say
};

class LocationError : public std::runtime_error {
public:
    enum class Kind { unavailable, timeout, denied };
    LocationError(Kind kind, const QString& detail)
        : std::runtime_error(detail.toStdString()), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Positions as the source reports them, for as long as the watch lives.
class PositionWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void positionChanged(const GeoFix& fix);
};

class LocationProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<LocationPermission> checkPermission() = 0;
    // Asks once; the answer is the state after asking.
    virtual QCoro::Task<LocationPermission> requestPermission() = 0;
    // One fix within `timeLimitMs`; throws LocationError: `timeout` when none
    // came in time, `denied` when the source refused access, `unavailable`
    // when there is no source or it failed.
    virtual QCoro::Task<GeoFix> currentPosition(LocationAccuracy accuracy, int timeLimitMs) = 0;
    // Every new position at least `distanceFilterM` from the last one
    // reported. A source without updates gives a watch that stays silent.
    virtual std::unique_ptr<PositionWatch> watchPosition(LocationAccuracy accuracy,
                                                         double distanceFilterM) {
        Q_UNUSED(accuracy);
        Q_UNUSED(distanceFilterM);
        return std::make_unique<PositionWatch>();
    }
};

// The position source of this system (QtPositioning's default source, or
// the source the QUILLO_POSITION_SOURCE setting names).
std::unique_ptr<LocationProvider> createPlatformLocationProvider();
