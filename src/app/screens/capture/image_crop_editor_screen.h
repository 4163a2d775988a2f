#pragma once
// The crop editor page: the user drags the corners of a frame over one
// picture, turns it by quarter turns and mirrors it, and applies the crop.
// The page closes with the path of a new JPEG, or with nothing. The file it
// was given is never changed; every turn or mirror writes a new working file.

#include "core/base/providers.h"
#include "screens/capture/image_crop_editor.h"

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <optional>

class AppNavigator;

class ImageCropEditorScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The working picture's size is known (the first decode has finished).
    Q_PROPERTY(bool ready READ ready NOTIFY pictureChanged)
    // The file is no picture: only closing is left.
    Q_PROPERTY(bool unreadable READ unreadable NOTIFY pictureChanged)
    Q_PROPERTY(bool canApply READ canApply NOTIFY stateChanged)
    // The working picture, upright, decoded at a size fit for the screen.
    Q_PROPERTY(QVariant picture READ pictureValue NOTIFY pictureChanged)
    Q_PROPERTY(QString workingPath READ workingPath NOTIFY pictureChanged)
    // The image area's size, set by the view; the picture is laid out in it.
    Q_PROPERTY(QSizeF areaSize READ areaSize WRITE setAreaSize NOTIFY layoutChanged)
    // Where the picture lies in the area; empty while there is no layout.
    Q_PROPERTY(QRectF imageRect READ imageRect NOTIFY layoutChanged)
    // The frame, normalised: x, y, width and height as fractions of the picture.
    Q_PROPERTY(QRectF cropRect READ cropRectValue NOTIFY cropChanged)
    Q_PROPERTY(QVariant texts READ textsValue CONSTANT)

public:
    ImageCropEditorScreenModel(ProviderContainer& container, QString path,
                               QObject* parent = nullptr);

    bool busy() const { return m_busy; }
    bool ready() const { return m_imageSize.isValid(); }
    bool unreadable() const { return m_unreadable; }
    bool canApply() const { return !m_busy && ready(); }
    QImage picture() const { return m_picture; }
    QVariant pictureValue() const { return QVariant::fromValue(m_picture); }
    QString workingPath() const { return m_workingPath; }
    QSize imageSize() const { return m_imageSize; }
    QSizeF areaSize() const { return m_area; }
    void setAreaSize(const QSizeF& size);
    QRectF imageRect() const;
    crop_edit::CropRect crop() const { return m_crop; }
    QRectF cropRectValue() const;
    std::optional<crop_edit::CropDrag> activeHandle() const { return m_handle; }
    QVariantMap texts() const;
    QVariant textsValue() const { return texts(); }

    // A drag in the image area's coordinates: its start picks a corner,
    // updates move it by their delta, the end lets it go.
    Q_INVOKABLE void panStart(double x, double y);
    Q_INVOKABLE void panUpdate(double dx, double dy);
    Q_INVOKABLE void panEnd();
    Q_INVOKABLE void rotate90();
    Q_INVOKABLE void flipHorizontal();
    Q_INVOKABLE void flipVertical();
    // Writes the framed part as "crop_<ms>.jpg" and closes the page with it.
    Q_INVOKABLE void apply();
    Q_INVOKABLE void close();

signals:
    void busyChanged();
    void pictureChanged();
    void layoutChanged();
    void cropChanged();
    void stateChanged();

private:
    struct Loaded {
        QSize size;
        QImage picture;
    };
    void load();
    void runTransform(crop_edit::Transform transform);
    void setBusy(bool busy);
    void setCrop(const crop_edit::CropRect& crop);
    void showError(const QString& text);

    ProviderContainer& m_container;
    QString m_workingPath;
    QSize m_imageSize;
    QImage m_picture;
    bool m_unreadable = false;
    bool m_busy = false;
    QSizeF m_area;
    crop_edit::CropRect m_crop;
    std::optional<crop_edit::CropDrag> m_handle;
};

// The frame over the picture: the parts of the picture outside it dimmed,
// its outline and a disc on each corner.
class CropFramePainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QRectF imageRect READ imageRect WRITE setImageRect NOTIFY changed)
    // Normalised: x, y, width and height as fractions of the picture.
    Q_PROPERTY(QRectF cropRect READ cropRect WRITE setCropRect NOTIFY changed)
public:
    explicit CropFramePainter(QQuickItem* parent = nullptr);
    QRectF imageRect() const { return m_image; }
    void setImageRect(const QRectF& rect);
    QRectF cropRect() const { return m_crop; }
    void setCropRect(const QRectF& rect);
    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    QRectF m_image;
    QRectF m_crop{0, 0, 1, 1};
};

// Pushes the crop editor for a picture as a full-screen page; the path of
// the cropped JPEG, or nothing when the user closed it or the crop failed.
QCoro::Task<std::optional<QString>> openImageCropEditor(AppNavigator* navigator, QString path);
