// The voice sheet's pull in virtual time, and a recording made ready to send
// by ffmpeg: cut to the kept span, turned into AAC, named and measured, on
// WAV files that ffmpeg makes here from a sine source.

#include "await_task.h"
#include "core/capture/voice_record_pull_controller.h"
#include "fake_clock.h"
#include "services/capture/capture_audio_trim.h"
#include "services/capture/capture_video_normalize.h"
#include "services/upload/upload_video_prepare.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Phase = VoiceRecordPullController::Phase;

// A drag is settled by time, not by a release event: each case sends one delta and then only moves
// the clock. The sheet is still dragging at 139 ms and settles at 140 ms. However it settles, the
// pull returns to 0 and no timer stays armed.
TEST(VoicePullController, APullOpensOnlyPastTheThresholdOnceItRests) {
    struct Case {
        double pull;
        Phase after;
    };
    // 187.9 and 188 pin the threshold as inclusive. 500 lies beyond the largest pull the
    // controller keeps, and still opens.
    for (const Case& c : {Case{187.9, Phase::Closed}, Case{188, Phase::Open},
                          Case{500, Phase::Open}, Case{40, Phase::Closed}}) {
        FakeClock clock;
        VoiceRecordPullController pull(clock);
        pull.addPullDelta(c.pull);
        EXPECT_EQ(pull.phase(), Phase::Dragging) << c.pull;
        clock.advance(139);
        EXPECT_EQ(pull.phase(), Phase::Dragging) << c.pull;
        clock.advance(1);
        EXPECT_EQ(pull.phase(), c.after) << c.pull;
        EXPECT_EQ(pull.pull(), 0) << c.pull;
        EXPECT_EQ(clock.activeTimerCount(), 0);
    }
}

// Deltas add up, but the sum is held between 0 and 220, so an overshoot in either direction is
// dropped, not remembered.
TEST(VoicePullController, ThePullStaysWithinItsBoundsAndADragLivesWhileDeltasCome) {
    FakeClock clock;
    VoiceRecordPullController pull(clock);
    pull.addPullDelta(300);
    EXPECT_EQ(pull.pull(), 220);
    // Back to nothing: closed at once, no timer left to end a drag.
    pull.addPullDelta(-1000);
    EXPECT_EQ(pull.pull(), 0);
    EXPECT_EQ(pull.phase(), Phase::Closed);
    EXPECT_EQ(clock.activeTimerCount(), 0);

    // A change every 100 ms keeps the drag going; the first 140 ms gap ends it.
    for (int i = 0; i < 20; ++i) {
        // Each delta has to restart the 140 ms wait. If only the first one armed it, the drag
        // would end during the second pass, 140 ms after the start.
        pull.addPullDelta(10);
        clock.advance(100);
        ASSERT_EQ(pull.phase(), Phase::Dragging) << i;
    }
    // 100 ms have already passed since the last delta, so these 40 complete the 140. The twenty
    // steps of 10 add up to 200.
    clock.advance(40);
    EXPECT_EQ(pull.phase(), Phase::Open);  // 200 was past the threshold
}

TEST(VoicePullController, HeightAndHintFollowThePull) {
    struct Case {
        double pull;
        double height;
        double hint;
    };
    // The cases walk through the ranges of the pull. Up to 92 nothing shows. From there to 138 the
    // height stays at 34 while the hint fades in as (pull - 92) / 46 * 0.95. From 138 to 188 the
    // height grows by 180 over 50, so 150 gives 34 + 12 / 50 * 180 = 77.2. From 188 on the height
    // is the full 214 and the hint is gone.
    for (const Case& c :
         {Case{50, 0, 0}, Case{92, 0, 0}, Case{100, 34, 8.0 / 46 * 0.95},
          Case{120, 34, 28.0 / 46 * 0.95}, Case{138, 34, 0.95}, Case{150, 77.2, 0.95},
          Case{187, 210.4, 0.95}, Case{188, 214, 0}, Case{200, 214, 0}}) {
        FakeClock clock;
        // Deltas accumulate, so each case needs a controller of its own to start from 0.
        VoiceRecordPullController pull(clock);
        pull.addPullDelta(c.pull);
        EXPECT_NEAR(pull.sheetHeight(), c.height, 1e-9) << c.pull;
        EXPECT_NEAR(pull.hintOpacity(), c.hint, 1e-9) << c.pull;
    }
    FakeClock clock;
    VoiceRecordPullController pull(clock);
    EXPECT_EQ(pull.sheetHeight(), 0);
    // No pull is made here: in these phases the height comes from the phase alone, and is full
    // although the pull is 0.
    for (Phase phase : {Phase::Open, Phase::Recording, Phase::Review}) {
        pull.setPhase(phase);
        EXPECT_EQ(pull.sheetHeight(), 214);
        EXPECT_EQ(pull.hintOpacity(), 0);
    }
}

