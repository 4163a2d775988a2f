/*
 * Keeps fixed wording as constants that pair an English text, given first, with its Hungarian one.
 * Where no Hungarian text is supplied, the pair is built through englishOnly. The constants are
 * inline variables, so the source files that include them share one object for each instead of
 * holding copies.
 */
#pragma once
// The texts of the health report laid out on the device. The report's
// language is the one it was asked in (its payload's), not necessarily the
// screen's at the moment of painting.

#include "l10n/text_pair.h"

namespace KelvixReportTexts {
// The span of five months is written into these three titles in both languages, so it has to be
// changed here by hand if the charts cover another period.
inline const TextPair weightTrend{"Weight trend (5 mo)", "Súly trend (5 hó)"};
inline const TextPair activityTrend{"Activity trend (5 mo)", "Aktivitás trend (5 hó)"};
inline const TextPair weightVsActivity{"Weight vs activity (5 mo)", "Súly vs aktivitás (5 hó)"};
inline const TextPair healthReport{"Health report", "Egészségügyi jelentés"};
inline const TextPair brand = TextPair::englishOnly("Quillo · Brontel Kelvix");
inline const TextPair generated{"Generated", "Készült"};
inline const TextPair weight{"Weight", "Súly"};
inline const TextPair vaccinations{"Vaccinations", "Oltások"};
// Has the same Hungarian text as bloodPanel and differs from it in English only, so a change to
// the Hungarian word belongs in both.
inline const TextPair blood{"Blood", "Vérvizsgálat"};
inline const TextPair vitals{"Vitals", "Életjelek"};
inline const TextPair abnormal{"abnormal", "eltérő"};
inline const TextPair birth{"Birth", "Születés"};
inline const TextPair age{"Age", "Kor"};
inline const TextPair adoption{"Adoption", "Örökbefogadás"};
inline const TextPair microchip{"Microchip", "Mikrochip"};
inline const TextPair passport{"Passport", "Útlevél"};
inline const TextPair origin{"Origin", "Eredet"};
inline const TextPair chipSite{"Chip site", "Chip helye"};
inline const TextPair chipDate{"Chip date", "Chip dátum"};
inline const TextPair lastWeight{"Last weight", "Utolsó súly"};
inline const TextPair change{"Change", "Változás"};
inline const TextPair growthRate{"Growth rate", "Növekedés"};
inline const TextPair last30Days{"Last 30 days", "30 nap"};
inline const TextPair weightHistory{"Weight history", "Súlyelőzmények"};
inline const TextPair date = TextPair::englishOnly("Date");
// Same English text as weight, but without the Hungarian one, so the two are not interchangeable.
inline const TextPair weightColumn = TextPair::englishOnly("Weight");
inline const TextPair kg = TextPair::englishOnly("kg");
inline const TextPair heartRate = TextPair::englishOnly("Heart rate");
inline const TextPair respiration = TextPair::englishOnly("Respiration");
inline const TextPair status = TextPair::englishOnly("Status");
inline const TextPair validUntil{"Valid until", "Érvényes"};
inline const TextPair bloodPanel{"Blood panel", "Vérvizsgálat"};
inline const TextPair parameter{"Parameter", "Paraméter"};
inline const TextPair result{"Result", "Eredmény"};
inline const TextPair flag{"Flag", "Jel"};
inline const TextPair refRange = TextPair::englishOnly("Ref range");
inline const TextPair events{"Events", "Események"};
inline const TextPair notes{"Notes", "Jegyzetek"};
}  // namespace KelvixReportTexts
