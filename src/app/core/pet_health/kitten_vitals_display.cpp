/*
 * Turns a pet's heart and breathing rates and their status words into the text, colours, chips and
 * chart points that screens show. Each status word goes through one classifier, so its label and
 * its colour rest on the same reading. A rate counts only when it is present and at least 1, a
 * test shared by the lines, the chips and the chart. The compact column is built from the pet's
 * ordinary lines, with blanks filled in. Nothing is kept between calls, and the current time is
 * passed in by the caller.
 */
#include "core/pet_health/kitten_vitals_display.h"

#include "l10n/app_localizations.h"
#include "models/kelvix_models.h"
#include "models/kitten_records.h"

#include <QDate>
#include <QStringList>

namespace {

// `none` means an absent or empty status and `other` a non-empty word outside the vocabulary. They
// stay apart because `other` is shown as text while `none` shows nothing.
enum class VitalsWord { none, normal, elevated, lower, calculating, notEnough, other };

// Upper-casing comes first, so "high" and "HIGH" both give `elevated`. Nothing is trimmed: a word
// with a stray space ends up as `other`.
VitalsWord vitalsWordOf(const std::optional<QString>& status) {
    if (!status || status->isEmpty()) return VitalsWord::none;
    const QString word = status->toUpper();
    if (word == QLatin1String("NORMAL")) return VitalsWord::normal;
    if (word == QLatin1String("ELEVATED") || word == QLatin1String("HIGH"))
        return VitalsWord::elevated;
    if (word == QLatin1String("LOWER") || word == QLatin1String("LOW")) return VitalsWord::lower;
    if (word == QLatin1String("CALCULATING_BASELINE")) return VitalsWord::calculating;
    if (word == QLatin1String("NOT_ENOUGH_DATA_TODAY") || word == QLatin1String("NOT_ENOUGH_DATA"))
        return VitalsWord::notEnough;
    return VitalsWord::other;
}

// Zero and negative rates count as absent, so no caller here shows "0 bpm" or plots a point at
// zero.
bool vitalsRatePresent(const std::optional<qint64>& rate) {
    return rate && *rate >= 1;
}

// The rate wins over the status as the text, but the raw status is carried along either way. With
// 72 and "HIGH" the heart line reads "72 bpm"; with no rate and "HIGH" it reads "Elevated".
std::optional<KittenVitalLineData> vitalsLineOf(const AppLocalizations& l10n, KittenVitalKind kind,
                                                const std::optional<qint64>& rate,
                                                const std::optional<QString>& status) {
    if (vitalsRatePresent(rate))
        return KittenVitalLineData{kind, kittenVitalValueText(kind, *rate), status};
    // The empty check matters because an empty word has an empty label and would otherwise produce
    // a line with no text.
    if (status && !status->isEmpty())
        return KittenVitalLineData{kind, kittenVitalsStatusLabel(l10n, status), status};
    return std::nullopt;
}

// Unlike a line, a chip shows rate and status together. With no rate and "LOW", the heart chip has
// the vital's name as title and "Lower" as subtitle; with 72 and no status it has "72 bpm" and an
// empty subtitle.
std::optional<KittenVitalChipData> vitalsChipOf(const AppLocalizations& l10n, KittenVitalKind kind,
                                                const std::optional<qint64>& rate,
                                                const std::optional<QString>& status,
                                                const TextPair& name) {
    if (!vitalsRatePresent(rate) && !(status && !status->isEmpty())) return std::nullopt;
    KittenVitalChipData chip;
    chip.kind = kind;
    chip.title = vitalsRatePresent(rate) ? kittenVitalValueText(kind, *rate) : l10n.text(name);
    chip.subtitle = kittenVitalsStatusLabel(l10n, status);
    chip.status = status;
    return chip;
}

QDateTime vitalsDayDate(const QString& dayKey, const QDateTime& now) {
    const QStringList parts = dayKey.split(QLatin1Char('-'));
    // A key such as "2024-03" splits into two parts and is placed at `now`.
    if (parts.size() != 3) return now;
    bool yearOk = false, monthOk = false, dayOk = false;
    const int year = parts[0].toInt(&yearOk);
    const int month = parts[1].toInt(&monthOk);
    const int day = parts[2].toInt(&dayOk);
    // Building the date before the flags are checked does no harm: a failed toInt gives 0, and
    // QDate turns impossible numbers into an invalid date instead of failing.
    const QDate date(year, month, day);
    // Three parts that make no calendar date (letters, a 13th month) cannot
    // be placed on their day: like a key of another shape, at `now`.
    if (!yearOk || !monthOk || !dayOk || !date.isValid()) return now;
    return QDateTime(date, QTime(0, 0));
}

}  // namespace

QString kittenVitalsStatusLabel(const AppLocalizations& l10n,
                                const std::optional<QString>& status) {
    switch (vitalsWordOf(status)) {
        case VitalsWord::none:
            return {};
        case VitalsWord::normal:
            return l10n.text(KittenVitalsTexts::normal);
        case VitalsWord::elevated:
            return l10n.text(KittenVitalsTexts::elevated);
        case VitalsWord::lower:
            return l10n.text(KittenVitalsTexts::lower);
        case VitalsWord::calculating:
            return l10n.text(KittenVitalsTexts::calculatingBaseline);
        case VitalsWord::notEnough:
            return l10n.text(KittenVitalsTexts::notEnoughData);
        // The dereference relies on the classifier, which gives `other` only for a status that is
        // present and not empty.
        case VitalsWord::other:
            return *status;
    }
    return {};
}