TEST(VoicePullController, WhileTheSheetIsInUseAPullChangesNothingAndTheMicrophoneStillOpens) {
    FakeClock clock;
    VoiceRecordPullController pull(clock);
    QSignalSpy changes(&pull, &VoiceRecordPullController::changed);
    pull.snapOpen();
    pull.setPhase(Phase::Recording);
    ASSERT_EQ(changes.count(), 2);
    // The delta must be ignored entirely: no signal, no stored pull and no timer, since a drag
    // timer that ran out here could take the sheet out of Recording.
    pull.addPullDelta(50);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(pull.phase(), Phase::Recording);
    EXPECT_EQ(pull.pull(), 0);
    EXPECT_EQ(clock.activeTimerCount(), 0);

    pull.setPhase(Phase::Review);
    // snapOpen also leads back from Review to Open, not just up from Closed.
    pull.snapOpen();
    EXPECT_EQ(pull.phase(), Phase::Open);
    pull.snapClose();
    EXPECT_EQ(pull.phase(), Phase::Closed);
    // Two changes from before plus one each for Review, Open and Closed; the ignored delta added
    // none.
    EXPECT_EQ(changes.count(), 5);

    // A drag cut short by closing leaves no timer to open the sheet later.
    pull.addPullDelta(200);
    // The 200 is past the threshold, so a timer that survived the close would reopen the sheet
    // within the 500 ms.
    pull.snapClose();
    clock.advance(500);
    EXPECT_EQ(pull.phase(), Phase::Closed);
    pull.addPullDelta(200);
    // dispose stops the timer but leaves the phase alone, so the drag stays unsettled however far
    // the clock runs.
    pull.dispose();
    clock.advance(500);
    EXPECT_EQ(pull.phase(), Phase::Dragging);
}

// The extension is compared without regard to case. A type that is neither WAV nor M4A, such as
// .ogg, gets the M4A name.
TEST(VoiceAudio, UploadNamesFollowTheFileType) {
    EXPECT_EQ(voiceMessageUploadFileName("/tmp/rec_1.wav"), "voice-message.wav");
    EXPECT_EQ(voiceMessageUploadFileName("/tmp/REC_1.WAV"), "voice-message.wav");
    EXPECT_EQ(voiceMessageUploadFileName("/tmp/trim_voice_1.m4a"), "voice-message.m4a");
    EXPECT_EQ(voiceMessageUploadFileName("/tmp/odd.ogg"), "voice-message.m4a");
}

// Gives each test its own directory, with the upload code's temporary files sent to a "tmp" folder
// inside it. Test inputs sit beside that folder, not in it, so temporaryFiles() shows just what
// the code under test left behind.
class VoiceAudioFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("tmp"));
        setUploadTempFolder(dir.filePath("tmp"));
    }
    // The folder setting lives outside the fixture, so it is undone here, before `dir` deletes the
    // directory it points to.
    void TearDown() override { setUploadTempFolder(QString()); }

    // A mono 44.1 kHz 16-bit WAV of a tone, `ms` long, as the recorder writes.
    QString wav(const QString& name, int ms) {
        const QString path = dir.filePath(name);
        QProcess ffmpeg;
        // The "file:" prefix keeps ffmpeg from reading a colon in the path as a protocol name, and
        // -y overwrites without asking.
        ffmpeg.start(
            "ffmpeg",
            {"-v", "error", "-y", "-f", "lavfi", "-i",
             QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(ffmpegSecondsText(ms)),
             "-ac", "1", "-c:a", "pcm_s16le", "file:" + path});
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A failure is recorded and the caller goes on with the path.
        EXPECT_TRUE(ffmpeg.waitForFinished(60000));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        return path;
    }
    // Codec, bit rate and length of the file's first stream by ffprobe.
    QJsonObject stream(const QString& path) {
        // The file must have at least one stream, as the first is taken without a check. ffprobe
        // writes bit_rate and duration as JSON strings, so callers convert them from text.
        QProcess ffprobe;
        ffprobe.start("ffprobe", {"-v", "error", "-print_format", "json", "-show_streams",
                                  "-show_format", "file:" + path});
        EXPECT_TRUE(ffprobe.waitForFinished(60000));
        const QJsonObject root = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
        QJsonObject first = root.value("streams").toArray().first().toObject();
        first.insert("format_duration", root.value("format").toObject().value("duration"));
        return first;
    }
    QStringList temporaryFiles() const {
        return QDir(dir.filePath("tmp")).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
};

