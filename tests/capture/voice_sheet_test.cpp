// The voice sheet over a fake microphone in virtual time: a recording too
// short to keep, one that reaches review with its bars and probed length,
// the recorder's refusals, the preview on the kept span; and against the dev
// server the send: one AAC upload under its name, one audio message of the
// kept span, the reply only when pending, a second Send adding nothing, and
// every failure keeping the review and no temporary copy.

#include "await_task.h"
#include "chat_fixture.h"
#include "platform/wav_writer.h"
#include "services/capture/capture_audio_trim.h"
#include "services/capture/voice_message_send.h"
#include "services/upload/upload_video_prepare.h"
#include "voice_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>

namespace {

using Phase = VoiceRecordPullController::Phase;

TEST(VoiceLevels, PcmBlocksGiveTheirLevelInDbfsAndTheSheetBarsFollow) {
    struct Case {
        qint16 amplitude;
        double dbfs;
        double bar;
    };
    // A square wave of amplitude A has an RMS of A.
    for (const Case& c : {Case{32767, 0, 1}, Case{16384, -6.02, 0.866}, Case{184, -45, 0.08},
                          Case{0, -160, 0.08}}) {
        QList<qint16> block(2205);
        for (int i = 0; i < block.size(); ++i)
            block[i] = qint16(i % 2 ? c.amplitude : -std::min<int>(c.amplitude, 32767));
        const double dbfs = pcm16LevelDbfs(block.constData(), block.size());
        EXPECT_NEAR(dbfs, c.dbfs, 0.05) << c.amplitude;
        EXPECT_NEAR(voiceLevelFromDbfs(dbfs), c.bar, 0.01) << c.amplitude;
    }
    EXPECT_EQ(formatVoiceClock(0), "0:00");
    EXPECT_EQ(formatVoiceClock(65999), "1:05");
    EXPECT_EQ(formatVoiceClock(750000), "12:30");
}

TEST(VoiceLevels, OurWavWriterMakesAFileFfmpegReadsAtItsLength) {
    QTemporaryDir dir;
    WavWriter writer;
    ASSERT_TRUE(writer.open(dir.filePath("w.wav"), 44100, 1, 16));
    QByteArray second(44100 * 2, '\0');
    for (int i = 0; i < 44100; ++i)
        reinterpret_cast<qint16*>(second.data())[i] = qint16(8000 * std::sin(i * 0.05));
    // One and a half seconds, written in uneven pieces as a microphone gives them.
    ASSERT_TRUE(writer.write(second.constData(), 1000));
    ASSERT_TRUE(writer.write(second.constData() + 1000, second.size() - 1000));
    ASSERT_TRUE(writer.write(second.constData(), second.size() / 2));
    ASSERT_TRUE(writer.finish());
    const VoiceProbe probe = probeVoiceFile(dir.filePath("w.wav"));
    EXPECT_EQ(probe.codec, "pcm_s16le");
    EXPECT_EQ(probe.durationMs, 1500);
}

// The sheet without a server: recording, review and preview.
class VoiceSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        setUploadTempFolder(dir.filePath("tmp"));
        QDir(dir.path()).mkpath("tmp");
        fixture = makeVoiceWav(dir.filePath("fixture.wav"), 2000);
        container.overrideWith(clockProvider, std::make_unique<ClockHolder>(clock));
        voice = std::make_unique<VoiceSheetHarness>(container, clock, fixture, "c-x");
    }
    void TearDown() override {
        voice.reset();
        setUploadTempFolder({});
    }
    // Opens, records `ms` of virtual time and stops.
    void record(qint64 ms) {
        voice->pull->snapOpen();
        voice->sheet->startRecording();
        ASSERT_TRUE(waitFor([&] { return voice->phase() == Phase::Recording; }));
        clock.advance(ms);
        voice->sheet->stopRecording();
        ASSERT_TRUE(waitFor([&] { return voice->phase() != Phase::Recording; }));
    }
    QStringList tempFiles() const { return QDir(dir.filePath("tmp")).entryList(QDir::Files); }

    QTemporaryDir dir;
    QString fixture;
    FakeClock clock;
    ProviderContainer container;
    std::unique_ptr<VoiceSheetHarness> voice;
};

