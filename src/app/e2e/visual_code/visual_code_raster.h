#pragma once

#include <QByteArray>
#include <QFuture>

#include <cstdint>
#include <vector>

// The pairing code drawn as a square picture: white paper, a black dot on each
// of the 899 slots (large for a 1 bit, small for a 0 bit and for the slots
// without data) and the four black marker discs. No anti-aliasing, so that
// dot edges stay sharp when the picture is scaled for the screen.
class VisualCodeRaster {
public:
    static constexpr int kVaultSide = 1024;

    struct Radii {
        int oneDot;
        int zeroDot;
        int markers[4];
    };

    static Radii radiiFor(int size);
    // size x size RGB pixels, row by row.
    static std::vector<uint8_t> rgb(const std::vector<bool>& bits, int size);
    // The PNG of `rgb`: 8-bit RGB, Paeth rows, deflate level 6.
    static QByteArray png(const std::vector<bool>& bits, int size);
};

struct VisualCodeRasterArgs {
    QByteArray blob;  // the 77-byte transfer code
    int size = VisualCodeRaster::kVaultSide;
};

// The worker's whole job: encode the blob and draw it. Throws
// VisualCodeArgumentError for a blob that is not 77 bytes.
QByteArray visualCodeRasterInWorker(const VisualCodeRasterArgs& args);

// The 1024 x 1024 PNG of a transfer code, drawn on a worker thread. The future
// carries VisualCodeArgumentError for a blob of the wrong length.
QFuture<QByteArray> rasterVisualCodePng(QByteArray blob, int size = VisualCodeRaster::kVaultSide);
