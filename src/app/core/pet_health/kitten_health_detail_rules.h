#pragma once
// What one kitten's health detail shows, decided without pixels: the
// profile's rows, the identity numbers' display, the last weight and its
// change, the list sections' rows, the activity pages and the weekly report
// tiles, and where the weigh-in dial starts.
//
// A record date counts as a date when the ISO-8601 parser accepts it; it is
// printed in US English ("Dec 5, 2026") with its own fields, so a UTC text
// keeps its UTC day.

#include "l10n/text_pair.h"
#include "models/kelvix_models.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class AppLocalizations;

namespace KittenDetailTexts {
inline const TextPair home{"Home", "Kezdőlap"};
inline const TextPair exportPdf{"Export health PDF", "Egészségügyi PDF export"};
inline const TextPair addWeight{"Add weight", "Súly rögzítése"};
inline const TextPair save{"Save", "Mentés"};
inline const TextPair cancel{"Cancel", "Mégse"};
inline const TextPair offlineBanner{"Showing saved health records (offline)",
                                    "Mentett egészségügyi adatok (offline)"};
inline const TextPair saveFailed{"The weight was not saved: %1", "A súly nem lett elmentve: %1"};
inline const TextPair noSavedRecords{"No saved health records yet — open health while online first",
                                     "Még nincs mentett adat — nyisd meg online először"};
inline const TextPair reportSubject{" — health report", " — egészségügyi jelentés"};
inline const TextPair reportFromServer{"Health report ready to share", "Jelentés kész megosztásra"};
inline const TextPair reportFromCache{"Health report from saved records",
                                      "Jelentés mentett adatokból"};
inline const TextPair exportFailed{"The health report could not be exported: %1",
                                   "Az egészségügyi jelentést nem sikerült exportálni: %1"};

inline const TextPair information{"Kitten's Information", "Macska adatai"};
inline const TextPair name{"Name", "Név"};
inline const TextPair breed{"Breed", "Fajta"};
inline const TextPair sex{"Sex", "Ivar"};
inline const TextPair age{"Age", "Kor"};
inline const TextPair birth{"Date of Birth", "Születési dátum"};
inline const TextPair adoption{"Adoption Date", "Örökbefogadás dátuma"};
inline const TextPair origin{"Origin", "Eredet"};
inline const TextPair chipLocation{"Loc. of Transponder", "Transzponder helye"};
inline const TextPair chipDate{"Date of placing Transponder", "Transzponder beültetés dátuma"};
inline const TextPair transponder{"Transponder #", "Transzponder #"};
inline const TextPair passport{"Passport #", "Útlevél #"};
inline const TextPair show{"Show", "Mutat"};
inline const TextPair hide{"Hide", "Elrejt"};
inline const TextPair lastWeight{"Last weight", "Utolsó súly"};
inline const TextPair recordedWithPrevious{"Recorded %1 · previous %2", "Rögzítve: %1 · előző: %2"};

inline const TextPair weightHistory{"Weight history", "Súlyelőzmények"};
inline const TextPair notEnoughWeighIns{"Not enough weigh-ins yet", "Még nincs elég mérés"};
inline const TextPair growthVelocity{"Growth velocity: ", "Növekedési sebesség: "};
inline const TextPair recentVelocity{"Past 30-day velocity: ", "Utolsó 30 nap sebessége: "};
inline const TextPair weightAxis{"Weight (kg)", "Súly (kg)"};
inline const TextPair areaChart{"Area chart", "Területdiagram"};
inline const TextPair barChart{"Bar chart", "Oszlopdiagram"};
inline const TextPair restingVitals{"Resting vitals", "Nyugalmi értékek"};
inline const TextPair vaccinations{"Vaccinations", "Oltások"};
inline const TextPair bloodTests{"Blood tests", "Vérképek"};
inline const TextPair results = TextPair::englishOnly("%1 results");
inline const TextPair events{"Events", "Események"};
inline const TextPair notes{"Notes", "Jegyzetek"};
inline const TextPair dailyActivity{"Daily activity", "Napi aktivitás"};
inline const TextPair thisMonth{"This month", "Ez a hónap"};
inline const TextPair thisYear{"This year", "Ez az év"};
inline const TextPair noActivity{"No activity recorded yet", "Még nincs rögzített aktivitás"};
inline const TextPair distanceAxis{"Distance (km)", "Távolság (km)"};
inline const TextPair totalDistance{"Total distance: ", "Összes távolság: "};
inline const TextPair average{"Average: ", "Átlag: "};
inline const TextPair daysTracked{"Days tracked: ", "Rögzített napok: "};
inline const TextPair showActivityData{"Show activity data", "Aktivitásadatok megjelenítése"};
inline const TextPair comparison{"Weight vs Activity Comparison",
                                 "Súly vs aktivitás összehasonlítás"};
inline const TextPair pastTwoMonths{"Past 2 months", "Elmúlt 2 hónap"};
inline const TextPair pastFiveMonths{"Past 5 months", "Elmúlt 5 hónap"};
inline const TextPair showData{"Show data", "Adatok megjelenítése"};
inline const TextPair pastReports{"Past health reports", "Korábbi egészségügyi jelentések"};
inline const TextPair mondaySummary{"Weekly summary updates Monday morning.",
                                    "A heti összefoglaló hétfő reggel frissül."};
inline const TextPair reportBy{"Report by Nivora", "Nivora jelentése"};
}  // namespace KittenDetailTexts