TEST_F(VoiceSheetTest, HalfASecondIsTooShortAndGoesWithItsFile) {
    record(500);
    EXPECT_EQ(voice->phase(), Phase::Closed);
    EXPECT_EQ(voice->toast->text(), "Recording too short");
    EXPECT_EQ(voice->toast->kind(), AppToast::Message);
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
}

TEST_F(VoiceSheetTest, ALongerRecordingReachesReviewWithItsBarsAndProbedLength) {
    record(3000);
    ASSERT_EQ(voice->phase(), Phase::Review);
    VoiceRecordSheetModel& sheet = *voice->sheet;
    // 60 samples of 50 ms, cycling through the fake's levels, made 56 bars.
    EXPECT_EQ(sheet.levelCount(), 60);
    EXPECT_EQ(sheet.liveLevels().size(), VoiceRecordSheetModel::kLiveLevels);
    EXPECT_EQ(sheet.reviewBars().size(), 56);
    EXPECT_DOUBLE_EQ(sheet.allLevels().first(), 0.08);
    EXPECT_DOUBLE_EQ(sheet.allLevels().at(4), 1.0);
    EXPECT_EQ(sheet.elapsedText(), "0:03");
    // The measured 3 s first, then the file's own 2 s once ffprobe answers.
    QSignalSpy settled(&sheet, &VoiceRecordSheetModel::settled);
    ASSERT_TRUE(waitFor([&] { return sheet.durationMs() == 2000; }, 30000));
    EXPECT_EQ(sheet.trimStartMs(), 0);
    EXPECT_EQ(sheet.trimEndMs(), 2000);
    EXPECT_EQ(sheet.keptText(), "0:02");
    EXPECT_TRUE(QFileInfo(sheet.recordedPath()).isFile());

    // Dismiss: closed, and the recording is gone.
    const QString path = sheet.recordedPath();
    sheet.dismiss();
    EXPECT_EQ(voice->phase(), Phase::Closed);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(VoiceSheetTest, TheRecorderRefusingLeavesTheSheetOpenWithItsText) {
    struct Case {
        bool permission;
        bool failStart;
        const char* toast;
    };
    for (const Case& c : {Case{false, false, "Microphone permission denied"},
                          Case{true, true, "Could not start recording"}}) {
        voice->recorders->permission = c.permission;
        voice->recorders->failStart = c.failStart;
        voice->remakeSheet();
        voice->pull->snapOpen();
        QSignalSpy settled(voice->sheet.get(), &VoiceRecordSheetModel::settled);
        voice->sheet->startRecording();
        ASSERT_TRUE(waitFor([&] { return settled.count() > 0; }));
        EXPECT_EQ(voice->phase(), Phase::Open) << c.toast;
        EXPECT_EQ(voice->toast->text(), c.toast);
        EXPECT_EQ(voice->toast->kind(), AppToast::Error);
        EXPECT_TRUE(tempFiles().isEmpty());
    }
}

TEST_F(VoiceSheetTest, ACloseFromOutsideDiscardsTheRecording) {
    voice->pull->snapOpen();
    voice->sheet->startRecording();
    ASSERT_TRUE(waitFor([&] { return voice->phase() == Phase::Recording; }));
    clock.advance(1000);
    ASSERT_EQ(tempFiles().size(), 1);
    voice->pull->snapClose();
    EXPECT_FALSE(voice->recorders->last()->isRecording());
    EXPECT_TRUE(tempFiles().isEmpty());
    EXPECT_EQ(voice->sheet->levelCount(), 0);
}

TEST_F(VoiceSheetTest, ThePreviewPlaysTheKeptSpanAndRewindsAtItsEnd) {
    record(3000);
    ASSERT_TRUE(waitFor([&] { return voice->sheet->durationMs() == 2000; }, 30000));
    VoiceRecordSheetModel& sheet = *voice->sheet;
    EXPECT_EQ(voice->players->made, 0) << "made on the first replay, not with the sheet";
    sheet.trimChanged(500, 1500);
    sheet.togglePreview();
    RecordingAudioPlayer* player = voice->players->last();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->calls().last(), QString("play %1 500").arg(sheet.recordedPath()));
    EXPECT_TRUE(sheet.previewPlaying());
    // The playhead follows in steps of 48 ms or more.
    player->advanceTo(530);
    EXPECT_EQ(sheet.playheadMs(), 500);
    player->advanceTo(900);
    EXPECT_EQ(sheet.playheadMs(), 900);
    // Within 80 ms of the end: paused and back at the start.
    player->advanceTo(1425);
    EXPECT_FALSE(sheet.previewPlaying());
    EXPECT_EQ(sheet.playheadMs(), 500);
    EXPECT_EQ(player->calls().mid(player->calls().size() - 2), QStringList({"pause", "seek 500"}));
    // Replay while paused at the start resumes there.
    sheet.togglePreview();
    EXPECT_EQ(player->calls().last(), "resume");
    // Moving the end handle while playing pauses and seeks to the start.
    sheet.trimChanged(500, 1200);
    EXPECT_EQ(player->calls().mid(player->calls().size() - 2), QStringList({"seek 500", "pause"}));
    EXPECT_FALSE(sheet.previewPlaying());
}

