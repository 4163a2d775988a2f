#pragma once
// Everything the health report laid out on the device shows, read from the
// offline cache once per export and never stored; its file name and the
// kitten's accent colour.

#include "models/kelvix_models.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

struct KelvixHealthReportPayload {
    // When the payload was built, in `zone`.
    QDateTime generatedAt;
    // The device's time zone at that moment: every date and time of the
    // report is written in it.
    QTimeZone zone;
    // "en" or "hu": the language of the report's dates and texts.
    QString languageCode;
    quint32 accentArgb = 0;
    KelvixKitten kitten;
    // The kitten's weigh-ins ordered by their date texts.
    QList<KelvixWeightRecord> weightRecords;
    QList<KelvixVaccination> vaccinations;
    // The cached panel of each of the kitten's blood tests that has one, in
    // the kitten's order.
    QList<KelvixBloodTestDetail> bloodTestDetails;
    QList<KelvixDailyActivity> dailyActivities;
    QList<KelvixEvent> events;
    QList<KelvixNote> noteItems;
    // The cached collar vitals of the tracker pet of the kitten's name, unfiltered.
    QList<KittenVitalsDay> vitalsDays;
    std::optional<QByteArray> avatarBytes;
};

// Pink 0xFFF38FB6 when the sex, upper-cased, contains "FEMALE"; else blue 0xFF6FB1F0.
quint32 kelvixKittenAccentArgb(const std::optional<QString>& sex);

// "quillo-<name>-health-<yyyy-MM-dd>.pdf": the name reduced to letters a-z,
// digits, "_" and "-" (each other run one "-", no dash at either end;
// "kitten" when nothing is left), the date of `at` as its fields carry it.
QString kelvixHealthReportFilename(const QString& kittenName, const QDateTime& at);
