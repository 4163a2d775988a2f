#pragma once
// The app's loading indicator, painted: three orbiting dots for small sizes,
// counter-rotating pastel rings around the brand emblem for large ones, and a
// determinate ring when the progress is known. One item per loader, its own
// texture, so a frame of the animation repaints the loader and nothing else.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QConicalGradient>
#include <QList>
#include <QQuickPaintedItem>

const QList<QColor>& appLoaderPalette();

// A gradient whose colours run clockwise from 12 o'clock around `center`,
// evenly spaced and closing back into the first colour. QConicalGradient
// itself runs counter-clockwise from its start angle, so the stops are
// mirrored: a colour a fraction f of the turn clockwise sits at 1 - f.
QConicalGradient clockwiseSweepFromTop(const QPointF& center, const QList<QColor>& colors);

class AppLoaderItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY inputsChanged)
    // Unset (invalid) when the caller gave none.
    Q_PROPERTY(QColor color READ color WRITE setColor RESET resetColor NOTIFY inputsChanged)
    // NaN when no progress is known.
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY inputsChanged)
    Q_PROPERTY(bool spectacular READ spectacular WRITE setSpectacular NOTIFY inputsChanged)
    // The animation value, 0 to 1; the QML side drives it while visible.
    Q_PROPERTY(qreal t READ t WRITE setT NOTIFY tChanged)
    Q_PROPERTY(Form form READ form NOTIFY inputsChanged)
    Q_PROPERTY(bool whiteForm READ whiteForm NOTIFY inputsChanged)
    Q_PROPERTY(qreal ringStroke READ ringStroke NOTIFY inputsChanged)

public:
    enum Form { OrbitDots, Spectacular, DeterminateRing };
    Q_ENUM(Form)

    explicit AppLoaderItem(QQuickItem* parent = nullptr);

    static Form formFor(bool hasProgress, bool spectacular, qreal size);
    // Stroke of the determinate ring: 0.09 of the size, at least 2.5.
    static qreal ringStrokeFor(qreal size);

    qreal size() const { return m_size; }
    void setSize(qreal size);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    void resetColor();
    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);
    bool spectacular() const { return m_spectacular; }
    void setSpectacular(bool spectacular);
    qreal t() const { return m_t; }
    void setT(qreal t);
    Form form() const;
    bool whiteForm() const;
    qreal ringStroke() const { return ringStrokeFor(m_size); }

    void paint(QPainter* painter) override;

signals:
    void inputsChanged();
    void tChanged();

private:
    void paintDots(QPainter* painter) const;
    void paintSpectacular(QPainter* painter) const;
    void paintRing(QPainter* painter) const;

    qreal m_size = 24;
    QColor m_color;
    qreal m_progress = qQNaN();
    bool m_spectacular = false;
    qreal m_t = 0;
};
