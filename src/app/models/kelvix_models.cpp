/*
 * Turns JSON nodes into typed pet-health records, writes some of them back to JSON, and holds the
 * small rules for weights, dates, photo URLs and pet names that work on them. Each fromJson wraps
 * its node in a RecordReader, which checks types; nested records are parsed through the reader in
 * turn, so a failure deep in a kitten surfaces as one exception, except inside the vaccination
 * list. Photo fields pass through the URL normaliser while parsing and so depend on the
 * process-wide API base, which a mutex guards. That base has to be set before the records are
 * parsed, since finished records keep the URL they got.
 */
#include "models/kelvix_models.h"

#include "models/iso_time.h"
#include "models/kitten_records.h"
#include "models/record_reader.h"

#include <QJsonValue>
#include <QMutex>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// A JSON number truncated toward zero. Numbers no 64-bit integer holds are
// refused rather than converted into nonsense.
std::optional<qint64> optWhole(const RecordReader& r, QStringView key) {
    // Reading through optNumber first settles absence and type; only then is the node asked
    // whether it holds an integer. That second look keeps large integers exact: 9007199254740993
    // has no exact double, so going through the double would change its last digit.
    const std::optional<double> n = r.optNumber(key);
    if (!n) return std::nullopt;
    if (const JsonNode* v = r.value(key); v && v->isInteger()) return v->toInteger();
    const double t = std::trunc(*n);
    // The limits lie just inside the range of qint64 (about 9.22e18), because converting a double
    // outside that range is undefined behaviour. Within them 12.9 gives 12 and -12.9 gives -12.
    if (!std::isfinite(t) || t < -9.2e18 || t > 9.2e18)
        RecordReader::fail(key, QStringLiteral("number out of range"));
    return qint64(t);
}

// The first key that holds a text; every key read must be a text or absent.
std::optional<QString> firstText(const RecordReader& r,
                                 std::initializer_list<const char16_t*> keys) {
    // The order of the list is the order of preference. Keys after the first hit are not read, so
    // a wrong type there goes unnoticed.
    for (const char16_t* key : keys) {
        if (auto text = r.optText(QStringView(key))) return text;
    }
    return std::nullopt;
}

// Unlike optText this accepts numbers, booleans and other values too, so a vaccination whose id is
// a number still parses.
std::optional<QString> anyText(const RecordReader& r, QStringView key) {
    const JsonNode* v = r.value(key);
    if (!v) return std::nullopt;
    return jsonTextForm(*v);
}

// The overloads let toJson write an absent value as an explicit null, which keeps the key in the
// object.
QJsonValue orNull(const std::optional<QString>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}
QJsonValue orNull(const std::optional<qint64>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}
QJsonValue orNull(const std::optional<double>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

std::optional<QString> pickLanguage(const std::optional<QString>& en,
                                    const std::optional<QString>& hu, const QString& code) {
    // Only the exact code "hu" puts Hungarian first; any other code, "hu-HU" included, starts with
    // English.
    const auto& first = code == u"hu" ? hu : en;
    const auto& second = code == u"hu" ? en : hu;
    if (first && !first->isEmpty()) return first;
    // The second text is returned unchecked, so the result may be absent or empty, and callers
    // must allow for both.
    return second;
}

bool isBlank(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

// Characters that lead a sub-parameter's name, and those stripped from the
// start of a name for display.
bool isSubParameterMark(QChar c) {
    return c == u'\u2022' || c == u'\u21B3' || c == u'\u2192' || c == u'-';
}
bool isDisplayStripped(QChar c) {
    return c.isSpace() || c == u'\u2022' || c == u'\u2192' || c == u'\u21B3' || c == u'\u00B7' ||
           c == u'-' || c == u'\u2013' || c == u'\u2014';
}

// Guards the string behind baseValue. Being a function-local static, it is constructed on first
// use and does not depend on the initialisation order of other files.
QMutex& baseMutex() {
    static QMutex mutex;
    return mutex;
}
QString cleanBase(const QString& base) {
    QString value = base.trimmed();
    while (value.endsWith(u'/')) value.chop(1);
    return value.isEmpty() ? QString::fromLatin1(kDefaultKelvixPublicApiBase) : value;
}
// Hands out a reference to the shared string, so the caller must hold baseMutex for as long as it
// uses it. The environment is read once, at the first call; later changes to the variable have no
// effect.
QString& baseValue() {
    // QUILLO_KELVIX_API_BASE when set (a test deployment), else the default.
    static QString base = cleanBase(qEnvironmentVariable("QUILLO_KELVIX_API_BASE"));
    return base;
}

}  // namespace

KelvixStatus KelvixStatus::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    return KelvixStatus{.enabled = r.flag(u"enabled", false), .access = r.flag(u"access", false)};
}

