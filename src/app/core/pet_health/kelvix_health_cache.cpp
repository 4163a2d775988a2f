#include "core/prefs/kelvix_health_cache.h"

#include "models/record_parse_error.h"

#include <QDebug>

namespace {
std::optional<KelvixStatus> statusMemo;

std::optional<KelvixStatus> parseStatus(const KelvixCacheEntry& entry) {
    if (!entry.json.isObject())
        throw RecordParseError(QString(), QStringLiteral("the cached status is not an object"));
    return KelvixStatus::fromJson(entry.json.toObject());
}
}  // namespace

std::optional<KelvixStatus> kelvixHealthStatusMemo() {
    return statusMemo;
}

void setKelvixHealthStatusMemo(std::optional<KelvixStatus> status) {
    statusMemo = status;
}

QCoro::Task<void> preloadKelvixHealthStatusFromDisk(LocalDbOptions options) {
    // A second handle on the same file: the app's own database may not be
    // open yet this early, and this read must not wait for the session.
    LocalDb db(std::move(options));
    auto opening = db.init();
    co_await opening;
    const QString key = QString::fromLatin1(kKelvixStatusCacheKey);
    auto reading = db.loadKelvixCache(key);
    const std::optional<KelvixCacheEntry> entry = co_await reading;
    if (!entry) {
        statusMemo.reset();
        co_return;
    }
    // A damaged row must not end the start-up preload: the status provider
    // asks the server anyway and rewrites the row.
    try {
        statusMemo = parseStatus(*entry);
    } catch (const RecordParseError& e) {
        qDebug().noquote() << "preloadKelvixHealthStatusFromDisk failed:" << e.what();
        statusMemo.reset();
    }
}