// Against the dev server.
class VoiceSendTest : public ChatFixture {
protected:
    void SetUp() override {
        ChatFixture::SetUp();
        QDir(annaDir.path()).mkpath("tmp");
        setUploadTempFolder(annaDir.filePath("tmp"));
        fixture = makeVoiceWav(annaDir.filePath("fixture.wav"), 2000);
    }
    void TearDown() override {
        voice.reset();
        ChatFixture::TearDown();
        setUploadTempFolder({});
    }
    void startSheet(ChatClient& client, const QString& recording) {
        voice = std::make_unique<VoiceSheetHarness>(client.container, client.clock, recording,
                                                    demo::kDirectConversationId);
    }
    void reachReview(qint64 ms = 3000) {
        voice->pull->snapOpen();
        voice->sheet->startRecording();
        ASSERT_TRUE(waitFor([&] { return voice->phase() == Phase::Recording; }));
        anna->clock.advance(ms);
        voice->sheet->stopRecording();
        ASSERT_TRUE(waitFor([&] { return voice->phase() == Phase::Review; }));
        QSignalSpy settled(voice->sheet.get(), &VoiceRecordSheetModel::settled);
        ASSERT_TRUE(settled.wait(30000));
    }
    // Sends and waits until the send has ended.
    void sendAndSettle() {
        QSignalSpy settled(voice->sheet.get(), &VoiceRecordSheetModel::settled);
        voice->sheet->send();
        ASSERT_TRUE(waitFor([&] { return settled.count() > 0; }, 60000));
    }
    QList<QJsonObject> serverAudio() {
        QList<QJsonObject> out;
        for (const auto& m : serverMessages())
            if (m.toObject().value("type").toString() == "audio") out.append(m.toObject());
        return out;
    }
    QJsonArray uploads() { return server().get("/api/test/uploads").value("uploads").toArray(); }
    QStringList tempFiles() const { return QDir(annaDir.filePath("tmp")).entryList(QDir::Files); }

    QString fixture;
    std::unique_ptr<VoiceSheetHarness> voice;
};

TEST_F(VoiceSendTest, SendUploadsOneAacFileAndPostsTheKeptSpan) {
    signIn(*anna, demo::kAdminEmail);
    startSheet(*anna, fixture);
    reachReview();
    voice->sheet->trimChanged(400, 1700);
    voice->sheet->send();
    // A second Send while the first runs adds nothing.
    voice->sheet->send();
    ASSERT_TRUE(waitFor([&] { return voice->phase() == Phase::Closed; }, 60000));
    ASSERT_TRUE(waitFor([&] { return serverAudio().size() == 1; }));

    const QJsonArray arrived = uploads();
    ASSERT_EQ(arrived.size(), 1);
    const QJsonObject upload = arrived.first().toObject();
    EXPECT_EQ(upload.value("name").toString(), "voice-message.m4a");
    const QJsonObject message = serverAudio().first();
    const QJsonObject media = message.value("media").toObject();
    EXPECT_EQ(media.value("durationMs").toInteger(), 1300);
    EXPECT_FALSE(message.contains("replyTo") && !message.value("replyTo").isNull());

    // What the server holds is AAC of the kept span.
    const auto file = server().request("GET", media.value("url").toString(),
                                       QJsonValue(QJsonValue::Null), tokenOf(demo::kAdminEmail));
    const QString copy = annaDir.filePath("arrived.m4a");
    QFile out(copy);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file.body);
    out.close();
    const VoiceProbe probe = probeVoiceFile(copy);
    EXPECT_EQ(probe.codec, "aac");
    EXPECT_NEAR(double(probe.durationMs), 1300, 120);

    // Only the recording is left behind in the temporary folder.
    EXPECT_EQ(tempFiles().size(), 1) << tempFiles().join(",").toStdString();
    EXPECT_TRUE(tempFiles().first().startsWith("voice_"));
    EXPECT_TRUE(tempFiles().first().endsWith(".wav"));
}

