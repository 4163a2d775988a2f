// Draws the brand artwork under src/app/assets/icon/. Run once after changing
// the drawing; the PNGs are committed.
//   g++ -std=c++20 -fPIC make_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_icons
//   QT_QPA_PLATFORM=offscreen /tmp/make_icons ../../src/app/assets/icon
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {
// Side of each square canvas in pixels. Shapes, offsets and gradient geometry are written as
// fractions of it, so another value rescales the drawings without touching the numbers below.
constexpr int N = 512;

// A chat bubble: a rounded body with a tail at the lower left, three dots cut out.
QPainterPath bubblePath(const QRectF& box) {
    const qreal x = box.x(), y = box.y(), w = box.width(), h = box.height();
    QPainterPath body;
    // For a 512 box the body spans x 97.28 to 414.72 and y 107.52 to 363.52, with corner radius
    // 0.25 * 256 = 64.
    const QRectF rect(x + 0.19 * w, y + 0.21 * h, 0.62 * w, 0.50 * h);
    body.addRoundedRect(rect, 0.25 * rect.height(), 0.25 * rect.height());
    QPainterPath tail;
    // The tail leaves the body at 0.62 h and rejoins it at 0.68 h, both above the body's lower
    // edge at 0.71 h. That overlap lets united() merge them into one outline without a seam.
    tail.moveTo(x + 0.30 * w, y + 0.62 * h);
    tail.cubicTo(x + 0.31 * w, y + 0.72 * h, x + 0.28 * w, y + 0.78 * h, x + 0.22 * w,
                 y + 0.83 * h);
    tail.cubicTo(x + 0.35 * w, y + 0.82 * h, x + 0.44 * w, y + 0.76 * h, x + 0.49 * w,
                 y + 0.68 * h);
    tail.closeSubpath();
    QPainterPath shape = body.united(tail);
    QPainterPath dots;
    const qreal r = 0.042 * w;
    // In a 512 box the dot centres fall at x 184.32, 256 and 327.68, each with radius about 21.5,
    // so they stay clear of each other.
    for (int i = -1; i <= 1; ++i)
        dots.addEllipse(QPointF(rect.center().x() + i * 0.14 * w, rect.center().y()), r, r);
    // The dots are real holes, so whatever was painted earlier shows through them.
    return shape.subtracted(dots);
}

QImage canvas() {
    QImage img(N, N, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, and bubble() paints only part of them, so the fill is
    // required.
    img.fill(Qt::transparent);
    return img;
}

// Blends a white highlight over what is already painted, fading from alpha 70 to 0 at 384 pixels
// from its centre. Call it after the background and before the white shape.
void gloss(QPainter& p) {
    QRadialGradient g(QPointF(0.28 * N, 0.12 * N), 0.75 * N);
    g.setColorAt(0, QColor(255, 255, 255, 70));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(0, 0, N, N), g);
}

QImage bubble() {
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(bubblePath(QRectF(0, 0, N, N)), Qt::white);
    return img;
}

QImage appIcon() {
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, N, N);
    g.setColorAt(0, QColor(0x5F, 0xA8, 0xF5));
    g.setColorAt(0.5, QColor(0x8B, 0x7C, 0xF8));
    g.setColorAt(1, QColor(0xC7, 0x7A, 0xE8));
    p.fillRect(QRectF(0, 0, N, N), g);
    gloss(p);
    // A soft shadow under the bubble gives it some depth.
    p.translate(0, 0.018 * N);
    p.fillPath(bubblePath(QRectF(0, 0, N, N)), QColor(0x3A, 0x2A, 0x8A, 60));
    // Undoes the shift of about 9 pixels, so the white shape covers all but the shadow's lower
    // rim.
    p.translate(0, -0.018 * N);
    p.fillPath(bubblePath(QRectF(0, 0, N, N)), Qt::white);
    return img;
}

QImage catIcon() {
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, N, N);
    g.setColorAt(0, QColor(0x5C, 0xCB, 0xB4));
    g.setColorAt(1, QColor(0x8B, 0x7C, 0xF8));
    p.fillRect(QRectF(0, 0, N, N), g);
    gloss(p);
    const qreal cx = 0.5 * N, cy = 0.56 * N;
    QPainterPath head;
    head.addEllipse(QPointF(cx, cy), 0.30 * N, 0.25 * N);
    QPainterPath ears;
    // Both base corners of each ear lie inside the head ellipse, so the union leaves no gap.
    ears.moveTo(cx - 0.28 * N, cy - 0.06 * N);
    ears.lineTo(cx - 0.25 * N, cy - 0.36 * N);
    ears.lineTo(cx - 0.06 * N, cy - 0.22 * N);
    ears.closeSubpath();
    ears.moveTo(cx + 0.28 * N, cy - 0.06 * N);
    ears.lineTo(cx + 0.25 * N, cy - 0.36 * N);
    ears.lineTo(cx + 0.06 * N, cy - 0.22 * N);
    ears.closeSubpath();
    QPainterPath cat = head.united(ears);
    QPainterPath face;
    face.addEllipse(QPointF(cx - 0.11 * N, cy - 0.02 * N), 0.035 * N, 0.05 * N);
    face.addEllipse(QPointF(cx + 0.11 * N, cy - 0.02 * N), 0.035 * N, 0.05 * N);
    QPainterPath nose;
    nose.moveTo(cx - 0.03 * N, cy + 0.07 * N);
    nose.lineTo(cx + 0.03 * N, cy + 0.07 * N);
    nose.lineTo(cx, cy + 0.105 * N);
    nose.closeSubpath();
    // Eyes and nose share one path, so a single subtraction cuts them all.
    face.addPath(nose);
    p.translate(0, 0.018 * N);
    p.fillPath(cat, QColor(0x1F, 0x4A, 0x60, 60));
    p.translate(0, -0.018 * N);
    p.fillPath(cat.subtracted(face), Qt::white);
    return img;
}
}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    bool ok = bubble().save(out.filePath("bubble.png"));
    // save() stands left of && so that an earlier failure doesn't skip this file; the exit code
    // still becomes 1.
    ok = appIcon().save(out.filePath("app_icon.png")) && ok;
    ok = catIcon().save(out.filePath("cat2.png")) && ok;
    return ok ? 0 : 1;
}
