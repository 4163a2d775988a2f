/*
 * Groups a blood panel's results into ordered cards and words their cells, title and dates.
 * Grouping keeps the raw category key on each card, and the title function later turns that key
 * into a heading, so ordering never depends on the language. Both cell formatters end in the same
 * number routine and the same dash for a gap. The age takes its test date already parsed but
 * parses the birth text itself. Nothing is stored between calls.
 */
#include "core/pet_health/kitten_blood_test_rules.h"

#include "l10n/app_localizations.h"
#include "models/iso_time.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

const QString kBloodDash = QString::fromUtf8("—");

}  // namespace

QString kittenBloodNoCacheErrorText() {
    return QStringLiteral("Bad state: ") + QLatin1String(kNoCachedBloodTest);
}

QList<KittenBloodCategory> kittenBloodCategories(const KelvixBloodTestDetail& detail) {
    QList<KittenBloodCategory> groups;
    for (const KelvixTestResult& result : detail.testResults) {
        // A result without a parameter and one whose parameter has no category share the OTHER
        // card.
        const QString key = result.parameter && result.parameter->category
                                ? *result.parameter->category
                                : QStringLiteral("OTHER");
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const KittenBloodCategory& g) { return g.key == key; });
        // Appending at the first sight of a key leaves the groups in order of appearance, which
        // the ranking below relies on.
        if (it == groups.end())
            groups.append({key, {result}});
        else
            it->results.append(result);
    }
    // The two main panels lead; the rest keep the order they first appear in.
    auto rank = [](const KittenBloodCategory& g) {
        // The match is exact, so a key in another letter case ranks with the rest.
        if (g.key == u"HEMATOLOGY") return 0;
        if (g.key == u"CHEMISTRY") return 1;
        return 2;
    };
    // The sort must be stable because all other categories tie at 2: OTHER, CHEMISTRY, LIPIDS,
    // HEMATOLOGY becomes HEMATOLOGY, CHEMISTRY, OTHER, LIPIDS.
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    auto order = [](const KelvixTestResult& r) {
        return r.parameter ? r.parameter->sortOrder : qint64(0);
    };
    for (KittenBloodCategory& group : groups)
        std::stable_sort(group.results.begin(), group.results.end(),
                         [&](const auto& a, const auto& b) { return order(a) < order(b); });
    return groups;
}

QString kittenBloodCategoryTitle(const QString& key, const AppLocalizations& l10n) {
    if (key == u"HEMATOLOGY") return l10n.text(KittenBloodTestTexts::hematology);
    if (key == u"CHEMISTRY") return l10n.text(KittenBloodTestTexts::chemistry);
    // Lowering the whole key first leaves one capital per word: LIVER_PANEL becomes "Liver Panel".
    // Doubled underscores give empty pieces, which have no first letter to raise.
    QStringList pieces =
        QString(key).replace(QLatin1Char('_'), QLatin1Char(' ')).toLower().split(QLatin1Char(' '));
    for (QString& piece : pieces)
        if (!piece.isEmpty()) piece[0] = piece[0].toUpper();
    return pieces.join(QLatin1Char(' '));
}

QString kittenBloodFormatNumber(double number) {
    if (std::isfinite(number) && number == std::floor(number))
        return QString::number(number, 'f', 0);
    QString text = QString::number(number, 'f', 2);
    // Only digits after a point may be cut, and the point stops the loop: 100.001 becomes
    // "100.00", then "100". A non-finite number has no point and passes unchanged.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text;
}

QString kittenBloodFormatValue(const KelvixTestResult& result) {
    // A blank value text counts as absent, so the number still gets its chance.
    if (result.valueText && !result.valueText->trimmed().isEmpty())
        return result.valueText->trimmed();
    if (!result.value) return kBloodDash;
    return kittenBloodFormatNumber(*result.value);
}

QString kittenBloodFormatReference(const KelvixTestResult& result, const QString& species) {
    if (!result.parameter) return kBloodDash;
    const KelvixBloodTestParameter& p = *result.parameter;
    const bool second = species.toUpper().contains(QLatin1String("CAT2"));
    const std::optional<double> low = second ? p.cat2RefMin : p.catRefMin;
    const std::optional<double> high = second ? p.cat2RefMax : p.catRefMax;
    // Both limits must come from the chosen set; a gap in the second set is not filled from the
    // first.
    if (!low || !high) return kBloodDash;
    return kittenBloodFormatNumber(*low) + QStringLiteral(" - ") + kittenBloodFormatNumber(*high);
}

bool kittenBloodLooksReadable(const QString& text) {
    if (text.contains(QLatin1String("I?"))) return false;
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c.unicode() >= 0x80 && c.unicode() <= 0x9F; });
}

std::optional<QDateTime> kittenBloodParseDate(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return parseLenientIsoDateTime(text);
}

QString kittenBloodLongDate(const QDateTime& date) {
    // The date's own fields: a UTC time keeps its UTC day.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(date.date(), QStringLiteral("MMMM d, yyyy"));
}

std::optional<QString> kittenBloodAgeAtDate(const QString& birthDate,
                                            const std::optional<QDateTime>& testDate,
                                            const AppLocalizations& l10n) {
    namespace T = KittenBloodTestTexts;
    const std::optional<QDateTime> born = kittenBloodParseDate(birthDate);
    if (!born || !testDate) return std::nullopt;
    const QDate b = born->date();
    const QDate t = testDate->date();
    int years = t.year() - b.year();
    // A year counts only once the birthday is reached: born 15 March 2025, tested 14 March 2026
    // gives 0 years, then 12 - 1 = 11 months below.
    if (t.month() < b.month() || (t.month() == b.month() && t.day() < b.day())) --years;
    if (years == 1) return l10n.text(T::oneYear);
    if (years > 1) return l10n.text(T::years).arg(years);
    int months = (t.year() - b.year()) * 12 + t.month() - b.month();
    if (t.day() < b.day()) --months;
    // The floor of 1 keeps a kitten tested within its first month from reading as zero months.
    return l10n.text(T::months).arg(std::max(months, 1));
}