TEST_F(VoiceSendTest, AReplyCarriesItsIdOnlyWhilePending) {
    signIn(*anna, demo::kAdminEmail);
    const QJsonObject asked = postAs(demo::kBenceEmail, {{"text", "Say it aloud"}});
    startSheet(*anna, fixture);
    voice->replyTo = asked.value("id").toString();
    reachReview();
    sendAndSettle();
    ASSERT_TRUE(waitFor([&] { return serverAudio().size() == 1; }));
    const QJsonObject reply = serverAudio().first().value("replyTo").toObject();
    EXPECT_EQ(reply.value("messageId").toString(), asked.value("id").toString());
    // The whole recording, untrimmed: a WAV converted once.
    EXPECT_EQ(serverAudio().first().value("media").toObject().value("durationMs").toInteger(),
              2000);
}

TEST_F(VoiceSendTest, EveryFailedStepKeepsTheReviewAndNoTemporaryCopy) {
    signIn(*anna, demo::kAdminEmail);
    // An upload the server refuses.
    startSheet(*anna, fixture);
    reachReview();
    voice->sheet->trimChanged(300, 1800);
    server().control("fail-next", {{"path", "/api/media/upload"}, {"status", 400}});
    sendAndSettle();
    EXPECT_EQ(voice->phase(), Phase::Review);
    EXPECT_EQ(voice->toast->text(), "Could not send voice message");
    EXPECT_TRUE(voice->toast->preferTop());
    EXPECT_EQ(voice->sheet->trimStartMs(), 300);
    EXPECT_EQ(voice->sheet->trimEndMs(), 1800);
    EXPECT_EQ(tempFiles().size(), 1) << tempFiles().join(",").toStdString();
    EXPECT_TRUE(serverAudio().isEmpty());
    // Another try cuts the recording again and goes out.
    sendAndSettle();
    ASSERT_TRUE(waitFor([&] { return serverAudio().size() == 1; }));
    EXPECT_EQ(voice->phase(), Phase::Closed);
}

TEST_F(VoiceSendTest, ACutThatCannotBeMadeFailsTheSendInsteadOfSendingItAll) {
    signIn(*anna, demo::kAdminEmail);
    // Not a sound file: ffmpeg can cut nothing out of it.
    const QString broken = annaDir.filePath("broken.wav");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    startSheet(*anna, broken);
    reachReview();
    voice->sheet->trimChanged(500, 1500);
    sendAndSettle();
    EXPECT_EQ(voice->phase(), Phase::Review);
    EXPECT_EQ(voice->toast->text(), "Could not send voice message");
    EXPECT_TRUE(uploads().isEmpty());
    EXPECT_EQ(tempFiles().size(), 1) << tempFiles().join(",").toStdString();
}

TEST_F(VoiceSendTest, ASendTheControllerRefusesIsAFailure) {
    signIn(*anna, demo::kAdminEmail);
    // The upload goes through Anna; the message through a client nobody
    // signed in to, whose controller refuses it.
    QTemporaryDir strangerDir;
    ChatClient stranger(strangerDir.path(), server().baseUrl());
    auto refusing = stranger.container.acquire(chatProvider, QString(demo::kDirectConversationId));
    const QString recording = annaDir.filePath("tmp/voice_1.wav");
    ASSERT_TRUE(QFile::copy(fixture, recording));
    auto sending =
        sendVoiceMessage(anna->api(), refusing,
                         {recording, AudioTrimRange{0, 1000, 2000}, std::nullopt}, &anna->clock);
    awaitFailure<VoiceSendError>(std::move(sending));
    EXPECT_EQ(uploads().size(), 1);
    EXPECT_TRUE(serverAudio().isEmpty());
    // The cut and nothing else was made; it is gone, the recording stays.
    EXPECT_EQ(tempFiles(), QStringList({"voice_1.wav"}));
}

}  // namespace
