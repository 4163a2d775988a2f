// The background watcher against the dev server: its own device session and
// hand-off file, the fake watcher program started beside it, and what sign-out
// and switching off leave behind.

#include "core/updates/watcher_control.h"
#include "await_task.h"
#include "core/base/prefs.h"
#include "core/db/local_db.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "core/updates/watcher_handoff.h"
#include "dev_server.h"
#include "platform/credential_store.h"
#include "platform/linux/watcher_process_linux.h"
#include "platform/watcher_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A file that can't be opened reads as empty, the same as an empty file, so the tests that expect
// a file to be gone ask QFile::exists instead.
QByteArray watcherTestRead(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets its own temporary folder with a home, a copy of the watcher program, preferences,
// credential store, hand-off file and database. The paths reach the fake watcher through
// environment variables, which a child process inherits when it starts. These variables and the
// path overrides belong to the whole process, so TearDown has to undo them.
class WatcherControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_fake = qEnvironmentVariable("QUILLO_FAKE_WATCHER");
        if (m_fake.isEmpty())
            m_fake =
                QDir(QCoreApplication::applicationDirPath()).filePath("fake_watcher/QuilloWatcher");
        // A skip here leaves SetUp at once, but GoogleTest still calls TearDown, which therefore
        // has to cope with a half-prepared fixture.
        if (m_fake.isEmpty() || !QFileInfo(m_fake).isExecutable())
            GTEST_SKIP() << "the fake watcher program was not built";
        ASSERT_TRUE(m_dir.isValid());
        // The autostart entry lives under the home: one of our own, since the
        // program's other shard and other test programs switch watchers too.
        m_previousHome = qgetenv("HOME");
        QDir(m_dir.path()).mkpath("home");
        qputenv("HOME", QFile::encodeName(m_dir.filePath("home")));
        // A copy of its own: switching off ends every watcher of that exact
        // path, and tests running beside this one start theirs too.
        QDir(m_dir.path()).mkpath("install");
        const QString own = m_dir.filePath("install/QuilloWatcher");
        // QFile::copy creates no folders, so install has to exist first. From the next line on
        // m_fake names the copy, and every later start, lookup and kill goes by that path.
        ASSERT_TRUE(QFile::copy(m_fake, own));
        m_fake = own;
        // The server is shared by the tests, so its sessions and request log are reset before this
        // test signs in.
        server().control("reset");
        Prefs::overridePath(m_dir.filePath("prefs.ini"));
        WatcherHandoff::overridePath(m_dir.filePath("data/brontel/quillo/watcher_handoff.dat"));
        // These are set before any test calls enable(), because a program that is already running
        // doesn't see later changes. The store path is the one the client's own credential store
        // gets below, which lets both sides open the same sealed hand-off.
        qputenv("QUILLO_FAKE_WATCHER_RECORD", QFile::encodeName(recordPath()));
        qputenv("QUILLO_FAKE_WATCHER_STORE", QFile::encodeName(storePath()));
        qputenv("QUILLO_FAKE_WATCHER_HANDOFF", QFile::encodeName(WatcherHandoff::path()));
        qputenv("QUILLO_FAKE_WATCHER_REFRESHES", "2");
        // The overrides come before the first read of the container, which is the watcher() call
        // further down.
        m_container.overrideWith(apiProvider,
                                 std::make_unique<ApiClient>(server().baseUrl().toString()));
        m_container.overrideWith(
            appSecureStorageProvider,
            std::make_unique<AppSecureStorage>(createPlatformCredentialStore(storePath())));
        LocalDbOptions db;
        db.path = m_dir.filePath("q.db");
        m_container.overrideWith(localDbProvider, std::make_unique<LocalDb>(db));
        watcher().setExecutablePath(m_fake);
        // The hooks tie the watcher to signing in and out, so they go in before the login. The
        // switch is still off at that point, and the login leaves one session, the client's.
        installWatcherSessionHooks(m_container);
        awaitTask(session().whenStarted());
        awaitTask(session().login(demo::kAdminEmail, demo::kPassword));
    }

    void TearDown() override {
        // The watcher is ended first, while its files still exist; m_dir deletes them only when
        // the fixture is destroyed.
        if (!m_fake.isEmpty()) watcher_process::killAll(m_fake);
        QString ignored;
        // This has to run before HOME is put back, or it would act on the entry in the real home.
        // Most tests leave no entry behind, so the error text is dropped.
        watcher_process::removeAutostart(ignored);
        WatcherHandoff::overridePath({});
        Prefs::overridePath({});
        // A null value means that HOME was not set or that SetUp was skipped before it saved the
        // value; nothing is written back then.
        if (!m_previousHome.isNull()) qputenv("HOME", m_previousHome);
        for (const char* name : {"QUILLO_FAKE_WATCHER_RECORD", "QUILLO_FAKE_WATCHER_STORE",
                                 "QUILLO_FAKE_WATCHER_HANDOFF", "QUILLO_FAKE_WATCHER_REFRESHES"})
            qunsetenv(name);
    }

    static DevServer& server() { return DevServer::shared(); }
    SessionNotifier& session() { return m_container.read(sessionProvider); }
    ApiClient& api() { return m_container.read(apiProvider); }
    WatcherControlNotifier& watcher() { return m_container.read(watcherControlProvider); }
    CredentialStore& store() { return *m_container.read(appSecureStorageProvider).store(); }
    QString storePath() const { return m_dir.filePath("app/secure_storage.dat"); }
    QString recordPath() const { return m_dir.filePath("watcher_record.txt"); }
    // One entry per line the fake watcher wrote. A missing record gives an empty list, and the
    // final line break adds no empty entry.
    QStringList record() const {
        return QString::fromUtf8(watcherTestRead(recordPath())).split('\n', Qt::SkipEmptyParts);
    }
    int recordCount(const QString& prefix) const {
        int n = 0;
        for (const QString& line : record())
            if (line.startsWith(prefix)) ++n;
        return n;
    }

    QJsonArray sessions() {
        return awaitTask(api().get("/api/auth/sessions"))
            .data.toObject()
            .value("sessions")
            .toArray();
    }
    // Gives the first session with the watcher's label, or an empty object when there is none, so
    // callers test isEmpty().
    QJsonObject watcherSession() {
        for (const QJsonValue& s : sessions())
            if (s.toObject().value("clientLabel").toString() == "QuilloWatcher")
                return s.toObject();
        return {};
    }
    // The plain hand-off, opened as the watcher opens it.
    QByteArray openedHandoff() { return store().openBlob(watcherTestRead(WatcherHandoff::path())); }
    // A client of the watcher's own, holding the token of the hand-off file.
    std::unique_ptr<ApiClient> watcherClient() {
        // The token is copied out of the file here. Tests that sign out or switch off call this
        // first, because the file is gone afterwards while the client still holds the token to
        // try.
        auto content = WatcherHandoff::read(store());
        if (!content) return nullptr;
        auto client = std::make_unique<ApiClient>(server().baseUrl().toString());
        // Only a refresh token is set, no access token, so the tests call tryRefresh() before
        // other requests.
        client->configure(std::nullopt, content->refreshToken);
        return client;
    }
    // Counts in the server's log since the last reset, which includes the login made by SetUp. A
    // test about one action compares the count before and after it.
    int countRequests(const QString& method, const QString& path) {
        int n = 0;
        for (const auto& r : server().requests()) {
            const auto o = r.toObject();
            if (o.value("method").toString() == method && o.value("path").toString() == path) ++n;
        }
        return n;
    }
    // Keeps the event loop running while it waits, so replies and timers still arrive. Returns
    // false when 20 seconds pass without the condition holding.
    static bool waitUntil(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, 20000);
    }

    QString m_fake;
    // Declared before m_container, so it is destroyed after it: the database and the store are
    // released before their folder is deleted.
    QTemporaryDir m_dir;
    QByteArray m_previousHome;
    ProviderContainer m_container;
};

}  // namespace

