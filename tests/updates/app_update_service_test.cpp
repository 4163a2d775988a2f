// The self-update against the dev server's download area: the feed, the
// streamed and verified download, the clean-up, the hand-off to a fake
// updater program, and the state machine that drives them, including what
// must never run or change when an archive, a name or the server is not to
// be trusted.

#include "services/updates/app_update_service.h"

#include "await_task.h"
#include "core/base/clock.h"
#include "core/db/local_db.h"
#include "core/net/api_client.h"
#include "core/updates/app_update_errors.h"
#include "core/updates/app_update_notifier.h"
#include "core/updates/changelog_groups.h"
#include "core/updates/remote_release.h"
#include "core/updates/updates_folder.h"
#include "dev_server.h"
#include "fake_clock.h"
#include "l10n/app_localizations.h"
#include "services/storage/storage_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A file that is missing or can't be opened reads as empty. record() relies on this while the
// updater has not written its file yet.
QByteArray updateTestRead(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The default platform is the one the service picks from the feed; other values make entries it
// has to pass over.
QJsonObject releaseJson(int build, const QString& file, const QString& sha, qint64 size,
                        const QString& platform = QStringLiteral("windows")) {
    // A build number packs the version as major * 10000 + minor * 100 + patch: 10604 gives 10604 /
    // 10000 = 1, 106 % 100 = 6 and 10604 % 100 = 4, so version 1.6.4 and label v1.6.4-260801.
    const int major = build / 10000, minor = build / 100 % 100, patch = build % 100;
    return QJsonObject{
        {"platform", platform},
        {"buildNumber", build},
        {"version", QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch)},
        {"label", QStringLiteral("v%1.%2.%3-260801").arg(major).arg(minor).arg(patch)},
        {"file", file},
        {"sizeBytes", size},
        {"sha256", sha},
        {"changelog", QJsonArray{"[Feature] Dark mode", "Misc tweaks"}}};
}

// The fixture: a dev server, an updates folder, an install folder with a
// copy of the fake updater and a database, all of this test's own.
class AppUpdateTest : public ::testing::Test {
protected:
    // The server is shared by the tests, hence the reset before anything is published. The folder
    // override, the environment and the exit hook belong to the whole process, so TearDown has to
    // undo each of them.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        server().control("reset");
        QDir(m_dir.path()).mkpath("updates");
        QDir(m_dir.path()).mkpath("install");
        QDir(m_dir.path()).mkpath("temp");
        setAppUpdatesDirectoryOverride(updatesDir());
        // Set in the test's own environment because the updater is started as a process of its own
        // and inherits it.
        qputenv("QUILLO_FAKE_UPDATER_RECORD", QFile::encodeName(recordPath()));
        qputenv("QUILLO_FAKE_UPDATER_WAIT_MS", "0");
        // The hook notes the exit code and returns, so an install can run to its end inside the
        // test process. The hook that was there is kept for TearDown.
        m_previousExit = AppUpdateNotifier::setExitHook([this](int code) { m_exitCodes << code; });
        makeContainer(server().baseUrl().toString());
    }
    // The container goes first, while the hook and the folder override still hold for whatever its
    // objects do as they end. The hook captures this fixture, so it must not stay installed after
    // it.
    void TearDown() override {
        m_container.reset();
        AppUpdateNotifier::setExitHook(m_previousExit);
        setAppUpdatesDirectoryOverride({});
        qunsetenv("QUILLO_FAKE_UPDATER_RECORD");
        qunsetenv("QUILLO_FAKE_UPDATER_WAIT_MS");
    }

    // Tests call this again to change the server or the installed build. It must come before
    // notifier() and before references into the container are taken, because the old container and
    // its objects are destroyed here. The database file stays the same.
    void makeContainer(const QString& serverUrl, int installedBuild = 10603) {
        m_notifier = nullptr;
        // Dropped before the new one is made, so the old database object is gone before the same
        // file is opened again.
        m_container.reset();
        m_container = std::make_unique<ProviderContainer>();
        m_container->overrideWith(apiProvider, std::make_unique<ApiClient>(serverUrl));
        m_container->overrideWith(clockProvider, std::make_unique<ClockHolder>(m_clock));
        LocalDbOptions db;
        db.path = m_dir.filePath("quillo.db");
        m_container->overrideWith(localDbProvider, std::make_unique<LocalDb>(db));
        // The tables must be ready before a test or the notifier reads or saves a rollback row.
        awaitTask(m_container->read(localDbProvider).init());
        auto service =
            std::make_unique<AppUpdateService>([serverUrl] { return serverUrl; }, nullptr);
        // Installed files, updater copies and the installed version all come from the test, so
        // nothing depends on where the test program itself lies.
        service->setInstallDirOverride(installDir());
        service->setUpdaterCopyFolderOverride(m_dir.filePath("temp"));
        // Build and label belong together: 10604 gives v1.6.4-260708. The last value stays 1.6.3
        // whichever build is passed.
        service->setInstalledInfoOverride(InstalledBuildInfo{installedBuild,
                                                             QStringLiteral("v%1.%2.%3-260708")
                                                                 .arg(installedBuild / 10000)
                                                                 .arg(installedBuild / 100 % 100)
                                                                 .arg(installedBuild % 100),
                                                             QStringLiteral("1.6.3")});
        // The container gets the service as an AppUpdateBackend; this pointer keeps the concrete
        // type, whose methods the tests call directly. It is set anew with each container.
        m_service = service.get();
        m_container->overrideWith<AppUpdateBackend>(appUpdateServiceProvider, std::move(service));
    }
    // The notifier, made by hand so its bootstrap runs when the test says.
    AppUpdateNotifier& notifier() {
        // Built on first use and then kept, so a test can store rows or publish a feed before the
        // notifier exists. The reference is good until the next makeContainer().
        if (!m_notifier) {
            m_container->overrideWith(appUpdateProvider,
                                      std::make_unique<AppUpdateNotifier>(
                                          *m_service, m_clock, m_container->read(localDbProvider)));
            m_notifier = &m_container->read(appUpdateProvider);
        }
        return *m_notifier;
    }
    // The copy must be called quillo_updater, the name the service looks for in the install
    // folder. Tests about a missing updater leave this call out.
    void installFakeUpdater() {
        const QString fake = qEnvironmentVariable("QUILLO_FAKE_UPDATER");
        ASSERT_FALSE(fake.isEmpty());
        ASSERT_TRUE(QFile::copy(fake, QDir(installDir()).filePath("quillo_updater")));
    }

    // Publishes archives and a feed of the given releases; answers name → sha256.
    QJsonObject publish(const QJsonObject& files, const QJsonValue& releases = QJsonValue::Null,
                        const QJsonValue& version = QJsonValue::Null) {
        // A null argument leaves its key out of the request. To take a feed away, a test sends the
        // null itself through control(), as the fallback test does.
        QJsonObject body{{"files", files}};
        if (!releases.isNull()) body.insert("releases", releases);
        if (!version.isNull()) body.insert("version", version);
        return server().control("downloads", body).value("files").toObject();
    }
    // One newer release (10604) of `size` bytes, published with its digest.
    RemoteReleaseInfo publishNewer(qint64 size = 300000, const QJsonObject& extra = {}) {
        // Keys in `extra` are inserted last and so win over the defaults. They shape the transfer:
        // cutAfter ends it early, holdAfter stalls it, chunkBytes and chunkDelayMs slow it down.
        QJsonObject spec{{"size", size}, {"seed", 7}};
        for (auto it = extra.begin(); it != extra.end(); ++it) spec.insert(it.key(), it.value());
        // Two requests are needed: the digest is known only once the archive is published, and the
        // feed has to carry that digest.
        const QJsonObject files = publish({{"quillo-v1.6.4.zip", spec}});
        const QString sha = files.value("quillo-v1.6.4.zip").toObject().value("sha256").toString();
        const QJsonObject release = releaseJson(10604, "quillo-v1.6.4.zip", sha, size);
        server().control("downloads", {{"releases", QJsonArray{release}}});
        // Parsed from the very JSON in the feed, so tests can compare it as a whole with the
        // release the notifier ends up with.
        return *RemoteReleaseInfo::fromJson(release);
    }
    // Names asked for in the download area, feed files such as releases.json included. Reading
    // this list adds nothing to it, so tests can compare its length before and after a step.
    QStringList requests() {
        QStringList out;
        for (const QJsonValue& v :
             server().get("/api/test/downloads/requests").value("requests").toArray())
            out << v.toString();
        return out;
    }
    // Hidden files are listed too, so a leftover under a dotted name would also fail a test that
    // expects an empty folder. The order is by name, which the expected lists follow.
    QStringList updatesFiles() const {
        return QDir(updatesDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The first line names the running program, the second its arguments, and later ones say what
    // it saw of the client. Before the file exists the list is empty.
    QStringList record() const {
        return QString::fromUtf8(updateTestRead(recordPath())).split('\n', Qt::SkipEmptyParts);
    }
    bool updaterStarted() const { return QFileInfo::exists(recordPath()); }
    // The wait keeps the event loop running and reads the file anew each time, since the updater
    // writes it from another process. After 20 seconds it gives up with false.
    bool waitForRecord(const QString& line) {
        return QTest::qWaitFor([&] { return record().contains(line); }, 20000);
    }

    static DevServer& server() { return DevServer::shared(); }
    QString updatesDir() const { return m_dir.filePath("updates"); }
    QString installDir() const { return m_dir.filePath("install"); }
    QString recordPath() const { return m_dir.filePath("updater_record.txt"); }
    LocalDb& db() { return m_container->read(localDbProvider); }

    // Declared first and so destroyed last, after the container whose database lies in this
    // folder.
    QTemporaryDir m_dir;
    FakeClock m_clock;
    std::unique_ptr<ProviderContainer> m_container;
    AppUpdateService* m_service = nullptr;
    AppUpdateNotifier* m_notifier = nullptr;
    QList<int> m_exitCodes;
    AppUpdateNotifier::ExitHook m_previousExit;
};

// The task is taken by value so that it lives in this coroutine's frame while it runs. The flag is
// set after a normal end; an exception skips it and comes out where the returned task is awaited.
QCoro::Task<void> runToEnd(QCoro::Task<void> task, bool* done) {
    co_await std::move(task);
    *done = true;
}

// Runs the install while the fake clock lets the 400 ms before the end pass.
void installAndWait(FakeClock& clock, AppUpdateNotifier& n) {
    bool done = false;
    // The install starts with this call and runs on while the loop below waits. `done` must
    // outlive it, as the coroutine holds its address.
    auto running = runToEnd(n.installUpdate(), &done);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The test can't tell when the install begins its delay, so the clock moves by a whole
            // delay at each poll until the task ends. An install that fails before the delay ends
            // the same way.
            clock.advance(AppUpdateNotifier::kExitDelayMs);
            return done;
        },
        20000));
    // The flag tells that the task is over; awaiting it as well lets go of it in an orderly way.
    awaitTask(std::move(running));
}

}  // namespace

