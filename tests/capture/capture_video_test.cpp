// The ffmpeg steps of a captured or picked video, run on clips that ffmpeg
// makes here from its own test sources: made upright once, cut to the kept
// span, frames grabbed, lengths measured, odd file names taken as files.

#include "await_task.h"
#include "services/capture/capture_video_normalize.h"
#include "services/media/ffmpeg_process.h"
#include "services/upload/upload_video_prepare.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Any two of these colours differ by at least 190 in some channel, while videoColourNear accepts
// less than 60. A pixel blurred by lossy encoding therefore cannot match two corners at once.
const QColor kVideoTopLeft(220, 30, 30), kVideoTopRight(30, 200, 30), kVideoBottomLeft(30, 30, 220),
    kVideoBottomRight(240, 220, 20);

// Four flat quarters, a different colour in each corner, so a frame read back shows how it was
// turned or mirrored and not only its size. For 180 × 320, columns 0 to 89 are left and 90 to 179
// right; rows 0 to 159 are top and 160 to 319 bottom.
QImage videoQuadrants(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            image.setPixelColor(x, y,
                                bottom ? (right ? kVideoBottomRight : kVideoBottomLeft)
                                       : (right ? kVideoTopRight : kVideoTopLeft));
        }
    return image;
}

// Compares channel by channel instead of exactly, because MPEG-4 and yuv420p shift the colours a
// little. Sample well inside a quarter: chroma is shared between neighbouring pixels and bleeds
// across the borders.
bool videoColourNear(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 60 && std::abs(a.green() - b.green()) < 60 &&
           std::abs(a.blue() - b.blue()) < 60;
}

// A tool run to its end for the fixture; its output when it exits with 0.
std::optional<QByteArray> runVideoTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.start();
    // The order matters: the exit code means something only once the process has ended. A program
    // that cannot start and one still running after 60 seconds both make waitForFinished return
    // false.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        // ADD_FAILURE marks the test as failed but lets it go on, which is why a function that
        // returns a value can use it. Callers get nullopt and may carry on with empty results.
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

struct StreamFacts {
    int width = 0;
    int height = 0;
    // Empty when the file records no turn at all, which differs from a recorded 0: the upright
    // checks ask for no entry, not for a zero one.
    std::optional<int> rotation;
    bool audio = false;
    qint64 durationMs = 0;
};

// Reads the facts back with ffprobe directly, independently of the probing code under test.
StreamFacts probeFacts(const QString& path) {
    StreamFacts facts;
    const auto json = runVideoTool("ffprobe", {"-v", "error", "-print_format", "json",
                                               "-show_streams", "-show_format", "file:" + path});
    // The failed run is already recorded by runVideoTool; the zeros returned here make the size
    // checks of the caller fail too.
    if (!json) return facts;
    const QJsonObject root = QJsonDocument::fromJson(*json).object();
    for (const QJsonValue& value : root.value("streams").toArray()) {
        const QJsonObject stream = value.toObject();
        if (stream.value("codec_type").toString() == "audio") facts.audio = true;
        if (stream.value("codec_type").toString() != "video") continue;
        facts.width = stream.value("width").toInt();
        facts.height = stream.value("height").toInt();
        // A turn may be stored as display matrix side data or as a rotate tag, depending on the
        // ffmpeg in use, so both are read. The tag is read last and wins. The two count in
        // opposite directions and are not reconciled here, so use the value for whether a turn
        // exists, not for which way it goes.
        for (const QJsonValue& side : stream.value("side_data_list").toArray())
            if (side.toObject().contains("rotation"))
                facts.rotation = side.toObject().value("rotation").toInt();
        if (stream.value("tags").toObject().contains("rotate"))
            facts.rotation = stream.value("tags").toObject().value("rotate").toString().toInt();
    }
    // ffprobe gives the container's length as text in seconds: "2.000000" becomes 2000. A missing
    // entry converts to 0.
    facts.durationMs =
        qint64(root.value("format").toObject().value("duration").toString().toDouble() * 1000);
    return facts;
}

// The first frame as a player would show it.
QImage firstVideoFrame(const QString& path, const QString& png) {
    // ffmpeg applies a recorded turn by itself when it decodes, so the PNG is what a viewer sees
    // and not the stored pixels. Give each call its own PNG name: after a failed run, a picture
    // left from an earlier call would be loaded instead.
    runVideoTool("ffmpeg", {"-y", "-loglevel", "error", "-i", "file:" + path, "-frames:v", "1",
                            "file:" + png});
    return QImage(png);
}

