/*
 * Draws encoded bits as black discs on a white RGB buffer and wraps the result as a PNG. A blob
 * goes from rasterVisualCodePng to a pool thread, through the size check and the encoder, and on
 * to rgb, which places slots and markers by the shared format geometry with 0.45 of the side as
 * the code radius. The worker holds its own arguments, so the caller need not keep the blob.
 */
#include "e2e/visual_code/visual_code_raster.h"

#include "e2e/visual_code/png_writer.h"
#include "e2e/visual_code/visual_code_format.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint8_t kInk = 0;

// Paints every pixel strictly inside the circle of radius q round (cx, cy).
void fillDisc(std::vector<uint8_t>& rgb, int size, int cx, int cy, int q) {
    // The distance test below is strict, so the outermost pixels lie q - 1 from the centre.
    // Clipping keeps the writes inside the buffer, and a disc wholly outside leaves an empty
    // range.
    const int y0 = std::max(0, cy - q + 1);
    const int y1 = std::min(size - 1, cy + q - 1);
    const int x0 = std::max(0, cx - q + 1);
    const int x1 = std::min(size - 1, cx + q - 1);
    for (int y = y0; y <= y1; ++y) {
        const int dy = y - cy;
        for (int x = x0; x <= x1; ++x) {
            const int dx = x - cx;
            // A radius of 1 paints the centre pixel alone, a radius of 2 a 3 x 3 block.
            if (dx * dx + dy * dy >= q * q) continue;
            uint8_t* p = rgb.data() + (size_t(y) * size_t(size) + size_t(x)) * 3;
            p[0] = p[1] = p[2] = kInk;
        }
    }
}

}  // namespace

VisualCodeRaster::Radii VisualCodeRaster::radiiFor(int size) {
    const double r = 0.45 * size;
    Radii radii{};
    // The lower limits keep the two dot sizes apart in small pictures: at side 100 the rounded
    // radii 1 and 0 become 2 and 1. At side 1024 they are 9 and 3.
    radii.oneDot = std::max(2, int(std::round(0.019 * r)));
    radii.zeroDot = std::max(1, int(std::round(0.006 * r)));
    const auto specs = VisualCodeFormat::allMarkerDrawSpecs();
    for (size_t i = 0; i < specs.size(); ++i)
        radii.markers[i] = std::max(6, int(std::round(0.072 * r * specs[i].sizeFactor)));
    return radii;
}

std::vector<uint8_t> VisualCodeRaster::rgb(const std::vector<bool>& bits, int size) {
    std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 3, 255);
    const double r = 0.45 * size;
    const double c = size / 2.0;
    const Radii radii = radiiFor(size);

    const auto slotList = VisualCodeFormat::buildSlots();
    for (size_t k = 0; k < slotList.size(); ++k) {
        // Slots from 808 on, and those past the end of a short bit vector, get the small dot.
        const bool one = k < size_t(VisualCodeFormat::kDataBits) && k < bits.size() && bits[k];
        const double rr = r * slotList[k].radius;
        const int x = int(std::round(std::cos(slotList[k].angle) * rr + c));
        const int y = int(std::round(c - rr * std::sin(slotList[k].angle)));
        fillDisc(pixels, size, x, y, one ? radii.oneDot : radii.zeroDot);
    }
    const auto specs = VisualCodeFormat::allMarkerDrawSpecs();
    for (size_t i = 0; i < specs.size(); ++i) {
        const double mr = specs[i].radius * r;
        const int x = int(std::round(std::cos(specs[i].angle) * mr + c));
        // Image rows grow downwards, so the sine is subtracted: at side 1024 the marker at 90
        // degrees lands on (512, 125).
        const int y = int(std::round(c - mr * std::sin(specs[i].angle)));
        fillDisc(pixels, size, x, y, radii.markers[i]);
    }
    return pixels;
}

QByteArray VisualCodeRaster::png(const std::vector<bool>& bits, int size) {
    return writeRgbPng(rgb(bits, size), size, size);
}

QByteArray visualCodeRasterInWorker(const VisualCodeRasterArgs& args) {
    // Checked before the pixels are allocated, which at side 8192 takes about 201 million bytes.
    if (args.size < 1 || args.size > 8192)
        throw VisualCodeArgumentError("Side must be 1 to 8192 pixels, got " +
                                      std::to_string(args.size));
    VisualCodeEncoder encoder;
    return VisualCodeRaster::png(encoder.encodeToBits(args.blob), args.size);
}

QFuture<QByteArray> rasterVisualCodePng(QByteArray blob, int size) {
    return QtConcurrent::run([args = VisualCodeRasterArgs{std::move(blob), size}] {
        return visualCodeRasterInWorker(args);
    });
}
