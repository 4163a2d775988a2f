#pragma once

#include "e2e/visual_code/reed_solomon.h"

#include <QByteArray>
#include <QException>

#include <array>
#include <optional>
#include <string>
#include <vector>

// One dot place of the circular code, in unit coordinates: the radius is a
// fraction of the code radius, the angle counter-clockwise from +x (y up).
struct VisualCodeSlot {
    double radius = 0;
    double angle = 0;
};

// The geometry of the circular code, shared by the writer and the reader so
// that a bit's index and its place always agree: twelve rings of dot slots
// (bit order: innermost ring first, counter-clockwise from angle 0) and four
// marker discs near the rim.
class VisualCodeFormat {
public:
    static constexpr double kPi = 3.141592653589793;
    static constexpr double kTwoPi = 6.283185307179586;
    static constexpr double kMarkerRadius = 0.84;
    static constexpr double kFourthMarkerAngle = 3.1764992386296798;  // 182 degrees
    static constexpr int kSlotCount = 899;
    static constexpr int kDataBits = 808;

    struct MarkerDrawSpec {
        double angle;
        double radius;
        double sizeFactor;
    };
    struct Point {
        double x;
        double y;
    };

    static std::vector<VisualCodeSlot> buildSlots();
    // 90, 10 and 254 degrees: the three markers the reader fits on.
    static std::array<double, 3> markerAnglesRad();
    static std::array<Point, 3> codeMarkerPoints();
    static Point fourthMarkerPoint();
    static std::array<MarkerDrawSpec, 4> allMarkerDrawSpecs();
    // Whether the angle lies strictly within 10 degrees of a marker.
    static bool nearMarker(double angle);
};

// A blob of the wrong length handed to the encoder. A QException so that it
// reaches whoever awaits the raster worker's future.
class VisualCodeArgumentError : public QException {
public:
    explicit VisualCodeArgumentError(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }
    void raise() const override { throw *this; }
    VisualCodeArgumentError* clone() const override { return new VisualCodeArgumentError(*this); }

private:
    std::string m_message;
};

// The 77-byte transfer code <-> the 808 bits on the code's data slots, through
// RS(101, 77): codeword byte 0 first, each byte most significant bit first.
class VisualCodeEncoder {
public:
    static constexpr int kBlobLength = 77;
    static constexpr int kCodewordLength = 101;

    VisualCodeEncoder() = default;

    std::vector<bool> encodeToBits(const QByteArray& blob) const;
    // The corrected 77 bytes, or nothing when fewer than 808 bits are given or
    // the codeword cannot be corrected. Bits past 808 are ignored.
    std::optional<QByteArray> decodeFromBits(const std::vector<bool>& bits) const;

private:
    ReedSolomon m_rs;
};