// ---- the feed's records and names ----

TEST(AppUpdateRelease, RecordsParseByTheirTypes) {
    struct Case {
        const char* json;
        bool parses;
        int build;
        int changelogLines;
    };
    // Fractions are cut (10604.9 gives 10604), and a changelog that isn't a list counts as empty,
    // while entries of other types inside a list still count as lines. A wrong type for build,
    // file or version refuses the whole record, but null is taken as absent.
    const Case cases[] = {
        {R"({"buildNumber":10604.9,"file":"a.zip","sizeBytes":5.5})", true, 10604, 0},
        {R"({"buildNumber":10604,"file":"a.zip","changelog":"not a list"})", true, 10604, 0},
        {R"({"buildNumber":10604,"file":"a.zip","changelog":["x", 2, true]})", true, 10604, 3},
        {R"({"buildNumber":"10604","file":"a.zip"})", false, 0, 0},
        {R"({"buildNumber":10604,"file":7})", false, 0, 0},
        {R"({"buildNumber":10604,"file":"a.zip","version":1})", false, 0, 0},
        {R"({"buildNumber":null,"file":null})", true, 0, 0},
    };
    for (const Case& c : cases) {
        const auto r = RemoteReleaseInfo::fromJson(QJsonDocument::fromJson(c.json).object());
        ASSERT_EQ(r.has_value(), c.parses) << c.json;
        if (!r) continue;
        EXPECT_EQ(r->buildNumber, c.build) << c.json;
        EXPECT_EQ(r->changelog.size(), c.changelogLines) << c.json;
    }
    // Digests are stored in lower case, so a feed may write them either way. The record parses
    // without build or file, because whether it can be used is asked separately through
    // isUsable().
    const auto upper = RemoteReleaseInfo::fromJson(QJsonObject{{"sha256", "ABCDEF"}});
    EXPECT_EQ(upper->sha256, "abcdef");
}

TEST(AppUpdateRelease, OnlyPlainFileNamesAreLocalNames) {
    struct Case {
        const char* file;
        const char* local;  // empty: the release is unusable
    };
    // What follows the last slash or backslash is the candidate name. It is refused when empty,
    // "." or "..", or when it holds a colon, a space or a letter outside ASCII; refused names come
    // out as an empty string.
    const Case cases[] = {
        {"quillo-v1.6.4.zip", "quillo-v1.6.4.zip"},
        {"windows/quillo-v1.6.4.zip", "quillo-v1.6.4.zip"},
        {"windows\\quillo_v1.6.4.zip", "quillo_v1.6.4.zip"},
        {".", ""},
        {"..", ""},
        {"windows/..", ""},
        {"a/", ""},
        {"quillo.zip:stream", ""},
        {"C:evil.zip", ""},
        {"quillo v1.6.4.zip", ""},
        {"quillo-\u00E9.zip", ""},
    };
    for (const Case& c : cases) {
        RemoteReleaseInfo r;
        r.buildNumber = 10604;
        r.file = QString::fromUtf8(c.file);
        EXPECT_EQ(r.localName(), QString::fromUtf8(c.local)) << c.file;
        // The build number is valid throughout the table, so usability depends on the local name
        // alone.
        EXPECT_EQ(r.isUsable(), *c.local != 0) << c.file;
    }
    // The other half of the rule: a good name is not enough when the build number is 0.
    RemoteReleaseInfo zero;
    zero.file = "quillo-v1.6.4.zip";
    EXPECT_FALSE(zero.isUsable());
}

