/*
 * Checks which item, if any, a file path or the clipboard's content turns into. A copied media
 * file is returned under its own path, a bare picture is saved as a PNG in the upload temp folder,
 * and anything else gives no item. In most tests copy() or a QMimeData fills this application's
 * clipboard and read() is then awaited, while written() shows whether a file was produced on the
 * way. The last test lets a separate process own the clipboard, which has to stay alive until the
 * read is done.
 */
#include "services/capture/clipboard_media.h"
#include "await_task.h"
#include "services/upload/upload_video_prepare.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class ClipboardMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("tmp");
        setUploadTempFolder(dir.filePath("tmp"));
    }
    void TearDown() override {
        // The clipboard belongs to the application and outlives the fixture, so content left here
        // would reach the next test.
        QGuiApplication::clipboard()->clear();
        setUploadTempFolder({});
    }

    // One byte is content enough: the tests expect "x" in Holiday.MOV to count as a video, so the
    // ending decides and not the data.
    QString file(const QString& name) {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x");
        return path;
    }

    // Puts files and, when given, a picture on the clipboard at once.
    static void copy(const QStringList& paths, const QImage& image = {}) {
        // The clipboard takes ownership in setMimeData, so nothing here deletes the object.
        auto* mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString& p : paths) urls.append(QUrl::fromLocalFile(p));
        // Without paths no URL list is set at all, so a picture alone looks like a screenshot and
        // not like an empty file copy.
        if (!urls.isEmpty()) mime->setUrls(urls);
        if (!image.isNull()) mime->setImageData(image);
        QGuiApplication::clipboard()->setMimeData(mime);
    }

    QStringList written() const {
        return QDir(dir.filePath("tmp")).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
};

TEST_F(ClipboardMediaTest, FromPathKnowsMediaByTheirEndingAndKeepsOnlyTheName) {
    struct Case {
        const char* name;
        bool media;
        bool video;
    };
    // Upper and mixed case must match too, and just the last ending counts: archive.mov.zip is a
    // zip, not a movie.
    const QList<Case> cases = {
        {"Holiday.MOV", true, true},  {"clip.webm", true, true},         {"a.wmv", true, true},
        {"photo.JPEG", true, false},  {"scan.heic", true, false},        {"anim.gif", true, false},
        {"report.pdf", false, false}, {"archive.mov.zip", false, false}, {"noending", false, false},
    };
    QDir(dir.path()).mkpath("deep/folder");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QStringLiteral("deep/folder/") + c.name);
        const auto item = ClipboardMedia::fromPath(path);
        ASSERT_EQ(item.has_value(), c.media);
        // For the non-media cases the missing item is the expected result, and there is nothing
        // more to compare.
        if (!item) continue;
        EXPECT_EQ(item->path, path);
        EXPECT_EQ(item->isVideo, c.video);
        // Only the name, as spelt: never the folders of this computer.
        EXPECT_EQ(item->name, QString::fromLatin1(c.name));
    }
    EXPECT_FALSE(ClipboardMedia::fromPath({}));
    // A media ending is not enough, because no file of this name was created.
    EXPECT_FALSE(ClipboardMedia::fromPath(dir.filePath("gone.png")));
}

TEST_F(ClipboardMediaTest, ACopiedMediaFileWinsOverFilesThatAreNotAndOverImageData) {
    const QString pdf = file("report.pdf");
    const QString video = file("Holiday.MOV");
    // The PDF comes first, so the search has to go on past a file that is not media. The empty
    // temp folder below shows that the image data was not saved either.
    copy({pdf, video}, QImage(8, 8, QImage::Format_RGB32));
    const auto item = awaitTask(ClipboardMedia::read());
    ASSERT_TRUE(item);
    EXPECT_EQ(*item, (ClipboardMediaItem{video, true, "Holiday.MOV"}));
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(ClipboardMediaTest, AScreenshotIsSavedAsAPngOfItsOwn) {
    QImage shot(30, 20, QImage::Format_RGB32);
    shot.fill(QColor(10, 120, 200));
    // A copied file that is gone meanwhile is passed over.
    copy({dir.filePath("gone.png")}, shot);
    const auto item = awaitTask(ClipboardMedia::read());
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->isVideo);
    EXPECT_EQ(item->name, "pasted_image.png");
    EXPECT_TRUE(QFileInfo(item->path).fileName().startsWith("clipboard_paste_"));
    EXPECT_TRUE(item->path.endsWith(".png"));
    // Decoding explicitly as PNG checks the content and not just the ending. PNG is lossless, so
    // the colour can be compared exactly.
    const QImage back(item->path, "PNG");
    ASSERT_EQ(back.size(), QSize(30, 20));
    EXPECT_EQ(back.pixelColor(15, 10), QColor(10, 120, 200));
}

