/*
 * Turns a grey image and triples of dark blobs into bits and hands them to the encoder until one
 * reading is accepted. A triple is tried in different orderings: an affine map from code
 * coordinates to pixels comes first, then a homography if a blob lies near the predicted fourth
 * marker. The chosen map places the slot points in the image, a darkness from 0 to 1000 is
 * measured at each, and an Otsu split over those values yields the bits. The image is thresholded
 * once into the prefix sums of DarkIndex, which all samplings in a decoding call share.
 */
#include "e2e/visual_code/visual_code_fitting.h"

#include <algorithm>
#include <cmath>

namespace {

// Mapped points of a wild fit can lie anywhere; beyond this they only need to
// be far outside the image, and stay safely convertible to int.
constexpr double kFar = 1e7;

int roundToInt(double v) {
    return int(std::round(std::clamp(v, -kFar, kFar)));
}

double dist(const VisualCodeBlob& a, const VisualCodeBlob& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The split is the highest value of the lighter group, so the comparison is strict: a slot exactly
// at the split reads as unset.
std::vector<bool> splitDarkness(const std::vector<int>& values) {
    const int f = VisualCodeFitting::otsuSplit(values);
    std::vector<bool> bits(values.size());
    for (size_t k = 0; k < values.size(); ++k) bits[k] = values[k] > f;
    return bits;
}

}  // namespace

// Builds per-row prefix sums of dark pixels and of their x positions, plus a summed-area table.
// Each has an extra leading zero column, and the table also a zero row, so a range query is a
// plain subtraction even at the image edge. A pixel equal to t counts as dark.
DarkIndex::DarkIndex(const GreyImage& grey, int t)
    : m_w(grey.w)
    , m_h(grey.h)
    , m_rowCount(new int[size_t(grey.h) * size_t(grey.w + 1)])
    , m_rowSumX(new int[size_t(grey.h) * size_t(grey.w + 1)])
    , m_integral(new int[size_t(grey.h + 1) * size_t(grey.w + 1)]) {
    std::fill_n(m_integral.get(), size_t(m_w + 1), 0);
    for (int y = 0; y < m_h; ++y) {
        const uint8_t* row = grey.px.data() + size_t(y) * size_t(m_w);
        int* counts = m_rowCount.get() + idx(y, 0);
        int* sums = m_rowSumX.get() + idx(y, 0);
        const int* above = m_integral.get() + size_t(y) * size_t(m_w + 1);
        int* here = m_integral.get() + size_t(y + 1) * size_t(m_w + 1);
        counts[0] = 0;
        sums[0] = 0;
        here[0] = 0;
        for (int x = 0; x < m_w; ++x) {
            const int d = row[x] <= t ? 1 : 0;
            counts[x + 1] = counts[x] + d;
            sums[x + 1] = sums[x] + (d ? x : 0);
            here[x + 1] = above[x + 1] + counts[x + 1];
        }
    }
}

// Both corners are inclusive and must lie inside the image. For x0 = 2 and x1 = 4, subtracting the
// entry at 2 from the entry at 5 leaves columns 2, 3 and 4.
int DarkIndex::rectCount(int x0, int y0, int x1, int y1) const {
    const size_t stride = size_t(m_w + 1);
    const auto at = [&](int y, int x) { return m_integral[size_t(y) * stride + size_t(x)]; };
    return at(y1 + 1, x1 + 1) - at(y0, x1 + 1) - at(y1 + 1, x0) + at(y0, x0);
}

double VisualCodeFitting::det3(const std::array<std::array<double, 3>, 3>& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Cramer's rule: unknown i is the determinant with column i replaced by the values, over det. The
// caller passes det, already checked to be non-zero, so one determinant serves both the x and the
// y system.
std::array<double, 3> VisualCodeFitting::solve3(const std::array<std::array<double, 3>, 3>& m,
                                                const std::array<double, 3>& values, double det) {
    std::array<double, 3> result{};
    for (int i = 0; i < 3; ++i) {
        auto copy = m;
        for (int r = 0; r < 3; ++r) copy[r][i] = values[r];
        result[i] = det3(copy) / det;
    }
    return result;
}

// Solves x = a0*u + a1*v + a2 and y = a3*u + a4*v + a5 from three point pairs, matched by index.
// Code points on one line have a zero determinant and give no map.
std::optional<VisualCodeFitting::Affine> VisualCodeFitting::solveAffine(
    const std::array<Point, 3>& codePoints, const VisualCodeTriple& blobs) {
    std::array<std::array<double, 3>, 3> m{};
    for (int i = 0; i < 3; ++i) m[i] = {codePoints[i].x, codePoints[i].y, 1.0};
    const double d = det3(m);
    if (std::fabs(d) < 1e-9) return std::nullopt;
    const auto a = solve3(m, {blobs[0].x, blobs[1].x, blobs[2].x}, d);
    const auto b = solve3(m, {blobs[0].y, blobs[1].y, blobs[2].y}, d);
    return Affine{a[0], a[1], a[2], b[0], b[1], b[2]};
}

VisualCodeFitting::Point VisualCodeFitting::applyAffine(const Affine& a, double u, double v) {
    return {a[0] * u + a[1] * v + a[2], a[3] * u + a[4] * v + a[5]};
}

// Returns the closest blob strictly inside radius; on a tie the earlier one stays. Members of the
// triple are recognised by distance, not identity: with a radius of 90, blobs within 29.7 pixels
// of a triple member are skipped, so a marker can't also serve as the fourth.
std::optional<VisualCodeBlob> VisualCodeFitting::nearestBlob(
    const std::vector<VisualCodeBlob>& blobs, const VisualCodeTriple& triple, double x, double y,
    double radius) {
    std::optional<VisualCodeBlob> best;
    double bestDistance = radius;
    for (const auto& b : blobs) {
        const bool partOfTriple = std::any_of(triple.begin(), triple.end(), [&](const auto& t) {
            return dist(b, t) < 0.33 * radius;
        });
        if (partOfTriple) continue;
        const double d = std::hypot(b.x - x, b.y - y);
        if (d < bestDistance) {
            bestDistance = d;
            best = b;
        }
    }
    return best;
}

// Gauss-Jordan elimination with row pivoting; m and b are taken by value because they are used up
// as scratch space. A column whose largest remaining entry is below 1e-12 means a singular system
// and gives no result.
std::optional<std::array<double, 8>> VisualCodeFitting::solveLinear(
    std::array<std::array<double, 8>, 8> m, std::array<double, 8> b) {
    for (int i = 0; i < 8; ++i) {
        int pivot = i;
        double best = std::fabs(m[i][i]);
        for (int j = i + 1; j < 8; ++j) {
            if (std::fabs(m[j][i]) > best) {
                best = std::fabs(m[j][i]);
                pivot = j;
            }
        }
        if (!(best >= 1e-12)) return std::nullopt;  // also refuses NaN
        std::swap(m[i], m[pivot]);
        std::swap(b[i], b[pivot]);
        for (int j = 0; j < 8; ++j) {
            if (j == i) continue;
            const double f = m[j][i] / m[i][i];
            if (f == 0) continue;
            // Columns left of i are already zero in the pivot row, so the update can start at i.
            for (int k = i; k < 8; ++k) m[j][k] -= m[i][k] * f;
            b[j] -= f * b[i];
        }
    }
    std::array<double, 8> x{};
    for (int j = 0; j < 8; ++j) x[j] = b[j] / m[j][j];
    return x;
}

// Fixes the ninth coefficient at 1, leaving eight unknowns for four point pairs. Multiplying x =
// (h0*u + h1*v + h2) / (h6*u + h7*v + 1) by its divisor makes it linear, which is where the -u*x
// and -v*x terms come from.
std::optional<VisualCodeFitting::Homography> VisualCodeFitting::solveHomography(
    const std::array<Point, 4>& unitPoints, const std::array<Point, 4>& imagePoints) {
    std::array<std::array<double, 8>, 8> m{};
    std::array<double, 8> b{};
    for (int i = 0; i < 4; ++i) {
        const double u = unitPoints[i].x, v = unitPoints[i].y;
        const double x = imagePoints[i].x, y = imagePoints[i].y;
        m[2 * i] = {u, v, 1, 0, 0, 0, -u * x, -v * x};
        b[2 * i] = x;
        m[2 * i + 1] = {0, 0, 0, u, v, 1, -u * y, -v * y};
        b[2 * i + 1] = y;
    }
    return solveLinear(m, b);
}

VisualCodeFitting::Point VisualCodeFitting::mapHomography(const Homography& h, double u, double v) {
    const double q = h[6] * u + h[7] * v + 1;
    // A point on the map's horizon has no finite image; returning the origin avoids dividing by
    // almost zero.
    if (std::fabs(q) < 1e-9) return {0, 0};
    return {(h[0] * u + h[1] * v + h[2]) / q, (h[3] * u + h[4] * v + h[5]) / q};
}

// For l = 2 the result is 0, 1, 2, 1, 0. The length is always odd, which lets slotDarkness recover
// l as half the size.
std::vector<int> VisualCodeFitting::discHalfWidths(int l) {
    // Half-width of the disc dx^2 + dy^2 <= l^2 on each row dy = -l..l.
    std::vector<int> halves(size_t(2 * l + 1));
    for (int dy = -l; dy <= l; ++dy) {
        // The square root only gives a starting value; the integer loops below settle it exactly,
        // whatever the floating-point rounding did.
        int half = int(std::sqrt(double(l * l - dy * dy)));
        while ((half + 1) * (half + 1) + dy * dy <= l * l) ++half;
        while (half > 0 && half * half + dy * dy > l * l) --half;
        halves[size_t(dy + l)] = half;
    }
    return halves;
}

int VisualCodeFitting::slotDarkness(const DarkIndex& dark, double x, double y, int l, int win) {
    return slotDarkness(dark, x, y, discHalfWidths(l), win);
}

// Works in two steps: shift the predicted position to the centroid of nearby dark pixels, then
// measure the dark share of a square there. Taking the half-widths ready-made lets a sampling
// build them once for all its slots.
int VisualCodeFitting::slotDarkness(const DarkIndex& dark, double x, double y,
                                    const std::vector<int>& halves, int win) {
    const int w = dark.width();
    const int h = dark.height();
    const int l = int(halves.size() / 2);
    int px = roundToInt(x);
    int py = roundToInt(y);

    // Centre on the dark pixels of the disc of radius l round the prediction.
    qint64 count = 0, sumX = 0, sumY = 0;
    const int ly0 = std::max(0, py - l), ly1 = std::min(h - 1, py + l);
    for (int yy = ly0; yy <= ly1; ++yy) {
        const int half = halves[size_t(yy - py + l)];
        const int x0 = std::max(0, px - half), x1 = std::min(w - 1, px + half);
        if (x0 > x1) continue;
        const int c = dark.rowCount(yy, x0, x1);
        count += c;
        sumX += dark.rowSumX(yy, x0, x1);
        sumY += qint64(c) * yy;
    }
    // A single dark pixel is not enough to move the window; the prediction then stands.
    if (count >= 2) {
        px = int(std::round(double(sumX) / double(count)));
        py = int(std::round(double(sumY) / double(count)));
    }

    const int x0 = std::max(0, px - win), x1 = std::min(w - 1, px + win);
    const int y0 = std::max(0, py - win), y1 = std::min(h - 1, py + win);
    // A window wholly outside the image counts as fully light.
    if (x0 > x1 || y0 > y1) return 0;
    // Only pixels within the image enter the divisor, so clipping at an edge doesn't dilute the
    // share. With win = 3 the full window has 49 pixels, and 20 dark ones give 408.
    const int inside = (x1 - x0 + 1) * (y1 - y0 + 1);
    return int(std::round(1000.0 * dark.rectCount(x0, y0, x1, y1) / inside));
}

std::vector<bool> VisualCodeFitting::sampleBits(const DarkIndex& dark,
                                                const std::vector<Point>& slotPoints,
                                                const Affine& a, double scale, int win) {
    const double spacing =
        (std::hypot(a[0], a[3]) + std::hypot(a[1], a[4])) * 0.05 / 2;  // ring spacing in pixels
    // Staying below half the ring spacing keeps the search disc from reaching midway to the next
    // ring. If both axes map to 400 pixels, spacing is 20 and l0 is 9; win = 2 would then cap the
    // radius at 8.
    const int l0 = roundToInt(spacing * 0.45);
    const int l = std::max(win, std::min(l0, 4 * win));
    const std::vector<int> halves = discHalfWidths(l);
    std::vector<int> values(slotPoints.size());
    for (size_t k = 0; k < slotPoints.size(); ++k) {
        const Point p = applyAffine(a, slotPoints[k].x * scale, slotPoints[k].y * scale);
        values[k] = slotDarkness(dark, p.x, p.y, halves, win);
    }
    return splitDarkness(values);
}

// Takes no scale, unlike sampleBits. The search radius comes from the ring spacing measured at the
// code's centre and is used for all slots, even where perspective stretches or shrinks the rings.
std::vector<bool> VisualCodeFitting::sampleBitsHomography(const DarkIndex& dark,
                                                          const std::vector<Point>& slotPoints,
                                                          const Homography& h, int win) {
    const Point p0 = mapHomography(h, 0, 0);
    const Point p1 = mapHomography(h, 0.05, 0);
    const int l0 = roundToInt(std::hypot(p1.x - p0.x, p1.y - p0.y) * 0.45);
    const int l = std::max(win, std::min(l0, 4 * win));
    const std::vector<int> halves = discHalfWidths(l);
    std::vector<int> values(slotPoints.size());
    for (size_t k = 0; k < slotPoints.size(); ++k) {
        const Point p = mapHomography(h, slotPoints[k].x, slotPoints[k].y);
        values[k] = slotDarkness(dark, p.x, p.y, halves, win);
    }
    return splitDarkness(values);
}

// Picks the bin k that maximises the between-class variance of bins up to k against those above
// it, so k itself belongs to the lower class. An empty histogram, or one with a single filled bin,
// has no split and returns fallback.
int VisualCodeFitting::otsuThreshold(const qint64* hist, int bins, int fallback) {
    qint64 n = 0;
    double total = 0;
    for (int k = 0; k < bins; ++k) {
        n += hist[k];
        total += double(k) * double(hist[k]);
    }
    int best = fallback;
    double bestVar = -1;
    qint64 wB = 0;
    double sumB = 0;
    for (int k = 0; k < bins; ++k) {
        wB += hist[k];
        if (wB == 0) continue;
        // Nothing is left above k, and going on would divide by zero in mF.
        if (wB == n) break;
        sumB += double(k) * double(hist[k]);
        const double mB = sumB / double(wB);
        const double mF = (total - sumB) / double(n - wB);
        const double var = double(wB) * double(n - wB) * (mB - mF) * (mB - mF);
        // Empty bins between two groups give equal variance, and the strict comparison keeps the
        // first. Three values of 100 and three of 800 split at 100.
        if (var > bestVar) {
            bestVar = var;
            best = k;
        }
    }
    return best;
}

int VisualCodeFitting::otsuSplit(const std::vector<int>& values) {
    std::vector<qint64> hist(1001, 0);
    for (int v : values) hist[size_t(std::clamp(v, 0, 1000))]++;
    // The limits stop noise from being split into two groups: values of 5 and 30 alone would split
    // at 5, but the raised split of 60 reads them all as unset.
    return std::clamp(otsuThreshold(hist.data(), 1001, 120), 60, 700);
}

VisualCodeDecoder::LoopResult VisualCodeDecoder::decodeBitsFromGray(
    const GreyImage& grey, VisualCodeDecodeDiagnostics diagnostics,
    std::optional<double> bestTripleError, int rsAttempts,
    const std::vector<VisualCodeTriple>* givenTriples, const MarkerScan* scan) const {
    const int t = scan ? scan->threshold : otsu(grey);
    std::vector<VisualCodeBlob> ownBlobs;
    if (!scan) ownBlobs = markerCandidatesRobust(grey, t);
    // Both references point either at the caller's data or at the local vectors, so whatever the
    // caller passes must outlive this call.
    const std::vector<VisualCodeBlob>& blobs = scan ? scan->blobs : ownBlobs;
    std::vector<VisualCodeTriple> ownTriples;
    if (!givenTriples) ownTriples = chooseTriples(blobs);
    const std::vector<VisualCodeTriple>& triples = givenTriples ? *givenTriples : ownTriples;

    LoopResult result;
    result.bestTripleError = bestTripleError;
    result.rsAttempts = rsAttempts;
    diagnostics.threshold = t;
    const auto finish = [&]() {
        diagnostics.rsAttempts = result.rsAttempts;
        if (result.bestTripleError) diagnostics.bestTripleError = result.bestTripleError;
        result.diagnostics = diagnostics;
        return result;
    };
    if (triples.empty()) {
        result.diagnostics = diagnostics;
        return result;
    }

    const DarkIndex dark(grey, t);
    const auto codeMarkers = VisualCodeFormat::codeMarkerPoints();
    const auto fourth = VisualCodeFormat::fourthMarkerPoint();
    // The budget is fresh for each call, while rsAttempts continues from the count passed in. It
    // is checked between orderings, so an ordering once begun still tries all its scales.
    int budget = kRepairBudget;
    // A wrong fit may pass error correction by chance, so the length and the leading version byte
    // are checked too. The length test must come before at(0).
    const auto accept = [&](const std::vector<bool>& bits) {
        ++result.rsAttempts;
        --budget;
        auto bytes = m_encoder.decodeFromBits(bits);
        if (bytes && bytes->size() == VisualCodeEncoder::kBlobLength && bytes->at(0) == 1) {
            result.bytes = std::move(bytes);
            return true;
        }
        return false;
    };

    for (const auto& triple : triples) {
        if (budget <= 0) break;
        const double s =
            (dist(triple[0], triple[1]) + dist(triple[1], triple[2]) + dist(triple[2], triple[0])) /
            3;
        // The window grows with the mean marker distance: s = 300 gives 3.6, rounded to 4, and
        // very small codes still get 1.
        const int win = std::max(1, int(std::round(0.012 * s)));
        // Nothing tells which blob is which marker, so the assignments are tried in turn and the
        // decoder's check decides.
        for (const auto& o : VisualCodeFitting::kOrderings) {
            if (budget <= 0) break;
            const VisualCodeTriple ordered = {triple[size_t(o[0])], triple[size_t(o[1])],
                                              triple[size_t(o[2])]};
            const auto a = VisualCodeFitting::solveAffine(codeMarkers, ordered);
            if (!a) continue;
            const auto p = VisualCodeFitting::applyAffine(*a, fourth.x, fourth.y);
            // The affine map ignores perspective, so the fourth marker may lie off its predicted
            // place; the search allows 30% of the mean side.
            const auto b4 = VisualCodeFitting::nearestBlob(blobs, ordered, p.x, p.y, 0.3 * s);
            if (b4) {
                const auto h = VisualCodeFitting::solveHomography(
                    {codeMarkers[0], codeMarkers[1], codeMarkers[2], fourth},
                    {VisualCodeFormat::Point{ordered[0].x, ordered[0].y},
                     {ordered[1].x, ordered[1].y},
                     {ordered[2].x, ordered[2].y},
                     {b4->x, b4->y}});
                if (h &&
                    accept(VisualCodeFitting::sampleBitsHomography(dark, m_slotPoints, *h, win)))
                    return finish();
            }
            // Reached when no fourth marker was found or its homography didn't decode. The scales
            // vary the distance of the slots from the centre, while the fitted map stays the same.
            for (double scale : VisualCodeFitting::kScales)
                if (accept(VisualCodeFitting::sampleBits(dark, m_slotPoints, *a, scale, win)))
                    return finish();
        }
        // Only triples that failed to decode get here, so a successful triple's error is not
        // recorded.
        const double err = tripleError(triple);
        if (!result.bestTripleError || err < *result.bestTripleError) result.bestTripleError = err;
    }
    return finish();
}