TEST(AppUpdateRelease, DownloadAreaIsHttpsOrLoopback) {
    // The server address may end in a slash or not; the area gets exactly one before "downloads"
    // and one at its end.
    EXPECT_EQ(appUpdateDownloadArea("https://chat.example.org/")->toString(),
              "https://chat.example.org/downloads/");
    EXPECT_EQ(appUpdateDownloadArea("http://127.0.0.1:4000")->toString(),
              "http://127.0.0.1:4000/downloads/");
    EXPECT_TRUE(appUpdateDownloadArea("http://localhost:4000").has_value());
    // Loopback counts by name, by IPv4 and by IPv6 address. An address in the local network, as in
    // the 192.168 case below, does not and needs https.
    EXPECT_TRUE(appUpdateDownloadArea("http://[::1]:4000").has_value());
    EXPECT_FALSE(appUpdateDownloadArea("http://chat.example.org").has_value());
    EXPECT_FALSE(appUpdateDownloadArea("http://192.168.1.5:4000").has_value());
    EXPECT_FALSE(appUpdateDownloadArea("ftp://chat.example.org").has_value());
    EXPECT_FALSE(appUpdateDownloadArea("").has_value());
    const QUrl area("https://chat.example.org/downloads/");
    // The slash inside the name becomes %2F, so the name stays one path segment below downloads/
    // and can't lead to another folder of the server.
    EXPECT_EQ(appUpdateDownloadUrl(area, "windows/quillo-v1.6.4.zip").toString(QUrl::FullyEncoded),
              "https://chat.example.org/downloads/windows%2Fquillo-v1.6.4.zip");
    EXPECT_EQ(appUpdateDownloadUrl(area, "a b(1)!.zip").toString(QUrl::FullyEncoded),
              "https://chat.example.org/downloads/a%20b(1)!.zip");
}

TEST(AppUpdateRelease, BuildNumbersOfFileNames) {
    // 1.6.4 gives 1 * 10000 + 6 * 100 + 4 = 10604. The version needs its "v" in front; without it
    // the answer is nullopt, not 0, so the clean-up can tell such files apart.
    EXPECT_EQ(buildNumberFromUpdateFilename("quillo-v1.6.4-windows.zip"), 10604);
    EXPECT_EQ(buildNumberFromUpdateFilename("x-v1.5.9.zip"), 10509);
    EXPECT_EQ(buildNumberFromUpdateFilename("notes.txt"), std::nullopt);
    EXPECT_EQ(buildNumberFromUpdateFilename("quillo-1.6.4.zip"), std::nullopt);
}

TEST(AppUpdateChangelog, LinesGoToTheirGroupsInOrder) {
    const QList<ChangelogGroup> groups =
        parseChangelogGroups({"[Feature] Dark mode", "[BUGFIX]  crash on start ", "Misc tweaks", "",
                              "[feature]no space", "[Improvement]\tfaster start"});
    // Groups come in a fixed order (feature, improvement, bugfix, other), not in that of the
    // lines: the improvement was last in the input and is second here.
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0], (ChangelogGroup{ChangelogCategory::feature, {"Dark mode"}}));
    EXPECT_EQ(groups[1], (ChangelogGroup{ChangelogCategory::improvement, {"faster start"}}));
    EXPECT_EQ(groups[2], (ChangelogGroup{ChangelogCategory::bugfix, {"crash on start"}}));
    // A tag counts only with white space after it, where a tab will do. "[feature]no space"
    // therefore has none and keeps its whole text, in its place among the other lines.
    EXPECT_EQ(groups[3],
              (ChangelogGroup{ChangelogCategory::other, {"Misc tweaks", "[feature]no space"}}));
    // Blank lines are dropped before grouping, so a changelog of nothing else gives no groups at
    // all rather than an empty one.
    EXPECT_TRUE(parseChangelogGroups({" ", ""}).isEmpty());
}

TEST(AppUpdateErrors, RawTextsMapToTheirMessages) {
    const AppLocalizationsEn en;
    const AppLocalizationsHu hu;
    struct Case {
        std::optional<QString> raw;
        const char* english;
    };
    // Raw texts are matched by what they contain. Status 404 has a message of its own while status
    // 500 reads as an interrupted download, and a text that fits no rule gets the same general
    // message as a missing or blank one.
    const Case cases[] = {
        {std::nullopt, "Something went wrong. Tap Download to try again."},
        {QStringLiteral("  "), "Something went wrong. Tap Download to try again."},
        {kAppUpdatePreviousBuildNotFound, "Previous version is no longer available on the server."},
        {kAppUpdateChecksumMismatch,
         "Downloaded file failed verification. Tap Download to try again."},
        {kAppUpdateDownloadFailed, "Something went wrong. Tap Download to try again."},
        {QStringLiteral("HttpError: connection closed while receiving data (x)"),
         "Download was interrupted. Check your connection and tap Download to try again."},
        {QStringLiteral("write failed: ENOSPC"), "Not enough storage space to save the update."},
        {QStringLiteral("HttpError: receive timeout (x)"),
         "Download timed out. Try again \u2014 Wi\u2011Fi works best for large updates."},
        {QStringLiteral("HttpError: SocketError: Connection refused (x)"),
         "Can't reach the download server. Check your connection and try again."},
        {QStringLiteral("HttpError: status 404 Not Found"),
         "This update is no longer available on the server."},
        {QStringLiteral("HttpError: status 500 Internal Server Error"),
         "Download was interrupted. Check your connection and tap Download to try again."},
        {QStringLiteral("quillo_updater not found in /opt/quillo"),
         "Something went wrong. Tap Download to try again."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatAppUpdateErrorMessage(en, c.raw), QString::fromUtf8(c.english))
            << c.raw.value_or("<none>").toStdString();
    // The same raw text in the other language: the mapping picks the message, and the localization
    // passed in supplies its words.
    EXPECT_EQ(formatAppUpdateErrorMessage(hu, kAppUpdateChecksumMismatch),
              QString::fromUtf8("A let\u00F6lt\u00F6tt f\u00E1jl ellen\u0151rz\u00E9se "
                                "sikertelen. Koppints a Let\u00F6lt\u00E9s gombra \u00E9s "
                                "pr\u00F3b\u00E1ld \u00FAjra."));
}

// ---- the feed from the server ----

TEST_F(AppUpdateTest, NewestWindowsReleaseOfTheFeedIsOffered) {
    // Two of the six entries can be used: 10604 and the second 10605. The others are for another
    // platform, have no file name, have a colon in it, or are not an object; each is skipped
    // without spoiling the rest.
    server().control(
        "downloads",
        {{"releases", QJsonArray{releaseJson(10604, "quillo-v1.6.4.zip", "aa", 10),
                                 releaseJson(10700, "quillo-v1.7.0.zip", "bb", 10, "android"),
                                 releaseJson(10605, "", "cc", 10),
                                 releaseJson(10606, "quillo:v1.6.6.zip", "dd", 10),
                                 releaseJson(10605, "quillo-v1.6.5.zip", "ee", 10),
                                 QJsonValue("not an object")}}});
    const QList<RemoteReleaseInfo> all = awaitTask(m_service->fetchAllReleases());
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].buildNumber, 10604);
    EXPECT_EQ(all[1].buildNumber, 10605);
    // The highest build wins, wherever it stands in the list. The 10605 entry without a file is
    // dropped beforehand and can't take the place of the good one.
    const auto latest = awaitTask(m_service->fetchLatestRemoteRelease());
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->file, "quillo-v1.6.5.zip");
    // The version file is a fallback, so a list that gives a usable release must not cause a
    // request for it.
    EXPECT_FALSE(requests().contains("version.json"));
    EXPECT_EQ(awaitTask(m_service->fetchReleaseByBuildNumber(10604))->sha256, "aa");
    // 10606 is in the feed, but its file name makes it unusable, so it counts as not there.
    EXPECT_FALSE(awaitTask(m_service->fetchReleaseByBuildNumber(10606)).has_value());
}

