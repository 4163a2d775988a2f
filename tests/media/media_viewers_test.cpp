// Opening documents, the PDF viewer, the gallery's video page and the
// location viewer: against the dev server, with the recording file opener,
// video player and keep-awake lock in place of the system's.
#include "await_task.h"
#include "chat_client_fixture.h"
#include "core/media/media_cache.h"
#include "core/media/media_file_types.h"
#include "core/prefs/chat_prefs.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "fake_location.h"
#include "platform/file_opener.h"
#include "platform/keep_awake.h"
#include "platform/linux/positioning_location_provider.h"
#include "platform/video_player.h"
#include "root/app_root.h"
#include "screens/location/location_viewer_screen.h"
#include "screens/media/gallery_video_page.h"
#include "screens/media/media_gallery_screen.h"
#include "screens/media/pdf_viewer_screen.h"
#include "services/media/media_file_opener.h"
#include "services/media/pdf_render.h"
#include "services/upload/media_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The URL is the one required part. Name and MIME type stay unset by default, which the naming and
// PDF tests rely on.
MediaInfo viewerMedia(const QString& url, std::optional<QString> name = std::nullopt,
                      std::optional<QString> mime = std::nullopt) {
    MediaInfo media;
    media.url = url;
    media.name = std::move(name);
    media.mimeType = std::move(mime);
    return media;
}

// Gives empty bytes when the file cannot be opened, so comparing with the server's text fails for
// a missing file.
QByteArray viewerBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns the path so that a call can sit inside an upload or a render call. EXPECT is used
// because ASSERT needs a function that returns void. The file is closed on return, so the bytes
// are on disk for the next reader.
QString writeViewerFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// A PDF of `pages` A4 pages, as the app's own reports are written.
QString writeViewerPdf(const QString& path, int pages) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        // The writer starts with its first page already there, so n pages take n - 1 calls.
        // Calling it on the first turn as well would leave a blank page in front and make every
        // page count one too high.
        if (i > 0) writer.newPage();
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 28));
        painter.drawText(400, 800, QStringLiteral("Page %1").arg(i + 1));
    }
    // Ends the document before the path is handed on, since the caller reads the file straight
    // away.
    painter.end();
    return path;
}

TEST(MediaViewerRules, ReadableNamesReplaceWhatFileNamesForbid) {
    struct Case {
        std::optional<QString> name;
        QString fallback;
        QString expected;
    };
    // Each forbidden character becomes one underscore. A blank name and ".." would name no usable
    // file, so both give way to the fallback. The fallback replaces the whole name and lends no
    // extension: "scan" stays "scan" next to document.pdf.
    const Case cases[] = {
        {QString("a/b:c.txt"), "file", "a_b_c.txt"},
        {QString(R"(a\b*c"d<e>f|g?.pdf)"), "file", "a_b_c_d_e_f_g_.pdf"},
        {std::nullopt, "document.pdf", "document.pdf"},
        {QString("   "), "file", "file"},
        {QString(".."), "file", "file"},
        {QString("scan"), "document.pdf", "scan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(readableFileName(c.name, c.fallback), c.expected);
    }
}

TEST(MediaViewerRules, ProgramsAreKnownByNameAndByContent) {
    // Besides plain extensions the list holds the forms that are easy to miss: upper case
    // (RUN.BAT, x.AppImage) and a trailing dot (tool.exe.), behind which the real extension still
    // has to be found.
    const char* programs[] = {"setup.exe",   "RUN.BAT", "x.cmd",     "a.ps1",  "v.vbs",
                              "s.js",        "i.msi",   "s.scr",     "l.lnk",  "h.hta",
                              "app.desktop", "go.sh",   "tool.exe.", "get.py", "x.AppImage",
                              "link.url",    "w.wsf"};
    for (const char* name : programs) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(runsCode(QString::fromLatin1(name)));
    }
    // The name "js" without a dot is no extension, and an unknown or missing extension alone does
    // not make a file a program.
    const char* documents[] = {"report.pdf",  "notes.txt",    "photo.jpeg", "data.csv", "notes.bin",
                               "archive.zip", "no-extension", "js",         "song.mp3"};
    for (const char* name : documents) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(runsCode(QString::fromLatin1(name)));
    }
    QTemporaryDir dir;
    struct Content {
        const char* what;
        QByteArray bytes;
        bool program;
    };
    // The lengths are given because these bytes may contain a zero, at which a plain C string
    // would end. The ELF literal is split after \x7f because the E that follows is a hex digit too
    // and would be read as part of the escape.
    const Content contents[] = {
        {"ELF binary",
         QByteArray("\x7f"
                    "ELF\x02\x01\x01",
                    7) +
             QByteArray(64, '\0'),
         true},
        {"shell script", "#!/bin/sh\nrm -rf ~\n", true},
        {"Windows program", QByteArray("MZ\x90\x00", 4) + QByteArray(64, '\0'), true},
        {"plain text", "just some notes\n", false},
    };
    for (const Content& c : contents) {
        SCOPED_TRACE(c.what);
        // Each turn rewrites the same file, and opening it for writing empties it first. The
        // harmless name stays the same, so a change in the answer can come only from the content.
        const QString path = writeViewerFile(dir.filePath("notes.txt"), c.bytes);
        EXPECT_EQ(runsCode("notes.txt", path), c.program);
    }
}

