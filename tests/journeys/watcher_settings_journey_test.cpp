// The notification and camera pages from the settings: switching the
// background watcher on with the password typed into its dialog (the
// installation's watcher stood in for by the fake one built beside the
// tests), a wrong password showing the server's text, switching off, and
// picking the video upload quality; in English and Hungarian.

#include "journey.h"

#include "core/base/prefs.h"
#include "core/updates/watcher_control.h"
#include "core/updates/watcher_handoff.h"
#include "platform/credential_store.h"
#include "platform/watcher_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

class WatcherSettingsJourney : public Journey, public ::testing::WithParamInterface<const char*> {
protected:
    QString language() const { return QString::fromLatin1(GetParam()); }
    bool hu() const { return language() == QLatin1String("hu"); }
    QString tr(const char* en, const char* hungarian) const {
        return QString::fromUtf8(hu() ? hungarian : en);
    }
    void TearDown() override {
        if (!m_fake.isEmpty()) watcher_process::killAll(m_fake);
        // Under this journey's home, which the harness puts back.
        QString ignored;
        watcher_process::removeAutostart(ignored);
        Journey::TearDown();
        for (const char* name : {"QUILLO_FAKE_WATCHER_RECORD", "QUILLO_FAKE_WATCHER_STORE",
                                 "QUILLO_FAKE_WATCHER_HANDOFF"})
            qunsetenv(name);
    }
    // The client signed in, with the fake watcher where the installation's would be.
    void startSignedIn() {
        m_fake = QDir(QCoreApplication::applicationDirPath())
                     .filePath(QStringLiteral("fake_watcher/QuilloWatcher"));
        if (!QFileInfo(m_fake).isExecutable()) GTEST_SKIP() << "the fake watcher was not built";
        ASSERT_TRUE(m_record.isValid());
        // A copy of its own: switching off ends every watcher of that exact
        // path, and the journey in the other language may run beside this one.
        const QString own = m_record.filePath(QStringLiteral("QuilloWatcher"));
        ASSERT_TRUE(QFile::copy(m_fake, own));
        m_fake = own;
        startApp(language());
        signIn(QString::fromLatin1(demo::kAdminEmail));
        container().read(watcherControlProvider).setExecutablePath(m_fake);
        qputenv("QUILLO_FAKE_WATCHER_RECORD",
                QFile::encodeName(m_record.filePath(QStringLiteral("record.txt"))));
        qputenv("QUILLO_FAKE_WATCHER_STORE", QFile::encodeName(defaultCredentialStorePath()));
        qputenv("QUILLO_FAKE_WATCHER_HANDOFF", QFile::encodeName(WatcherHandoff::path()));
    }
    // The back button of the top page: the pages under it keep theirs.
    void back() { ASSERT_TRUE(clickTopmost(QStringLiteral("diagnosticsBack"))); }
    int watcherSessions() {
        const QString token = server()
                                  .signIn(QString::fromLatin1(demo::kAdminEmail))
                                  .object()
                                  .value("accessToken")
                                  .toString();
        int n = 0;
        const QJsonArray list = server()
                                    .request("GET", "/api/auth/sessions", {}, token)
                                    .object()
                                    .value("sessions")
                                    .toArray();
        for (const QJsonValue& s : list)
            if (s.toObject().value("clientLabel").toString() == "QuilloWatcher") ++n;
        return n;
    }
    void typePassword(const QString& password) {
        ASSERT_TRUE(waitShown(QStringLiteral("watcherPasswordField")));
        EXPECT_TRUE(waitStill(find(QStringLiteral("watcherPasswordField"))));
        click(QStringLiteral("watcherPasswordField"));
        type(password);
    }

    QString m_fake;
    QTemporaryDir m_record;
};

}  // namespace

