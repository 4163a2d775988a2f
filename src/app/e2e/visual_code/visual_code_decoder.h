#pragma once

#include "e2e/visual_code/visual_code_format.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// One byte per pixel, row by row, 0 black to 255 white.
struct GreyImage {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> px;

    uint8_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// A dark connected component: the mean of its pixels and their count.
struct VisualCodeBlob {
    double x = 0;
    double y = 0;
    int area = 0;
};
using VisualCodeTriple = std::array<VisualCodeBlob, 3>;

// How far the last decoding attempt got; for the link screen's logs and for
// telling a user why a picture did not read.
struct VisualCodeDecodeDiagnostics {
    QString stage = QStringLiteral("init");  // init, no_image, blobs, triples, rs_fail, ok
    QString crop = QStringLiteral("full");   // center or full
    int rotationIndex = 0;                   // quarter turns clockwise
    int imageWidth = 0;
    int imageHeight = 0;
    int threshold = 0;
    int blobCount = 0;
    QStringList blobSummaries;  // "a=<area> @<x>,<y>", at most six
    int tripleCount = 0;
    std::optional<double> bestTripleError;
    int rsAttempts = 0;
    qint64 elapsedMs = 0;
};

struct VisualCodeDecodeResult {
    std::optional<QByteArray> bytes;  // the 77-byte transfer code
    VisualCodeDecodeDiagnostics diagnostics;
};

// Reads a pairing code from a picture of it (the vault's PNG, a screenshot, a
// photo of a screen): finds the marker discs among dark blobs, fits the code's
// geometry from the best-shaped triples and samples the dots until a sampling
// passes the Reed-Solomon check and starts with the version byte. Pure
// computation; run it on a worker (see decodeVisualCodeInBackground).
class VisualCodeDecoder {
public:
    static constexpr int kNormalizedSide = 1200;
    static constexpr int kMaxSide = 1400;
    // Samplings one attempt loop may try: two triples in all their orderings.
    // A real code reads within the first few; beyond this a picture only
    // burns time on blobs that are not markers (a tiny code's dots, clutter).
    static constexpr int kRepairBudget = 96;

    VisualCodeDecoder();

    std::optional<QByteArray> decode(const QByteArray& fileBytes) const;
    VisualCodeDecodeResult decodeDetailed(const QByteArray& fileBytes) const;
    VisualCodeDecodeResult decodeLuminanceDetailed(const GreyImage& grey) const;

    // The result of one attempt loop over a grey image.
    struct LoopResult {
        std::optional<QByteArray> bytes;
        VisualCodeDecodeDiagnostics diagnostics;
        std::optional<double> bestTripleError;
        int rsAttempts = 0;
    };
    // Fits and samples every triple (the given ones, or those chosen from the
    // image's own blobs) in every ordering until one decodes.
    // `scan`, when given, is this image's Otsu threshold and marker candidates
    // already found by the caller.
    struct MarkerScan {
        int threshold = 0;
        std::vector<VisualCodeBlob> blobs;
    };
    LoopResult decodeBitsFromGray(const GreyImage& grey, VisualCodeDecodeDiagnostics diagnostics,
                                  std::optional<double> bestTripleError, int rsAttempts,
                                  const std::vector<VisualCodeTriple>* triples = nullptr,
                                  const MarkerScan* scan = nullptr) const;

    // Building blocks, public for tests.
    static QRect centerCrop(QSize size);
    static QSize downscaledSize(QSize size);
    static GreyImage greyFrom(const QImage& image, QRect crop);
    static GreyImage rotateClockwise(const GreyImage& grey, int quarterTurns);
    static int otsu(const GreyImage& grey);
    static std::vector<VisualCodeBlob> markerCandidates(const GreyImage& grey, int t);
    static std::vector<VisualCodeBlob> markerCandidatesRobust(const GreyImage& grey, int t);
    static std::vector<VisualCodeTriple> chooseTriples(const std::vector<VisualCodeBlob>& blobs);
    static std::array<double, 3> sortedSides(const std::array<VisualCodeFormat::Point, 3>& points);
    static double tripleError(const VisualCodeTriple& triple);
    static std::optional<GreyImage> normalizeFromMarkers(const GreyImage& grey,
                                                         const VisualCodeTriple& triple);
    static GreyImage contrastBoost(const GreyImage& grey);

private:
    VisualCodeEncoder m_encoder;
    // The data slots as unit points (r cos a, r sin a), in bit order.
    std::vector<VisualCodeFormat::Point> m_slotPoints;
};

// Decodes on a worker thread; the future holds the transfer code or nothing.
QFuture<std::optional<QByteArray>> decodeVisualCodeInBackground(QByteArray fileBytes);
QFuture<VisualCodeDecodeResult> decodeVisualCodeDetailedInBackground(QByteArray fileBytes);
