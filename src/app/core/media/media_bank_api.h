#pragma once
// The media bank's REST calls: the list, deleting one item and emptying the
// bank (uploads go through the media service). A failed request throws the
// HTTP client's ApiError; an answer of the wrong shape throws RecordParseError.
#include "models/server_items.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class ApiClient;

namespace MediaBankApi {

// GET /api/media-bank: its "items", in the server's order. An absent or null
// list is an empty bank; one item that does not parse fails the whole list.
QCoro::Task<QList<MediaBankItem>> list(ApiClient* api);
// DELETE /api/media-bank/<id>, the id as one path segment whatever it holds.
QCoro::Task<void> deleteItem(ApiClient* api, QString id);
// DELETE /api/media-bank.
QCoro::Task<void> deleteAll(ApiClient* api);

// The path of one item: the id percent-encoded, so that "/", "?" or "#" in
// it can never reach another route.
QString itemPath(const QString& id);

}  // namespace MediaBankApi