// Converts to JsonNode first, so both forms of input go through the same checks.
KelvixStatus KelvixStatus::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

QJsonObject KelvixStatus::toJson() const {
    return QJsonObject{{QStringLiteral("enabled"), enabled}, {QStringLiteral("access"), access}};
}

KelvixWeightRecord KelvixWeightRecord::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    KelvixWeightRecord w;
    w.id = r.text(u"id");
    w.date = r.text(u"date");
    const std::optional<qint64> grams = optWhole(r, u"weightGrams");
    // The weight has no default: a record without one is rejected rather than shown as 0 g. The
    // dereference below relies on fail throwing and never returning.
    if (!grams) RecordReader::fail(u"weightGrams", QStringLiteral("required number is missing"));
    w.weightGrams = *grams;
    return w;
}

KelvixVaccination KelvixVaccination::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    KelvixVaccination v;
    v.id = anyText(r, u"id").value_or(QString());
    v.vaccineName = anyText(r, u"vaccineName").value_or(QString());
    v.vaccinationDate = anyText(r, u"vaccinationDate").value_or(QString());
    v.vaccinationType = anyText(r, u"vaccinationType");
    v.validUntil = anyText(r, u"validUntil");
    return v;
}

namespace {
// "_count".<member> as a whole number; "_count" itself must be an object.
std::optional<qint64> countMember(const RecordReader& r, QStringView member) {
    // Without "_count" the answer is "not known", which lets each caller choose its own fallback:
    // zero, or the length of a list.
    if (!r.has(u"_count")) return std::nullopt;
    const JsonNode& count = r.object(u"_count");
    // nested puts "_count" in front of the key path of an error raised inside, so the message
    // names the member's full place.
    return RecordReader::nested(u"_count", [&] { return optWhole(RecordReader(count), member); });
}
}  // namespace

KelvixBloodTest KelvixBloodTest::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    KelvixBloodTest t;
    t.id = r.text(u"id");
    t.testDate = r.text(u"testDate");
    t.labName = r.optText(u"labName");
    t.resultCount = countMember(r, u"testResults").value_or(0);
    return t;
}

KelvixBloodTestParameter KelvixBloodTestParameter::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    KelvixBloodTestParameter p;
    p.code = r.textOr(u"code", QString());
    p.name = r.textOr(u"name", QString());
    p.nameGr = r.optText(u"nameGr");
    p.category = r.optText(u"category");
    p.unit = r.optText(u"unit");
    p.catRefMin = r.optNumber(u"catRefMin");
    p.catRefMax = r.optNumber(u"catRefMax");
    p.cat2RefMin = r.optNumber(u"cat2RefMin");
    p.cat2RefMax = r.optNumber(u"cat2RefMax");
    p.sortOrder = optWhole(r, u"sortOrder").value_or(0);
    return p;
}

KelvixTestResult KelvixTestResult::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    KelvixTestResult t;
    t.flag = r.optText(u"flag");
    t.value = r.optNumber(u"value");
    t.valueText = r.optText(u"valueText");
    t.parameter = r.optRecord<KelvixBloodTestParameter>(u"parameter");
    t.unit = r.optText(u"unit");
    // The parameter must already be read here, because its unit stands in when the result has none
    // of its own.
    if (!t.unit && t.parameter) t.unit = t.parameter->unit;
    // "Unknown" marks a result without a parameter; a parameter that lacks a name leaves the text
    // empty instead.
    t.paramName = t.parameter ? t.parameter->name : QStringLiteral("Unknown");
    return t;
}

