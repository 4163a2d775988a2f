// The health report export against the dev server: the server's PDF byte for
// byte when online, the report laid out from the saved records when the
// server fails, answers empty or the client is offline (no request then), no
// file for a kitten never saved, the asked locale following the app language,
// identity numbers only in an administrator's local report, and the file:
// owner-only in the private temporary folder, a planted link replaced and
// never followed, a second export replacing the first. The share hand-over
// through the recording layer.

#include "services/pet_health/kelvix_health_report_export.h"
#include "core/pet_health/kelvix_prefs.h"
#include "core/session/offline.h"
#include "core/shell/app_language.h"
#include "pet_health_fixture.h"
#include "platform/recording_share_layer.h"
#include "report_pdf_tools.h"
#include "services/upload/upload_video_prepare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// Each test exports into a folder of its own under the fixture's temporary directory and shares
// through a layer it can inspect. The helpers save records while online, cut the connection and
// read the server's request log, so a test can tell the server's report from the local one by
// source, requests and content.
class KelvixReportExportTest : public PetHealthTest {
protected:
    void SetUp() override {
        PetHealthTest::SetUp();
        // Only a path so far: the planted-link test has to create the folder itself before it can
        // put a link there.
        folder = dir.filePath(QStringLiteral("private-tmp"));
        setUploadTempFolder(folder);
        // The layer moves into the container and share borrows the same object, so the pointer is
        // good only while the container holds it.
        share = &static_cast<RecordingShareLayer&>(client->container.overrideWith(
            shareLayerProvider,
            std::unique_ptr<ShareLayer>(std::make_unique<RecordingShareLayer>())));
    }
    void TearDown() override {
        // The folder is set through a free function and not through the container, so the
        // container's end does not undo it; an empty value takes the override away.
        setUploadTempFolder({});
        PetHealthTest::TearDown();
    }
    ProviderContainer& c() { return client->container; }

