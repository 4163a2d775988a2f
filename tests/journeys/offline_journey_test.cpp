// The connection lost and back: the offline strip over the open chat, and a
// message written meanwhile that goes out once the server is back.

#include "journey.h"
#include "partner.h"

#include <QJsonArray>

namespace {

class OfflineJourney : public Journey {
protected:
    void TearDown() override {
        Journey::TearDown();
        // The next journey finds a running server.
        if (!server().isRunning()) server().restart();
    }

    // How many messages of the direct chat the server holds with `text`.
    int serverCopies(const QString& text) {
        const DevServer::Response bence = server().signIn(QString::fromLatin1(demo::kBenceEmail));
        const QString token = bence.object().value("accessToken").toString();
        const DevServer::Response page = server().request(
            "GET", QStringLiteral("/api/conversations/%1/messages?limit=100").arg(kDirectChat),
            QJsonValue(QJsonValue::Null), token);
        int copies = 0;
        for (const QJsonValue& m : page.object().value("messages").toArray())
            if (m.toObject().value("text").toString() == text) ++copies;
        return copies;
    }

    // Whether every sampled point of the strip's band, away from its centred
    // text, shows the strip's own colour: nothing is painted over it.
    bool stripIsOnTop(const QImage& frame, QQuickItem* strip) {
        const QRectF band = strip->mapRectToScene(QRectF(0, 0, strip->width(), strip->height()));
        const QColor stripColour = frame.pixelColor(int(band.left()) + 4, int(band.center().y()));
        const int y = int(band.center().y());
        for (int x = int(band.left()) + 4; x < int(band.left() + band.width() * 0.25); x += 6)
            if (frame.pixelColor(x, y) != stripColour) return false;
        for (int x = int(band.right() - band.width() * 0.25); x < int(band.right()) - 4; x += 6)
            if (frame.pixelColor(x, y) != stripColour) return false;
        return true;
    }
};

}  // namespace

// A long chat is open when the connection goes: the strip shows above the
// chat and none of its rows are painted over it. A message sent meanwhile is
// kept, and reaches the server once, after the server is back.
TEST_F(OfflineJourney, TheStripStaysOnTopAndAQueuedMessageArrivesOnceTheServerIsBack) {
    {
        Partner bence(server(), QString::fromLatin1(demo::kBenceEmail));
        ASSERT_TRUE(bence.ok());
        for (int i = 1; i <= 24; ++i)
            bence.say(kDirectChat, QStringLiteral("Line %1 of a long story").arg(i));
    }
    startApp();
    signIn(QString::fromLatin1(demo::kAdminEmail));
    click(QStringLiteral("railEntry_") + kDirectChat);
    ASSERT_TRUE(
        waitForText(QStringLiteral("Line 24 of a long story"), QStringLiteral("bubbleText")));

    // Written before the server goes and sent as it goes: once the client
    // counts itself offline the composer takes nothing.
    click(QStringLiteral("composerField"));
    type(QStringLiteral("Written while offline"));
    // Qt's socket layer says so when the server goes under an open socket.
    expectPlatformWarning(QStringLiteral("QSocketNotifier: Invalid socket specified"));
    server().stop();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitForText(QStringLiteral("Written while offline"), QStringLiteral("bubbleText")));
    ASSERT_TRUE(waitShown(QStringLiteral("offlineBannerText"))) << "the offline strip did not show";
    QQuickItem* strip = find(QStringLiteral("offlineBanner"));
    ASSERT_TRUE(strip);
    // The strip has slid fully open.
    ASSERT_TRUE(waitFor(
        [&] { return strip->height() >= strip->implicitHeight() - 0.5 && strip->height() >= 39; }));
    const QImage frame = screenshot(QStringLiteral("offline_strip_over_chat.png"));
    EXPECT_TRUE(stripIsOnTop(frame, strip)) << "the chat's rows are painted over the strip";

    ASSERT_TRUE(server().restart());
    EXPECT_TRUE(waitGone(QStringLiteral("offlineBannerText")));
    EXPECT_TRUE(waitFor([&] { return serverCopies(QStringLiteral("Written while offline")) >= 1; }))
        << "the queued message never reached the server";
    // Once on the server and once on screen, also after the list has been
    // fetched again.
    EXPECT_EQ(serverCopies(QStringLiteral("Written while offline")), 1);
    EXPECT_TRUE(waitFor([&] {
        int shown = 0;
        for (QQuickItem* t : findAll(QStringLiteral("bubbleText")))
            if (shownText(t) == QStringLiteral("Written while offline")) ++shown;
        return shown == 1;
    }));
}