TEST_F(WatcherControlTest, SwitchingOnSignsTheWatcherInAsADeviceOfItsOwn) {
    // Taken before enable() to show later that the watcher's sign-in neither replaced nor shared
    // the client's token.
    const QString clientRefresh = *api().refreshToken();
    EXPECT_EQ(awaitTask(watcher().enable(demo::kPassword)),
              WatcherControlNotifier::EnableResult::enabled);

    // A second session, the watcher's, and its id kept per account.
    EXPECT_EQ(sessions().size(), 2);
    const QJsonObject own = watcherSession();
    ASSERT_FALSE(own.isEmpty());
    const QString userId = session().state().me->id;
    EXPECT_EQ(awaitTask(m_container.read(appSecureStorageProvider)
                            .read(accountScopedKey(userId, kWatcherSessionIdSecret))),
              own.value("id").toString());
    EXPECT_TRUE(Prefs::instance().boolean(kWatcherEnabledPrefKey, false));

    // The file: private, not readable as JSON, opening to the three keys in order.
    const QString file = WatcherHandoff::path();
    // Qt reports the owner's rights twice, as Owner and as User, when the current user owns the
    // file. Mode 0600 therefore shows as these four flags, and any right for group or others would
    // break the equality.
    EXPECT_EQ(QFileInfo(file).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadUser | QFileDevice::WriteUser);
    const QByteArray raw = watcherTestRead(file);
    EXPECT_TRUE(QJsonDocument::fromJson(raw).isNull());
    EXPECT_FALSE(raw.contains("refreshToken"));
    const QByteArray plain = openedHandoff();
    // On failure only 14 characters are printed, the length of {"serverUrl":" with its opening
    // quote, so the refresh token stays out of the test log.
    EXPECT_TRUE(plain.startsWith("{\"serverUrl\":\"" + server().baseUrl().toString().toUtf8()))
        << plain.left(14).toStdString();
    // indexOf gives -1 for a missing key. Checking a >= 0 is enough, since a < b < c then rules
    // out -1 for the other two.
    const qsizetype a = plain.indexOf("\"serverUrl\""), b = plain.indexOf("\"refreshToken\""),
                    c = plain.indexOf("\"userId\"");
    EXPECT_TRUE(a >= 0 && a < b && b < c);
    const auto content = WatcherHandoff::decode(plain);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->userId, userId);
    EXPECT_NE(content->refreshToken, clientRefresh);
    EXPECT_EQ(*api().refreshToken(), clientRefresh);

    // Started once, it opened the file and its token works.
    ASSERT_TRUE(waitUntil([&] { return recordCount("waiting") == 1; }))
        << record().join('|').toStdString();
    EXPECT_EQ(recordCount("started "), 1);
    // value(0) gives 0 when no process is running, so the comparison fails instead of reading past
    // the end. The record must name the same process id and show that it was started without
    // arguments.
    EXPECT_TRUE(record().contains(
        "started " + QString::number(watcher_process::running(m_fake).value(0)) + " args 0"));
    EXPECT_TRUE(record().contains("handoff user " + userId));
    EXPECT_EQ(recordCount("refresh 200"), 2);
    watcher().refresh();
    EXPECT_EQ(watcher().state(), (WatcherStatus{true, true}));

    // The log-in entry starts exactly this program.
    const QString entry = QString::fromUtf8(watcherTestRead(watcher_process::autostartLocation()));
    EXPECT_TRUE(entry.contains("Exec=\"" + m_fake + "\"\n")) << entry.toStdString();
    // The validator is optional: where it isn't installed the path is empty and this check is left
    // out.
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (!validator.isEmpty()) {
        QProcess check;
        check.start(validator, {watcher_process::autostartLocation()});
        ASSERT_TRUE(check.waitForFinished(20000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    }

    // A running watcher is not started again.
    EXPECT_EQ(awaitTask(watcher().enable(demo::kPassword)),
              WatcherControlNotifier::EnableResult::enabled);
    // The second enable() signed in again but kept the process: still one running, and still one
    // "started" line in the record.
    EXPECT_EQ(watcher_process::running(m_fake).size(), 1);
    EXPECT_EQ(recordCount("started "), 1);
    // The earlier watcher session made way for the new one.
    EXPECT_EQ(sessions().size(), 2);
}

TEST_F(WatcherControlTest, WrongPasswordShowsTheServersTextAndChangesNothing) {
    const ApiError error = awaitFailure<ApiError>(watcher().enable("not the password"));
    EXPECT_EQ(apiErrorMessage(error), "Invalid email or password");
    // contains() is stricter than reading the value: the key must never have been written, not
    // merely be false.
    EXPECT_FALSE(Prefs::instance().contains(kWatcherEnabledPrefKey));
    EXPECT_FALSE(QFile::exists(WatcherHandoff::path()));
    EXPECT_FALSE(QFile::exists(watcher_process::autostartLocation()));
    EXPECT_TRUE(watcher_process::running(m_fake).isEmpty());
    EXPECT_FALSE(QFile::exists(recordPath()));
    EXPECT_EQ(sessions().size(), 1);
    watcher().refresh();
    EXPECT_EQ(watcher().state(), (WatcherStatus{false, false}));
}

TEST_F(WatcherControlTest, NoWatcherBundledChangesNothing) {
    watcher().setExecutablePath(m_dir.filePath("missing/QuilloWatcher"));
    // SetUp has already logged in once, so the count is compared with this starting value. An
    // equal count shows that the missing program was noticed before the password was sent.
    const int logins = countRequests("POST", "/api/auth/login");
    EXPECT_EQ(awaitTask(watcher().enable(demo::kPassword)),
              WatcherControlNotifier::EnableResult::notBundled);
    EXPECT_EQ(countRequests("POST", "/api/auth/login"), logins);
    EXPECT_FALSE(Prefs::instance().contains(kWatcherEnabledPrefKey));
    EXPECT_FALSE(QFile::exists(WatcherHandoff::path()));
    EXPECT_FALSE(QFile::exists(watcher_process::autostartLocation()));
}

TEST_F(WatcherControlTest, ClientAndWatcherRefreshInAnyOrderAndBothKeepWorking) {
    // With 0 refreshes the fake watcher leaves its token alone, so the client made below is the
    // only one using it. This has to be set before enable() starts the program.
    qputenv("QUILLO_FAKE_WATCHER_REFRESHES", "0");
    awaitTask(watcher().enable(demo::kPassword));
    const QByteArray fileBefore = watcherTestRead(WatcherHandoff::path());
    auto own = watcherClient();
    ASSERT_TRUE(own);
    // C is a refresh by the client, W one by the watcher. Each order has two of both and follows
    // on from the last, so 16 refreshes run on the same two sessions, including up to three in a
    // row by one side, as where CWCW ends and CCWW begins.
    for (const char* order : {"CWCW", "CCWW", "WWCC", "WCCW"}) {
        for (const char* step = order; *step; ++step) {
            ApiClient& who = *step == 'C' ? api() : *own;
            EXPECT_EQ(awaitTask(who.tryRefresh()), RefreshOutcome::success) << order;
        }
        EXPECT_EQ(awaitTask(api().get("/api/auth/me")).statusCode, 200) << order;
        EXPECT_EQ(awaitTask(own->get("/api/auth/me")).statusCode, 200) << order;
    }
    // The client's refreshes left the watcher's file alone.
    EXPECT_EQ(watcherTestRead(WatcherHandoff::path()), fileBefore);
}

TEST_F(WatcherControlTest, SignOutEndsTheWatcherSessionFirstAndDeletesTheFile) {
    qputenv("QUILLO_FAKE_WATCHER_REFRESHES", "0");
    awaitTask(watcher().enable(demo::kPassword));
    const QString watcherId = watcherSession().value("id").toString();
    auto own = watcherClient();
    ASSERT_TRUE(own);
    awaitTask(session().logout());
    // logout() can return before its cleanup is finished, so the file and the session are checked
    // only after this.
    awaitTask(session().whenLoggedOutCleanupDone());

    EXPECT_FALSE(QFile::exists(WatcherHandoff::path()));
    EXPECT_EQ(awaitTask(own->tryRefresh()), RefreshOutcome::invalid);
    // Ended with the client's credentials before it signed itself out.
    int endedAt = -1, logoutAt = -1, i = 0;
    // Notes the positions of the two requests in the server's log, which lists them in order of
    // arrival.
    for (const auto& r : server().requests()) {
        const auto o = r.toObject();
        if (o.value("method").toString() == "DELETE" &&
            o.value("path").toString() == "/api/auth/sessions/" + watcherId)
            endedAt = i;
        if (o.value("method").toString() == "POST" &&
            o.value("path").toString() == "/api/auth/logout")
            logoutAt = i;
        ++i;
    }
    // Without this check a missing DELETE would pass the next one, since -1 is less than any
    // position. A missing logout leaves logoutAt at -1 and fails there.
    EXPECT_GE(endedAt, 0);
    EXPECT_LT(endedAt, logoutAt);
    // The switch itself stays on for the next sign-in.
    EXPECT_TRUE(Prefs::instance().boolean(kWatcherEnabledPrefKey, false));
}

TEST_F(WatcherControlTest, PasswordSignInWhileOnGivesTheWatcherANewSession) {
    qputenv("QUILLO_FAKE_WATCHER_REFRESHES", "0");
    awaitTask(watcher().enable(demo::kPassword));
    const QString firstId = watcherSession().value("id").toString();
    awaitTask(session().logout());
    awaitTask(session().whenLoggedOutCleanupDone());
    ASSERT_FALSE(QFile::exists(WatcherHandoff::path()));

    awaitTask(session().login(demo::kAdminEmail, demo::kPassword));
    // The hand-off is written by work that may still be going on when login() returns, hence the
    // wait.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(WatcherHandoff::path()); }));
    const QJsonObject second = watcherSession();
    EXPECT_FALSE(second.isEmpty());
    EXPECT_NE(second.value("id").toString(), firstId);
    // The client and its new watcher; neither of the two sessions from before the sign-out is
    // left.
    EXPECT_EQ(sessions().size(), 2);
    auto own = watcherClient();
    ASSERT_TRUE(own);
    EXPECT_EQ(awaitTask(own->tryRefresh()), RefreshOutcome::success);
}

TEST_F(WatcherControlTest, SwitchingOffEndsOnlyOurWatcherAndRemovesEntryFileAndSession) {
    // The same program in another folder, and an unrelated one: neither is ours.
    const QString elsewhere = m_dir.filePath("elsewhere/QuilloWatcher");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(elsewhere).absolutePath()));
    ASSERT_TRUE(QFile::copy(m_fake, elsewhere));
    QProcess other, unrelated;
    other.start(elsewhere, {});
    unrelated.start("sleep", {"600"});
    ASSERT_TRUE(other.waitForStarted() && unrelated.waitForStarted());

    awaitTask(watcher().enable(demo::kPassword));
    // Makes sure there is a process to end; otherwise the check after disable() could pass without
    // anything having been stopped.
    ASSERT_TRUE(waitUntil([&] { return !watcher_process::running(m_fake).isEmpty(); }));
    auto own = watcherClient();
    ASSERT_TRUE(own);
    awaitTask(watcher().disable());

    EXPECT_TRUE(waitUntil([&] { return watcher_process::running(m_fake).isEmpty(); }));
    EXPECT_EQ(other.state(), QProcess::Running);
    EXPECT_EQ(unrelated.state(), QProcess::Running);
    EXPECT_FALSE(QFile::exists(watcher_process::autostartLocation()));
    EXPECT_FALSE(QFile::exists(WatcherHandoff::path()));
    EXPECT_EQ(awaitTask(own->tryRefresh()), RefreshOutcome::invalid);
    EXPECT_TRUE(watcherSession().isEmpty());
    EXPECT_EQ(watcher().state(), (WatcherStatus{false, false}));
    // TearDown kills only the program at m_fake's path, so these two have to be ended here.
    other.kill();
    unrelated.kill();
    other.waitForFinished();
    unrelated.waitForFinished();
}

