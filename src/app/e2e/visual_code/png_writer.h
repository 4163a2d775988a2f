#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// Writes 8-bit RGB pixels (rows of width * 3 bytes, no padding) as a PNG:
// colour type 2, not interlaced, every row Paeth-filtered, deflate level 6.
// Written by hand because the pairing image's exact encoding is fixed, which
// QImage's writer does not let us choose.
QByteArray writeRgbPng(const std::vector<uint8_t>& rgb, int width, int height);

// The CRC-32 that PNG chunks carry.
uint32_t pngCrc32(const QByteArray& data);
