#pragma once
// The receipt ticks of an own message: one ring for sent, two for delivered,
// two filled discs with the checks cut out for read. Painted in an offscreen
// layer of its own, so erasing (the check out of a disc, the gap around the
// front mark) clears only the icon, never what lies below it.

#include "core/message_text/message_meta.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>

inline constexpr double kReceiptHeight = 11;
double vantroReceiptWidth(VantroReceiptState state);
QColor vantroReceiptColour(bool light, const QColor& colour);
// The icon at a device-pixel ratio, on a transparent image.
QImage paintVantroReceipt(VantroReceiptState state, const QColor& colour, double dpr);

class VantroReceiptIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // 0 sent, 1 delivered, 2 read.
    Q_PROPERTY(int receiptState READ receiptState WRITE setReceiptState NOTIFY changed)
    // Drawn for a dark background (white unless a colour is given).
    Q_PROPERTY(bool light READ light WRITE setLight NOTIFY changed)
    // Overrides the default colour when valid.
    Q_PROPERTY(QColor colour READ colour WRITE setColour NOTIFY changed)

public:
    explicit VantroReceiptIcon(QQuickItem* parent = nullptr);
    int receiptState() const { return int(m_state); }
    void setReceiptState(int state);
    bool light() const { return m_light; }
    void setLight(bool light);
    QColor colour() const { return m_colour; }
    void setColour(const QColor& colour);
    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    VantroReceiptState m_state = VantroReceiptState::sent;
    bool m_light = false;
    QColor m_colour;
};