// The date rule: a present, non-empty text the ISO-8601 parser accepts.
std::optional<QDateTime> kittenDetailDate(const std::optional<QString>& text);
// "Dec 5, 2026" from the date's own fields.
QString formatKittenDetailDate(const QDateTime& date);
// The formatted date when the text is a date, else the text as it came.
QString formatKittenDetailDateOrRaw(const QString& text);
// "Male (Neutered)", "Female", ...; other texts title-cased word by word
// with underscores as spaces. English in both languages.
QString formatKittenDetailSex(const QString& sex);

struct KittenInfoRow {
    QString label;
    QString value;
    bool operator==(const KittenInfoRow&) const = default;
};
// The profile rows in their order, those without a value left out.
QList<KittenInfoRow> kittenProfileRows(const AppLocalizations& l10n, const KelvixKitten& kitten,
                                       const QDate& today);

// An identity number's row: the value shown and whether the Show or Hide
// pill (or the spinner while loading) stands beside it.
struct KittenSensitiveDisplay {
    QString value;
    bool toggle = false;
    bool operator==(const KittenSensitiveDisplay&) const = default;
};
KittenSensitiveDisplay kittenSensitiveDisplay(const std::optional<QString>& value, bool revealed,
                                              bool loading, bool loaded);

// The weigh-ins ordered by their date text, oldest first (stable).
QList<KelvixWeightRecord> kittenWeightsByDate(const QList<KelvixWeightRecord>& records);

// The last weight panel; none without weigh-ins.
struct KittenLastWeightPanel {
    QString grams;      // "4100 g"
    QString kilograms;  // "(4.10 kg)"
    QString dateLine;   // empty when the last date is no date
    bool hasChange = false;
    QString changeText;   // "+100 g", "0 g", "-20 g"
    QString percentText;  // "+2.5%"; empty when the previous weight is 0
    QString direction;    // "up", "down" or "flat"
    QString color;        // "#059669", "#DC2626" or "#757575"
};
std::optional<KittenLastWeightPanel> kittenLastWeightPanel(
    const AppLocalizations& l10n, const QList<KelvixWeightRecord>& records);

// Where the weigh-in dial starts: the last of the weights in date order,
// 2500 g without any.
inline constexpr qint64 kKelvixDefaultWeightGrams = 2500;
qint64 kelvixLastWeightGrams(const QList<qint64>& gramsInDateOrder);
qint64 kelvixLastWeightGrams(const QList<KelvixWeightRecord>& records);

// The activities whose date parses and falls in the year (and month, when
// given), by the parsed date's own fields, in input order.
QList<KelvixDailyActivity> filterKelvixActivities(const QList<KelvixDailyActivity>& activities,
                                                  int year, std::optional<int> month = {});

// A weekly report's heading: "Dec 7, 2026 – Dec 13, 2026", or the week key
// when either end is empty.
QString kittenReportTileDay(const QString& text);
QString kittenReportTileHeading(const KelvixHealthSummary& summary);