TEST_F(WatcherControlTest, ASealedFileOpensOnlyWhole) {
    const QByteArray sealed = store().sealBlob("{\"a\":1}");
    EXPECT_EQ(store().openBlob(sealed), "{\"a\":1}");
    // Flips a single bit near the start, at byte 8 and in the last byte. Each time opening must
    // throw rather than return altered text.
    for (const qsizetype at : {qsizetype(1), qsizetype(8), sealed.size() - 1}) {
        QByteArray broken = sealed;
        broken[at] = char(broken[at] ^ 0x04);
        EXPECT_THROW(store().openBlob(broken), CredentialStoreError) << at;
    }
    EXPECT_THROW(store().openBlob(sealed.left(20)), CredentialStoreError);
}

TEST(WatcherHandoffText, KeysInOrderAndAllRequired) {
    // The token holds a quote and a backslash, so t"ok\en has to come out as t\"ok\\en in the JSON
    // text and read back unchanged.
    const WatcherHandoffContent content{"http://h:1", "t\"ok\\en", "u-1"};
    EXPECT_EQ(
        WatcherHandoff::encode(content),
        "{\"serverUrl\":\"http://h:1\",\"refreshToken\":\"t\\\"ok\\\\en\",\"userId\":\"u-1\"}");
    EXPECT_EQ(WatcherHandoff::decode(WatcherHandoff::encode(content)), content);
    // In turn: no text, an array instead of an object, a missing userId, an empty refreshToken,
    // and a number where text is needed.
    for (const char* bad : {"", "[]", "{\"serverUrl\":\"a\",\"refreshToken\":\"b\"}",
                            "{\"serverUrl\":\"a\",\"refreshToken\":\"\",\"userId\":\"c\"}",
                            "{\"serverUrl\":1,\"refreshToken\":\"b\",\"userId\":\"c\"}"})
        EXPECT_FALSE(WatcherHandoff::decode(bad)) << bad;
}

