#pragma once
// The chart images of the health report laid out on the device: the area
// chart of the weight and the activity trend (720 × 200) and the
// weight-versus-activity comparison with a kilogram axis on the left and a
// kilometre axis on the right (720 × the given height). Both paint off
// screen, in the bundled report faces, and give PNG bytes whose pixels are
// the canvas units; none when there is too little to draw.

#include "services/pet_health/kelvix_health_report_build.h"

#include <QByteArray>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// How an area chart marks its points and labels their values.
enum class ReportMarkerMode { none, all, sparse };

inline constexpr int kReportAreaChartWidth = 720;
inline constexpr int kReportAreaChartHeight = 200;
inline constexpr int kReportComparisonChartWidth = 720;

// None with fewer than 2 points or when the encoder gives nothing. The
// painting runs off the UI thread.
QCoro::Task<std::optional<QByteArray>> renderReportAreaChartPng(QColor color,
                                                                ReportMarkerMode markerMode,
                                                                QList<ReportChartPoint> points,
                                                                bool showMarkers, QString title,
                                                                QString unit, QString axisCaption);
// None without a weight or an activity point, or when the encoder gives
// nothing. The painting runs off the UI thread.
QCoro::Task<std::optional<QByteArray>> renderReportComparisonChartPng(
    QColor activityColor, int height, ReportWeightActivityComparison comparison, QString title);

// The same work in the calling thread.
std::optional<QByteArray> paintReportAreaChartPng(const QColor& color, ReportMarkerMode markerMode,
                                                  const QList<ReportChartPoint>& points,
                                                  bool showMarkers, const QString& title,
                                                  const QString& unit, const QString& axisCaption);
std::optional<QByteArray> paintReportComparisonChartPng(
    const QColor& activityColor, int height, const ReportWeightActivityComparison& comparison,
    const QString& title);

// Labelled points of a sparse chart of 11 or more values: both ends, the
// first smallest and the first largest value, and every multiple of
// max(1, n / 6) inside.
QSet<int> reportSparseMarkerIndices(const QList<double>& values);
// Fixed point with 0 decimals from 100 on, 1 from 10 on, else 2.
QString formatReportChartValue(double value);
// "3/5" for 5 March.
QString formatReportComparisonDate(const QDateTime& time);
// "1.5 km", "0.46 km".
QString formatReportDistanceKm(double km);