bool KelvixTestResult::isAbnormal() const {
    // A missing flag equals neither text, so it counts as normal, and so does a lower-case "high".
    return flag == u"HIGH" || flag == u"LOW";
}

// Skips leading blanks and tests the one character after them: "  - LYM" is a sub-parameter,
// "LYM-A" is not. An empty or blank name runs out of characters and gives false.
bool KelvixTestResult::isSubParameter() const {
    qsizetype i = 0;
    while (i < paramName.size() && paramName[i].isSpace()) ++i;
    return i < paramName.size() && isSubParameterMark(paramName[i]);
}

QString KelvixTestResult::displayParamName() const {
    const QString trimmed = paramName.trimmed();
    qsizetype i = 0;
    while (i < trimmed.size() && isDisplayStripped(trimmed[i])) ++i;
    // "- • LYM %" leaves "LYM %", since blanks between the marks are skipped as well. For "---"
    // nothing is left, and the name is returned untouched.
    const QString rest = trimmed.mid(i);
    return rest.isEmpty() ? paramName : rest;
}

KelvixBloodTestDetail KelvixBloodTestDetail::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    KelvixBloodTestDetail d;
    d.id = r.text(u"id");
    d.testDate = r.text(u"testDate");
    d.labName = r.optText(u"labName");
    const std::optional<qint64> counted = countMember(r, u"testResults");
    d.testResults = r.list<KelvixTestResult>(u"testResults");
    // The server's count wins even when it differs from the list: a count of 12 with 10 results
    // sent gives 12. The list has to be read first, as its size is the fallback.
    d.resultCount = counted.value_or(d.testResults.size());
    d.notes = r.optText(u"notes");
    d.labNo = r.optText(u"labNo");
    d.ocrMethod = r.optText(u"ocrMethod");
    return d;
}

qsizetype KelvixBloodTestDetail::abnormalCount() const {
    return std::count_if(testResults.begin(), testResults.end(),
                         [](const KelvixTestResult& t) { return t.isAbnormal(); });
}

KelvixBloodTestInterpretation KelvixBloodTestInterpretation::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    KelvixBloodTestInterpretation i;
    // The texts may be absent whether or not this flag is set; nothing here ties them together.
    i.pending = r.flag(u"pending", false);
    i.en = r.optText(u"en");
    i.hu = r.optText(u"hu");
    // Read for their shape only: the screens do not show them.
    (void)r.optText(u"testDate");
    (void)r.optText(u"generatedAt");
    (void)r.optText(u"generatedBy");
    (void)r.optText(u"scheduledFor");
    return i;
}

std::optional<QString> KelvixBloodTestInterpretation::textForLocale(
    const QString& languageCode) const {
    return pickLanguage(en, hu, languageCode);
}

bool KelvixBloodTestInterpretation::hasText() const {
    // Blanks are trimmed first, so a text of spaces or line breaks alone does not count.
    return !isBlank(en) || !isBlank(hu);
}

KelvixHealthSummary KelvixHealthSummary::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    KelvixHealthSummary s;
    s.weekKey = r.textOr(u"weekKey", QString());
    s.reportPeriodStart = r.textOr(u"reportPeriodStart", QString());
    s.reportPeriodEnd = r.textOr(u"reportPeriodEnd", QString());
    s.generatedAt = r.optText(u"generatedAt");
    s.generatedBy = r.textOr(u"generatedBy", QStringLiteral("nivora"));
    s.en = r.optText(u"en");
    s.hu = r.optText(u"hu");
    return s;
}

std::optional<QString> KelvixHealthSummary::textForLocale(const QString& languageCode) const {
    return pickLanguage(en, hu, languageCode);
}

