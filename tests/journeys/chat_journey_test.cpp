// The chat as a person meets it: signed in, a conversation opened from the
// rail, a message written and sent.

#include "journey.h"

namespace {

class ChatJourney : public Journey {
protected:
    // Signed in as Anna with her chat with Bence open from the rail.
    void openDirectChat(const QString& language = QStringLiteral("en")) {
        startApp(language);
        signIn(QString::fromLatin1(demo::kAdminEmail));
        click(QStringLiteral("railEntry_") + kDirectChat);
        ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    }

    void send(const QString& text) {
        click(QStringLiteral("composerField"));
        type(text);
        press(Qt::Key_Return);
        ASSERT_TRUE(waitForText(text, QStringLiteral("bubbleText"))) << text.toStdString();
    }
};

}  // namespace

TEST_F(ChatJourney, SignInOpenAChatFromTheRailAndSendAMessage) {
    openDirectChat();
    EXPECT_TRUE(waitForText(QStringLiteral("Bence"), QStringLiteral("chatTitle")));

    send(QStringLiteral("Hello from the real window"));
    // The field is empty again, ready for the next one.
    EXPECT_TRUE(
        waitFor([&] { return shownText(find(QStringLiteral("composerField"))).isEmpty(); }));
}
