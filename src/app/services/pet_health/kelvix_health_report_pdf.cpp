/*
 * Lays out a kitten's health report on the device as an A4 PDF held in memory. The work starts by
 * painting up to three charts as PNG bytes, then hands them with the payload to ReportLayout,
 * which opens a PDF writer on a byte buffer and feeds a flowing document from top to bottom. Most
 * sections return a node or a table for content() to add; the vaccination grid and the blood
 * panels add their several blocks to the document themselves. The layout keeps only references to
 * payload and charts, so both must outlive it. The asynchronous entry point first registers the
 * fonts on the calling thread, then runs everything else on a worker.
 */
#include "services/pet_health/kelvix_health_report_pdf.h"

#include "core/pet_health/kelvix_health_data_common.h"
#include "core/pet_health/kitten_vitals_display.h"
#include "l10n/app_localizations.h"
#include "services/pet_health/kelvix_health_report_build.h"
#include "services/pet_health/kelvix_health_report_charts.h"
#include "services/pet_health/kelvix_health_report_texts.h"
#include "services/pet_health/kelvix_report_fonts.h"
#include "services/pet_health/pdf_flow_layout.h"

#include <QBuffer>
#include <QLocale>
#include <QPageSize>
#include <QPdfWriter>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>

using namespace pdfflow;
namespace T = KelvixReportTexts;

namespace {

// A QColor built from a plain number ignores the alpha byte and comes out solid, so a see-through
// colour needs setAlphaF, as the wash in accentColours does.
const QColor kInk(0xFF111827);
const QColor kMuted(0xFF6B7280);
const QColor kLine(0xFFE5E7EB);
const QColor kRed(0xFFEF4444);
const QColor kBlue(0xFF3B82F6);
const QColor kGreen(0xFF10B981);
const QColor kCyan(0xFF06B6D4);
const QColor kAmber(0xFFF59E0B);
const QColor kPurple(0xFFA855F7);
const QColor kZebra(0xFFFAFAFA);
const QColor kVitalsRow(0xFFF0FDFA);
const QColor kAbnormalBg(0xFFFFF1F2);
const QColor kLowBg(0xFFEFF6FF);
const QColor kNoteBg(0xFFF5F3FF);
const QColor kMintLight(0xFFD1FAE5);
const QColor kVaccineA(0xFFECFDF5);
const QColor kRoseLight(0xFFFEE2E2);
const QColor kCyanLight(0xFFCFFAFE);
// Marks a weight gain in both the weight panel and the history table; a loss takes kRed and no
// change kMuted.
const QColor kRising(0xFF059669);

// A4 portrait in points; the writer's unit is the point at 72 dpi.
constexpr int kPdfResolution = 72;
// Left, top, right, bottom. A4 is about 595 points wide, so 595 - 28 - 28 leaves some 539 for the
// content.
const QMarginsF kPageMargins(28, 28, 28, 36);
constexpr double kHeaderGap = 8;
// This and the limits below cap what is printed, not what the chips count: with 14 usable vitals
// days the chip says 14 while the table shows the newest 10.
constexpr int kHistoryRows = 8;
constexpr int kVitalsRows = 10;
constexpr int kBloodRows = 30;
constexpr int kParamNameLimit = 48;
constexpr int kEventLimit = 8;
constexpr int kNoteLimit = 6;

// The charts as PNG bytes. One stays unset when there was too little data to draw it, and
// content() then leaves out its picture and its gap.
struct ReportCharts {
    std::optional<QByteArray> weight;
    std::optional<QByteArray> activity;
    std::optional<QByteArray> comparison;
};

// Four shades of the payload's one accent colour: the colour itself, a lighter one for the hero's
// right part, a pale one for the weight chip and a nearly transparent one behind the weight panel.
struct Accent {
    QColor accent;
    QColor tint;
    QColor chipFill;
    QColor wash;
};

// Derives the shades from the accent's channels. The tint moves each channel part of the way to
// white, while the chip fill adds a fixed step, so a dark channel stays visibly coloured in both.
Accent accentColours(quint32 argb) {
    Accent a;
    a.accent = QColor::fromRgba(argb);
    // Goes the given share of the remaining way to 1, so it cannot overshoot: 0.20 becomes 0.20 +
    // 0.80 * 0.35 = 0.48, and 1 stays 1.
    const auto toward = [](double c, double amount) { return c + (1 - c) * amount; };
    a.tint = QColor::fromRgbF(float(toward(a.accent.redF(), 0.35)),
                              float(toward(a.accent.greenF(), 0.35)),
                              float(toward(a.accent.blueF(), 0.35)));
    a.tint = QColor(a.tint.red(), a.tint.green(), a.tint.blue());  // its 8-bit form
    // A fixed step can pass 1, hence the cap: 0.20 becomes 0.51, but 0.80 would be 1.11 and is
    // held at 1. Without it the colour would leave the ordinary RGB range.
    a.chipFill = QColor::fromRgbF(float(std::min(1.0, a.accent.redF() + 0.31)),
                                  float(std::min(1.0, a.accent.greenF() + 0.31)),
                                  float(std::min(1.0, a.accent.blueF() + 0.31)));
    // The alpha is set on a copy, so the accent itself stays solid.
    a.wash = a.accent;
    a.wash.setAlphaF(0.08f);
    return a;
}

// A real number in its shortest form with at least one decimal place.
QString realText(double value) {
    // The shortest form drops a whole number's decimals, so 7 comes as "7" and is made "7.0",
    // while 0.25 stays as it is. Text with an exponent, such as "1e+20", and inf or nan must not
    // get the suffix, which would make them unreadable as numbers.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
        !text.contains(QLatin1String("inf")) && !text.contains(QLatin1String("nan")))
        text += QStringLiteral(".0");
    return text;
}

