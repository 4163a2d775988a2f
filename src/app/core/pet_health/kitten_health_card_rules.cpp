/*
 * Works out the texts, colours, corner radii and ordering that a kitten's health cards and home
 * chips show. Each function depends only on its arguments, and the current day or time is passed
 * in, so the same input gives the same result. Optional input leads to a neutral colour, an empty
 * result or a fallback text. The summary byline is built on the day formatter, and the
 * weight-change label on the gram conversion, so a change to either helper shows in both places.
 */
#include "core/pet_health/kitten_health_card_rules.h"

#include "core/base/rounding.h"
#include "l10n/app_localizations.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// A missing sex becomes an empty string, which matches neither word and so takes the callers'
// neutral path.
QString kittenUpperSex(const std::optional<QString>& sex) {
    return sex ? sex->toUpper() : QString();
}

}  // namespace

bool kittenHealthCardsSideBySide(double windowWidth) {
    return windowWidth >= kKittenHealthSideBySideWidth;
}

QString kittenHealthSexIcon(const std::optional<QString>& sex) {
    const QString s = kittenUpperSex(sex);
    // FEMALE has to be tested first because it contains MALE; in the other order every female
    // would get the male icon.
    if (s.contains(QLatin1String("FEMALE"))) return QStringLiteral("female");
    if (s.contains(QLatin1String("MALE"))) return QStringLiteral("male");
    return {};
}

QColor kittenHealthBorderColor(const std::optional<QString>& sex) {
    const QString s = kittenUpperSex(sex);
    QColor c;
    if (s.contains(QLatin1String("FEMALE"))) {
        c = QColor::fromRgba(0xFFF38FB6);
    } else if (s.contains(QLatin1String("MALE"))) {
        c = QColor::fromRgba(0xFF6FB1F0);
    } else {
        // The neutral grey returns here and stays opaque; only the two sex colours reach the 75
        // percent alpha below.
        return QColor::fromRgba(0xFFE0E0E0);
    }
    c.setAlphaF(0.75f);
    return c;
}

QColor kittenHealthWeightChangeColor(std::optional<qint64> grams) {
    // No known change and a change of exactly zero share the grey.
    if (!grams || *grams == 0) return QColor::fromRgba(0xFF9CA3AF);
    return *grams > 0 ? QColor::fromRgba(0xFF059669) : QColor::fromRgba(0xFFDC2626);
}

std::optional<QString> formatKittenHealthAge(const AppLocalizations& l10n,
                                             const std::optional<QDateTime>& birthAt,
                                             const QDate& today) {
    if (!birthAt || !birthAt->isValid()) return std::nullopt;
    const QDate birth = birthAt->date();
    int years = today.year() - birth.year();
    // Takes back the year while this year's birthday is still ahead. Born 20 November 2025, on 10
    // May 2026: 1 becomes 0 years, and the months come to 12 + 5 - 11 = 6, less 1 for the day, so
    // 5.
    if (today.month() < birth.month() ||
        (today.month() == birth.month() && today.day() < birth.day()))
        --years;
    if (years == 1) return l10n.text(KittenHealthTexts::oneYearOld);
    if (years > 1) return l10n.text(KittenHealthTexts::yearsOld).arg(years);
    int months = (today.year() - birth.year()) * 12 + today.month() - birth.month();
    if (today.day() < birth.day()) --months;
    months = std::max(months, 1);
    return l10n.text(KittenHealthTexts::monthsOld).arg(months);
}

QString formatKittenHealthShortDay(const QDate& date) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("MMM d"));
}

std::optional<KelvixWeightRecord> kittenHealthNewestWeight(
    const QList<KelvixWeightRecord>& records) {
    if (records.isEmpty()) return std::nullopt;
    QList<KelvixWeightRecord> sorted = records;
    // Dates compare as they are stored, without parsing. Stability matters for equal dates: the
    // record later in the list stays last and is the one returned.
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const KelvixWeightRecord& a, const KelvixWeightRecord& b) { return a.date < b.date; });
    return sorted.last();
}

QString formatKittenHealthSummaryDay(const QString& text) {
    if (text.isEmpty()) return text;
    const std::optional<QDateTime> at = parseKelvixDate(text);
    // A text that does not parse is shown as it came, so only an empty one drops the period from
    // the byline.
    if (!at || !at->isValid()) return text;
    return formatKittenHealthShortDay(at->date());
}

