/*
 * Fits the board's frame into a window and paints strokes whose points are fractions of that
 * frame. Every stroke goes through drawStroke, with committed ones first, then live ones, then the
 * current one; this order decides what an eraser removes. strokeLayer collects them on a
 * transparent image, and paintFrame lays that image over the white ground and the image layers.
 */
#include "widgets/whiteboard/board_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

BoardLayout BoardLayout::compute(QSizeF available, QSizeF screen, const BoardViewport& reference) {
    BoardLayout out;
    out.referenceViewport = reference;
    // A reference without height falls back to a square, which avoids a division by zero.
    const double aspect = reference.height > 0 ? reference.width / reference.height : 1.0;
    double w = available.width();
    double h = aspect > 0 ? available.width() / aspect : available.height();
    // Full width is tried first, and height limits the frame only when that is too tall. A 390×844
    // reference in 800×600 would be about 1731 high, so it becomes 600 high and about 277 wide,
    // centred with some 261 free on either side.
    if (h > available.height()) {
        h = available.height();
        w = aspect * available.height();
    }
    out.frame = QRectF((available.width() - w) / 2, (available.height() - h) / 2, w, h);
    // Compares areas, with 5% of slack so that a nearly equal screen does not count as larger.
    out.screenExceedsReference =
        screen.width() * screen.height() > reference.width * reference.height * 1.05;
    return out;
}

std::optional<BoardPoint> BoardLayout::normalizeFrameTouch(QPointF p, QSizeF frame) {
    if (p.x() < 0 || p.y() < 0 || p.x() > frame.width() || p.y() > frame.height())
        return std::nullopt;
    // The point (0, 0) passes the test above even in an empty frame, and would then be divided by
    // zero.
    if (frame.width() <= 0 || frame.height() <= 0) return std::nullopt;
    return BoardPoint{p.x() / frame.width(), p.y() / frame.height()};
}

QString BoardLayout::referenceLabel(const BoardViewport& v) {
    return QStringLiteral("%1×%2 view").arg(qRound64(v.width)).arg(qRound64(v.height));
}

bool BoardPainter::hasEraserStroke(const QList<BoardStroke>& strokes, const BoardLiveStrokes& live,
                                   const BoardCurrentStroke& current) {
    // A current eraser with a single point draws nothing yet, so it does not count. The lists
    // below are checked by tool alone.
    if (current.tool == BoardTool::eraser && current.points.size() >= 2) return true;
    for (const BoardStroke& s : strokes)
        if (s.tool == BoardTool::eraser) return true;
    for (const auto& [id, s] : live)
        if (s.tool == BoardTool::eraser) return true;
    return false;
}

void BoardPainter::drawStroke(QPainter& painter, const QVector<BoardPoint>& points,
                              const QColor& color, double width, BoardTool tool, QSizeF frame) {
    if (points.size() < 2) return;
    QPainterPath path(QPointF(points[0].x * frame.width(), points[0].y * frame.height()));
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i].x * frame.width(), points[i].y * frame.height());
    // The eraser's colour has no effect, as Clear mode empties pixels whatever the source; this
    // also makes the faded alpha of live strokes irrelevant to erasers.
    QPen pen(tool == BoardTool::eraser ? QColor(Qt::white) : color);
    // The width is not scaled with the frame as the points are, so a stroke looks relatively
    // thicker in a smaller frame.
    pen.setWidthF(width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Without save and restore, an eraser's Clear mode would stay on the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setCompositionMode(tool == BoardTool::eraser ? QPainter::CompositionMode_Clear
                                                         : QPainter::CompositionMode_SourceOver);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void BoardPainter::drawCommitted(QPainter& painter, const QList<BoardStroke>& strokes,
                                 QSizeF frame) {
    // List order matters: an eraser clears only what was drawn before it.
    for (const BoardStroke& s : strokes)
        drawStroke(painter, s.points, s.color, s.width, s.tool, frame);
}

void BoardPainter::drawLiveAndCurrent(QPainter& painter, const BoardLiveStrokes& live,
                                      const BoardCurrentStroke& current, QSizeF frame) {
    for (const auto& [id, s] : live) {
        QColor faded = s.color;
        // Replaces the colour's own alpha rather than multiplying it.
        faded.setAlphaF(kLiveOpacity);
        drawStroke(painter, s.points, faded, s.width, s.tool, frame);
    }
    // Drawn last, so a current eraser also clears the live strokes beneath it.
    drawStroke(painter, current.points, current.color, current.width, current.tool, frame);
}

QImage BoardPainter::strokeLayer(const QList<BoardStroke>& strokes, const BoardLiveStrokes& live,
                                 const BoardCurrentStroke& current, QSizeF frame,
                                 double pixelRatio) {
    const QSize pixels(qMax(1, qCeil(frame.width() * pixelRatio)),
                       qMax(1, qCeil(frame.height() * pixelRatio)));
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is created, so drawing uses frame units while the image holds frame
    // size times ratio.
    layer.setDevicePixelRatio(pixelRatio);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    drawCommitted(painter, strokes, frame);
    drawLiveAndCurrent(painter, live, current, frame);
    return layer;
}

QImage BoardPainter::paintFrame(QSizeF frame, const QList<Layer>& layers,
                                const QList<BoardStroke>& strokes, const BoardLiveStrokes& live,
                                const BoardCurrentStroke& current) {
    const QSize pixels(qMax(1, qRound(frame.width())), qMax(1, qRound(frame.height())));
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setClipRect(QRectF(QPointF(0, 0), frame));
    for (const Layer& l : layers) {
        const QRectF tile(l.layer.x * frame.width(), l.layer.y * frame.height(),
                          l.layer.width * frame.width(), l.layer.height * frame.height());
        painter.save();
        // Moving the origin to the tile's centre before rotating turns the tile about its own
        // middle; the local rectangle is therefore centred on zero.
        painter.translate(tile.center());
        painter.rotate(l.layer.rotation);
        const QRectF local(-tile.width() / 2, -tile.height() / 2, tile.width(), tile.height());
        if (l.image.isNull()) {
            painter.fillRect(local, QColor(0xF0, 0xEE, 0xF8));
        } else {
            // The image keeps its proportions inside the tile: 200×100 pixels in a 100×100 tile
            // become 100×50, centred.
            QSizeF fitted = QSizeF(l.image.size()).scaled(local.size(), Qt::KeepAspectRatio);
            painter.drawImage(
                QRectF(local.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted),
                l.image);
        }
        painter.restore();
    }
    // Strokes are merged on their own layer first, because an eraser painting straight onto the
    // output would also clear the white ground and the images.
    painter.drawImage(QPointF(0, 0), strokeLayer(strokes, live, current, frame, 1.0));
    painter.end();
    return out;
}
