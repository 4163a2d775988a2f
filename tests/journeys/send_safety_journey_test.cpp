// Sending when the connection fails a person: the message written while the
// server hangs survives closing the client, and a partner last seen online
// is not shown as online now while the client itself is offline.

#include "journey.h"
#include "partner.h"

#include <QJsonArray>

namespace {

class SendSafetyJourney : public Journey {
protected:
    void openDirectChat() {
        startApp();
        signIn(QString::fromLatin1(demo::kAdminEmail));
        click(QStringLiteral("railEntry_") + kDirectChat);
        ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    }
    int serverCopies(const QString& text) {
        const QString token =
            server().signIn(demo::kBenceEmail).object().value("accessToken").toString();
        const QJsonArray messages =
            server()
                .request("GET",
                         QString("/api/conversations/%1/messages?limit=100").arg(kDirectChat),
                         QJsonValue(QJsonValue::Null), token)
                .object()
                .value("messages")
                .toArray();
        int n = 0;
        for (const auto& m : messages) n += m.toObject().value("text").toString() == text;
        return n;
    }
};

}  // namespace

// The socket is refused and the server holds the message's request; the
// person closes the client while it still shows as sending, and the server
// dies without having stored it. Started again, the chat shows the message
// once and the server has it once.
TEST_F(SendSafetyJourney, AMessageSentAsTheClientClosesArrivesOnceAfterARestart) {
    openDirectChat();
    server().control("refuse-handshake", {{"count", 1000}});
    server().control("drop-sockets");
    server().control("delay-next",
                     {{"path", QString("/api/conversations/%1/messages").arg(kDirectChat)},
                      {"method", "POST"},
                      {"ms", 60000}});
    const QString text = QStringLiteral("Written as the client closed");
    click(QStringLiteral("composerField"));
    type(text);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitForText(text, QStringLiteral("bubbleText")));
    ASSERT_TRUE(waitFor([&] {
        for (const auto& r : server().requests())
            if (r.toObject().value("method").toString() == "POST" &&
                r.toObject().value("path").toString().endsWith("/messages"))
                return true;
        return false;
    }));
    screenshot(QStringLiteral("send_safety_sending_before_quit"));
    quitApp();
    ASSERT_TRUE(server().restart()) << server().startError().toStdString();
    ASSERT_EQ(serverCopies(text), 0);

    restartApp();
    ASSERT_TRUE(waitShown(QStringLiteral("railEntry_") + kDirectChat));
    click(QStringLiteral("railEntry_") + kDirectChat);
    ASSERT_TRUE(waitForText(text, QStringLiteral("bubbleText")));
    ASSERT_TRUE(waitFor([&] { return serverCopies(text) == 1; }));
    screenshot(QStringLiteral("send_safety_delivered_after_restart"));
    int shown = 0;
    for (QQuickItem* bubble : findAll(QStringLiteral("bubbleText")))
        shown += shownText(bubble) == text;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(serverCopies(text), 1);
}

// Bence is online; Anna's connection goes (the server refuses her socket).
// Her header stops saying "Online now" and shows when he was last seen;
// once her connection is back it says "Online now" again.
TEST_F(SendSafetyJourney, APartnerIsNotShownOnlineWhileTheClientIsOffline) {
    Partner bence(server(), QString::fromLatin1(demo::kBenceEmail));
    ASSERT_TRUE(bence.ok());
    openDirectChat();
    ASSERT_TRUE(waitForText(QStringLiteral("Online now"), QStringLiteral("chatSubtitle")));

    server().control("refuse-handshake", {{"count", 1000}});
    server().control("drop-sockets");
    ASSERT_TRUE(waitForText(QStringLiteral("Seen just now"), QStringLiteral("chatSubtitle")));
    EXPECT_FALSE(findText(QStringLiteral("Online now"), QStringLiteral("chatSubtitle")));
    screenshot(QStringLiteral("send_safety_partner_last_seen_offline"));

    server().control("clear-faults");
    // Bence's own client reconnects as well; the reconnect loop brings
    // Anna's socket back.
    Partner benceAgain(server(), QString::fromLatin1(demo::kBenceEmail));
    ASSERT_TRUE(benceAgain.ok());
    EXPECT_TRUE(waitForText(QStringLiteral("Online now"), QStringLiteral("chatSubtitle"), 90000));
}
