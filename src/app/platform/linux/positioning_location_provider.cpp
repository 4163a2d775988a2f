/*
 * Delivers positions from one QtPositioning source, which is created on first need and shared by
 * single requests and watches. A single request is a coroutine that waits on a helper object
 * settled by a position, an error or a timer, and then returns a fix or throws. A watch is an
 * object owned by the caller, and the source keeps updating until the last watch is destroyed.
 * Because coroutines and watches can outlive the provider, they hold a shared flag that its
 * destructor clears.
 */
#if !defined(_WIN32)

#include "platform/linux/positioning_location_provider.h"

#include <QGeoCoordinate>
#include <QGeoPositionInfoSource>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QUrlQuery>

#include <QCoro/QCoroSignal>

#include <cmath>
#include <optional>

Q_LOGGING_CATEGORY(lcPosition, "quillo.position")

namespace {

// Optional values are copied only when the source reports a usable number, otherwise the field
// keeps its default. An accuracy of NaN or 0 is left out, while a speed of 0 is kept because
// standing still is a valid reading.
GeoFix fixOf(const QGeoPositionInfo& info) {
    GeoFix fix;
    fix.latitude = info.coordinate().latitude();
    fix.longitude = info.coordinate().longitude();
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)) {
        const double metres = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
        if (std::isfinite(metres) && metres > 0) fix.accuracyM = metres;
    }
    fix.timestamp = info.timestamp();
    // A 2D coordinate has no altitude (Qt gives NaN), so it is read only from a 3D one.
    if (info.coordinate().type() == QGeoCoordinate::Coordinate3D)
        fix.altitudeM = info.coordinate().altitude();
    if (info.hasAttribute(QGeoPositionInfo::GroundSpeed)) {
        const double speed = info.attribute(QGeoPositionInfo::GroundSpeed);
        if (std::isfinite(speed)) fix.speedMps = speed;
    }
    if (info.hasAttribute(QGeoPositionInfo::Direction)) {
        const double heading = info.attribute(QGeoPositionInfo::Direction);
        if (std::isfinite(heading)) fix.headingDeg = heading;
    }
    return fix;
}

// Collects the one answer of a position request.
class PositionRequest : public QObject {
    Q_OBJECT
public:
    // At most one of these two is set, and it must be set before settle, because the waiting
    // coroutine may resume inside the signal and reads them.
    std::optional<QGeoPositionInfo> fix;
    std::optional<QGeoPositionInfoSource::Error> error;

    // Emits at most once, and the flag is up before the signal so that code running inside it
    // already sees the request as settled.
    void settle() {
        if (m_settled) return;
        m_settled = true;
        emit settled();
    }
    bool isSettled() const { return m_settled; }

signals:
    void settled();

private:
    bool m_settled = false;
};

}  // namespace

PositionSourceSetting PositionSourceSetting::parse(const QString& text) {
    PositionSourceSetting setting;
    const QString trimmed = text.trimmed();
    const qsizetype mark = trimmed.indexOf(QLatin1Char('?'));
    setting.plugin = trimmed.left(mark < 0 ? trimmed.size() : mark);
    if (mark >= 0) {
        const QUrlQuery query(trimmed.mid(mark + 1));
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
            setting.parameters.insert(key, value);
    }
    return setting;
}

PositioningLocationProvider::PositioningLocationProvider(PositionSourceSetting setting,
                                                         QObject* parent)
    : LocationProvider(parent), m_setting(std::move(setting)) {}

PositioningLocationProvider::~PositioningLocationProvider() {
    *m_alive = false;
}

// Returns null when no source can be created. That result is not kept, so the next call tries
// again. The provider is the parent and owns the source.
QGeoPositionInfoSource* PositioningLocationProvider::source() {
    if (m_source) return m_source;
    if (m_setting.plugin.isEmpty())
        m_source = QGeoPositionInfoSource::createDefaultSource(this);
    else
        m_source =
            QGeoPositionInfoSource::createSource(m_setting.plugin, m_setting.parameters, this);
    if (!m_source)
        qCInfo(lcPosition).noquote()
            << "no position source"
            << (m_setting.plugin.isEmpty() ? QStringLiteral("(default)") : m_setting.plugin);
    return m_source;
}

QCoro::Task<LocationPermission> PositioningLocationProvider::checkPermission() {
    // The desktop has no prompt: access is what the source last allowed.
    co_return m_accessRefused ? LocationPermission::permanentlyDenied : LocationPermission::granted;
}

// There is nothing to ask the user, so this gives the same answer as the check.
QCoro::Task<LocationPermission> PositioningLocationProvider::requestPermission() {
    auto checking = checkPermission();
    co_return co_await std::move(checking);
}

