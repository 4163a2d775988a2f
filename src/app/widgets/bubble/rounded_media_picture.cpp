/*
 * Requests a picture asynchronously and paints it inside a path with four separate corner radii.
 * Once the item is complete, a new source or decode width goes through load, which drops the
 * pending response, takes a new ticket and asks for the image. The answer ends in finish, which
 * either starts the fallback or stores the image and its status. paint reads only the stored
 * members.
 */
#include "widgets/bubble/rounded_media_picture.h"

#include "widgets/media/media_image_provider.h"
#include "widgets/media/picture_request.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QtConcurrent>

#include <algorithm>
#include <memory>

namespace {

// Each radius is capped at half the shorter side so that neighbouring corners cannot overlap: in a
// 100 by 40 box a radius of 30 becomes 20. The path runs clockwise from the top left, which is why
// the arcs sweep by -90 degrees.
QPainterPath roundedPath(const QRectF& r, double tl, double tr, double br, double bl) {
    const double cap = std::min(r.width(), r.height()) / 2;
    tl = std::min(tl, cap);
    tr = std::min(tr, cap);
    br = std::min(br, cap);
    bl = std::min(bl, cap);
    QPainterPath p;
    p.moveTo(r.left() + tl, r.top());
    p.lineTo(r.right() - tr, r.top());
    p.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    p.lineTo(r.right(), r.bottom() - br);
    p.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    p.lineTo(r.left() + bl, r.bottom());
    p.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    p.lineTo(r.left(), r.top() + tl);
    p.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    p.closeSubpath();
    return p;
}

}  // namespace

RoundedMediaPicture::RoundedMediaPicture(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // The shape properties are bound to members and have no setter, so their shared signal is
    // where the repaint is requested.
    connect(this, &RoundedMediaPicture::shapeChanged, this, [this] { update(); });
}

RoundedMediaPicture::~RoundedMediaPicture() {
    dropResponse();
}

void RoundedMediaPicture::setSource(const QString& source) {
    if (source == m_source) return;
    m_source = source;
    emit sourceChanged();
    // Until the component is complete QML may still be assigning other properties;
    // componentComplete then makes one request with the final values.
    if (isComponentComplete()) load(m_source);
}

void RoundedMediaPicture::setDecodeWidth(int width) {
    if (width == m_decodeWidth) return;
    m_decodeWidth = width;
    emit decodeWidthChanged();
    if (isComponentComplete()) load(m_source);
}

void RoundedMediaPicture::componentComplete() {
    QQuickPaintedItem::componentComplete();
    load(m_source);
}

void RoundedMediaPicture::dropResponse() {
    dropPictureResponse(this, m_response);
}

void RoundedMediaPicture::load(const QString& source) {
    dropResponse();
    const int ticket = ++m_ticket;
    m_image = {};
    m_loading = source;
    if (source.isEmpty()) {
        m_status = Null;
        emit statusChanged();
        update();
        return;
    }
    m_status = Loading;
    emit statusChanged();
    update();
    const QSize requested(m_decodeWidth, 0);
    // A stale answer is disconnected by dropResponse or fails the ticket. A
    // source without a provider answers at once, and a fallback loaded from
    // that answer has set its own response by the time this returns.
    QQuickImageResponse* response =
        requestPicture(this, source, requested, [this, ticket](QImage image) {
            if (ticket != m_ticket) return;
            dropResponse();
            finish(ticket, std::move(image));
        });
    if (response) m_response = response;
}

void RoundedMediaPicture::finish(int ticket, QImage image) {
    if (ticket != m_ticket) return;
    // The comparison with m_loading ends the chain: when the fallback itself fails, or is the same
    // as the source, the null image falls through to Error.
    if (image.isNull() && !m_fallback.isEmpty() && m_loading != m_fallback) {
        load(m_fallback);
        return;
    }
    m_image = std::move(image);
    m_status = m_image.isNull() ? Error : Ready;
    emit statusChanged();
    update();
}

void RoundedMediaPicture::paint(QPainter* painter) {
    const QRectF box = boundingRect();
    const QPainterPath shape = roundedPath(box, m_topLeft, m_topRight, m_bottomRight, m_bottomLeft);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_background.alpha() > 0) painter->fillPath(shape, m_background);
    if (!m_image.isNull()) {
        painter->save();
        painter->setClipPath(shape);
        // Expanding fills the box and lets the clip cut the rest: a 200 by 100 picture in a 100 by
        // 100 box keeps its size and starts at x = -50. With contain it shrinks to 100 by 50 and
        // starts at y = 25.
        const QSizeF size = QSizeF(m_image.size())
                                .scaled(box.size(), m_contain ? Qt::KeepAspectRatio
                                                              : Qt::KeepAspectRatioByExpanding);
        const QRectF target(box.center().x() - size.width() / 2,
                            box.center().y() - size.height() / 2, size.width(), size.height());
        painter->drawImage(target, m_image);
        painter->restore();
    }
    if (m_outline.alpha() > 0) {
        painter->setPen(QPen(m_outline, 1));
        // A stroke lies half on each side of its path, so the half-pixel inset keeps the one-pixel
        // line inside the item.
        painter->drawPath(roundedPath(box.adjusted(0.5, 0.5, -0.5, -0.5), m_topLeft, m_topRight,
                                      m_bottomRight, m_bottomLeft));
    }
}
