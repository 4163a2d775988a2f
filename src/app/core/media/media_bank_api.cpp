/*
 * Wraps the media bank's list and delete requests as coroutines on one shared path; failures
 * surface where the caller awaits, and only list reads the answer's body.
 */
#include "core/media/media_bank_api.h"

#include "core/net/api_client.h"
#include "core/net/api_request.h"
#include "models/json/json_text.h"
#include "models/record_parse_error.h"

namespace MediaBankApi {

namespace {
const QString kBankPath = QStringLiteral("/api/media-bank");
}  // namespace

QString itemPath(const QString& id) {
    return kBankPath + QLatin1Char('/') + ApiClient::pathSegment(id);
}

QCoro::Task<QList<MediaBankItem>> list(ApiClient* api) {
    auto asking = api->get(kBankPath);
    const ApiResponse response = co_await std::move(asking);
    const JsonNode body = parseJsonObjectText(response.bytes);
    QList<MediaBankItem> items;
    const JsonNode* listed = body.find(u"items");
    // A value that is not an array ends here as an empty list, without an error.
    if (!listed || !listed->isArray()) co_return items;
    items.reserve(listed->items().size());
    for (const JsonNode& item : listed->items()) {
        if (!item.isObject())
            throw RecordParseError(QStringLiteral("items"), QStringLiteral("not an object"));
        items.append(MediaBankItem::fromJson(item));
    }
    co_return items;
}

// The id is taken by value so that the coroutine owns it, whatever becomes of the caller's string.
QCoro::Task<void> deleteItem(ApiClient* api, QString id) {
    auto deleting = api->del(itemPath(id));
    co_await std::move(deleting);
}

QCoro::Task<void> deleteAll(ApiClient* api) {
    auto deleting = api->del(kBankPath);
    co_await std::move(deleting);
}

}  // namespace MediaBankApi