// Unset and empty both count as missing; text made only of spaces counts as present.
bool present(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

// Turns one payload into PDF bytes. After construction nothing in the object changes: the section
// methods are const or static and read the same members, so the order of sections is decided in
// content() alone.
class ReportLayout {
public:
    // Works out once what several sections share: the texts, the colours, the weight insight, the
    // abnormal count and the last weight. Any language code other than "hu" falls back to English,
    // the same rule as reportText uses for the chart titles.
    ReportLayout(const KelvixHealthReportPayload& payload, bool canViewSensitive,
                 const ReportCharts& charts)
        : m_p(payload)
        , m_sensitive(canViewSensitive)
        , m_charts(charts)
        , m_l10n(lookupAppLocalizations(payload.languageCode == QLatin1String("hu")
                                            ? QStringLiteral("hu")
                                            : QStringLiteral("en")))
        , m_colours(accentColours(payload.accentArgb))
        , m_insight(computeReportWeightInsight(payload)) {
        // Counts over all results of all tests, including those beyond the kBloodRows that a panel
        // prints.
        for (const KelvixBloodTestDetail& detail : payload.bloodTestDetails)
            for (const KelvixTestResult& r : detail.testResults)
                if (r.isAbnormal()) ++m_abnormalTotal;
        // Takes the record standing last in the payload's list without sorting, so the list's
        // order decides what the weight chip shows. The guard is needed because last() on an empty
        // list is not allowed.
        if (!payload.weightRecords.isEmpty()) m_lastWeight = payload.weightRecords.last();
    }

    // Writes the PDF into a local byte array through a buffer. The buffer must be open before the
    // writer starts on it, and the page settings must be in place before the document begins to
    // draw.
    QByteArray build() const {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Portrait);
        // The writer's own margins are set to zero because the document applies kPageMargins
        // itself; otherwise both would be taken off the page.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        writer.setTitle(tr(T::healthReport) + QStringLiteral(" — ") + m_p.kitten.name);
        writer.setCreator(QStringLiteral("Quillo"));

        Surface surface;
        surface.font = [](double size, bool bold) { return kelvixReportFont(size, bold); };
        // Header and footer are passed as callbacks, since the number of pages is not known
        // beforehand; the footer needs the page number and the header ignores it. Both capture
        // this, which is sound because the document lives only inside build().
        Document doc(
            writer, kPageMargins, [this](int) { return headerBar(); }, kHeaderGap,
            [this](int page) { return footer(page); }, surface);
        content(doc);
        // Must come before the buffer is closed: a PDF's cross-reference table and trailer stand
        // at its very end, and closing first would cut them off.
        doc.finish();
        buffer.close();
        return bytes;
    }

private:
    QString tr(const TextPair& pair) const { return m_l10n->text(pair); }
    // Language and time zone come from the payload, as in dateTime(), so the worker thread need
    // not ask the app for its settings.
    QString date(const QString& text) const {
        return shortReportDate(text, m_p.languageCode, m_p.zone);
    }
    QString dateTime(const QDateTime& time) const {
        return formatReportDateTime(time, m_p.languageCode, m_p.zone);
    }
    static NodePtr t(const QString& s, double size, bool bold, const QColor& color, int lines = 0,
                     Align align = Align::start) {
        return text(s, TextStyle{size, bold, color}, lines, align);
    }

    NodePtr headerBar() const {
        // Copied so that the drawing callback holds its own colour; it runs when the node is
        // painted, after this method has returned.
        const QColor accent = m_colours.accent;
        return painted(4, [accent](QPainter& p, const QRectF& r) { p.fillRect(r, accent); });
    }

    // Builds three layers: a one-point rule centred in a strip of six (from 2.5 to 3.5), then
    // title, time and brand spread across the width, then the page number at the right. The time
    // is the payload's generatedAt, so it matches the one in the hero on every page.
    NodePtr footer(int page) const {
        const NodePtr rule = painted(6, [](QPainter& p, const QRectF& r) {
            p.fillRect(QRectF(r.left(), r.center().y() - 0.5, r.width(), 1), kLine);
        });
        const NodePtr texts = row({{t(tr(T::healthReport), 7, false, kMuted)},
                                   {t(dateTime(m_p.generatedAt), 7, false, kMuted)},
                                   {t(tr(T::brand), 7, true, m_colours.accent)}},
                                  0, Align::start, Spread::between);
        return column({rule, texts, t(QString::number(page), 6, false, kMuted, 0, Align::end)});
    }

    // Fixes the order of the report. Each optional section adds its title, body and following gap
    // inside one condition, so a missing section leaves no double gap behind.
    void content(Document& doc) const {
        doc.add(hero());
        doc.addGap(8);
        doc.add(statChips());
        doc.addGap(6);
        const QList<std::pair<QString, QString>> profile = profileRows();
        if (!profile.isEmpty()) {
            doc.add(profileCard(profile));
            doc.addGap(6);
        }
        // Also guards weightPanel(), which dereferences the insight unchecked.
        if (m_insight) {
            doc.add(weightPanel());
            doc.addGap(6);
        }
        // The table exists to show changes from one weighing to the next, so a single record gets
        // no table; its value already stands in the weight chip.
        if (m_p.weightRecords.size() > 1) {
            doc.add(sectionTitle(tr(T::weightHistory), m_colours.accent, QStringLiteral("W")),
                    true);
            doc.add(weightHistoryTable());
            doc.addGap(6);
        }
        const QImage weightImage = chartImage(m_charts.weight);
        const QImage activityImage = chartImage(m_charts.activity);
        // The two charts share one closing gap of 6, and the 4 between them is added only when
        // both are there.
        if (!weightImage.isNull() || !activityImage.isNull()) {
            if (!weightImage.isNull()) doc.add(image(weightImage, 200, ImageFit::contain));
            if (!weightImage.isNull() && !activityImage.isNull()) doc.addGap(4);
            if (!activityImage.isNull()) doc.add(image(activityImage, 200, ImageFit::contain));
            doc.addGap(6);
        }
        const QImage comparisonImage = chartImage(m_charts.comparison);
        if (!comparisonImage.isNull()) {
            // The same 162 is passed to paintReportComparisonChartPng when the chart is painted,
            // so the two numbers belong together.
            doc.add(image(comparisonImage, 162, ImageFit::contain));
            doc.addGap(6);
        }
        if (!m_p.vitalsDays.isEmpty()) {
            doc.add(sectionTitle(tr(T::vitals), kCyan, QStringLiteral("V")), true);
            doc.add(vitalsTable());
            doc.addGap(6);
        }
        if (!m_p.vaccinations.isEmpty()) {
            doc.add(sectionTitle(tr(T::vaccinations), kGreen, QStringLiteral("I")), true);
            vaccinationGrid(doc);
            doc.addGap(6);
        }
        for (const KelvixBloodTestDetail& detail : m_p.bloodTestDetails) bloodBlock(doc, detail);
        if (!m_p.events.isEmpty()) {
            doc.add(sectionTitle(tr(T::events), kAmber, QStringLiteral("E")), true);
            // Takes the first kEventLimit events in the payload's own order; nothing is sorted
            // here, and mid() copes with a shorter list.
            for (const KelvixEvent& event : m_p.events.mid(0, kEventLimit))
                doc.add(eventRow(event));
        }
        if (!m_p.noteItems.isEmpty()) {
            doc.add(sectionTitle(tr(T::notes), kPurple, QStringLiteral("N")), true);
            for (const KelvixNote& note : m_p.noteItems.mid(0, kNoteLimit)) doc.add(noteCard(note));
        }
    }

    // Gives a null image both for an unset chart and for bytes that do not decode, so callers need
    // only the one isNull() test.
    static QImage chartImage(const std::optional<QByteArray>& png) {
        if (!png) return {};
        return QImage::fromData(*png, "PNG");
    }

    // Stacks two layers of the same fixed height: a background split 55 to 45 between accent and
    // tint, and in front the photo with the text lines. The texts carry line limits because the
    // height does not grow with them.
    NodePtr hero() const {
        constexpr double kHeight = 100;
        // Only the outer corners are rounded, so the two colours meet in a straight seam and read
        // as one card.
        const NodePtr background = row({{box(nullptr, BoxStyle{.fill = m_colours.accent,
                                                               .corners = Corners{10, 0, 0, 10},
                                                               .height = kHeight}),
                                         55},
                                        {box(nullptr, BoxStyle{.fill = m_colours.tint,
                                                               .corners = Corners{0, 10, 10, 0},
                                                               .height = kHeight}),
                                         45}});
        QList<RowItem> items;
        // No format is named, so Qt detects it from the bytes. A missing or undecodable photo
        // gives a null image, the frame is left out and the text takes the whole width.
        const QImage photo = m_p.avatarBytes ? QImage::fromData(*m_p.avatarBytes) : QImage();
        if (!photo.isNull()) {
            // The 59-point photo sits 2.5 in from each side of the white 64-point box (2.5 + 59 +
            // 2.5 = 64), which leaves a thin white rim.
            const NodePtr frame = stack(
                {box(nullptr, BoxStyle{.fill = Qt::white,
                                       .corners = Corners::all(12),
                                       .width = 64,
                                       .height = 64}),
                 padded(image(photo, 59, ImageFit::cover, 59, 10), QMarginsF(2.5, 2.5, 2.5, 2.5))});
            items << RowItem{frame, 0, 64};
        }
        QList<NodePtr> lines{t(m_p.kitten.name, 20, true, Qt::white, 1)};
        // Parts are collected first and joined afterwards, so a missing breed or sex leaves no
        // stray separator; with none at all the line is dropped.
        QStringList subtitle;
        if (present(m_p.kitten.species)) subtitle << *m_p.kitten.species;
        if (present(m_p.kitten.breed)) subtitle << *m_p.kitten.breed;
        const QString sex = formatReportSex(m_p.kitten.sex);
        if (!sex.isEmpty()) subtitle << sex;
        if (!subtitle.isEmpty())
            lines << t(subtitle.join(QStringLiteral(" · ")), 8, false, Qt::white, 2);
        lines << t(tr(T::generated) + QStringLiteral(" ") + dateTime(m_p.generatedAt), 7, false,
                   Qt::white, 1);
        items << RowItem{column(lines, 2), 1};
        const NodePtr front = box(row(items, 10, Align::center), BoxStyle{.corners = Corners(),
                                                                          .padX = 12,
                                                                          .padY = 12,
                                                                          .height = kHeight,
                                                                          .alignY = Align::center});
        return stack({background, front});
    }

    // The fixed height keeps the four chips level whatever they hold, with label and value cut to
    // one line each.
    NodePtr chip(const QString& label, const QString& value, const QColor& fill,
                 const QColor& ink) const {
        return box(column({t(label.toUpper(), 6, false, ink, 1), t(value, 9, true, ink, 1)}, 1),
                   BoxStyle{.fill = fill,
                            .corners = Corners::all(7),
                            .padX = 7,
                            .padY = 4,
                            .height = 34,
                            .alignY = Align::center});
    }

    NodePtr statChips() const {
        const QString weight =
            m_lastWeight ? QString::number(m_lastWeight->weightGrams) + QStringLiteral(" g")
                         : QStringLiteral("-");
        QString blood = QString::number(m_p.bloodTestDetails.size());
        // The number in brackets counts abnormal results, not tests: one test with four abnormal
        // results starts "1 (4". With none the brackets are left out.
        if (m_abnormalTotal >= 1)
            blood += QStringLiteral(" (%1 %2)").arg(m_abnormalTotal).arg(tr(T::abnormal));
        return row({{chip(tr(T::weight), weight, m_colours.chipFill, m_colours.accent), 1},
                    {chip(tr(T::vaccinations), QString::number(m_p.vaccinations.size()), kMintLight,
                          kGreen),
                     1},
                    {chip(tr(T::blood), blood, kRoseLight, kRed), 1},
                    {chip(tr(T::vitals), QString::number(reportUsableVitals(m_p.vitalsDays).size()),
                          kCyanLight, kCyan),
                     1}},
                   6);
    }

    // Collects label and value pairs for the fields that are set, in print order. An empty list
    // makes content() skip the card.
    QList<std::pair<QString, QString>> profileRows() const {
        QList<std::pair<QString, QString>> rows;
        const KelvixKitten& k = m_p.kitten;
        if (k.birthDate) {
            // Qt's ISO parser is tried first and parseKelvixDate only when that fails. If neither
            // can read the date, both the birth and the age rows are left out.
            const QDateTime birth = QDateTime::fromString(*k.birthDate, Qt::ISODateWithMs);
            const std::optional<QDateTime> parsed =
                birth.isValid() ? std::optional<QDateTime>(birth) : parseKelvixDate(k.birthDate);
            if (parsed) {
                rows.append({tr(T::birth), date(*k.birthDate)});
                // The age is taken at the report's generation time rather than the current time,
                // so it agrees with the date printed in the hero and footer.
                rows.append({tr(T::age), formatKittenAgeAtDate(*parsed, m_p.generatedAt)});
            }
        }
        if (k.adoptionDate) rows.append({tr(T::adoption), date(*k.adoptionDate)});
        // The microchip and passport numbers are the identity numbers that m_sensitive holds back;
        // the chip's site and implant date below are shown to every reader.
        if (m_sensitive && k.microchipNumber) rows.append({tr(T::microchip), *k.microchipNumber});
        if (m_sensitive && k.passportNumber) rows.append({tr(T::passport), *k.passportNumber});
        if (present(k.origin)) rows.append({tr(T::origin), *k.origin});
        if (present(k.microchipLocation)) rows.append({tr(T::chipSite), *k.microchipLocation});
        if (k.microchipImplantDate) rows.append({tr(T::chipDate), date(*k.microchipImplantDate)});
        return rows;
    }

    NodePtr profileCard(const QList<std::pair<QString, QString>>& rows) const {
        // Rounds up so the left column takes the odd row: 7 rows split 4 and 3, and a single row
        // goes left with the right column empty.
        const qsizetype leftCount = (rows.size() + 1) / 2;
        const auto columnOf = [&](qsizetype from, qsizetype to) {
            QList<NodePtr> lines;
            // The label has a fixed width of 52 and the value takes the rest, which lines the
            // values up from row to row.
            for (qsizetype i = from; i < to; ++i)
                lines << padded(
                    row({{t(rows[i].first + QStringLiteral(":"), 7, false, kMuted), 0, 52},
                         {t(rows[i].second, 7, true, kInk), 1}}),
                    QMarginsF(0, 0, 0, 3));
            return column(lines);
        };
        return box(row({{columnOf(0, leftCount), 1}, {columnOf(leftCount, rows.size()), 1}}, 8),
                   BoxStyle{.fill = Qt::white,
                            .border = kLine,
                            .borderWidth = 1,
                            .corners = Corners::all(6),
                            .padX = 8,
                            .padY = 8});
    }

    // Call only when m_insight is set. The row holds one to four columns: the last weight is
    // always there, while the change and the two growth rates appear only when the insight has
    // them.
    NodePtr weightPanel() const {
        const ReportWeightInsight& w = *m_insight;
        QList<RowItem> columns;
        columns << RowItem{
            column({t(tr(T::lastWeight), 7, false, kMuted),
                    t(QString::number(w.lastGrams) + QStringLiteral(" g"), 15, true, kInk),
                    t(QStringLiteral("(") + QString::number(w.lastGrams / 1000.0, 'f', 2) +
                          QStringLiteral(" kg)"),
                      8, false, kMuted)},
                   0, Align::start, false)};
        if (w.changeGrams) {
            const qint64 change = *w.changeGrams;
            // Only a gain needs a sign added, as a negative number brings its own minus. The
            // percentage uses the same sign: a change of 45 with 1.875 percent reads "+45 g
            // (+1.9%)", and no change stands unsigned in the muted colour.
            const QString sign = change >= 1 ? QStringLiteral("+") : QString();
            QString text = sign + QString::number(change) + QStringLiteral(" g");
            if (w.changePercent)
                text += QStringLiteral(" (") + sign + QString::number(*w.changePercent, 'f', 1) +
                        QStringLiteral("%)");
            const QColor colour = change >= 1 ? kRising : change < 0 ? kRed : kMuted;
            QList<NodePtr> lines{t(tr(T::change), 7, false, kMuted), t(text, 10, true, colour)};
            if (w.previousDate)
                lines << t(QStringLiteral("vs ") + date(*w.previousDate), 7, false, kMuted);
            columns << RowItem{column(lines, 0, Align::start, false)};
        }
        // Makes one column for a growth rate, so both rates share size, accent colour and one
        // decimal place.
        const auto rate = [&](const TextPair& label, double value) {
            return RowItem{column({t(tr(label), 7, false, kMuted),
                                   t(QString::number(value, 'f', 1) + QStringLiteral(" g/day"), 9,
                                     true, m_colours.accent)},
                                  0, Align::start, false)};
        };
        if (w.growthGramsPerDay) columns << rate(T::growthRate, *w.growthGramsPerDay);
        if (w.last30DaysGramsPerDay) columns << rate(T::last30Days, *w.last30DaysGramsPerDay);
        return box(row(columns, 20), BoxStyle{.fill = m_colours.wash,
                                              .border = kLine,
                                              .borderWidth = 1,
                                              .corners = Corners::all(6),
                                              .padX = 10,
                                              .padY = 8,
                                              .minHeight = 48});
    }

    // Draws a coloured bar with a white square whose letter has the bar's own colour. The 5 points
    // of padding below part it from the body, so callers add no gap of their own.
    static NodePtr sectionTitle(const QString& title, const QColor& colour, const QString& letter) {
        const NodePtr badge = box(t(letter, 7, true, colour), BoxStyle{.fill = Qt::white,
                                                                       .corners = Corners::all(3),
                                                                       .width = 12,
                                                                       .height = 12,
                                                                       .alignX = Align::center,
                                                                       .alignY = Align::center});
        const NodePtr bar =
            box(row({{badge, 0, 12}, {t(title, 9, true, Qt::white, 1), 1}}, 6, Align::center),
                BoxStyle{.fill = colour, .corners = Corners::all(5), .padX = 8, .padY = 5});
        return padded(bar, QMarginsF(0, 0, 0, 5));
    }

    // The common cell of all three tables, headers included; only the blood parameter names use
    // their own padding, in bloodParamCell().
    static NodePtr cell(const QString& s, bool bold = false, const QColor& colour = kInk) {
        return padded(t(s, 7, bold, colour), QMarginsF(3, 2, 3, 2));
    }

    // Lists the newest weighings, each with its change from the one before.
    Table weightHistoryTable() const {
        QList<KelvixWeightRecord> records = m_p.weightRecords;
        // Sorts a copy, newest first, leaving the payload alone. The dates are compared as they
        // are stored, unparsed, and the stable sort keeps records with equal dates in payload
        // order.
        std::stable_sort(records.begin(), records.end(),
                         [](const auto& a, const auto& b) { return a.date > b.date; });
        // Must follow the sort: cutting first would keep the first eight of the payload instead of
        // the newest eight.
        records = records.mid(0, kHistoryRows);
        Table table;
        table.flex = {2, 2, 1, 2};
        table.header =
            TableRow{{cell(tr(T::date), true, kMuted), cell(tr(T::weightColumn), true, kMuted),
                      cell(tr(T::kg), true, kMuted), cell(tr(T::change), true, kMuted)}};
        for (qsizetype i = 0; i < records.size(); ++i) {
            const KelvixWeightRecord& r = records[i];
            QString change = QStringLiteral("-");
            QColor colour = kMuted;
            // With the newest on top, the row below is the earlier weighing: 2450 above 2400 gives
            // "+50 g". The last row printed has none below it and keeps the dash.
            if (i + 1 < records.size()) {
                const qint64 diff = r.weightGrams - records[i + 1].weightGrams;
                change = (diff >= 1 ? QStringLiteral("+") : QString()) + QString::number(diff) +
                         QStringLiteral(" g");
                colour = diff > 0 ? kRising : diff < 0 ? kRed : kMuted;
            }
            table.rows << TableRow{
                {cell(date(r.date)), cell(QString::number(r.weightGrams) + QStringLiteral(" g")),
                 cell(QString::number(r.weightGrams / 1000.0, 'f', 2)),
                 cell(change, false, colour)},
                i % 2 == 1 ? kZebra : QColor(Qt::white)};
        }
        return table;
    }

    // Joins the heart and breathing status into one cell. Equal labels are written once, so two
    // alike do not repeat the word, and a status without a label adds nothing.
    NodePtr vitalsStatusCell(const KittenVitalsDay& day) const {
        QStringList words;
        for (const std::optional<QString>& status :
             {day.heartRateStatus, day.respiratoryRateStatus}) {
            const QString label = kittenVitalsStatusLabel(*m_l10n, status);
            if (!label.isEmpty() && !words.contains(label)) words << label;
        }
        if (words.isEmpty()) return cell(QStringLiteral("-"), false, kMuted);
        // One cell has one text colour: the heart rate's status decides it when present, otherwise
        // the breathing status does.
        const std::optional<QString> first =
            present(day.heartRateStatus) ? day.heartRateStatus : day.respiratoryRateStatus;
        return cell(words.join(QStringLiteral(" · ")), false, kittenVitalsStatusColor(first));
    }

    Table vitalsTable() const {
        // Applies the same filter as the vitals chip, so chip and table agree until the row limit
        // cuts in.
        QList<KittenVitalsDay> days = reportUsableVitals(m_p.vitalsDays);
        // Compares day keys newest first; the cut to kVitalsRows has to come afterwards so that
        // the latest days are the ones kept.
        std::stable_sort(days.begin(), days.end(),
                         [](const auto& a, const auto& b) { return a.dayKey > b.dayKey; });
        days = days.mid(0, kVitalsRows);
        Table table;
        table.flex = {2, 2, 2, 2};
        table.header =
            TableRow{{cell(tr(T::date), true, kMuted), cell(tr(T::heartRate), true, kMuted),
                      cell(tr(T::respiration), true, kMuted), cell(tr(T::status), true, kMuted)}};
        for (qsizetype i = 0; i < days.size(); ++i) {
            const KittenVitalsDay& d = days[i];
            table.rows << TableRow{
                {cell(date(d.dayKey)),
                 cell(d.heartRateBpm ? QString::number(*d.heartRateBpm) + QStringLiteral(" bpm")
                                     : QStringLiteral("-")),
                 cell(d.respiratoryRateRpm
                          ? QString::number(*d.respiratoryRateRpm) + QStringLiteral(" rpm")
                          : QStringLiteral("-")),
                 vitalsStatusCell(d)},
                i % 2 == 0 ? kVitalsRow : QColor(Qt::white)};
        }
        return table;
    }

    // Lays the cards out in rows of at most three and adds each row to the document as its own
    // block.
    void vaccinationGrid(Document& doc) const {
        const qsizetype n = m_p.vaccinations.size();
        // Up to three cards share one row evenly. Seven make rows of 3, 3 and 1, and the lone last
        // card fills the width because shares are split among the cards of its own row. With none
        // the step would be 0, but the loop then never starts.
        const qsizetype perRow = n <= 3 ? n : 3;
        for (qsizetype start = 0; start < n; start += perRow) {
            QList<RowItem> cards;
            for (qsizetype i = start; i < std::min(n, start + perRow); ++i) {
                const KelvixVaccination& v = m_p.vaccinations[i];
                QString line = date(v.vaccinationDate);
                if (v.validUntil)
                    line += QStringLiteral(" · ") + tr(T::validUntil) + QStringLiteral(" ") +
                            date(*v.validUntil);
                cards << RowItem{
                    box(column({t(v.vaccineName, 7, true, kInk), t(line, 6, false, kMuted)}, 1),
                        BoxStyle{.fill = i % 2 == 0 ? kMintLight : kVaccineA,
                                 .corners = Corners::all(5),
                                 .padX = 6,
                                 .padY = 5}),
                    1};
            }
            doc.add(padded(row(cards, 6), QMarginsF(0, 0, 0, 4)));
        }
    }

    // A sub-parameter is indented by 10 instead of 3 and marked with ">", so it reads as belonging
    // to the parameter above it.
    NodePtr bloodParamCell(const KelvixTestResult& r, const QColor& ink) const {
        QString name = formatReportBloodParam(r.paramName);
        // The limit is checked after formatting, on the text really shown: a name of 60 characters
        // keeps its first 48 and gets an ellipsis, while one of exactly 48 stays whole.
        if (name.size() > kParamNameLimit) name = name.left(kParamNameLimit) + QStringLiteral("…");
        if (r.isSubParameter())
            return padded(
                row({{t(QStringLiteral(">"), 8, true, kMuted)}, {t(name, 7, false, ink), 1}}, 4),
                QMarginsF(10, 4, 3, 4));
        return padded(t(name, 7, false, ink), QMarginsF(3, 4, 3, 4));
    }

    // The lab's own wording wins over the number, and a dash stands in when there is neither. A
    // value of 7 with unit "mmol/L" and no text gives "7.0 mmol/L".
    static QString resultText(const KelvixTestResult& r) {
        QString value = r.valueText ? *r.valueText
                        : r.value   ? realText(*r.value)
                                    : QStringLiteral("-");
        if (r.unit) value += QStringLiteral(" ") + *r.unit;
        // Removes the space left over when the value text or the unit is set but empty.
        return value.trimmed();
    }

    // Adds one test as a titled table. Laboratory and abnormal count join the title only when
    // there is something to say, so it can be as short as panel name and date.
    void bloodBlock(Document& doc, const KelvixBloodTestDetail& detail) const {
        QString title = tr(T::bloodPanel) + QStringLiteral(" · ") + date(detail.testDate);
        if (present(detail.labName)) title += QStringLiteral(" · ") + *detail.labName;
        const qsizetype abnormal = detail.abnormalCount();
        if (abnormal >= 1) title += QStringLiteral(" · %1 %2").arg(abnormal).arg(tr(T::abnormal));
        doc.add(sectionTitle(title, kRed, QStringLiteral("B")), true);
        Table table;
        // Shares of the width: of 8 parts the parameter name gets 3, the flag 1, and result and
        // reference range 2 each.
        table.flex = {3, 2, 1, 2};
        table.rule = kLine;
        table.ruleWidth = 0.3;
        table.header =
            TableRow{{cell(tr(T::parameter), true, Qt::white), cell(tr(T::result), true, Qt::white),
                      cell(tr(T::flag), true, Qt::white), cell(tr(T::refRange), true, Qt::white)},
                     kRed};
        const QList<KelvixTestResult> results = detail.testResults.mid(0, kBloodRows);
        for (qsizetype i = 0; i < results.size(); ++i) {
            const KelvixTestResult& r = results[i];
            QColor ink = kInk;
            QColor fill = i % 2 == 1 ? kZebra : QColor(Qt::white);
            // A high or low result replaces the striped background and colours every cell but the
            // range. The match is exact: any other flag is printed as it is, in the ordinary ink,
            // and an unset one leaves its cell empty.
            if (r.flag == QStringLiteral("HIGH")) {
                ink = kRed;
                fill = kAbnormalBg;
            } else if (r.flag == QStringLiteral("LOW")) {
                ink = kBlue;
                fill = kLowBg;
            }
            // Stays empty unless both limits are known, as the "to" form cannot show a one-sided
            // range. Limits 0.5 and 2 read "0.5 to 2.0".
            QString reference;
            if (r.parameter && r.parameter->catRefMin && r.parameter->catRefMax)
                reference = realText(*r.parameter->catRefMin) + QStringLiteral(" to ") +
                            realText(*r.parameter->catRefMax);
            table.rows << TableRow{
                {bloodParamCell(r, ink), cell(resultText(r), false, ink),
                 cell(r.flag.value_or(QString()), false, ink), cell(reference, false, kMuted)},
                fill};
        }
        doc.add(std::move(table));
        doc.addGap(5);
    }

    // The title takes the width the date leaves over, so a long title wraps instead of pushing the
    // date out. The description is held to two lines.
    NodePtr eventRow(const KelvixEvent& event) const {
        QList<NodePtr> lines{
            row({{t(event.title, 8, true, kInk), 1}, {t(date(event.eventAt), 7, false, kMuted)}}, 6,
                Align::start, Spread::between)};
        if (present(event.description)) lines << t(*event.description, 7, false, kMuted, 2);
        return padded(column(lines), QMarginsF(0, 0, 0, 3));
    }

    // Long notes are held to four lines of content to keep the report short; a note without
    // content is a card with its title only.
    NodePtr noteCard(const KelvixNote& note) const {
        QList<NodePtr> lines{t(note.title, 8, true, kInk)};
        if (present(note.content)) lines << t(*note.content, 7, false, kMuted, 4);
        return padded(
            box(column(lines, 1),
                BoxStyle{.fill = kNoteBg, .corners = Corners::all(5), .padX = 7, .padY = 7}),
            QMarginsF(0, 0, 0, 3));
    }

    // A reference, not a copy: the payload, like the charts below, must live until build() has
    // returned.
    const KelvixHealthReportPayload& m_p;
    bool m_sensitive;
    const ReportCharts& m_charts;
    // Owned by this layout, so it holds the report's language without touching the app's current
    // one.
    std::unique_ptr<AppLocalizations> m_l10n;
    Accent m_colours;
    std::optional<ReportWeightInsight> m_insight;
    std::optional<KelvixWeightRecord> m_lastWeight;
    qsizetype m_abnormalTotal = 0;
};