TEST(MediaViewerRules, FileSizes) {
    EXPECT_EQ(fileSizeLabel(std::nullopt), "");
    EXPECT_EQ(fileSizeLabel(0), "0 KB");
    // KB values are rounded to the nearest whole number: 1500 / 1024 is 1.46 and gives 1, while
    // 1048575 / 1024 is just under 1024 and gives 1024. The switch to MB goes by the byte count,
    // so that label is not "1.0 MB".
    EXPECT_EQ(fileSizeLabel(1500), "1 KB");
    EXPECT_EQ(fileSizeLabel(1048575), "1024 KB");
    EXPECT_EQ(fileSizeLabel(1048576), "1.0 MB");
    // 5767168 / 1048576 is 5.5, shown with one decimal.
    EXPECT_EQ(fileSizeLabel(5 * 1048576 + 524288), "5.5 MB");
}

TEST(MediaViewerRules, VideoTimesShowHoursFromOneHourOn) {
    // Times are cut to whole seconds, not rounded: 3599999 ms is still 59:59. Negative values
    // count as zero. From an hour on, the hours come first without padding: 3725 s is 1 h, 2 min
    // and 5 s, so 1:02:05.
    const std::pair<qint64, const char*> cases[] = {
        {-5, "00:00"},      {0, "00:00"},         {999, "00:00"},       {61000, "01:01"},
        {3599999, "59:59"}, {3600000, "1:00:00"}, {3725000, "1:02:05"}, {36000000, "10:00:00"},
    };
    for (const auto& [ms, text] : cases) {
        SCOPED_TRACE(ms);
        EXPECT_EQ(formatVideoTime(ms), QString::fromLatin1(text));
    }
}