// Uses the same keys that fromJson reads, so a stored summary can be parsed again; a renamed key
// must change in both places.
QJsonObject KelvixHealthSummary::toJson() const {
    return QJsonObject{
        {QStringLiteral("weekKey"), weekKey},
        {QStringLiteral("reportPeriodStart"), reportPeriodStart},
        {QStringLiteral("reportPeriodEnd"), reportPeriodEnd},
        {QStringLiteral("generatedAt"), orNull(generatedAt)},
        {QStringLiteral("generatedBy"), generatedBy},
        {QStringLiteral("en"), orNull(en)},
        {QStringLiteral("hu"), orNull(hu)},
    };
}

// Only the id and the date are required; each measurement may be missing on its own. "weatherCode"
// is read and dropped, yet a wrong type there still fails the whole record.
KelvixDailyActivity KelvixDailyActivity::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    KelvixDailyActivity a;
    a.id = r.text(u"id");
    a.activityDate = r.text(u"activityDate");
    a.distanceMeters = r.optNumber(u"distanceMeters");
    a.tempHighF = r.optNumber(u"tempHighF");
    a.tempLowF = r.optNumber(u"tempLowF");
    a.windMaxMph = r.optNumber(u"windMaxMph");
    a.windGustMph = r.optNumber(u"windGustMph");
    a.rainMm = r.optNumber(u"rainMm");
    (void)r.optNumber(u"weatherCode");
    return a;
}

KelvixEvent KelvixEvent::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    KelvixEvent e;
    // An event needs an id and a time, while a missing title merely becomes empty.
    e.id = r.text(u"id");
    e.title = r.textOr(u"title", QString());
    e.eventAt = r.text(u"eventAt");
    e.description = r.optText(u"description");
    return e;
}

KelvixNote KelvixNote::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    KelvixNote n;
    n.id = r.text(u"id");
    n.title = r.textOr(u"title", QString());
    n.content = r.optText(u"content");
    return n;
}

KelvixKitten KelvixKitten::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    KelvixKitten k;
    k.id = r.text(u"id");
    k.name = r.textOr(u"name", QString());
    k.species = r.optText(u"species");
    k.breed = r.optText(u"breed");
    k.sex = r.optText(u"sex");
    k.birthDate = r.optText(u"birthDate");
    k.adoptionDate = r.optText(u"adoptionDate");
    k.origin = r.optText(u"origin");
    k.notes = r.optText(u"notes");
    // The normaliser makes a stored path absolute using the API base in force at this moment. A
    // later change of the base does not alter this kitten.
    k.profileImageUrl =
        normalizeKelvixProfileImageUrl(firstText(r, {u"profileImageUrl", u"profileImagePath"}));
    k.microchipLocation = firstText(r, {u"microchipLocation", u"transponderLocation"});
    k.microchipImplantDate =
        firstText(r, {u"microchipImplantDate", u"transponderDate", u"microchipDate"});
    k.microchipNumber = firstText(r, {u"microchipNumber", u"microchip", u"transponderNumber"});
    k.passportNumber = firstText(r, {u"passportNumber", u"passportnr"});
    k.healthSummary = r.optRecord<KelvixHealthSummary>(u"healthSummary");
    k.weightRecords = r.list<KelvixWeightRecord>(u"weightRecords");
    // An absent key is passed on as a null node, which parseVaccinationList turns into an empty
    // list.
    k.vaccinations = parseVaccinationList(r.value(u"vaccinations") ? *r.value(u"vaccinations")
                                                                   : JsonNode::null());
    k.bloodTests = r.list<KelvixBloodTest>(u"bloodTests");
    k.dailyActivities = r.list<KelvixDailyActivity>(u"dailyActivities");
    k.events = r.list<KelvixEvent>(u"events");
    k.noteItems = r.list<KelvixNote>(u"noteItems");
    // Three sources in falling order: the kitten's own count, the member of "_count", then the
    // number of tests listed. With no "bloodTestCount", a "_count" of 7 and 3 tests listed, the
    // result is 7. "_count" is not looked at when the first source has a value.
    std::optional<qint64> count = optWhole(r, u"bloodTestCount");
    if (!count) count = countMember(r, u"bloodTests");
    k.bloodTestCount = count.value_or(k.bloodTests.size());
    return k;
}

