/*
 * Draws a plain shape into a transparent image and blurs that image in place. Both public
 * functions pass only a size and a draw callback to spriteBlurred, which adds the margin, sets up
 * the painter and runs the blur.
 */
#include "widgets/weather/weather_sprites.h"

#include "widgets/common/brand_icon_items.h"

#include <QPainter>

#include <cmath>
#include <functional>

namespace {

// Three box passes of radius r spread like a Gaussian of sigma sqrt(r(r+1)).
int spriteBoxRadius(double sigma) {
    // Since sqrt(r(r+1)) is close to r + 0.5, the radius is about sigma - 0.5: sigma 6.3 gives 6.
    // The floor of 1 means a tiny sigma still blurs.
    return std::max(1, int(std::lround(sigma - 0.5)));
}

QImage spriteBlurred(const QSizeF& shape, double sigma,
                     const std::function<void(QPainter&, const QRectF&)>& draw) {
    // Three passes of radius r reach 3r pixels, so sigma 4 (r = 4) needs 12 and gets 14. A smaller
    // margin would cut the soft edge off.
    const int margin = int(std::ceil(3 * sigma)) + 2;
    QImage image(int(std::ceil(shape.width())) + 2 * margin,
                 int(std::ceil(shape.height())) + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the blur works on the pixels.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        const QRectF rect((image.width() - shape.width()) / 2.0,
                          (image.height() - shape.height()) / 2.0, shape.width(), shape.height());
        draw(painter, rect);
    }
    blurImage(image, spriteBoxRadius(sigma));
    return image;
}

}  // namespace

QImage weatherBlurredDisc(double radius, const QColor& colour, double sigma) {
    return spriteBlurred(QSizeF(2 * radius, 2 * radius), sigma,
                         [&](QPainter& painter, const QRectF& rect) {
                             painter.setBrush(colour);
                             painter.drawEllipse(rect);
                         });
}

QImage weatherBlurredRoundedRect(const QSizeF& size, double cornerRadius, const QColor& colour,
                                 double sigma) {
    return spriteBlurred(size, sigma, [&](QPainter& painter, const QRectF& rect) {
        painter.setBrush(colour);
        painter.drawRoundedRect(rect, cornerRadius, cornerRadius);
    });
}