TEST(MediaViewerRules, VideoCopyNames) {
    struct Case {
        MediaInfo media;
        QString expected;
    };
    // An extension in the name wins, its case kept. A nameless video is called "video" and takes
    // the extension from its URL or MIME type, with mp4 as the last resort. Here .hidden stays as
    // it is, unlike in the saver's suggestedName, which would add an extension.
    const Case cases[] = {
        {viewerMedia("/f/1", QString("clip"), QString("video/quicktime")), "clip.mp4"},
        {viewerMedia("/f/1", QString("My:clip?.MOV")), "My_clip_.MOV"},
        {viewerMedia("/f/abc.webm"), "video.webm"},
        {viewerMedia("/f/abc", std::nullopt, QString("video/x-matroska")), "video.mkv"},
        {viewerMedia("/f/abc"), "video.mp4"},
        {viewerMedia("/f/abc", QString(".hidden")), ".hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(videoCopyName(c.media), c.expected);
    }
}

TEST(MediaViewerRules, ContainFit) {
    // The last argument is width divided by height. At 2.0 the full width of 400 needs a height of
    // 200; a square in 800 by 400 is limited by the height. With a ratio of 0 or a box without
    // width there is nothing to fit, and the box comes back unchanged.
    EXPECT_EQ(fitMediaContainSize(400, 800, 2.0), QSizeF(400, 200));
    EXPECT_EQ(fitMediaContainSize(800, 400, 1.0), QSizeF(400, 400));
    EXPECT_EQ(fitMediaContainSize(800, 400, 0), QSizeF(800, 400));
    EXPECT_EQ(fitMediaContainSize(0, 400, 1.5), QSizeF(0, 400));
}

TEST(MediaViewerRules, TheThumbnailCacheKeepsTheLast32) {
    // The cache is one instance for the whole process, so it is emptied before the count and again
    // at the end. Otherwise entries of other tests would shift which one falls out.
    PdfThumbCache& cache = PdfThumbCache::instance();
    cache.clear();
    for (int i = 0; i < 33; ++i)
        cache.remember(PdfThumbCache::keyFor(QString("/d/%1.pdf").arg(i)), QByteArray::number(i));
    // Of the 33 entries the oldest, number 0, has been dropped and number 1 is now the first that
    // remains.
    EXPECT_EQ(cache.size(), 32);
    EXPECT_FALSE(cache.find(PdfThumbCache::keyFor("/d/0.pdf")));
    EXPECT_EQ(cache.find(PdfThumbCache::keyFor("/d/1.pdf")), QByteArray("1"));
    EXPECT_EQ(PdfThumbCache::keyFor("/d/1.pdf"), "/d/1.pdf|a4-portrait");
    cache.clear();
}

TEST(MediaViewerRules, APdfFirstPageRendersOnlyFromARealDocument) {
    QTemporaryDir dir;
    // The box of 296 by 419 has almost the proportions of an A4 page, so the picture fills its
    // full width.
    const QByteArray png =
        renderPdfFirstPagePng(writeViewerPdf(dir.filePath("a.pdf"), 2), {296, 419});
    QImage image;
    ASSERT_TRUE(image.loadFromData(png, "PNG"));
    EXPECT_EQ(image.width(), 296);
    // The right first bytes are not enough: a file that cannot be parsed gives empty bytes, not a
    // blank picture.
    EXPECT_TRUE(
        renderPdfFirstPagePng(writeViewerFile(dir.filePath("b.pdf"), "%PDF-1.4 broken"), {296, 419})
            .isEmpty());
}

// Anna signed in, the app's composition root over her client, with the
// system's opener, player and keep-awake lock recorded.
class MediaViewersTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
        // The root works on the client's container, so the client has to exist first and TearDown
        // has to take them down in the opposite order.
        app = std::make_unique<AppRoot>(client->container);
        AppRoot::setInstance(app.get());
        // The plain pointer is taken before ownership moves into the container, since the
        // unique_ptr is empty afterwards. The player factory and the keep-awake lock below follow
        // the same pattern.
        auto openerOwned = std::make_unique<RecordingFileOpener>();
        opener = openerOwned.get();
        client->container.overrideWith(fileOpenerProvider,
                                       std::unique_ptr<FileOpener>(std::move(openerOwned)));
        auto playersOwned = std::make_unique<RecordingVideoPlayerFactory>();
        players = playersOwned.get();
        client->container.overrideWith(
            videoPlayerFactoryProvider,
            std::unique_ptr<VideoPlayerFactory>(std::move(playersOwned)));
        auto awakeOwned = std::make_unique<RecordingKeepAwake>();
        awake = awakeOwned.get();
        client->container.overrideWith(keepAwakeProvider,
                                       std::unique_ptr<KeepAwake>(std::move(awakeOwned)));
        // Signing in comes last, with all recorders in place. If it fails, the assertion ends the
        // setup and the test body does not run.
        ASSERT_TRUE(client->signIn(QString::fromLatin1(demo::kAdminEmail)));
    }
    void TearDown() override {
        // The root holds on to the client's container, so it must be gone before the client is.
        app.reset();
        client.reset();
    }
    AppNavigator& navigator() { return client->container.read(appNavigatorProvider); }
    AppToast& toast() { return client->container.read(appToastProvider); }
    // Sends a file through the upload service, for tests that need the server to hold particular
    // bytes. The returned MediaInfo carries the URL under which they can be fetched again.
    MediaInfo upload(const QString& path, const QString& name) {
        MediaService service(client->api());
        UploadFileOptions options;
        options.fileName = name;
        options.uploadKind = QStringLiteral("file");
        return awaitTask(service.uploadFile(path, options));
    }
    // Waits until the opening is finished. The opener object is new on each call, so anything a
    // later call reuses has to be kept outside it.
    void open(const MediaInfo& media) {
        MediaFileOpener files(client->container);
        awaitTask(files.openMediaFile(QPointer<QObject>(&view), media));
    }

    QTemporaryDir dir;
    QObject view;
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<AppRoot> app;
    // These three are borrowed from the container and must not be used after TearDown has released
    // the client.
    RecordingFileOpener* opener = nullptr;
    RecordingVideoPlayerFactory* players = nullptr;
    RecordingKeepAwake* awake = nullptr;
};

