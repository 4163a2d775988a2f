/*
 * Draws a map pin and a fading trace that runs round its edge. The pin's outline is flattened into
 * points with running lengths, so that a distance along it can be turned into a point or a piece
 * of path. A second table turns time into distance, slow on the way up and fast on the way down.
 * liveTracePieces joins the two for a given progress, and the trace item strokes the result.
 * Outlines and time tables are kept per box size behind mutexes and are not removed.
 */
#include "widgets/location/map_badge_marker.h"

#include <QMutex>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

// Starts at the tip, climbs the left side to the top and comes down the right side; the trace
// takes its direction from this order. The head has a fixed size, from cx - 35 to cx + 35 with its
// top at 2. The box only centres it and sets the height of the tip, so a box narrower than 70 does
// not hold it.
QPainterPath buildMapBadgePath(QSizeF size) {
    const double w = size.width(), h = size.height(), cx = w / 2;
    QPainterPath path;
    path.moveTo(cx, h - 14);
    path.cubicTo(cx - 8, 70, cx - 35, 67, cx - 35, 37);
    path.cubicTo(cx - 35, 16, cx - 16, 2, cx, 2);
    path.cubicTo(cx + 16, 2, cx + 35, 16, cx + 35, 37);
    path.cubicTo(cx + 35, 67, cx + 8, 70, cx, h - 14);
    path.closeSubpath();
    return path;
}

MeasuredOutline::MeasuredOutline(const QPainterPath& path) {
    // Fine enough that the flattened length is within a tenth of a pixel.
    const QTransform fine = QTransform::fromScale(8, 8);
    for (const QPolygonF& scaled : path.toSubpathPolygons(fine)) {
        // Scaled back, so that all lengths are in the item's own units.
        const QPolygonF contour = fine.inverted().map(scaled);
        if (contour.size() < 2) continue;
        // offsets[i] is the length from the contour's start to point i, so both lists have the
        // same size. Points (0,0), (3,4) and (3,10) give 0, 5 and 11.
        QList<double> offsets{0};
        for (int i = 1; i < contour.size(); ++i) {
            const QPointF d = contour[i] - contour[i - 1];
            offsets.append(offsets.last() + std::hypot(d.x(), d.y()));
        }
        m_contours.append(contour);
        m_lengths.append(offsets.last());
        m_offsets.append(offsets);
        m_length += offsets.last();
    }
}

// Walks the contours until the distance falls inside one, then interpolates between two points.
// Distances below 0 give the first point and those past the end the last.
QPointF MeasuredOutline::pointAt(double distance) const {
    if (m_contours.isEmpty()) return {};
    double start = 0;
    for (int c = 0; c < m_contours.size(); ++c) {
        const double local = distance - start;
        if (local <= m_lengths[c] || c == m_contours.size() - 1) {
            const QList<double>& offsets = m_offsets[c];
            const QPolygonF& contour = m_contours[c];
            if (local >= offsets.last()) return contour.last();
            if (local <= 0) return contour.first();
            // Finds the first point beyond the distance. The two returns above keep i between 1
            // and the last index, so i - 1 exists. With offsets 0, 5 and 11, a distance of 8 gives
            // i = 2 and f = 3 / 6 = 0.5.
            const auto it = std::upper_bound(offsets.begin(), offsets.end(), local);
            const int i = int(it - offsets.begin());
            const double span = offsets[i] - offsets[i - 1];
            const double f = span > 0 ? (local - offsets[i - 1]) / span : 0;
            return contour[i - 1] + (contour[i] - contour[i - 1]) * f;
        }
        start += m_lengths[c];
    }
    return m_contours.last().last();
}

