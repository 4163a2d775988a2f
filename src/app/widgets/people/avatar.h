#pragma once
// What the avatars of people and groups are drawn from: initials and a
// palette colour that follow the name alone (the same on every screen and
// every run), the size pictures are decoded at, the picture a user chose on
// this device for a contact, and a painted circle that shows a picture
// decoded off the UI thread.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>

class QQuickImageResponse;

// "anna maria kovacs" -> "AM", "Bob" -> "B", blanks -> "?".
QString avatarInitials(const QString& name);
// FNV-1a over the UTF-16 code units: unlike qHash it is not seeded per run.
quint32 avatarNameHash(const QString& name);
const QList<QColor>& avatarFallbackColors();
QColor avatarFallbackColor(const QString& name);
// The width a picture of a circle of `radius` is decoded at: the physical
// diameter, never below 48 or above 256.
int avatarDecodePixels(qreal radius, qreal devicePixelRatio);

// Announces pictures stored for contacts, so every avatar of that user
// changes at once.
class ContactPictureEvents : public QObject {
    Q_OBJECT
public:
    static ContactPictureEvents& instance();
signals:
    void changed(const QString& userId);
};

// The derived values one avatar shows.
class AvatarFace : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color NOTIFY nameChanged)
    // Empty for no local picture lookup (no user, or a bot).
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged)
    // A file URL of the contact picture stored on this device, or "".
    Q_PROPERTY(QString localPicture READ localPicture NOTIFY localPictureChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY sizeChanged)
    Q_PROPERTY(
        qreal devicePixelRatio READ devicePixelRatio WRITE setDevicePixelRatio NOTIFY sizeChanged)
    Q_PROPERTY(int decodePixels READ decodePixels NOTIFY sizeChanged)

public:
    explicit AvatarFace(QObject* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString initials() const;
    QColor color() const;
    QString userId() const { return m_userId; }
    void setUserId(const QString& userId);
    QString localPicture() const { return m_localPicture; }
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal devicePixelRatio() const { return m_dpr; }
    void setDevicePixelRatio(qreal dpr);
    int decodePixels() const { return avatarDecodePixels(m_radius, m_dpr); }

signals:
    void nameChanged();
    void userIdChanged();
    void localPictureChanged();
    void sizeChanged();

private:
    void readLocalPicture();

    QString m_name = QStringLiteral("?");
    QString m_userId;
    QString m_localPicture;
    qreal m_radius = 20;
    qreal m_dpr = 1;
};

// Stores a picture for a contact from QML (the contact info screen).
class ContactPictures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit ContactPictures(QObject* parent = nullptr);
    // The stored copy's path, or "" when it could not be stored.
    Q_INVOKABLE QString store(const QString& userId, const QString& sourcePath);
};

// A picture covering a circle. `source` is an image provider URL
// ("image://media/...") or a local file; it is decoded `decodeWidth` pixels
// wide in the background, never at full size.
class CirclePicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int decodeWidth READ decodeWidth WRITE setDecodeWidth NOTIFY decodeWidthChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QSize decodedSize READ decodedSize NOTIFY statusChanged)

public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit CirclePicture(QQuickItem* parent = nullptr);
    ~CirclePicture() override;

    QString source() const { return m_source; }
    void setSource(const QString& source);
    int decodeWidth() const { return m_decodeWidth; }
    void setDecodeWidth(int width);
    Status status() const { return m_status; }
    QSize decodedSize() const { return m_image.size(); }

    void paint(QPainter* painter) override;
    void componentComplete() override;

signals:
    void sourceChanged();
    void decodeWidthChanged();
    void statusChanged();

private:
    void load();
    void finish(int ticket, QImage image);
    void dropResponse();

    QString m_source;
    int m_decodeWidth = 48;
    Status m_status = Null;
    QImage m_image;
    int m_ticket = 0;
    QPointer<QQuickImageResponse> m_response;
};