TEST_F(MediaViewersTest, TwoFilesOfOneNameOpenTheirOwnBytes) {
    // Same name, different URL: a copy placed by name alone would let the second file replace the
    // first or be shown in its place.
    const MediaInfo first = viewerMedia("/api/media/file/gen-first.bin", QString("report.txt"));
    const MediaInfo second = viewerMedia("/api/media/file/gen-second.bin", QString("report.txt"));
    open(first);
    open(second);
    open(first);
    ASSERT_EQ(opener->opened.size(), 3);
    EXPECT_TRUE(opener->opened[0].endsWith("/report.txt"));
    // Both paths end in report.txt, so the difference lies in the folder. That keeps the readable
    // name and still separates the files.
    EXPECT_NE(opener->opened[0], opener->opened[1]);
    EXPECT_EQ(opener->opened[2], opener->opened[0]);  // the copy is made once
    EXPECT_EQ(viewerBytes(opener->opened[0]), "generated file gen-first.bin\n");
    EXPECT_EQ(viewerBytes(opener->opened[1]), "generated file gen-second.bin\n");
    // Nothing half-written is left beside a copy.
    EXPECT_EQ(QDir(QFileInfo(opener->opened[0]).absolutePath()).entryList(QDir::Files),
              QStringList{"report.txt"});
}

