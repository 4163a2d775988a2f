/*
 * Works out a receipt's width and colour, paints the icon into a transparent image of its own, and
 * shows that image through an item usable from QML. Each repaint of the item resolves the colour,
 * paints a fresh image at the window's pixel ratio and draws it at the origin. The setters ignore
 * unchanged values; otherwise they store, signal and schedule a repaint, and a new state also
 * resizes the item.
 */
#include "widgets/message_text/vantro_receipt.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace {

void eraseDisc(QPainter& p, QPointF centre, double radius) {
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

void drawMark(QPainter& p, QPointF c, bool read, const QColor& colour) {
    if (read) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(c, 5.5, 5.5);
    } else {
        p.setPen(QPen(colour, 1.1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 4.95, 4.95);
    }
    QPainterPath check;
    check.moveTo(c + QPointF(-2.1, 0.2));
    check.lineTo(c + QPointF(-0.7, 1.7));
    check.lineTo(c + QPointF(2.3, -1.6));
    p.save();
    // Read: the check is cut out of the disc and shows the background.
    if (read) p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(QPen(read ? QColor(Qt::black) : colour, read ? 1.25 : 1.0, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(check);
    p.restore();
}

}  // namespace

// A mark is 11 wide and the second one is centred 6 further right, so two need 11 + 6 = 17.
double vantroReceiptWidth(VantroReceiptState state) {
    return state == VantroReceiptState::sent ? 11 : 17;
}

QColor vantroReceiptColour(bool light, const QColor& colour) {
    if (colour.isValid()) return colour;
    return light ? QColor(Qt::white) : QColor(0xFF7A7A7F);
}

QImage paintVantroReceipt(VantroReceiptState state, const QColor& colour, double dpr) {
    const double w = vantroReceiptWidth(state);
    QImage layer(int(std::ceil(w * dpr)), int(std::ceil(kReceiptHeight * dpr)),
                 QImage::Format_ARGB32_Premultiplied);
    // Lets the drawing below use logical units: at ratio 2 a 17 by 11 icon has 34 by 22 pixels.
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    const bool read = state == VantroReceiptState::read;
    const double middle = kReceiptHeight / 2;
    drawMark(p, QPointF(5.5, middle), read, colour);
    if (state != VantroReceiptState::sent) {
        // Must come between the two marks: radius 6.8 around a mark of 5.5 cuts the back mark away
        // and leaves a gap of 1.3.
        eraseDisc(p, QPointF(11.5, middle), 6.8);
        drawMark(p, QPointF(11.5, middle), read, colour);
    }
    return layer;
}

VantroReceiptIcon::VantroReceiptIcon(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(vantroReceiptWidth(m_state), kReceiptHeight);
}

void VantroReceiptIcon::setReceiptState(int state) {
    // Values out of range are clamped, so 7 becomes 2, read.
    const auto s = VantroReceiptState(std::clamp(state, 0, 2));
    if (s == m_state) return;
    m_state = s;
    setImplicitSize(vantroReceiptWidth(m_state), kReceiptHeight);
    emit changed();
    update();
}

void VantroReceiptIcon::setLight(bool light) {
    if (light == m_light) return;
    m_light = light;
    emit changed();
    update();
}

void VantroReceiptIcon::setColour(const QColor& colour) {
    if (colour == m_colour) return;
    m_colour = colour;
    emit changed();
    update();
}

void VantroReceiptIcon::paint(QPainter* painter) {
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    painter->drawImage(QPointF(0, 0),
                       paintVantroReceipt(m_state, vantroReceiptColour(m_light, m_colour), dpr));
}
