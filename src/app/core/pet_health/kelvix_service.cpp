/*
 * Builds the pet-health requests and turns their answers into models. A typical method forms a
 * path, awaits the client's response, reads the bytes into a node through bodyOf() and hands that
 * to a model's parser or to listMember(). Kittens can also be had as raw nodes, so that a caller
 * can store what the server sent and parse it separately. Errors of the client or the parsers pass
 * through to the caller, except in withVaccinations(), where the extra data is optional. The only
 * state is the client pointer.
 */
#include "core/pet_health/kelvix_service.h"

#include "core/net/api_client.h"
#include "models/json/json_text.h"
#include "models/record_reader.h"

#include <QJsonObject>
#include <QUrlQuery>

#include <vector>

namespace {

const QString kBase = QStringLiteral("/api/kelvix");

// The answer read by the strict reader; an empty body is null.
JsonNode bodyOf(const ApiResponse& response) {
    // A body of nothing but whitespace counts as empty too and is not given to the parser. What
    // null means is left to the caller: getKittenRaw(), for one, rejects it as not being an
    // object.
    if (response.bytes.trimmed().isEmpty()) return JsonNode::null();
    return parseJsonText(response.bytes);
}

// The list member `key` of the body: none or null gives an empty list; each
// item must be an object.
template <class F>
auto listMember(const JsonNode& body, QStringView key, F&& each) {
    const RecordReader r(body);
    // The element type is whatever the callback returns, worked out without calling it: JsonNode
    // for listKittensRaw(), KelvixHealthSummary for getHealthSummaries().
    QList<decltype(each(JsonNode()))> out;
    const JsonNode* v = r.value(key);
    if (!v) return out;
    if (!v->isArray())
        RecordReader::fail(key, RecordReader::expected(QStringLiteral("an array"), *v));
    qsizetype index = 0;
    for (const JsonNode& item : v->items()) {
        // Names the item by its zero-based place, so trouble in the third summary is reported
        // under "summaries[2]".
        const QString at = key.toString() + QStringLiteral("[%1]").arg(index++);
        if (!item.isObject())
            RecordReader::fail(at, RecordReader::expected(QStringLiteral("an object"), item));
        // Running the callback inside nested() ties its parse errors to this item's name. One
        // unreadable item fails the whole list; items are not skipped.
        out.append(RecordReader::nested(at, [&] { return each(item); }));
    }
    return out;
}

// For kitten "k1" and test "t9" this gives "/api/kelvix/kittens/k1/bloodtests/t9". Each id is
// encoded on its own, so the slashes between the parts stay separators.
QString bloodTestPath(const QString& kittenId, const QString& testId) {
    return KelvixService::kittenPath(kittenId) + QStringLiteral("/bloodtests/") +
           ApiClient::pathSegment(testId);
}

}  // namespace

// The service keeps a plain pointer to the client and does not own it, so the client must outlive
// the service.
const Provider<KelvixService> kelvixServiceProvider{
    [](ProviderContainer& c) { return std::make_unique<KelvixService>(&c.read(apiProvider)); }};

QString KelvixService::kittenPath(const QString& kittenId) {
    return kBase + QStringLiteral("/kittens/") + ApiClient::pathSegment(kittenId);
}

QCoro::Task<KelvixStatus> KelvixService::getStatus() {
    auto request = m_api->get(kBase + QStringLiteral("/status"));
    const ApiResponse response = co_await std::move(request);
    co_return KelvixStatus::fromJson(bodyOf(response));
}

QCoro::Task<QList<JsonNode>> KelvixService::listKittensRaw() {
    auto request = m_api->get(kBase + QStringLiteral("/kittens"));
    const ApiResponse response = co_await std::move(request);
    // The callback returns the node unchanged. Only the list and the object shape of its items are
    // checked here; the fields are first read in parseKittens().
    co_return listMember(bodyOf(response), u"kittens", [](const JsonNode& item) { return item; });
}

QList<KelvixKitten> KelvixService::parseKittens(const QList<JsonNode>& raw) {
    QList<KelvixKitten> kittens;
    kittens.reserve(raw.size());
    qsizetype index = 0;
    for (const JsonNode& item : raw) {
        // Rebuilds the names listMember() uses, so a field error found in this later step still
        // points to the same item, such as "kittens[0]".
        const QString at = QStringLiteral("kittens[%1]").arg(index++);
        kittens.append(RecordReader::nested(at, [&] { return KelvixKitten::fromJson(item); }));
    }
    return kittens;
}

QCoro::Task<QList<KelvixKitten>> KelvixService::listKittens() {
    auto fetching = listKittensRaw();
    const QList<JsonNode> raw = co_await std::move(fetching);
    auto enriching = withVaccinations(parseKittens(raw));
    QList<KelvixKitten> enriched = co_await std::move(enriching);
    co_return enriched;
}

QCoro::Task<QList<KelvixKitten>> KelvixService::withVaccinations(QList<KelvixKitten> kittens) {
    // Every request is on its way before the first answer is awaited: a
    // household of cats costs one round trip, not one per cat.
    std::vector<std::optional<QCoro::Task<QList<KelvixVaccination>>>> requests;
    // One slot per kitten, in the same order, because the loop below pairs them by index. If the
    // second of three kittens already has vaccinations, the slots are request, nullopt, request,
    // and only the first and third are awaited.
    requests.reserve(size_t(kittens.size()));
    for (const KelvixKitten& kitten : kittens) {
        if (kitten.vaccinations.isEmpty())
            requests.emplace_back(getVaccinations(kitten.id));
        else
            requests.emplace_back(std::nullopt);
    }
    // Awaiting in list order loses no time, since the tasks are already running: the total wait is
    // about that of the slowest request.
    for (qsizetype i = 0; i < kittens.size(); ++i) {
        auto& request = requests[size_t(i)];
        if (!request) continue;
        // The try block sits inside the loop so that one kitten's failure does not cost the others
        // their vaccinations.
        try {
            QList<KelvixVaccination> found = co_await std::move(*request);
            if (!found.isEmpty()) kittens[i] = kittens[i].copyWith(std::move(found));
        } catch (const std::exception&) {
            // The kitten keeps its empty list; the failure is on record with
            // the HTTP client's failure log.
        }
    }
    co_return kittens;
}