TEST_F(MediaViewersTest, AProgramNeverReachesTheSystem) {
    // By its name, before anything is downloaded.
    open(viewerMedia("/api/media/file/gen-setup.bin", QString("setup.exe")));
    EXPECT_EQ(toast().text(), "No app can open this file - use Save instead");
    // By its bytes, under an innocent name.
    const MediaInfo script =
        upload(writeViewerFile(dir.filePath("x"), "#!/bin/sh\necho hello\n"), "notes.txt");
    toast().hide();
    open(script);
    EXPECT_EQ(toast().text(), "No app can open this file - use Save instead");
    // Covers both attempts: neither the name check nor the content check let anything through to
    // the opener.
    EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(MediaViewersTest, FailuresAndMissingAppsAreToldApart) {
    open(viewerMedia("/api/media/file/no-such.bin", QString("a.txt")));
    EXPECT_EQ(toast().kind(), AppToast::Error);
    EXPECT_EQ(toast().text(), "Could not open the file");
    EXPECT_TRUE(opener->opened.isEmpty());

    // The file arrives this time and is handed over once, but the recorded system answers that it
    // has no app. The user is then pointed to Save instead of getting the general error.
    opener->answer = FileOpenResult::noApp;
    open(viewerMedia("/api/media/file/gen-odd.bin", QString("odd.xyz")));
    EXPECT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(toast().text(), "No app can open this file - use Save instead");
}

TEST_F(MediaViewersTest, APdfOpensInTheViewerAndCountsItsPages) {
    const MediaInfo pdf = upload(writeViewerPdf(dir.filePath("up.pdf"), 12), "plan.pdf");
    // By its MIME type without an extension, too.
    for (const MediaInfo& media :
         {pdf, viewerMedia(pdf.url, QString("scan"), QString("application/pdf"))}) {
        open(media);
        ASSERT_EQ(navigator().top().page.kind, "PdfViewerScreen");
        // The screen is reached through its model, found by the id of the top page. The cast gives
        // null if another kind of screen is on top.
        auto* viewer =
            qobject_cast<PdfViewerScreenModel*>(navigator().modelFor(navigator().top().id));
        ASSERT_TRUE(viewer);
        // Opening the page does not wait for the document, so the label is empty until the page
        // count is known.
        EXPECT_EQ(viewer->pageLabel(), "");
        ASSERT_TRUE(waitFor([&] { return viewer->pageCount() == 12; }));
        EXPECT_EQ(viewer->pageLabel(), "1 / 12");
        // Pages are numbered from 1 here, so 2 is the second page.
        viewer->setCurrentPage(2);
        EXPECT_EQ(viewer->pageLabel(), "2 / 12");
        EXPECT_EQ(viewer->error(), "");
        // Takes the viewer off the stack, so that the next turn finds its own page on top.
        navigator().pop();
    }
    EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(MediaViewersTest, ADamagedPdfShowsAnErrorAndKeepsItsActions) {
    for (const QString locale : {"en", "hu"}) {
        client->container.read(appLocalizationsProvider).setLocale(locale);
        // The server sends its generated text for this address. The MIME type is what leads it to
        // the PDF viewer, where reading it as a document then fails.
        open(viewerMedia("/api/media/file/gen-damaged-1.pdf", std::nullopt,
                         QString("application/pdf")));
        auto* viewer =
            qobject_cast<PdfViewerScreenModel*>(navigator().modelFor(navigator().top().id));
        ASSERT_TRUE(viewer);
        // With no name to show, the title is the plain word PDF.
        EXPECT_EQ(viewer->title(), "PDF");
        ASSERT_TRUE(waitFor([&] { return !viewer->error().isEmpty(); }));
        EXPECT_EQ(viewer->error(), locale == "en"
                                       ? "This PDF cannot be shown. It may be damaged."
                                       : "Ez a PDF nem jeleníthető meg. Lehet, hogy sérült.");
        // The error concerns the display alone: the downloaded file can still be saved or passed
        // to another app.
        EXPECT_TRUE(viewer->canSave());
        viewer->openWithOtherApp();
        // Passing the file on happens in the background, so the test waits for the recorded call.
        ASSERT_TRUE(waitFor([&] { return opener->opened.size() == 1; }));
        // A nameless file goes to the system under the fallback name.
        EXPECT_TRUE(opener->opened[0].endsWith("/file"));
        // Cleared so that the wait for exactly one opened file holds again in the second language.
        opener->opened.clear();
        navigator().pop();
    }
    // A download that fails is a preparation failure.
    open(viewerMedia("/api/media/file/no-such", std::nullopt, QString("application/pdf")));
    auto* viewer = qobject_cast<PdfViewerScreenModel*>(navigator().modelFor(navigator().top().id));
    ASSERT_TRUE(viewer);
    // The loop left the language at Hungarian. It is set back before the message is read, as the
    // text is compared in English.
    client->container.read(appLocalizationsProvider).setLocale("en");
    ASSERT_TRUE(waitFor([&] { return !viewer->loading(); }));
    // The wording differs from that of a damaged file: here there was no file to read at all.
    EXPECT_EQ(viewer->error(), "Could not prepare media");
}

TEST_F(MediaViewersTest, ALocalPdfOpensForTheJournal) {
    const QString path = writeViewerPdf(dir.filePath("boarding.pdf"), 2);
    navigator().push(pdfViewerPageForFile(path), std::nullopt, true);
    auto* viewer = qobject_cast<PdfViewerScreenModel*>(navigator().modelFor(navigator().top().id));
    ASSERT_TRUE(viewer);
    // A file already on this device is titled by its file name and offers no Save.
    EXPECT_EQ(viewer->title(), "boarding.pdf");
    EXPECT_FALSE(viewer->canSave());
    ASSERT_TRUE(waitFor([&] { return viewer->pageCount() == 2; }));
    viewer->openWithOtherApp();
    // The very path given is passed on; no renamed copy is made as it is for media from the
    // server.
    ASSERT_TRUE(waitFor([&] { return opener->opened == QStringList{path}; }));
}

// A file the cache has not seen yet (the cache outlives a test).
QString fresh(const QString& word, const QString& ext) {
    // The time in milliseconds separates one run from the next, and the counter separates two
    // calls that fall into the same millisecond.
    static int n = 0;
    return QStringLiteral("/api/media/file/gen-%1-%2-%3.%4")
        .arg(word)
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(++n)
        .arg(ext);
}

// A gallery entry as the page expects it for a video. The MIME type is fixed at video/mp4, so the
// name alone decides the extension of the copy.
GalleryMediaItem viewerVideo(const QString& url, const QString& name) {
    GalleryMediaItem item;
    item.messageId = "m-v";
    item.type = "video";
    item.media = viewerMedia(url, name, QString("video/mp4"));
    return item;
}

TEST_F(MediaViewersTest, TheVideoPageDownloadsPlaysANamedCopyAndKeepsAwakeOnlyWhilePlaying) {
    // Videos start muted by default, as the next test shows. Turning that off is what makes the
    // volume of 1 below meaningful.
    client->container.read(videoStartMutedProvider).setStartMuted(false);
    // The address must be new to the cache, or there would be no download to report progress on.
    // The name holds forbidden characters to show that the player gets the cleaned copy,
    // My_clip_.MOV.
    GalleryVideoPageModel page(client->container,
                               viewerVideo(fresh("clip", "mp4"), "My:clip?.MOV"));
    QStringList texts;
    QObject::connect(&page, &GalleryVideoPageModel::progressChanged, &page,
                     [&] { texts << page.loadingText(); });
    EXPECT_EQ(page.state(), GalleryVideoPageModel::State::Loading);
    EXPECT_EQ(page.loadingText(), "Loading...");
    EXPECT_TRUE(players->players.isEmpty());  // not current: nothing loads
    // Becoming the current page is what starts the download, then the copy, then the player.
    page.setActive(true);
    ASSERT_TRUE(waitFor([&] { return page.state() == GalleryVideoPageModel::State::Ready; }));
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), "Downloading 100%");
    RecordingVideoPlayer* player = players->last();
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->path().endsWith("/My_clip_.MOV"));
    EXPECT_TRUE(viewerBytes(player->path()).startsWith("generated file gen-clip"));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->volume(), 1);
    EXPECT_TRUE(awake->isEnabled());
    EXPECT_EQ(page.elapsedText(), "00:00");
    // The clip is thus six seconds long, which the next step relies on: 5800 ms lies 200 ms before
    // the end, inside the limit of 250.
    EXPECT_EQ(page.remainingText(), "-00:06");

    // Within 250 ms of the end it rests at its start, paused, controls shown.
    player->advanceTo(5800);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->positionMs(), 0);
    EXPECT_TRUE(page.controlsVisible());
    EXPECT_FALSE(awake->isEnabled());

    // Swiped away: paused and released; back: still paused.
    page.playPause();
    EXPECT_TRUE(awake->isEnabled());
    page.setActive(false);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(awake->isEnabled());
    page.setActive(true);
    EXPECT_FALSE(player->isPlaying());
    // Coming back uses the player that is already there and loads nothing again.
    EXPECT_EQ(players->players.size(), 1);

    // Mute is this page's own.
    page.toggleMute();
    EXPECT_EQ(player->volume(), 0);
    // The stored preference still says "not muted", so the other pages are unaffected by the
    // button on this one.
    EXPECT_FALSE(client->container.read(videoStartMutedProvider).state());
}

