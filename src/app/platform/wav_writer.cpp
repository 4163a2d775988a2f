/*
 * Writes a 44-byte header, appends the samples and finally goes back to patch the two size fields.
 * The calls must come in the order open(), write(), finish(); the last two return false when no
 * file is open. m_dataBytes carries the sample count in bytes from write() to finish().
 */
#include "platform/wav_writer.h"

#include <QtEndian>

namespace {

void wavPutU32(char* at, quint32 value) {
    qToLittleEndian(value, at);
}
void wavPutU16(char* at, quint16 value) {
    qToLittleEndian(value, at);
}

}  // namespace

WavWriter::~WavWriter() {
    // finish() closes the file, so after an explicit call there is nothing left to do here.
    if (m_file.isOpen()) finish();
}

bool WavWriter::open(const QString& path, int sampleRate, int channels, int bitsPerSample) {
    if (m_file.isOpen()) m_file.close();
    m_file.setFileName(path);
    m_dataBytes = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    char header[44] = {};
    // Bytes per frame: 16-bit stereo gives 2 * 16 / 8 = 4, and at 48000 Hz a byte rate of 192000.
    const int blockAlign = channels * bitsPerSample / 8;
    memcpy(header, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 while there are no samples.
    wavPutU32(header + 4, 36);
    memcpy(header + 8, "WAVEfmt ", 8);
    wavPutU32(header + 16, 16);
    wavPutU16(header + 20, 1);  // PCM
    wavPutU16(header + 22, quint16(channels));
    wavPutU32(header + 24, quint32(sampleRate));
    wavPutU32(header + 28, quint32(sampleRate * blockAlign));
    wavPutU16(header + 32, quint16(blockAlign));
    wavPutU16(header + 34, quint16(bitsPerSample));
    memcpy(header + 36, "data", 4);
    wavPutU32(header + 40, 0);
    return m_file.write(header, sizeof header) == qint64(sizeof header);
}

bool WavWriter::write(const char* data, qint64 size) {
    if (!m_file.isOpen()) return false;
    const qint64 written = m_file.write(data, size);
    // A short write counts only the bytes taken, and a failed one (-1) counts none.
    if (written > 0) m_dataBytes += written;
    return written == size;
}

bool WavWriter::finish() {
    if (!m_file.isOpen()) return false;
    // RIFF sizes are 32 bits: a recording past 4 GiB keeps the largest.
    const quint32 data = quint32(qMin<qint64>(m_dataBytes, 0xFFFFFFFFLL - 36));
    char size[4];
    bool ok = true;
    // Cannot overflow, because the limit above left room for these 36 bytes.
    wavPutU32(size, data + 36);
    ok = ok && m_file.seek(4) && m_file.write(size, 4) == 4;
    wavPutU32(size, data);
    ok = ok && m_file.seek(40) && m_file.write(size, 4) == 4;
    m_file.close();
    // Read after close(), since buffered bytes may reach the disk only then.
    return ok && m_file.error() == QFileDevice::NoError;
}
