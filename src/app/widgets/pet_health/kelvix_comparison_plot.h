#pragma once
// The plot of the weight-versus-activity comparison: weigh-ins as a line
// with dots on a kilogram scale, daily distances as a line over a light area
// on a kilometre scale to the right, both over the same days, painted with
// QPainter from what kelvix_weight_activity_comparison computes. The day
// under the pointer (hover, press, drag) is published with its summary
// texts, which the QML around the plot shows below it.
//
// The item paints into a texture of its own, so the legend and the summary
// around it change without repainting the plot, and a pointer move repaints
// the plot alone. A change of series animates for 250 ms; each frame reuses
// the item's own buffers. A vertical drag is left to a surrounding
// Flickable, so the plot in a scrolling page keeps the page scrolling.

#include "core/pet_health/kelvix_weight_activity_comparison.h"

#include <QtQml/qqmlregistration.h>
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QQuickPaintedItem>
#include <QStaticText>
#include <QVariant>
#include <QVariantAnimation>

class KelvixComparisonPlot : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // A WeightActivityComparisonSeries as its screen model hands it over.
    Q_PROPERTY(QVariant series READ series WRITE setSeries NOTIFY seriesChanged)
    // The kitten's birth date (a date or an ISO text); undefined for none.
    Q_PROPERTY(QVariant birthDate READ birthDate WRITE setBirthDate NOTIFY seriesChanged)
    Q_PROPERTY(QColor weightColor READ weightColor WRITE setWeightColor NOTIFY lookChanged)
    Q_PROPERTY(QColor activityColor READ activityColor WRITE setActivityColor NOTIFY lookChanged)
    Q_PROPERTY(
        QString weightAxisTitle READ weightAxisTitle WRITE setWeightAxisTitle NOTIFY lookChanged)
    Q_PROPERTY(QString activityAxisTitle READ activityAxisTitle WRITE setActivityAxisTitle NOTIFY
                   lookChanged)
    // Where the touched day's age goes: "%1 old".
    Q_PROPERTY(QString ageFormat READ ageFormat WRITE setAgeFormat NOTIFY touchedChanged)

    Q_PROPERTY(bool hasSeries READ hasSeries NOTIFY seriesChanged)
    // The day under the pointer, counted from the window's start; -1 for none.
    Q_PROPERTY(int touchedDay READ touchedDay NOTIFY touchedChanged)
    Q_PROPERTY(QString summaryDate READ summaryDate NOTIFY touchedChanged)
    Q_PROPERTY(QString summaryWeight READ summaryWeight NOTIFY touchedChanged)
    Q_PROPERTY(QString summaryActivity READ summaryActivity NOTIFY touchedChanged)
    Q_PROPERTY(QString summaryAge READ summaryAge NOTIFY touchedChanged)
    Q_PROPERTY(QString summaryWeather READ summaryWeather NOTIFY touchedChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)

public:
    static constexpr int kAnimationMs = 250;

    explicit KelvixComparisonPlot(QQuickItem* parent = nullptr);

    QVariant series() const { return QVariant::fromValue(m_series); }
    void setSeries(const QVariant& series);
    void setComparisonSeries(const WeightActivityComparisonSeries& series);
    QVariant birthDate() const { return m_birthDateIn; }
    void setBirthDate(const QVariant& birthDate);
    QColor weightColor() const { return m_weightColor; }
    void setWeightColor(const QColor& color);
    QColor activityColor() const { return m_activityColor; }
    void setActivityColor(const QColor& color);
    QString weightAxisTitle() const { return m_weightAxisTitle; }
    void setWeightAxisTitle(const QString& title);
    QString activityAxisTitle() const { return m_activityAxisTitle; }
    void setActivityAxisTitle(const QString& title);
    QString ageFormat() const { return m_ageFormat; }
    void setAgeFormat(const QString& format);

    // Both lines have points (a series from the builder always has).
    bool hasSeries() const {
        return !m_series.weightPoints.isEmpty() && !m_series.activityPoints.isEmpty();
    }
    int touchedDay() const { return m_touched.value_or(-1); }
    QString summaryDate() const { return m_summary.date; }
    QString summaryWeight() const { return m_summary.weight; }
    QString summaryActivity() const { return m_summary.activity; }
    QString summaryAge() const { return m_summary.age; }
    QString summaryWeather() const { return m_summary.weather; }
    bool animating() const;

    // What the painter works from, for tests.
    const KelvixComparisonScale& scale() const { return m_scale; }
    KelvixComparisonGeometry geometry() const;
    // Where a weigh-in and a distance of the series sit in the item.
    QPointF weightSpot(qsizetype index) const;
    QPointF activitySpot(qsizetype index) const;

    Q_INVOKABLE void finishAnimation();

    void paint(QPainter* painter) override;

signals:
    void seriesChanged();
    void lookChanged();
    void touchedChanged();
    void animatingChanged();

protected:
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;

private:
    void rebuild();
    void relabel();
    void touchAt(const QPointF& position);
    void setTouched(std::optional<int> day);
    void updateSummary();
    // The y values and range drawn at the animation's current step.
    void stepFrame();
    void paintAxes(QPainter* painter, const KelvixComparisonGeometry& frame);
    void paintLines(QPainter* painter, const KelvixComparisonGeometry& frame);

    WeightActivityComparisonSeries m_series;
    QVariant m_birthDateIn;
    std::optional<QDateTime> m_birthDate;
    QColor m_weightColor = QColor::fromRgba(kKelvixComparisonWeightArgb);
    QColor m_activityColor = QColor::fromRgba(kKelvixComparisonActivityArgb);
    QString m_weightAxisTitle;
    QString m_activityAxisTitle;
    QString m_ageFormat = QStringLiteral("%1");

    KelvixComparisonScale m_scale;
    // Days and chart ys of the spots: weights in grams, distances mapped.
    QList<double> m_weightDays;
    QList<double> m_weightYs;
    QList<double> m_activityDays;
    QList<double> m_activityYs;
    QList<KelvixTrendYLabel> m_leftLabels;
    QList<KelvixTrendYLabel> m_rightLabels;
    QList<KelvixComparisonXLabel> m_xLabels;
    // Laid out once per change of labels, so a frame only places them.
    QList<QStaticText> m_leftTexts;
    QList<QStaticText> m_rightTexts;
    QList<QStaticText> m_dateTexts;
    QList<QStaticText> m_ageTexts;
    QStaticText m_leftTitle;
    QStaticText m_rightTitle;

    std::optional<int> m_touched;
    KelvixComparisonSummary m_summary;
    QPointF m_pressAt;

    QVariantAnimation m_animation;
    double m_progress = 1;
    QList<double> m_fromWeightYs;
    QList<double> m_fromActivityYs;
    KelvixComparisonScale m_fromScale;

    // Per-frame buffers, kept between frames.
    KelvixComparisonScale m_frameScale;
    QList<double> m_frameWeightYs;
    QList<double> m_frameActivityYs;
    QList<QPointF> m_spots;
    QList<KelvixCurveSegment> m_segments;
    QPainterPath m_path;
    QPainterPath m_area;
    // Pens made when a colour changes, so a frame makes none.
    void remakePens();
    QPen m_dashPen;
    QPen m_gridPen;
    QPen m_labelPen;
    QPen m_agePen;
    QPen m_activityLabelPen;
    QPen m_activityTitlePen;
    QPen m_activityPen;
    QPen m_weightPen;
    QPen m_dotPen;
    QBrush m_weightBrush;
    QBrush m_areaBrush;
    QFont m_smallFont;
    QFont m_ageFont;
};
