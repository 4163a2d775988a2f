#pragma once
// A PCM WAV file written as the samples come: the header goes first with
// empty sizes, which finish() fills in, so a file cut short by a crash still
// holds its samples behind a readable header.

#include <QFile>
#include <QString>

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates (or empties) the file and writes the header; false on failure.
    bool open(const QString& path, int sampleRate, int channels, int bitsPerSample);
    bool write(const char* data, qint64 size);
    // Writes the sizes into the header and closes the file.
    bool finish();
    bool isOpen() const { return m_file.isOpen(); }
    qint64 dataBytes() const { return m_dataBytes; }
    QString errorString() const { return m_file.errorString(); }

private:
    QFile m_file;
    qint64 m_dataBytes = 0;
};
