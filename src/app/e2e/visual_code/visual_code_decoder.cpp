/*
 * Finds a round code in a picture by its three dark markers and reads the bytes it carries. The
 * file is decoded once, reduced to a grey image and thresholded; dark blobs become marker
 * candidates, and groups of three are ranked by how well their triangle matches the code's own.
 * The best group is first tried on a square cut out around it, then all the chosen groups on the
 * grey image itself. If the whole picture gives nothing, the same path runs on a centre crop.
 * Diagnostics travel with the result and record how far the attempt came.
 */
#include "e2e/visual_code/visual_code_decoder.h"

#include "e2e/visual_code/visual_code_fitting.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

// Pictures above this many pixels are read already scaled down by the image
// reader, so that a huge photo neither exhausts memory nor the reader's limit.
constexpr qint64 kMaxDecodedPixels = 40'000'000;
// Fitting into a 6000 by 6000 box leaves at most 36 million pixels, which is below the limit
// above.
constexpr int kReaderLongSide = 6000;

// Returns a null image on any failure, which decodeDetailed reports as "no_image". The size is
// asked for before reading so that scaling can be set in time; if the reader cannot tell it, the
// picture is read at full size.
QImage readImage(const QByteArray& fileBytes) {
    QBuffer buffer;
    buffer.setData(fileBytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxDecodedPixels)
        reader.setScaledSize(size.scaled(kReaderLongSide, kReaderLongSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull() || image.width() < 1 || image.height() < 1) return {};
    // greyFrom reads the scan lines directly as QRgb values, so every picture must have one of
    // these 32-bit layouts.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    return image;
}

}  // namespace

// Converts each data slot from angle and radius to x and y in the code's own coordinates once, so
// that decoding needs no trigonometry for it. The order of the slots is the order of the data bits
// and must be kept.
VisualCodeDecoder::VisualCodeDecoder() {
    const auto slotList = VisualCodeFormat::buildSlots();
    for (int k = 0; k < VisualCodeFormat::kDataBits; ++k) {
        const auto& s = slotList[size_t(k)];
        m_slotPoints.push_back({std::cos(s.angle) * s.radius, s.radius * std::sin(s.angle)});
    }
}

std::optional<QByteArray> VisualCodeDecoder::decode(const QByteArray& fileBytes) const {
    return decodeDetailed(fileBytes).bytes;
}

// A square of 72% of the shorter side: 4000 x 3000 gives 2160 x 2160 at (920, 420). The minimum of
// 64 can exceed a tiny picture; the final min cuts it back, so 50 x 50 comes out as the whole
// picture.
QRect VisualCodeDecoder::centerCrop(QSize size) {
    const int w = size.width(), h = size.height();
    const int s = std::max(64, int(std::round(0.72 * std::min(w, h))));
    const int left = std::clamp((w - s) / 2, 0, std::max(0, w - 1));
    const int top = std::clamp((h - s) / 2, 0, std::max(0, h - 1));
    return QRect(left, top, std::min(s, w - left), std::min(s, h - top));
}

// Shrinks so that the longer side becomes kMaxSide and never enlarges. A very narrow picture can
// round to a width or height of 0, which greyFrom raises to 1.
QSize VisualCodeDecoder::downscaledSize(QSize size) {
    const int w = size.width(), h = size.height();
    if (w <= kMaxSide && h <= kMaxSide) return size;
    if (w < h) return QSize(int(std::round(kMaxSide * (double(w) / h))), kMaxSide);
    return QSize(kMaxSide, int(std::round((double(h) / w) * kMaxSide)));
}

GreyImage VisualCodeDecoder::greyFrom(const QImage& image, QRect crop) {
    // Nearest-neighbour downscale and luminance in one pass: only the pixels
    // that survive the downscale are ever converted.
    const QSize out = downscaledSize(crop.size());
    GreyImage grey;
    grey.w = std::max(1, out.width());
    grey.h = std::max(1, out.height());
    grey.px.resize(size_t(grey.w) * size_t(grey.h));
    const qint64 cw = crop.width(), ch = crop.height();
    std::vector<int> columns(size_t(grey.w));
    // The source columns are worked out once and reused for every row. Rounding down keeps them
    // inside the crop: for 2000 columns shrunk to 1000, the last one, x = 999, reads column 1998.
    for (int x = 0; x < grey.w; ++x) columns[size_t(x)] = crop.x() + int(qint64(x) * cw / grey.w);
    for (int y = 0; y < grey.h; ++y) {
        const int sy = crop.y() + int(qint64(y) * ch / grey.h);
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(sy));
        uint8_t* dst = grey.px.data() + size_t(y) * size_t(grey.w);
        for (int x = 0; x < grey.w; ++x) {
            const QRgb p = row[columns[size_t(x)]];
            // The weights add up to 1, so white stays 255 and black stays 0.
            const double l = 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
            dst[x] = uint8_t(std::clamp(int(std::round(l)), 0, 255));
        }
    }
    return grey;
}