TEST_P(WatcherSettingsJourney, SwitchingTheWatcherOnWithThePasswordAndOffAgain) {
    startSignedIn();
    const QString off =
        tr("Runs a lightweight tray helper so you still get message notifications after you "
           "close the app.",
           "Egy k\u00F6nny\u0171 t\u00E1lcaseg\u00E9det futtat, \u00EDgy az app bez\u00E1r\u00E1sa "
           "ut\u00E1n is megkapod az \u00FCzenet\u00E9rtes\u00EDt\u00E9seket.");
    click(QStringLiteral("railSettings"));
    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsNotificationsRow")));
    ASSERT_TRUE(waitShown(QStringLiteral("watcherSwitchRow")));
    EXPECT_TRUE(waitForText(off, QStringLiteral("settingsTileSubtitle")));
    EXPECT_TRUE(waitStill(find(QStringLiteral("watcherSwitchRow"))));
    screenshot(QStringLiteral("notifications_off_%1.png").arg(language()));

    // A wrong password: the server's words, and nothing switched on.
    click(QStringLiteral("watcherSwitchRow"));
    typePassword(QStringLiteral("not my password"));
    screenshot(QStringLiteral("notifications_password_dialog_%1.png").arg(language()));
    click(QStringLiteral("watcherPasswordOk"));
    EXPECT_TRUE(waitForText(QStringLiteral("Invalid email or password"),
                            QStringLiteral("watcherPasswordError")));
    screenshot(QStringLiteral("notifications_password_refused_%1.png").arg(language()));
    EXPECT_EQ(watcherSessions(), 0);
    EXPECT_FALSE(QFile::exists(WatcherHandoff::path()));

    // The right one, with Enter: the helper runs with a session of its own.
    click(QStringLiteral("watcherPasswordField"));
    type(QString::fromLatin1(demo::kPassword));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitGone(QStringLiteral("watcherPasswordField")));
    EXPECT_TRUE(waitForText(tr("Helper running", "A seg\u00E9d fut"),
                            QStringLiteral("settingsTileSubtitle")));
    EXPECT_EQ(watcher_process::running(m_fake).size(), 1);
    EXPECT_EQ(watcherSessions(), 1);
    EXPECT_TRUE(QFile::exists(WatcherHandoff::path()));
    screenshot(QStringLiteral("notifications_running_%1.png").arg(language()));

    // The helper is a device of its own on the sessions page.
    back();
    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsPrivacyRow")));
    click(QStringLiteral("privacySessionsRow"));
    EXPECT_TRUE(waitForText(QStringLiteral("(notifications helper)")));
    EXPECT_TRUE(waitStill(findText(QStringLiteral("(notifications helper)"))));
    screenshot(QStringLiteral("sessions_with_watcher_%1.png").arg(language()));
    click(QStringLiteral("sessionsBack"));
    ASSERT_TRUE(waitShown(QStringLiteral("privacySessionsRow")));
    back();
    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsNotificationsRow")));
    EXPECT_TRUE(waitForText(tr("Helper running", "A seg\u00E9d fut"),
                            QStringLiteral("settingsTileSubtitle")));

    // Off: the helper ends, its session and file go.
    click(QStringLiteral("watcherSwitchRow"));
    EXPECT_TRUE(waitForText(off, QStringLiteral("settingsTileSubtitle")));
    EXPECT_TRUE(waitFor([&] { return watcher_process::running(m_fake).isEmpty(); }));
    EXPECT_FALSE(QFile::exists(WatcherHandoff::path()));
    EXPECT_EQ(watcherSessions(), 0);
    back();
    ASSERT_TRUE(waitShown(QStringLiteral("settingsNotificationsRow")));
}

TEST_P(WatcherSettingsJourney, PickingTheVideoUploadQuality) {
    startSignedIn();
    click(QStringLiteral("railSettings"));
    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsCameraRow")));
    ASSERT_TRUE(waitShown(QStringLiteral("videoUploadQuality")));
    EXPECT_TRUE(waitForText(
        tr("Video upload quality", "Vide\u00F3 felt\u00F6lt\u00E9si min\u0151s\u00E9g")));
    EXPECT_TRUE(waitStill(find(QStringLiteral("segment_hd"))));
    screenshot(QStringLiteral("camera_hd_%1.png").arg(language()));
    click(QStringLiteral("segment_two_k"));
    EXPECT_TRUE(waitFor([] {
        return Prefs::instance().string(QStringLiteral("upload_video_quality")) == "two_k";
    }));
    screenshot(QStringLiteral("camera_2k_%1.png").arg(language()));
    back();
    ASSERT_TRUE(waitShown(QStringLiteral("settingsCameraRow")));
}

INSTANTIATE_TEST_SUITE_P(Languages, WatcherSettingsJourney, ::testing::Values("en", "hu"));
