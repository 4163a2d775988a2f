/*
 * Keeps server records as JSON values in the local database and fills that store after a kitten's
 * detail arrives. Typed reads go through load and then a parser that names the key in its errors;
 * typed writes build JSON and go through save. Both open the database first and check after the
 * wait that it still exists. The status alone also has a copy in memory. The background jobs near
 * the end take the cache by value, so each works on its own copy.
 */
#include "core/pet_health/kelvix_health_cache.h"

#include "core/base/async.h"
#include "core/db/local_db_life.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/net/api_client.h"
#include "core/pet_health/kelvix_image.h"
#include "core/pet_health/kelvix_service.h"
#include "models/record_parse_error.h"
#include "models/record_reader.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>

#include <memory>

namespace {

// No lock guards this, so it must be read and set from one thread. It outlives any single cache
// object, including the short-lived one of the start-up preload.
std::optional<KelvixStatus> statusMemo;

// The longest picture taken in: a kitten photo is far smaller, and a wrong
// answer must not fill memory.
constexpr qint64 kAvatarMaxBytes = 8 * 1024 * 1024;

QJsonValue orNull(const std::optional<QString>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}
QJsonValue orNull(const std::optional<double>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// A record parsed from a stored value, failures named after the key.
template <class R>
R recordAt(const QString& key, const QJsonValue& value) {
    return RecordReader::nested(key, [&] { return R::fromJson(JsonNode::fromQJson(value)); });
}

// One bad item fails the whole list, and the error names its zero-based place: a bad third kitten
// is reported as "kelvix:kittens[2]".
template <class R>
QList<R> listAt(const QString& key, const QJsonValue& value) {
    if (!value.isArray())
        throw RecordParseError(
            key, RecordReader::expected(QStringLiteral("an array"), JsonNode::fromQJson(value)));
    QList<R> out;
    const QJsonArray items = value.toArray();
    out.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString at = key + QStringLiteral("[%1]").arg(i);
        out.append(recordAt<R>(at, items.at(i)));
    }
    return out;
}

// Takes the next panel of the shared counter until none is left.
QCoro::Task<void> prefetchWorker(KelvixHealthCache cache, KelvixService* service, QString kittenId,
                                 QList<KelvixBloodTest> tests, std::shared_ptr<qsizetype> next) {
    // The guarded pointer turns null when the client is destroyed. It is asked after each wait,
    // before the service or the cache is touched again.
    const QPointer<ApiClient> api = service->api();
    while (*next < tests.size()) {
        // The counter is read and advanced without a wait in between, so two workers on one thread
        // do not take the same panel. With three panels the workers start on 0 and 1, and
        // whichever is done first takes 2.
        const QString testId = tests[(*next)++].id;
        try {
            auto fetching = service->getBloodTest(kittenId, testId);
            const KelvixBloodTestDetail detail = co_await std::move(fetching);
            if (!api) co_return;
            auto writing = cache.writeBloodTest(kittenId, testId, bloodDetailToCacheJson(detail));
            co_await std::move(writing);
        } catch (const std::exception& e) {
            // The others still come; this one is asked for again next time.
            qDebug().noquote() << "prefetchKittenBloodTests:" << testId << "failed:" << e.what();
        }
        // Also reached after a failed panel, so a failure that comes with the client going away
        // ends the loop instead of trying the next one.
        if (!api) co_return;
    }
}

}  // namespace

std::optional<KelvixStatus> kelvixHealthStatusMemo() {
    return statusMemo;
}

// Changes memory only; the stored row stays as it is. Setting none makes the next readStatus go to
// the row.
void setKelvixHealthStatusMemo(std::optional<KelvixStatus> status) {
    statusMemo = status;
}

const Provider<KelvixHealthCache> kelvixHealthCacheProvider{[](ProviderContainer& c) {
    return std::make_unique<KelvixHealthCache>(&c.read(localDbProvider));
}};