QString kittenHealthSummaryByline(const AppLocalizations& l10n,
                                  const KelvixHealthSummary& summary) {
    const QString label = l10n.text(KittenHealthTexts::summaryBy);
    const QString start = formatKittenHealthSummaryDay(summary.reportPeriodStart);
    const QString end = formatKittenHealthSummaryDay(summary.reportPeriodEnd);
    // The period needs both ends; with one empty, the label stands alone.
    if (start.isEmpty() || end.isEmpty()) return label;
    return label + QStringLiteral(" · ") + start + QStringLiteral(" – ") + end;
}

QStringList kelvixHealthSummaryLines(const QString& text) {
    QStringList kept;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) kept << line.trimmed();
    }
    // With fewer than two non-blank lines the whole text is one entry. Blank input therefore gives
    // a list holding one empty string, not an empty list.
    if (kept.size() < 2) return {text.trimmed()};
    return kept;
}

QString kittenHealthAvatarInitial(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("?");
    // A letter outside the basic plane takes two code units.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

int kittenHealthAvatarDecodeWidth(double size) {
    // Two pixels per unit of size, rounded to the nearest: 18.3 gives 37.
    return int(std::lround(2 * size));
}

QList<KelvixWeightDiff> kittenHomeOrderedDiffs(const QList<KelvixWeightDiff>& diffs) {
    QList<KelvixWeightDiff> sorted = diffs;
    // Names that differ only in letter case tie and keep their incoming order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const KelvixWeightDiff& a, const KelvixWeightDiff& b) {
                         return a.name.toLower() < b.name.toLower();
                     });
    return sorted;
}

std::optional<qint64> kittenHomeDiffGrams(const KelvixWeightDiff& diff) {
    // Stored grams win over kilograms, even when they are 0. The finite check comes before
    // rounding because NaN and infinity have no integer value; 0.25 kg gives 250.
    if (diff.diffGrams) return diff.diffGrams;
    if (diff.diffKg && std::isfinite(*diff.diffKg))
        return roundHalfAwayFromZeroToInt(*diff.diffKg * 1000);
    return std::nullopt;
}

QString kittenHomeDiffLabel(const KelvixWeightDiff& diff) {
    // Tests whether a difference exists, not its size, so a change of 0 still counts and the last
    // weight appears only when no difference is known.
    if (const auto grams = kittenHomeDiffGrams(diff)) return formatKelvixWeightDiffGrams(*grams);
    if (diff.lastWeightGrams) return QString::number(*diff.lastWeightGrams) + QStringLiteral(" g");
    return QStringLiteral("\u2014");
}

QString formatVitalsDataAgeLabel(const QDateTime& fetchedAt, const QDateTime& now) {
    // Seconds are cut down to whole minutes, and a fetch time ahead of now counts as age 0.
    const qint64 minutes = std::max<qint64>(0, fetchedAt.secsTo(now) / 60);
    if (minutes <= 119) return QStringLiteral("Age: %1m").arg(minutes);
    // Counting in half hours makes the rounding a whole-number step. 134 minutes is 4.47 halves,
    // so 4 and "2h"; 135 is 4.5, so 5 and "2.5h".
    const qint64 halfHours = roundHalfAwayFromZeroToInt(double(minutes) / 60.0 * 2.0);
    const QString hours = halfHours % 2 == 0 ? QString::number(halfHours / 2)
                                             : QString::number(halfHours / 2.0, 'f', 1);
    return QStringLiteral("Age: %1h").arg(hours);
}

HomeKittenChipCorners homeKittenHealthChipBorderRadius(bool attached, bool left) {
    constexpr double outer = 20;
    constexpr double inner = 4;
    HomeKittenChipCorners c;
    // Being attached flattens only the top corners; the bottom ones depend on the side alone. An
    // attached left chip gets 4 and 4 on top, 20 and 4 below.
    c.topLeft = attached ? inner : (left ? outer : inner);
    c.topRight = attached ? inner : (left ? inner : outer);
    c.bottomLeft = left ? outer : inner;
    c.bottomRight = left ? inner : outer;
    return c;
}
