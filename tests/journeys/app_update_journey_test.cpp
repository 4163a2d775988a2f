// Self-update from the settings: a newer build in the server's feed shows as
// the hub's dot and the home card; the update page shows it with its
// changelog, downloads it with progress and "Restart to update" hands it to
// the updater (the fake one built beside the tests) and ends the client.
// Cancelling a download goes back to the offer without an error. English and
// Hungarian.

#include "journey.h"

#include "core/updates/app_update_notifier.h"
#include "core/updates/updates_folder.h"
#include "services/updates/app_update_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Runs the client against a test server whose feed holds a newer build, and follows the update
// from the offer through the download to a restart or a cancel. Each test publishes the release
// first and then starts the client, so the feed is filled before the client looks at it. The
// outcome also shows outside the window: the exit hook collects codes in m_exitCodes, and the fake
// updater leaves its record in m_dir. An empty record and no exit code mean that nothing was
// handed over.
class AppUpdateJourney : public Journey, public ::testing::WithParamInterface<const char*> {
protected:
    QString language() const { return QString::fromLatin1(GetParam()); }
    bool hu() const { return language() == QLatin1String("hu"); }
    QString tr(const char* en, const char* hungarian) const {
        return QString::fromUtf8(hu() ? hungarian : en);
    }
    void SetUp() override {
        Journey::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // The hook captures this fixture, so the previous one is kept and put back in TearDown
        // before the fixture is destroyed.
        m_previousExit = AppUpdateNotifier::setExitHook([this](int code) { m_exitCodes << code; });
        // A child process inherits these variables. The path has to stay the one record() reads,
        // or the tests would see an updater that never ran.
        qputenv("QUILLO_FAKE_UPDATER_RECORD", QFile::encodeName(m_dir.filePath("record.txt")));
        qputenv("QUILLO_FAKE_UPDATER_WAIT_MS", "0");
    }
    void TearDown() override {
        // The base class goes down first with the hook still in place, so an exit during its
        // teardown is still only recorded.
        Journey::TearDown();
        AppUpdateNotifier::setExitHook(m_previousExit);
        qunsetenv("QUILLO_FAKE_UPDATER_RECORD");
        qunsetenv("QUILLO_FAKE_UPDATER_WAIT_MS");
    }
    // Build 1.6.4 in the feed: `size` bytes, sent as `extra` says.
    void publishNewer(qint64 size, const QJsonObject& extra = {}) {
        QJsonObject spec{{"size", size}, {"seed", 11}};
        for (auto it = extra.begin(); it != extra.end(); ++it) spec.insert(it.key(), it.value());
        // The file is registered first because the server's answer supplies the sha256 that the
        // release must carry. A key missing anywhere along this chain gives an empty string, not
        // an error.
        const QString sha =
            server()
                .control("downloads", {{"files", QJsonObject{{"quillo-v1.6.4.zip", spec}}}})
                .value("files")
                .toObject()
                .value("quillo-v1.6.4.zip")
                .toObject()
                .value("sha256")
                .toString();
        // Two changelog entries carry a tag in brackets and the last has none. The page is
        // expected to split the tag off: the first test looks for "Stickers in replies" without it
        // and for "Bugfix" in the user's language.
        const QJsonObject release{
            {"platform", "windows"},
            {"buildNumber", 10604},
            {"version", "1.6.4"},
            {"label", "v1.6.4-260801"},
            {"file", "quillo-v1.6.4.zip"},
            {"sizeBytes", size},
            {"sha256", sha},
            {"changelog", QJsonArray{"[Feature] Stickers in replies",
                                     "[Bugfix] Crash when leaving a call", "Smaller download"}}};
        server().control("downloads", {{"releases", QJsonArray{release}}});
    }
    // The client signed in, its updater (the fake one) in an install folder
    // of the journey's own.
    void startSignedIn() {
        const QString built = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("fake_updater/quillo_updater"));
        if (!QFileInfo(built).isExecutable()) GTEST_SKIP() << "the fake updater was not built";
        QDir(m_dir.path()).mkpath(QStringLiteral("install"));
        // QFile::copy neither creates folders nor overwrites, so the folder is made first and must
        // not hold an updater yet; each test has its own m_dir.
        ASSERT_TRUE(QFile::copy(built, m_dir.filePath(QStringLiteral("install/quillo_updater"))));
        startApp(language());
        // Needs the container, so it comes after startApp. The cast gives null if the provider
        // holds another implementation. The override is set before signing in, so the signed-in
        // client already points at the test's folder.
        auto* service =
            dynamic_cast<AppUpdateService*>(&container().read(appUpdateServiceProvider));
        ASSERT_NE(service, nullptr);
        service->setInstallDirOverride(m_dir.filePath(QStringLiteral("install")));
        signIn(QString::fromLatin1(demo::kAdminEmail));
    }
    // A missing file gives an empty list, so callers can poll this while the updater has yet to
    // write. Empty parts are skipped, so a trailing newline adds no line.
    QStringList record() const {
        QFile f(m_dir.filePath(QStringLiteral("record.txt")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    void openUpdatePage() {
        click(QStringLiteral("railSettings"));
        ASSERT_TRUE(scrollIntoView(QStringLiteral("settingsList"),
                                   QStringLiteral("settingsAppUpdatesRow")));
        EXPECT_TRUE(waitShown(QStringLiteral("settingsAppUpdatesDot")));
        EXPECT_TRUE(waitStill(find(QStringLiteral("settingsAppUpdatesRow"))));
        screenshot(QStringLiteral("update_hub_dot_%1.png").arg(language()));
        ASSERT_TRUE(scrollAndClick(QStringLiteral("settingsList"),
                                   QStringLiteral("settingsAppUpdatesRow")));
        ASSERT_TRUE(waitShown(QStringLiteral("updateReleaseCard")));
    }

    QTemporaryDir m_dir;
    QList<int> m_exitCodes;
    AppUpdateNotifier::ExitHook m_previousExit;
};

}  // namespace

TEST_P(AppUpdateJourney, NewerBuildDownloadsAndRestartHandsItToTheUpdater) {
    // 3 MB in 64 KB chunks makes 48 chunks; with 15 ms for each the transfer lasts about 0.7
    // seconds, long enough for the progress card to be seen.
    publishNewer(3 * 1024 * 1024, {{"chunkBytes", 65536}, {"chunkDelayMs", 15}});
    startSignedIn();
    // The home card offers it, below the cats' cards, which push it down as
    // they fill in: scrolled to as a person would once they are there.
    ASSERT_TRUE(waitShown(QStringLiteral("kittenWeightDiffRow")));
    ASSERT_TRUE(waitForTextInList(QStringLiteral("homeCardsScroller"),
                                  tr("Update available", "Friss\u00EDt\u00E9s el\u00E9rhet\u0151"),
                                  QStringLiteral("appUpdateHomeCardTitle")));
    // 3 * 1024 * 1024 bytes read as 3.0 MB only when a megabyte is 1024 * 1024 bytes; in units of
    // 1,000,000 the line would say 3.1.
    EXPECT_TRUE(waitForTextInList(QStringLiteral("homeCardsScroller"),
                                  QStringLiteral("v1.6.4-260801 \u00B7 3.0 MB"),
                                  QStringLiteral("appUpdateHomeCardLine")));
    EXPECT_TRUE(waitStill(find(QStringLiteral("appUpdateHomeCard"))));
    screenshot(QStringLiteral("update_home_card_%1.png").arg(language()));

    openUpdatePage();
    EXPECT_TRUE(waitForText(QStringLiteral("v1.6.4-260801")));
    EXPECT_TRUE(
        waitForText(QStringLiteral("Stickers in replies"), QStringLiteral("changelogLine")));
    EXPECT_TRUE(waitForText(tr("Bugfix", "Hibajav\u00EDt\u00E1s")));
    EXPECT_TRUE(waitStill(find(QStringLiteral("updateReleaseButton"))));
    screenshot(QStringLiteral("update_available_%1.png").arg(language()));

    clickText(tr("Download", "Let\u00F6lt\u00E9s"), QStringLiteral("updateReleaseButton"));
    ASSERT_TRUE(waitShown(QStringLiteral("updateProgressCard")));
    // Waits for a visible amount before the picture is taken. The label may not exist yet, hence
    // the null check; one chunk is 0.0625 MB, which is enough to leave 0.00 behind.
    EXPECT_TRUE(waitFor([&] {
        const QQuickItem* received = find(QStringLiteral("updateBytesReceived"));
        return received && shownText(received).endsWith(QStringLiteral("MB")) &&
               !shownText(received).startsWith(QStringLiteral("0.00"));
    }));
    screenshot(QStringLiteral("update_downloading_%1.png").arg(language()));

    ASSERT_TRUE(waitShown(QStringLiteral("updateReadyCard"), 120000));
    EXPECT_TRUE(
        waitForText(tr("Restart to update", "\u00DAjraind\u00EDt\u00E1s a friss\u00EDt\u00E9shez"),
                    QStringLiteral("updateReleaseButton")));
    EXPECT_TRUE(waitStill(find(QStringLiteral("updateReleaseButton"))));
    screenshot(QStringLiteral("update_ready_%1.png").arg(language()));

    clickText(tr("Restart to update", "\u00DAjraind\u00EDt\u00E1s a friss\u00EDt\u00E9shez"),
              QStringLiteral("updateReleaseButton"));
    ASSERT_TRUE(waitFor([&] { return !m_exitCodes.isEmpty(); }));
    EXPECT_EQ(m_exitCodes, QList<int>{0});
    // The updater is a process of its own and may write after the exit was recorded, so both lines
    // are awaited before they are read.
    ASSERT_TRUE(waitFor([&] { return record().size() >= 2; }));
    const QStringList lines = record();
    EXPECT_FALSE(lines.value(0).contains(m_dir.filePath(QStringLiteral("install"))));
    // The client runs inside the test process, so the pid it passes is this one. The arguments are
    // joined by "|"; only the start and the end are compared, which leaves the path after --zip
    // open.
    EXPECT_TRUE(lines.value(1).startsWith(
        QStringLiteral("args --pid|%1|--zip|").arg(QCoreApplication::applicationPid())));
    EXPECT_TRUE(lines.value(1).endsWith(QStringLiteral("|--target|%1|--exe|quillo")
                                            .arg(m_dir.filePath(QStringLiteral("install")))));
}

TEST_P(AppUpdateJourney, CancelGoesBackToTheOfferWithoutAnError) {
    // The transfer stops after 256 KB and waits: the download is still running when Cancel is
    // clicked.
    publishNewer(4 * 1024 * 1024, {{"chunkBytes", 65536}, {"holdAfter", 262144}});
    startSignedIn();
    openUpdatePage();
    // One button serves the whole page: its caption goes from Download to Cancel and back, so each
    // click names the text it expects.
    clickText(tr("Download", "Let\u00F6lt\u00E9s"), QStringLiteral("updateReleaseButton"));
    ASSERT_TRUE(waitShown(QStringLiteral("updateProgressCard")));
    EXPECT_TRUE(waitForText(tr("Cancel", "M\u00E9gse"), QStringLiteral("updateReleaseButton")));
    clickText(tr("Cancel", "M\u00E9gse"), QStringLiteral("updateReleaseButton"));
    ASSERT_TRUE(waitGone(QStringLiteral("updateProgressCard")));
    EXPECT_TRUE(
        waitForText(tr("Download", "Let\u00F6lt\u00E9s"), QStringLiteral("updateReleaseButton")));
    // Looked up only once Download is back, when an error card would have had its chance to show.
    EXPECT_EQ(find(QStringLiteral("updateErrorCard")), nullptr);
    EXPECT_TRUE(waitStill(find(QStringLiteral("updateReleaseButton"))));
    screenshot(QStringLiteral("update_cancelled_%1.png").arg(language()));
    EXPECT_TRUE(record().isEmpty());
    EXPECT_TRUE(m_exitCodes.isEmpty());
}

TEST_P(AppUpdateJourney, TheHomeCardOpensThePageAndFollowsTheDownload) {
    // Held after 256 KB: the download is still running back on the home.
    publishNewer(4 * 1024 * 1024, {{"chunkBytes", 65536}, {"holdAfter", 262144}});
    startSignedIn();
    ASSERT_TRUE(waitShown(QStringLiteral("kittenWeightDiffRow")));
    ASSERT_TRUE(waitForTextInList(QStringLiteral("homeCardsScroller"),
                                  tr("Update available", "Friss\u00EDt\u00E9s el\u00E9rhet\u0151"),
                                  QStringLiteral("appUpdateHomeCardTitle")));
    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("homeCardsScroller"), QStringLiteral("appUpdateHomeCard")));
    ASSERT_TRUE(waitShown(QStringLiteral("updateReleaseCard")));
    clickText(tr("Download", "Let\u00F6lt\u00E9s"), QStringLiteral("updateReleaseButton"));
    ASSERT_TRUE(waitShown(QStringLiteral("updateProgressCard")));
    // Leaves the page while the transfer is held, so the download has to outlive the page that
    // started it.
    click(QStringLiteral("diagnosticsBack"));
    // The card follows the running download.
    ASSERT_TRUE(waitForTextInList(
        QStringLiteral("homeCardsScroller"),
        tr("Downloading update\u2026", "Friss\u00EDt\u00E9s let\u00F6lt\u00E9se\u2026"),
        QStringLiteral("appUpdateHomeCardTitle")));
    // At the hold 262144 of 4194304 bytes are in, 6.25 percent. Only the label's presence is
    // checked, not its value.
    ASSERT_TRUE(scrollIntoView(QStringLiteral("homeCardsScroller"),
                               QStringLiteral("appUpdateHomeCardPercent")));
    EXPECT_TRUE(waitStill(find(QStringLiteral("appUpdateHomeCard"))));
    screenshot(QStringLiteral("update_home_card_downloading_%1.png").arg(language()));
    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("homeCardsScroller"), QStringLiteral("appUpdateHomeCard")));
    ASSERT_TRUE(waitShown(QStringLiteral("updateProgressCard")));
    clickText(tr("Cancel", "M\u00E9gse"), QStringLiteral("updateReleaseButton"));
    ASSERT_TRUE(waitGone(QStringLiteral("updateProgressCard")));
    EXPECT_TRUE(record().isEmpty());
}

// Runs each test once per language. The code also goes into the screenshot names, so the two runs
// do not overwrite each other's pictures.
INSTANTIATE_TEST_SUITE_P(Languages, AppUpdateJourney, ::testing::Values("en", "hu"));
