/*
 * Builds health report payloads with known contents and reads a finished PDF back through
 * poppler's command-line programs. bareRecord() gives the smallest payload, and fullRecord()
 * starts from it and fills in the lists, counting many of its dates back from the fixed day of the
 * report, so that each run sees the same data. PdfFile stores the bytes in a temporary directory
 * of its own, and each query runs a program on that file. Ask popplerInstalled() first: a program
 * that cannot start gives empty text, zero pages or a null image, not an error.
 */
#pragma once
// The health report's test records and the poppler tools that read its PDF
// as any viewer would: page size, fonts, text and page images.

#include "models/kelvix_health_report_payload.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace report_fixture {

// A named zone, so the report's time does not depend on the zone of the machine that runs the
// test.
inline const QTimeZone kZone("Europe/Budapest");

// A record with only a name.
inline KelvixHealthReportPayload bareRecord(const char* lang = "en") {
    KelvixHealthReportPayload p;
    p.generatedAt = QDateTime(QDate(2026, 12, 15), QTime(10, 30), kZone);
    p.zone = kZone;
    p.languageCode = QString::fromLatin1(lang);
    p.accentArgb = 0xFF6FB1F0;
    p.kitten.id = QStringLiteral("k-1");
    p.kitten.name = QStringLiteral("Bogyó");
    return p;
}

// The flag is taken as given and not worked out from the value and the range of 1 to 12.5, so a
// caller can pair them freely. Without a value the result still has its name, unit and range.
inline KelvixTestResult result(const QString& name, std::optional<double> value,
                               const char* flag = "NORMAL", const char* unit = "g/L") {
    KelvixTestResult r;
    r.flag = QString::fromLatin1(flag);
    r.value = value;
    r.unit = QString::fromLatin1(unit);
    r.paramName = name;
    KelvixBloodTestParameter param;
    param.name = name;
    param.catRefMin = 1;
    param.catRefMax = 12.5;
    r.parameter = param;
    return r;
}

// Every section filled, long enough to run over several pages: weigh-ins
// every few days inside the chart window, daily walks, vitals, four
// vaccinations, `panels` blood panels of 30 results (some flagged, sub
// parameters, one name longer than 48 letters), eleven events and seven
// notes.
inline KelvixHealthReportPayload fullRecord(const char* lang = "en", int panels = 3) {
    KelvixHealthReportPayload p = bareRecord(lang);
    p.accentArgb = 0xFFF38FB6;
    KelvixKitten& k = p.kitten;
    k.name = QStringLiteral("Cirmos Őzike");
    k.species = QStringLiteral("cat");
    k.breed = QStringLiteral("European Shorthair");
    k.sex = QStringLiteral("FEMALE");
    k.birthDate = QStringLiteral("2024-04-12");
    k.adoptionDate = QStringLiteral("2024-07-01");
    k.origin = QStringLiteral("Menhely, Győr");
    k.microchipLocation = QStringLiteral("left shoulder");
    k.microchipImplantDate = QStringLiteral("2024-07-10");
    k.microchipNumber = QStringLiteral("900123000000001");
    k.passportNumber = QStringLiteral("HU-PASS-0001");
    // A wide photo: the frame shows its middle.
    QImage photo(160, 90, QImage::Format_RGB32);
    // The middle 60 of the 160 pixels are amber with 50 grey ones on each side, so a picture of
    // the page tells a crop at the middle from a squeezed or shifted photo.
    photo.fill(QColor(0xFF4B5563));
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is saved.
    QPainter(&photo).fillRect(QRect(50, 0, 60, 90), QColor(0xFFFBBF24));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    p.avatarBytes = png;
    const QDate today = p.generatedAt.date();
    // 24 weigh-ins, six days apart, from 140 days to 2 days before the report. The weight climbs
    // unevenly: 3000, 3025, 3050 and 3075 g, then a jump to 3180 g.
    for (int i = 0; i < 24; ++i) {
        const QDate day = today.addDays(-140 + i * 6);
        p.weightRecords << KelvixWeightRecord{
            QStringLiteral("w%1").arg(i), day.toString(Qt::ISODate), 3000 + i * 45 - (i % 4) * 20};
    }
    // A walk on every second day, 70 in all, the latest on the day of the report. The distance
    // stays between 400 and 1299 m and wraps round: i = 26 gives 962, less 900, so 462 m.
    for (int i = 0; i < 140; i += 2) {
        KelvixDailyActivity a;
        a.id = QStringLiteral("a%1").arg(i);
        a.activityDate = today.addDays(-i).toString(Qt::ISODate);
        a.distanceMeters = 400 + (i * 37) % 900;
        p.dailyActivities << a;
    }
    for (int i = 0; i < 12; ++i) {
        KittenVitalsDay d;
        d.dayKey = today.addDays(-i).toString(Qt::ISODate);
        d.heartRateBpm = 120 + i;
        d.respiratoryRateRpm = 24 + i % 3;
        // Days 0, 5 and 10 are elevated and the other nine normal.
        d.heartRateStatus = i % 5 == 0 ? QStringLiteral("ELEVATED") : QStringLiteral("NORMAL");
        p.vitalsDays << d;
    }
    for (int i = 0; i < 4; ++i) {
        KelvixVaccination v;
        v.id = QStringLiteral("v%1").arg(i);
        v.vaccineName = QStringList{"Rabies", "Triple", "FeLV", "Chlamydia"}[i];
        v.vaccinationDate = QStringLiteral("2026-0%1-01").arg(i + 1);
        // The third vaccine has no end date, so the report also meets an open one.
        if (i != 2) v.validUntil = QStringLiteral("2027-0%1-01").arg(i + 1);
        p.vaccinations << v;
    }
    for (int b = 0; b < panels; ++b) {
        KelvixBloodTestDetail d;
        d.id = QStringLiteral("bt-%1").arg(b);
        // The month is a 0 followed by one digit, so up to seven panels give valid dates; the last
        // of those, b = 6, is 2026-09-15.
        d.testDate = QStringLiteral("2026-0%1-15").arg(b + 3);
        d.labName = QStringLiteral("Kisállat Labor");
        // Of the 30 names, number 7 is the long one, five (3, 9, 15, 21 and 27) are sub parameters
        // marked by the arrow, and 24 are plain.
        for (int r = 0; r < 30; ++r) {
            const QString name = r == 7 ? QStringLiteral(
                                              "Alkaline phosphatase, bone-specific "
                                              "isoenzyme fraction (heat-stable)")
                                 : r % 6 == 3 ? QStringLiteral("↳ Sub %1-%2").arg(b).arg(r)
                                              : QStringLiteral("Param %1-%2").arg(b).arg(r);
            // HIGH falls on 1, 10, 19 and 28 and LOW on 2, 13 and 24, so each panel has seven
            // flagged results; the two series do not meet below 30.
            const char* flag = r % 9 == 1 ? "HIGH" : r % 11 == 2 ? "LOW" : "NORMAL";
            d.testResults << result(name, 5 + r * 0.5, flag);
        }
        // The count is a field of its own, so it is set from the list to keep the two in
        // agreement.
        d.resultCount = d.testResults.size();
        p.bloodTestDetails << d;
    }
    for (int i = 0; i < 11; ++i) {
        KelvixEvent e;
        e.id = QStringLiteral("e%1").arg(i);
        e.title = QStringLiteral("Event %1").arg(i);
        e.eventAt = today.addDays(-i * 20).toString(Qt::ISODate);
        // Only the newest event has a description; the other ten are a title and a date.
        if (i == 0)
            e.description = QStringLiteral(
                "A long visit with every check the vet could think of, written out at length so "
                "that it runs over the two lines an event may take in the printed report, and "
                "then goes on further still with more words than fit.");
        p.events << e;
    }
    for (int i = 0; i < 7; ++i) {
        KelvixNote n;
        n.id = QStringLiteral("n%1").arg(i);
        n.title = QStringLiteral("Note %1").arg(i);
        // The letters ő and ű are outside Latin-1, so the text comes back whole only if the PDF's
        // fonts map them properly.
        n.content = QStringLiteral("Wet food twice a day, ő és ű betűkkel.");
        p.noteItems << n;
    }
    return p;
}

