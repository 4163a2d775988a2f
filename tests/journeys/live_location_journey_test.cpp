// Live location as a person shares it: the composer's Location action offers
// the place now or a live share, 15 minutes starts one, the banner under the
// chat header shows it with the time left and Stop, the bubble shows its map
// from the tile origin with the time left and Stop in its footer, and Stop
// ends it. Quitting the app ends a running share for the other members. The
// device's position comes from a recorded receiver log read by the system's
// position source.

#include "journey.h"

#include "core/link_preview/outside_web.h"
#include "core/net/socket_service.h"
#include "partner.h"
#include "root/app_root.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebSocket>

namespace {

class LiveLocationJourney : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        const QString log = m_receiverDir.filePath("walk.nmea");
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(recording());
        file.close();
        m_previousSource = qgetenv("QUILLO_POSITION_SOURCE");
        qputenv("QUILLO_POSITION_SOURCE",
                "nmea?nmea.source=" + QUrl::toPercentEncoding(QUrl::fromLocalFile(log).toString()));
        OutsideHostOverrides::set(
            {{QStringLiteral("tile.openstreetmap.org"), server().origin2Url()}});
    }
    void TearDown() override {
        Journey::TearDown();
        OutsideHostOverrides::set({});
        if (m_previousSource.isNull())
            qunsetenv("QUILLO_POSITION_SOURCE");
        else
            qputenv("QUILLO_POSITION_SOURCE", m_previousSource);
    }

    // Anna opens her chat with Bence and shares her place for 15 minutes
    // from the composer's Location action.
    void startShare(const QString& language, const QString& ownTitle) {
        startApp(language);
        signIn(QString::fromLatin1(demo::kAdminEmail));
        click(QStringLiteral("railEntry_") + kDirectChat);
        ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
        server().control("clear-origin2-requests");

        click(QStringLiteral("attachButton"));
        click(QStringLiteral("attachAction2"));
        // The choice: the place now, or a live share of 15 min, 1 h or 8 h.
        ASSERT_TRUE(waitShown(QStringLiteral("choice_900")));
        EXPECT_TRUE(find(QStringLiteral("choice_current")));
        EXPECT_TRUE(find(QStringLiteral("choice_3600")));
        EXPECT_TRUE(find(QStringLiteral("choice_28800")));
        screenshot(QStringLiteral("live_location_choice_") + language);
        click(QStringLiteral("choice_900"));

        // The banner pins the share.
        ASSERT_TRUE(waitForText(ownTitle, QStringLiteral("liveLocationTitle")));
    }

    void shareAndStop(const QString& language, const QString& ownTitle,
                      const QString& remainingStart) {
        ASSERT_NO_FATAL_FAILURE(startShare(language, ownTitle));
        // With its time left.
        ASSERT_TRUE(waitForText(remainingStart, QStringLiteral("liveLocationRemaining")));
        ASSERT_TRUE(waitShown(QStringLiteral("liveLocationStop")));
        // The thumbnails and the bubble's map come from the tile origin.
        ASSERT_TRUE(waitFor([&] {
            for (const QJsonValue& r : server().origin2Requests()) {
                const QJsonObject o = r.toObject();
                if (o.value("path").toString().startsWith("/14/") &&
                    o.value("userAgent").toString() == "brontel.quillo")
                    return true;
            }
            return false;
        }));
        ASSERT_TRUE(waitShown(QStringLiteral("liveStopChip")));
        QQuickItem* thumb = find(QStringLiteral("liveLocationThumb"));
        ASSERT_TRUE(thumb);
        ASSERT_TRUE(waitFor([&] {
            return thumb->property("wantedTiles").toInt() > 0 &&
                   thumb->property("loadedTiles").toInt() == thumb->property("wantedTiles").toInt();
        }));
        screenshot(QStringLiteral("live_location_banner_") + language);

        // The bubble's footer holds the time left, Stop and the time side by
        // side or, on the small map, the time left on a line of its own:
        // nothing overlaps and nothing is cut.
        QQuickItem* map = find(QStringLiteral("locationMap"));
        ASSERT_TRUE(map);
        ASSERT_TRUE(waitFor([&] {
            return map->property("wantedTiles").toInt() > 0 &&
                   map->property("loadedTiles").toInt() == map->property("wantedTiles").toInt();
        }));
        ASSERT_TRUE(waitForText(remainingStart, QStringLiteral("liveBubbleRemaining")));
        QQuickItem* remaining = find(QStringLiteral("liveBubbleRemaining"));
        QQuickItem* chip = find(QStringLiteral("liveStopChip"));
        ASSERT_TRUE(remaining && chip);
        ASSERT_TRUE(waitStill(chip));
        const auto onScreen = [](QQuickItem* item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        EXPECT_FALSE(onScreen(remaining).intersects(onScreen(chip)));
        EXPECT_FALSE(remaining->property("truncated").toBool()) << "the time left is cut";
        EXPECT_TRUE(onScreen(map).contains(onScreen(remaining)));
        EXPECT_TRUE(onScreen(map).contains(onScreen(chip)));
        screenshot(QStringLiteral("live_location_bubble_") + language);

        // The server holds the share; Stop ends it and the banner goes.
        const QJsonArray shares =
            server().get("/api/test/live-locations").value("shares").toArray();
        ASSERT_EQ(shares.size(), 1);
        click(QStringLiteral("liveLocationStop"));
        ASSERT_TRUE(waitGone(QStringLiteral("liveLocationBanner")));
        ASSERT_TRUE(waitShown(QStringLiteral("liveEndedBadge")));
        EXPECT_TRUE(server()
                        .get("/api/test/live-locations")
                        .value("shares")
                        .toArray()
                        .first()
                        .toObject()
                        .value("ended")
                        .toBool());
        screenshot(QStringLiteral("live_location_ended_") + language);
    }

private:
    static QByteArray sentence(const QByteArray& body) {
        quint8 sum = 0;
        for (char c : body) sum ^= quint8(c);
        return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() +
               "\r\n";
    }
    // A walk north along the river, one fix a second for two minutes.
    static QByteArray recording() {
        QByteArray log;
        for (int s = 0; s < 120; ++s) {
            const QByteArray time =
                "1200" + QByteArray::number(s % 60).rightJustified(2, '0') + ".00";
            const QByteArray minute = s < 60 ? "1200" : "1201";
            const QByteArray stamp = minute + time.mid(4);
            const QByteArray lat = "4729." + QByteArray::number(875 + s).rightJustified(3, '0');
            log +=
                sentence("GPGGA," + stamp + "," + lat + ",N,01902.414,E,1,08,0.9,105.0,M,0.0,M,,");
            log += sentence("GPRMC," + stamp + ",A," + lat + ",N,01902.414,E,2.7,0.0,141226,,,A");
        }
        return log;
    }

    QTemporaryDir m_receiverDir;
    QByteArray m_previousSource;
};

