// The Linux share layer on a D-Bus session bus of the test's own (a private
// dbus-daemon): the file shown in a file manager that answers
// org.freedesktop.FileManager1.ShowItems, else its folder opened, and the
// refusals. The recording layer's own refusal of a missing file.

#include "await_task.h"
#include "platform/linux/file_manager_share_layer.h"
#include "platform/recording_share_layer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// The file manager's side, as Nautilus or Dolphin export it.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // One entry per call, so its size counts the calls and each entry holds the URIs of one call.
    QList<QStringList> shown;
    QStringList startupIds;

public slots:
    // With all slots exported, QtDBus takes the D-Bus method's name and signature from this slot,
    // so renaming it or changing its parameters breaks the match with ShowItems.
    void ShowItems(const QStringList& uris, const QString& startupId) {
        shown << uris;
        startupIds << startupId;
    }
};

namespace {

// GoogleTest builds a new fixture for each test, so every test has its own daemon, file and empty
// records.
class ShareLayerBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        daemon.setProgram(QStringLiteral("dbus-daemon"));
        // Staying in the foreground keeps the daemon a child that TearDown can kill; the address
        // goes to standard output, where SetUp reads it.
        daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                             QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        daemon.start();
        // A skip here also skips the test body, but TearDown still runs, with client null and the
        // daemon not running.
        if (!daemon.waitForStarted(10000)) GTEST_SKIP() << "dbus-daemon is not installed";
        // Waits for a whole line while events are processed, so a half-written address is never
        // read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.canReadLine(); }, 20000));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
        client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("share-test-client")));
        ASSERT_TRUE(client->isConnected());
        file = dir.filePath(QStringLiteral("quillo-Cirmos Öcsi-health-2026-12-17.pdf"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("%PDF-1.4\n");
    }
    void TearDown() override {
        // Dropped before the disconnect, because QtDBus keeps a connection open while a
        // QDBusConnection object still refers to it.
        client.reset();
        // Connection names are process-wide: if one stayed registered, the next test's
        // connectToBus would return it instead of connecting to the new daemon.
        QDBusConnection::disconnectFromBus(QStringLiteral("share-test-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("share-test-fm"));
        if (daemon.state() != QProcess::NotRunning) {
            daemon.kill();
            daemon.waitForFinished(5000);
        }
    }
    // A file manager on the bus, as the desktop would run one.
    void startFileManager() {
        // Its own name gives the manager a connection separate from the client's, and keeps it
        // open after this local handle goes.
        QDBusConnection fm =
            QDBusConnection::connectToBus(address, QStringLiteral("share-test-fm"));
        ASSERT_TRUE(fm.isConnected());
        // The object is exported before the service name is claimed, so whoever finds the name
        // finds the object too.
        ASSERT_TRUE(fm.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                      QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(fm.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }
    // The opener reads openerWorks when it is called, not when the layer is built, and records the
    // URL even when it reports failure.
    std::unique_ptr<FileManagerShareLayer> layer() {
        return std::make_unique<FileManagerShareLayer>(*client, [this](const QUrl& url) {
            opened << url;
            return openerWorks;
        });
    }
    ShareRequest request(QStringList paths) const {
        return ShareRequest{std::move(paths),
                            QStringLiteral("application/pdf"),
                            QStringLiteral("Cirmos Öcsi — health report"),
                            {}};
    }

    QProcess daemon;
    QString address;
    std::unique_ptr<QDBusConnection> client;
    QTemporaryDir dir;
    QString file;
    FakeFileManager manager;
    QList<QUrl> opened;
    bool openerWorks = true;
};

TEST_F(ShareLayerBusTest, TheFileManagerShowsTheFileSelected) {
    startFileManager();
    // The temporary layer lives until the end of the full expression, so it outlasts the wait.
    awaitTask(layer()->share(request({file})));
    ASSERT_EQ(manager.shown.size(), 1);
    ASSERT_EQ(manager.shown[0].size(), 1);
    const QUrl shown(manager.shown[0][0]);
    EXPECT_EQ(shown.scheme(), "file");
    EXPECT_EQ(shown.toLocalFile(), file);
    // Blank and ő travel percent-encoded, as the interface expects URIs.
    EXPECT_TRUE(manager.shown[0][0].contains("%20")) << manager.shown[0][0].toStdString();
    EXPECT_EQ(manager.startupIds, QStringList{QString()});
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ShareLayerBusTest, WithoutAFileManagerItsFolderOpens) {
    awaitTask(layer()->share(request({file})));
    ASSERT_EQ(opened.size(), 1);
    // The URL is that of the containing folder, not of the file.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(dir.path()));
}

TEST_F(ShareLayerBusTest, WithoutABusItsFolderOpens) {
    // No connection was made under this name, so the object is a disconnected one, unlike the
    // previous test, where the bus is up.
    FileManagerShareLayer noBus(QDBusConnection(QStringLiteral("share-test-no-bus")),
                                [this](const QUrl& url) {
                                    opened << url;
                                    return true;
                                });
    awaitTask(noBus.share(request({file})));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(dir.path()));
}

TEST_F(ShareLayerBusTest, RefusalsReachTheCaller) {
    const struct {
        const char* name;
        QStringList paths;
        bool fileManager;
        bool openerWorks;
    } cases[] = {
        {"a missing file", {QStringLiteral("/no/such/report.pdf")}, true, true},
        {"nothing to share", {}, true, true},
        {"no file manager and no folder handler", {QStringLiteral("FILE")}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Looks the connection up by name: the first row starts the manager, the second finds it
        // still connected and does not register it twice.
        if (c.fileManager && !QDBusConnection(QStringLiteral("share-test-fm")).isConnected())
            startFileManager();
        if (!c.fileManager) QDBusConnection::disconnectFromBus(QStringLiteral("share-test-fm"));
        openerWorks = c.openerWorks;
        QStringList paths = c.paths;
        // Only the third row contains the placeholder, so it alone gets the existing file and its
        // failure comes from the opener returning false.
        paths.replaceInStrings(QStringLiteral("FILE"), file);
        // The manager's record carries over from row to row, so each row is compared with its own
        // starting count.
        const qsizetype shownBefore = manager.shown.size();
        auto shareLayer = layer();
        awaitFailure<ShareLayerError>(shareLayer->share(request(paths)));
        EXPECT_EQ(manager.shown.size(), shownBefore);
    }
}

TEST(RecordingShareLayer, RecordsWhatItSharesAndRefusesMissingFiles) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    RecordingShareLayer layer;
    const ShareRequest request{{file}, QStringLiteral("application/pdf"), QStringLiteral("s"), {}};
    awaitTask(layer.share(request));
    EXPECT_EQ(layer.shared, QList<ShareRequest>{request});
    awaitFailure<ShareLayerError>(
        layer.share(ShareRequest{{dir.filePath("gone.pdf")}, {}, {}, {}}));
    // The same request succeeded above, so the failure now comes from failWith, whose text must
    // come back in the error.
    layer.failWith = QStringLiteral("refused");
    EXPECT_EQ(QString::fromStdString(awaitFailure<ShareLayerError>(layer.share(request)).what()),
              "refused");
    // Still the one entry from the first call: neither the missing file nor the forced failure was
    // recorded.
    EXPECT_EQ(layer.shared.size(), 1);
}

}  // namespace

#include "share_layer_test.moc"
