#pragma once
// Today's walk of each collar pet: the server's daily-walk answer, polled on
// a timer whose period follows the hour of day, merged with the distance
// each pet brings with its own data; for one pet the larger wins.

#include "core/base/providers.h"
#include "models/kitten_records.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QTimeZone>

#include <memory>
#include <optional>

class AppTimer;
struct KittenTrackingState;
struct SessionState;

struct KittenDailyWalkState {
    QMap<QString, double> metersByPetId{};
    // Only while the first fetch runs.
    bool loading = false;
    // The server answered, or pet data supplied a value.
    bool hasFetched = false;
    // The server's day of the last answer, or the local day of the last merge.
    std::optional<QString> dayKey{};

    std::optional<double> metersFor(const QString& petId) const;
    bool operator==(const KittenDailyWalkState&) const = default;
};

class KittenDailyWalkNotifier : public StateNotifier<KittenDailyWalkState> {
    Q_OBJECT
public:
    explicit KittenDailyWalkNotifier(ProviderContainer& container);
    ~KittenDailyWalkNotifier() override;

    // Asks the server for today's walks. Never throws; a failure keeps the
    // values known.
    QCoro::Task<void> refresh();
    // The zone the day and the poll period are reckoned in (the system's).
    void setTimeZone(const QTimeZone& zone) { m_zone = zone; }

private:
    void onSession(const SessionState& previous, const SessionState& next);
    void onTracking(const KittenTrackingState* previous, const KittenTrackingState& next);
    void scheduleNext();

    ProviderContainer& m_container;
    std::unique_ptr<AppTimer> m_timer;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    // Grows at every sign-out: an answer for an earlier session is dropped.
    quint64 m_epoch = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<KittenDailyWalkNotifier> kittenDailyWalkProvider;

// Waits until the tracking state is loaded, then refreshes today's walk. The
// home calls it when it starts, the map when it opens. Never throws.
QCoro::Task<void> refreshKittenDailyWalk(ProviderContainer* container);

// "yyyy-MM-dd" of `now` in `zone` (the offset truncated to whole minutes).
QString kittenLocalDayKey(const QDateTime& now, const QTimeZone& zone);
// The offset of `zone` from UTC at `now`, in whole minutes.
int kittenUtcOffsetMinutes(const QDateTime& now, const QTimeZone& zone);
// 600 s from 07:00 to 20:59, 3600 s from 21:00, 12600 s from midnight to 06:59.
int kittenDailyWalkRefreshIntervalMs(const QDateTime& now, const QTimeZone& zone);
// The pet's own distance when it is for today, the polled one, the larger of both.
std::optional<double> kittenWalkMetersFor(const TractivePet& pet, const KittenDailyWalkState& walk,
                                          const QString& todayKey);
// "640 m", "1.23 km", "12.3 km".
QString formatKittenWalkDistance(double meters);
