#pragma once
// The pet-health records API: every "/api/kelvix/" request, sent through the
// one ApiClient (bearer, refresh and replay, pause refusal, limits and the
// failure record all apply). Stateless; calls may overlap.
//
// A failed request throws the client's ApiError; an answer of the wrong shape
// throws RecordParseError naming the key. Ids go into paths as one
// percent-encoded segment each.

#include "core/base/providers.h"
#include "models/json/json_node.h"
#include "models/kelvix_models.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class ApiClient;

// The identity numbers an administrator may ask for.
struct KelvixSensitiveFields {
    std::optional<QString> microchipNumber{};
    std::optional<QString> passportNumber{};
    bool operator==(const KelvixSensitiveFields&) const = default;
};

class KelvixService {
public:
    static constexpr int kHealthSummaryLimit = 52;

    explicit KelvixService(ApiClient* api) : m_api(api) {}

    QCoro::Task<KelvixStatus> getStatus();
    // The "kittens" list as the server sent it (for the cache); a missing or
    // null list is empty, anything but a list of objects fails.
    QCoro::Task<QList<JsonNode>> listKittensRaw();
    // The raw list's kittens, failing on the first that does not read.
    static QList<KelvixKitten> parseKittens(const QList<JsonNode>& raw);
    // The list parsed, each kitten without vaccinations of its own given
    // those of its vaccinations route.
    QCoro::Task<QList<KelvixKitten>> listKittens();
    // Fills in the vaccinations of the kittens that came without: every
    // request starts before the first is awaited; a kitten whose request
    // fails or answers nothing stays as it was. Never fails.
    QCoro::Task<QList<KelvixKitten>> withVaccinations(QList<KelvixKitten> kittens);
    // The detail object as the server sent it; the caller parses it.
    QCoro::Task<JsonNode> getKittenRaw(QString kittenId);
    // Anything but a list answers an empty list.
    QCoro::Task<QList<KelvixVaccination>> getVaccinations(QString kittenId);
    QCoro::Task<KelvixSensitiveFields> getKittenSensitiveFields(QString kittenId);
    QCoro::Task<KelvixBloodTestDetail> getBloodTest(QString kittenId, QString testId);
    // The member "interpretation" when it holds an object, else the body.
    QCoro::Task<KelvixBloodTestInterpretation> getBloodTestInterpretation(QString kittenId,
                                                                          QString testId);
    QCoro::Task<QList<KelvixHealthSummary>> getHealthSummaries(QString kittenId);
    QCoro::Task<QList<KelvixWeightDiff>> getWeightDiffs();
    // The stored weigh-in.
    QCoro::Task<KelvixWeightRecord> addWeight(QString kittenId, qint64 weightGrams);
    // The server's PDF as it came; none for an empty body.
    QCoro::Task<std::optional<QByteArray>> downloadHealthReportPdf(QString kittenId,
                                                                   QString locale);

    ApiClient* api() const { return m_api; }

    // "/api/kelvix/kittens/<id>" with the id as one segment.
    static QString kittenPath(const QString& kittenId);

private:
    ApiClient* m_api;
};

// The one service over the app's ApiClient.
extern const Provider<KelvixService> kelvixServiceProvider;
