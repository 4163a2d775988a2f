/*
 * Runs the morning request as one chain of checks, cheapest first: local switches, hour, stored
 * date and session are tested before anything is awaited. Then it waits for the user list and the
 * weather push, posts the local date and hour, and stores the date. A run that stops at a check
 * stores nothing, so a later call on the same day can still go through.
 */
#include "core/weather/morning_routine.h"

#include "core/base/clock.h"
#include "core/base/prefs.h"
#include "core/net/api_client.h"
#include "core/people/users_notifier.h"
#include "core/prefs/nivora_routine_prefs.h"
#include "core/session/session.h"
#include "core/weather/nivora_weather_sync.h"

#include <QJsonObject>
#include <QLoggingCategory>

#include <QCoro/QCoroSignal>

Q_LOGGING_CATEGORY(lcMorningRoutine, "quillo.persona.morning")

namespace {
const QString kLastDateKey = QStringLiteral("nivora_last_morning_routine_date");
const QString kMorningPath = QStringLiteral("/api/nivora/routines/morning");

// Keeps two runs from overlapping.
bool g_inFlight = false;

// Ties the flag to a scope: it is cleared however the coroutine ends, by an early co_return, an
// exception or the normal end. Without that, one abandoned run would block the routine until the
// app restarts.
struct InFlight {
    InFlight() { g_inFlight = true; }
    ~InFlight() { g_inFlight = false; }
};

// The user list once it has loaded; none when loading failed.
QCoro::Task<std::optional<QList<AppUser>>> loadedUsers(ProviderContainer* container) {
    // The change signal can fire while the list is still loading, so the state is tested again
    // after each wake-up instead of being trusted after the first one.
    auto& users = container->read(usersProvider);
    while (users.state().isLoading()) {
        auto changing = qCoro(static_cast<NotifierBase*>(&users), &NotifierBase::changed);
        co_await std::move(changing);
    }
    co_return users.state().value;
}
}  // namespace

// The key follows the device's time zone: 23:30 UTC on 12 December is "2026-12-13" one hour east
// of UTC. It is compared for equality with the stored date, so both must come from this format.
QString localDateKey(const QDateTime& now) {
    return now.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

bool isMorningRoutineWindow(const QDateTime& now) {
    const int hour = now.toLocalTime().time().hour();
    // Whole hours are compared, so 9 covers everything up to 09:59:59 and 10:00:00 is outside.
    return hour >= 4 && hour <= 9;
}

std::optional<QString> lastMorningRoutineDate() {
    return Prefs::instance().string(kLastDateKey);
}

void setLastMorningRoutineDate(const QString& date) {
    Prefs::instance().setString(kLastDateKey, date);
    Prefs::instance().sync();
}

QCoro::Task<void> maybeTriggerMorningRoutine(ProviderContainer* container) {
    // Nothing is awaited between this test and the guard below, so on one thread a second call
    // cannot slip in between them.
    if (g_inFlight) co_return;
    // Both the stored switch and the one on screen must be on.
    if (!loadSavedMorningRoutineEnabled()) co_return;
    if (!container->read(nivoraMorningRoutineProvider).state()) co_return;
    Clock& clock = container->read(clockProvider).clock();
    if (!isMorningRoutineWindow(clock.now())) co_return;
    const QString today = localDateKey(clock.now());
    if (lastMorningRoutineDate() == today) co_return;
    const SessionState& session = container->read(sessionProvider).state();
    if (!session.isLoggedIn || !session.me || session.offline) co_return;

    InFlight guard;
    auto loading = loadedUsers(container);
    const auto users = co_await std::move(loading);
    // Leaving here, or for want of a bot, does not store the date, so the day's request is still
    // open.
    if (!users) co_return;
    const bool hasBot =
        std::any_of(users->begin(), users->end(), [](const AppUser& user) { return user.isBot; });
    // Without a persona on the server there is nobody to greet with.
    if (!hasBot) co_return;

    // The push catches its own standard exceptions, so missing weather delays the request but does
    // not cancel it. It has to finish first for the server to have the weather when it is asked.
    auto weather = ensureHomeWeatherSyncedForNivora(container);
    co_await std::move(weather);

    try {
        // The hour is read again because the waits above can take time, while the date stays the
        // one that was checked against the stored key.
        const int hour = clock.now().toLocalTime().time().hour();
        auto asking = container->read(apiProvider)
                          .post(kMorningPath, QJsonObject{{QStringLiteral("localDate"), today},
                                                          {QStringLiteral("localHour"), hour}});
        co_await std::move(asking);
    } catch (const std::exception& e) {
        // Asked once a day, answered or not.
        qCInfo(lcMorningRoutine).noquote() << "request failed:" << e.what();
    }
    setLastMorningRoutineDate(today);
}
