#pragma once
// The journal's REST calls. Ids in paths go through ApiClient::pathSegment.
// A failed request throws the HTTP client's ApiError; an answer of the
// wrong shape throws JournalApiError.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

class ApiClient;
struct MultipartForm;

class JournalApiError : public std::runtime_error {
public:
    explicit JournalApiError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

namespace JournalApi {

// The answer's "vault" when it is an object; none otherwise.
QCoro::Task<std::optional<QJsonObject>> vault(ApiClient* api);
QCoro::Task<void> putVault(ApiClient* api, QString wrappedCiphertext, QString wrappedNonce);
// The whole answer: "profile", "items", "attachments" (an empty object when
// the body is not one).
QCoro::Task<QJsonObject> changesSince(ApiClient* api, qint64 sinceMs);
QCoro::Task<void> putProfile(ApiClient* api, QJsonObject body);
// The answer's "item" (null or an object); anything else throws.
QCoro::Task<QJsonObject> putItem(ApiClient* api, QString localId, QJsonObject body);
// The sealed file is streamed from `sealedPath`; the answer's "attachment".
QCoro::Task<QJsonObject> uploadAttachment(ApiClient* api, QList<std::pair<QString, QString>> fields,
                                          QString sealedPath);
// The sealed bytes of an attachment, at most `limit` of them.
QCoro::Task<QByteArray> downloadAttachment(ApiClient* api, QString serverId, qint64 limit);
// The old notes feature: "notes" (none when it is not a list).
QCoro::Task<std::optional<QJsonArray>> legacyNotes(ApiClient* api);
QCoro::Task<void> retireLegacyNote(ApiClient* api, QString noteId);

}  // namespace JournalApi