GreyImage VisualCodeDecoder::rotateClockwise(const GreyImage& grey, int quarterTurns) {
    // Brings negative counts into 0 to 3 as well: -1 becomes 3, one turn anticlockwise.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    if (turns == 0) return grey;
    GreyImage out;
    const bool swap = turns % 2 == 1;
    out.w = swap ? grey.h : grey.w;
    out.h = swap ? grey.w : grey.h;
    out.px.resize(grey.px.size());
    for (int y = 0; y < out.h; ++y) {
        uint8_t* dst = out.px.data() + size_t(y) * size_t(out.w);
        for (int x = 0; x < out.w; ++x) {
            // Works backwards from each target pixel to its source, so that no target is missed or
            // written twice. After one clockwise turn the top left pixel comes from the bottom
            // left, sx = 0 and sy = h - 1.
            int sx = 0, sy = 0;
            if (turns == 1) {
                sx = y;
                sy = grey.h - 1 - x;
            } else if (turns == 2) {
                sx = grey.w - 1 - x;
                sy = grey.h - 1 - y;
            } else {
                sx = grey.w - 1 - y;
                sy = x;
            }
            dst[x] = grey.at(sx, sy);
        }
    }
    return out;
}

int VisualCodeDecoder::otsu(const GreyImage& grey) {
    std::array<qint64, 256> hist{};
    for (uint8_t v : grey.px) hist[v]++;
    return VisualCodeFitting::otsuThreshold(hist.data(), 256, 127);
}

