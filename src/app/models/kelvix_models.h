#pragma once
// Pet-health records as the server's "/api/kelvix/" answers carry them, and
// the collar vitals day of the seven-day history.
//
// Every fromJson reads strictly: a key of the wrong JSON type throws
// RecordParseError naming the key path ("weightRecords[1].weightGrams"). The
// lenient places are the vaccination list (items that are no vaccination
// are skipped), absent or null lists (empty) and the defaults of each field.
// "A whole number" below is any JSON number truncated toward zero.

#include "models/json/json_node.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

struct TractivePet;

// Whether the pet-health feature is on for this server and this user. The
// closed status (both false) is what the feature shows whenever it must be off.
struct KelvixStatus {
    bool enabled = false;
    bool access = false;

    // Each flag absent or null reads false; any other non-bool value throws
    // RecordParseError.
    static KelvixStatus fromJson(const JsonNode& json);
    static KelvixStatus fromJson(const QJsonObject& json);
    QJsonObject toJson() const;

    bool operator==(const KelvixStatus&) const = default;
};

struct KelvixWeightRecord {
    QString id{};
    // ISO-8601 date or date-time; weigh-ins are ordered by comparing these texts.
    QString date{};
    qint64 weightGrams = 0;

    static KelvixWeightRecord fromJson(const JsonNode& json);
    bool operator==(const KelvixWeightRecord&) const = default;
};

// Every field takes any JSON value as its text form.
struct KelvixVaccination {
    QString id{};
    QString vaccineName{};
    QString vaccinationDate{};
    std::optional<QString> vaccinationType{};
    std::optional<QString> validUntil{};

    static KelvixVaccination fromJson(const JsonNode& json);
    bool operator==(const KelvixVaccination&) const = default;
};

// One panel in a kitten's list (no results).
struct KelvixBloodTest {
    QString id{};
    QString testDate{};
    std::optional<QString> labName{};
    // "_count"."testResults", 0 without it.
    qint64 resultCount = 0;

    static KelvixBloodTest fromJson(const JsonNode& json);
    bool operator==(const KelvixBloodTest&) const = default;
};

struct KelvixBloodTestParameter {
    QString code{};
    QString name{};
    std::optional<QString> nameGr{};  // the name in a second language
    std::optional<QString> category{};
    std::optional<QString> unit{};
    std::optional<double> catRefMin{};
    std::optional<double> catRefMax{};
    std::optional<double> cat2RefMin{};
    std::optional<double> cat2RefMax{};
    qint64 sortOrder = 0;

    static KelvixBloodTestParameter fromJson(const JsonNode& json);
    bool operator==(const KelvixBloodTestParameter&) const = default;
};

struct KelvixTestResult {
    std::optional<QString> flag{};  // "HIGH", "LOW", "NORMAL", ...
    std::optional<double> value{};
    std::optional<QString> valueText{};
    // The result's own unit, else the parameter's.
    std::optional<QString> unit{};
    // The parameter's name, "Unknown" without a parameter.
    QString paramName{};
    std::optional<KelvixBloodTestParameter> parameter{};

    static KelvixTestResult fromJson(const JsonNode& json);
    // The flag is exactly "HIGH" or "LOW".
    bool isAbnormal() const;
    // The name starts (after blanks) with a bullet or an arrow or a dash:
    // a row shown indented under the one above.
    bool isSubParameter() const;
    // The name without its leading bullets, arrows, dots and dashes; the name
    // as it is when nothing else would remain.
    QString displayParamName() const;
    bool operator==(const KelvixTestResult&) const = default;
};

struct KelvixBloodTestDetail {
    QString id{};
    QString testDate{};
    std::optional<QString> labName{};
    // "_count"."testResults", else the number of results.
    qint64 resultCount = 0;
    QList<KelvixTestResult> testResults{};
    std::optional<QString> notes{};
    std::optional<QString> labNo{};
    std::optional<QString> ocrMethod{};

    static KelvixBloodTestDetail fromJson(const JsonNode& json);
    qsizetype abnormalCount() const;
    bool operator==(const KelvixBloodTestDetail&) const = default;
};

// The assistant's reading of one panel.
struct KelvixBloodTestInterpretation {
    bool pending = false;
    std::optional<QString> en{};
    std::optional<QString> hu{};

    static KelvixBloodTestInterpretation fromJson(const JsonNode& json);
    // For "hu" the Hungarian text unless it is empty, else the English one;
    // for any other code the other way round.
    std::optional<QString> textForLocale(const QString& languageCode) const;
    // Either text holds more than blanks.
    bool hasText() const;
    bool operator==(const KelvixBloodTestInterpretation&) const = default;
};

// One weekly summary written by the assistant.
struct KelvixHealthSummary {
    QString weekKey{};
    QString reportPeriodStart{};
    QString reportPeriodEnd{};
    std::optional<QString> generatedAt{};
    QString generatedBy = QStringLiteral("nivora");
    std::optional<QString> en{};
    std::optional<QString> hu{};

    static KelvixHealthSummary fromJson(const JsonNode& json);
    std::optional<QString> textForLocale(const QString& languageCode) const;
    // The seven members, absent values as null (the cache's form).
    QJsonObject toJson() const;
    bool operator==(const KelvixHealthSummary&) const = default;
};