// Gives each test its own directory. The clips a test makes lie directly in it, while the code
// under test writes to its "tmp" subfolder, so the two can be told apart.
class CaptureVideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("tmp"));
        setUploadTempFolder(dir.filePath("tmp"));
    }
    // The upload folder is set outside the fixture and outlives it; without the reset a later test
    // would inherit a path whose directory is deleted with `dir`.
    void TearDown() override { setUploadTempFolder(QString()); }

    // The upright picture 180 × 320, stored turned by `storeFilter` and
    // recorded as turned `rotate` degrees so that players show it upright.
    QString turnedClip(const QString& name, const QString& storeFilter, int rotate,
                       bool audio = true) {
        // Works in two runs. The first encodes the picture with its pixels turned by the filter;
        // the second copies the streams unchanged and only adds the rotate entry. The transpose
        // filters store 320 × 180, the double flip keeps 180 × 320.
        const QString png = dir.filePath("upright.png");
        videoQuadrants(180, 320).save(png);
        const QString stored = dir.filePath("stored_" + name);
        QStringList args{"-y", "-loglevel", "error", "-loop", "1", "-i", png};
        if (audio)
            args << "-f"
                 << "lavfi"
                 << "-i"
                 << "sine=frequency=440:duration=2";
        // The looped picture has no end of its own, so this limit of 2 seconds is what lets the
        // run finish.
        args << "-t"
             << "2"
             << "-r"
             << "25"
             << "-vf" << storeFilter << "-pix_fmt"
             << "yuv420p"
             << "-c:v"
             << "mpeg4"
             << "-q:v"
             << "2";
        if (audio)
            args << "-c:a"
                 << "aac";
        // The "file:" prefix makes ffmpeg take the rest as a plain path, even if it holds a colon
        // that could be read as a protocol.
        args << "file:" + stored;
        runVideoTool("ffmpeg", args);
        const QString out = dir.filePath(name);
        runVideoTool("ffmpeg",
                     {"-y", "-loglevel", "error", "-i", "file:" + stored, "-c", "copy",
                      "-metadata:s:v:0", QString("rotate=%1").arg(rotate), "file:" + out});
        return out;
    }

    // A landscape clip of the test pattern, `seconds` long, a key frame
    // every 5 frames so cuts land close to where they are asked.
    QString plainClip(const QString& name, int seconds, bool audio) {
        const QString out = dir.filePath(name);
        QStringList args{"-y",
                         "-loglevel",
                         "error",
                         "-f",
                         "lavfi",
                         "-i",
                         QString("testsrc=size=320x180:rate=25:duration=%1").arg(seconds)};
        if (audio)
            args << "-f"
                 << "lavfi"
                 << "-i" << QString("sine=frequency=440:duration=%1").arg(seconds);
        args << "-c:v"
             << "mpeg4"
             << "-g"
             << "5";
        if (audio)
            args << "-c:a"
                 << "aac";
        args << "file:" + out;
        runVideoTool("ffmpeg", args);
        return out;
    }

    // Lists what the code under test left behind. An empty list shows that it wrote nothing or
    // cleaned up after itself, as long as no earlier step in the same test produced an output that
    // is kept.
    QStringList tempFiles() const { return QDir(dir.filePath("tmp")).entryList(QDir::Files); }

    QTemporaryDir dir;
};

}  // namespace

TEST(FfmpegSeconds, IsTheShortestDecimalWithAPoint) {
    // Trailing zeros are dropped but one digit stays after the point: 5120 gives "5.12", 1000
    // gives "1.0" and 1 gives "0.001".
    const std::pair<qint64, const char*> cases[] = {
        {120, "0.12"}, {1000, "1.0"},       {0, "0.0"},     {5000, "5.0"},
        {1, "0.001"},  {123456, "123.456"}, {5120, "5.12"}, {100, "0.1"}};
    for (const auto& [ms, text] : cases) EXPECT_EQ(ffmpegSecondsText(ms), text) << ms;
}

