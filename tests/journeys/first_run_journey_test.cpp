// What a new user sees in the first minutes: the home after the first
// sign-in, the interface in Hungarian, and what a message's info says.

#include "journey.h"

#include "services/diagnostics/device_issue_log.h"

#include <QLocale>

namespace {

class FirstRunJourney : public Journey {
protected:
    void signInAndOpenTheDirectChat(const QString& language) {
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

    void openMenuOn(const QString& text) { openMessageMenu(text); }

    // The bubble time texts on screen.
    QStringList timeTexts() {
        QStringList out;
        for (QQuickItem* t : findAll(QStringLiteral("metaTime"))) out << shownText(t);
        return out;
    }
};

}  // namespace

// The first sign-in ends on the home without an issue card: the frames that
// built the first screens are start-up, not a fault of the device.
TEST_F(FirstRunJourney, TheFirstSignInShowsNoIssueCardForTheStartUpFrames) {
    startApp();
    signIn(QString::fromLatin1(demo::kAdminEmail));
    ASSERT_TRUE(waitShown(QStringLiteral("homeCards")));
    ASSERT_TRUE(waitFor([&] {
        // A frame is drawn on each change; the rail's first rows bring some.
        window()->update();
        return DeviceIssueLog::startupSettled();
    })) << "the home never drew a quick frame";
    settle();
    EXPECT_FALSE(find(QStringLiteral("issuesHomeBanner")));
}

// In Hungarian the home's date, the bubbles' times and the forward screen
// speak Hungarian.
TEST_F(FirstRunJourney, TheHungarianInterfaceSpeaksHungarianOnTheHomeTheBubblesAndForwarding) {
    startApp(QStringLiteral("hu"));
    signIn(QString::fromLatin1(demo::kAdminEmail));
    const QString weekday = QLocale(QLocale::Hungarian).dayName(QDate::currentDate().dayOfWeek());
    EXPECT_TRUE(waitForText(weekday, QStringLiteral("homeDate")))
        << shownText(find(QStringLiteral("homeDate"))).toStdString();
    screenshot(QStringLiteral("home_hu.png"));

    click(QStringLiteral("railEntry_") + kDirectChat);
    ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    send(QStringLiteral("Szia, itthon vagyok"));
    EXPECT_TRUE(waitFor([&] { return timeTexts().contains(QStringLiteral("Most")); }))
        << timeTexts().join(", ").toStdString();
    EXPECT_FALSE(timeTexts().contains(QStringLiteral("Now")));

    openMenuOn(QStringLiteral("Szia, itthon vagyok"));
    clickShowing(QStringLiteral("messageMenuAction*"), QStringLiteral("Továbbítás"));
    ASSERT_TRUE(waitShown(QStringLiteral("forwardScreen")));
    EXPECT_TRUE(waitForText(QStringLiteral("Továbbítás ide..."), QStringLiteral("forwardTitle")));
    click(QStringLiteral("forwardTo_") + kFamilyChat);
    EXPECT_TRUE(waitForText(QStringLiteral("Továbbítva ide: Family"), QStringLiteral("toastText")));
}

// The info of an incoming message that is on screen says when it was read,
// and its lines are not cut short.
TEST_F(FirstRunJourney, AnIncomingMessageOnScreenIsReadByYouAndItsInfoLinesFit) {
    signInAndOpenTheDirectChat(QStringLiteral("en"));
    // The newest message from Bence was unread until now.
    ASSERT_TRUE(waitForText(QStringLiteral("See you tonight!"), QStringLiteral("bubbleText")));
    // Read on screen: the rail's count goes once the server has it.
    ASSERT_TRUE(waitFor([&] { return railBadge(kDirectChat).isEmpty(); }));
    // What the info's read line says when the menu opens.
    const auto readTime = [&]() -> QString {
        QQuickItem* bubble =
            findText(QStringLiteral("See you tonight!"), QStringLiteral("bubbleText"));
        if (!bubble) return {};
        rightClick(bubble);
        if (!waitShown(QStringLiteral("messageMenuCard"))) return {};
        QQuickItem* line =
            findShowing(QStringLiteral("messageMenuTimestamp*"), QStringLiteral("Read by you"));
        QString time;
        for (QQuickItem* child : line ? line->childItems() : QList<QQuickItem*>())
            if (child->objectName() == QStringLiteral("time")) time = shownText(child);
        return time;
    };
    // A menu opened before the read was recorded is closed and opened again.
    QString time;
    EXPECT_TRUE(waitFor([&] {
        time = readTime();
        if (!time.isEmpty() && time != QStringLiteral("Not yet")) return true;
        press(Qt::Key_Escape);
        waitGone(QStringLiteral("messageMenuCard"));
        return false;
    })) << "the read line says "
        << time.toStdString();
    for (QQuickItem* label : findAll(QStringLiteral("timestampLabel")))
        EXPECT_FALSE(label->property("truncated").toBool()) << shownText(label).toStdString();
    screenshot(QStringLiteral("message_info_incoming.png"));
}