TEST_F(AppUpdateTest, BrokenReleasesFeedFallsBackToVersionFile) {
    const QJsonObject version{{"windows", releaseJson(10604, "quillo-v1.6.4.zip", "aa", 10)}};
    // Four ways for the list to give nothing: not a list, empty, plain text, and a single Windows
    // entry whose size is a string and so doesn't parse. Its build 10605 must not win over the
    // 10604 of the version file.
    const QJsonValue broken[] = {QJsonObject{{"not", "a list"}}, QJsonArray{}, QJsonValue("{oops"),
                                 QJsonArray{QJsonObject{{"platform", "windows"},
                                                        {"buildNumber", 10605},
                                                        {"file", "q-v1.6.5.zip"},
                                                        {"sizeBytes", "12"}}}};
    for (const QJsonValue& releases : broken) {
        server().control("downloads", {{"releases", releases}, {"version", version}});
        const auto latest = awaitTask(m_service->fetchLatestRemoteRelease());
        ASSERT_TRUE(latest) << QJsonDocument(QJsonArray{releases}).toJson().toStdString();
        EXPECT_EQ(latest->buildNumber, 10604);
    }
    // No feed at all: the missing "version.json" is a failure of the check.
    server().control("downloads", {{"releases", QJsonValue::Null}, {"version", QJsonValue::Null}});
    // The status has to be in the text, because formatAppUpdateErrorMessage() chooses its message
    // from the text alone.
    const auto failure = awaitFailure<std::runtime_error>(m_service->fetchLatestRemoteRelease());
    EXPECT_NE(QString::fromUtf8(failure.what()).indexOf("404"), -1);
    // A "windows" entry that is missing or unusable gives no release.
    server().control("downloads",
                     {{"version", QJsonObject{{"android", releaseJson(10604, "a.zip", "", 1)}}}});
    // The list is still withdrawn from the step before, so the version file is what gets read. It
    // holds an Android entry alone: no release, and no failure either.
    EXPECT_FALSE(awaitTask(m_service->fetchLatestRemoteRelease()).has_value());
}

TEST_F(AppUpdateTest, PlainHttpServerOffersNothingAndDownloadsNothing) {
    // Neither https nor loopback, so there is no download area. The .invalid domain never
    // resolves, so even a request that slipped through would find no server.
    makeContainer(QStringLiteral("http://quillo.invalid"));
    EXPECT_FALSE(awaitTask(m_service->fetchLatestRemoteRelease()).has_value());
    RemoteReleaseInfo release;
    release.buildNumber = 10604;
    release.file = "quillo-v1.6.4.zip";
    release.sha256 = "00";
    // Looking for a release answers with nothing on such a server, but asking for a download is an
    // error.
    awaitFailure<std::runtime_error>(m_service->downloadRelease({}, release));
    EXPECT_TRUE(updatesFiles().isEmpty());
    // The state machine shows no update.
    awaitTask(notifier().checkForUpdates(true));
    // A check that finds no release counts as done, so even a manual one ends as up to date and
    // not as an error.
    EXPECT_EQ(notifier().state().phase, AppUpdatePhase::upToDate);
    EXPECT_FALSE(notifier().state().remote.has_value());
}

// ---- downloads ----

TEST_F(AppUpdateTest, DownloadStreamsVerifiesAndIsReusedWithoutRequest) {
    for (const bool withLength : {true, false}) {
        SCOPED_TRACE(withLength ? "with Content-Length" : "without Content-Length");
        server().control("reset");
        // The second round needs an empty folder: with the archive of the first still there, the
        // service would reuse it and transfer nothing.
        for (const QString& f : updatesFiles()) QFile::remove(QDir(updatesDir()).filePath(f));
        const RemoteReleaseInfo release =
            publishNewer(700000, withLength ? QJsonObject{} : QJsonObject{{"noLength", true}});
        QList<std::pair<qint64, qint64>> seen;
        const QString path = awaitTask(m_service->downloadRelease(
            [&seen](qint64 r, qint64 t) {
                seen.append({r, t});
            },
            release));
        EXPECT_EQ(path, QDir(updatesDir()).filePath("quillo-v1.6.4.zip"));
        EXPECT_EQ(QFileInfo(path).size(), 700000);
        // The finished archive stands alone, so the .part file it was written to must have been
        // renamed and not copied.
        EXPECT_EQ(updatesFiles(), QStringList{"quillo-v1.6.4.zip"});
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.last().first, 700000);
        // Without a Content-Length the total is reported as -1, although the release itself states
        // the size.
        EXPECT_EQ(seen.last().second, withLength ? 700000 : -1);
        // Pairs compare by bytes received first, so sorted order means the count never goes back
        // during the transfer.
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

        // The verified archive is used again without asking the server.
        const int asked = requests().size();
        seen.clear();
        EXPECT_EQ(awaitTask(m_service->downloadRelease(
                      [&seen](qint64 r, qint64 t) {
                          seen.append({r, t});
                      },
                      release)),
                  path);
        EXPECT_EQ(requests().size(), asked);
        // Reuse still reports progress: one call with the full size as both numbers, in the round
        // without a Content-Length too.
        EXPECT_EQ(seen, (QList<std::pair<qint64, qint64>>{{700000, 700000}}));
    }
}