TEST_F(LiveLocationJourney, FifteenMinutesFromTheLocationActionThenStop) {
    shareAndStop(QStringLiteral("en"), QStringLiteral("You're sharing live location"),
                 QStringLiteral("Live until 0:1"));
}

TEST_F(LiveLocationJourney, FifteenMinutesFromTheLocationActionThenStopInHungarian) {
    shareAndStop(QStringLiteral("hu"), QString::fromUtf8("Megosztod az élő helyzeted"),
                 QString::fromUtf8("Élő még 0:1"));
}

TEST_F(LiveLocationJourney, QuittingTheAppEndsTheShareForTheOthers) {
    Partner bence(server(), QString::fromLatin1(demo::kBenceEmail));
    ASSERT_TRUE(bence.ok());
    // What Bence's client hears of the share: its message, moved and ended.
    QString endedMessage;
    QObject context;
    bence.socket().on("message:edited", &context, [&](const JsonNode& payload) {
        const QJsonObject message = payload.toQJsonObject().value("message").toObject();
        const QJsonObject location = message.value("location").toObject();
        if (location.value("isLive").toBool() && location.value("endedAt").isString())
            endedMessage = message.value("id").toString();
    });
    ASSERT_NO_FATAL_FAILURE(
        startShare(QStringLiteral("en"), QStringLiteral("You're sharing live location")));
    const QJsonArray shares = server().get("/api/test/live-locations").value("shares").toArray();
    ASSERT_EQ(shares.size(), 1);
    const QString messageId = shares.first().toObject().value("messageId").toString();
    ASSERT_FALSE(messageId.isEmpty());

    // The application quits: it runs what it runs when about to quit, then
    // the process is gone, so whatever it had not yet handed to the system
    // never leaves. No event is handled in between.
    AppRoot::instance()->prepareToQuit();
    const QList<QWebSocket*> sockets = container().read(socketProvider).findChildren<QWebSocket*>();
    ASSERT_FALSE(sockets.isEmpty());
    for (QWebSocket* socket : sockets) socket->abort();

    // Bence's client hears it from the server: the share ended.
    ASSERT_TRUE(waitFor([&] { return endedMessage == messageId; }))
        << "Bence never saw the share end";
}

}  // namespace
