#pragma once
// The framing page for a picked picture, pushed as a page. (A person's
// picture at full size opens in the media gallery: openAvatarViewer.)
#include "core/base/providers.h"
#include "models/message_parts.h"
#include "screens/contacts/avatar_crop.h"

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuickPaintedItem>

#include <QCoro/QCoroTask>

#include <optional>

class AppNavigator;

// The page on which a picked picture is framed for an avatar. It holds the
// decoded picture and the framing; "Done" saves what the circle shows as a
// 300 × 300 JPEG in the temporary folder and closes the page with its path.
class AvatarCropScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(bool unreadable READ unreadable CONSTANT)
    Q_PROPERTY(double scale READ scale NOTIFY framingChanged)
    Q_PROPERTY(double offsetX READ offsetX NOTIFY framingChanged)
    Q_PROPERTY(double offsetY READ offsetY NOTIFY framingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QVariant texts READ textsValue CONSTANT)
public:
    AvatarCropScreenModel(ProviderContainer& container, QString path, QObject* parent = nullptr);
    const QImage& picture() const { return m_picture; }
    AvatarFraming framing() const { return m_framing; }
    bool unreadable() const { return m_picture.isNull(); }
    double scale() const { return m_framing.scale; }
    double offsetX() const { return m_framing.offset.x(); }
    double offsetY() const { return m_framing.offset.y(); }
    bool busy() const { return m_busy; }
    QVariantMap texts() const;
    QVariant textsValue() const { return texts(); }  // untyped for QML lookups

    // Viewport coordinates, 0…300 on both axes whatever size the view draws at.
    Q_INVOKABLE void panBy(double dx, double dy);
    Q_INVOKABLE void zoomAt(double factor, double x, double y);
    // Writes the framed circle and closes the page with the file's path; a
    // failed write says so and keeps the page. Returns the path written.
    Q_INVOKABLE QString done();

signals:
    void framingChanged();
    void busyChanged();

private:
    void setFraming(AvatarFraming framing);

    ProviderContainer& m_container;
    QImage m_picture;
    AvatarFraming m_framing;
    bool m_busy = false;
};

// The framing circle on screen, drawn exactly as the saved file will be.
class AvatarCropViewport : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AvatarCropScreenModel* model READ model WRITE setModel NOTIFY modelChanged)
public:
    explicit AvatarCropViewport(QQuickItem* parent = nullptr);
    AvatarCropScreenModel* model() const { return m_model; }
    void setModel(AvatarCropScreenModel* model);
    void paint(QPainter* painter) override;

signals:
    void modelChanged();

private:
    QPointer<AvatarCropScreenModel> m_model;
};

// Pushes the crop page; the cropped file's path, or nothing when the user
// left without cropping.
QCoro::Task<std::optional<QString>> openAvatarCrop(AppNavigator* navigator, QString path);
