/*
 * Draws a fixed outline, filled with one colour, at a size chosen by the item's user. The outline
 * is built in design coordinates, and draw maps kDesignRect onto the box it is given. CatIcon
 * takes that box from boxFor both for its implicit size and for painting, so the two agree.
 */
#include "widgets/location/cat_icon.h"

#include <QPainter>

QPainterPath CatIconPath::outline() {
    // Each cubic: its two control points, then its end point.
    static constexpr double kCurves[][6] = {
        {63.3, 95.6, 58.6, 93.1, 56.6, 91},     {54.6, 88.9, 54.9, 85.4, 53.6, 84.5},
        {52.4, 83.6, 50.7, 84.4, 49.4, 86},     {48.1, 87.6, 47.3, 92.8, 46, 93.5},
        {44.8, 94.2, 42, 93.9, 42.3, 90},       {42.5, 86.1, 47.6, 77.3, 47.4, 71},
        {47.1, 64.7, 40.9, 58.9, 40.7, 54},     {40.5, 49.1, 44.2, 45.5, 46.1, 43},
        {48.1, 40.5, 49.7, 39.7, 52, 39.5},     {54.3, 39.3, 58.4, 40.8, 59.5, 42},
        {60.6, 43.2, 59.6, 45.4, 58.1, 46.5},   {56.6, 47.6, 52.4, 46.5, 50.9, 48},
        {49.4, 49.5, 49.1, 53, 49.5, 55},       {49.9, 57, 46, 58.4, 53.2, 59.5},
        {60.4, 60.6, 81.9, 62.4, 90.8, 61.5},   {99.7, 60.6, 100.6, 54.4, 104.1, 54.5},
        {107.6, 54.6, 109.7, 59.8, 110.7, 62},  {111.7, 64.2, 112, 64.7, 110, 67},
        {108, 69.3, 101.2, 72.4, 99.3, 75},     {97.4, 77.6, 97.8, 79.2, 99.1, 82},
        {100.4, 84.8, 105.6, 88.8, 106.8, 91},  {107.9, 93.2, 107.3, 94.1, 105.8, 94.5},
        {104.4, 94.9, 101.8, 95.6, 98.5, 93.5}, {95.1, 91.4, 89.8, 83.3, 86.8, 82.5},
        {83.8, 81.7, 82.2, 87, 81.3, 89},       {80.3, 91, 81.9, 92.9, 81.1, 94},
        {80.4, 95.1, 78.1, 95.7, 76.9, 95.5},   {75.8, 95.3, 74.8, 95.2, 74.6, 93},
        {74.3, 90.8, 76.3, 85, 75.5, 83},       {74.7, 81, 72.4, 80.6, 70.1, 81.5},
        {67.7, 82.4, 62.6, 85.8, 62.1, 88},     {61.6, 90.2, 66.6, 92.6, 67.1, 94},
        {67.7, 95.4, 65.7, 95.6, 65.3, 96},     {64.9, 96.4, 66.4, 97.4, 64.8, 96.5},
    };
    QPainterPath path;
    // The last curve ends at this same point, so closing the path adds no visible edge. Each curve
    // starts where the one before it ended, which makes the order of the rows part of the shape.
    path.moveTo(64.8, 96.5);
    for (const auto& c : kCurves) path.cubicTo(c[0], c[1], c[2], c[3], c[4], c[5]);
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    return path;
}

void CatIconPath::draw(QPainter* painter, QSizeF box, const QColor& colour) {
    painter->save();
    // Painter transforms apply to points in reverse order of these calls: the translate first
    // moves the design rectangle's corner to the origin, still in design units, and the scale then
    // stretches it to the box.
    painter->scale(box.width() / kDesignRect.width(), box.height() / kDesignRect.height());
    painter->translate(-kDesignRect.left(), -kDesignRect.top());
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawPath(outline());
    painter->restore();
}

CatIcon::CatIcon(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // Needed here because setIconSize returns early for the default size and would leave the
    // implicit size unset.
    const QSizeF box = CatIconPath::boxFor(m_size);
    setImplicitSize(box.width(), box.height());
}

void CatIcon::setColor(const QColor& color) {
    if (m_color == color) return;
    m_color = color;
    update();
    emit colorChanged();
}

void CatIcon::setIconSize(double size) {
    if (m_size == size) return;
    m_size = size;
    const QSizeF box = CatIconPath::boxFor(size);
    setImplicitSize(box.width(), box.height());
    update();
    emit sizeChanged();
}

void CatIcon::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    // Uses the icon size and not the item's width and height, so an item stretched by a layout
    // keeps its icon unscaled at the top left.
    CatIconPath::draw(painter, CatIconPath::boxFor(m_size), m_color);
}