// Throws LocationError as unavailable, timeout or denied, and otherwise returns one fix. The
// preferred methods belong to the shared source, so this choice also applies to watches that are
// running.
QCoro::Task<GeoFix> PositioningLocationProvider::currentPosition(LocationAccuracy accuracy,
                                                                 int timeLimitMs) {
    QGeoPositionInfoSource* positions = source();
    if (!positions)
        throw LocationError(LocationError::Kind::unavailable, QStringLiteral("no position source"));
    // A copy in the coroutine, so the flag can still be read after the provider and its members
    // are gone.
    const std::shared_ptr<bool> alive = m_alive;
    positions->setPreferredPositioningMethods(
        accuracy == LocationAccuracy::low ? QGeoPositionInfoSource::NonSatellitePositioningMethods
                                          : QGeoPositionInfoSource::AllPositioningMethods);

    // The wait can end inside one of the request's own signals (the source
    // answering, the backstop firing): the request goes later, never while
    // it is still emitting.
    auto* pending = new PositionRequest;
    const auto release = qScopeGuard([pending] { pending->deleteLater(); });
    connect(positions, &QGeoPositionInfoSource::positionUpdated, pending,
            [pending](const QGeoPositionInfo& info) {
                // An invalid position does not end the request: the wait goes on for a valid one,
                // an error or the time limit.
                if (!info.isValid() || pending->isSettled()) return;
                pending->fix = info;
                pending->settle();
            });
    connect(positions, &QGeoPositionInfoSource::errorOccurred, pending,
            [pending](QGeoPositionInfoSource::Error error) {
                if (pending->isSettled()) return;
                pending->error = error;
                pending->settle();
            });
    // A source that never answers still ends the request, a moment after
    // its own limit would have.
    auto* backstop = new QTimer(pending);
    backstop->setSingleShot(true);
    connect(backstop, &QTimer::timeout, pending, [pending] {
        if (pending->isSettled()) return;
        pending->error = QGeoPositionInfoSource::UpdateTimeoutError;
        pending->settle();
    });
    // Gone with the source (the provider closing): then nothing resumes
    // into a provider that no longer exists.
    connect(positions, &QObject::destroyed, backstop, &QTimer::stop);
    // With a limit of 10000 ms this fires after 11000 ms, which leaves the source time to report
    // its own timeout first.
    backstop->start(timeLimitMs + 1000);
    // Comes after the connections because a source may answer inside this call. The check below
    // then skips the wait, which would otherwise be for a signal that has already passed.
    positions->requestUpdate(timeLimitMs);
    if (!pending->isSettled()) {
        auto waiting = qCoro(pending, &PositionRequest::settled);
        co_await std::move(waiting);
    }
    backstop->stop();
    // Checked before any member is touched, since the provider may have been destroyed during the
    // wait.
    if (!*alive)
        throw LocationError(LocationError::Kind::unavailable,
                            QStringLiteral("the provider closed"));

    if (pending->fix) {
        const GeoFix fix = fixOf(*pending->fix);
        co_return fix;
    }
    switch (pending->error.value_or(QGeoPositionInfoSource::UnknownSourceError)) {
        case QGeoPositionInfoSource::UpdateTimeoutError:
            throw LocationError(LocationError::Kind::timeout,
                                QStringLiteral("no position in time"));
        case QGeoPositionInfoSource::AccessError:
            // From here on checkPermission answers permanentlyDenied.
            m_accessRefused = true;
            throw LocationError(LocationError::Kind::denied,
                                QStringLiteral("position access refused"));
        default:
            throw LocationError(LocationError::Kind::unavailable,
                                QStringLiteral("the position source failed"));
    }
}

// The caller owns the watch and ends it by destroying it. Without a source the watch is still
// returned, but it never reports a position.
std::unique_ptr<PositionWatch> PositioningLocationProvider::watchPosition(LocationAccuracy accuracy,
                                                                          double distanceFilterM) {
    auto watch = std::make_unique<PositionWatch>();
    QGeoPositionInfoSource* positions = source();
    if (!positions) return watch;
    positions->setPreferredPositioningMethods(
        accuracy == LocationAccuracy::low ? QGeoPositionInfoSource::NonSatellitePositioningMethods
                                          : QGeoPositionInfoSource::AllPositioningMethods);
    PositionWatch* w = watch.get();
    // Shared with the handler so that the last reported position survives from one update to the
    // next. It starts empty, so the first valid position is always reported.
    auto last = std::make_shared<std::optional<QGeoCoordinate>>();
    connect(positions, &QGeoPositionInfoSource::positionUpdated, w,
            [w, last, distanceFilterM](const QGeoPositionInfo& info) {
                if (!info.isValid()) return;
                // Measures from the last reported position, not the last received one, so slow
                // movement adds up. With a filter of 10 m and updates at 0, 6 and 12 m along a
                // line, 6 is dropped and 12 is reported.
                if (*last && last->value().distanceTo(info.coordinate()) < distanceFilterM) return;
                *last = info.coordinate();
                emit w->positionChanged(fixOf(info));
            });
    ++m_watches;
    QPointer<QGeoPositionInfoSource> guarded(positions);
    const std::shared_ptr<bool> alive = m_alive;
    // Runs when the caller destroys the watch. The flag is tested first because m_watches belongs
    // to the provider. Updates stop only when the count reaches 0, so with two watches the first
    // to go leaves the other running.
    connect(w, &QObject::destroyed, positions, [this, guarded, alive] {
        if (!*alive || !guarded) return;
        if (--m_watches == 0) guarded->stopUpdates();
    });
    positions->startUpdates();
    return watch;
}

// The source can be chosen through the environment. An unset variable parses to an empty plugin
// name and so gives the default source.
std::unique_ptr<LocationProvider> createPlatformLocationProvider() {
    return std::make_unique<PositioningLocationProvider>(
        PositionSourceSetting::parse(qEnvironmentVariable("QUILLO_POSITION_SOURCE")));
}

#include "positioning_location_provider.moc"

#endif
