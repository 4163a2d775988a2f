// Video preparation with the real ffmpeg and ffprobe on clips generated here.
#include "services/upload/upload_video_prepare.h"
#include "await_task.h"
#include "core/net/api_errors.h"
#include "core/net/api_request.h"
#include "services/upload/media_service.h"
#include "upload_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace upload_test;

namespace {

// Checks what becomes of a file before it is uploaded: which clips are transcoded and which are
// handed back as they are, the ffmpeg commands chosen, what a probe reports, and what a cancelled
// run leaves behind. Clips are generated into a per-test directory, and outputs go to a separate
// temp folder, so a listing of that folder shows just what preparation wrote. The temp folder and
// the default encoder are set through free functions and outlive a fixture object, so both are set
// before a test and put back after it. The last test sends prepared files through MediaService to
// the dev server.
class UploadVideoPrepareTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A subfolder, so the generated clips lying in dir itself are not counted by tempFiles().
        setUploadTempFolder(dir.filePath("tmp"));
        setDefaultUploadVideoEncoder(UploadVideoEncoder::automatic);
    }
    // Runs even when a test stops at a failed ASSERT, so the native setting of one test can't
    // reach the next.
    void TearDown() override {
        setUploadTempFolder({});
        setDefaultUploadVideoEncoder(UploadVideoEncoder::automatic);
    }
    // Lists plain files only, sorted by name; a folder that does not exist gives an empty list.
    QStringList tempFiles() const { return QDir(uploadTempFolder()).entryList(QDir::Files); }

    QTemporaryDir dir;
};