KelvixKitten KelvixKitten::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

QList<KelvixVaccination> KelvixKitten::parseVaccinationList(const JsonNode& value) {
    QList<KelvixVaccination> out;
    if (!value.isArray()) return out;
    for (const JsonNode& item : value.items()) {
        // Items that are not objects are dropped before parsing; the catch below handles only
        // RecordParseError, so other exceptions still reach the caller.
        if (!item.isObject()) continue;
        try {
            out.append(KelvixVaccination::fromJson(item));
        } catch (const RecordParseError&) {
            // One unreadable vaccination must not hide the others.
        }
    }
    return out;
}

KelvixKitten KelvixKitten::copyWith(QList<KelvixVaccination> newVaccinations) const {
    // The original stays unchanged. The other lists are shared with the copy until one side is
    // modified, as QList copies on write.
    KelvixKitten copy = *this;
    copy.vaccinations = std::move(newVaccinations);
    return copy;
}

KelvixWeightDiff KelvixWeightDiff::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    KelvixWeightDiff d;
    d.patientId = r.text(u"patientId");
    d.name = r.textOr(u"name", QString());
    d.profileImageUrl = normalizeKelvixProfileImageUrl(r.optText(u"profileImageUrl"));
    // Grams and kilograms are taken as sent and neither is derived from the other, so either may
    // be absent alone.
    d.diffGrams = optWhole(r, u"diffGrams");
    d.diffKg = r.optNumber(u"diffKg");
    d.lastWeightGrams = optWhole(r, u"lastWeightGrams");
    d.lastDate = r.optText(u"lastDate");
    return d;
}

QJsonObject KelvixWeightDiff::toJson() const {
    return QJsonObject{
        {QStringLiteral("patientId"), patientId},
        {QStringLiteral("name"), name},
        {QStringLiteral("profileImageUrl"), orNull(profileImageUrl)},
        {QStringLiteral("diffGrams"), orNull(diffGrams)},
        {QStringLiteral("diffKg"), orNull(diffKg)},
        {QStringLiteral("lastWeightGrams"), orNull(lastWeightGrams)},
        {QStringLiteral("lastDate"), orNull(lastDate)},
    };
}

KittenVitalsDay KittenVitalsDay::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    KittenVitalsDay d;
    d.dayKey = r.text(u"dayKey");
    d.heartRateBpm = optWhole(r, u"heartRateBpm");
    d.respiratoryRateRpm = optWhole(r, u"respiratoryRateRpm");
    d.heartRateStatus = r.optText(u"heartRateStatus");
    d.respiratoryRateStatus = r.optText(u"respiratoryRateStatus");
    return d;
}

QJsonObject KittenVitalsDay::toJson() const {
    QJsonObject o{{QStringLiteral("dayKey"), dayKey}};
    // Absent values leave no key at all, unlike the nulls that KelvixWeightDiff writes.
    if (heartRateBpm) o.insert(QStringLiteral("heartRateBpm"), *heartRateBpm);
    if (respiratoryRateRpm) o.insert(QStringLiteral("respiratoryRateRpm"), *respiratoryRateRpm);
    if (heartRateStatus) o.insert(QStringLiteral("heartRateStatus"), *heartRateStatus);
    if (respiratoryRateStatus)
        o.insert(QStringLiteral("respiratoryRateStatus"), *respiratoryRateStatus);
    return o;
}

QString formatKelvixWeightDiffGrams(qint64 grams) {
    // QString::number brings its own minus sign, so only the plus for gains has to be added.
    return (grams >= 1 ? QStringLiteral("+") : QString()) + QString::number(grams) +
           QStringLiteral(" g");
}

std::optional<qint64> kelvixWeightDiffSincePrevious(const QList<KelvixWeightRecord>& records) {
    if (records.size() < 2) return std::nullopt;
    // Sorts a copy, as the records may arrive in any order and the caller's list must stay as it
    // is.
    QList<KelvixWeightRecord> sorted = records;
    // The stable sort keeps weigh-ins with equal date texts in list order, so the later one in the
    // list counts as the newer. Comparing texts follows time as long as the dates share one form,
    // such as "yyyy-MM-dd".
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const KelvixWeightRecord& a, const KelvixWeightRecord& b) {
                         return QString::compare(a.date, b.date, Qt::CaseSensitive) < 0;
                     });
    // Weights of 4000, 4200 and 4100 g in date order give -100: only the last two count.
    return sorted.last().weightGrams - sorted[sorted.size() - 2].weightGrams;
}