TEST(VideoRotation, TagsCountClockwiseAndTheMatrixCounterClockwise) {
    // Puts an audio stream with its own rotate tag of 180 ahead of the video, so a probe that
    // takes the first stream's tag, whatever its type, fails the cases that expect another value.
    const auto streams = [](const QString& video) {
        return QStringLiteral(R"({"streams":[{"codec_type":"audio","tags":{"rotate":"180"}},%1]})")
            .arg(video)
            .toUtf8();
    };
    // The result counts clockwise from 0 up to 359: a tag of -90 becomes 270, and a matrix value
    // of 90, being counter-clockwise, becomes 270 as well. An odd angle such as 45 passes through
    // unrounded, and a recorded 0 stays distinct from no record.
    const std::pair<QString, std::optional<int>> cases[] = {
        {R"({"codec_type":"video","tags":{"rotate":"90"}})", 90},
        {R"({"codec_type":"video","tags":{"rotate":"-90"}})", 270},
        {R"({"codec_type":"video","tags":{"rotate":"45"}})", 45},
        {R"({"codec_type":"video","tags":{"rotate":"0"}})", 0},
        {R"({"codec_type":"video","side_data_list":[{"side_data_type":"Display Matrix","rotation":90}]})",
         270},
        {R"({"codec_type":"video","side_data_list":[{"rotation":-90}]})", 90},
        {R"({"codec_type":"video","side_data_list":[{"rotation":180}]})", 180},
        {R"({"codec_type":"video","tags":{"language":"und"}})", std::nullopt},
    };
    for (const auto& [video, expected] : cases)
        EXPECT_EQ(videoRotationFromProbe(streams(video)), expected) << video.toStdString();
    EXPECT_EQ(videoRotationFromProbe("not json"), std::nullopt);
}

TEST(VideoFrameCommands, EarlyOrPreciseFramesSeekOnTheOutputFirst) {
    struct Case {
        qint64 ms;
        bool precise;
        bool outputFirst;
    };
    // 200 and 201 ms pin both sides of the limit: up to 200 the output is sought first, from 201
    // the input, unless a precise frame is asked for.
    for (const Case c : {Case{150, false, true}, Case{200, false, true}, Case{201, false, false},
                         Case{201, true, true}, Case{5000, false, false}}) {
        const QList<QStringList> commands =
            videoFrameCommands("/v/in.mp4", "/v/out.jpg", c.ms, c.precise, 72);
        ASSERT_EQ(commands.size(), 3);
        // Output seeking names the input before the time.
        const QStringList& first = commands[0];
        // The position of -ss relative to -i is what selects the kind of seeking in ffmpeg: before
        // the input it jumps in the file, after it frames are decoded and dropped up to the time.
        EXPECT_EQ(first.indexOf("-i") < first.indexOf("-ss"), c.outputFirst) << c.ms;
        EXPECT_TRUE(first.contains("scale=72:-1"));
        EXPECT_TRUE(first.contains("file:/v/in.mp4"));
        EXPECT_EQ(first.last(), "file:/v/out.jpg");
        // The look back reads from a second before the time up to the time:
        // last after output seeking, else straight after input seeking.
        const QStringList& last = commands[c.outputFirst ? 2 : 1];
        EXPECT_TRUE(last.contains("-update"));
        // For 5000 ms the look back starts at 4000 and lasts 1000, giving "4.0" and "1.0". For 150
        // ms the start is held at 0, so it lasts only 0.15 seconds.
        const qint64 from = std::max<qint64>(0, c.ms - 1000);
        EXPECT_EQ(last.at(last.indexOf("-ss") + 1), ffmpegSecondsText(from)) << c.ms;
        EXPECT_EQ(last.at(last.indexOf("-t") + 1), ffmpegSecondsText(c.ms - from)) << c.ms;
        EXPECT_LT(last.indexOf("-ss"), last.indexOf("-i"));
        EXPECT_EQ(last.last(), "file:/v/out.jpg");
    }
}

