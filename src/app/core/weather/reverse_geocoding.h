#pragma once
// Names a position through two public reverse-geocoding services, called
// directly (no token, no cookies) through a client of their own with 8 s to
// connect and 12 s to receive: Open-Meteo first, Nominatim when that gives
// nothing. Every failure gives no name; the caller keeps what it had.

#include "models/json/json_node.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class OutsideWebClient;

struct ReverseGeocodingHosts {
    QString openMeteo = QStringLiteral("https://geocoding-api.open-meteo.com");
    QString nominatim = QStringLiteral("https://nominatim.openstreetmap.org");
};

class ReverseGeocoder {
public:
    static constexpr const char* kUserAgent = "Quillo/1.0 (home weather)";

    ReverseGeocoder(OutsideWebClient& client, ReverseGeocodingHosts hosts = {});

    // The geocoding services' own client, made on first use.
    static OutsideWebClient& sharedClient();

    // `nowMs` is the cache breaker of the Open-Meteo request.
    QCoro::Task<std::optional<QString>> resolveCity(double lat, double lon, QString language,
                                                    qint64 nowMs);
    QCoro::Task<std::optional<QString>> resolveCountryCode(double lat, double lon, QString language,
                                                           qint64 nowMs);

private:
    QCoro::Task<std::optional<JsonNode>> openMeteo(double lat, double lon, QString language,
                                                   qint64 nowMs);
    QCoro::Task<std::optional<JsonNode>> nominatim(double lat, double lon, QString language,
                                                   int zoom);
    QCoro::Task<std::optional<JsonNode>> fetchJson(QUrl url, bool withAgent);

    OutsideWebClient& m_client;
    ReverseGeocodingHosts m_hosts;
};

// The pickers, on the decoded answers.
// A populated place ("PPL…") by name, else any name, else the district.
std::optional<QString> pickBestPlace(const JsonNode& body);
// The first non-empty "country_code", upper case.
std::optional<QString> pickCountryCode(const JsonNode& body);
// village, town, hamlet, suburb, city, then the municipality, then the name;
// administrative units are skipped.
std::optional<QString> pickNominatimLabel(const JsonNode& body);
std::optional<QString> pickNominatimCountryCode(const JsonNode& body);
QString shortPlaceName(const QString& name);
bool isAdministrativeNoise(const QString& name);