QCoro::Task<JsonNode> KelvixService::getKittenRaw(QString kittenId) {
    auto request = m_api->get(kittenPath(kittenId));
    const ApiResponse response = co_await std::move(request);
    // The shape is checked here although the caller does the parsing, so a caller that stores the
    // raw node does not receive something other than an object.
    const JsonNode body = bodyOf(response);
    (void)RecordReader(body);  // an object, or the type error
    co_return body;
}

QCoro::Task<QList<KelvixVaccination>> KelvixService::getVaccinations(QString kittenId) {
    auto request = m_api->get(kittenPath(kittenId) + QStringLiteral("/vaccinations"));
    const ApiResponse response = co_await std::move(request);
    // The whole body goes to the parser, not a named member as with the other lists, so
    // listMember() is not used.
    co_return KelvixKitten::parseVaccinationList(bodyOf(response));
}

QCoro::Task<KelvixSensitiveFields> KelvixService::getKittenSensitiveFields(QString kittenId) {
    auto request = m_api->get(kittenPath(kittenId) + QStringLiteral("/sensitive"));
    const ApiResponse response = co_await std::move(request);
    const RecordReader r(bodyOf(response));
    co_return KelvixSensitiveFields{r.optText(u"microchipNumber"), r.optText(u"passportNumber")};
}

QCoro::Task<KelvixBloodTestDetail> KelvixService::getBloodTest(QString kittenId, QString testId) {
    auto request = m_api->get(bloodTestPath(kittenId, testId));
    const ApiResponse response = co_await std::move(request);
    co_return KelvixBloodTestDetail::fromJson(bodyOf(response));
}

QCoro::Task<KelvixBloodTestInterpretation> KelvixService::getBloodTestInterpretation(
    QString kittenId, QString testId) {
    auto request = m_api->get(bloodTestPath(kittenId, testId) + QStringLiteral("/interpretation"));
    const ApiResponse response = co_await std::move(request);
    const JsonNode body = bodyOf(response);
    const RecordReader r(body);
    // No node comes back for a missing or null member, and the body itself is then read as the
    // interpretation. Otherwise the member is read under its own key. The body is kept in a local
    // because both ways need it.
    const JsonNode* wrapped = r.value(u"interpretation");
    if (!wrapped) co_return KelvixBloodTestInterpretation::fromJson(body);
    co_return r.record<KelvixBloodTestInterpretation>(u"interpretation");
}

QCoro::Task<QList<KelvixHealthSummary>> KelvixService::getHealthSummaries(QString kittenId) {
    QUrlQuery query;
    // Sent as "limit=52". The cap is left to the server: a longer answer is not cut here.
    query.addQueryItem(QStringLiteral("limit"), QString::number(kHealthSummaryLimit));
    auto request = m_api->get(kittenPath(kittenId) + QStringLiteral("/health-summaries"), query);
    const ApiResponse response = co_await std::move(request);
    co_return listMember(bodyOf(response), u"summaries",
                         [](const JsonNode& item) { return KelvixHealthSummary::fromJson(item); });
}

QCoro::Task<QList<KelvixWeightDiff>> KelvixService::getWeightDiffs() {
    auto request = m_api->get(kBase + QStringLiteral("/weight-diffs"));
    const ApiResponse response = co_await std::move(request);
    co_return listMember(bodyOf(response), u"diffs",
                         [](const JsonNode& item) { return KelvixWeightDiff::fromJson(item); });
}

// Sends whole grams, so 3450 goes out as {"weightGrams": 3450}. The record returned is read from
// the server's answer and not built from the argument. Loaded notifiers are not told; a shown
// detail needs its own invalidate().
QCoro::Task<KelvixWeightRecord> KelvixService::addWeight(QString kittenId, qint64 weightGrams) {
    auto request = m_api->post(kittenPath(kittenId) + QStringLiteral("/weights"),
                               QJsonObject{{QStringLiteral("weightGrams"), weightGrams}});
    const ApiResponse response = co_await std::move(request);
    co_return KelvixWeightRecord::fromJson(bodyOf(response));
}

QCoro::Task<std::optional<QByteArray>> KelvixService::downloadHealthReportPdf(QString kittenId,
                                                                              QString locale) {
    // Built by hand because the answer must come back as bytes, and it skips bodyOf(), since a PDF
    // is not JSON.
    ApiRequest request =
        ApiRequest::make("GET", kittenPath(kittenId) + QStringLiteral("/health-report.pdf"));
    request.query.addQueryItem(QStringLiteral("locale"), locale);
    request.responseType = ApiResponseType::Bytes;
    auto sending = m_api->send(std::move(request));
    const ApiResponse response = co_await std::move(sending);
    // Tested without trimming, unlike bodyOf(): the bytes are passed on untouched, and only a body
    // of length zero counts as no report.
    if (response.bytes.isEmpty()) co_return std::nullopt;
    co_return response.bytes;
}
