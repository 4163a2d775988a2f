/*
 * Maps a local hour to one of four English and Hungarian greetings.
 */
#include "core/weather/greeting.h"

#include "l10n/text_pair.h"

namespace {
const TextPair kMorning{"Good morning", "Jó reggelt"};
const TextPair kAfternoon{"Good afternoon", "Jó napot"};
const TextPair kEvening{"Good evening", "Jó estét"};
const TextPair kNight{"Good night", "Jó éjszakát"};
}  // namespace

QString timeOfDayGreeting(const AppLocalizations& l10n, int localHour) {
    if (localHour >= 5 && localHour <= 11) return l10n.text(kMorning);
    if (localHour >= 12 && localHour <= 17) return l10n.text(kAfternoon);
    if (localHour >= 18 && localHour <= 21) return l10n.text(kEvening);
    // Takes 22, 23 and 0 to 4, and also values that are no hour, such as -1.
    return l10n.text(kNight);
}