TEST_F(CaptureVideoTest, TurnedVideosComeOutUprightWithNoTurnLeft) {
    struct Case {
        const char* name;
        const char* storeFilter;
        int rotate;
        bool audio;
    };
    // Covers both quarter turns and the half turn, with and without sound, since the sound must
    // survive and must not be required.
    for (const Case c : {Case{"turned90.mp4", "transpose=1", 90, true},
                         Case{"turned270.mp4", "transpose=2", 270, false},
                         Case{"turned180.mp4", "hflip,vflip", 180, true}}) {
        SCOPED_TRACE(c.name);
        const QString clip = turnedClip(c.name, c.storeFilter, c.rotate, c.audio);
        const StreamFacts before = probeFacts(clip);
        // Without a recorded turn in the clip the rest would prove nothing, so the test stops here
        // if the fixture failed to write one.
        ASSERT_TRUE(before.rotation.has_value());
        const QString upright = awaitTask(normalizeCapturedVideo(clip));
        ASSERT_NE(upright, clip);
        EXPECT_TRUE(QFileInfo(upright).fileName().startsWith("oriented_"));
        const StreamFacts after = probeFacts(upright);
        EXPECT_EQ(after.width, 180);
        EXPECT_EQ(after.height, 320);
        // The value is streamed only when the check fails, that is when there is one to
        // dereference.
        EXPECT_FALSE(after.rotation.has_value()) << *after.rotation;
        EXPECT_EQ(after.audio, c.audio);
        // The size cannot tell a quarter turn from its opposite, nor a half turn from none, so the
        // colours decide. The samples lie 20 pixels in from the edges, clear of the borders
        // between quarters.
        const QImage frame = firstVideoFrame(upright, dir.filePath(QString(c.name) + ".png"));
        ASSERT_EQ(frame.size(), QSize(180, 320));
        EXPECT_TRUE(videoColourNear(frame.pixelColor(20, 20), kVideoTopLeft));
        EXPECT_TRUE(videoColourNear(frame.pixelColor(160, 20), kVideoTopRight));
        EXPECT_TRUE(videoColourNear(frame.pixelColor(20, 300), kVideoBottomLeft));
        // Made upright once: a second pass finds nothing to turn.
        EXPECT_EQ(awaitTask(normalizeCapturedVideo(upright)), upright);
    }
}

TEST_F(CaptureVideoTest, TheHeldOrientationTurnsAnUnrecordedVideo) {
    const QString clip = plainClip("landscape.mp4", 1, false);
    // Held upright, nothing to do: the same path, no new file.
    EXPECT_EQ(awaitTask(normalizeCapturedVideo(clip, DeviceOrientation::portraitUp)), clip);
    // Has to come before the turn below, whose output stays in the folder.
    EXPECT_TRUE(tempFiles().isEmpty());
    // The clip records no turn, so the orientation passed in is the only reason to turn it: 320 ×
    // 180 becomes 180 × 320.
    const QString turned =
        awaitTask(normalizeCapturedVideo(clip, DeviceOrientation::landscapeRight));
    ASSERT_NE(turned, clip);
    const StreamFacts facts = probeFacts(turned);
    EXPECT_EQ(facts.width, 180);
    EXPECT_EQ(facts.height, 320);
    EXPECT_FALSE(facts.rotation.has_value());
}

TEST_F(CaptureVideoTest, OddFileNamesReachFfmpegAsFiles) {
    // The source carries a turn on purpose: an upright clip would come back as it is, without its
    // odd name being put through a conversion.
    const QString clip = turnedClip("source.mp4", "transpose=1", 90, false);
    for (const QString name :
         {"-vf.mp4", "it's \"quoted\".mp4", "back\\slash.mp4", "concat:x.mp4"}) {
        SCOPED_TRACE(name.toStdString());
        const QString odd = dir.filePath(name);
        // QFile::copy refuses to overwrite an existing file, so the target is cleared first.
        QFile::remove(odd);
        ASSERT_TRUE(QFile::copy(clip, odd));
        const QString upright = awaitTask(normalizeCapturedVideo(odd));
        ASSERT_NE(upright, odd);
        EXPECT_EQ(probeFacts(upright).height, 320);
        // The whole division accepts 2000 to 2099 ms as 20; a failed probe counts as 0 and fails.
        EXPECT_EQ(awaitTask(probeVideoDurationMs(odd)).value_or(0) / 100, 20);
        EXPECT_TRUE(awaitTask(videoThumbnailAtMs(odd, 500, false)).has_value());
        EXPECT_TRUE(QFileInfo::exists(odd));
    }
}

