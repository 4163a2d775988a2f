/*
 * Computes sample levels and implements the fake recorder with its factory. start puts a complete
 * WAV file in place at once, then a timer from the injected clock emits the given levels; stop
 * ends the timer and returns the path. The factory copies its failure switches into each recorder
 * it makes.
 */
#include "platform/audio_recorder.h"

#include "core/base/clock.h"
#include "platform/wav_writer.h"

#include <QFile>

#include <cmath>

const Provider<AudioRecorderFactory> audioRecorderFactoryProvider{
    [](ProviderContainer&) { return createPlatformAudioRecorderFactory(); }};

// Samples are scaled to -1..1 before the RMS: if all are 16384, the RMS is 0.5 and the level about
// -6.02 dBFS.
double pcm16LevelDbfs(const qint16* samples, qsizetype count) {
    constexpr double kFloor = -160;
    if (count <= 0) return kFloor;
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const double s = samples[i] / 32768.0;
        sum += s * s;
    }
    const double rms = std::sqrt(sum / double(count));
    // All-zero samples leave here, as the logarithm of zero is minus infinity.
    if (rms <= 0) return kFloor;
    return std::max(kFloor, 20 * std::log10(rms));
}

FakeAudioRecorder::FakeAudioRecorder(Clock& clock, QString fixture, QList<double> levels,
                                     QObject* parent)
    : AudioRecorder(parent)
    , m_clock(clock)
    , m_fixture(std::move(fixture))
    , m_levels(std::move(levels)) {}

FakeAudioRecorder::~FakeAudioRecorder() = default;

QCoro::Task<bool> FakeAudioRecorder::hasPermission() {
    co_return permission;
}

QCoro::Task<void> FakeAudioRecorder::start(QString path, AudioRecordConfig config) {
    if (failStart) throw AudioRecorderError("the fake recorder was told to fail");
    // QFile::copy refuses to overwrite, so an older file at the path has to go first.
    QFile::remove(path);
    if (!m_fixture.isEmpty()) {
        if (!QFile::copy(m_fixture, path)) throw AudioRecorderError("cannot copy the fixture");
    } else {
        WavWriter writer;
        // A tenth of a second of 16-bit mono: 44100 Hz gives 4410 samples, 8820 bytes.
        const QByteArray silence(config.sampleRate / 10 * 2, '\0');
        if (!writer.open(path, config.sampleRate, 1, 16) ||
            !writer.write(silence.constData(), silence.size()) || !writer.finish())
            throw AudioRecorderError("cannot write the silent file");
    }
    m_path = path;
    m_recording = true;
    m_sent = 0;
    m_timer = m_clock.createTimer();
    connect(m_timer.get(), &AppTimer::timeout, this, [this] {
        if (!m_recording || m_levels.isEmpty()) return;
        // Wraps round: with three levels, the fourth tick reads index 0 again.
        const double dbfs = m_levels.at(m_sent % m_levels.size());
        // Counted before the signal, so a slot that reads samplesSent sees this sample included.
        ++m_sent;
        emit level(dbfs);
    });
    m_timer->start(config.levelIntervalMs);
    co_return;
}

QCoro::Task<std::optional<QString>> FakeAudioRecorder::stop() {
    // Throws before anything is touched, so the recorder still counts as recording and its timer
    // runs on.
    if (failStop) throw AudioRecorderError("the fake recorder was told to fail");
    if (m_timer) m_timer->stop();
    m_timer.reset();
    if (!m_recording) co_return std::nullopt;
    m_recording = false;
    if (stopGivesNoPath) co_return std::nullopt;
    co_return m_path;
}

FakeAudioRecorderFactory::FakeAudioRecorderFactory(Clock& clock, QString fixture,
                                                   QList<double> levels)
    : m_clock(clock), m_fixture(std::move(fixture)), m_levels(std::move(levels)) {}

std::unique_ptr<AudioRecorder> FakeAudioRecorderFactory::create() {
    auto recorder = std::make_unique<FakeAudioRecorder>(m_clock, m_fixture, m_levels);
    // Copied once: changing the factory's switches later does not reach recorders already made.
    recorder->permission = permission;
    recorder->failStart = failStart;
    recorder->failStop = failStop;
    recorder->stopGivesNoPath = stopGivesNoPath;
    recorders.append(recorder.get());
    return recorder;
}

FakeAudioRecorder* FakeAudioRecorderFactory::last() const {
    for (auto it = recorders.crbegin(); it != recorders.crend(); ++it)
        if (*it) return it->data();
    return nullptr;
}