TEST_F(ClipboardMediaTest, NothingPasteableGivesNoItem) {
    const QString pdf = file("report.pdf");
    copy({pdf});
    EXPECT_FALSE(awaitTask(ClipboardMedia::read()));
    auto* textOnly = new QMimeData;
    textOnly->setText("just words");
    QGuiApplication::clipboard()->setMimeData(textOnly);
    EXPECT_FALSE(awaitTask(ClipboardMedia::read()));
    // Empty picture bytes count as no picture.
    auto* emptyPng = new QMimeData;
    emptyPng->setData("image/png", QByteArray());
    QGuiApplication::clipboard()->setMimeData(emptyPng);
    EXPECT_FALSE(awaitTask(ClipboardMedia::read()));
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(ClipboardMediaTest, APictureThatCannotBeSavedIsPassedOverWithoutAThrow) {
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file stands where the folder should be, so no file can be created below it, whatever
    // rights the test runs with.
    setUploadTempFolder(dir.filePath("blocked"));
    QImage shot(4, 4, QImage::Format_RGB32);
    shot.fill(Qt::red);
    copy({}, shot);
    EXPECT_FALSE(awaitTask(ClipboardMedia::read()));
}

// The real X clipboard, owned by another program: files copied in a file
// manager and a screenshot arrive as the items the composer pastes.
TEST_F(ClipboardMediaTest, PastesWhatAnotherXClientCopied) {
    const QString offerTool = qEnvironmentVariable("QUILLO_CLIPBOARD_OFFER");
    if (QGuiApplication::platformName() != "xcb" || offerTool.isEmpty())
        GTEST_SKIP() << "needs an X display; ctest runs it as capture_clipboard_x11 under Xvfb";
    QImage shot(30, 20, QImage::Format_RGB32);
    shot.fill(QColor(10, 120, 200));
    const QString shotFile = dir.filePath("shot-source.png");
    ASSERT_TRUE(shot.save(shotFile, "PNG"));
    const QString pdf = file("report.pdf"), video = file("Holiday.MOV");

    // Offers the clipboard from the other program while the test reads it.
    auto pasteFrom = [&](const QStringList& args) {
        QProcess offer;
        offer.start(offerTool, args);
        // The tool's first output is the signal to read. Reading earlier could still find the
        // clipboard's previous content.
        EXPECT_TRUE(offer.waitForStarted(5000));
        EXPECT_TRUE(offer.waitForReadyRead(15000));
        // Under X the owner of the clipboard delivers the data on request, so the read has to
        // finish while the other process still runs.
        const auto item = awaitTask(ClipboardMedia::read());
        // Closing its standard input lets the tool end, and the wait then keeps two offers from
        // overlapping.
        offer.closeWriteChannel();
        EXPECT_TRUE(offer.waitForFinished(15000));
        return item;
    };

    const auto fileItem = pasteFrom({pdf, video, "--image", shotFile});
    ASSERT_TRUE(fileItem);
    EXPECT_EQ(*fileItem, (ClipboardMediaItem{video, true, "Holiday.MOV"}));

    // The path names no existing file, so the read has to fall through to the picture offered
    // beside it.
    const auto shotItem = pasteFrom({dir.filePath("gone.png"), "--image", shotFile});
    ASSERT_TRUE(shotItem);
    EXPECT_EQ(shotItem->name, "pasted_image.png");
    const QImage back(shotItem->path, "PNG");
    ASSERT_EQ(back.size(), QSize(30, 20));
    EXPECT_EQ(back.pixelColor(15, 10), QColor(10, 120, 200));

    EXPECT_FALSE(pasteFrom({pdf}));
}

}  // namespace
