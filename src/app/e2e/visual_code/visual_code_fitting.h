#pragma once

#include "e2e/visual_code/visual_code_decoder.h"
#include "e2e/visual_code/visual_code_format.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

// Dark-pixel counts of one grey image at one threshold, as prefix sums, so
// that a slot's centring disc costs one step per row and its darkness window
// one step in all, whatever the code's size in pixels.
class DarkIndex {
public:
    DarkIndex(const GreyImage& grey, int t);

    int width() const { return m_w; }
    int height() const { return m_h; }
    // Dark pixels of row y in columns x0..x1 (inclusive, inside the image) and
    // the sum of their columns.
    int rowCount(int y, int x0, int x1) const {
        return m_rowCount[idx(y, x1 + 1)] - m_rowCount[idx(y, x0)];
    }
    int rowSumX(int y, int x0, int x1) const {
        return m_rowSumX[idx(y, x1 + 1)] - m_rowSumX[idx(y, x0)];
    }
    // Dark pixels in the rectangle x0..x1, y0..y1 (inclusive, inside the image).
    int rectCount(int x0, int y0, int x1, int y1) const;

private:
    size_t idx(int y, int x) const { return size_t(y) * size_t(m_w + 1) + size_t(x); }

    int m_w;
    int m_h;
    // Filled completely by the constructor, so left uninitialised until then:
    // zero-filling tens of megabytes per attempt loop cost more than the loop.
    // A row's column sum stays below 1400 * 1400 / 2, well inside an int.
    std::unique_ptr<int[]> m_rowCount;  // h rows of w + 1 running counts
    std::unique_ptr<int[]> m_rowSumX;   // h rows of w + 1 running column sums
    std::unique_ptr<int[]> m_integral;  // (h + 1) x (w + 1) summed-area table
};

// The geometric fits from unit coordinates (y up) to image pixels (y down) and
// the dot sampling built on them.
class VisualCodeFitting {
public:
    using Affine = std::array<double, 6>;      // X = a0 u + a1 v + a2, Y = a3 u + a4 v + a5
    using Homography = std::array<double, 8>;  // the ninth coefficient is 1
    using Point = VisualCodeFormat::Point;

    static constexpr std::array<std::array<int, 3>, 6> kOrderings = {
        {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}};
    static constexpr std::array<double, 7> kScales = {1.0, 0.96, 1.04, 0.92, 1.08, 0.88, 1.12};

    static double det3(const std::array<std::array<double, 3>, 3>& m);
    static std::array<double, 3> solve3(const std::array<std::array<double, 3>, 3>& m,
                                        const std::array<double, 3>& values, double det);
    static std::optional<Affine> solveAffine(const std::array<Point, 3>& codePoints,
                                             const VisualCodeTriple& blobs);
    static Point applyAffine(const Affine& a, double u, double v);

    static std::optional<VisualCodeBlob> nearestBlob(const std::vector<VisualCodeBlob>& blobs,
                                                     const VisualCodeTriple& triple, double x,
                                                     double y, double radius);

    static std::optional<std::array<double, 8>> solveLinear(std::array<std::array<double, 8>, 8> m,
                                                            std::array<double, 8> b);
    static std::optional<Homography> solveHomography(const std::array<Point, 4>& unitPoints,
                                                     const std::array<Point, 4>& imagePoints);
    static Point mapHomography(const Homography& h, double u, double v);

    // `slotPoints` are the data slots as unit points, in bit order.
    static std::vector<bool> sampleBits(const DarkIndex& dark, const std::vector<Point>& slotPoints,
                                        const Affine& a, double scale, int win);
    static std::vector<bool> sampleBitsHomography(const DarkIndex& dark,
                                                  const std::vector<Point>& slotPoints,
                                                  const Homography& h, int win);

    // Darkness (per mille) of the slot predicted at (x, y), after pulling the
    // window onto the dark pixels within distance l.
    static int slotDarkness(const DarkIndex& dark, double x, double y, int l, int win);
    // The same with the disc's row half-widths made once per sampling.
    static int slotDarkness(const DarkIndex& dark, double x, double y,
                            const std::vector<int>& halves, int win);
    static std::vector<int> discHalfWidths(int l);
    // The Otsu split of per-mille darkness values, kept within [60, 700].
    // Otsu's threshold over a histogram of `bins` values; `fallback` when
    // every sample falls in one bin.
    static int otsuThreshold(const qint64* hist, int bins, int fallback);
    static int otsuSplit(const std::vector<int>& values);
};
