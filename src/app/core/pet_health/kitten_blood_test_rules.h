#pragma once
// What one blood panel shows, decided without pixels: the category cards in
// their order with their rows sorted, the cells' texts (value, reference for
// the kitten's species, numbers), which second-language names are fit to
// show, the kitten's age at the test and the test date's long form.

#include "l10n/text_pair.h"
#include "models/kelvix_models.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class AppLocalizations;

namespace KittenBloodTestTexts {
inline const TextPair title{"Blood Test Result", "Vérkép eredmény"};
inline const TextPair home{"Home", "Kezdőlap"};
inline const TextPair retry{"Retry", "Újra"};
inline const TextPair testDate{"Blood work date", "Vérvétel dátuma"};
inline const TextPair ageAtTest{"Age when blood work was done", "Életkor a vérvételkor"};
inline const TextPair results{"%1 results", "%1 eredmény"};
inline const TextPair abnormal{"%1 abnormal", "%1 eltérés"};
inline const TextPair hematology{"Hematology", "Hematológia"};
inline const TextPair chemistry{"Chemistry", "Kémia"};
inline const TextPair parameters{"%1 parameters", "%1 paraméter"};
inline const TextPair oneParameter{"1 parameter", "1 paraméter"};
inline const TextPair parameter{"Parameter", "Paraméter"};
inline const TextPair value{"Value", "Érték"};
inline const TextPair unit{"Unit", "Egység"};
inline const TextPair reference{"Reference", "Referencia"};
inline const TextPair flag{"Flag", "Jelzés"};
inline const TextPair oneYear{"1 year old", "1 éves"};
inline const TextPair years{"%1 years old", "%1 éves"};
inline const TextPair months{"%1m old", "%1 hó"};
inline const TextPair interpretationTitle{"What does Nivora think about this report? 🤔",
                                          "Mit gondol Nivora erről a leletéről? 🤔"};
inline const TextPair interpretationFailed{"Could not load Nivora's interpretation.",
                                           "Nem sikerült betölteni Nivora értelmezését."};
inline const TextPair interpretationPending{
    "Nivora will review this panel about an hour after it was entered in Brontel Kelvix.",
    "Nivora kb. 1 órával az Brontel Kelvix-be rögzítés után fogja átnézni ezt a panelt."};
inline const TextPair reportBy{"Report by Nivora", "Nivora jelentése"};
inline const TextPair interpretationMissing{"Nivora's interpretation is not available yet.",
                                            "Nivora értelmezése még nem érhető el."};
}  // namespace KittenBloodTestTexts

// The failure shown when a panel was asked for offline and none was saved.
inline constexpr char kNoCachedBloodTest[] = "No cached blood test";
// The text form of that failure, as a state error reads.
QString kittenBloodNoCacheErrorText();

// One category card: its key as the results spell it and its rows in order.
struct KittenBloodCategory {
    QString key;
    QList<KelvixTestResult> results;
};

// Results grouped by their parameter's category ("OTHER" without one),
// HEMATOLOGY first, CHEMISTRY second, the rest by first appearance; rows
// sorted by the parameter's sort order (0 without a parameter), equal ones
// kept in the panel's order.
QList<KittenBloodCategory> kittenBloodCategories(const KelvixBloodTestDetail& detail);
// "Hematology", "Chemistry", else the key title-cased word by word with
// underscores as spaces (the same in both languages).
QString kittenBloodCategoryTitle(const QString& key, const AppLocalizations& l10n);
// Whole numbers without decimals, others to two decimals without trailing
// zeros ("5", "5.1", "0.25", 3.999 gives "4").
QString kittenBloodFormatNumber(double number);
// The trimmed value text, else the number, else "—".
QString kittenBloodFormatValue(const KelvixTestResult& result);
// The range of the species' reference set (the second one when the species
// holds "CAT2"), "—" when a limit or the parameter is missing.
QString kittenBloodFormatReference(const KelvixTestResult& result, const QString& species);
// False for texts a lab's mis-decoding left behind ("I?", C1 controls).
bool kittenBloodLooksReadable(const QString& text);
// None for a missing or empty text or one that does not parse.
std::optional<QDateTime> kittenBloodParseDate(const QString& text);
// "March 2, 2026" in either language.
QString kittenBloodLongDate(const QDateTime& date);
// The kitten's age at the test ("1 year old", "11m old", ...); none when
// either date does not parse.
std::optional<QString> kittenBloodAgeAtDate(const QString& birthDate,
                                            const std::optional<QDateTime>& testDate,
                                            const AppLocalizations& l10n);
