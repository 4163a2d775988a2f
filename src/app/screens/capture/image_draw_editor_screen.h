#pragma once
// The draw editor page: freehand strokes in one of eight colours over one
// picture, undone stroke by stroke. It never changes the picture: "done"
// closes the page with the strokes (points normalised to the upright
// picture), "close" with nothing.

#include "core/base/providers.h"
#include "core/capture/drawing_stroke.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <optional>

class AppNavigator;

class ImageDrawEditorScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    // The picture's size is known (it has been decoded).
    Q_PROPERTY(bool ready READ ready NOTIFY pictureChanged)
    Q_PROPERTY(bool unreadable READ unreadable NOTIFY pictureChanged)
    // The picture, upright, decoded at a size fit for the screen.
    Q_PROPERTY(QVariant picture READ pictureValue NOTIFY pictureChanged)
    Q_PROPERTY(QSizeF areaSize READ areaSize WRITE setAreaSize NOTIFY layoutChanged)
    Q_PROPERTY(QRectF imageRect READ imageRect NOTIFY layoutChanged)
    // For a StrokePainter: the committed strokes and the one being drawn.
    Q_PROPERTY(QVariant strokes READ strokesValue NOTIFY strokesChanged)
    Q_PROPERTY(QVariant inProgress READ inProgressValue NOTIFY inProgressChanged)
    Q_PROPERTY(int strokeCount READ strokeCount NOTIFY strokesChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY strokesChanged)
    Q_PROPERTY(QColor currentColor READ currentColor NOTIFY colorChanged)
    Q_PROPERTY(QVariantList palette READ palette CONSTANT)
    Q_PROPERTY(QVariant texts READ textsValue CONSTANT)

public:
    ImageDrawEditorScreenModel(ProviderContainer& container, QString path,
                               QList<DrawingStroke> initialStrokes, QObject* parent = nullptr);

    bool ready() const { return m_imageSize.isValid(); }
    bool unreadable() const { return m_unreadable; }
    QImage picture() const { return m_picture; }
    QVariant pictureValue() const { return QVariant::fromValue(m_picture); }
    QSize imageSize() const { return m_imageSize; }
    QSizeF areaSize() const { return m_area; }
    void setAreaSize(const QSizeF& size);
    QRectF imageRect() const;
    const QList<DrawingStroke>& strokes() const { return m_strokes; }
    QVariant strokesValue() const { return strokesToVariant(m_strokes); }
    const QList<QPointF>& inProgress() const { return m_inProgress; }
    QVariant inProgressValue() const { return QVariant::fromValue(m_inProgress); }
    int strokeCount() const { return int(m_strokes.size()); }
    bool canUndo() const { return !m_strokes.isEmpty(); }
    QColor currentColor() const { return QColor::fromRgba(m_color); }
    QVariantList palette() const;
    QVariantMap texts() const;
    QVariant textsValue() const { return texts(); }

    // A drag in the image area's coordinates; points off the picture are skipped.
    Q_INVOKABLE void startStroke(double x, double y);
    Q_INVOKABLE void extendStroke(double x, double y);
    Q_INVOKABLE void endStroke();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void chooseColor(const QColor& color);
    Q_INVOKABLE void close();
    Q_INVOKABLE void done();

signals:
    void pictureChanged();
    void layoutChanged();
    void strokesChanged();
    void inProgressChanged();
    void colorChanged();

private:
    struct Decoded {
        QSize size;
        QImage picture;
    };
    std::optional<QPointF> normalized(double x, double y) const;

    ProviderContainer& m_container;
    QSize m_imageSize;
    QImage m_picture;
    bool m_unreadable = false;
    QSizeF m_area;
    QList<DrawingStroke> m_strokes;
    QList<QPointF> m_inProgress;
    QRgb m_color = kDrawingDefaultColor;
};

// Pushes the draw editor for a picture with the strokes to start from, as a
// full-screen page; the strokes when the user pressed done, nothing when the
// editor was closed.
QCoro::Task<std::optional<QList<DrawingStroke>>> openImageDrawEditor(AppNavigator* navigator,
                                                                     QString path,
                                                                     QList<DrawingStroke> strokes);