TEST_F(CaptureVideoTest, TheKeptSpanIsCutAndTheWholeVideoIsNot) {
    const QString clip = plainClip("four.mp4", 4, true);
    // The limits below are taken from the measured length, as the container's may differ slightly
    // from 4000; fixed numbers could land on the wrong side of the 50 ms tolerance.
    const qint64 d = awaitTask(probeVideoDurationMs(clip)).value_or(0);
    ASSERT_NEAR(d, 4000, 60);
    // The whole span, or short of the end by 50 ms: the file as it is.
    EXPECT_EQ(awaitTask(exportTrimmedVideo(clip, 0, d, d)), clip);
    EXPECT_EQ(awaitTask(exportTrimmedVideo(clip, 0, d - 50, d)), clip);
    EXPECT_TRUE(tempFiles().isEmpty());
    // 51 ms short is cut.
    const QString almost = awaitTask(exportTrimmedVideo(clip, 0, d - 51, d));
    EXPECT_TRUE(QFileInfo(almost).fileName().startsWith("trim_"));
    // A span in the middle: a new MP4 as long as the span, with its sound.
    const QString cut = awaitTask(exportTrimmedVideo(clip, 1000, 3000, d));
    ASSERT_NE(cut, clip);
    const StreamFacts facts = probeFacts(cut);
    // Key frames come every 5 frames at 25 frames a second, thus 200 ms apart, and a cut may fall
    // on one of them; 250 leaves room for that.
    EXPECT_NEAR(facts.durationMs, 2000, 250);
    EXPECT_TRUE(facts.audio);
    EXPECT_EQ(facts.width, 320);
}

TEST_F(CaptureVideoTest, ACutThatFailsFailsTheExport) {
    const QString clip = plainClip("two.mp4", 2, false);
    // Outputs would go into a folder below a plain file: ffmpeg cannot write.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setUploadTempFolder(dir.filePath("blocker/tmp"));
    // The span leaves out 500 ms at either end, well over the 50 ms that count as the whole video,
    // so a cut has to be tried.
    const auto error = awaitFailure<std::runtime_error>(exportTrimmedVideo(clip, 500, 1500, 2000));
    EXPECT_NE(std::string(error.what()).find("cut"), std::string::npos);
    // Nothing to cut needs no folder.
    EXPECT_EQ(awaitTask(exportTrimmedVideo(clip, 0, 2000, 2000)), clip);
}

TEST_F(CaptureVideoTest, FramesComeAsSmallJpegsAndLeaveNoFile) {
    const QString clip = plainClip("frames.mp4", 2, true);
    const qint64 d = awaitTask(probeVideoDurationMs(clip)).value_or(0);
    ASSERT_NEAR(d, 2000, 60);
    // The last millisecond lies inside the last frame, after its start.
    for (const auto& [ms, precise] : {std::pair<qint64, bool>{0, false},
                                      {150, false},
                                      {1200, false},
                                      {1200, true},
                                      {d - 1, false},
                                      {d - 1, true}}) {
        // The times reach both orders of commands: 0 and 150 lie under the 200 ms limit, 1200 over
        // it with and without precision. At 25 frames a second the last frame starts near 1960, so
        // d - 1 has no later frame to find and needs the look back.
        const std::optional<QByteArray> bytes = awaitTask(videoThumbnailAtMs(clip, ms, precise));
        ASSERT_TRUE(bytes.has_value()) << ms;
        const QImage frame = QImage::fromData(*bytes, "JPEG");
        EXPECT_EQ(frame.width(), 72);
        // 72 wide from 320 × 180 gives a height of 40.5, rounded to 41.
        EXPECT_EQ(frame.height(), 41);
    }
    // The last argument replaces the default width of 72. It is a target and not an upper limit:
    // the clip is 320 wide and is enlarged to 720.
    const std::optional<QByteArray> poster = awaitTask(videoThumbnailAtMs(clip, 600, true, 720));
    ASSERT_TRUE(poster.has_value());
    EXPECT_EQ(QImage::fromData(*poster, "JPEG").width(), 720);
    // The pictures come back as bytes, so any file used on the way must be gone by now.
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(", ").toStdString();
}

TEST_F(CaptureVideoTest, AnUnreadableVideoGivesNothingAndIsLeftAlone) {
    const QString bad = dir.filePath("bad.mp4");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is no video at all");
    file.close();
    EXPECT_EQ(awaitTask(probeVideoDurationMs(bad)), std::nullopt);
    EXPECT_EQ(awaitTask(videoThumbnailAtMs(bad, 0, true)), std::nullopt);
    // Here a failure hands back the path it was given, even with a turn asked for, whereas
    // exportTrimmedVideo throws. A missing file is treated the same way below.
    EXPECT_EQ(awaitTask(normalizeCapturedVideo(bad, DeviceOrientation::landscapeLeft)), bad);
    EXPECT_EQ(awaitTask(normalizeCapturedVideo(dir.filePath("missing.mp4"))),
              dir.filePath("missing.mp4"));
    EXPECT_TRUE(tempFiles().isEmpty());
}
