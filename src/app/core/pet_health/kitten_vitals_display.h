#pragma once
// How a collar pet's resting vitals read on screen: the status words and
// their colours, each kind's value text and symbol colour, the two lines of
// the compact column, the chips of the detail section and the chart points
// of the vitals history.

#include "core/pet_health/kelvix_trend_chart_rules.h"
#include "l10n/text_pair.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class AppLocalizations;
struct KittenVitalsDay;
struct TractivePet;

namespace KittenVitalsTexts {
inline const TextPair normal{"Normal", "Normális"};
inline const TextPair elevated{"Elevated", "Emelkedett"};
inline const TextPair lower{"Lower", "Alacsonyabb"};
inline const TextPair calculatingBaseline{"Building baseline\u2026", "Alapérték számítása\u2026"};
inline const TextPair notEnoughData{"Not enough data today", "Ma még nincs elég adat"};
inline const TextPair todaysAverage{"Today's average", "Mai átlag"};
inline const TextPair heartRate{"Heart rate", "Szívritmus"};
inline const TextPair respiratoryRate{"Respiratory rate", "Légzésszám"};
inline const TextPair showActivityData{"Show activity data", "Aktivitásadatok megjelenítése"};
inline const TextPair disclaimer{
    "Tractive is not a medical device. While it can detect health trends, always seek advice "
    "from a vet.",
    "A Tractive nem orvosi eszköz. Egészségügyi kérdésben mindig kérj tanácsot állatorvostól."};
}  // namespace KittenVitalsTexts

enum class KittenVitalKind { heart, respiratory };

// The label of a status word, matched without regard to case; a word
// outside the vocabulary reads as given, none or an empty word as nothing.
QString kittenVitalsStatusLabel(const AppLocalizations& l10n, const std::optional<QString>& status);
QColor kittenVitalsStatusColor(const std::optional<QString>& status);

// The symbol's colour of a kind: red for the heart, sky blue for breathing.
QColor kittenVitalsKindColor(KittenVitalKind kind);
// The icon name (assets/icons) of a kind's symbol.
QString kittenVitalsKindIconName(KittenVitalKind kind);
// "72 bpm", "24 rpm": English units in both languages.
QString kittenVitalValueText(KittenVitalKind kind, qint64 rate);

// One line of the compact column.
struct KittenVitalLineData {
    KittenVitalKind kind = KittenVitalKind::heart;
    QString valueText;  // empty for a blank line
    std::optional<QString> status;
    bool operator==(const KittenVitalLineData&) const = default;
};
// A pet's vital lines, heart first: the rate when there is one (1 or more),
// else the status word's label, else no line of that kind. None unless the
// pet shows vitals.
QList<KittenVitalLineData> kittenVitalLinesForPet(const AppLocalizations& l10n,
                                                  const TractivePet& pet);
// Always two lines, heart then breathing, blank where the pet has none (or
// there is no pet), so columns side by side line up.
QList<KittenVitalLineData> kittenVitalsCompactLines(const AppLocalizations& l10n,
                                                    const TractivePet* pet);

// One chip of today's averages in the detail section.
struct KittenVitalChipData {
    KittenVitalKind kind = KittenVitalKind::heart;
    QString title;     // the value text, else the vital's name
    QString subtitle;  // the status label; empty for none
    std::optional<QString> status;
    bool operator==(const KittenVitalChipData&) const = default;
};
// Heart chip first; a kind gets a chip when it has a rate or a status word.
QList<KittenVitalChipData> kittenVitalsSectionChips(const AppLocalizations& l10n,
                                                    const TractivePet& pet);

// The days of the history that carry the kind's rate (1 or more), in list
// order, as chart points: the day at local midnight, the value text and the
// day key as the day label. A day key that is no "yyyy-MM-dd" date is placed
// at `now`.
QList<KelvixChartPoint> kittenVitalsChartPoints(const QList<KittenVitalsDay>& days,
                                                KittenVitalKind kind, const QDateTime& now);
