/*
 * Turns one kitten's stored records into the texts of its health detail: profile rows, masked
 * numbers, the last weight with its change, filtered activities and report headings. The functions
 * depend on their arguments alone, with today's date passed in, so they share no state and need no
 * order of calls. Dates to be shown or filtered pass through kittenDetailDate, and the caller
 * decides whether a rejected text is dropped or shown as it came. Weights are ordered by their raw
 * date text instead, so a weigh-in with an unreadable date still counts.
 */
#include "core/pet_health/kitten_health_detail_rules.h"

#include "core/pet_health/kitten_health_card_rules.h"
#include "l10n/app_localizations.h"
#include "models/iso_time.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace T = KittenDetailTexts;

std::optional<QDateTime> kittenDetailDate(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    return parseLenientIsoDateTime(*text);
}

QString formatKittenDetailDate(const QDateTime& date) {
    // The date's own fields: a UTC time keeps its UTC day.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(date.date(), QStringLiteral("MMM d, yyyy"));
}

QString formatKittenDetailDateOrRaw(const QString& text) {
    const auto date = kittenDetailDate(text);
    return date ? formatKittenDetailDate(*date) : text;
}

QString formatKittenDetailSex(const QString& sex) {
    // The tests compare the whole upper-cased text, so "male" gives "Male" and their order does
    // not matter.
    const QString upper = sex.toUpper();
    if (upper == QLatin1String("MALE_NEUTERED")) return QStringLiteral("Male (Neutered)");
    if (upper == QLatin1String("FEMALE_NEUTERED")) return QStringLiteral("Female (Neutered)");
    if (upper == QLatin1String("MALE")) return QStringLiteral("Male");
    if (upper == QLatin1String("FEMALE")) return QStringLiteral("Female");
    // Other texts are title-cased: "not_known" becomes "not known", then "Not Known". The copy is
    // needed because replace works in place, and skipping empty parts guarantees that word[0]
    // exists.
    QStringList words;
    for (QString word : QString(sex)
                            .replace(QLatin1Char('_'), QLatin1Char(' '))
                            .toLower()
                            .split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        word[0] = word[0].toUpper();
        words << word;
    }
    return words.join(QLatin1Char(' '));
}

QList<KittenInfoRow> kittenProfileRows(const AppLocalizations& l10n, const KelvixKitten& kitten,
                                       const QDate& today) {
    QList<KittenInfoRow> rows;
    // The name gets its row even when empty, unlike the values below.
    rows.append({l10n.text(T::name), kitten.name});
    auto text = [&](const TextPair& label, const std::optional<QString>& value) {
        if (value && !value->isEmpty()) rows.append({l10n.text(label), *value});
    };
    auto date = [&](const TextPair& label, const std::optional<QString>& value) {
        if (const auto at = kittenDetailDate(value))
            rows.append({l10n.text(label), formatKittenDetailDate(*at)});
    };
    text(T::breed, kitten.breed);
    if (kitten.sex && !kitten.sex->isEmpty())
        rows.append({l10n.text(T::sex), formatKittenDetailSex(*kitten.sex)});
    const auto birth = kittenDetailDate(kitten.birthDate);
    // The dereference relies on formatKittenHealthAge giving a text whenever there is a birth
    // date, so it must stay behind this test.
    if (birth) rows.append({l10n.text(T::age), *formatKittenHealthAge(l10n, birth, today)});
    date(T::birth, kitten.birthDate);
    date(T::adoption, kitten.adoptionDate);
    text(T::origin, kitten.origin);
    text(T::chipLocation, kitten.microchipLocation);
    date(T::chipDate, kitten.microchipImplantDate);
    return rows;
}

KittenSensitiveDisplay kittenSensitiveDisplay(const std::optional<QString>& value, bool revealed,
                                              bool loading, bool loaded) {
    const bool hasValue = value && !value->trimmed().isEmpty();
    KittenSensitiveDisplay out;
    // Without a value the dash appears only once loading has finished. Until then the dots are
    // shown, so a number not yet known looks like a hidden one.
    if (hasValue)
        out.value = revealed ? value->trimmed() : QStringLiteral(".....");
    else
        out.value = (loaded && !loading) ? QStringLiteral("—") : QStringLiteral(".....");
    // Before the load the toggle stays even without a value, since one may still arrive;
    // afterwards a missing number has nothing to reveal.
    out.toggle = hasValue || !loaded;
    return out;
}