// The poppler tools; none when they are not installed.
inline bool popplerInstalled() {
    // Each of the four has to be on the path; with one missing the answer is false.
    for (const char* tool : {"pdfinfo", "pdffonts", "pdftotext", "pdftoppm"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return false;
    return true;
}

class PdfFile {
public:
    // The file is closed when the constructor ends, so a program started later reads all the
    // bytes. If it cannot be opened, nothing is written and the queries find no document.
    explicit PdfFile(const QByteArray& bytes) {
        m_path = m_dir.filePath(QStringLiteral("report.pdf"));
        QFile out(m_path);
        if (out.open(QIODevice::WriteOnly)) out.write(bytes);
    }
    // Valid while this object lives, since the directory goes with it.
    const QString& path() const { return m_path; }

    QString info() const { return run("pdfinfo", {m_path}); }
    QString fonts() const { return run("pdffonts", {m_path}); }
    int pages() const {
        // The line looks like "Pages:  3": what follows its first six characters is trimmed and
        // read as the number. Without such a line the result is 0.
        for (const QString& line : info().split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
        return 0;
    }
    // The text of one page (0: all), laid out as on the page.
    QString text(int page = 0) const {
        QStringList args{QStringLiteral("-layout")};
        if (page > 0)
            args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                 << QString::number(page);
        // The dash sends the text to standard output, which is what run() returns; otherwise it
        // would go to a file.
        args << m_path << QStringLiteral("-");
        return run("pdftotext", args);
    }
    // The page at `dpi` (72: one pixel per point).
    QImage page(int page, int dpi = 72) const {
        const QString prefix = m_dir.filePath(QStringLiteral("page%1").arg(page));
        // With -singlefile the program adds only .png to the prefix and no page number, so the
        // name to load is known. Asking for the same page at another dpi overwrites the picture.
        run("pdftoppm", {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                         QString::number(page), QStringLiteral("-singlefile"), m_path, prefix});
        return QImage(prefix + QStringLiteral(".png"));
    }

private:
    static QString run(const char* tool, const QStringList& args) {
        QProcess process;
        process.start(QString::fromLatin1(tool), args);
        // Waits up to a minute. Neither the exit code nor the error output is looked at, so a
        // failed run shows only as missing output.
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QTemporaryDir m_dir;
    QString m_path;
};

}  // namespace report_fixture
