/*
 * Turns coordinates into a place name or a country code by asking Open-Meteo first and Nominatim
 * when that gives nothing usable. The resolve coroutines build the requests through one helper per
 * service, both of which share a single fetch that turns failures into none. The pick functions
 * then read the answer without any network access, so they can be tried on plain JSON. None
 * therefore means no usable answer from either service, whatever the cause.
 */
#include "core/weather/reverse_geocoding.h"

#include "core/link_preview/outside_web.h"
#include "models/json/json_text.h"

#include <QLoggingCategory>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcGeocoding, "quillo.weather.geocoding")

namespace {

// Missing, non-text and blank values all become none, so callers need a single test and never show
// an empty name.
std::optional<QString> geocodingText(const JsonNode* node) {
    if (!node || !node->isString()) return std::nullopt;
    const QString trimmed = node->toString().trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

// The pointer leads into `body`, so the body must outlive it. An empty array gives null as well,
// which lets callers treat no results and a malformed answer the same way.
const JsonNode::Array* geocodingResults(const JsonNode& body) {
    if (!body.isObject()) return nullptr;
    const JsonNode* results = body.find(u"results");
    if (!results || !results->isArray() || results->items().isEmpty()) return nullptr;
    return &results->items();
}

// Ten significant digits, not ten decimals: 47.4979123456 becomes 47.49791235. QString::number
// always writes a point, whatever the user's locale, as a query needs.
QString geocodingDegrees(double value) {
    return QString::number(value, 'g', 10);
}

}  // namespace

// Matches names of administrative areas that people would not use for where they are. The
// comparison is on lower case, so "Regional Unit" and "regional unit" are both caught.
bool isAdministrativeNoise(const QString& name) {
    const QString lower = name.toLower();
    return lower.contains(QLatin1String("municipal unit")) ||
           lower.contains(QLatin1String("regional unit")) ||
           lower.startsWith(QLatin1String("department of "));
}

QString shortPlaceName(const QString& name) {
    QString out = name.trimmed();
    // The prefixes are tried one after another on what is left, so "Municipality of Dimos X" loses
    // both and ends as "X". The match is case-sensitive.
    for (const char* prefix : {"Municipality of ", "Municipal Unit of ", "Dimos "}) {
        if (out.startsWith(QLatin1String(prefix))) out = out.mid(qstrlen(prefix)).trimmed();
    }
    const qsizetype unit = out.toLower().indexOf(QLatin1String(" municipal unit"));
    if (unit > 0) out = out.left(unit).trimmed();
    return out;
}

// Prefers a populated place, whose GeoNames feature code starts with PPL, over the service's own
// order. With an ADM2 result "A" first and a PPLA result "B" second, the answer is "B".
std::optional<QString> pickBestPlace(const JsonNode& body) {
    const JsonNode::Array* results = geocodingResults(body);
    if (!results) return std::nullopt;
    for (const JsonNode& result : *results) {
        if (!result.isObject()) continue;
        const JsonNode* code = result.find(u"feature_code");
        if (!code || !code->isString() || !code->toString().startsWith(QLatin1String("PPL")))
            continue;
        if (auto name = geocodingText(result.find(u"name"))) return name;
    }
    // Without a named populated place, the key loop is the outer one: a name from any result wins
    // over the admin2 of the first.
    for (const char16_t* key : {u"name", u"admin2"}) {
        for (const JsonNode& result : *results) {
            if (!result.isObject()) continue;
            if (auto text = geocodingText(result.find(QStringView(key)))) return text;
        }
    }
    return std::nullopt;
}

// The feature code does not matter here, since a region tells the country as well as a town does.
// The first result with a code decides, and upper case gives one form for both services.
std::optional<QString> pickCountryCode(const JsonNode& body) {
    const JsonNode::Array* results = geocodingResults(body);
    if (!results) return std::nullopt;
    for (const JsonNode& result : *results) {
        if (!result.isObject()) continue;
        if (auto code = geocodingText(result.find(u"country_code"))) return code->toUpper();
    }
    return std::nullopt;
}

std::optional<QString> pickNominatimLabel(const JsonNode& body) {
    if (!body.isObject()) return std::nullopt;
    const JsonNode* address = body.find(u"address");
    if (address && address->isObject()) {
        // The order decides the label: an address with both a village and a city is shown by its
        // village. Administrative names are skipped so that a later key can still supply a better
        // one.
        for (const char16_t* key : {u"village", u"town", u"hamlet", u"suburb", u"city"}) {
            auto text = geocodingText(address->find(QStringView(key)));
            if (text && !isAdministrativeNoise(*text)) {
                const QString shortName = shortPlaceName(*text);
                if (!shortName.isEmpty()) return shortName;
            }
        }
        // Reached when no smaller place gave a usable name; it still comes before the answer's
        // top-level name.
        if (auto municipality = geocodingText(address->find(u"municipality"))) return municipality;
    }
    auto name = geocodingText(body.find(u"name"));
    if (name && !isAdministrativeNoise(*name)) return name;
    return std::nullopt;
}

// Nominatim writes country codes in lower case, so "hu" becomes "HU", the same form
// pickCountryCode returns.
std::optional<QString> pickNominatimCountryCode(const JsonNode& body) {
    if (!body.isObject()) return std::nullopt;
    const JsonNode* address = body.find(u"address");
    if (!address || !address->isObject()) return std::nullopt;
    auto code = geocodingText(address->find(u"country_code"));
    if (!code) return std::nullopt;
    return code->toUpper();
}

ReverseGeocoder::ReverseGeocoder(OutsideWebClient& client, ReverseGeocodingHosts hosts)
    : m_client(client), m_hosts(std::move(hosts)) {}

OutsideWebClient& ReverseGeocoder::sharedClient() {
    // Built on first use and then shared by everyone who asks for it. The limits are 8 s to
    // connect, 12 s to receive and 20 s in all, with at most 512 KiB of body.
    static OutsideWebClient client([] {
        OutsideLimits limits;
        limits.connect = std::chrono::milliseconds(8000);
        limits.receive = std::chrono::milliseconds(12000);
        limits.total = std::chrono::milliseconds(20000);
        limits.maxBytes = 512 * 1024;
        return limits;
    }());
    return client;
}

// Takes the url by value because the coroutine still needs it after the wait, for the log line.
QCoro::Task<std::optional<JsonNode>> ReverseGeocoder::fetchJson(QUrl url, bool withAgent) {
    try {
        OutsideHeaders headers;
        if (withAgent) headers.append({QByteArrayLiteral("User-Agent"), QByteArray(kUserAgent)});
        auto request = m_client.get(url, headers);
        const OutsideResponse response = co_await std::move(request);
        // Anything but a 2xx status counts as no answer. So does a cut body, which may end in the
        // middle of the JSON.
        if (response.status < 200 || response.status > 299 || response.cut) co_return std::nullopt;
        co_return parseJsonText(response.body);
    } catch (const std::exception& e) {
        // The query holds the coordinates; path() keeps it out of this part of the message.
        qCInfo(lcGeocoding).noquote() << url.path() << "failed:" << e.what();
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<JsonNode>> ReverseGeocoder::openMeteo(double lat, double lon,
                                                                QString language, qint64 nowMs) {
    QUrl url(m_hosts.openMeteo + QStringLiteral("/v1/reverse"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("latitude"), geocodingDegrees(lat));
    query.addQueryItem(QStringLiteral("longitude"), geocodingDegrees(lon));
    query.addQueryItem(QStringLiteral("language"), language);
    // Several results are asked for so that pickBestPlace has something to choose from when the
    // first is not a populated place.
    query.addQueryItem(QStringLiteral("count"), QStringLiteral("5"));
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("json"));
    // The time makes each address different, so a cache keyed by the address cannot answer with an
    // older result.
    query.addQueryItem(QStringLiteral("_t"), QString::number(nowMs));
    url.setQuery(query);
    auto fetching = fetchJson(url, false);
    co_return co_await std::move(fetching);
}

// The zoom sets how fine the answer is: higher values give smaller places, and 3 is the country
// level. These requests carry a User-Agent, which Nominatim's usage policy asks of its clients.
QCoro::Task<std::optional<JsonNode>> ReverseGeocoder::nominatim(double lat, double lon,
                                                                QString language, int zoom) {
    QUrl url(m_hosts.nominatim + QStringLiteral("/reverse"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("lat"), geocodingDegrees(lat));
    query.addQueryItem(QStringLiteral("lon"), geocodingDegrees(lon));
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("json"));
    query.addQueryItem(QStringLiteral("zoom"), QString::number(zoom));
    query.addQueryItem(QStringLiteral("addressdetails"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("accept-language"), language);
    url.setQuery(query);
    auto fetching = fetchJson(url, true);
    co_return co_await std::move(fetching);
}

// The requests run one after another and stop at the first usable name, so the usual case costs
// one request and the worst three.
QCoro::Task<std::optional<QString>> ReverseGeocoder::resolveCity(double lat, double lon,
                                                                 QString language, qint64 nowMs) {
    auto first = openMeteo(lat, lon, language, nowMs);
    const auto body = co_await std::move(first);
    if (body)
        if (auto place = pickBestPlace(*body)) co_return place;
    // The finer level comes first. A failed request or an answer with no usable label moves on to
    // the coarser one instead of ending the search.
    for (int zoom : {13, 10}) {
        auto asking = nominatim(lat, lon, language, zoom);
        const auto answer = co_await std::move(asking);
        if (!answer) continue;
        if (auto label = pickNominatimLabel(*answer)) co_return label;
    }
    co_return std::nullopt;
}

// Works on its own and reuses nothing from resolveCity, so calling both asks Open-Meteo twice for
// the same position.
QCoro::Task<std::optional<QString>> ReverseGeocoder::resolveCountryCode(double lat, double lon,
                                                                        QString language,
                                                                        qint64 nowMs) {
    auto first = openMeteo(lat, lon, language, nowMs);
    const auto body = co_await std::move(first);
    if (body)
        if (auto code = pickCountryCode(*body)) co_return code;
    // The country level is enough here, so there is one Nominatim attempt and no second zoom.
    auto asking = nominatim(lat, lon, language, 3);
    const auto answer = co_await std::move(asking);
    if (!answer) co_return std::nullopt;
    co_return pickNominatimCountryCode(*answer);
}