TEST_F(AppUpdateTest, NameWithPathPartsIsFetchedEncodedAndStoredPlain) {
    // The slash is part of the published name. The server has to find the file by
    // "windows/quillo-v1.6.4.zip", while the disk sees just the last part.
    const QJsonObject files = publish({{"windows/quillo-v1.6.4.zip", QJsonObject{{"size", 5000}}}});
    const QString sha =
        files.value("windows/quillo-v1.6.4.zip").toObject().value("sha256").toString();
    const auto release =
        *RemoteReleaseInfo::fromJson(releaseJson(10604, "windows/quillo-v1.6.4.zip", sha, 5000));
    const QString path = awaitTask(m_service->downloadRelease({}, release));
    EXPECT_EQ(path, QDir(updatesDir()).filePath("quillo-v1.6.4.zip"));
    // The server logs the name decoded, so this also shows that the %2F of the request came
    // through as one name.
    EXPECT_TRUE(requests().contains("windows/quillo-v1.6.4.zip"));
}

TEST_F(AppUpdateTest, UnsafeNamesNeverReachTheDisk) {
    // A file beside the folder that a "..", "." or stream name would aim at.
    QFile beside(m_dir.filePath("keep.txt"));
    // A witness outside the updates folder: its content is compared at the end, so deleting or
    // overwriting it would both be noticed.
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.write("mine");
    beside.close();
    for (const char* name : {"..", ".", "windows/..", "quillo.zip:evil", "../.."}) {
        // Each name is published, so a request would find something. The empty request list below
        // therefore shows that the name was refused before the server was asked.
        publish({{QString::fromLatin1(name), QJsonObject{{"size", 10}}}});
        const auto release =
            *RemoteReleaseInfo::fromJson(releaseJson(10604, QString::fromLatin1(name), "00", 10));
        awaitFailure<std::runtime_error>(m_service->downloadRelease({}, release));
        EXPECT_FALSE(awaitTask(m_service->findVerifiedLocalRelease(release)).has_value());
    }
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_TRUE(updatesFiles().isEmpty());
    // "." and ".." point at folders, so the updates folder itself must have survived as well.
    EXPECT_TRUE(QDir(updatesDir()).exists());
    EXPECT_EQ(updateTestRead(m_dir.filePath("keep.txt")), "mine");
}

TEST_F(AppUpdateTest, FailedTransfersLeaveNoFileAndSayWhatHappened) {
    struct Case {
        QJsonObject spec;
        QString sha;  // empty: the right one
        const char* english;
    };
    // A cut connection, a missing file and two digests that don't fit. The last two transfers
    // arrive in full, so the digest check alone can stop them.
    const Case cases[] = {
        {{{"size", 400000}, {"cutAfter", 150000}},
         {},
         "Download was interrupted. Check your connection and tap Download to try again."},
        {{{"size", 1000}, {"status", 404}},
         {},
         "This update is no longer available on the server."},
        {{{"size", 1000}},
         QStringLiteral("0000"),
         "Downloaded file failed verification. Tap Download to try again."},
        {{{"size", 1000}},
         QStringLiteral(""),
         "Downloaded file failed verification. Tap Download to try again."},
    };
    const AppLocalizationsEn en;
    for (const Case& c : cases) {
        const QJsonObject files = publish({{"quillo-v1.6.4.zip", c.spec}});
        // isNull() holds for the default-made {} of the first two cases, which then take the
        // digest the server reported. A digest given in the table is used as it stands.
        const QString sha =
            c.sha.isNull() ? files.value("quillo-v1.6.4.zip").toObject().value("sha256").toString()
                           : c.sha;
        const auto release = *RemoteReleaseInfo::fromJson(
            releaseJson(10604, "quillo-v1.6.4.zip", sha, c.spec.value("size").toInt()));
        const auto failure =
            awaitFailure<std::runtime_error>(m_service->downloadRelease({}, release));
        // The exception carries the raw text, so it goes through the formatter, the way the page
        // turns it into words.
        EXPECT_EQ(formatAppUpdateErrorMessage(en, QString::fromUtf8(failure.what())),
                  QString::fromUtf8(c.english))
            << failure.what();
        // Neither the archive nor its .part file may stay, or a later look for a local release
        // would find bad bytes.
        EXPECT_TRUE(updatesFiles().isEmpty()) << failure.what();
    }
}

TEST_F(AppUpdateTest, PartFileIsPromotedWhenVerifiedAndDroppedOtherwise) {
    const RemoteReleaseInfo release = publishNewer(4000);
    const QString archive = QDir(updatesDir()).filePath("quillo-v1.6.4.zip");
    // An earlier run that finished the transfer but not the rename.
    const QString downloaded = awaitTask(m_service->downloadRelease({}, release));
    // Puts a complete, correct archive back under its .part name, the state between the last byte
    // and the rename.
    ASSERT_TRUE(QFile::rename(downloaded, archive + ".part"));
    // The digest decides, not the name: the .part file fits the release, so it is renamed and its
    // final path returned.
    EXPECT_EQ(awaitTask(m_service->findVerifiedLocalRelease(release)), archive);
    EXPECT_EQ(updatesFiles(), QStringList{"quillo-v1.6.4.zip"});
    // Bytes that are not the release's: both names go.
    for (const QString& name : {archive, archive + ".part"}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("tampered");
    }
    // The final name is no proof either. Both files fail the digest and both are deleted, so the
    // next download starts clean.
    EXPECT_FALSE(awaitTask(m_service->findVerifiedLocalRelease(release)).has_value());
    EXPECT_TRUE(updatesFiles().isEmpty());
}

