#pragma once
// The plot of the pet-health trend chart: dated readings as an area or a bar
// chart with the grid, the normal band and the adult weight lines, painted
// with QPainter from what kelvix_trend_chart_rules computes. The reading under
// the pointer (hover, press, drag) is published for the tooltip, which the
// QML around it draws so it may reach outside the plot.
//
// A change of readings animates for 250 ms; each frame reuses the item's own
// buffers. A vertical drag is left to a surrounding Flickable, so a chart in
// a scrolling page keeps the page scrolling.

#include "core/pet_health/kelvix_trend_chart_rules.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QStaticText>
#include <QVariant>
#include <QVariantAnimation>
#include <QVariantList>

// Readings in the form the plot's `points` takes from QML.
QVariantList kelvixChartPointMaps(const QList<KelvixChartPoint>& points);

class KelvixTrendPlot : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // Readings as objects with "date" (a date or an ISO text), "value",
    // "valueLabel", "dayLabel" and optionally "weatherLabel".
    Q_PROPERTY(QVariantList points READ points WRITE setPoints NOTIFY pointsChanged)
    Q_PROPERTY(QString axisTitle READ axisTitle WRITE setAxisTitle NOTIFY lookChanged)
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY lookChanged)
    Q_PROPERTY(bool area READ area WRITE setArea NOTIFY areaChanged)
    Q_PROPERTY(AxisUnit axisUnit READ axisUnit WRITE setAxisUnit NOTIFY lookChanged)
    // Reference values; leave undefined for none.
    Q_PROPERTY(QVariant safeZoneMin READ safeZoneMin WRITE setSafeZoneMin NOTIFY referencesChanged)
    Q_PROPERTY(QVariant safeZoneMax READ safeZoneMax WRITE setSafeZoneMax NOTIFY referencesChanged)
    Q_PROPERTY(
        QVariant baselineLower READ baselineLower WRITE setBaselineLower NOTIFY referencesChanged)
    Q_PROPERTY(
        QVariant baselineUpper READ baselineUpper WRITE setBaselineUpper NOTIFY referencesChanged)
    // The label of the lower adult weight line, in the app language.
    Q_PROPERTY(QString lowLabel READ lowLabel WRITE setLowLabel NOTIFY referencesChanged)

    Q_PROPERTY(int count READ count NOTIFY pointsChanged)
    // The reading list: objects with "valueLabel" and "dayLabel", newest first.
    Q_PROPERTY(QVariantList readingsNewestFirst READ readingsNewestFirst NOTIFY pointsChanged)
    // The reading under the pointer in date order, -1 for none.
    Q_PROPERTY(int touchedIndex READ touchedIndex NOTIFY touchedChanged)
    Q_PROPERTY(QString tooltipText READ tooltipText NOTIFY touchedChanged)
    // Where the touched reading sits in the item, for the bubble above it.
    Q_PROPERTY(QPointF touchedSpot READ touchedSpot NOTIFY touchedChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)

public:
    enum AxisUnit { Automatic, Grams, Kilometers };
    Q_ENUM(AxisUnit)

    static constexpr int kAnimationMs = 250;

    explicit KelvixTrendPlot(QQuickItem* parent = nullptr);

    QVariantList points() const { return m_pointsIn; }
    void setPoints(const QVariantList& points);
    // The same from C++ readings.
    void setChartPoints(const QList<KelvixChartPoint>& points);
    QString axisTitle() const { return m_axisTitle; }
    void setAxisTitle(const QString& title);
    QColor accent() const { return m_accent; }
    void setAccent(const QColor& accent);
    bool area() const { return m_area; }
    void setArea(bool area);
    AxisUnit axisUnit() const { return m_unit; }
    void setAxisUnit(AxisUnit unit);
    QVariant safeZoneMin() const { return m_safeZoneMin; }
    void setSafeZoneMin(const QVariant& value);
    QVariant safeZoneMax() const { return m_safeZoneMax; }
    void setSafeZoneMax(const QVariant& value);
    QVariant baselineLower() const { return m_baselineLower; }
    void setBaselineLower(const QVariant& value);
    QVariant baselineUpper() const { return m_baselineUpper; }
    void setBaselineUpper(const QVariant& value);
    QString lowLabel() const { return m_lowLabel; }
    void setLowLabel(const QString& label);

    int count() const { return int(m_sorted.size()); }
    QVariantList readingsNewestFirst() const;
    int touchedIndex() const { return m_touched.value_or(-1); }
    QString tooltipText() const;
    QPointF touchedSpot() const;
    bool animating() const;

    // What the painter works from, for tests.
    const KelvixTrendScale& scale() const { return m_scale; }
    KelvixTrendGeometry geometry() const;

    // Clears the touched reading (a mode switch does).
    Q_INVOKABLE void clearTouch();
    // Jumps to the end of a running data animation.
    Q_INVOKABLE void finishAnimation();

    void paint(QPainter* painter) override;

signals:
    void pointsChanged();
    void lookChanged();
    void areaChanged();
    void referencesChanged();
    void touchedChanged();
    void animatingChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;

private:
    void rebuild(bool animate);
    void recomputeLabels();
    void touchAt(const QPointF& position);
    void setTouched(std::optional<int> index);
    // The values and range drawn at the animation's current step.
    void stepFrame();

    QVariantList m_pointsIn;
    QList<KelvixChartPoint> m_sorted;
    QString m_axisTitle;
    QColor m_accent = QColor(0xFF6FB1F0);
    bool m_area = true;
    AxisUnit m_unit = Automatic;
    QVariant m_safeZoneMin;
    QVariant m_safeZoneMax;
    QVariant m_baselineLower;
    QVariant m_baselineUpper;
    QString m_lowLabel;

    KelvixTrendReferences m_references;
    KelvixTrendScale m_scale;
    QList<KelvixTrendYLabel> m_yLabels;
    QList<KelvixTrendReferenceLine> m_lines;
    QList<int> m_xLabelPositions;
    // Laid out once per change of labels, so a frame only places them.
    QList<QStaticText> m_yTexts;
    QList<QStaticText> m_xTexts;
    QList<QStaticText> m_lineTexts;
    QStaticText m_axisTitleText;
    QList<double> m_values;
    std::optional<int> m_touched;
    QPointF m_pressAt;
    std::optional<QPointF> m_hoverAt;

    // Animation: from the values and range shown before the change to the
    // new ones.
    QVariantAnimation m_animation;
    double m_progress = 1;
    QList<double> m_fromValues;
    KelvixTrendScale m_fromScale;

    // Per-frame buffers, kept between frames.
    QList<double> m_frameValues;
    KelvixTrendScale m_frameScale;
    QList<QPointF> m_spots;
    QList<KelvixCurveSegment> m_segments;
    QPainterPath m_line;
    QPainterPath m_fill;
    // The rounded top of a bar, drawn once per width, colour and pixel ratio.
    struct BarCap {
        QImage image;
        int width = 0;
        QColor colour;
        double ratio = 0;
    };
    const QImage& barCap(BarCap& cap, int width, const QColor& colour, double ratio);
    BarCap m_calmCap;
    BarCap m_touchedCap;
    QLinearGradient m_gradient;
    QFont m_smallFont;
    QFont m_semiBoldFont;
    QFont m_boldFont;
};
