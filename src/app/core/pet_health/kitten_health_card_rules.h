#pragma once
// What the kittens' health cards (the health list and the home weight-change
// card) show, decided without pixels: colours by sex, the age text, the last
// weight and its change, the weekly summary's lines and by-line, the avatar's
// placeholder, the order and labels of the home chips and the vitals' age.

#include "l10n/text_pair.h"
#include "models/kelvix_models.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AppLocalizations;

namespace KittenHealthTexts {
inline const TextPair title{"Kittens Health", "Macskák egészsége"};
inline const TextPair gateOff{
    "Kitten health records are only available to kitten tracking viewers.",
    "Az egészségügyi adatok csak a macskakövetés nézői számára érhetők el."};
inline const TextPair emptyOffline{"No saved health records yet — open health while online first",
                                   "Még nincs mentett adat — nyisd meg online először"};
inline const TextPair emptyOnline{"Not enough weigh-ins yet", "Még nincs elég mérés"};
inline const TextPair vaccinations{"Vaccinations", "Oltások"};
inline const TextPair age{"Age", "Kor"};
inline const TextPair lastWeight{"Last weight", "Utolsó súly"};
inline const TextPair sincePrevious{"since previous", "az előzőhöz képest"};
inline const TextPair ribbonDue{"Due", "Esedékes"};
inline const TextPair ribbonDueSoon{"Due soon", "Hamarosan esedékes"};
inline const TextPair oneYearOld{"1 year old", "1 éves"};
inline const TextPair yearsOld{"%1 years old", "%1 éves"};
inline const TextPair monthsOld{"%1 months old", "%1 hónapos"};
inline const TextPair summaryTitle{"Health summary", "Egészségügyi összefoglaló"};
inline const TextPair noSummary{"Weekly summary updates Monday morning.",
                                "A heti összefoglaló hétfő reggel frissül."};
inline const TextPair summaryPending{"A brief health summary for %1 will appear here.",
                                     "%1 rövid egészségügyi összefoglalója itt jelenik meg."};
inline const TextPair summaryBy{"Report by Nivora", "Nivora jelentése"};
}  // namespace KittenHealthTexts

// The list's cards stand side by side from this window width on.
inline constexpr double kKittenHealthSideBySideWidth = 480;
bool kittenHealthCardsSideBySide(double windowWidth);

// "female", "male" or "" (no icon), by the upper-cased sex; the female test
// comes first since "FEMALE" contains "MALE".
QString kittenHealthSexIcon(const std::optional<QString>& sex);
// The card's 2 px border: pink or blue at 75 % by sex, else light grey.
QColor kittenHealthBorderColor(const std::optional<QString>& sex);
// Green for a gain, grey for no change (or none), red for a loss.
QColor kittenHealthWeightChangeColor(std::optional<qint64> grams);

// "1 year old", "3 years old", "7 months old" (at least 1 month); none
// without a birth date.
std::optional<QString> formatKittenHealthAge(const AppLocalizations& l10n,
                                             const std::optional<QDateTime>& birth,
                                             const QDate& today);

// A date as "Mar 5", in US English whatever the language.
QString formatKittenHealthShortDay(const QDate& date);

// The newest weigh-in by date text (plain text order), or none.
std::optional<KelvixWeightRecord> kittenHealthNewestWeight(
    const QList<KelvixWeightRecord>& records);

// The weekly summary's by-line: "Report by Nivora · Dec 7 – Dec 13", or the
// label alone when a period end is missing. A day that does not parse shows
// as it came.
QString kittenHealthSummaryByline(const AppLocalizations& l10n, const KelvixHealthSummary& summary);
QString formatKittenHealthSummaryDay(const QString& text);

// A summary text as shown: one block for fewer than two non-blank lines
// (trimmed), else one entry per non-blank line (each trimmed).
QStringList kelvixHealthSummaryLines(const QString& text);

// The avatar placeholder's letter: the name's first character upper-cased,
// "?" for an empty name.
QString kittenHealthAvatarInitial(const QString& name);
// The placeholder shows the paw from this size on, the letter below it.
inline constexpr double kKittenHealthAvatarPawSize = 64;
// Photos are decoded at twice their edge.
int kittenHealthAvatarDecodeWidth(double size);

// The home card: the diffs by lower-cased name (character codes), of which
// it shows the first two.
QList<KelvixWeightDiff> kittenHomeOrderedDiffs(const QList<KelvixWeightDiff>& diffs);
// diffGrams, else diffKg × 1000 rounded half away from zero, else none.
std::optional<qint64> kittenHomeDiffGrams(const KelvixWeightDiff& diff);
// "+25 g", "-40 g", "0 g"; without a change the last weight ("4200 g");
// else "—".
QString kittenHomeDiffLabel(const KelvixWeightDiff& diff);

// "Age: 12m" up to 119 minutes, then whole or half hours ("Age: 2h",
// "Age: 2.5h"); a time in the future reads as 0 minutes. English in both
// languages.
QString formatVitalsDataAgeLabel(const QDateTime& fetchedAt, const QDateTime& now);

// The corners of a home pet-health chip: 20 on its outer side, 4 on the
// inner one; both top corners 4 when it hangs under the card above.
struct HomeKittenChipCorners {
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;
    bool operator==(const HomeKittenChipCorners&) const = default;
};
HomeKittenChipCorners homeKittenHealthChipBorderRadius(bool attached, bool left);