TEST_F(MediaViewersTest, TheVideoPageScrubsAndHidesItsControlsWhilePlaying) {
    // Set before the page is active, because the player created then takes its length from here.
    players->durationMs = 3725000;  // 1 h 2 min 5 s
    GalleryVideoPageModel page(client->container,
                               viewerVideo("/api/media/file/gen-long.mp4", "long.mp4"));
    page.setActive(true);
    ASSERT_TRUE(waitFor([&] { return page.state() == GalleryVideoPageModel::State::Ready; }));
    RecordingVideoPlayer* player = players->last();
    EXPECT_EQ(player->volume(), 0);  // muted by default
    EXPECT_EQ(page.remainingText(), "-1:02:05");
    QList<bool> scrubbing;
    QObject::connect(&page, &GalleryVideoPageModel::scrubbingChanged, &page,
                     [&](bool s) { scrubbing << s; });
    // The finger's place divided by the width, held between 0 and 1, gives the share of the video:
    // -10 goes to 0, 250 of 200 to the end at 3725000, and 100 of 200 to half, 1862500 ms.
    page.scrubStart(-10, 200);
    EXPECT_FALSE(player->isPlaying());
    page.scrubMove(250, 200);
    page.scrubMove(100, 200);
    page.scrubEnd();
    // Three seeks for one start and two moves: letting go adds none of its own.
    EXPECT_EQ(player->seeks(), (QList<qint64>{0, 3725000, 1862500}));
    // Half of the video leaves 1862.5 s, cut to 31 minutes and 2 seconds.
    EXPECT_EQ(page.remainingText(), "-31:02");
    // The signal marks the start and the end of the gesture; the moves in between are silent.
    EXPECT_EQ(scrubbing, (QList<bool>{true, false}));
    EXPECT_TRUE(player->isPlaying());  // it played before the scrub
    // The controls leave after a while of playing; a tap brings them back.
    ASSERT_TRUE(waitFor([&] { return !page.controlsVisible(); }));
    page.tapSurface();
    EXPECT_TRUE(page.controlsVisible());
}

