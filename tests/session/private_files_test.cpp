// The data folder after a sign-in, a damaged database's recovery and a
// restart: the folder is the user's alone and so is every file in it,
// although another program made the folder first, readable by all.

#include "await_task.h"
#include "core/base/prefs.h"
#include "core/db/local_db.h"
#include "core/net/api_client.h"
#include "core/session/offline.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "dev_server.h"
#include "platform/linux/encrypted_file_credential_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Masks out the file type and keeps the nine permission bits. A failed stat gives -1, which equals
// no real mode, so a missing file fails the comparison.
int mode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// One run of the client over the data folder.
class ClientRun {
public:
    // Prefs is shared by the whole process, so its path is set directly; the rest is overridden in
    // the container before session() first reads from it.
    ClientRun(const QString& folder, const QUrl& server) {
        Prefs::overridePath(folder + "/quillo_prefs.ini");
        container.overrideWith(apiProvider, std::make_unique<ApiClient>(server.toString()));
        container.overrideWith(
            appSecureStorageProvider,
            std::make_unique<AppSecureStorage>(std::make_shared<EncryptedFileCredentialStore>(
                folder + "/secure_storage.dat",
                EncryptedFileCredentialStore::KeyPlacement::KeyFileOnly)));
        LocalDbOptions options;
        options.path = folder + "/quillo.db";
        container.overrideWith(localDbProvider, std::make_unique<LocalDb>(options));
    }
    SessionNotifier& session() { return container.read(sessionProvider); }
    ProviderContainer container;
};

class PrivateDataFolder : public DevServerTest {
protected:
    // Points the shared preferences away from the folder that is about to be deleted.
    void TearDown() override { Prefs::overridePath({}); }

    void expectPrivate(const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(mode(folder), 0700);
        // Hidden files are listed too, so a file with a leading dot can't escape the check.
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        // The three main files must exist, or the loop below could pass over an empty folder.
        EXPECT_TRUE(files.contains("quillo.db") && files.contains("secure_storage.dat") &&
                    files.contains("quillo_prefs.ini"))
            << files.join(' ').toStdString();
        for (const QString& file : files) {
            EXPECT_EQ(mode(folder + '/' + file), 0600) << file.toStdString();
        }
    }

    QTemporaryDir dir;
    // Must stay below dir, which its initialiser uses. It is a subfolder so that the test can
    // create it with a mode of its choice.
    QString folder = dir.filePath("data");
};

TEST_F(PrivateDataFolder, AfterSignInRecoveryAndRestart) {
    ASSERT_TRUE(QDir().mkpath(folder));
    // Set explicitly because the mode mkpath gives depends on the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    {
        ClientRun run(folder, server().baseUrl());
        awaitTask(run.session().whenStarted());
        awaitTask(run.session().login(demo::kAdminEmail, demo::kPassword));
        ASSERT_TRUE(run.session().state().isLoggedIn);
        Prefs::instance().setString("probe", "x");
        // Forces the preferences file to disk, so that it is there to be checked.
        ASSERT_TRUE(Prefs::instance().sync());
    }
    expectPrivate("after a sign-in");

    {
        // The earlier run's block has ended, so its container is gone. ReadWrite doesn't truncate:
        // only the first 100 bytes change.
        QFile db(folder + "/quillo.db");
        ASSERT_TRUE(db.open(QIODevice::ReadWrite));
        db.write(QByteArray(100, '\x07'));  // a garbage header
    }
    {
        ClientRun run(folder, server().baseUrl());
        awaitTask(run.session().whenStarted());
        // No login in this run: the session must survive the loss of the database.
        EXPECT_TRUE(run.session().state().isLoggedIn);
    }
    // The damaged copy stays in the folder, so the check below covers its mode too.
    EXPECT_FALSE(QDir(folder).entryList({"quillo.db.damaged-*"}).isEmpty());
    expectPrivate("after the damaged database was recovered");

    {
        ClientRun run(folder, server().baseUrl());
        awaitTask(run.session().whenStarted());
        EXPECT_TRUE(run.session().state().isLoggedIn);
    }
    expectPrivate("after a restart");
}

}  // namespace