QString KelvixHealthCache::kittenKey(const QString& kittenId) {
    return QStringLiteral("kelvix:kitten:") + kittenId;
}
QString KelvixHealthCache::bloodKey(const QString& kittenId, const QString& testId) {
    return QStringLiteral("kelvix:blood:") + kittenId + u':' + testId;
}
QString KelvixHealthCache::summariesKey(const QString& kittenId) {
    return QStringLiteral("kelvix:summaries:") + kittenId;
}
QString KelvixHealthCache::vitalsKey(const QString& petId) {
    return QStringLiteral("kelvix:vitals:") + petId;
}
QString KelvixHealthCache::avatarKey(const QString& kittenId) {
    return QStringLiteral("kelvix:avatar:") + kittenId;
}

// The life flag is fetched now, while the database exists, and is shared by copies of the cache.
// Later dbAlive asks the flag and need not touch a database that may be gone.
KelvixHealthCache::KelvixHealthCache(LocalDb* db)
    : m_db(db), m_dbLife(db ? localDbLife(db) : nullptr) {}

// Awaited first by load, save and clearAll, so their callers need not open anything. The database
// pointer is used here before the life flag is asked, so it must be valid when a call starts.
QCoro::Task<void> KelvixHealthCache::ensureReady() {
    auto opening = m_db->init();
    co_await std::move(opening);
}

// The key is taken by value because the coroutine may go on after the caller's argument has ended.
// A missing row and a vanished database both come back as none.
QCoro::Task<std::optional<QJsonValue>> KelvixHealthCache::load(QString key) {
    auto ready = ensureReady();
    co_await std::move(ready);
    // The database may have been destroyed during the wait; without this check the next line would
    // use a dangling pointer.
    if (!dbAlive()) co_return std::nullopt;
    auto reading = m_db->loadKelvixCache(key);
    const std::optional<KelvixCacheEntry> entry = co_await std::move(reading);
    if (!entry) co_return std::nullopt;
    co_return entry->json;
}

QCoro::Task<void> KelvixHealthCache::save(QString key, QJsonValue value) {
    auto ready = ensureReady();
    co_await std::move(ready);
    if (!dbAlive()) co_return;
    auto writing = m_db->saveKelvixCache(key, value);
    co_await std::move(writing);
}

template <class R>
QCoro::Task<std::optional<R>> KelvixHealthCache::loadRecord(QString key) {
    auto loading = load(key);
    const std::optional<QJsonValue> value = co_await std::move(loading);
    if (!value) co_return std::nullopt;
    const R record = recordAt<R>(key, *value);
    co_return record;
}

// None and an empty list differ: an empty list means that an empty array was stored.
template <class R>
QCoro::Task<std::optional<QList<R>>> KelvixHealthCache::loadList(QString key) {
    auto loading = load(key);
    const std::optional<QJsonValue> value = co_await std::move(loading);
    if (!value) co_return std::nullopt;
    const QList<R> list = listAt<R>(key, *value);
    co_return list;
}

QCoro::Task<std::optional<KelvixStatus>> KelvixHealthCache::readStatus() {
    if (statusMemo) co_return statusMemo;
    auto loading = loadRecord<KelvixStatus>(QString::fromLatin1(kKelvixStatusCacheKey));
    const std::optional<KelvixStatus> status = co_await std::move(loading);
    // Only a found status fills the memo, so a missing row is looked up again next time and does
    // not wipe a status set during the wait.
    if (status) statusMemo = status;
    co_return status;
}

QCoro::Task<void> KelvixHealthCache::writeStatus(KelvixStatus status) {
    // Set before the write, so readers get the new status at once, even if the row cannot be
    // stored.
    statusMemo = status;
    auto saving = save(QString::fromLatin1(kKelvixStatusCacheKey), status.toJson());
    co_await std::move(saving);
}

QCoro::Task<void> KelvixHealthCache::clearAll() {
    statusMemo.reset();
    auto ready = ensureReady();
    co_await std::move(ready);
    if (!dbAlive()) co_return;
    auto clearing = m_db->clearKelvixCache();
    co_await std::move(clearing);
}

