// The microphone on Linux: QAudioSource (PulseAudio) at 44.1 kHz, mono,
// 16-bit, written as it comes into our own WAV writer; the level of every
// 50 ms block is sent as it fills. Gain, echo and noise processing are the
// sound server's business: QAudioSource adds none.

#include "platform/audio_recorder.h"
#include "platform/wav_writer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QByteArray>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMediaDevices>

Q_LOGGING_CATEGORY(lcAudioRecorder, "quillo.platform.audio_recorder")

namespace {

class QtAudioRecorder : public AudioRecorder {
public:
    ~QtAudioRecorder() override { halt(); }

    QCoro::Task<bool> hasPermission() override {
        // The desktop asks nobody: whoever may open the sound server may record.
        co_return true;
    }

    QCoro::Task<void> start(QString path, AudioRecordConfig config) override {
        halt();
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) throw AudioRecorderError("no audio input device");
        QAudioFormat format;
        format.setSampleRate(config.sampleRate);
        format.setChannelCount(config.channels);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            throw AudioRecorderError("the input device cannot record 16-bit PCM at this rate");
        if (!m_writer.open(path, config.sampleRate, config.channels, 16))
            throw AudioRecorderError(m_writer.errorString().toStdString());
        m_blockBytes =
            qsizetype(config.sampleRate) * config.levelIntervalMs / 1000 * config.channels * 2;
        m_block.clear();
        m_source = std::make_unique<QAudioSource>(device, format);
        m_input = m_source->start();
        if (!m_input || m_source->error() != QAudio::NoError) {
            m_source.reset();
            m_writer.finish();
            throw AudioRecorderError("the input device did not open");
        }
        connect(m_input, &QIODevice::readyRead, this, [this] { drain(); });
        m_path = path;
        co_return;
    }

    QCoro::Task<std::optional<QString>> stop() override {
        if (!m_source) co_return std::nullopt;
        drain();
        halt();
        if (!m_finished) throw AudioRecorderError("the recording could not be finished");
        co_return m_path;
    }

    bool isRecording() const override { return m_source != nullptr; }

private:
    void drain() {
        if (!m_input) return;
        const QByteArray bytes = m_input->readAll();
        if (bytes.isEmpty()) return;
        if (!m_writer.write(bytes.constData(), bytes.size()))
            qCWarning(lcAudioRecorder) << "AudioRecorder write failed:" << m_writer.errorString();
        m_block.append(bytes);
        while (m_blockBytes > 0 && m_block.size() >= m_blockBytes) {
            emit level(pcm16LevelDbfs(reinterpret_cast<const qint16*>(m_block.constData()),
                                      m_blockBytes / 2));
            m_block.remove(0, m_blockBytes);
        }
    }

    void halt() {
        m_finished = true;
        if (m_source) {
            m_source->stop();
            m_source.reset();
            m_input = nullptr;
        }
        if (m_writer.isOpen()) m_finished = m_writer.finish();
    }

    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_input = nullptr;
    WavWriter m_writer;
    QByteArray m_block;
    qsizetype m_blockBytes = 0;
    QString m_path;
    bool m_finished = true;
};

class QtAudioRecorderFactory : public AudioRecorderFactory {
public:
    std::unique_ptr<AudioRecorder> create() override { return std::make_unique<QtAudioRecorder>(); }
};

}  // namespace

std::unique_ptr<AudioRecorderFactory> createPlatformAudioRecorderFactory() {
    // Qt 6.4's ffmpeg backend stops the program on a machine without a sound
    // device; the GStreamer one reports the missing device instead.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", QByteArrayLiteral("gstreamer"));
    return std::make_unique<QtAudioRecorderFactory>();
}
