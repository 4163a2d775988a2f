// The platform's microphone and player layers as this machine has them: with
// no input device, starting a recording fails (the sheet then says it could
// not start); with PulseAudio installed, a null sink's monitor is recorded
// into our own WAV file with a level every 50 ms.

#include "await_task.h"
#include "platform/audio_player.h"
#include "platform/audio_recorder.h"
#include "voice_fixture.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST(VoicePlatform, WithoutAnInputDeviceStartingFails) {
    auto factory = createPlatformAudioRecorderFactory();
    if (!QMediaDevices::audioInputs().isEmpty())
        GTEST_SKIP() << "this machine has an audio input; the PulseAudio test records from it";
    QTemporaryDir dir;
    auto recorder = factory->create();
    EXPECT_TRUE(awaitTask(recorder->hasPermission()));
    awaitFailure<AudioRecorderError>(recorder->start(dir.filePath("v.wav"), AudioRecordConfig{}));
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(awaitTask(recorder->stop()), std::nullopt);
}

TEST(VoicePlatform, APulseAudioNullSinkMonitorIsRecordedIntoAWavFile) {
    const QString pulse = QStandardPaths::findExecutable("pulseaudio");
    if (pulse.isEmpty())
        GTEST_SKIP() << "PulseAudio is not installed: the recorder is checked on its fake only";
    QTemporaryDir dir;
    qputenv("PULSE_RUNTIME_PATH", dir.filePath("pulse").toUtf8());
    QProcess daemon;
    daemon.start(pulse, {"-n", "--daemonize=no", "--exit-idle-time=-1", "-L",
                         "module-null-sink sink_name=quillo_test", "-L",
                         "module-native-protocol-unix", "--log-target=stderr"});
    ASSERT_TRUE(daemon.waitForStarted());
    QProcess::execute("pactl", {"set-default-source", "quillo_test.monitor"});
    if (!QTest::qWaitFor([] { return !QMediaDevices::audioInputs().isEmpty(); }, 10000)) {
        daemon.kill();
        daemon.waitForFinished();
        GTEST_SKIP() << "PulseAudio started but offers no input to Qt here";
    }
    auto recorder = createPlatformAudioRecorderFactory()->create();
    QSignalSpy levels(recorder.get(), &AudioRecorder::level);
    awaitTask(recorder->start(dir.filePath("v.wav"), AudioRecordConfig{}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return levels.count() >= 10; }, 10000));
    const auto path = awaitTask(recorder->stop());
    daemon.kill();
    daemon.waitForFinished();
    ASSERT_TRUE(path.has_value());
    const VoiceProbe probe = probeVoiceFile(*path);
    EXPECT_EQ(probe.codec, "pcm_s16le");
    EXPECT_GT(probe.durationMs, 400);
    // The null sink plays nothing: silence.
    EXPECT_LT(levels.first().first().toDouble(), -60);
}

}  // namespace