TEST(WatcherAutostartEntry, ExecIsOneQuotedArgument) {
    // Two layers of escaping meet in an Exec line. Inside the quotes a quote, dollar, backtick or
    // backslash gets a backslash, and then each backslash is doubled as in any string value of the
    // file. A quote thus ends up behind two backslashes, and one backslash becomes four. A percent
    // sign is doubled because it starts a field code.
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/quillo/QuilloWatcher", "\"/opt/quillo/QuilloWatcher\""},
        {"/home/a b/QuilloWatcher", "\"/home/a b/QuilloWatcher\""},
        {"/x/\"q\"/W", "\"/x/\\\\\"q\\\\\"/W\""},
        {"/x/$HOME/`id`/W", "\"/x/\\\\$HOME/\\\\`id\\\\`/W\""},
        {"/x/back\\slash/W", "\"/x/back\\\\\\\\slash/W\""},
        {"/x/100%/W", "\"/x/100%%/W\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(watcher_process_linux::quotedExec(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.exec))
            << c.path;
    // Control characters such as a line break or a tab give no result at all, so no entry is made
    // for such a path.
    EXPECT_FALSE(watcher_process_linux::quotedExec("/x/new\nline/W"));
    EXPECT_FALSE(watcher_process_linux::desktopEntry("/x/tab\there"));
}