    // Opens the kitten's detail online, which saves it (and its panels).
    void saveKitten(const QString& kittenId) {
        auto detail = kelvixKittenDetail(c(), kittenId);
        ASSERT_TRUE(waitFor([&] { return !detail->state().isLoading(); }));
        ASSERT_TRUE(detail->state().hasValue());
        // A loaded detail does not prove that the write to the cache has finished. The kitten is
        // read back until it is there, because an export without the server has only the saved
        // copy to work from.
        ASSERT_TRUE(waitFor([&] {
            const auto saved = awaitTask(cache().readKitten(kittenId));
            return saved.has_value();
        }));
    }
    std::optional<KelvixHealthReportExportResult> exportReport(const QString& kittenId) {
        return awaitTask(exportKelvixHealthReport(&c(), kittenId));
    }
    // Gives the query string of each report request in log order, whichever kitten it was for. The
    // log keeps growing, so a test sends clear-requests just before the export it wants to judge.
    QStringList reportAsks() {
        QStringList asks;
        for (const QJsonValue& r : server().requests()) {
            const QJsonObject o = r.toObject();
            if (o.value("path").toString().endsWith("/health-report.pdf"))
                asks << o.value("query").toString();
        }
        return asks;
    }
    // The client's clock's day where the device is.
    QString today() const { return client->clock.now().toLocalTime().date().toString(Qt::ISODate); }
    // A file that cannot be opened reads as empty, which then fails the comparison with the
    // expected bytes.
    static QByteArray bytesOf(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Call this after saveKitten, which needs the server. The wait keeps a test from going on
    // while isOfflineProvider still says online.
    void goOffline() {
        client->socket().disconnect();
        client->session().markDegraded("test");
        ASSERT_TRUE(waitFor([&] { return c().read(isOfflineProvider).state(); }));
    }

    QString folder;
    RecordingShareLayer* share = nullptr;
};

TEST_F(KelvixReportExportTest, OnlineTheFileHoldsTheServersBytes) {
    KelvixService& service = signedIn();
    // Fetched straight from the service as the reference for the byte comparison. The %PDF check
    // keeps two equal error answers from passing as a match.
    const std::optional<QByteArray> served =
        awaitTask(service.downloadHealthReportPdf(QStringLiteral("k-cirmi"), QStringLiteral("en")));
    ASSERT_TRUE(served && served->startsWith("%PDF"));
    // Without this the reference download would stand in the log beside the export's own request,
    // and the one-entry list expected below would not match.
    server().control("clear-requests");

    // Never saved: the server's report still, named for "kitten".
    const auto result = exportReport(QStringLiteral("k-cirmi"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->source, KelvixHealthReportSource::server);
    EXPECT_EQ(QFileInfo(result->filePath).fileName(),
              QStringLiteral("quillo-kitten-health-%1.pdf").arg(today()));
    EXPECT_EQ(QFileInfo(result->filePath).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_EQ(bytesOf(result->filePath), *served);
    // Comparing the whole list checks the locale and also that the server was asked exactly once.
    EXPECT_EQ(reportAsks(), QStringList{"locale=en"});

    // Saved, in Hungarian: the kitten's name and the Hungarian locale asked.
    saveKitten(QStringLiteral("k-mici"));
    c().read(appLanguageProvider).setLanguage(AppLanguage::hu);
    // Cleared after the kitten is saved and the language changed, so the single locale=hu entry
    // can only come from the export.
    server().control("clear-requests");
    const auto hungarian = exportReport(QStringLiteral("k-mici"));
    ASSERT_TRUE(hungarian);
    EXPECT_EQ(hungarian->source, KelvixHealthReportSource::server);
    EXPECT_EQ(QFileInfo(hungarian->filePath).fileName(),
              QStringLiteral("quillo-Mici-health-%1.pdf").arg(today()));
    EXPECT_EQ(reportAsks(), QStringList{"locale=hu"});
    c().read(appLanguageProvider).setLanguage(AppLanguage::en);
}

TEST_F(KelvixReportExportTest, AFailingOrEmptyServerGivesTheLocalReportSilently) {
    if (!report_fixture::popplerInstalled()) GTEST_SKIP() << "poppler-utils is not installed";
    signedIn();
    // Saved before the server is told to misbehave, since the local report is built from these
    // records.
    saveKitten(QStringLiteral("k-mici"));
    for (const char* answer : {"fail", "empty"}) {
        SCOPED_TRACE(answer);
        kelvix({{"report", answer}});
        server().control("clear-requests");
        const auto result = exportReport(QStringLiteral("k-mici"));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->source, KelvixHealthReportSource::localCache);
        // The server was asked once and not again before the fallback, and the caller learns of
        // the fallback only through source.
        EXPECT_EQ(reportAsks().size(), 1);
        // Text inside a PDF is normally compressed and coded by glyph, so the words are looked up
        // in the extracted text and not in the raw bytes.
        const report_fixture::PdfFile pdf(bytesOf(result->filePath));
        EXPECT_TRUE(pdf.info().contains("(A4)"));
        const QString text = pdf.text();
        EXPECT_TRUE(text.contains("Mici"));
        EXPECT_TRUE(text.contains("Weight history"));
        // Anna is an administrator: the saved microchip number is printed.
        EXPECT_TRUE(text.contains("900123000000001")) << text.toStdString();
    }
}

TEST_F(KelvixReportExportTest, OfflineNoRequestAndTheSavedRecordsOnly) {
    if (!report_fixture::popplerInstalled()) GTEST_SKIP() << "poppler-utils is not installed";
    // Signs in with an account that is no administrator, unlike the test above, so the saved
    // identity numbers are there to be withheld.
    signedIn(demo::kBenceEmail);
    saveKitten(QStringLiteral("k-mici"));
    c().read(appLanguageProvider).setLanguage(AppLanguage::hu);
    goOffline();
    // Cleared once the client is offline, so an empty list means that the export itself sent
    // nothing.
    server().control("clear-requests");

    const auto result = exportReport(QStringLiteral("k-mici"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->source, KelvixHealthReportSource::localCache);
    EXPECT_TRUE(reportAsks().isEmpty());
    const QString text = report_fixture::PdfFile(bytesOf(result->filePath)).text();
    EXPECT_TRUE(text.contains("Egészségügyi jelentés"));
    EXPECT_TRUE(text.contains("Súlyelőzmények"));
    // Bence is no administrator: no identity numbers though they are saved.
    EXPECT_FALSE(text.contains("900123000000001"));
    EXPECT_FALSE(text.contains("HU-PASS-0001"));

    // A kitten never saved: nothing written.
    const QStringList before = QDir(folder).entryList(QDir::Files);
    EXPECT_FALSE(exportReport(QStringLiteral("k-cirmi")));
    // The folder already holds the report exported above, so the listing is compared with the one
    // taken before and not with an empty one.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
    c().read(appLanguageProvider).setLanguage(AppLanguage::en);
}

TEST_F(KelvixReportExportTest, TheFileIsPrivateAndAPlantedLinkIsNotFollowed) {
    signedIn();
    QDir().mkpath(folder);
    // This must be the very name the export will choose: "kitten", because nothing is saved yet,
    // and the client clock's day. Under another name the link would lie beside the report and the
    // test would prove nothing.
    const QString name = QStringLiteral("quillo-kitten-health-%1.pdf").arg(today());
    const QString elsewhere = dir.filePath(QStringLiteral("someone-elses.txt"));
    {
        QFile other(elsewhere);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("keep me");
    }
    ASSERT_TRUE(QFile::link(elsewhere, QDir(folder).filePath(name)));

    const auto first = exportReport(QStringLiteral("k-cirmi"));
    ASSERT_TRUE(first);
    const QFileInfo file(first->filePath);
    // isSymLink looks at the path itself, while isFile follows a link to its target, so isFile
    // alone would also accept the planted link.
    EXPECT_FALSE(file.isSymLink());
    EXPECT_TRUE(file.isFile());
    // Writing through the link would have changed this file, which lies outside the export folder.
    EXPECT_EQ(bytesOf(elsewhere), QByteArray("keep me"));
    // The mask keeps just the bits of group and others, and none may be left: mode 0600 passes,
    // 0644 fails on its two read bits.
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                                    QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_TRUE(file.permissions() & QFile::ReadOwner);
    const QFileInfo folderInfo(folder);
    // The test made this folder itself before the export, so this covers a folder the export found
    // and not one it created.
    EXPECT_FALSE(folderInfo.permissions() & (QFile::ReadOther | QFile::ReadGroup));

    // A second export the same day replaces the first, still private.
    kelvix({{"report", "fail"}});
    saveKitten(QStringLiteral("k-cirmi"));
    const auto second = exportReport(QStringLiteral("k-cirmi"));
    ASSERT_TRUE(second);
    EXPECT_NE(second->filePath, first->filePath) << "named for the saved kitten now";
    const auto third = exportReport(QStringLiteral("k-cirmi"));
    ASSERT_TRUE(third);
    // The second and third exports share kitten and day, hence the path; the single match in the
    // folder listing shows an overwrite, not a numbered copy.
    EXPECT_EQ(third->filePath, second->filePath);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("quillo-Cirmi-*")}, QDir::Files).size(), 1);
}

