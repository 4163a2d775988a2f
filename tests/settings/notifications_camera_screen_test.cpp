// "Notifications" and "Camera" offscreen, in English and Hungarian: the
// watcher switch's subtitle by status, the password dialog with the server's
// refusal, and the quality button storing what it picks by name.
#include "screens/settings/settings_camera_screen.h"
#include "screens/settings/settings_notifications_screen.h"

#include "chat_client_fixture.h"
#include "core/base/prefs.h"
#include "core/prefs/chat_prefs.h"
#include "core/shell/localizations.h"
#include "core/updates/watcher_control.h"
#include "core/updates/watcher_handoff.h"
#include "dev_server_view_fixture.h"
#include "platform/watcher_process.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Runs the two pages against the dev server with a harmless program in place of the watcher.
// signIn() has to come before showNotifications() or showCamera(), as both build their model on
// the current client's container; calling it again replaces window and client.
class WatcherScreensTest : public DevServerViewTest {
protected:
    void SetUp() override {
        DevServerViewTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        WatcherHandoff::overridePath(m_dir.filePath("handoff.dat"));
        // A stand-in program under the watcher's name: a copy of "sleep".
        m_exe = m_dir.filePath("bin/QuilloWatcher");
        QDir().mkpath(m_dir.filePath("bin"));
        // QFile::copy() creates no directories, hence the mkpath() before it. It carries the
        // permissions over, so the copy can be executed; where "sleep" is not found the source
        // path is empty, the copy fails and the test stops here.
        ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable("sleep"), m_exe));
    }
    void TearDown() override {
        closeView();
        // The process may still be running from the last case. Waiting after kill() makes sure it
        // has ended before the directory holding its program is removed.
        if (m_running.state() != QProcess::NotRunning) {
            m_running.kill();
            m_running.waitForFinished();
        }
        m_client.reset();
        // The chosen quality outlives the client, so it is put back for the tests that follow; the
        // camera test ends on "sd".
        preloadUploadVideoQualitySetting(UploadVideoQuality::hd);
        QString ignored;
        watcher_process::removeAutostart(ignored);
        WatcherHandoff::overridePath({});
        ViewTest::TearDown();
    }

    // A new window and client (the view goes before the client whose
    // models it shows; the old client first: it puts the preferences file
    // back as it goes).
    void signIn(const QString& locale) {
        closeView();
        view = std::make_unique<QQuickView>();
        // Every QQuickView brings an engine of its own, so the import path has to be given to each
        // new window.
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setColor(Qt::white);
        // Not covered by the assignment below, which would build the new client before destroying
        // the old one. The old client would then put back its preferences file over the one the
        // new client had just set.
        m_client.reset();
        m_client = std::make_unique<ChatClient>(m_dir.filePath("client"), server->baseUrl());
        m_client->container.read(appLocalizationsProvider).setLocale(locale);
        m_client->container.read(watcherControlProvider).setExecutablePath(m_exe);
        ASSERT_TRUE(m_client->signIn(QString::fromLatin1(demo::kAdminEmail)));
    }
    SettingsNotificationsScreenModel* showNotifications() {
        auto* model = new SettingsNotificationsScreenModel(m_client->container);
        show("screens/settings/SettingsNotificationsScreen.qml",
             {{"model", QVariant::fromValue(model)}});
        model->setParent(view->rootObject());
        view->resize(560, 700);
        settle(50);
        return model;
    }
    SettingsCameraScreenModel* showCamera() {
        auto* model = new SettingsCameraScreenModel(m_client->container);
        show("screens/settings/SettingsCameraScreen.qml", {{"model", QVariant::fromValue(model)}});
        model->setParent(view->rootObject());
        view->resize(560, 700);
        settle(50);
        return model;
    }
    QString subtitle() const {
        // Looks only inside the switch's own row, since the object name says nothing about which
        // tile it belongs to. Without a match the result is empty and fails a startsWith() check.
        for (QQuickItem* i : item("watcherSwitchRow")->findChildren<QQuickItem*>())
            if (i->objectName() == "settingsTileSubtitle") return i->property("text").toString();
        return {};
    }
    // Looked up on each call, because signIn() replaces the client and with it the container that
    // holds the notifier.
    WatcherControlNotifier& watcher() { return m_client->container.read(watcherControlProvider); }

    QTemporaryDir m_dir;
    QString m_exe;
    QProcess m_running;
    std::unique_ptr<ChatClient> m_client;
};

}  // namespace