// Collects connected dark areas, diagonals included, and keeps those whose size and shape could be
// a marker. The area limits scale with the picture: 1000 x 1000 pixels allow 450 to 50000. Returns
// at most eight blobs, largest first.
std::vector<VisualCodeBlob> VisualCodeDecoder::markerCandidates(const GreyImage& grey, int t) {
    const int w = grey.w, h = grey.h;
    const qint64 pixels = qint64(w) * h;
    const qint64 minArea = std::llround(double(pixels) * 0.00045);
    const qint64 maxArea = std::llround(double(pixels) * 0.05);
    std::vector<VisualCodeBlob> blobs;
    if (w < 1 || h < 1) return blobs;

    // Dark pixels not yet taken, with a one-pixel border that is never dark so
    // that the flood fill needs no bounds checks.
    const int stride = w + 2;
    std::vector<uint8_t> open(size_t(h + 2) * size_t(stride), 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = grey.px.data() + size_t(y) * size_t(w);
        uint8_t* dst = open.data() + size_t(y + 1) * size_t(stride) + 1;
        for (int x = 0; x < w; ++x) dst[x] = row[x] <= t ? 1 : 0;
    }
    // The three tables must stay in step: entry k moves by the same neighbour in the bordered
    // buffer, in x and in y.
    const int offsets[8] = {-stride - 1, -stride,    -stride + 1, -1,
                            1,           stride - 1, stride,      stride + 1};
    const int dxs[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    const int dys[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    struct Item {
        int q, x, y;
    };
    // An explicit stack instead of recursion, since one dark area can cover a large part of the
    // picture. It is empty again after each area and so can be reused.
    std::vector<Item> stack;

    for (int sy = 0; sy < h; ++sy) {
        for (int sx = 0; sx < w; ++sx) {
            const int start = (sy + 1) * stride + sx + 1;
            if (!open[size_t(start)]) continue;
            open[size_t(start)] = 0;
            stack.push_back({start, sx, sy});
            qint64 count = 0;
            double sumX = 0, sumY = 0;
            int minX = w, maxX = 0, minY = h, maxY = 0;
            while (!stack.empty()) {
                const Item it = stack.back();
                stack.pop_back();
                for (int k = 0; k < 8; ++k) {
                    const int q = it.q + offsets[k];
                    if (!open[size_t(q)]) continue;
                    // Cleared when pushed rather than when popped, so that a pixel reached from
                    // several neighbours is stacked and counted only once.
                    open[size_t(q)] = 0;
                    stack.push_back({q, it.x + dxs[k], it.y + dys[k]});
                }
                ++count;
                sumX += it.x;
                sumY += it.y;
                minX = std::min(minX, it.x);
                maxX = std::max(maxX, it.x);
                minY = std::min(minY, it.y);
                maxY = std::max(maxY, it.y);
            }
            // Tested only after the fill has finished, so a rejected area is used up and its
            // remaining pixels do not start new blobs.
            if (count < minArea || count > maxArea) continue;
            const int bw = maxX - minX + 1, bh = maxY - minY + 1;
            const double fill = double(count) / (double(bw) * bh);
            const double aspect = double(bw) / bh;
            // Ragged or thin shapes fall out here. A filled disc covers about 0.79 of its bounding
            // box and passes easily; a box of 40 x 20 is just allowed with aspect 2.0, while 41 x
            // 20 is not.
            if (fill < 0.38 || aspect < 0.5 || aspect > 2.0) continue;
            blobs.push_back({sumX / double(count), sumY / double(count), int(count)});
        }
    }
    // Stable, so that blobs of equal area keep the order the row scan found
    // them in (the raster's two equal markers then come in marker order).
    std::stable_sort(blobs.begin(), blobs.end(),
                     [](const auto& a, const auto& b) { return a.area > b.area; });
    if (blobs.size() > 8) blobs.resize(8);
    return blobs;
}

// Repeats the search at brighter thresholds, because a marker that is washed out or broken up at t
// may be whole at t + 25 or t + 50. Sightings of the same marker are merged, keeping the largest.
std::vector<VisualCodeBlob> VisualCodeDecoder::markerCandidatesRobust(const GreyImage& grey,
                                                                      int t) {
    std::vector<int> thresholds;
    // Clamping can make thresholds equal, and repeats are dropped: t = 240 leaves only 240 and
    // 255.
    for (int th : {t, std::clamp(t + 25, 0, 255), std::clamp(t + 50, 0, 255)})
        if (std::find(thresholds.begin(), thresholds.end(), th) == thresholds.end())
            thresholds.push_back(th);
    std::vector<VisualCodeBlob> merged;
    // Centres closer than 2% of the picture's mean side count as one marker, which is 20 pixels in
    // a 1000 x 1000 picture.
    const double r = 0.02 * std::sqrt(double(grey.w) * grey.h);
    for (int th : thresholds) {
        for (const auto& b : markerCandidates(grey, th)) {
            auto m = std::find_if(merged.begin(), merged.end(), [&](const auto& m) {
                const double dx = m.x - b.x, dy = m.y - b.y;
                return dx * dx + dy * dy < r * r;
            });
            if (m == merged.end())
                merged.push_back(b);
            else if (m->area < b.area)
                *m = b;
        }
    }
    std::stable_sort(merged.begin(), merged.end(),
                     [](const auto& a, const auto& b) { return a.area > b.area; });
    // Eight blobs give at most 56 triples, which bounds the work of chooseTriples.
    if (merged.size() > 8) merged.resize(8);
    return merged;
}

// Divides by the longest side and sorts, so that the result does not depend on size, rotation or
// the order of the points. Sides of 3, 4 and 5 become 0.6, 0.8 and 1. Three coinciding points give
// zeros instead of a division by zero.
std::array<double, 3> VisualCodeDecoder::sortedSides(
    const std::array<VisualCodeFormat::Point, 3>& p) {
    std::array<double, 3> d = {std::hypot(p[0].x - p[1].x, p[0].y - p[1].y),
                               std::hypot(p[1].x - p[2].x, p[1].y - p[2].y),
                               std::hypot(p[2].x - p[0].x, p[2].y - p[0].y)};
    const double longest = std::max({d[0], d[1], d[2]});
    if (longest == 0) return {0, 0, 0};
    for (double& v : d) v /= longest;
    std::sort(d.begin(), d.end());
    return d;
}

// Sums how far the three side ratios are from those of the code's markers; 0 is a perfect match in
// shape. A mirrored triangle scores the same, since only lengths are compared. The reference is
// computed once and shared.
double VisualCodeDecoder::tripleError(const VisualCodeTriple& t) {
    static const auto ref = sortedSides(VisualCodeFormat::codeMarkerPoints());
    const auto sides =
        sortedSides({VisualCodeFormat::Point{t[0].x, t[0].y}, {t[1].x, t[1].y}, {t[2].x, t[2].y}});
    return std::fabs(sides[0] - ref[0]) + std::fabs(sides[1] - ref[1]) +
           std::fabs(sides[2] - ref[2]);
}

std::vector<VisualCodeTriple> VisualCodeDecoder::chooseTriples(
    const std::vector<VisualCodeBlob>& blobs) {
    std::vector<std::pair<double, VisualCodeTriple>> scored;
    const size_t n = blobs.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            for (size_t k = j + 1; k < n; ++k) {
                const VisualCodeTriple t = {blobs[i], blobs[j], blobs[k]};
                scored.emplace_back(tripleError(t), t);
            }
    // Stable, so that equally good triples stay in generation order, which favours the larger
    // blobs because they come first in the input.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<VisualCodeTriple> triples;
    for (size_t i = 0; i < scored.size() && i < 6; ++i) triples.push_back(scored[i].second);
    return triples;
}

// Cuts out a square centred on the triple's centroid and resamples it to a fixed size. The half
// side is 1.14 times the distance to the farthest marker, leaving a margin outside: a distance of
// 100 gives a square of 228. Half sides below 20 pixels are refused as too small to read.
std::optional<GreyImage> VisualCodeDecoder::normalizeFromMarkers(const GreyImage& grey,
                                                                 const VisualCodeTriple& triple) {
    const double cx = (triple[0].x + triple[1].x + triple[2].x) / 3;
    const double cy = (triple[0].y + triple[1].y + triple[2].y) / 3;
    double far = 0;
    for (const auto& b : triple) far = std::max(far, std::hypot(b.x - cx, b.y - cy));
    const double rad = 1.14 * far;
    if (rad < 20) return std::nullopt;
    const double side = std::round(2 * rad);
    const double left = std::round(cx - rad);
    const double top = std::round(cy - rad);

    GreyImage out;
    out.w = out.h = kNormalizedSide;
    out.px.resize(size_t(kNormalizedSide) * kNormalizedSide);
    std::vector<int> columns(kNormalizedSide);
    // Samples at pixel centres, hence the 0.5. Where the square reaches beyond the picture, the
    // clamp repeats the edge pixels.
    for (int j = 0; j < kNormalizedSide; ++j)
        columns[size_t(j)] =
            std::clamp(int(std::floor((j + 0.5) * side / kNormalizedSide + left)), 0, grey.w - 1);
    for (int i = 0; i < kNormalizedSide; ++i) {
        const int sy =
            std::clamp(int(std::floor((i + 0.5) * side / kNormalizedSide + top)), 0, grey.h - 1);
        uint8_t* dst = out.px.data() + size_t(i) * kNormalizedSide;
        for (int j = 0; j < kNormalizedSide; ++j) dst[j] = grey.at(columns[size_t(j)], sy);
    }
    return contrastBoost(out);
}

// Stretches values away from 128 by a factor of 1.6: 100 becomes 83 and 228 is cut off at 255.
// From 48 down everything turns black, from 208 up everything white. The table spares the rounding
// for each pixel.
GreyImage VisualCodeDecoder::contrastBoost(const GreyImage& grey) {
    std::array<uint8_t, 256> lut{};
    for (int v = 0; v < 256; ++v)
        lut[size_t(v)] = uint8_t(std::clamp(int(std::round((v - 128) * 1.6 + 128)), 0, 255));
    GreyImage out = grey;
    for (uint8_t& v : out.px) v = lut[v];
    return out;
}

VisualCodeDecodeResult VisualCodeDecoder::decodeLuminanceDetailed(const GreyImage& grey) const {
    MarkerScan scan;
    scan.threshold = otsu(grey);
    scan.blobs = markerCandidatesRobust(grey, scan.threshold);
    const int t = scan.threshold;
    const auto& blobs = scan.blobs;

    VisualCodeDecodeDiagnostics d;
    for (size_t i = 0; i < blobs.size() && i < 6; ++i)
        d.blobSummaries << QStringLiteral("a=%1 @%2,%3")
                               .arg(blobs[i].area)
                               .arg(std::llround(blobs[i].x))
                               .arg(std::llround(blobs[i].y));
    // The stage names where the attempt ended. With fewer than three blobs no triangle is possible
    // and it stays at "blobs".
    d.stage = blobs.size() >= 3 ? QStringLiteral("triples") : QStringLiteral("blobs");
    d.threshold = t;
    d.blobCount = int(blobs.size());
    if (blobs.size() < 3) return {std::nullopt, d};

    const auto triples = chooseTriples(blobs);
    d.tripleCount = int(triples.size());
    d.stage = QStringLiteral("rs_fail");

    std::optional<double> bestError;
    int attempts = 0;
    if (!triples.empty()) {
        // The cheaper attempt comes first. It gets neither triples nor scan, because those hold
        // coordinates of grey and do not fit the resampled square. If the square is too small,
        // this attempt is skipped and the counters stay at their start values.
        if (const auto normalized = normalizeFromMarkers(grey, triples.front())) {
            auto r = decodeBitsFromGray(*normalized, d, std::nullopt, 0);
            if (r.bytes) {
                r.diagnostics.stage = QStringLiteral("ok");
                return {r.bytes, r.diagnostics};
            }
            bestError = r.bestTripleError;
            attempts = r.rsAttempts;
        }
    }
    // Now on grey itself, with the triples and the scan already found there. The best error and
    // the attempt count are carried over, so that the diagnostics cover both attempts.
    auto r = decodeBitsFromGray(grey, d, bestError, attempts, &triples, &scan);
    r.diagnostics.stage = r.bytes ? QStringLiteral("ok") : QStringLiteral("rs_fail");
    return {r.bytes, r.diagnostics};
}

VisualCodeDecodeResult VisualCodeDecoder::decodeDetailed(const QByteArray& fileBytes) const {
    QElapsedTimer clock;
    clock.start();
    VisualCodeDecodeDiagnostics diagnostics;

    // Both passes read the same picture: decode the file once.
    const QImage image = readImage(fileBytes);
    if (image.isNull()) {
        diagnostics.stage = QStringLiteral("no_image");
        diagnostics.crop = QStringLiteral("full");
        diagnostics.elapsedMs = clock.elapsed();
        return {std::nullopt, diagnostics};
    }

    // The whole picture first: the vault's PNG and screenshots are all code,
    // and a centre crop of those cuts through the markers. The crop helps a
    // photo with clutter round a centred code. No turned copies: every fit
    // tries all six orderings of a triple and maps the code's own geometry
    // onto the picture, so a quarter turn only repeats the same fits.
    const QRect full = image.rect();
    const QRect centre = centerCrop(image.size());
    for (const bool center : {false, true}) {
        const QRect crop = center ? centre : full;
        // In a tiny picture the crop equals the whole, and a second pass would only repeat the
        // first.
        if (center && crop == full) break;
        const GreyImage grey = greyFrom(image, crop);
        auto result = decodeLuminanceDetailed(grey);
        result.diagnostics.crop = center ? QStringLiteral("center") : QStringLiteral("full");
        result.diagnostics.rotationIndex = 0;
        result.diagnostics.imageWidth = grey.w;
        result.diagnostics.imageHeight = grey.h;
        // Measured from the start of the call, so the second pass also includes the file reading
        // and the first pass.
        result.diagnostics.elapsedMs = clock.elapsed();
        // Overwritten on each pass: after a complete failure the caller sees the diagnostics of
        // the last pass that ran.
        diagnostics = result.diagnostics;
        if (result.bytes) {
            diagnostics.stage = QStringLiteral("ok");
            return {result.bytes, diagnostics};
        }
    }
    return {std::nullopt, diagnostics};
}

QFuture<std::optional<QByteArray>> decodeVisualCodeInBackground(QByteArray fileBytes) {
    // The bytes are moved into the task and the decoder is built on the worker thread, so nothing
    // is shared with the caller while it runs.
    return QtConcurrent::run([bytes = std::move(fileBytes)] {
        const VisualCodeDecoder decoder;
        return decoder.decode(bytes);
    });
}

// Same as above, but keeps the diagnostics for callers that want to show why a picture could not
// be read.
QFuture<VisualCodeDecodeResult> decodeVisualCodeDetailedInBackground(QByteArray fileBytes) {
    return QtConcurrent::run([bytes = std::move(fileBytes)] {
        const VisualCodeDecoder decoder;
        return decoder.decodeDetailed(bytes);
    });
}
