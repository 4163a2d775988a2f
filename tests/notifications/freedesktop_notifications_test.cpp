/*
 * Drives the Linux notification layer against a running dunst and checks the outcome from outside,
 * by asking dunstctl what is on screen and what went into its history. Requests go out over the
 * session bus, and clicks come back over it into the callback given to initialize. The steps of
 * the main test build on each other, since the daemon keeps its popups from one step to the next.
 */
#include "platform/linux/freedesktop_notification_layer.h"

#include "await_task.h"
#include "services/notifications/notification_service.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString dunstctl(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("dunstctl"), arguments);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Output that is empty or not a number reads as 0, so a failed call cannot pass for a popup on
// screen.
int displayed() {
    return dunstctl({"count", "displayed"}).toInt();
}

// Runs only on its own display and bus with dunst (run_with_notification_daemon.sh).
class FreedesktopNotifications : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("QUILLO_NOTIFICATION_DAEMON") != QLatin1String("dunst"))
            GTEST_SKIP() << "needs its own desktop: ctest -R notifications_freedesktop_desktop";
    }
};

}  // namespace

TEST_F(FreedesktopNotifications, ShowsReplacesClicksAndTakesBack) {
    FreedesktopNotificationLayer layer(QDBusConnection::sessionBus());
    QStringList clicked;
    layer.initialize(NotificationService::identity(),
                     [&](const QString& payload) { clicked << payload; });
    EXPECT_EQ(layer.serverName(), "dunst");

    NotificationRequest request;
    request.id = NotificationService::messageNotificationId("c-family");
    request.title = "Bence in Family";
    request.body = "Dinner <b>at</b> 7 & dessert?";
    request.payload = "c-family";
    request.silent = true;
    awaitTask(layer.show(request));
    ASSERT_TRUE(QTest::qWaitFor([] { return displayed() == 1; }, 5000));

    const QString shots = qEnvironmentVariable("QUILLO_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        QTest::qWait(500);  // drawn
        QProcess::execute("import", {"-window", "root", shots + "/desktop_notification.png"});
    }

    // The same number again replaces it.
    request.body = "Dinner at 8 then";
    awaitTask(layer.show(request));
    // One popup was there before the call too, so waiting for a count of 1 would succeed at once;
    // the pause gives a wrongly added second popup time to appear.
    QTest::qWait(200);
    EXPECT_EQ(displayed(), 1);

    // A click is the default action: the payload comes back.
    dunstctl({"action", "0"});
    // qWaitFor runs the event loop, without which the daemon's signal would not reach the
    // callback.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clicked.isEmpty(); }, 5000));
    EXPECT_EQ(clicked, QStringList{"c-family"});

    NotificationRequest other;
    other.id = NotificationService::messageNotificationId("c-anna-bence");
    other.title = "Bence";
    other.body = "hi";
    other.payload = "c-anna-bence";
    awaitTask(layer.show(other));
    // Whether the clicked popup is still up is left open, so the check is relative: from 2 the
    // count must fall to 1, from 1 to 0.
    const int before = displayed();
    EXPECT_GE(before, 1);
    awaitTask(layer.cancel(other.id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return displayed() == before - 1; }, 5000));

    // What the daemon showed: the text as written, markup taken literally.
    dunstctl({"close-all"});
    QTest::qWait(200);
    // The list is wrapped twice, an array in an array under "data", and the properties read below
    // are objects with their own "data". Empty output ends in an empty list, and the checks fail.
    const QJsonArray history = QJsonDocument::fromJson(dunstctl({"history"}).toUtf8())
                                   .object()
                                   .value("data")
                                   .toArray()
                                   .first()
                                   .toArray();
    QStringList bodies;
    QStringList summaries;
    for (const auto& item : history) {
        bodies << item.toObject().value("body").toObject().value("data").toString();
        summaries << item.toObject().value("summary").toObject().value("data").toString();
    }
    EXPECT_TRUE(summaries.contains("Bence in Family")) << summaries.join('|').toStdString();
    EXPECT_TRUE(bodies.filter("Dinner at 8").size() == 1) << bodies.join('|').toStdString();
}

TEST_F(FreedesktopNotifications, NoBusMeansUnavailable) {
    // A connection name that was not opened before gives a disconnected QDBusConnection, and
    // initialize reports that by throwing.
    FreedesktopNotificationLayer layer(QDBusConnection(QStringLiteral("quillo-no-bus")));
    EXPECT_THROW(layer.initialize(NotificationService::identity(), [](const QString&) {}),
                 NotificationLayerError);
}
