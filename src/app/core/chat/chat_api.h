#pragma once
// The chat engine's REST calls: people, conversations, connections, sticker
// packs, message search and shared media. Answers are read from the raw
// bytes with the strict JSON reader; lists come back as the server's maps so
// that callers can keep them exactly as received (snapshots) before parsing.
// A failed request throws the HTTP client's ApiError; a body of the wrong
// shape throws RecordParseError.
#include "models/app_user.h"
#include "models/conversation.h"
#include "models/json/json_node.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QUrlQuery>

#include <optional>

class ApiClient;
struct ApiResponse;

namespace ChatApi {

// The answer body; an empty body is null.
JsonNode bodyOf(const ApiResponse& response);
// body[key] as a list whose every element is a map.
JsonNode listOfMaps(const JsonNode& body, QStringView key);
// body[key] as a map; throws RecordParseError naming the key otherwise.
const JsonNode& mapAt(const JsonNode& body, QStringView key);

QCoro::Task<JsonNode> users(ApiClient* api);                       // GET /api/users: `users`
QCoro::Task<JsonNode> conversations(ApiClient* api);               // `conversations`
QCoro::Task<JsonNode> openDirect(ApiClient* api, QString userId);  // the whole body
QCoro::Task<JsonNode> createGroup(ApiClient* api, QString name, QStringList memberIds);
QCoro::Task<void> deleteForMe(ApiClient* api, QString conversationId);
QCoro::Task<void> clearChat(ApiClient* api, QString conversationId);
QCoro::Task<ConversationMeState> setHiddenFromChats(ApiClient* api, QString conversationId,
                                                    bool hidden);
QCoro::Task<ConversationMeState> meState(ApiClient* api, QString conversationId);
// PATCH /api/conversations/<id>/prefs {"wallpaperId"}; none sends null (the
// account default applies again).
QCoro::Task<ConversationMeState> setWallpaper(ApiClient* api, QString conversationId,
                                              std::optional<QString> wallpaperId);

// Group changes (PATCH /api/conversations/<id>, members); the answers are not
// read. An empty avatar URL removes the picture.
QCoro::Task<void> renameGroup(ApiClient* api, QString conversationId, QString name);
QCoro::Task<void> setGroupAvatar(ApiClient* api, QString conversationId, QString avatarUrl);
QCoro::Task<void> addGroupMembers(ApiClient* api, QString conversationId, QStringList memberIds);
QCoro::Task<void> removeGroupMember(ApiClient* api, QString conversationId, QString userId);

// GET /api/users/me/privacy: the ids in "hideSeenFrom" (missing: none; any
// other value than a list throws RecordParseError).
QCoro::Task<QStringList> hideSeenFrom(ApiClient* api);
QCoro::Task<void> setHideSeenFrom(ApiClient* api, QString userId, bool hidden);
// GET /api/users/<id>/clients: every entry of "clients" in its text form;
// anything but a list gives none.
QCoro::Task<QStringList> activeClients(ApiClient* api, QString userId);

QCoro::Task<JsonNode> connections(ApiClient* api);  // `connections`
QCoro::Task<void> requestConnection(ApiClient* api, QString userId);
QCoro::Task<void> acceptConnection(ApiClient* api, QString connectionId);
QCoro::Task<void> declineConnection(ApiClient* api, QString connectionId, bool silent);
QCoro::Task<LinkState> linkState(ApiClient* api, QString userId);

QCoro::Task<JsonNode> stickerPacks(ApiClient* api);  // `packs`

// GET /api/conversations/<id>/messages/search: `messages`.
QCoro::Task<JsonNode> searchMessages(ApiClient* api, QString conversationId, QUrlQuery query);
// GET /api/conversations/<id>/media: `items`.
QCoro::Task<JsonNode> chatMedia(ApiClient* api, QString conversationId, QUrlQuery query);

}  // namespace ChatApi