TEST_F(AppUpdateTest, CleanupRemovesOnlyInstalledBuilds) {
    // Read as builds these are 10604, 10603, 10509 and 10605; notes.txt has no version and so no
    // build.
    const QStringList names{"quillo-v1.6.4.zip", "quillo-v1.6.3.zip.part", "x-v1.5.9.zip",
                            "quillo-v1.6.5.zip", "notes.txt"};
    for (const QString& name : names) {
        QFile f(QDir(updatesDir()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Build 0 means the installed version isn't known, and then nothing may be deleted: all five
    // files stay.
    awaitTask(m_service->cleanupInstalledDownloads(0));
    EXPECT_EQ(updatesFiles().size(), 5);
    // Builds up to and including the installed one go, a .part file as well. 10605 is newer and
    // may still be wanted, and a file without a build number is not the clean-up's to judge.
    awaitTask(m_service->cleanupInstalledDownloads(10604));
    EXPECT_EQ(updatesFiles(), (QStringList{"notes.txt", "quillo-v1.6.5.zip"}));
}

TEST_F(AppUpdateTest, StorageCleanupLeavesTheRunningDownloadAlone) {
    // A slow transfer: 40 pieces of 16 KB, 40 ms apart.
    const RemoteReleaseInfo release =
        publishNewer(40 * 16384, {{"chunkBytes", 16384}, {"chunkDelayMs", 40}});
    // An idle archive next to the running download: the clean-up must take this one, which shows
    // that it did not simply skip the folder.
    QFile stray(QDir(updatesDir()).filePath("old-v1.0.0.zip"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    bool started = false;
    auto downloading = m_service->downloadRelease(
        [&started](qint64 r, qint64) { started = started || r > 0; }, release);
    std::optional<QString> path;
    std::exception_ptr error;
    // The lambda captures nothing and gets everything as parameters. It is gone at the end of this
    // statement while its coroutine runs on, and parameters live in the coroutine's frame where
    // captures would not.
    auto finishing = [](QCoro::Task<QString> t, std::optional<QString>* out,
                        std::exception_ptr* err) -> QCoro::Task<void> {
        try {
            *out = co_await std::move(t);
        } catch (...) {
            *err = std::current_exception();
        }
    }(std::move(downloading), &path, &error);
    // Waits for the first bytes, so that the .part file exists and the transfer is under way when
    // the clean-up comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return started; }, 20000));
    StorageService::clearUpdatesFolder(updatesDir());
    EXPECT_EQ(updatesFiles(), QStringList{"quillo-v1.6.4.zip.part"});
    awaitTask(std::move(finishing));
    // The exception was stored rather than thrown, so a failed transfer is reported here with its
    // description.
    ASSERT_FALSE(error) << await_task_detail::describe(error);
    ASSERT_TRUE(path);
    EXPECT_EQ(QFileInfo(*path).size(), 40 * 16384);
    // Once it is over, a clean-up takes the archive like anything else.
    StorageService::clearUpdatesFolder(updatesDir());
    EXPECT_TRUE(updatesFiles().isEmpty());
}

// ---- the state machine ----

TEST_F(AppUpdateTest, NewerBuildDownloadsAndRestartStartsTheUpdater) {
    // Must be in place before the install, which looks for the updater in the install folder.
    installFakeUpdater();
    const RemoteReleaseInfo release = publishNewer(500000);
    AppUpdateNotifier& n = notifier();
    awaitTask(n.bootstrap());
    ASSERT_EQ(n.state().phase, AppUpdatePhase::updateAvailable);
    EXPECT_EQ(n.state().remote, release);
    EXPECT_EQ(n.state().installedBuildNumber, 10603);
    awaitTask(n.startDownload());
    ASSERT_EQ(n.state().phase, AppUpdatePhase::downloadComplete);
    EXPECT_EQ(n.state().bytesReceived, 500000);
    EXPECT_EQ(n.state().localFilePath, QDir(updatesDir()).filePath("quillo-v1.6.4.zip"));
    // A finished download changes nothing about the way back; the row is written when the update
    // is handed over.
    EXPECT_FALSE(awaitTask(db().loadPreUpdateRelease("windows")).has_value());

    installAndWait(m_clock, n);
    EXPECT_EQ(m_exitCodes, QList<int>{0});
    // The process the updater is told about is this test, which goes on running because the exit
    // hook merely notes the code. With a wait of 0 the updater reports that at once.
    ASSERT_TRUE(waitForRecord("client still running"));
    const QStringList lines = record();
    // Drops the four characters before the path on the first line. The path shows that a copy in
    // the temp folder ran, not the program inside the install folder that is passed as --target.
    const QString exe = lines.value(0).mid(4);
    EXPECT_TRUE(exe.startsWith(m_dir.filePath("temp") + "/quillo_updater_")) << exe.toStdString();
    EXPECT_EQ(lines.value(1), "args --pid|" + QString::number(QCoreApplication::applicationPid()) +
                                  "|--zip|" + *n.state().localFilePath + "|--target|" +
                                  installDir() + "|--exe|quillo");
    // The row names the build being left, 10603, not the new one: it is what a later rollback
    // returns to.
    const auto row = awaitTask(db().loadPreUpdateRelease("windows"));
    ASSERT_TRUE(row);
    EXPECT_EQ(StoredInstallRelease::fromRow(*row),
              (StoredInstallRelease{10603, QStringLiteral("v1.6.3-260708")}));
    // The archive stays for the updater; the updater binary is untouched.
    EXPECT_EQ(updatesFiles(), QStringList{"quillo-v1.6.4.zip"});
}

TEST_F(AppUpdateTest, VerifiedArchiveOnDiskIsReadyWithoutDownload) {
    const RemoteReleaseInfo release = publishNewer(3000);
    // Done through the service before the notifier exists, as if an earlier run of the client had
    // fetched the archive.
    awaitTask(m_service->downloadRelease({}, release));
    const int asked = requests().size();
    AppUpdateNotifier& n = notifier();
    awaitTask(n.bootstrap());
    EXPECT_EQ(n.state().phase, AppUpdatePhase::downloadComplete);
    EXPECT_EQ(n.state().bytesReceived, 3000);
    EXPECT_EQ(n.state().totalBytes, 3000);
    // Bootstrap asks for the feed to learn the release, then finds the archive by its digest. The
    // archive's name must not show up among the new requests.
    EXPECT_EQ(requests().mid(asked), QStringList{"releases.json"});
}

TEST_F(AppUpdateTest, CancelReturnsToUpdateAvailableWithoutError) {
    // The server stalls after 65536 of 819200 bytes, that is after four pieces, so the download
    // can't finish before it is cancelled.
    const RemoteReleaseInfo release =
        publishNewer(50 * 16384, {{"chunkBytes", 16384}, {"holdAfter", 65536}});
    AppUpdateNotifier& n = notifier();
    awaitTask(n.bootstrap());
    // Kept, not awaited: the task is still running when the test cancels it and is awaited
    // afterwards.
    auto downloading = n.startDownload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return n.state().bytesReceived > 0; }, 20000));
    EXPECT_EQ(n.state().phase, AppUpdatePhase::downloading);
    n.cancelDownload();
    // Returns normally: a cancel ends the download task without an exception, and the state shows
    // no error for it.
    awaitTask(std::move(downloading));
    EXPECT_EQ(n.state().phase, AppUpdatePhase::updateAvailable);
    EXPECT_FALSE(n.state().errorMessage.has_value());
    EXPECT_EQ(n.state().bytesReceived, 0);
    EXPECT_EQ(n.state().remote, release);
    EXPECT_TRUE(updatesFiles().isEmpty());
}

TEST_F(AppUpdateTest, ProgressShowsAtMostTenTimesASecondWithSpeedAveragedOverSamples) {
    // A steady slow transfer that stalls well before its end, so the test
    // sets the pace; the clock moves only when the test moves it.
    constexpr qint64 piece = 16384;
    // 200 of 400 pieces come, 20 ms apart, then the server waits. The release states the full
    // size, so the time left is worked out against all 400.
    const RemoteReleaseInfo release = publishNewer(
        400 * piece,
        {{"chunkBytes", int(piece)}, {"chunkDelayMs", 20}, {"holdAfter", int(200 * piece)}});
    AppUpdateNotifier& n = notifier();
    awaitTask(n.bootstrap());
    QObject context;
    QList<AppUpdateSnapshot> shown;
    // Keeps the snapshots that carry bytes, so the change to downloading with nothing received yet
    // isn't counted as a progress step.
    n.listen(&context, [&](const AppUpdateSnapshot&, const AppUpdateSnapshot& s) {
        if (s.phase == AppUpdatePhase::downloading && s.bytesReceived > 0) shown << s;
    });
    const QString part = QDir(updatesDir()).filePath("quillo-v1.6.4.zip.part");
    // The size of the .part file tells what has arrived without going through the state, whose
    // updates are the thing under test.
    auto onDisk = [&] { return QFileInfo(part).size(); };
    auto downloading = n.startDownload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 20000));
    const qint64 first = shown.last().bytesReceived;

    // Three more pieces arrive in the same instant: none of them is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return onDisk() >= first + 3 * piece; }, 20000));
    // Real time has passed, but the fake clock stood still, so for the notifier all these pieces
    // came in the same moment.
    EXPECT_EQ(shown.size(), 1);
    // A tenth of a second later the newest count shows, still without a speed.
    m_clock.advance(AppUpdateNotifier::kProgressPublishMs);
    // No wait is needed: moving the clock fires the pending update within the call, even if no
    // further piece arrives.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_GE(shown.last().bytesReceived, first + 3 * piece);
    EXPECT_EQ(shown.last().speedBps, 0.0);
    EXPECT_FALSE(shown.last().eta);

    // A second after the first piece, the next one gives the first sample:
    // bytes since then per second, and the time left at that speed.
    m_clock.advance(1000 - AppUpdateNotifier::kProgressPublishMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.last().speedBps > 0; }, 20000));
    const qint64 second = shown.last().bytesReceived;
    EXPECT_EQ(shown.last().speedBps, double(second - first));
    ASSERT_TRUE(shown.last().eta);
    // With one piece at first and ten at the second reading, the speed would be 9 pieces a second,
    // and the 390 left would take 390 / 9 = 43.3, rounded to 43 seconds.
    EXPECT_EQ(shown.last().eta->count(),
              std::llround(double(400 * piece - second) / double(second - first)));

    // The next second's sample is averaged with the first.
    m_clock.advance(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.last().bytesReceived > second; }, 20000));
    const qint64 third = shown.last().bytesReceived;
    // Each sample is rounded to whole bytes before the mean is taken, so the expected value is
    // built the same way. Samples of 9 and 5 pieces a second, say, would show as 7.
    EXPECT_EQ(
        shown.last().speedBps,
        double(std::llround(double(second - first)) + std::llround(double(third - second))) / 2.0);
    // The server holds the rest back, so the download would not end by itself.
    n.cancelDownload();
    awaitTask(std::move(downloading));
}

