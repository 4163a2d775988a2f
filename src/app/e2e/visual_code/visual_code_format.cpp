/*
 * Lays out the dot slots and markers of the circular code, and turns a blob into the bits those
 * slots carry and back. The slots come out ring by ring in one fixed order and bit k is drawn on
 * slot k, so a change to the ring radii, the slot spacing or the gaps round the markers moves the
 * bits of every code. Points have y up, so whoever draws them must flip y.
 */
#include "e2e/visual_code/visual_code_format.h"

#include <cmath>

std::vector<VisualCodeSlot> VisualCodeFormat::buildSlots() {
    std::vector<VisualCodeSlot> result;
    result.reserve(kSlotCount);
    // r grows by repeated addition on purpose: writer and reader must agree on
    // the exact doubles, including the drift (0.6000000000000001 ...).
    for (double r = 0.40; r <= 0.95 + 1e-9; r += 0.05) {
        // Slots sit about 0.05 apart along the ring: at r = 0.40 the quotient is 50.27, so that
        // ring gets 50.
        const int n = std::max(8, int(std::round(r * kTwoPi / 0.05)));
        for (int i = 0; i < n; ++i) {
            const double theta = (i * kTwoPi) / n;
            // The outer rings leave room for the marker discs.
            if (r >= 0.74 && nearMarker(theta)) continue;
            result.push_back({r, theta});
        }
    }
    return result;
}

std::array<double, 3> VisualCodeFormat::markerAnglesRad() {
    return {90 * kPi / 180, 10 * kPi / 180, 254 * kPi / 180};
}

std::array<VisualCodeFormat::Point, 3> VisualCodeFormat::codeMarkerPoints() {
    std::array<Point, 3> points{};
    const auto angles = markerAnglesRad();
    for (size_t i = 0; i < 3; ++i)
        points[i] = {kMarkerRadius * std::cos(angles[i]), kMarkerRadius * std::sin(angles[i])};
    return points;
}

VisualCodeFormat::Point VisualCodeFormat::fourthMarkerPoint() {
    return {kMarkerRadius * std::cos(kFourthMarkerAngle),
            kMarkerRadius * std::sin(kFourthMarkerAngle)};
}

std::array<VisualCodeFormat::MarkerDrawSpec, 4> VisualCodeFormat::allMarkerDrawSpecs() {
    const auto a = markerAnglesRad();
    return {{{a[0], kMarkerRadius, 1.34},
             {a[1], kMarkerRadius, 1.0},
             {a[2], kMarkerRadius, 1.0},
             {kFourthMarkerAngle, kMarkerRadius, 0.85}}};
}

bool VisualCodeFormat::nearMarker(double angle) {
    const auto a = markerAnglesRad();
    for (double m : {a[0], a[1], a[2], kFourthMarkerAngle}) {
        double d = std::fmod(std::fabs(angle - m), kTwoPi);
        if (d < 0) d += kTwoPi;
        // Takes the shorter way round: 355 degrees against the marker at 10 differs by 345, which
        // folds to 15, so it is not near.
        if (d > kPi) d = kTwoPi - d;
        if (d < 0.17453292519943295) return true;
    }
    return false;
}

std::vector<bool> VisualCodeEncoder::encodeToBits(const QByteArray& blob) const {
    if (blob.size() != kBlobLength)
        throw VisualCodeArgumentError("Blob must be 77 bytes, got " + std::to_string(blob.size()));
    // The 77 bytes become 101, and 101 * 8 gives exactly kDataBits bits.
    const QByteArray codeword = m_rs.encode(blob);
    std::vector<bool> bits;
    bits.reserve(size_t(codeword.size()) * 8);
    for (char c : codeword) {
        const auto byte = static_cast<unsigned char>(c);
        for (int bit = 7; bit >= 0; --bit) bits.push_back(((byte >> bit) & 1) != 0);
    }
    return bits;
}

std::optional<QByteArray> VisualCodeEncoder::decodeFromBits(const std::vector<bool>& bits) const {
    // The loop below reads up to bits[807], so a shorter vector has to be turned away first.
    if (bits.size() < size_t(VisualCodeFormat::kDataBits)) return std::nullopt;
    QByteArray codeword(kCodewordLength, '\0');
    for (int i = 0; i < kCodewordLength; ++i) {
        // Undoes encodeToBits: the bits 1,0,1,0,0,0,0,0 set 128 and 32, which gives the byte 0xA0.
        int byte = 0;
        for (int j = 0; j < 8; ++j)
            if (bits[size_t(8 * i + j)]) byte |= 1 << (7 - j);
        codeword[i] = char(byte);
    }
    return m_rs.decode(codeword);
}
