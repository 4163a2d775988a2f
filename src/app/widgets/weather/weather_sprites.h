#pragma once
// Soft shapes for the weather art. QPainter cannot blur, so a blurred shape
// is drawn once into an image (a sprite) and that image is drawn every frame;
// callers keep the sprites they make per size and colour.

#include <QColor>
#include <QImage>
#include <QSizeF>

// A filled disc of `radius` px blurred with a Gaussian of `sigma` px, centred
// in an image with room for the blur on every side.
QImage weatherBlurredDisc(double radius, const QColor& colour, double sigma);
// A filled rounded rectangle, blurred the same way, centred in its image.
QImage weatherBlurredRoundedRect(const QSizeF& size, double cornerRadius, const QColor& colour,
                                 double sigma);
