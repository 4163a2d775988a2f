/*
 * Derives an avatar's initials, colour and decode size from plain values, and loads and paints the
 * round picture shown in it. Storing a contact's picture raises one shared signal; a face with
 * that user id then looks its path up again and reports a change. The circle loads separately: a
 * new source or decode width drops the pending request, takes a new ticket and asks for an image,
 * and only an answer with the current ticket is painted.
 */
#include "widgets/people/avatar.h"

#include "core/chat/contact_prefs.h"
#include "widgets/media/media_image_provider.h"
#include "widgets/media/picture_request.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

QString avatarInitials(const QString& name) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Empty parts are dropped, so each word has a first character for at(0) below, and a blank
    // name gives an empty list.
    const QStringList words = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty()) return QStringLiteral("?");
    QString initials;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i)
        initials += QString(words.at(i).at(0)).toUpper();
    return initials;
}

quint32 avatarNameHash(const QString& name) {
    quint32 h = 2166136261u;
    for (const QChar c : name) {
        // XOR comes before the multiply and the product wraps at 32 bits; changing either would
        // give existing names other colours.
        h ^= c.unicode();
        h *= 16777619u;
    }
    return h;
}

const QList<QColor>& avatarFallbackColors() {
    static const QList<QColor> colors{QColor(0xFF5E81F4u), QColor(0xFFD66DB0u), QColor(0xFF4FB286u),
                                      QColor(0xFFE8833Au), QColor(0xFF8B72DEu), QColor(0xFF3FA7C4u),
                                      QColor(0xFFC25B5Bu), QColor(0xFF7A9D54u)};
    return colors;
}

QColor avatarFallbackColor(const QString& name) {
    // The divisor is the palette's size, so the index fits; a change to the palette must change it
    // too, and reassigns colours to names.
    return avatarFallbackColors().at(avatarNameHash(name) % 8);
}

int avatarDecodePixels(qreal radius, qreal devicePixelRatio) {
    // Radius 20 at ratio 1 gives 40, raised to 48; radius 40 at ratio 2 gives 160 and is kept.
    const auto px = static_cast<int>(std::lround(devicePixelRatio * 2 * radius));
    return std::clamp(px, 48, 256);
}

ContactPictureEvents& ContactPictureEvents::instance() {
    static ContactPictureEvents events;
    return events;
}

AvatarFace::AvatarFace(QObject* parent) : QObject(parent) {
    // With this as context the connection ends with the face, while the sender lives on as a
    // static.
    connect(&ContactPictureEvents::instance(), &ContactPictureEvents::changed, this,
            [this](const QString& userId) {
                if (userId == m_userId) readLocalPicture();
            });
}

void AvatarFace::setName(const QString& name) {
    if (name == m_name) return;
    m_name = name;
    emit nameChanged();
}

QString AvatarFace::initials() const {
    return avatarInitials(m_name);
}

QColor AvatarFace::color() const {
    return avatarFallbackColor(m_name);
}

void AvatarFace::setUserId(const QString& userId) {
    if (userId == m_userId) return;
    m_userId = userId;
    emit userIdChanged();
    readLocalPicture();
}

// Without a user id, a stored path or a readable preference the result is empty, which also clears
// an earlier picture.
void AvatarFace::readLocalPicture() {
    QString picture;
    if (!m_userId.isEmpty()) {
        try {
            if (const auto path = ContactPrefs().localAvatarPath(m_userId);
                path && !path->isEmpty())
                picture = QUrl::fromLocalFile(*path).toString();
        } catch (const std::exception&) {
            // An unreadable preference is no picture: the next source shows.
        }
    }
    if (picture == m_localPicture) return;
    m_localPicture = picture;
    emit localPictureChanged();
}

void AvatarFace::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, m_radius)) return;
    m_radius = radius;
    emit sizeChanged();
}

void AvatarFace::setDevicePixelRatio(qreal dpr) {
    if (qFuzzyCompare(dpr, m_dpr)) return;
    m_dpr = dpr;
    emit sizeChanged();
}

ContactPictures::ContactPictures(QObject* parent) : QObject(parent) {}

QString ContactPictures::store(const QString& userId, const QString& sourcePath) {
    const QString local =
        sourcePath.startsWith(QLatin1String("file:")) ? QUrl(sourcePath).toLocalFile() : sourcePath;
    try {
        const QString stored = ContactPrefs().saveLocalAvatar(userId, local);
        // Sent only after the save succeeded, because listening faces respond by reading the
        // preference again.
        emit ContactPictureEvents::instance().changed(userId);
        return stored;
    } catch (const std::exception&) {
        return {};
    }
}

CirclePicture::CirclePicture(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

CirclePicture::~CirclePicture() {
    dropResponse();
}

void CirclePicture::setSource(const QString& source) {
    if (source == m_source) return;
    m_source = source;
    emit sourceChanged();
    // Before completion only the value is kept, so a source and decodeWidth set together in QML
    // lead to one load in componentComplete.
    if (isComponentComplete()) load();
}

void CirclePicture::setDecodeWidth(int width) {
    if (width == m_decodeWidth) return;
    m_decodeWidth = width;
    emit decodeWidthChanged();
    if (isComponentComplete()) load();
}

void CirclePicture::componentComplete() {
    QQuickPaintedItem::componentComplete();
    load();
}

void CirclePicture::dropResponse() {
    dropPictureResponse(this, m_response);
}

void CirclePicture::load() {
    dropResponse();
    // The callback captures this number by value, so an answer to an earlier load no longer
    // matches m_ticket.
    const int ticket = ++m_ticket;
    m_image = {};
    const Status before = m_status;
    if (m_source.isEmpty()) {
        m_status = Null;
        if (before != m_status) emit statusChanged();
        update();
        return;
    }
    m_status = Loading;
    if (before != m_status) emit statusChanged();
    update();
    const QSize requested(m_decodeWidth, 0);
    // A stale answer is disconnected by dropResponse or fails the ticket. A
    // source without a provider answers at once, and a fallback loaded from
    // that answer has set its own response by the time this returns.
    QQuickImageResponse* response =
        requestPicture(this, m_source, requested, [this, ticket](QImage image) {
            if (ticket != m_ticket) return;
            // Released before finish, whose statusChanged may lead a handler to set another source
            // and so start a load with its own response.
            dropResponse();
            finish(ticket, std::move(image));
        });
    // A null result is not stored, as that would wipe the response a nested load has just set.
    if (response) m_response = response;
}

void CirclePicture::finish(int ticket, QImage image) {
    if (ticket != m_ticket) return;
    m_image = std::move(image);
    m_status = m_image.isNull() ? Error : Ready;
    emit statusChanged();
    update();
}

void CirclePicture::paint(QPainter* painter) {
    if (m_image.isNull()) return;
    const QRectF box = boundingRect();
    QPainterPath circle;
    circle.addEllipse(box);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(circle);
    // Cover: the shorter side fills the circle, the longer one is cropped.
    const QSizeF size = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    // Centred on the item: a 200 by 100 image in a 40 by 40 box scales to 80 by 40, so 20 is
    // cropped on each side.
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                        size.width(), size.height());
    painter->drawImage(target, m_image);
}