TEST_F(MediaViewersTest, TheVideoPageStreamsTheSignedAddressAndElseFails) {
    // The player now refuses the downloaded copy, which makes the page try the server's address
    // next.
    players->filesUnreadable = true;
    {
        GalleryVideoPageModel page(client->container,
                                   viewerVideo("/api/media/file/gen-odd.mp4", "odd.mp4"));
        page.setActive(true);
        ASSERT_TRUE(waitFor([&] { return page.state() == GalleryVideoPageModel::State::Ready; }));
        ASSERT_EQ(players->players.size(), 2);  // the copy's player went
        // The second player gets an absolute address with a signature in its query, not a local
        // path.
        EXPECT_TRUE(players->last()->path().startsWith(server().baseUrl().toString()));
        EXPECT_TRUE(players->last()->path().contains("sig="));
    }
    // With both sources refused there is nothing left to try, so the page ends in its error state.
    players->urlsUnreadable = true;
    GalleryVideoPageModel page(client->container,
                               viewerVideo("/api/media/file/gen-odd.mp4", "odd.mp4"));
    page.setActive(true);
    ASSERT_TRUE(waitFor([&] { return page.state() == GalleryVideoPageModel::State::Error; }));
}

TEST_F(MediaViewersTest, ADownloadWithoutALengthSaysLoading) {
    GalleryVideoPageModel page(client->container, viewerVideo(fresh("stream", "mp4"), "s.mp4"));
    QStringList texts;
    QObject::connect(&page, &GalleryVideoPageModel::progressChanged, &page,
                     [&] { texts << page.loadingText(); });
    page.setActive(true);
    ASSERT_TRUE(waitFor([&] { return page.state() == GalleryVideoPageModel::State::Ready; }));
    // No percentage may appear at any point when the total is unknown. The negative fraction below
    // is the same statement in numbers.
    for (const QString& text : texts) EXPECT_EQ(text, "Loading...");
    EXPECT_LT(page.fraction(), 0);
}

TEST_F(MediaViewersTest, AFailedDownloadShowsTheErrorWithTheWayOut) {
    GalleryVideoPageModel page(client->container,
                               viewerVideo("/api/media/file/no-such.mp4", "gone.mp4"));
    page.setActive(true);
    ASSERT_TRUE(waitFor([&] { return page.state() == GalleryVideoPageModel::State::Error; }));
    EXPECT_EQ(page.texts().value("failed").toString(), "Could not load this video");
    // A page that failed must not keep the screen awake.
    EXPECT_FALSE(awake->isEnabled());
}

TEST_F(MediaViewersTest, TheLocationViewerShowsTheOwnPositionOnlyWhenAllowed) {
    FakeLocationProvider& location = useFakeLocation(client->container);
    LocationInfo shared;
    shared.lat = 10;
    shared.lng = -30.1234567;
    shared.accuracy = 12.5;
    {
        LocationViewerScreenModel viewer(client->container, shared);
        // Six decimals, rounded: -30.1234567 becomes -30.123457. The accuracy is rounded to whole
        // metres, 12.5 to 13, and a location without a label gets the general one.
        EXPECT_EQ(viewer.coordinates(), "10.000000, -30.123457");
        EXPECT_EQ(viewer.accuracyLine(), QString::fromUtf8("GPS accuracy ±13 m"));
        EXPECT_EQ(viewer.label(), "Shared location");
        // The own position arrives after the screen is built. The circle checked next belongs to
        // it, so the wait has to come first.
        ASSERT_TRUE(waitFor([&] { return viewer.hasOwnPosition(); }));
        EXPECT_DOUBLE_EQ(viewer.ownLat(), 47.4979);
        ASSERT_EQ(viewer.circles().size(), 1);
        EXPECT_EQ(viewer.circles()[0].toMap().value("radius").toDouble(), 30);
        EXPECT_TRUE(viewer.rasterLayers()[0].toMap().value("key") == "location-standard");
        // The switch changes the first raster layer in place, key and address both.
        viewer.toggleStyle();
        const QVariantMap satellite = viewer.rasterLayers()[0].toMap();
        EXPECT_EQ(satellite.value("key"), "location-satellite");
        EXPECT_TRUE(satellite.value("url").toString().endsWith(
            "/ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}"));
    }
    // The first viewer is gone by now. The next one finds the permission missing, asks for it and
    // is refused for good.
    location.permission = LocationPermission::denied;
    location.answerWhenAsked = LocationPermission::permanentlyDenied;
    shared.label = QStringLiteral("Vörösmarty tér");
    shared.accuracy.reset();
    LocationViewerScreenModel refused(client->container, shared);
    ASSERT_TRUE(waitFor([&] { return location.permissionRequests == 1; }));
    // After the refusal there is neither a position nor a circle, while the shared place is still
    // shown with its label.
    EXPECT_FALSE(refused.hasOwnPosition());
    EXPECT_TRUE(refused.circles().isEmpty());
    EXPECT_EQ(refused.accuracyLine(), "");
    EXPECT_EQ(refused.label(), QString::fromUtf8("Vörösmarty tér"));
}

