// Saving and copying media: the naming rules, the flows through scripted
// dialogs against the dev server, and the X clipboard (under Xvfb).
#include "services/media/media_saver.h"
#include "await_task.h"
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "dev_server.h"
#include "services/media/media_dialogs.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Name and MIME type stay unset unless given, so a case can leave out exactly the hint whose
// absence it tests.
MediaInfo item(QString url, std::optional<QString> name = std::nullopt,
               std::optional<QString> mime = std::nullopt) {
    MediaInfo m;
    m.url = std::move(url);
    m.name = std::move(name);
    m.mimeType = std::move(mime);
    return m;
}

TEST(MediaSaverNames, ProposedNames) {
    struct Case {
        const char* what;
        QString kind;
        MediaInfo media;
        QString expected;
    };
    // The time is passed in, which makes the fallback name for nameless media predictable:
    // "quillo_", these milliseconds, then the extension.
    const qint64 now = 1700000000123;
    // Each forbidden character becomes one underscore, so a/b:c?.png gives a_b_c_.png. A name
    // without an extension gains one from the MIME type, from the URL (lower-cased, query dropped)
    // or, failing those, from the kind: jpg, mp4, m4a or bin. A dot at the very start or end does
    // not count as an extension, so .hidden becomes .hidden.jpg and "report." becomes report..jpg.
    // The type audio/mp4a-latm contains "mp4" as well, so m4a has to be matched first.
    const Case cases[] = {
        {"unsafe characters", "image", item("/f/x", "a/b:c?.png"), "a_b_c_.png"},
        {"all unsafe characters", "file", item("/f/x", R"(a\b*c"d<e>f|g.txt)"),
         "a_b_c_d_e_f_g.txt"},
        {"name without extension", "image", item("/f/x", "holiday", "image/png"), "holiday.png"},
        {"no name, jpeg", "image", item("/f/x", std::nullopt, "image/jpeg"),
         "quillo_1700000000123.jpg"},
        {"blank name", "image", item("/f/x", "  ", "image/gif"), "quillo_1700000000123.gif"},
        {"mp4a before mp4", "audio", item("/f/x", "v", "audio/mp4a-latm"), "v.m4a"},
        {"audio/mp4", "audio", item("/f/x", "v", "audio/mp4"), "v.mp4"},
        {"URL extension", "image", item("/api/media/file/abc.WEBP?x=1", "v"), "v.webp"},
        {"video by kind", "video", item("/api/media/file/abc", "v"), "v.mp4"},
        {"audio by kind", "audio", item("/api/media/file/abc", "v"), "v.m4a"},
        {"file by kind", "file", item("/api/media/file/abc", "v"), "v.bin"},
        {"leading dot only", "image", item("/f/x", ".hidden"), ".hidden.jpg"},
        {"trailing dot", "image", item("/f/x", "report."), "report..jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MediaSaver::suggestedName(c.kind, c.media, now), c.expected);
    }
}

TEST(MediaSaverNames, ChosenPathKeepsOrGainsAnExtension) {
    // The user's own extension stays even when it differs from the proposed one, as with
    // photo.jpeg against x.png. A path without one takes it from the proposed name, and gets .bin
    // if that has none either.
    EXPECT_EQ(MediaSaver::ensureFileExtension("/out/photo", "x.png"), "/out/photo.png");
    EXPECT_EQ(MediaSaver::ensureFileExtension("/out/photo.jpeg", "x.png"), "/out/photo.jpeg");
    EXPECT_EQ(MediaSaver::ensureFileExtension("/out/photo", "x"), "/out/photo.bin");
    // A dot in a folder name is no extension of the file.
    EXPECT_EQ(MediaSaver::ensureFileExtension("/home/me/my.photos/cat", "x.png"),
              "/home/me/my.photos/cat.png");
    EXPECT_EQ(MediaSaver::fileExtension("/a.b/c"), "");
}

// Runs a MediaSaver over a MediaCache and a signed-in API client against the dev server. The file
// dialogs are scripted: a test pushes the answers first, starts a save, then checks what was
// asked, what was written and which toast shows.
class MediaSaverTest : public DevServerTest {
protected:
    struct ScriptedDialogs : MediaDialogs {
        // Used up from the front, one for each dialog. An empty queue means the user cancels, so a
        // test that expects a cancel pushes nothing.
        std::deque<std::optional<QString>> answers;
        QStringList asked;  // "save:<title>:<proposed>" / "folder:<title>"
        // Answers without suspending, so a save passes through the dialog without the test having
        // to act while it is open.
        QCoro::Task<std::optional<QString>> saveFile(QString title, QString proposed) override {
            asked << "save:" + title + ":" + proposed;
            co_return next();
        }
        QCoro::Task<std::optional<QString>> chooseFolder(QString title) override {
            asked << "folder:" + title;
            co_return next();
        }
        // Save and folder dialogs draw from the same queue, so answers must be pushed in the order
        // in which the dialogs will open.
        std::optional<QString> next() {
            if (answers.empty()) return std::nullopt;
            auto a = answers.front();
            answers.pop_front();
            return a;
        }
    };

    void SetUp() override {
        // The server has to be up first, since the steps below use its address and sign in through
        // it.
        DevServerTest::SetUp();
        auto& api = container.overrideWith(
            apiProvider, std::make_unique<ApiClient>(server().baseUrl().toString()));
        // Signing in gives the client both tokens, so media requests go out as this user.
        const QJsonObject answer = server().signIn(demo::kAdminEmail).object();
        api.configure(answer.value("accessToken").toString(),
                      answer.value("refreshToken").toString());
        // The container takes ownership and the test keeps a plain pointer for scripting. The cast
        // holds because the object handed over in this same statement is a ScriptedDialogs.
        dialogs = &static_cast<ScriptedDialogs&>(container.overrideWith(
            mediaDialogsProvider, std::unique_ptr<MediaDialogs>(new ScriptedDialogs)));
        // Toast and dialog texts are compared word for word, so the language is fixed here. Tests
        // that need Hungarian switch it themselves.
        container.overrideWith(appLocalizationsProvider,
                               std::make_unique<LocalizationsNotifier>(QStringLiteral("en")));
        MediaCache::Options options;
        // The support folder is this fixture's own temporary one, which goes away with the test.
        options.supportDir = supportDir.path();
        cache = std::make_unique<MediaCache>(options);
        // The client belongs to the container, which is declared before the cache and so is
        // destroyed after it.
        cache->setApiClient(&api);
        saver = std::make_unique<MediaSaver>(container, cache.get());
    }

    // A file that cannot be opened reads as empty, so a match with known, non-empty bytes also
    // shows that the file exists.
    QByteArray bytesOf(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    AppToast& toast() { return container.read(appToastProvider); }
    // Counts the entries in the server's request log under the media path; signing in and other
    // calls do not add to it.
    int mediaRequests() {
        int n = 0;
        for (const auto& e : server().requests())
            n += e.toObject().value("path").toString().startsWith("/api/media/file/");
        return n;
    }

    // Members are destroyed from the bottom up: the saver goes before the cache it points to, and
    // both go before the container they use.
    ProviderContainer container;
    ScriptedDialogs* dialogs = nullptr;
    QTemporaryDir supportDir;
    QTemporaryDir out;
    std::unique_ptr<MediaCache> cache;
    std::unique_ptr<MediaSaver> saver;
    // Stands for the screen that asked for the save. The saver's last toast depends on this object
    // still being alive.
    QObject view;
};

const QString kSaverPhoto = QStringLiteral("/api/media/file/photo-1.png");

TEST_F(MediaSaverTest, SavingOneWritesTheCachedBytesAndSaysWhere) {
    // Fetching the photo beforehand puts it into the cache, so the save that follows must get by
    // without a second request.
    const QString cached = awaitTask(cache->getFile(&container.read(apiProvider), kSaverPhoto));
    // The chosen path has no extension on purpose. It takes .png from the proposed name cats.png,
    // and the toast must name the completed path, kitten.png.
    dialogs->answers.push_back(out.filePath("kitten"));
    EXPECT_TRUE(awaitTask(saver->saveMediaToDevice(&view, item(kSaverPhoto, "cats.png"), "image")));
    EXPECT_EQ(dialogs->asked, QStringList{"save:Save file:cats.png"});
    const QString saved = out.filePath("kitten.png");
    EXPECT_EQ(bytesOf(saved), bytesOf(cached));
    EXPECT_EQ(mediaRequests(), 1);  // taken from the cache
    EXPECT_EQ(toast().kind(), AppToast::Success);
    EXPECT_EQ(toast().text(), "Saved to " + saved);

    // A file at the chosen path is replaced.
    dialogs->answers.push_back(saved);
    EXPECT_TRUE(awaitTask(
        saver->saveMediaToDevice(&view, item("/api/media/file/photo-2.png", "p.png"), "image")));
    // The second save wrote photo-2 over the same path, so the bytes can no longer be those of the
    // first photo.
    EXPECT_NE(bytesOf(saved), bytesOf(cached));
}

TEST_F(MediaSaverTest, ACancelledOrFailedSingleSelectionCountsNothing) {
    // Cancelled: no toast after the preparing one, nothing written, 0.
    EXPECT_EQ(awaitTask(saver->saveMultipleMediaToDevice(&view, {{item(kSaverPhoto), "image"}})),
              0);
    // No answer was pushed, so the dialog counted as cancelled. The preparing toast must be gone
    // too, not merely left without a successor.
    EXPECT_FALSE(toast().isVisible());
    EXPECT_TRUE(QDir(out.path()).isEmpty());

    // Failed download: the error toast, 0.
    EXPECT_EQ(awaitTask(saver->saveMultipleMediaToDevice(
                  &view, {{item("/api/media/file/none-such.png"), "image"}})),
              0);
    EXPECT_EQ(toast().kind(), AppToast::Error);
    EXPECT_EQ(toast().text(), "Could not save the file");

    // Written: 1.
    dialogs->answers.push_back(out.filePath("one.png"));
    // A selection of one takes the save dialog's route: the scripted answer is a file path, not a
    // folder, and that exact file appears.
    EXPECT_EQ(awaitTask(saver->saveMultipleMediaToDevice(&view, {{item(kSaverPhoto), "image"}})),
              1);
    EXPECT_TRUE(QFile::exists(out.filePath("one.png")));
}

TEST_F(MediaSaverTest, SavingSeveralIntoAFolderOverwritesNothing) {
    // The folder already holds an a.jpg with content of its own, which tells an untouched file
    // from an overwritten one.
    QFile existing(out.filePath("a.jpg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();
    dialogs->answers.push_back(out.path());
    // All three entries carry the taken name, so each has to step on to the next free number: a_1,
    // a_2, a_3, in the order of the selection. The dev server's text names the file asked for,
    // which shows that order.
    const QList<MediaSaveEntry> entries = {
        {item("/api/media/file/gen-1.jpg", "a.jpg"), "image"},
        {item("/api/media/file/gen-2.jpg", "a.jpg"), "image"},
        {item("/api/media/file/gen-3.jpg", "a.jpg"), "image"},
    };
    EXPECT_EQ(awaitTask(saver->saveMultipleMediaToDevice(&view, entries)), 3);
    EXPECT_EQ(dialogs->asked, QStringList{"folder:Choose folder"});
    EXPECT_EQ(bytesOf(out.filePath("a.jpg")), "mine");
    EXPECT_EQ(bytesOf(out.filePath("a_1.jpg")), "generated file gen-1.jpg\n");
    EXPECT_EQ(bytesOf(out.filePath("a_2.jpg")), "generated file gen-2.jpg\n");
    EXPECT_EQ(bytesOf(out.filePath("a_3.jpg")), "generated file gen-3.jpg\n");
}

// One name the folder refuses (longer than any file system allows) costs
// only that file: the others are written, counted, and the toast names both.
TEST_F(MediaSaverTest, AFileThatCannotBeWrittenCostsOnlyItselfAndIsReported) {
    for (const QString language : {"en", "hu"}) {
        SCOPED_TRACE(language.toStdString());
        // A new folder for each language, so that the files of the first turn do not add to the
        // count of the second.
        QTemporaryDir folder;
        container.read(appLocalizationsProvider).setLocale(language);
        dialogs->answers.push_back(folder.path());
        QList<MediaSaveEntry> entries;
        for (int i = 1; i <= 8; ++i) {
            // The third name is 304 characters long, 300 and ".jpg". The failure falls in the
            // middle of the list, so p8.jpg arriving shows that the loop went on after it.
            const QString name =
                i == 3 ? QString(300, 'x') + ".jpg" : QStringLiteral("p%1.jpg").arg(i);
            entries.append(
                {item(QStringLiteral("/api/media/file/gen-%1.jpg").arg(i), name), "image"});
        }
        EXPECT_EQ(awaitTask(saver->saveMultipleMediaToDevice(&view, entries)), 7);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 7);
        EXPECT_EQ(bytesOf(folder.filePath("p8.jpg")), "generated file gen-8.jpg\n");
        // One lost file makes the whole toast an error, although the other seven were saved.
        EXPECT_EQ(toast().kind(), AppToast::Error);
        EXPECT_EQ(toast().text(), language == "en" ? "Saved 7 of 8 files; 1 could not be saved"
                                                   : "8 fájlból 7 mentve; 1 nem menthető");
    }
}

TEST_F(MediaSaverTest, AFailedDownloadInASelectionNeverAsksForAFolder) {
    // This answer would be used if the folder dialog opened. The empty list of questions below
    // shows that all downloads must succeed before the saver asks, so the good photo is not
    // written either.
    dialogs->answers.push_back(out.path());
    const QList<MediaSaveEntry> entries = {
        {item(kSaverPhoto, "a.png"), "image"},
        {item("/api/media/file/none-such.png", "b.png"), "image"},
    };
    EXPECT_EQ(awaitTask(saver->saveMultipleMediaToDevice(&view, entries)), 0);
    EXPECT_TRUE(dialogs->asked.isEmpty());
    EXPECT_EQ(toast().text(), "Could not save the files");
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

TEST_F(MediaSaverTest, AClosedViewGetsNoFinalToastButTheFileIsWritten) {
    auto* gone = new QObject;
    QPointer<QObject> guard(gone);
    dialogs->answers.push_back(out.filePath("late.png"));
    // The task has started but cannot finish until the event loop runs, so the view is deleted
    // while the save is under way. The QPointer turns null at that moment, which is how the saver
    // can tell.
    auto saving = saver->saveMediaToDevice(guard, item(kSaverPhoto), "image");
    delete gone;
    // Success is about the file, not about the view, so the result is still true.
    EXPECT_TRUE(awaitTask(std::move(saving)));
    EXPECT_TRUE(QFile::exists(out.filePath("late.png")));
    EXPECT_FALSE(toast().isVisible());
}

TEST_F(MediaSaverTest, CopyingPutsTheCachedFileOnTheClipboardInTheUsersLanguage) {
    container.read(appLocalizationsProvider).setLocale("hu");
    EXPECT_TRUE(awaitTask(saver->copyMediaToClipboard(&view, item(kSaverPhoto))));
    EXPECT_EQ(toast().text(), "Vágólapra másolva");
    // Asking the cache again gives the path of its copy, to compare with the URL on the clipboard.
    // What is offered is a link to that local file, not the server's address.
    const QString cached = awaitTask(cache->getFile(&container.read(apiProvider), kSaverPhoto));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(cached)});

    EXPECT_FALSE(awaitTask(saver->copyMediaToClipboard(&view, item("/api/media/file/none.png"))));
    EXPECT_EQ(toast().text(), "Could not copy to clipboard");
}

// Run by the "media_clipboard_x11" test under Xvfb: another X client reads
// what was copied.
TEST_F(MediaSaverTest, CopyingReachesTheXClipboard) {
    // The variable holds the program that reads the clipboard. Without it, or on a platform other
    // than xcb, there is no second client to ask and the test is skipped.
    const QString reader = qEnvironmentVariable("QUILLO_CLIPBOARD_READER");
    if (QGuiApplication::platformName() != "xcb" || reader.isEmpty())
        GTEST_SKIP() << "needs an X display; ctest runs it as media_clipboard_x11 under Xvfb";
    EXPECT_TRUE(awaitTask(saver->copyMediaToClipboard(&view, item(kSaverPhoto))));
    const QString cached = awaitTask(cache->getFile(&container.read(apiProvider), kSaverPhoto));
    // The owner must keep serving the selection while the reader asks.
    QProcess read;
    read.start(reader, {});
    ASSERT_TRUE(read.waitForStarted(5000));
    // Bounds the wait at 15 seconds, so a reader that hangs cannot hold up the test run for good.
    const QDeadlineTimer deadline(15000);
    // Under X the data is handed over when the owning program answers a request, and Qt does that
    // from its event loop. A blocking waitForFinished would stop the loop and leave the reader
    // waiting for this very process.
    while (read.state() != QProcess::NotRunning && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(read.exitCode(), 0) << read.readAllStandardError().toStdString();
    // Trimmed, so a line end after the reader's output does not count as a difference.
    EXPECT_EQ(QString::fromUtf8(read.readAllStandardOutput()).trimmed(),
              QUrl::fromLocalFile(cached).toString());
}

}  // namespace