// The values are read as alpha, red, green, blue, so the leading FF makes each colour opaque.
// Missing data and an absent status share the grey at the end, while an unknown word gets its own
// violet.
QColor kittenVitalsStatusColor(const std::optional<QString>& status) {
    switch (vitalsWordOf(status)) {
        case VitalsWord::normal:
            return QColor::fromRgba(0xFF000000);
        case VitalsWord::elevated:
            return QColor::fromRgba(0xFFDC2626);
        case VitalsWord::lower:
            return QColor::fromRgba(0xFF2563EB);
        case VitalsWord::calculating:
            return QColor::fromRgba(0xFFD97706);
        case VitalsWord::other:
            return QColor::fromRgba(0xFF7C3AED);
        case VitalsWord::notEnough:
        case VitalsWord::none:
            break;
    }
    return QColor::fromRgba(0xFF757575);
}

// Here, as in the icon and value text below, whatever is not `heart` is treated as breathing, so a
// further kind would need its own branch in all three.
QColor kittenVitalsKindColor(KittenVitalKind kind) {
    return kind == KittenVitalKind::heart ? QColor::fromRgba(0xFFDC2626)
                                          : QColor::fromRgba(0xFF0EA5E9);
}

QString kittenVitalsKindIconName(KittenVitalKind kind) {
    return kind == KittenVitalKind::heart ? QStringLiteral("vital_heart")
                                          : QStringLiteral("vital_breath");
}

// The number is written without grouping and the rate is not checked; callers filter out values
// below 1 first.
QString kittenVitalValueText(KittenVitalKind kind, qint64 rate) {
    return QString::number(rate) +
           (kind == KittenVitalKind::heart ? QStringLiteral(" bpm") : QStringLiteral(" rpm"));
}

QList<KittenVitalLineData> kittenVitalLinesForPet(const AppLocalizations& l10n,
                                                  const TractivePet& pet) {
    QList<KittenVitalLineData> lines;
    // A pet that does not show vitals gives an empty list even when it carries rates.
    if (!pet.showVitalsUi()) return lines;
    if (auto heart =
            vitalsLineOf(l10n, KittenVitalKind::heart, pet.heartRateBpm, pet.heartRateStatus))
        lines << *heart;
    if (auto breath = vitalsLineOf(l10n, KittenVitalKind::respiratory, pet.respiratoryRateRpm,
                                   pet.respiratoryRateStatus))
        lines << *breath;
    return lines;
}

QList<KittenVitalLineData> kittenVitalsCompactLines(const AppLocalizations& l10n,
                                                    const TractivePet* pet) {
    KittenVitalLineData heart{KittenVitalKind::heart, {}, std::nullopt};
    KittenVitalLineData breath{KittenVitalKind::respiratory, {}, std::nullopt};
    if (pet) {
        // Lines are placed by kind, not by position: a pet with only a breathing rate returns a
        // single line, which must still land in the second slot.
        for (const KittenVitalLineData& line : kittenVitalLinesForPet(l10n, *pet))
            (line.kind == KittenVitalKind::heart ? heart : breath) = line;
    }
    return {heart, breath};
}

QList<KittenVitalChipData> kittenVitalsSectionChips(const AppLocalizations& l10n,
                                                    const TractivePet& pet) {
    QList<KittenVitalChipData> chips;
    if (!pet.showVitalsUi()) return chips;
    if (auto heart = vitalsChipOf(l10n, KittenVitalKind::heart, pet.heartRateBpm,
                                  pet.heartRateStatus, KittenVitalsTexts::heartRate))
        chips << *heart;
    if (auto breath = vitalsChipOf(l10n, KittenVitalKind::respiratory, pet.respiratoryRateRpm,
                                   pet.respiratoryRateStatus, KittenVitalsTexts::respiratoryRate))
        chips << *breath;
    return chips;
}

QList<KelvixChartPoint> kittenVitalsChartPoints(const QList<KittenVitalsDay>& days,
                                                KittenVitalKind kind, const QDateTime& now) {
    QList<KelvixChartPoint> points;
    for (const KittenVitalsDay& day : days) {
        const std::optional<qint64>& rate =
            kind == KittenVitalKind::heart ? day.heartRateBpm : day.respiratoryRateRpm;
        // A day without the rate is left out, so rates of 70, none and 74 give two points, not
        // three.
        if (!vitalsRatePresent(rate)) continue;
        KelvixChartPoint point;
        // A key that cannot be read moves the point to `now`, yet the day label below still shows
        // the key as given.
        point.date = vitalsDayDate(day.dayKey, now);
        point.value = double(*rate);
        point.valueLabel = kittenVitalValueText(kind, *rate);
        point.dayLabel = day.dayKey;
        points << point;
    }
    return points;
}
