#pragma once
// The local mirror of the pet-health records: one JSON value per key in the
// database's "kelvix_cache" table, so the health screens, the home card and
// the local report read offline what the server last answered.
//
// Keys: "kelvix:status", "kelvix:kittens", "kelvix:kitten:<kittenId>",
// "kelvix:blood:<kittenId>:<testId>", "kelvix:summaries:<kittenId>",
// "kelvix:weight-diffs", "kelvix:vitals:<petId>", "kelvix:avatar:<kittenId>".
//
// Reads give none when the key has no row (or the database is unavailable);
// a stored value of the wrong shape throws RecordParseError naming the key,
// except the picture, whose damage reads as none. Writes never fail (the
// database logs its own failures).
//
// The status memo is one process-wide value shared by every cache object:
// the last status read from or written to the cache. While it is set,
// readStatus answers from memory.

#include "core/base/providers.h"
#include "core/db/local_db.h"
#include "models/json/json_node.h"
#include "models/kelvix_models.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class KelvixService;
class ProviderContainer;
struct TractivePet;

inline constexpr char kKelvixStatusCacheKey[] = "kelvix:status";

// The memo: the last status read from or written to the cache, if any.
std::optional<KelvixStatus> kelvixHealthStatusMemo();
void setKelvixHealthStatusMemo(std::optional<KelvixStatus> status);

class KelvixHealthCache {
public:
    explicit KelvixHealthCache(LocalDb* db);

    static QString kittenKey(const QString& kittenId);
    static QString bloodKey(const QString& kittenId, const QString& testId);
    static QString summariesKey(const QString& kittenId);
    static QString vitalsKey(const QString& petId);
    static QString avatarKey(const QString& kittenId);

    // Opens the database when it is not open yet; never fails.
    QCoro::Task<void> ensureReady();

    QCoro::Task<std::optional<KelvixStatus>> readStatus();
    QCoro::Task<void> writeStatus(KelvixStatus status);
    // Clears the memo and every row of the table.
    QCoro::Task<void> clearAll();

    QCoro::Task<std::optional<QList<KelvixKitten>>> readKittensList();
    // The list's kitten objects exactly as the server sent them.
    QCoro::Task<void> writeKittensList(QList<JsonNode> rawMaps);
    QCoro::Task<std::optional<KelvixKitten>> readKitten(QString kittenId);
    QCoro::Task<void> writeKitten(QString kittenId, JsonNode rawMap);
    QCoro::Task<std::optional<KelvixBloodTestDetail>> readBloodTest(QString kittenId,
                                                                    QString testId);
    // Callers pass bloodDetailToCacheJson of the panel.
    QCoro::Task<void> writeBloodTest(QString kittenId, QString testId, QJsonObject json);
    QCoro::Task<std::optional<QList<KelvixHealthSummary>>> readSummaries(QString kittenId);
    QCoro::Task<void> writeSummaries(QString kittenId, QList<KelvixHealthSummary> summaries);
    QCoro::Task<std::optional<QList<KelvixWeightDiff>>> readWeightDiffs();
    QCoro::Task<void> writeWeightDiffs(QList<KelvixWeightDiff> diffs);
    QCoro::Task<std::optional<QList<KittenVitalsDay>>> readVitals(QString petId);
    QCoro::Task<void> writeVitals(QString petId, QList<KittenVitalsDay> days);
    // A row that is not Base64 text is logged and reads as none.
    QCoro::Task<std::optional<QByteArray>> readAvatarBytes(QString kittenId);
    QCoro::Task<void> writeAvatarBytes(QString kittenId, QByteArray bytes);

    LocalDb* db() const { return m_db; }

private:
    QCoro::Task<std::optional<QJsonValue>> load(QString key);
    QCoro::Task<void> save(QString key, QJsonValue value);
    // The stored row of `key` read as one record or a list of them; none
    // when there is no row, a parse error named after the key when it is bad.
    template <class R>
    QCoro::Task<std::optional<R>> loadRecord(QString key);
    template <class R>
    QCoro::Task<std::optional<QList<R>>> loadList(QString key);

    // After an await: false once the database has gone (the app ending).
    bool dbAlive() const { return m_dbLife && *m_dbLife; }

    LocalDb* m_db;
    std::shared_ptr<const bool> m_dbLife;
};

// A cache over the app's one database.
extern const Provider<KelvixHealthCache> kelvixHealthCacheProvider;

// The cached form of a panel: "id", "testDate", "labName", "labNo", "notes"
// and "testResults" with each result's flag, value, value text, resolved
// unit and the parameter's code, name, unit and first reference range
// (absent values as null). Read back, a panel has no categories, no second
// reference set and no OCR method, every sort order 0 and as many results
// as it counts.
QJsonObject bloodDetailToCacheJson(const KelvixBloodTestDetail& detail);

// Reads the cached status into the memo (none when no row is stored). Uses a
// handle of its own on the database file, closed again when done. A row that
// is no status object leaves the memo empty and prints
// "preloadKelvixHealthStatusFromDisk failed: <error>"; it never fails.
QCoro::Task<void> preloadKelvixHealthStatusFromDisk(LocalDbOptions options = {});

// The cache work after a kitten's detail came from the server: the raw
// detail is written (awaited), the picture and every blood panel are fetched
// and stored in the background, and the weekly summaries are fetched and
// written (awaited; a failure is ignored). Never fails on account of the
// picture, the panels or the summaries.
QCoro::Task<void> syncKittenHealthCacheExtras(ProviderContainer* container, KelvixKitten kitten,
                                              JsonNode rawMap);

// Stores the kitten's picture (see resolveKittenHealthImage) as bytes. No
// source, an empty download or any failure stores nothing and keeps the
// picture stored before; failures print "cacheKittenHealthAvatar failed:".
QCoro::Task<void> cacheKittenHealthAvatar(KelvixHealthCache cache, ApiClient* api,
                                          KelvixKitten kitten, QList<TractivePet> pets);

// Fetches and stores every blood panel of the kitten, two at a time at
// most, in list order; one failing panel does not stop the others.
QCoro::Task<void> prefetchKittenBloodTests(KelvixHealthCache cache, KelvixService* service,
                                           KelvixKitten kitten);