TEST_F(VoiceAudioFiles, AWholeSpanIsNotCutAndAnyOtherIsCutToItsLength) {
    const QString recording = wav("rec.wav", 3000);
    const std::optional<qint64> total = awaitTask(probeAudioDurationMs(recording));
    ASSERT_EQ(total, 3000);

    // A span counts as whole when it starts at or before 0 and ends within 50 ms of the total:
    // 3000 - 2950 = 50 still passes. The same path then comes back and no file is made.
    for (const AudioTrimRange& whole :
         {AudioTrimRange{0, 2950, 3000}, AudioTrimRange{-5, 3000, 3000}}) {
        EXPECT_EQ(awaitTask(trimAudioFile(recording, whole)), recording);
        EXPECT_TRUE(temporaryFiles().isEmpty());
    }

    struct Cut {
        AudioTrimRange range;
        qint64 keptMs;
    };
    // The first two cases miss a whole span by 1 ms, one at the end and one at the start. The kept
    // length is end minus start, as in 2000 - 500 = 1500.
    for (const Cut& cut :
         {Cut{{0, 2949, 3000}, 2949}, Cut{{1, 3000, 3000}, 2999}, Cut{{500, 2000, 3000}, 1500}}) {
        const QString out = awaitTask(trimAudioFile(recording, cut.range));
        // Fatal on purpose: if the input path came back, the remove at the end of this pass would
        // delete the recording that later cases need.
        ASSERT_NE(out, recording);
        EXPECT_TRUE(QFileInfo(out).fileName().startsWith("trim_voice_")) << out.toStdString();
        EXPECT_TRUE(out.endsWith(".m4a"));
        // The WAV could not be copied into M4A, so it was re-encoded.
        EXPECT_EQ(stream(out).value("codec_name").toString(), "aac");
        const std::optional<qint64> length = awaitTask(probeAudioDurationMs(out));
        ASSERT_TRUE(length);
        // AAC frames are 1024 samples (23 ms) long; the encoder pads the last.
        EXPECT_NEAR(double(*length), double(cut.keptMs), 50) << cut.range.startMs;
        // Already M4A: sent as it is, under the M4A name.
        EXPECT_EQ(awaitTask(prepareVoiceMessageUploadPath(out)), out);
        EXPECT_EQ(voiceMessageUploadFileName(out), "voice-message.m4a");
        QFile::remove(out);
    }
    // The input is never changed.
    EXPECT_EQ(awaitTask(probeAudioDurationMs(recording)), 3000);
}

TEST_F(VoiceAudioFiles, AnUntrimmedRecordingIsConvertedToAacAtOneHundredTwentyEightKbits) {
    const QString recording = wav("rec.wav", 2000);
    const QString out = awaitTask(prepareVoiceMessageUploadPath(recording));
    ASSERT_NE(out, recording);
    EXPECT_TRUE(QFileInfo(out).fileName().startsWith("voice_upload_")) << out.toStdString();
    const QJsonObject facts = stream(out);
    EXPECT_EQ(facts.value("codec_name").toString(), "aac");
    // The encoder only aims at its target rate, so anything from 112000 to 144000 passes.
    EXPECT_NEAR(facts.value("bit_rate").toString().toDouble(), 128000, 16000);
    EXPECT_TRUE(QFile::exists(recording));

    // Upper-case M4A counts as M4A.
    const QString upper = dir.filePath("KEPT.M4A");
    ASSERT_TRUE(QFile::copy(out, upper));
    EXPECT_EQ(awaitTask(prepareVoiceMessageUploadPath(upper)), upper);
}

// Failure is reported by handing back the input path, not by an error. Only the duration probe
// answers with an empty optional, both for unreadable content and for a file that does not exist.
TEST_F(VoiceAudioFiles, WhatFfmpegCannotReadComesBackAsItWasAndLeavesNothing) {
    const QString notAudio = dir.filePath("notes.wav");
    {
        // The inner scope closes the file, so its text is on disk before ffmpeg opens it.
        QFile file(notAudio);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is not a recording");
    }
    // 100 to 900 of 3000 is far from a whole span, so the cut is really tried and the unchanged
    // path comes from ffmpeg failing.
    EXPECT_EQ(awaitTask(trimAudioFile(notAudio, {100, 900, 3000})), notAudio);
    const QString upload = awaitTask(prepareVoiceMessageUploadPath(notAudio));
    EXPECT_EQ(upload, notAudio);
    // Nothing was converted, so the upload name must stay .wav to match the content type that is
    // sent.
    EXPECT_EQ(voiceMessageUploadFileName(upload), "voice-message.wav");
    EXPECT_EQ(awaitTask(probeAudioDurationMs(notAudio)), std::nullopt);
    EXPECT_EQ(awaitTask(probeAudioDurationMs(dir.filePath("gone.wav"))), std::nullopt);
    EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(", ").toStdString();

    // A temporary folder that cannot be written: the recording is sent as it is.
    const QString recording = wav("rec.wav", 1000);
    {
        // A plain file stands where a parent folder is needed, so "blocker/tmp" cannot be created,
        // whatever rights the test runs with.
        QFile blocker(dir.filePath("blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    setUploadTempFolder(dir.filePath("blocker/tmp"));
    // The recording is valid and the span needs a cut, which leaves the folder as the only reason
    // to fall back.
    EXPECT_EQ(awaitTask(trimAudioFile(recording, {100, 900, 1000})), recording);
    EXPECT_EQ(awaitTask(prepareVoiceMessageUploadPath(recording)), recording);
}

}  // namespace