struct KelvixDailyActivity {
    QString id{};
    QString activityDate{};
    std::optional<double> distanceMeters{};
    std::optional<double> tempHighF{};
    std::optional<double> tempLowF{};
    std::optional<double> windMaxMph{};
    std::optional<double> windGustMph{};
    std::optional<double> rainMm{};

    static KelvixDailyActivity fromJson(const JsonNode& json);
    bool operator==(const KelvixDailyActivity&) const = default;
};

struct KelvixEvent {
    QString id{};
    QString title{};
    QString eventAt{};
    std::optional<QString> description{};

    static KelvixEvent fromJson(const JsonNode& json);
    bool operator==(const KelvixEvent&) const = default;
};

struct KelvixNote {
    QString id{};
    QString title{};
    std::optional<QString> content{};

    static KelvixNote fromJson(const JsonNode& json);
    bool operator==(const KelvixNote&) const = default;
};

// One cat's health record. Several fields have older keys the service still
// sends; the first key that holds a value wins.
struct KelvixKitten {
    QString id{};
    QString name{};
    std::optional<QString> species{};
    std::optional<QString> breed{};
    std::optional<QString> sex{};
    std::optional<QString> birthDate{};
    std::optional<QString> adoptionDate{};
    std::optional<QString> origin{};
    std::optional<QString> notes{};
    // Normalised to an absolute URL (normalizeKelvixProfileImageUrl).
    std::optional<QString> profileImageUrl{};
    std::optional<QString> microchipLocation{};
    std::optional<QString> microchipImplantDate{};
    std::optional<QString> microchipNumber{};
    std::optional<QString> passportNumber{};
    qint64 bloodTestCount = 0;
    std::optional<KelvixHealthSummary> healthSummary{};
    QList<KelvixWeightRecord> weightRecords{};
    QList<KelvixVaccination> vaccinations{};
    QList<KelvixBloodTest> bloodTests{};
    QList<KelvixDailyActivity> dailyActivities{};
    QList<KelvixEvent> events{};
    QList<KelvixNote> noteItems{};

    static KelvixKitten fromJson(const JsonNode& json);
    static KelvixKitten fromJson(const QJsonObject& json);
    // Never fails: anything but a list gives an empty list; items that are
    // no object or fail to parse are skipped.
    static QList<KelvixVaccination> parseVaccinationList(const JsonNode& value);
    KelvixKitten copyWith(QList<KelvixVaccination> newVaccinations) const;
    bool operator==(const KelvixKitten&) const = default;
};

// The latest weight change of one kitten, for the home card.
struct KelvixWeightDiff {
    QString patientId{};
    QString name{};
    std::optional<QString> profileImageUrl{};  // normalised
    std::optional<qint64> diffGrams{};
    std::optional<double> diffKg{};
    std::optional<qint64> lastWeightGrams{};
    std::optional<QString> lastDate{};

    static KelvixWeightDiff fromJson(const JsonNode& json);
    // The seven members, absent values as null (the cache's form).
    QJsonObject toJson() const;
    bool operator==(const KelvixWeightDiff&) const = default;
};

// One calendar day of a collar pet's vitals.
struct KittenVitalsDay {
    QString dayKey{};  // "yyyy-MM-dd"
    std::optional<qint64> heartRateBpm{};
    std::optional<qint64> respiratoryRateRpm{};
    std::optional<QString> heartRateStatus{};
    std::optional<QString> respiratoryRateStatus{};

    // "dayKey" is a required text; the rates any number (truncated) or null.
    static KittenVitalsDay fromJson(const JsonNode& json);
    // Absent values are left out.
    QJsonObject toJson() const;
    bool operator==(const KittenVitalsDay&) const = default;
};

// "+25 g", "0 g", "-40 g".
QString formatKelvixWeightDiffGrams(qint64 grams);
// The latest weigh-in minus the one before it (by date text); none with
// fewer than two.
std::optional<qint64> kelvixWeightDiffSincePrevious(const QList<KelvixWeightRecord>& records);

// The pet-health service's public API base ("https://<host>/api", no trailing
// slash), where photo paths of its records live. A setting: the environment's
// QUILLO_KELVIX_API_BASE when set, else the default; tests point it at a
// server of their own. An empty value restores the default.
QString kelvixPublicApiBase();
void setKelvixPublicApiBase(const QString& base);
inline constexpr const char* kDefaultKelvixPublicApiBase = "https://kelvix.home.arpa/api";

// The absolute URL of a record's photo: absolute http(s) URLs as they are
// (a doubled "/api/uploads/uploads/" collapsed), paths joined to the public
// API base under "/uploads/". None for no text or an empty one. Idempotent.
std::optional<QString> normalizeKelvixProfileImageUrl(const std::optional<QString>& text);

// A record date as the health screens read it: an ISO-8601 date or date-time
// (parseLenientIsoDateTime), else "year-month-day" of three whole numbers
// before any "T" as that local day (out-of-range parts carry over); else none.
std::optional<QDateTime> parseKelvixDate(const std::optional<QString>& text);

// The collar pet that stands for a health kitten: the first pet whose name,
// else whose display name, equals the kitten's name, both trimmed and
// lower-cased. Null when none matches.
const TractivePet* kelvixPetForName(const QList<TractivePet>& pets, const QString& kittenName);