QCoro::Task<std::optional<QList<KelvixKitten>>> KelvixHealthCache::readKittensList() {
    auto loading = loadList<KelvixKitten>(QStringLiteral("kelvix:kittens"));
    auto value = co_await std::move(loading);
    co_return value;
}

QCoro::Task<void> KelvixHealthCache::writeKittensList(QList<JsonNode> rawMaps) {
    QJsonArray list;
    for (const JsonNode& map : rawMaps) list.append(map.toQJson());
    auto saving = save(QStringLiteral("kelvix:kittens"), list);
    co_await std::move(saving);
}

QCoro::Task<std::optional<KelvixKitten>> KelvixHealthCache::readKitten(QString kittenId) {
    auto loading = loadRecord<KelvixKitten>(kittenKey(kittenId));
    auto value = co_await std::move(loading);
    co_return value;
}

// Takes the server's object and not a parsed kitten, so fields the model does not read stay in the
// row; readKitten parses it on the way out.
QCoro::Task<void> KelvixHealthCache::writeKitten(QString kittenId, JsonNode rawMap) {
    auto saving = save(kittenKey(kittenId), rawMap.toQJson());
    co_await std::move(saving);
}

QCoro::Task<std::optional<KelvixBloodTestDetail>> KelvixHealthCache::readBloodTest(QString kittenId,
                                                                                   QString testId) {
    auto loading = loadRecord<KelvixBloodTestDetail>(bloodKey(kittenId, testId));
    auto value = co_await std::move(loading);
    co_return value;
}

QCoro::Task<void> KelvixHealthCache::writeBloodTest(QString kittenId, QString testId,
                                                    QJsonObject json) {
    auto saving = save(bloodKey(kittenId, testId), json);
    co_await std::move(saving);
}

QCoro::Task<std::optional<QList<KelvixHealthSummary>>> KelvixHealthCache::readSummaries(
    QString kittenId) {
    auto loading = loadList<KelvixHealthSummary>(summariesKey(kittenId));
    auto value = co_await std::move(loading);
    co_return value;
}

QCoro::Task<void> KelvixHealthCache::writeSummaries(QString kittenId,
                                                    QList<KelvixHealthSummary> summaries) {
    QJsonArray list;
    for (const KelvixHealthSummary& s : summaries) list.append(s.toJson());
    auto saving = save(summariesKey(kittenId), list);
    co_await std::move(saving);
}

// The key carries no id, unlike those of the summaries and vitals, so the whole cache holds a
// single list of these.
QCoro::Task<std::optional<QList<KelvixWeightDiff>>> KelvixHealthCache::readWeightDiffs() {
    auto loading = loadList<KelvixWeightDiff>(QStringLiteral("kelvix:weight-diffs"));
    auto value = co_await std::move(loading);
    co_return value;
}

QCoro::Task<void> KelvixHealthCache::writeWeightDiffs(QList<KelvixWeightDiff> diffs) {
    QJsonArray list;
    for (const KelvixWeightDiff& d : diffs) list.append(d.toJson());
    auto saving = save(QStringLiteral("kelvix:weight-diffs"), list);
    co_await std::move(saving);
}

QCoro::Task<std::optional<QList<KittenVitalsDay>>> KelvixHealthCache::readVitals(QString petId) {
    auto loading = loadList<KittenVitalsDay>(vitalsKey(petId));
    auto value = co_await std::move(loading);
    co_return value;
}

// Filed under the pet id, whereas summaries, panels and the picture go under the kitten id; the
// two must not be mixed up.
QCoro::Task<void> KelvixHealthCache::writeVitals(QString petId, QList<KittenVitalsDay> days) {
    QJsonArray list;
    for (const KittenVitalsDay& d : days) list.append(d.toJson());
    auto saving = save(vitalsKey(petId), list);
    co_await std::move(saving);
}

