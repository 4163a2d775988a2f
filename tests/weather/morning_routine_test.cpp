// The persona's morning request against the dev server, on a virtual clock
// in Europe/Budapest (UTC+1 in December): its window, once per local day,
// only with a persona on the server and the switch on, the weather first.
#include "core/weather/morning_routine.h"
#include "core/base/prefs.h"
#include "core/people/users_notifier.h"
#include "core/prefs/nivora_routine_prefs.h"
#include "weather_fixture.h"

namespace {

const QString kMorning = QStringLiteral("/api/nivora/routines/morning");

QDateTime budapest(int h, int mi = 0, int s = 0) {
    return QDateTime(QDate(2026, 12, 14), QTime(h, mi, s), Qt::LocalTime);
}

class MorningRoutineTest : public WeatherFixture {
protected:
    void TearDown() override {
        morningRoutineEnabledPreference().save(true);
        WeatherFixture::TearDown();
    }
    // A fresh client starting at that local time, signed in.
    void startAt(const QDateTime& at) {
        server().control("reset");
        makeClient(at, true);
        Prefs::instance().remove(QStringLiteral("nivora_last_morning_routine_date"));
        ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    }
    void trigger() { awaitTask(maybeTriggerMorningRoutine(&anna->container)); }
    int asked() { return requestCount(server(), "POST", kMorning); }
};

}  // namespace

TEST(MorningRoutineWindow, HoursAndDateKey) {
    EXPECT_FALSE(isMorningRoutineWindow(budapest(3, 59, 59)));
    EXPECT_TRUE(isMorningRoutineWindow(budapest(4)));
    EXPECT_TRUE(isMorningRoutineWindow(budapest(9, 59, 59)));
    EXPECT_FALSE(isMorningRoutineWindow(budapest(10)));
    // 23:30 UTC on the 6th is already the 7th here.
    EXPECT_EQ(localDateKey(QDateTime(QDate(2025, 3, 6), QTime(23, 30), Qt::UTC)), "2025-03-07");
}

TEST_F(MorningRoutineTest, AskedInItsWindowAfterTheWeatherWithTheLocalDateAndHour) {
    for (const auto& [at, sent] :
         {std::pair{budapest(3, 59), false}, std::pair{budapest(4, 0), true},
          std::pair{budapest(9, 59), true}, std::pair{budapest(10, 0), false}}) {
        SCOPED_TRACE(at.toString().toStdString());
        startAt(at);
        trigger();
        EXPECT_EQ(asked(), sent ? 1 : 0);
        EXPECT_EQ(lastMorningRoutineDate(),
                  sent ? std::optional<QString>("2026-12-14") : std::nullopt);
        if (!sent) continue;
        const QJsonObject body = lastRequest(server(), "POST", kMorning).value("body").toObject();
        EXPECT_EQ(body,
                  QJsonObject({{"localDate", "2026-12-14"}, {"localHour", at.time().hour()}}));
        // The weather reached the server first.
        QStringList order;
        for (const auto& r : server().requests()) {
            const QString path = r.toObject().value("path").toString();
            if (path == kMorning || path == "/api/users/me/nivora-location/weather") order << path;
        }
        // (The first load pushes the weather too, without waiting for it.)
        ASSERT_GE(order.size(), 2);
        EXPECT_EQ(order.last(), kMorning);
        EXPECT_EQ(order.count(kMorning), 1);
        EXPECT_EQ(order[order.size() - 2], "/api/users/me/nivora-location/weather");
    }
}

TEST_F(MorningRoutineTest, OncePerLocalDayEvenWhenTheRequestFailed) {
    startAt(budapest(7));
    trigger();
    trigger();
    EXPECT_EQ(asked(), 1);

    // A new morning; the server fails: not asked again that day either.
    Prefs::instance().remove(QStringLiteral("nivora_last_morning_routine_date"));
    server().control("fail-next", {{"path", kMorning}, {"status", 500}});
    trigger();
    EXPECT_EQ(asked(), 2);
    EXPECT_EQ(lastMorningRoutineDate(), QString("2026-12-14"));
    trigger();
    EXPECT_EQ(asked(), 2);

    // The next day's morning asks again.
    clock().advance(24 * 3600 * 1000LL);
    trigger();
    EXPECT_EQ(asked(), 3);
    EXPECT_EQ(lastMorningRoutineDate(), QString("2026-12-15"));
}

TEST_F(MorningRoutineTest, NoPersonaOnTheServerOrTheSwitchOffSendsAndStoresNothing) {
    startAt(budapest(7));
    server().control("set-user-bot", {{"userId", "u-nivora"}, {"isBot", false}});
    awaitTask(anna->container.read(usersProvider).refreshUsers());
    trigger();
    EXPECT_EQ(asked(), 0);
    EXPECT_EQ(lastMorningRoutineDate(), std::nullopt);

    server().control("set-user-bot", {{"userId", "u-nivora"}, {"isBot", true}});
    awaitTask(anna->container.read(usersProvider).refreshUsers());
    // The stored switch off, then only the one on screen off.
    morningRoutineEnabledPreference().save(false);
    trigger();
    morningRoutineEnabledPreference().save(true);
    anna->container.read(nivoraMorningRoutineProvider).setEnabled(false);
    trigger();
    EXPECT_EQ(asked(), 0);
    EXPECT_EQ(lastMorningRoutineDate(), std::nullopt);

    anna->container.read(nivoraMorningRoutineProvider).setEnabled(true);
    trigger();
    EXPECT_EQ(asked(), 1);
}