// Here a and b count along the whole outline and c is where the current contour starts. Each
// contour is cut separately and opens with its own moveTo, so no line joins two contours.
void MeasuredOutline::appendRange(QPainterPath& out, double a, double b) const {
    double c = 0;
    for (int k = 0; k < m_contours.size(); ++k) {
        const double len = m_lengths[k];
        if (b > c && a < c + len) {
            const double from = std::clamp(a - c, 0.0, len);
            const double to = std::clamp(b - c, 0.0, len);
            if (from < to) {
                const QList<double>& offsets = m_offsets[k];
                const QPolygonF& contour = m_contours[k];
                const auto at = [&](double d) {
                    const auto it = std::upper_bound(offsets.begin(), offsets.end(), d);
                    // At the contour's full length upper_bound returns the end, and without the
                    // clamp contour[i] would be read out of range.
                    const int i = std::clamp(int(it - offsets.begin()), 1, int(offsets.size()) - 1);
                    const double span = offsets[i] - offsets[i - 1];
                    const double f = span > 0 ? (d - offsets[i - 1]) / span : 0;
                    return std::make_pair(contour[i - 1] + (contour[i] - contour[i - 1]) * f, i);
                };
                const auto [first, i0] = at(from);
                const auto [last, i1] = at(to);
                out.moveTo(first);
                // Adds the points passed on the way. From 3 to 8 over offsets 0, 5 and 11, i0 is 1
                // and i1 is 2, so only point 1 is added; within one segment there are none.
                for (int i = i0; i < i1; ++i) out.lineTo(contour[i]);
                out.lineTo(last);
            }
        }
        c += len;
    }
}

// A stretch across the start point comes out as two sub-paths: with a length of 200, -10 to 20
// becomes 190 to 200 and then 0 to 20.
QPainterPath MeasuredOutline::stretch(double a, double b) const {
    QPainterPath out;
    if (a >= 0) {
        appendRange(out, a, b);
        if (b > m_length) appendRange(out, 0, b - m_length);
    } else {
        appendRange(out, a + m_length, m_length);
        appendRange(out, 0, b);
    }
    return out;
}

// Cuts the outline into 256 steps of equal length, gives each a speed by its slope and height, and
// adds up length / speed as time. Both tables run from 0 to 1.
GravityPathMapper::GravityPathMapper(QSizeF size) {
    const MeasuredOutline outline(buildMapBadgePath(size));
    const double total = outline.length();
    // Written as a negation so that NaN is caught too; time and distance are then the same.
    if (!(total > 0)) {
        m_times = {0, 1};
        m_arcs = {0, 1};
        return;
    }
    constexpr int kSteps = 256;
    QList<double> d, y;
    for (int k = 0; k <= kSteps; ++k) {
        d.append(double(k) / kSteps * total);
        y.append(outline.pointAt(d.last()).y());
    }
    const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
    const double minY = *lo;
    // At least 1, so that a flat outline does not divide by zero.
    const double range = std::max(*hi - minY, 1.0);
    QList<double> stepTimes;
    double sum = 0;
    for (int k = 0; k < kSteps; ++k) {
        const double dy = y[k + 1] - y[k];
        // y grows downwards, so a negative dy is a climb. Its speed rises from 0.22 at the bottom
        // to 0.40 at the top; a descent goes from 0.55 at the top to 1.70 at the bottom. Nearly
        // level steps keep 1.
        double speed = 1;
        if (dy < -0.05)
            speed = 0.22 + 0.18 * std::clamp((minY + range - y[k + 1]) / range, 0.0, 1.0);
        else if (dy > 0.05)
            speed = 0.55 + 1.15 * std::clamp((y[k + 1] - minY) / range, 0.0, 1.0);
        const double t = (d[k + 1] - d[k]) / speed;
        stepTimes.append(t);
        sum += t;
    }
    m_times = {0};
    m_arcs = {0};
    double running = 0;
    for (int k = 0; k < kSteps; ++k) {
        running += stepTimes[k];
        m_times.append(running / sum);
        m_arcs.append(d[k + 1] / total);
    }
}

const GravityPathMapper& GravityPathMapper::forSize(QSizeF size) {
    static QMutex lock;
    static std::map<std::pair<double, double>, std::unique_ptr<GravityPathMapper>> mappers;
    // The lock covers lookup and creation only. The returned reference stays valid afterwards
    // because entries are neither replaced nor erased.
    QMutexLocker locked(&lock);
    auto& entry = mappers[{size.width(), size.height()}];
    if (!entry) entry = std::make_unique<GravityPathMapper>(size);
    return *entry;
}

// Bisects to the two neighbouring times and interpolates. With times 0, 0.4, 1 and arcs 0, 0.5, 1,
// t = 0.7 lies halfway through the second span and gives 0.75. A t outside 0 to 1 gives the nearer
// end.
double GravityPathMapper::arcAtTime(double t) const {
    if (m_times.size() < 2) return t;
    int lo = 0, hi = int(m_times.size()) - 1;
    while (lo < hi - 1) {
        const int mid = (lo + hi) / 2;
        if (t < m_times[mid])
            hi = mid;
        else
            lo = mid;
    }
    const double span = m_times[hi] - m_times[lo];
    if (std::abs(span) < 1e-9) return m_arcs[hi];
    return m_arcs[lo] + (m_arcs[hi] - m_arcs[lo]) * std::clamp((t - m_times[lo]) / span, 0.0, 1.0);
}