TEST_F(AppUpdateTest, TransferCutByTheServerShowsTheInterruptedText) {
    // The connection ends after 100000 of the 300000 bytes.
    publishNewer(300000, {{"cutAfter", 100000}});
    AppUpdateNotifier& n = notifier();
    awaitTask(n.bootstrap());
    awaitTask(n.startDownload());
    // A failed download goes back to the offer, not to the error phase: the release is still known
    // and the user can try again.
    EXPECT_EQ(n.state().phase, AppUpdatePhase::updateAvailable);
    ASSERT_TRUE(n.state().errorMessage.has_value());
    EXPECT_EQ(formatAppUpdateErrorMessage(AppLocalizationsEn(), n.state().errorMessage),
              "Download was interrupted. Check your connection and tap Download to try again.");
    EXPECT_TRUE(updatesFiles().isEmpty());
}

TEST_F(AppUpdateTest, ArchiveChangedOnDiskIsNeverHandedOver) {
    installFakeUpdater();
    publishNewer(20000);
    AppUpdateNotifier& n = notifier();
    awaitTask(n.bootstrap());
    awaitTask(n.startDownload());
    ASSERT_EQ(n.state().phase, AppUpdatePhase::downloadComplete);
    {
        // The block closes the file, so the change is on disk before the install reads the
        // archive.
        QFile f(*n.state().localFilePath);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Writes over a single byte and leaves the length at 20000, so comparing sizes would not
        // notice it; the digest has to be checked again at install time.
        f.seek(100);
        f.write("X");
    }
    installAndWait(m_clock, n);
    // Back to the offer without a file: the archive is deleted, so the next try has to fetch it
    // again.
    EXPECT_EQ(n.state().phase, AppUpdatePhase::updateAvailable);
    EXPECT_EQ(n.state().errorMessage, kAppUpdateChecksumMismatch);
    EXPECT_FALSE(n.state().localFilePath.has_value());
    EXPECT_TRUE(updatesFiles().isEmpty());
    EXPECT_FALSE(updaterStarted());
    EXPECT_TRUE(m_exitCodes.isEmpty());
    // The rollback row must not be written for an update that was never handed over, or the page
    // would offer a way back to the build that is still installed.
    EXPECT_FALSE(awaitTask(db().loadPreUpdateRelease("windows")).has_value());
}

TEST_F(AppUpdateTest, FailedUpdaterStartKeepsTheEarlierRollbackRow) {
    // No updater in the install folder.
    publishNewer(2000);
    // A row from an earlier update, with a build different from the installed 10603, so that an
    // overwrite would show.
    awaitTask(db().savePreUpdateRelease(10500, "v1.5.0-250101", "windows"));
    AppUpdateNotifier& n = notifier();
    awaitTask(n.bootstrap());
    awaitTask(n.startDownload());
    installAndWait(m_clock, n);
    // Unlike a bad digest, a failed start leaves the archive valid, so the state stays ready to
    // install and carries the error beside it.
    EXPECT_EQ(n.state().phase, AppUpdatePhase::downloadComplete);
    ASSERT_TRUE(n.state().errorMessage.has_value());
    EXPECT_TRUE(n.state().errorMessage->startsWith("quillo_updater not found in "));
    EXPECT_TRUE(m_exitCodes.isEmpty());
    const auto row = awaitTask(db().loadPreUpdateRelease("windows"));
    ASSERT_TRUE(row);
    // The update did not happen, so the old way back still holds and 10603 must not have taken its
    // place.
    EXPECT_EQ(StoredInstallRelease::fromRow(*row)->buildNumber, 10500);
}