QList<KelvixWeightRecord> kittenWeightsByDate(const QList<KelvixWeightRecord>& records) {
    QList<KelvixWeightRecord> sorted = records;
    // Text order matches time order only while the dates share one ISO format. Being stable, the
    // sort keeps weigh-ins of the same date in input order, so the later of them counts as the
    // last.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.date < b.date; });
    return sorted;
}

std::optional<KittenLastWeightPanel> kittenLastWeightPanel(
    const AppLocalizations& l10n, const QList<KelvixWeightRecord>& records) {
    if (records.isEmpty()) return std::nullopt;
    const QList<KelvixWeightRecord> sorted = kittenWeightsByDate(records);
    const KelvixWeightRecord& last = sorted.last();
    KittenLastWeightPanel panel;
    panel.grams = QString::number(last.weightGrams) + QStringLiteral(" g");
    panel.kilograms = QStringLiteral("(") +
                      QString::number(double(last.weightGrams) / 1000.0, 'f', 2) +
                      QStringLiteral(" kg)");
    const std::optional<KelvixWeightRecord> previous =
        sorted.size() >= 2 ? std::optional(sorted.at(sorted.size() - 2)) : std::nullopt;
    // If the last date does not parse, the line stays empty even when the previous one does; if
    // only the previous fails, the last stands alone.
    if (const auto lastAt = kittenDetailDate(last.date)) {
        const auto previousAt = previous ? kittenDetailDate(previous->date) : std::nullopt;
        panel.dateLine = previousAt ? l10n.text(T::recordedWithPrevious)
                                          .arg(formatKittenDetailDate(*lastAt),
                                               formatKittenDetailDate(*previousAt))
                                    : formatKittenDetailDate(*lastAt);
    }
    if (previous) {
        // For 4000 g and then 4100 g this is 100, giving "+100 g", "up" and 100 / 4000 × 100 =
        // "+2.5%". The minus sign of a loss comes from the number itself.
        const qint64 change = last.weightGrams - previous->weightGrams;
        panel.hasChange = true;
        panel.changeText =
            (change >= 1 ? QStringLiteral("+") : QString()) + QString::number(change) + " g";
        panel.direction = change >= 1  ? QStringLiteral("up")
                          : change < 0 ? QStringLiteral("down")
                                       : QStringLiteral("flat");
        panel.color = change >= 1  ? QStringLiteral("#059669")
                      : change < 0 ? QStringLiteral("#DC2626")
                                   : QStringLiteral("#757575");
        // A previous weight of 0 would mean dividing by zero, so the percentage stays empty while
        // the change in grams is still shown.
        if (previous->weightGrams > 0) {
            const double percent = double(change) / double(previous->weightGrams) * 100.0;
            panel.percentText = (percent > 0 ? QStringLiteral("+") : QString()) +
                                QString::number(percent, 'f', 1) + QStringLiteral("%");
        }
    }
    return panel;
}

qint64 kelvixLastWeightGrams(const QList<qint64>& gramsInDateOrder) {
    return gramsInDateOrder.isEmpty() ? kKelvixDefaultWeightGrams : gramsInDateOrder.last();
}

qint64 kelvixLastWeightGrams(const QList<KelvixWeightRecord>& records) {
    QList<qint64> grams;
    // Sorting first meets the date-order precondition of the other overload, which simply takes
    // the last entry.
    for (const KelvixWeightRecord& record : kittenWeightsByDate(records))
        grams << record.weightGrams;
    return kelvixLastWeightGrams(grams);
}

QList<KelvixDailyActivity> filterKelvixActivities(const QList<KelvixDailyActivity>& activities,
                                                  int year, std::optional<int> month) {
    QList<KelvixDailyActivity> out;
    for (const KelvixDailyActivity& activity : activities) {
        const auto at = kittenDetailDate(activity.activityDate);
        if (!at) continue;
        const QDate day = at->date();
        if (day.year() != year) continue;
        if (month && day.month() != *month) continue;
        out << activity;
    }
    return out;
}

QString kittenReportTileDay(const QString& text) {
    if (text.isEmpty()) return {};
    return formatKittenDetailDateOrRaw(text);
}

QString kittenReportTileHeading(const KelvixHealthSummary& summary) {
    const QString start = kittenReportTileDay(summary.reportPeriodStart);
    const QString end = kittenReportTileDay(summary.reportPeriodEnd);
    // An end that is not a date is still not empty, so it appears as it came; only a missing end
    // leads to the week key.
    if (start.isEmpty() || end.isEmpty()) return summary.weekKey;
    return start + QStringLiteral(" – ") + end;
}