TEST_F(WatcherScreensTest, SwitchSubtitleFollowsTheStatus) {
    // While the switch is off the subtitle describes the helper, whether or not its process runs;
    // only with the switch on does the process decide between "running" and "stopped". The texts
    // are beginnings, not whole subtitles.
    const struct {
        const char* locale;
        bool enabled;
        bool running;
        const char* text;
    } cases[] = {
        {"en", false, false, "Runs a lightweight tray helper so you still get message"},
        {"en", false, true, "Runs a lightweight tray helper so you still get message"},
        {"en", true, false, "Helper stopped"},
        {"en", true, true, "Helper running"},
        {"hu", true, false, "A seg\u00E9d le\u00E1ll\u00EDtva"},
        {"hu", true, true, "A seg\u00E9d fut"},
        {"hu", false, false, "Egy k\u00F6nny\u0171 t\u00E1lcaseg\u00E9det futtat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + (c.enabled ? " on" : " off") +
                     (c.running ? " running" : " stopped"));
        signIn(QString::fromLatin1(c.locale));
        // Written after signIn(), since each client brings its own preferences file, and before
        // the page is shown, so the page opens with this value.
        Prefs::instance().setBool(kWatcherEnabledPrefKey, c.enabled);
        // m_running outlives a case, so it is started or killed only when this case needs another
        // state than the last one left. The argument is the sleep time in seconds, long enough for
        // the process to stay alive through the checks.
        if (c.running && m_running.state() == QProcess::NotRunning) {
            m_running.start(m_exe, {"600"});
            ASSERT_TRUE(m_running.waitForStarted());
        } else if (!c.running && m_running.state() != QProcess::NotRunning) {
            m_running.kill();
            m_running.waitForFinished();
        }
        showNotifications();
        // The notifier finds out about the process in its own time, so the subtitle is read only
        // once its state agrees with the case.
        ASSERT_TRUE(QTest::qWaitFor([&] { return watcher().state().running == c.running; }, 5000));
        settle(20);
        EXPECT_TRUE(subtitle().startsWith(QString::fromUtf8(c.text))) << subtitle().toStdString();
        // The switch shows the stored wish and not the process: with the preference on and the
        // helper stopped it stays checked.
        EXPECT_EQ(item("watcherSwitchRow")->property("checked").toBool(), c.enabled);
        grab(QStringLiteral("notifications_%1_%2_%3.png")
                 .arg(c.locale, c.enabled ? "on" : "off", c.running ? "running" : "stopped"));
    }
}

TEST_F(WatcherScreensTest, WrongPasswordShowsTheServersTextInTheDialog) {
    signIn("en");
    auto* model = showNotifications();
    // Turning the switch on only asks for the password at first; nothing may be stored until the
    // server has accepted it.
    model->setWatcherEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("watcherPasswordField"); }, 5000));
    settle(50);
    grab("notifications_password_dialog_en.png");
    model->submitPassword("wrong password");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("watcherPasswordError"); }, 10000));
    EXPECT_EQ(textOf("watcherPasswordError"), "Invalid email or password");
    EXPECT_TRUE(shown("watcherPasswordField"));
    // Asks for the key and not its value, so even a stored "false" would fail. Along with the
    // missing handoff file and the switch still off, this shows that a refusal leaves nothing
    // behind.
    EXPECT_FALSE(Prefs::instance().contains(kWatcherEnabledPrefKey));
    EXPECT_FALSE(QFile::exists(WatcherHandoff::path()));
    EXPECT_FALSE(model->watcherEnabled());
    grab("notifications_password_refused_en.png");
}

TEST_F(WatcherScreensTest, CameraStoresTheQualityByItsName) {
    // The default of a fresh installation, whatever an earlier test chose.
    preloadUploadVideoQualitySetting(UploadVideoQuality::hd);
    signIn("en");
    auto* model = showCamera();
    UploadVideoQualityNotifier& quality = m_client->container.read(uploadVideoQualityProvider);
    EXPECT_EQ(model->quality(), "hd");
    grab("camera_hd_en.png");

    // The segments carry the stored names, so this tap has to arrive as "two_k" in three places:
    // the notifier, the preferences and the model.
    click("segment_two_k");
    settle(20);
    EXPECT_EQ(quality.state(), UploadVideoQuality::twoK);
    EXPECT_EQ(Prefs::instance().string("upload_video_quality"), "two_k");
    EXPECT_EQ(model->quality(), "two_k");

    // An empty selection, an unknown name and the selected segment change nothing.
    int changes = 0;
    // Connected only after the first change, so the count starts at zero with "two_k" selected.
    // The model is also the context object, which ends the connection when it is deleted.
    QObject::connect(model, &SettingsCameraScreenModel::qualityChanged, model, [&] { ++changes; });
    model->chooseQuality({});
    model->chooseQuality("4k");
    click("segment_two_k");
    settle(20);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Prefs::instance().string("upload_video_quality"), "two_k");

    // A real change after the three ignored ones shows that the control still responds.
    click("segment_sd");
    settle(20);
    EXPECT_EQ(Prefs::instance().string("upload_video_quality"), "sd");
    grab("camera_sd_en.png");
}

TEST_F(WatcherScreensTest, CameraInHungarian) {
    signIn("hu");
    showCamera();
    EXPECT_EQ(root->property("title").toString(), "Kamera");
    grab("camera_hd_hu.png");
}