TEST_F(UploadVideoPrepareTest, AClipBeyondTheQualityBecomesAnMp4WithinIt) {
    const QString clip = makeClip(dir.filePath("wide.mkv"), 960, 540, 1.5);
    ASSERT_FALSE(clip.isEmpty());
    QList<double> progress;
    // The callback writes to a local by reference, which is fine because the task is awaited
    // before progress goes out of scope.
    const PreparedUploadFile prepared = awaitTask(prepareFileForUpload(
        clip, nullptr, [&](double f) { progress.append(f); }, UploadVideoQuality::sd));
    EXPECT_TRUE(prepared.isTemp);
    EXPECT_EQ(prepared.mimeType, "video/mp4");
    EXPECT_TRUE(prepared.path.startsWith(uploadTempFolder()));
    EXPECT_TRUE(QFileInfo(prepared.path).fileName().startsWith("upload_"));
    const UploadVideoMeta out = awaitTask(readUploadVideoMeta(prepared.path));
    EXPECT_EQ(out.videoCodec, "h264");  // the first command, not the fallback
    EXPECT_EQ(out.width, 720);
    ASSERT_TRUE(out.height);
    // 540 × 720 / 960 is 405, which is odd, and the height has to be even. So 404 and 406 both
    // pass.
    EXPECT_NEAR(*out.height, 405, 1);
    EXPECT_EQ(*out.height % 2, 0);
    // makeClip writes Opus sound, so aac here shows that the audio was encoded anew too.
    EXPECT_EQ(out.audioCodec, "aac");
    // 0.02 first, then rising to the end.
    ASSERT_GE(progress.size(), 2);
    EXPECT_DOUBLE_EQ(progress.first(), 0.02);
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    // Equal neighbours still count as sorted, so a repeated value is allowed but a step back is
    // not.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(UploadVideoPrepareTest, FilesWithinBoundsGoUntouched) {
    const QString clip = makeClip(dir.filePath("small.mp4"), 320, 240, 0.5);
    ASSERT_FALSE(clip.isEmpty());
    const QString doc = writeFile(dir.filePath("paper.pdf"), 100);
    struct Case {
        QString path;
        std::optional<UploadVideoQuality> quality;
    };
    // Three reasons to leave a file alone: a 320 × 240 picture already fits sd, a PDF is no video,
    // and the last path does not exist.
    for (const Case& c : {Case{clip, UploadVideoQuality::sd}, Case{doc, std::nullopt},
                          Case{dir.filePath("gone.mp4"), std::nullopt}}) {
        SCOPED_TRACE(c.path.toStdString());
        QList<double> progress;
        const PreparedUploadFile prepared = awaitTask(prepareFileForUpload(
            c.path, nullptr, [&](double f) { progress.append(f); }, c.quality));
        EXPECT_EQ(prepared, (PreparedUploadFile{c.path, false, std::nullopt}));
        // A missing file is handed back without a report.
        EXPECT_EQ(progress, QFileInfo::exists(c.path) ? QList<double>{1.0} : QList<double>{});
    }
    // The native encoder setting never transcodes.
    setDefaultUploadVideoEncoder(UploadVideoEncoder::native);
    // The same picture size as the clip that the first test sees transcoded to sd. With the native
    // setting it has to keep its own path and leave the temp folder empty.
    const QString wide = makeClip(dir.filePath("wide.mp4"), 960, 540, 0.5);
    const PreparedUploadFile kept =
        awaitTask(prepareFileForUpload(wide, nullptr, {}, UploadVideoQuality::sd));
    EXPECT_FALSE(kept.isTemp);
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(UploadVideoPrepareTest, ProbeReadsSizeDurationAndCodecs) {
    const QString clip = makeClip(dir.filePath("probe.mkv"), 320, 180, 2);
    ASSERT_FALSE(clip.isEmpty());
    const VideoFileDimensions dims = awaitTask(probeVideoFileDimensions(clip));
    EXPECT_EQ(dims.width, 320);
    EXPECT_EQ(dims.height, 180);
    ASSERT_TRUE(dims.durationMs);
    // The slack of 100 ms is one frame at makeClip's default of 10 frames per second.
    EXPECT_NEAR(double(*dims.durationMs), 2000, 100);
    // Not a video path: nothing probed. An unreadable video: nothing known.
    EXPECT_FALSE(awaitTask(probeVideoFileDimensions(dir.filePath("a.mkv.txt"))).width);
    const QString junk = writeFile(dir.filePath("junk.mp4"), 5000);
    // The name says video but the 5000 bytes are random, so every field has to stay at its default
    // instead of the probe throwing.
    EXPECT_EQ(awaitTask(readUploadVideoMeta(junk)), UploadVideoMeta{});
}

TEST_F(UploadVideoPrepareTest, CommandsFollowSizeEdgeAndCodecs) {
    const qint64 big = 70LL * 1024 * 1024;
    const UploadVideoMeta h264aac{1280, 720, 1280, 1000, "h264", "aac"};
    const UploadVideoMeta vp9opus{1280, 720, 1280, 1000, "vp9", "opus"};
    const UploadVideoMeta unknown{};
    struct Case {
        qint64 length;
        QString input;
        int edge;
        UploadVideoMeta meta;
        int commands;
        // Means a plain "-c copy" of the whole file. The audio column is separate: it is compared
        // only where this is false, and there "copy" concerns the sound alone.
        bool copy;
        bool scale;
        QString audio;
    };
    // One copy command is enough when the container is mp4 or mov in either letter case, the
    // codecs are h264 and aac, and 1280 fits within the edge. Otherwise there are two commands, an
    // encode and its fallback. An mkv with h264 and aac encodes the picture but keeps the sound.
    // Edges of 1080 and 720 are below 1280, so they add a scale filter; an unknown size adds one
    // as well, and unknown audio becomes aac.
    const Case cases[] = {
        {big, "/v/a.mp4", 1440, h264aac, 1, true, false, "copy"},
        {big, "/v/a.MOV", 1440, h264aac, 1, true, false, "copy"},
        {big, "/v/a.mkv", 1440, h264aac, 2, false, false, "copy"},
        {big, "/v/a.mp4", 1440, vp9opus, 2, false, false, "aac"},
        {10LL << 20, "/v/a.mp4", 720, h264aac, 2, false, true, "copy"},
        {10LL << 20, "/v/a.mp4", 1080, h264aac, 2, false, true, "copy"},
        {big, "/v/a.mp4", 1080, unknown, 2, false, true, "aac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 edge %2").arg(c.input).arg(c.edge).toStdString());
        const auto commands =
            uploadTranscodeCommands(c.length, c.input, c.edge, c.meta, "/t/o.mp4");
        // Fatal, because first() and commands[1] below index into the list.
        ASSERT_EQ(commands.size(), c.commands);
        const QStringList& first = commands.first();
        // The "file:" prefix makes ffmpeg take the rest as a plain path, whatever characters the
        // name has.
        EXPECT_EQ(first.mid(0, 3), (QStringList{"-y", "-i", "file:" + c.input}));
        EXPECT_EQ(first.mid(first.size() - 3),
                  (QStringList{"-movflags", "+faststart", "file:/t/o.mp4"}));
        // The input takes positions 0 to 2, so "-c" at 3 comes right after it. Looking for "copy"
        // alone would not do, since it is also the value of "-c:a" when only the sound is kept.
        EXPECT_EQ(first.contains("copy") && first.indexOf("-c") == 3, c.copy);
        const qsizetype vf = first.indexOf("-vf");
        EXPECT_EQ(vf >= 0, c.scale);
        if (vf >= 0) {
            EXPECT_TRUE(first[vf + 1].startsWith(QStringLiteral("scale=%1:%1:").arg(c.edge)));
        }
        if (!c.copy) {
            EXPECT_EQ(first[first.indexOf("-c:v") + 1], "libx264");
            // The fallback differs in its video encoder, which is how the first test can tell from
            // h264 that the first command succeeded.
            EXPECT_EQ(commands[1][commands[1].indexOf("-c:v") + 1], "mpeg4");
            EXPECT_EQ(first[first.indexOf("-c:a") + 1], c.audio);
        }
    }
}