bool reportIsHungarian(const KelvixHealthReportPayload& payload) {
    return payload.languageCode == QLatin1String("hu");
}

// Picks the chart titles' language straight from the text pair, because the charts are painted
// before a ReportLayout with its localisations exists. Its language rule must stay the same as the
// constructor's, or titles and body would differ.
QString reportText(const KelvixHealthReportPayload& payload, const TextPair& pair) {
    return reportIsHungarian(payload) ? pair.hu() : pair.en();
}

// The temporary layout lives until build() has returned, and the caller's payload and charts
// outlast it, so its references hold.
QByteArray layoutWithCharts(const KelvixHealthReportPayload& payload, bool canViewSensitive,
                            const ReportCharts& charts) {
    return ReportLayout(payload, canViewSensitive, charts).build();
}

}  // namespace

// The whole synchronous run: charts first, as the layout needs their finished bytes, then the
// pages. It blocks until done, so callers on the UI thread should use the asynchronous function
// below.
QByteArray layoutKelvixHealthReportPdf(const KelvixHealthReportPayload& payload,
                                       bool canViewSensitive) {
    const Accent colours = accentColours(payload.accentArgb);
    ReportCharts charts;
    const QList<ReportChartPoint> weights = weightChartPoints(payload);
    // A line needs two points; with fewer the chart stays unset. Ten points still get every marker
    // and eleven switch to sparse ones, while the flag after the points stays true up to sixteen.
    if (weights.size() >= 2)
        charts.weight = paintReportAreaChartPng(
            colours.accent, weights.size() > 10 ? ReportMarkerMode::sparse : ReportMarkerMode::all,
            weights, weights.size() <= 16, reportText(payload, T::weightTrend),
            QStringLiteral("kg"), QStringLiteral("kg"));
    // Uses the tint instead of the accent, which tells it apart from the weight chart printed just
    // above, and sparse markers whatever the number of points.
    const QList<ReportChartPoint> activity = activityChartPoints(payload);
    if (activity.size() >= 2)
        charts.activity = paintReportAreaChartPng(colours.tint, ReportMarkerMode::sparse, activity,
                                                  false, reportText(payload, T::activityTrend),
                                                  QStringLiteral("km"), QStringLiteral("km"));
    // Unset when no comparison can be built from the payload, and the report then goes without
    // this chart.
    if (const auto comparison = buildReportWeightActivityComparison(payload))
        charts.comparison = paintReportComparisonChartPng(colours.tint, 162, *comparison,
                                                          reportText(payload, T::weightVsActivity));
    return layoutWithCharts(payload, canViewSensitive, charts);
}

// Takes the payload by value, because a coroutine can outlast the caller's own object while it is
// suspended; it is then moved into the worker, which owns it until the layout is done.
QCoro::Task<QByteArray> generateKelvixHealthReportPdfBytes(KelvixHealthReportPayload payload,
                                                           bool canViewSensitive) {
    // The faces are registered here, once, before any worker measures text.
    kelvixReportFontFamily();
    // The charts one after the other, then the pages, all off the UI thread.
    auto laying = QtConcurrent::run([payload = std::move(payload), canViewSensitive] {
        return layoutKelvixHealthReportPdf(payload, canViewSensitive);
    });
    // Suspends without blocking the calling thread until the worker has finished. An exception
    // from the layout is carried by the future and comes out here, so it reaches whoever awaits
    // this task.
    QByteArray bytes = co_await std::move(laying);
    co_return bytes;
}
