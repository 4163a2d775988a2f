#pragma once
// What the voice sheet needs of a microphone: ask for permission, record into
// a WAV file, stop (giving the file), and a level sample of the input every
// 50 ms in dBFS (0 at full scale, negative below). Linux records through
// QAudioSource into our own WAV writer; the fake recorder stands in for it in
// tests and benchmarks, copying a WAV fixture and playing back a list of
// levels on an injectable clock.

#include "core/base/providers.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

class AppTimer;
class Clock;

struct AudioRecordConfig {
    int sampleRate = 44100;
    int channels = 1;
    int bitRate = 128000;
    bool autoGain = false;
    bool echoCancel = false;
    bool noiseSuppress = false;
    int levelIntervalMs = 50;
};

// Starting or stopping failed; the text is for the log, never for the user.
class AudioRecorderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AudioRecorder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioRecorder() override = default;

    // Whether the microphone may be used (a platform may ask the user).
    virtual QCoro::Task<bool> hasPermission() = 0;
    // Starts recording into `path` (a WAV file); throws AudioRecorderError.
    virtual QCoro::Task<void> start(QString path, AudioRecordConfig config) = 0;
    // Stops and finishes the file: its path, or none when nothing was
    // recording. Throws AudioRecorderError when the file cannot be finished.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    virtual bool isRecording() const = 0;

signals:
    // The input's level over the last interval, in dBFS.
    void level(double dbfs);
};

class AudioRecorderFactory {
public:
    virtual ~AudioRecorderFactory() = default;
    virtual std::unique_ptr<AudioRecorder> create() = 0;
};

std::unique_ptr<AudioRecorderFactory> createPlatformAudioRecorderFactory();
extern const Provider<AudioRecorderFactory> audioRecorderFactoryProvider;

// The level in dBFS of 16-bit samples: their RMS against full scale, at
// least -160 for silence.
double pcm16LevelDbfs(const qint16* samples, qsizetype count);

// Stands in for the microphone: start copies `fixture` into the path (an
// empty fixture writes a short silent WAV) and plays `levels` one per
// interval on `clock`, round again when they run out; stop hands back the
// path (or none with `stopGivesNoPath`). Failures on demand.
class FakeAudioRecorder : public AudioRecorder {
    Q_OBJECT
public:
    FakeAudioRecorder(Clock& clock, QString fixture, QList<double> levels,
                      QObject* parent = nullptr);
    ~FakeAudioRecorder() override;

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<void> start(QString path, AudioRecordConfig config) override;
    QCoro::Task<std::optional<QString>> stop() override;
    bool isRecording() const override { return m_recording; }

    bool permission = true;
    bool failStart = false;
    bool failStop = false;
    bool stopGivesNoPath = false;
    // How many level samples went out since the last start.
    int samplesSent() const { return m_sent; }
    QString path() const { return m_path; }

private:
    Clock& m_clock;
    QString m_fixture;
    QList<double> m_levels;
    std::unique_ptr<AppTimer> m_timer;
    QString m_path;
    bool m_recording = false;
    int m_sent = 0;
};

class FakeAudioRecorderFactory : public AudioRecorderFactory {
public:
    FakeAudioRecorderFactory(Clock& clock, QString fixture, QList<double> levels);
    std::unique_ptr<AudioRecorder> create() override;

    // Applied to every recorder made from here on.
    bool permission = true;
    bool failStart = false;
    bool failStop = false;
    bool stopGivesNoPath = false;
    QList<QPointer<FakeAudioRecorder>> recorders;
    FakeAudioRecorder* last() const;

private:
    Clock& m_clock;
    QString m_fixture;
    QList<double> m_levels;
};