TEST_F(AppUpdateTest, RollbackOffersTheEarlierBuildAndWritesNoRow) {
    installFakeUpdater();
    // Replaces the container from SetUp to make 10604 the installed build, before the row is saved
    // and the notifier made.
    makeContainer(server().baseUrl().toString(), 10604);
    // The seed on one archive sets its bytes, and the feed below gives each release the digest of
    // its own archive.
    const QJsonObject files =
        publish({{"quillo-v1.6.3.zip", QJsonObject{{"size", 6000}, {"seed", 3}}},
                 {"quillo-v1.6.4.zip", QJsonObject{{"size", 6000}}}});
    const QString sha3 = files.value("quillo-v1.6.3.zip").toObject().value("sha256").toString();
    const QString sha4 = files.value("quillo-v1.6.4.zip").toObject().value("sha256").toString();
    server().control(
        "downloads",
        {{"releases", QJsonArray{releaseJson(10603, "quillo-v1.6.3.zip", sha3, 6000),
                                 releaseJson(10604, "quillo-v1.6.4.zip", sha4, 6000)}}});
    awaitTask(db().savePreUpdateRelease(10603, "v1.6.3-260708", "windows"));
    AppUpdateNotifier& n = notifier();
    awaitTask(n.bootstrap());
    // The newest release is the installed build, so there is no update. The older one is offered
    // by way of the saved row, not by the check.
    EXPECT_EQ(n.state().phase, AppUpdatePhase::upToDate);
    ASSERT_TRUE(n.state().previousRelease.has_value());
    EXPECT_EQ(n.state().previousRelease->buildNumber, 10603);

    // The argument asks for the way back: the release is looked up by the build of previousRelease
    // instead of taking the newest.
    awaitTask(n.startDownload(true));
    ASSERT_EQ(n.state().phase, AppUpdatePhase::downloadComplete);
    EXPECT_TRUE(n.state().rollbackMode);
    EXPECT_EQ(n.state().remote->buildNumber, 10603);
    // Changes the label after bootstrap has read the row. If the install wrote a row, "marker"
    // would be gone at the end.
    awaitTask(db().savePreUpdateRelease(10603, "marker", "windows"));
    installAndWait(m_clock, n);
    EXPECT_EQ(m_exitCodes, QList<int>{0});
    ASSERT_TRUE(waitForRecord("client still running"));
    EXPECT_TRUE(
        record().value(1).contains("|--zip|" + QDir(updatesDir()).filePath("quillo-v1.6.3.zip")));
    // A rollback writes no row: the one there stays as it was.
    EXPECT_EQ(
        StoredInstallRelease::fromRow(*awaitTask(db().loadPreUpdateRelease("windows")))->label,
        "marker");
}

TEST_F(AppUpdateTest, RollbackToBuildGoneFromTheFeedIsAnError) {
    makeContainer(server().baseUrl().toString(), 10604);
    // The empty list leads to the version file, which has no Windows entry. Both answer properly,
    // so the check succeeds with no release and the rollback finds none either.
    server().control("downloads", {{"releases", QJsonArray{}}, {"version", QJsonObject{}}});
    awaitTask(db().savePreUpdateRelease(10603, "v1.6.3-260708", "windows"));
    AppUpdateNotifier& n = notifier();
    awaitTask(n.bootstrap());
    awaitTask(n.startDownload(true));
    // There is no release to go back to offering, so this failure does take the error phase,
    // unlike a broken transfer of a known release.
    EXPECT_EQ(n.state().phase, AppUpdatePhase::error);
    EXPECT_EQ(n.state().errorMessage, kAppUpdatePreviousBuildNotFound);
    // Opening the screen again clears it.
    n.onUpdateScreenOpened();
    EXPECT_EQ(n.state().phase, AppUpdatePhase::upToDate);
}

TEST_F(AppUpdateTest, AutomaticChecksKeepTheirSpacing) {
    publishNewer(1000);
    AppUpdateNotifier& n = notifier();
    awaitTask(n.bootstrap());
    // Each check asks for the list once, so counting that name counts the checks that reached the
    // server.
    const auto feedAsks = [this] { return requests().count("releases.json"); };
    ASSERT_EQ(feedAsks(), 1);
    // 299 seconds after the check made by bootstrap is still too soon. One second more makes 300,
    // and the check runs, so the limit itself is included.
    m_clock.advance(299 * 1000);
    awaitTask(n.checkForUpdates(false));
    EXPECT_EQ(feedAsks(), 1);
    m_clock.advance(1000);
    awaitTask(n.checkForUpdates(false));
    EXPECT_EQ(feedAsks(), 2);
    // A manual check one second later runs.
    m_clock.advance(1000);
    // A check the user asks for ignores the spacing, even right after an automatic one.
    awaitTask(n.checkForUpdates(true));
    EXPECT_EQ(feedAsks(), 3);
}

TEST_F(AppUpdateTest, FailedAutomaticCheckNeverShowsAnError) {
    // Nothing published: "version.json" answers 404.
    AppUpdateNotifier& n = notifier();
    // The failure stays inside the notifier: the task ends normally and the state takes neither
    // the error phase nor a message.
    awaitTask(n.checkForUpdates(false));
    EXPECT_EQ(n.state().phase, AppUpdatePhase::idle);  // the installed build is not known yet
    EXPECT_FALSE(n.state().errorMessage.has_value());
    awaitTask(n.bootstrap());
    EXPECT_EQ(n.state().phase, AppUpdatePhase::idle);
    // The same failure on a manual check is shown, because here the user is waiting for an answer.
    awaitTask(n.checkForUpdates(true));
    EXPECT_EQ(n.state().phase, AppUpdatePhase::error);
    EXPECT_TRUE(n.state().errorMessage.has_value());
}

// ---- the client as a process of its own ----

TEST_F(AppUpdateTest, ClientEndsAfterHandingOverAndTheUpdaterSeesIt) {
    // The client program is a separate executable named by the environment; without it the test
    // fails rather than skips.
    const QString child = qEnvironmentVariable("QUILLO_UPDATE_CLIENT");
    ASSERT_FALSE(child.isEmpty());
    installFakeUpdater();
    // Replaces the 0 from SetUp. This client really ends, so the updater is given up to 30 seconds
    // to see it happen.
    qputenv("QUILLO_FAKE_UPDATER_WAIT_MS", "30000");
    publishNewer(200000);
    QProcess client;
    // What the client prints on its error channel appears in the test's own output, where it helps
    // to explain a failure.
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The client gets its folders, build and label as arguments, because the overrides set in this
    // process don't reach it. It also gets a database of its own, child.db.
    client.start(child,
                 {server().baseUrl().toString(), updatesDir(), installDir(), m_dir.filePath("temp"),
                  m_dir.filePath("child.db"), "10603", "v1.6.3-260708"});
    ASSERT_TRUE(client.waitForStarted(20000));
    // Read while the client runs, since QProcess answers 0 once it has ended.
    const qint64 pid = client.processId();
    ASSERT_TRUE(client.waitForFinished(60000));
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    // Code 0 comes from the client's real exit; the hook set in SetUp works in the test process
    // alone.
    EXPECT_EQ(client.exitCode(), 0);
    ASSERT_TRUE(waitForRecord("client ended"));
    // The updater was told to wait for the client itself: the number it got is the one read above.
    EXPECT_TRUE(record().value(1).startsWith("args --pid|" + QString::number(pid)));
    EXPECT_EQ(updatesFiles(), QStringList{"quillo-v1.6.4.zip"});
    // The way back was stored before the client ended.
    LocalDbOptions options;
    // Opened after the client has ended, so the row must have reached the file by then and not
    // just the client's memory.
    options.path = m_dir.filePath("child.db");
    LocalDb childDb(options);
    awaitTask(childDb.init());
    const auto row = awaitTask(childDb.loadPreUpdateRelease("windows"));
    ASSERT_TRUE(row);
    EXPECT_EQ(StoredInstallRelease::fromRow(*row)->buildNumber, 10603);
}
