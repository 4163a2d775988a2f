/*
 * Picks the accent colour and builds the PDF file name of a kitten's health report, each from its
 * arguments alone.
 */
#include "models/kelvix_health_report_payload.h"

#include <QRegularExpression>

quint32 kelvixKittenAccentArgb(const std::optional<QString>& sex) {
    if (sex && sex->toUpper().contains(QLatin1String("FEMALE"))) return 0xFFF38FB6u;
    return 0xFF6FB1F0u;
}

QString kelvixHealthReportFilename(const QString& kittenName, const QDateTime& at) {
    static const QRegularExpression kReportNameOutside(QStringLiteral("[^a-zA-Z0-9_-]+"));
    static const QRegularExpression kReportNameEdgeDashes(QStringLiteral("^-+|-+$"));
    QString name = kittenName;
    // "Miss Mia!" becomes "Miss-Mia-" here, and the removal of edge dashes below leaves
    // "Miss-Mia".
    name.replace(kReportNameOutside, QStringLiteral("-"));
    name.remove(kReportNameEdgeDashes);
    if (name.isEmpty()) name = QStringLiteral("kitten");
    return QStringLiteral("quillo-") + name + QStringLiteral("-health-") +
           at.date().toString(Qt::ISODate) + QStringLiteral(".pdf");
}