QCoro::Task<std::optional<QByteArray>> KelvixHealthCache::readAvatarBytes(QString kittenId) {
    auto loading = load(avatarKey(kittenId));
    const std::optional<QJsonValue> value = co_await std::move(loading);
    if (!value) co_return std::nullopt;
    if (!value->isString()) {
        qDebug().noquote() << "KelvixHealthCache avatar decode failed: the row is no text";
        co_return std::nullopt;
    }
    // Characters outside Latin-1 become "?", which no Base64 text holds.
    const QByteArray text = value->toString().toLatin1();
    // Without the abort flag the decoder would skip characters that are not Base64 and return
    // damaged bytes.
    const auto decoded = QByteArray::fromBase64Encoding(
        text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // The decoder accepts text without padding, so the length is checked too: the writer pads to
    // multiples of 4, 4 bytes giving 8 characters, and a row cut to 7 is refused. An empty text
    // passes and gives empty bytes, not none.
    if (!decoded || text.size() % 4 != 0) {
        qDebug().noquote() << "KelvixHealthCache avatar decode failed: the row is no Base64 text";
        co_return std::nullopt;
    }
    co_return *decoded;
}

QCoro::Task<void> KelvixHealthCache::writeAvatarBytes(QString kittenId, QByteArray bytes) {
    // JSON has no byte type, hence Base64, which is plain ASCII and passes through Latin-1
    // unchanged. It takes a third more room: 3 bytes become 4 characters.
    auto saving = save(avatarKey(kittenId), QString::fromLatin1(bytes.toBase64()));
    co_await std::move(saving);
}

// The key names are a contract with the parser of KelvixBloodTestDetail, which reads this object
// back in readBloodTest, so a key must not be renamed here alone.
QJsonObject bloodDetailToCacheJson(const KelvixBloodTestDetail& detail) {
    QJsonArray results;
    for (const KelvixTestResult& r : detail.testResults) {
        // Stays null for a result without a parameter, so the result itself is still stored with
        // its flag and values.
        QJsonValue parameter(QJsonValue::Null);
        if (r.parameter) {
            parameter = QJsonObject{
                {QStringLiteral("code"), r.parameter->code},
                {QStringLiteral("name"), r.parameter->name},
                {QStringLiteral("unit"), orNull(r.parameter->unit)},
                {QStringLiteral("catRefMin"), orNull(r.parameter->catRefMin)},
                {QStringLiteral("catRefMax"), orNull(r.parameter->catRefMax)},
            };
        }
        results.append(QJsonObject{
            {QStringLiteral("flag"), orNull(r.flag)},
            {QStringLiteral("value"), orNull(r.value)},
            {QStringLiteral("valueText"), orNull(r.valueText)},
            {QStringLiteral("unit"), orNull(r.unit)},
            {QStringLiteral("parameter"), parameter},
        });
    }
    return QJsonObject{
        {QStringLiteral("id"), detail.id},
        {QStringLiteral("testDate"), detail.testDate},
        {QStringLiteral("labName"), orNull(detail.labName)},
        {QStringLiteral("labNo"), orNull(detail.labNo)},
        {QStringLiteral("notes"), orNull(detail.notes)},
        {QStringLiteral("testResults"), results},
    };
}

QCoro::Task<void> preloadKelvixHealthStatusFromDisk(LocalDbOptions options) {
    // A second handle on the same file: the app's own database may not be
    // open yet this early, and this read must not wait for the session.
    LocalDb db(std::move(options));
    // Borrows the database declared above it, which is therefore destroyed after the cache.
    KelvixHealthCache cache(&db);
    // What is on disk decides, not a memo left from before.
    statusMemo.reset();
    // A damaged row must not end the start-up preload: the status provider
    // asks the server anyway and rewrites the row.
    try {
        auto reading = cache.readStatus();
        statusMemo = co_await std::move(reading);
    } catch (const RecordParseError& e) {
        qDebug().noquote() << "preloadKelvixHealthStatusFromDisk failed:" << e.what();
        statusMemo.reset();
    }
}

QCoro::Task<void> cacheKittenHealthAvatar(KelvixHealthCache cache, ApiClient* api,
                                          KelvixKitten kitten, QList<TractivePet> pets) {
    // The download can outlast the client, so a guarded pointer is kept to tell afterwards whether
    // it still exists.
    const QPointer<ApiClient> alive = api;
    try {
        const KittenHealthImageSource source =
            resolveKittenHealthImage(*api, kitten, kelvixPetForName(pets, kitten.name));
        if (!source.url) co_return;
        ApiRequest request = ApiRequest::make("GET", *source.url);
        request.responseType = ApiResponseType::Bytes;
        // The ApiClient gives its bearer to the own server only: the collar
        // pet's picture gets it, a photo on the pet-health service does not.
        auto cancel = std::make_shared<ApiCancelToken>();
        request.cancelToken = cancel;
        // Stops an oversized download while it is still arriving. The callback holds its own share
        // of the token, so the token lives at least as long as the callback.
        request.onReceiveProgress = [cancel](qint64 received, qint64) {
            if (received > kAvatarMaxBytes) cancel->cancel();
        };
        auto downloading = api->send(std::move(request));
        const ApiResponse response = co_await std::move(downloading);
        if (!alive) co_return;
        if (response.bytes.isEmpty()) co_return;
        // Checked again on the finished body, whatever the progress reports told. Exactly 8388608
        // bytes (8 * 1024 * 1024) still pass.
        if (response.bytes.size() > kAvatarMaxBytes) co_return;
        auto writing = cache.writeAvatarBytes(kitten.id, response.bytes);
        co_await std::move(writing);
    } catch (const std::exception& e) {
        qDebug().noquote() << "cacheKittenHealthAvatar failed:" << e.what();
    }
}

QCoro::Task<void> prefetchKittenBloodTests(KelvixHealthCache cache, KelvixService* service,
                                           KelvixKitten kitten) {
    if (kitten.bloodTests.isEmpty()) co_return;
    auto next = std::make_shared<qsizetype>(0);
    // A QCoro task starts running when called, so the first worker has already taken a panel when
    // the second starts, and their fetches can overlap whichever is awaited first. With a single
    // panel a second worker would have nothing to take.
    auto first = prefetchWorker(cache, service, kitten.id, kitten.bloodTests, next);
    if (kitten.bloodTests.size() > 1) {
        auto second = prefetchWorker(cache, service, kitten.id, kitten.bloodTests, next);
        co_await std::move(second);
    }
    co_await std::move(first);
}

// The container and the cache read from it must live until the summaries are written, since the
// cache reference is used after the last fetch. The raw detail is awaited first, so its write is
// over before the extras begin.
QCoro::Task<void> syncKittenHealthCacheExtras(ProviderContainer* container, KelvixKitten kitten,
                                              JsonNode rawMap) {
    KelvixHealthCache& cache = container->read(kelvixHealthCacheProvider);
    auto writing = cache.writeKitten(kitten.id, rawMap);
    co_await std::move(writing);
    ApiClient* api = &container->read(apiProvider);
    const QList<TractivePet> pets = container->read(kittenTrackingProvider).state().pets;
    // Not awaited, so the summaries below do not wait for the picture or the panels. Both jobs get
    // copies of the cache and the kitten because they may outlast this call.
    fireAndForget(cacheKittenHealthAvatar(cache, api, kitten, pets),
                  QStringLiteral("cacheKittenHealthAvatar"));
    KelvixService* service = &container->read(kelvixServiceProvider);
    fireAndForget(prefetchKittenBloodTests(cache, service, kitten),
                  QStringLiteral("prefetchKittenBloodTests"));
    try {
        auto fetching = service->getHealthSummaries(kitten.id);
        const QList<KelvixHealthSummary> summaries = co_await std::move(fetching);
        auto saving = cache.writeSummaries(kitten.id, summaries);
        co_await std::move(saving);
    } catch (const std::exception&) {
        // The detail stands without them; the last stored summaries stay.
    }
}