QString kelvixPublicApiBase() {
    // The string is copied out while the lock is held, so the caller's value is unaffected by a
    // later set.
    QMutexLocker lock(&baseMutex());
    return baseValue();
}

void setKelvixPublicApiBase(const QString& base) {
    QMutexLocker lock(&baseMutex());
    // The first call of baseValue still reads the environment, and the assignment then replaces
    // that value.
    baseValue() = cleanBase(base);
}

std::optional<QString> normalizeKelvixProfileImageUrl(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    if (text->startsWith(u"http://") || text->startsWith(u"https://")) {
        // "/api/uploads/uploads/uploads/a.jpg" needs two passes to become "/api/uploads/a.jpg".
        // Each replacement shortens the text, so the loop ends.
        QString url = *text;
        // Repeated until none is left, so that the result stays the same when
        // normalised again.
        while (url.contains(u"/api/uploads/uploads/"))
            url.replace(QStringLiteral("/api/uploads/uploads/"), QStringLiteral("/api/uploads/"));
        return url;
    }
    qsizetype i = 0;
    while (i < text->size() && (*text)[i] == u'/') ++i;
    const QString rest = text->mid(i);
    // This takes the base mutex, which is not recursive, so the normaliser must not be called by
    // code already holding it.
    const QString base = kelvixPublicApiBase();
    // "/uploads/mia.jpg", "uploads/mia.jpg" and "mia.jpg" all give the base followed by
    // "/uploads/mia.jpg".
    if (rest.startsWith(u"uploads/")) return base + u'/' + rest;
    return base + QStringLiteral("/uploads/") + rest;
}

std::optional<QDateTime> parseKelvixDate(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    if (auto parsed = parseLenientIsoDateTime(*text)) return parsed;
    // Reached only when the ISO parser refuses the text. Anything from the first "T" on is
    // dropped, so the fallback always yields midnight.
    const QString datePart = text->section(u'T', 0, 0);
    const QStringList parts = datePart.split(u'-');
    if (parts.size() != 3) return std::nullopt;
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const QString& p = parts[i];
        // Six digits at most keep toInt far from overflow, and the digit test shuts out signs and
        // blanks that toInt might accept.
        if (p.isEmpty() || p.size() > 6 ||
            !std::all_of(p.begin(), p.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
        numbers[i] = p.toInt();
    }
    // Month 13 is January of the next year, day 32 runs into the next month,
    // day 0 is the last day of the month before.
    if (numbers[0] < 1) return std::nullopt;
    // Starting from 1 January means that adding months never has to shorten a day. For 2024, 2 and
    // 30 it steps to 1 February, adds 29 days and gives 1 March 2024.
    const QDate date = QDate(numbers[0], 1, 1).addMonths(numbers[1] - 1).addDays(numbers[2] - 1);
    if (!date.isValid()) return std::nullopt;
    QDateTime local(date, QTime(0, 0), Qt::LocalTime);
    if (!local.isValid()) return std::nullopt;
    return local;
}

const TractivePet* kelvixPetForName(const QList<TractivePet>& pets, const QString& kittenName) {
    // Prepared once, in the same way as each pet's names below, so that " Mia " matches "mia".
    const QString target = kittenName.trimmed().toLower();
    for (const TractivePet& pet : pets) {
        // Both names of a pet are tried before the next pet, so an earlier pet's display name
        // beats a later pet's name. The returned pointer refers into the caller's list and is
        // valid only while that list lives unmodified.
        if (pet.name.trimmed().toLower() == target) return &pet;
        if (pet.displayName && pet.displayName->trimmed().toLower() == target) return &pet;
    }
    return nullptr;
}