// "$<body>*<checksum>", the checksum the XOR of the body's characters.
QByteArray nmeaLine(const QByteArray& body) {
    quint8 sum = 0;
    for (char c : body) sum ^= quint8(c);
    // The checksum is written as two upper-case hex digits, so a sum of 5 must appear as 05. NMEA
    // sentences end in CR LF.
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// A receiver walking north from 47.4979 N, 19.0402 E, about 90 m a second.
QByteArray walkingLog() {
    QByteArray log;
    for (int s = 0; s < 12; ++s) {
        // Builds hhmmss.ss, one second later on each turn: for s = 7 it is 120007.00.
        const QByteArray time =
            QByteArray("1200") + QByteArray::number(s).rightJustified(2, '0') + ".00";
        // NMEA writes degrees and minutes together, so 47 is followed by the minutes: 29.874 / 60
        // is 0.4979 degrees. Each step adds 0.05 minutes, about 0.00083 degrees.
        const QByteArray lat = QByteArray::number(29.874 + s * 0.05, 'f', 3).rightJustified(6, '0');
        // Both sentences describe the same fix and must agree in time and place. GGA has the fix
        // quality and altitude, RMC the date and speed.
        log += nmeaLine("GPGGA," + time + ",47" + lat + ",N,01902.412,E,1,08,0.9,80.0,M,0.0,M,,");
        log += nmeaLine("GPRMC," + time + ",A,47" + lat + ",N,01902.412,E,3.0,0.0,141226,,,A");
    }
    return log;
}

TEST_F(MediaViewersTest, TheLocationViewerFollowsAReplayedPosition) {
    const QString path = dir.filePath("walk.nmea");
    writeViewerFile(path, walkingLog());
    // The file's URL is itself a value inside a query string, so it is percent-encoded; otherwise
    // characters of the path could be taken for parts of the query.
    auto positions = std::make_unique<PositioningLocationProvider>(PositionSourceSetting::parse(
        "nmea?nmea.source=" +
        QString::fromLatin1(QUrl::toPercentEncoding(QUrl::fromLocalFile(path).toString()))));
    // Must be in place before the viewer is built, which looks for its position source there.
    client->container.overrideWith(locationProvider,
                                   std::make_unique<LocationHolder>(std::move(positions)));
    LocationInfo shared;
    shared.lat = 47.49791;
    shared.lng = 19.04023;
    LocationViewerScreenModel viewer(client->container, shared);
    ASSERT_TRUE(waitFor([&] { return viewer.hasOwnPosition(); }));
    // The position at this moment is the baseline. One step of the walk adds about 0.00083
    // degrees, so a single further fix is enough to pass the 0.0005 asked for below.
    const double first = viewer.ownLat();
    // The tolerance covers the whole walk: eleven steps make about 0.0092 degrees, so the check
    // holds whichever fix is seen first.
    EXPECT_NEAR(first, 47.4979, 0.01);
    EXPECT_NEAR(viewer.ownLng(), 19.0402, 1e-3);
    // The stream moves the dot on as the receiver walks.
    ASSERT_TRUE(waitFor([&] { return viewer.ownLat() > first + 0.0005; }));
}

}  // namespace
