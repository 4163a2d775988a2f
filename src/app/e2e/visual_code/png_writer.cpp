/*
 * Builds a complete PNG file in memory from raw RGB rows. writeRgbPng filters the rows into one
 * buffer, compresses it and wraps the result in the three chunks IHDR, IDAT and IEND, in that
 * order. Each chunk goes through appendChunk, which adds its length and checksum. The same pixels
 * must keep giving the same filtered bytes, so the predictor's tie-breaking matters.
 */
#include "e2e/visual_code/png_writer.h"

#include <QtEndian>

#include <array>
#include <cstdlib>

namespace {

// Entry n is the CRC of the single byte n, worked out bit by bit with the reflected polynomial.
// For n = 128 seven shifts leave 1 and the eighth gives 0xEDB88320. The static local is filled
// once, on first use, and later calls share it.
const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void appendBe32(QByteArray& out, uint32_t v) {
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

// The length counts the data alone, while the checksum covers type and data. An empty IEND
// therefore has length 0 but still carries a CRC.
void appendChunk(QByteArray& out, const char* type, const QByteArray& data) {
    appendBe32(out, uint32_t(data.size()));
    QByteArray typed(type, 4);
    typed.append(data);
    out.append(typed);
    appendBe32(out, pngCrc32(typed));
}

// Picks the neighbour closest to a + b - c, with ties going to a (left), then b (above), then c
// (above left). With a = 10, b = 20, c = 10 the estimate is 20, so b wins. A reader repeats this
// choice, so another tie order would decode to wrong pixels.
uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    if (pb <= pc) return uint8_t(b);
    return uint8_t(c);
}

}  // namespace

uint32_t pngCrc32(const QByteArray& data) {
    uint32_t c = 0xFFFFFFFFu;
    for (char ch : data) c = crcTable()[(c ^ uint8_t(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray writeRgbPng(const std::vector<uint8_t>& rgb, int width, int height) {
    const int stride = width * 3;
    QByteArray filtered;
    // One byte more than the pixels need in each row, for the filter type in front.
    filtered.resize(qsizetype(height) * (stride + 1));
    auto* out = reinterpret_cast<uint8_t*>(filtered.data());
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgb.data() + size_t(y) * size_t(stride);
        const uint8_t* up = y > 0 ? row - stride : nullptr;
        uint8_t* dst = out + size_t(y) * size_t(stride + 1);
        *dst++ = 4;  // Paeth
        for (int i = 0; i < stride; ++i) {
            const int a = i >= 3 ? row[i - 3] : 0;
            const int b = up ? up[i] : 0;
            const int c = (up && i >= 3) ? up[i - 3] : 0;
            // The difference wraps modulo 256, so 5 - 10 is stored as 251 and the reader's
            // addition wraps back. Neighbours come from the unfiltered input, and those outside
            // the picture count as 0.
            dst[i] = uint8_t(row[i] - paeth(a, b, c));
        }
    }

    // qCompress is zlib's compress2: a 4-byte length of ours, then the zlib
    // stream that IDAT wants.
    const QByteArray idat = qCompress(filtered, 6).mid(4);

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    appendBe32(ihdr, uint32_t(width));
    appendBe32(ihdr, uint32_t(height));
    ihdr.append(char(8));  // bit depth
    ihdr.append(char(2));  // colour type: RGB
    ihdr.append(char(0));  // deflate
    ihdr.append(char(0));  // adaptive filtering
    ihdr.append(char(0));  // not interlaced
    appendChunk(png, "IHDR", ihdr);
    appendChunk(png, "IDAT", idat);
    appendChunk(png, "IEND", QByteArray());
    return png;
}
