/*
 * Turns each journal operation into one request on the given ApiClient and shapes the JSON or the
 * bytes that come back. Most readers go through objectOf and answer a missing or misshapen member
 * with none or an empty object, while putItem throws on a wrong shape. Strings and bodies are
 * taken by value because a coroutine can outlive its caller's arguments; the client is borrowed,
 * not owned.
 */
#include "core/journal/journal_api.h"

#include "core/net/api_client.h"

#include <QJsonArray>
#include <QUrlQuery>

namespace JournalApi {

namespace {
// On the empty object value() gives Undefined, so the callers' isObject and isArray checks also
// cover a body of the wrong shape.
QJsonObject objectOf(const ApiResponse& response) {
    return response.data.isObject() ? response.data.toObject() : QJsonObject();
}
}  // namespace

QCoro::Task<std::optional<QJsonObject>> vault(ApiClient* api) {
    auto getting = api->get(QStringLiteral("/api/journal/vault"));
    const ApiResponse response = co_await std::move(getting);
    const QJsonValue vault = objectOf(response).value(QStringLiteral("vault"));
    if (!vault.isObject()) co_return std::nullopt;
    co_return vault.toObject();
}

QCoro::Task<void> putVault(ApiClient* api, QString wrappedCiphertext, QString wrappedNonce) {
    auto putting = api->put(QStringLiteral("/api/journal/vault"),
                            QJsonObject{{QStringLiteral("wrappedCiphertext"), wrappedCiphertext},
                                        {QStringLiteral("wrappedNonce"), wrappedNonce}});
    // The answer's body is dropped; a failed request surfaces as an exception from this wait.
    co_await std::move(putting);
}

QCoro::Task<QJsonObject> changesSince(ApiClient* api, qint64 sinceMs) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sinceMs"), QString::number(sinceMs));
    auto getting = api->get(QStringLiteral("/api/journal/sync"), query);
    const ApiResponse response = co_await std::move(getting);
    co_return objectOf(response);
}

QCoro::Task<void> putProfile(ApiClient* api, QJsonObject body) {
    auto putting = api->put(QStringLiteral("/api/journal/profile"), body);
    co_await std::move(putting);
}

QCoro::Task<QJsonObject> putItem(ApiClient* api, QString localId, QJsonObject body) {
    auto putting =
        api->put(QStringLiteral("/api/journal/items/") + ApiClient::pathSegment(localId), body);
    const ApiResponse response = co_await std::move(putting);
    // Checked directly rather than through objectOf, which would make a malformed body look like
    // an answer without an item.
    if (!response.data.isObject())
        throw JournalApiError(QStringLiteral("The item answer is not an object"));
    const QJsonValue item = response.data.toObject().value(QStringLiteral("item"));
    // Both {} and {"item": null} give an empty object, while {"item": 5} throws on the next line.
    if (item.isNull() || item.isUndefined()) co_return QJsonObject();
    if (!item.isObject()) throw JournalApiError(QStringLiteral("\"item\" is not an object"));
    co_return item.toObject();
}

QCoro::Task<QJsonObject> uploadAttachment(ApiClient* api, QList<std::pair<QString, QString>> fields,
                                          QString sealedPath) {
    MultipartForm form;
    for (const auto& [name, value] : fields) form.fields.append({name, value});
    // The name given for the part is the fixed "blob.enc", not one taken from sealedPath.
    form.files.append({QStringLiteral("file"), sealedPath, QStringLiteral("blob.enc"),
                       QStringLiteral("application/octet-stream")});
    ApiRequest request = ApiRequest::make("POST", QStringLiteral("/api/journal/attachments"));
    request.multipart = std::move(form);
    auto sending = api->send(std::move(request));
    const ApiResponse response = co_await std::move(sending);
    const QJsonValue attachment = objectOf(response).value(QStringLiteral("attachment"));
    // An answer without an attachment object gives an empty object and no exception, so the caller
    // has to check for it.
    co_return attachment.isObject() ? attachment.toObject() : QJsonObject();
}

QCoro::Task<QByteArray> downloadAttachment(ApiClient* api, QString serverId, qint64 limit) {
    ApiRequest request = ApiRequest::make(
        "GET",
        QStringLiteral("/api/journal/attachments/%1/file").arg(ApiClient::pathSegment(serverId)));
    // The content is sealed binary, so it is asked for as raw bytes and taken from response.bytes,
    // not from the JSON data.
    request.responseType = ApiResponseType::Bytes;
    // Shared between the request and the progress callback, so the token lives as long as either
    // still holds it.
    auto cancel = std::make_shared<ApiCancelToken>();
    request.cancelToken = cancel;
    // Past the cap the download is dropped rather than held in memory.
    request.onReceiveProgress = [cancel, limit](qint64 received, qint64) {
        // Exactly `limit` bytes are allowed: with a limit of 1000, 1000 passes and 1001 cancels.
        if (received > limit) cancel->cancel();
    };
    auto sending = api->send(std::move(request));
    const ApiResponse response = co_await std::move(sending);
    // Checks the finished body as well, so the cap does not depend on when progress was reported.
    if (response.bytes.size() > limit)
        throw JournalApiError(QStringLiteral("The attachment is too large"));
    co_return response.bytes;
}

// {"notes": []} gives an empty array, which callers can tell from none, the result for a missing
// or misshapen list.
QCoro::Task<std::optional<QJsonArray>> legacyNotes(ApiClient* api) {
    auto getting = api->get(QStringLiteral("/api/notes"));
    const ApiResponse response = co_await std::move(getting);
    const QJsonValue notes = objectOf(response).value(QStringLiteral("notes"));
    if (!notes.isArray()) co_return std::nullopt;
    co_return notes.toArray();
}

// Marks the note obsolete with a patch holding that one field; it sends no delete.
QCoro::Task<void> retireLegacyNote(ApiClient* api, QString noteId) {
    auto patching = api->patch(QStringLiteral("/api/notes/") + ApiClient::pathSegment(noteId),
                               QJsonObject{{QStringLiteral("obsolete"), true}});
    co_await std::move(patching);
}

}  // namespace JournalApi
