#pragma once
// A position source for tests: answers with the fix it is given, or fails
// the way it is told; counts what it was asked.

#include "core/weather/home_weather.h"
#include "platform/location_provider.h"

#include <QList>
#include <QPointer>

class FakeLocationProvider final : public LocationProvider {
public:
    LocationPermission permission = LocationPermission::granted;
    // The answer to a request for permission while `permission` is denied.
    LocationPermission answerWhenAsked = LocationPermission::granted;
    std::optional<GeoFix> fix = GeoFix{47.4979, 19.0402, 30, {}};
    // Without a fix, requests fail with this kind.
    LocationError::Kind failure = LocationError::Kind::timeout;

    int permissionRequests = 0;
    QList<std::pair<LocationAccuracy, int>> positionRequests;  // accuracy, time limit

    QCoro::Task<LocationPermission> checkPermission() override { co_return permission; }
    QCoro::Task<LocationPermission> requestPermission() override {
        ++permissionRequests;
        if (permission == LocationPermission::denied) permission = answerWhenAsked;
        co_return permission;
    }
    QCoro::Task<GeoFix> currentPosition(LocationAccuracy accuracy, int timeLimitMs) override {
        positionRequests.append({accuracy, timeLimitMs});
        if (!fix) throw LocationError(failure, QStringLiteral("no fix in this test"));
        co_return *fix;
    }
    // Watches stay silent until the test plays a position into them.
    std::unique_ptr<PositionWatch> watchPosition(LocationAccuracy accuracy,
                                                 double distanceFilterM) override {
        watchRequests.append({accuracy, distanceFilterM});
        auto watch = std::make_unique<PositionWatch>();
        watches.append(watch.get());
        return watch;
    }
    // Every open watch reports the position.
    void play(const GeoFix& position) {
        for (const QPointer<PositionWatch>& w : std::as_const(watches))
            if (w) emit w->positionChanged(position);
    }
    int openWatches() const {
        int n = 0;
        for (const QPointer<PositionWatch>& w : watches) n += w ? 1 : 0;
        return n;
    }

    QList<std::pair<LocationAccuracy, double>> watchRequests;  // accuracy, distance filter
    QList<QPointer<PositionWatch>> watches;
};

// Puts a fake in place of the platform's source; returns it.
inline FakeLocationProvider& useFakeLocation(ProviderContainer& container) {
    auto fake = std::make_unique<FakeLocationProvider>();
    FakeLocationProvider& ref = *fake;
    container.overrideWith(locationProvider, std::make_unique<LocationHolder>(std::move(fake)));
    return ref;
}