namespace {
// The outline of a box size, measured once.
const MeasuredOutline& outlineFor(QSizeF size) {
    static QMutex lock;
    static std::map<std::pair<double, double>, std::unique_ptr<MeasuredOutline>> outlines;
    QMutexLocker locked(&lock);
    auto& entry = outlines[{size.width(), size.height()}];
    if (!entry) entry = std::make_unique<MeasuredOutline>(buildMapBadgePath(size));
    return *entry;
}
}  // namespace

QList<LiveTracePiece> liveTracePieces(QSizeF size, double progress, double traceLength) {
    QList<LiveTracePiece> out;
    const MeasuredOutline& outline = outlineFor(size);
    const double total = outline.length();
    if (outline.contourCount() == 0 || !(total > 0)) return out;
    const double head = GravityPathMapper::forSize(size).arcAtTime(progress) * total;
    constexpr int kPieces = 36;
    for (int i = 0; i < kPieces; ++i) {
        // Piece 0 is the tail and the last piece ends at the head. With the head at 100 and a
        // trace of 72, each piece is 2 long, from 28 to 30 up to 98 to 100.
        const double a = head - traceLength + traceLength * i / kPieces;
        const double b = head - traceLength + traceLength * (i + 1) / kPieces;
        QPainterPath piece = outline.stretch(a, b);
        const QRectF box = piece.boundingRect();
        if (box.width() == 0 || box.height() == 0) continue;
        const double f = double(i + 1) / kPieces;
        // Opacity grows with the square: 0.25 at the middle, 1 at the head. Only the two outer
        // ends are round, since round caps inside would overlap and show as darker dots in a
        // translucent colour.
        out.append({piece, f * f, i == 0 || i == kPieces - 1});
    }
    return out;
}

QPainterPath mapBadgeClipPath(QSizeF size, MapBadgeShape::Part part) {
    const QPainterPath outline = buildMapBadgePath(size);
    if (part == MapBadgeShape::Whole) return outline;
    QPainterPath half;
    const double x0 = part == MapBadgeShape::LeftHalf ? 0 : size.width() / 2;
    half.addRect(QRectF(x0, 0, size.width() / 2, size.height()));
    return outline.intersected(half);
}

MapBadgePin::MapBadgePin(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void MapBadgePin::setColor(const QColor& color) {
    if (m_color == color) return;
    m_color = color;
    update();
    emit colorChanged();
}

void MapBadgePin::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = buildMapBadgePath(size());
    // A soft shadow: the outline a little lower, in a few fading rings.
    painter->setPen(Qt::NoPen);
    // Goes from the lowest and faintest copy, 3.4 down with alpha 14, to the nearest, 1.6 down
    // with alpha 29. They overlap, so the shadow darkens towards the pin, which must be painted
    // last to cover them.
    for (int i = 4; i >= 1; --i) {
        painter->setBrush(QColor(0, 0, 0, int(0.35 * 255 / (i + 2))));
        painter->drawPath(outline.translated(0, 1.0 + i * 0.6));
    }
    painter->setBrush(m_color);
    painter->drawPath(outline);
}

MapBadgeLiveTrace::MapBadgeLiveTrace(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void MapBadgeLiveTrace::setProgress(double progress) {
    if (m_progress == progress) return;
    m_progress = progress;
    update();
    emit progressChanged();
}

void MapBadgeLiveTrace::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    // The stroke is centred on the edge, so the clip leaves just its inner 1.5 pixels on a half
    // badge; a whole badge shows all 3.
    if (m_part != MapBadgeShape::Whole) painter->setClipPath(mapBadgeClipPath(size(), m_part));
    for (const LiveTracePiece& piece : liveTracePieces(size(), m_progress)) {
        QColor colour = m_color;
        // Multiplied, so that a translucent colour stays so: alpha 0.8 at opacity 0.25 gives 0.2.
        colour.setAlphaF(colour.alphaF() * piece.opacity);
        painter->setPen(QPen(colour, 3, Qt::SolidLine, piece.roundCap ? Qt::RoundCap : Qt::FlatCap,
                             Qt::RoundJoin));
        painter->drawPath(piece.path);
    }
}
