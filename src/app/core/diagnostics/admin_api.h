#pragma once
// The requests of the administrators' screens: people's accounts and sticker
// packs. Each throws the HTTP client's error when the server refuses.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class ApiClient;

namespace AdminApi {

// PATCH "/api/users/<id>" with one change ({"isActive"}, {"role"}, {"password"}).
QCoro::Task<void> patchUser(ApiClient* api, QString userId, QJsonObject change);
// POST "/api/users"; the password goes exactly as typed.
QCoro::Task<void> addUser(ApiClient* api, QString displayName, QString email, QString password);
// POST "/api/stickers/packs": the field "name", then one part "files" per
// file, named by the file's own name (never its folder).
QCoro::Task<void> uploadStickerPack(ApiClient* api, QString name, QStringList paths);
// PATCH "/api/stickers/packs/<packId>/sticker" {"file", "label"}; an empty
// label clears the meaning.
QCoro::Task<void> saveStickerLabel(ApiClient* api, QString packId, QString file, QString label);

}  // namespace AdminApi