TEST_F(KelvixReportExportTest, TheFileIsHandedToTheShareLayer) {
    signedIn();
    const auto result = exportReport(QStringLiteral("k-mici"));
    ASSERT_TRUE(result);
    awaitTask(shareKelvixHealthReportFile(&c(), result->filePath,
                                          QStringLiteral("Mici — health report")));
    ASSERT_EQ(share->shared.size(), 1);
    EXPECT_EQ(share->shared[0].filePaths, QStringList{result->filePath});
    EXPECT_EQ(share->shared[0].mimeType, "application/pdf");
    EXPECT_EQ(share->shared[0].subject, "Mici — health report");
    // From here the recording layer fails, and the error has to reach the caller as a
    // ShareLayerError instead of being swallowed.
    share->failWith = QStringLiteral("The desktop refused");
    awaitFailure<ShareLayerError>(
        shareKelvixHealthReportFile(&c(), result->filePath, QStringLiteral("Mici")));
}

TEST(KelvixReportFile, WritingRefusesAFolderItCannotMake) {
    QTemporaryDir dir;
    // A regular file stands where the parent folder would have to be. Making a folder beneath it
    // fails whatever the user's rights, which a test built on permissions could not promise.
    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(writeKelvixHealthReportFile(dir.filePath(QStringLiteral("not-a-folder/sub")),
                                             QStringLiteral("r.pdf"), QByteArray("x")),
                 std::runtime_error);
}

}  // namespace