TEST_F(UploadVideoPrepareTest, AQuoteADashAndSpacesInTheNameStayOneArgument) {
    // A name that a shell line would split, or read as options.
    const QString name = QStringLiteral("-y \"holiday\" clip.mkv");
    const QString clip = makeClip(dir.filePath("plain.mkv"), 960, 540, 0.5);
    ASSERT_FALSE(clip.isEmpty());
    ASSERT_TRUE(QFile::rename(clip, dir.filePath(name)));
    const QString canary = writeFile(dir.filePath("holiday\" clip.mkv"), 10);
    const PreparedUploadFile prepared =
        awaitTask(prepareFileForUpload(dir.filePath(name), nullptr, {}, UploadVideoQuality::sd));
    ASSERT_TRUE(prepared.isTemp);
    // A width of 720 shows that the renamed 960-wide clip was really read and scaled.
    EXPECT_EQ(awaitTask(readUploadVideoMeta(prepared.path)).width, 720);
    EXPECT_EQ(QFileInfo(canary).size(), 10);  // nothing else was written
}

TEST_F(UploadVideoPrepareTest, CancellingEndsOnlyThatPreparation) {
    // Two preparations at once; cancelling one while its ffmpeg runs must
    // leave the other's run alone.
    const QString first = makeClip(dir.filePath("first.mkv"), 960, 540, 6, 25);
    // The first clip is 6 s at 25 frames per second, 150 frames, to leave time for cancelling it
    // midway.
    const QString second = makeClip(dir.filePath("second.mkv"), 960, 540, 1.5, 25);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    auto token = std::make_shared<ApiCancelToken>();
    bool running = false;
    // Both outcomes are declared before the tasks that write to them through a pointer, so they
    // are destroyed after them.
    Background<PreparedUploadFile> cancelled;
    Background<PreparedUploadFile> other;
    // The 0.02 report comes first in every transcode, so only a higher value shows that the work
    // has moved on.
    auto a = runInBackground(
        prepareFileForUpload(
            first, token, [&](double f) { running = running || f > 0.02; }, UploadVideoQuality::sd),
        &cancelled);
    auto b =
        runInBackground(prepareFileForUpload(second, nullptr, {}, UploadVideoQuality::sd), &other);
    // One limit for both waits below, 60 s in all.
    QDeadlineTimer deadline(60000);
    while (!running && !cancelled.done && !deadline.hasExpired()) QTest::qWait(5);
    ASSERT_TRUE(running) << "the first transcode ended before it could be cancelled";
    token->cancel();
    while (!(cancelled.done && other.done) && !deadline.hasExpired()) QTest::qWait(20);
    ASSERT_TRUE(cancelled.done && other.done);
    ASSERT_TRUE(cancelled.error);
    try {
        // Rethrown to look at its type; any exception other than ApiError ends in the last handler
        // as a test failure.
        std::rethrow_exception(cancelled.error);
    } catch (const ApiError& e) {
        EXPECT_EQ(e.kind, ApiErrorKind::cancel);
        EXPECT_EQ(e.path, "/upload-cancelled");
    } catch (...) {
        ADD_FAILURE() << "not the cancellation error";
    }
    ASSERT_TRUE(other.value);
    EXPECT_TRUE(other.value->isTemp);  // transcoded, not the untouched original
    // Only the finished output remains in the temporary folder.
    EXPECT_EQ(tempFiles(), QStringList{QFileInfo(other.value->path).fileName()});
}

// The base fixture sets the temp folder but not the encoder, so the transcode here depends on the
// setting in force in the process.
class VideoUploadServerTest : public SignedInUploadTest {};

TEST_F(VideoUploadServerTest, ATranscodedClipIsSentUnderItsOwnName) {
    const QString name = QStringLiteral("-y \"beach\" day.mov");
    const QString clip = makeClip(dir.filePath("made.mkv"), 960, 540, 0.5);
    ASSERT_FALSE(clip.isEmpty());
    // Only the name changes: the content is still Matroska with a 960-wide picture, so sd calls
    // for a transcode.
    ASSERT_TRUE(QFile::rename(clip, dir.filePath(name)));
    MediaService service(*client);
    UploadFileOptions options;
    options.fileName = name;
    options.uploadKind = QStringLiteral("video");
    options.uploadQuality = UploadVideoQuality::sd;
    const MediaInfo media = awaitTask(service.uploadFile(dir.filePath(name), options));
    // The name keeps its .mov ending even though the bytes sent are an MP4, as the type on the
    // next line shows.
    EXPECT_EQ(media.name, name);
    EXPECT_EQ(media.mimeType, "video/mp4");
    // The transcode is gone once sent.
    EXPECT_TRUE(QDir(uploadTempFolder()).entryList(QDir::Files).isEmpty());
    // Without a name of the caller's: the file's own name, no folders.
    const QString doc = writeFile(dir.filePath("-x 'a' b.pdf"), 300);
    const MediaInfo sent = awaitTask(service.uploadFile(doc));
    EXPECT_EQ(sent.name, "-x 'a' b.pdf");
    // The 300 bytes are random, so the PDF type can only come from the file name.
    EXPECT_EQ(sent.mimeType, "application/pdf");
}

}  // namespace
