#pragma once
// A kitten's vaccinations as the health list card shows them: at most two
// dots (current basic protection, then rabies), each valid, due soon or
// expired against today's date, and the flags behind the card's due ribbon.

#include "models/kelvix_models.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

enum class KelvixVaccinationStatus { valid, dueSoon, expired };

struct KelvixVaccinationDot {
    QString vaccinationId;
    KelvixVaccinationStatus status = KelvixVaccinationStatus::expired;
    bool operator==(const KelvixVaccinationDot&) const = default;
};

struct KelvixVaccinationSummary {
    bool hasValid = false;
    bool hasDueSoon = false;
    bool allExpired = false;
    // Earliest expiry first.
    QList<KelvixVaccinationDot> dots;
    bool operator==(const KelvixVaccinationSummary&) const = default;
};

// No dots and no flags: no vaccination that matters.
const KelvixVaccinationSummary& emptyKelvixVaccinationSummary();

// The vaccinations that matter: the most recent booster (by vaccination
// date), else the most recent core vaccination, then the most recent rabies
// one. A type or, failing that, a name containing the word (case ignored)
// puts a vaccination in a group; one vaccination may be picked twice.
// Dates without a zone designator read as wall-clock dates in `zone`.
QList<KelvixVaccination> kelvixVaccinationsForTimeline(const QList<KelvixVaccination>& list,
                                                       const QTimeZone& zone);

// Expired when the "valid until" date is missing or before today's date, due
// soon up to 30 calendar days ahead, valid beyond.
KelvixVaccinationStatus classifyKelvixVaccination(const KelvixVaccination& vaccination,
                                                  const QDateTime& now, const QTimeZone& zone);

// Never fails on any content of the list. The short form reads the system
// clock and the device's zone.
KelvixVaccinationSummary summarizeVaccinations(const QList<KelvixVaccination>& list);
KelvixVaccinationSummary summarizeVaccinations(const QList<KelvixVaccination>& list,
                                               const QDateTime& now, const QTimeZone& zone);
