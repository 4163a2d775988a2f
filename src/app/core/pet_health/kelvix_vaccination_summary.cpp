/*
 * Narrows a list of vaccinations to a basic pick and a rabies pick, grades each by its expiry day
 * and folds the grades into flags. The picks go by vaccination date alone, so the newest shot
 * stands for its group even when an older one runs longer. The timeline function returns the picks
 * in selection order, while the summary sorts its dots by expiry. The inputs decide the result,
 * except in the short form, which fills in the current time and system zone.
 */
#include "core/pet_health/kelvix_vaccination_summary.h"

#include "core/base/calendar_days.h"

#include <algorithm>
#include <optional>

namespace {

// Up to this many calendar days ahead an expiry counts as due soon.
constexpr int kVaccDueSoonDays = 30;

// `word` must be lower case, since only the record's own texts are lowered. The name is tried
// whenever the type does not match, so a record of type "core" with "rabies" in its name belongs
// to both groups.
bool vaccIsType(const KelvixVaccination& v, const QString& word) {
    if (v.vaccinationType.value_or(QString()).trimmed().toLower().contains(word)) return true;
    return v.vaccineName.trimmed().toLower().contains(word);
}

// The first vaccination with the latest readable date; none without one.
std::optional<KelvixVaccination> vaccPickMostRecent(const QList<KelvixVaccination>& list,
                                                    const QString& word, const QTimeZone& zone) {
    std::optional<KelvixVaccination> kept;
    std::optional<QDateTime> keptDate;
    for (const KelvixVaccination& v : list) {
        if (!vaccIsType(v, word)) continue;
        const std::optional<QDateTime> parsed = parseKelvixDate(v.vaccinationDate);
        if (!parsed) continue;
        const QDateTime date = wallTimeIn(*parsed, zone);
        // kept and keptDate are set together, so the date can be dereferenced once kept holds a
        // value.
        if (!kept || date > *keptDate) {
            kept = v;
            keptDate = date;
        }
    }
    return kept;
}

QList<KelvixVaccination> vaccSelection(const QList<KelvixVaccination>& list,
                                       const QTimeZone& zone) {
    QList<KelvixVaccination> selected;
    if (list.isEmpty()) return selected;
    std::optional<KelvixVaccination> basic =
        vaccPickMostRecent(list, QStringLiteral("booster"), zone);
    // Core records are looked at only when no booster has a readable date; a newer core shot does
    // not displace an older booster.
    if (!basic) basic = vaccPickMostRecent(list, QStringLiteral("core"), zone);
    if (basic) selected << *basic;
    if (auto rabies = vaccPickMostRecent(list, QStringLiteral("rabies"), zone)) selected << *rabies;
    return selected;
}

}  // namespace

const KelvixVaccinationSummary& emptyKelvixVaccinationSummary() {
    static const KelvixVaccinationSummary empty;
    return empty;
}

QList<KelvixVaccination> kelvixVaccinationsForTimeline(const QList<KelvixVaccination>& list,
                                                       const QTimeZone& zone) {
    return vaccSelection(list, zone);
}

KelvixVaccinationStatus classifyKelvixVaccination(const KelvixVaccination& vaccination,
                                                  const QDateTime& now, const QTimeZone& zone) {
    const std::optional<QDateTime> until = parseKelvixDate(vaccination.validUntil);
    if (!until) return KelvixVaccinationStatus::expired;
    // Calendar days, so the status changes at midnight on the same date
    // whether or not a daylight-saving change lies in the next 30 days.
    const QDate today = calendarDateIn(now, zone);
    const QDate expiry = ownCalendarDate(*until);
    if (expiry < today) return KelvixVaccinationStatus::expired;
    // With today as May 1, an expiry from May 1 to May 31 is due soon and June 1 is valid.
    if (expiry > today.addDays(kVaccDueSoonDays)) return KelvixVaccinationStatus::valid;
    return KelvixVaccinationStatus::dueSoon;
}

KelvixVaccinationSummary summarizeVaccinations(const QList<KelvixVaccination>& list) {
    return summarizeVaccinations(list, QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
}

KelvixVaccinationSummary summarizeVaccinations(const QList<KelvixVaccination>& list,
                                               const QDateTime& now, const QTimeZone& zone) {
    const QList<KelvixVaccination> selected = vaccSelection(list, zone);
    if (selected.isEmpty()) return emptyKelvixVaccinationSummary();

    struct KeyedDot {
        KelvixVaccinationDot dot;
        qint64 expiryMs;
    };
    const qint64 noExpiryMs = localMidnight(QDate(1970, 1, 1), zone).toMSecsSinceEpoch();
    QList<KeyedDot> keyed;
    for (const KelvixVaccination& v : selected) {
        // The key of the first selected entry with this id (both picks of one
        // vaccination share it anyway).
        const auto first = std::find_if(selected.begin(), selected.end(),
                                        [&](const KelvixVaccination& s) { return s.id == v.id; });
        const std::optional<QDateTime> until = parseKelvixDate(first->validUntil);
        // An entry without a readable expiry takes the 1970 key, which puts it ahead of later
        // expiries.
        const qint64 key = until ? wallTimeIn(*until, zone).toMSecsSinceEpoch() : noExpiryMs;
        keyed.append({{v.id, classifyKelvixVaccination(v, now, zone)}, key});
    }
    // With equal keys the stable sort leaves the basic pick before the rabies one.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const KeyedDot& a, const KeyedDot& b) { return a.expiryMs < b.expiryMs; });

    KelvixVaccinationSummary summary;
    // Starting from true works because at least one dot follows; the empty selection has already
    // returned with the flag false.
    summary.allExpired = true;
    for (const KeyedDot& k : keyed) {
        summary.dots << k.dot;
        summary.hasValid |= k.dot.status == KelvixVaccinationStatus::valid;
        summary.hasDueSoon |= k.dot.status == KelvixVaccinationStatus::dueSoon;
        summary.allExpired &= k.dot.status == KelvixVaccinationStatus::expired;
    }
    return summary;
}
