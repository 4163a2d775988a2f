/*
 * Wraps the chat REST endpoints in coroutines that build a path and JSON body, send them through
 * the ApiClient and await the answer. Where the answer matters, its bytes go through bodyOf, and
 * the resulting node is checked, converted or returned whole; the other calls wait only so that a
 * failed request can throw to the caller. Nothing is kept between calls. Ids, names and queries
 * are taken by value, so the coroutine frame owns them across the wait, but the ApiClient is a
 * plain pointer and must outlive the task.
 */
#include "core/chat/chat_api.h"

#include "core/net/api_client.h"
#include "models/json/json_text.h"
#include "models/record_reader.h"

#include <QJsonArray>
#include <QJsonObject>

namespace ChatApi {

namespace {

// Only the id goes through pathSegment; the tail is appended as it stands, so it must already be
// valid path text and begin with a slash. Id "c1" with "/clear" gives /api/conversations/c1/clear,
// and the default empty tail addresses the conversation itself.
QString conversationPath(const QString& id, const char* tail = "") {
    return QStringLiteral("/api/conversations/") + ApiClient::pathSegment(id) + QLatin1String(tail);
}

QString connectionPath(const QString& id, const char* tail) {
    return QStringLiteral("/api/connections/") + ApiClient::pathSegment(id) + QLatin1String(tail);
}

}  // namespace

JsonNode bodyOf(const ApiResponse& response) {
    // A body of nothing but whitespace becomes null here instead of reaching the parser. Callers
    // that test isObject() then see "no answer" rather than a parse error.
    if (response.bytes.trimmed().isEmpty()) return JsonNode::null();
    return parseJsonText(response.bytes);
}

// Checks the whole list before returning it, so a caller never receives a partly valid one. The
// index serves the error text only: a bad third element of "users" is reported as "users[2]".
JsonNode listOfMaps(const JsonNode& body, QStringView key) {
    const RecordReader reader(body);
    const JsonNode* list = reader.value(key);
    if (!list || !list->isArray()) RecordReader::fail(key, QStringLiteral("must be a list"));
    qsizetype index = 0;
    for (const JsonNode& item : list->items()) {
        if (!item.isObject())
            RecordReader::fail(key.toString() + QStringLiteral("[%1]").arg(index),
                               RecordReader::expected(QStringLiteral("an object"), item));
        ++index;
    }
    // Returned by value because callers pass the temporary from bodyOf(response); a reference into
    // it would dangle as soon as the call's full expression ended.
    return *list;
}

// Unlike listOfMaps this gives a reference, so the body must stay alive for as long as the result
// is used.
const JsonNode& mapAt(const JsonNode& body, QStringView key) {
    const RecordReader reader(body);
    return reader.object(key);
}

QCoro::Task<JsonNode> users(ApiClient* api) {
    auto request = api->get(QStringLiteral("/api/users"));
    const ApiResponse response = co_await std::move(request);
    co_return listOfMaps(bodyOf(response), u"users");
}

QCoro::Task<JsonNode> conversations(ApiClient* api) {
    auto request = api->get(QStringLiteral("/api/conversations"));
    const ApiResponse response = co_await std::move(request);
    co_return listOfMaps(bodyOf(response), u"conversations");
}

// The node is returned without a shape check, and an empty answer arrives as null, so the caller
// has to verify what it needs, for example with mapAt.
QCoro::Task<JsonNode> openDirect(ApiClient* api, QString userId) {
    auto request =
        api->post(QStringLiteral("/api/conversations/direct"), QJsonObject{{"userId", userId}});
    const ApiResponse response = co_await std::move(request);
    co_return bodyOf(response);
}

QCoro::Task<JsonNode> createGroup(ApiClient* api, QString name, QStringList memberIds) {
    // The member ids are sent exactly as given; duplicates and empty strings are not filtered out
    // here.
    auto request = api->post(
        QStringLiteral("/api/conversations/group"),
        QJsonObject{{"name", name}, {"memberIds", QJsonArray::fromStringList(memberIds)}});
    const ApiResponse response = co_await std::move(request);
    co_return bodyOf(response);
}

QCoro::Task<void> deleteForMe(ApiClient* api, QString conversationId) {
    auto request = api->post(conversationPath(conversationId, "/delete-for-me"));
    // The answer is dropped unread, so an unexpected body cannot make this call fail; only the
    // request itself can.
    co_await std::move(request);
}

QCoro::Task<void> clearChat(ApiClient* api, QString conversationId) {
    auto request = api->post(conversationPath(conversationId, "/clear"));
    co_await std::move(request);
}

QCoro::Task<ConversationMeState> setHiddenFromChats(ApiClient* api, QString conversationId,
                                                    bool hidden) {
    // Shares the /prefs endpoint with setWallpaper; each sends just its own key, so neither needs
    // to know the other's current value.
    auto request = api->patch(conversationPath(conversationId, "/prefs"),
                              QJsonObject{{"hiddenFromChats", hidden}});
    const ApiResponse response = co_await std::move(request);
    co_return ConversationMeState::fromJson(bodyOf(response));
}

QCoro::Task<ConversationMeState> meState(ApiClient* api, QString conversationId) {
    auto request = api->get(conversationPath(conversationId, "/me-state"));
    const ApiResponse response = co_await std::move(request);
    co_return ConversationMeState::fromJson(bodyOf(response));
}

QCoro::Task<ConversationMeState> setWallpaper(ApiClient* api, QString conversationId,
                                              std::optional<QString> wallpaperId) {
    // The key is present in both cases: no id becomes an explicit JSON null, whereas an id that is
    // an empty string is sent as "" and is not turned into null.
    const QJsonValue value = wallpaperId ? QJsonValue(*wallpaperId) : QJsonValue(QJsonValue::Null);
    auto request =
        api->patch(conversationPath(conversationId, "/prefs"), QJsonObject{{"wallpaperId", value}});
    const ApiResponse response = co_await std::move(request);
    co_return ConversationMeState::fromJson(bodyOf(response));
}

QCoro::Task<JsonNode> connections(ApiClient* api) {
    auto request = api->get(QStringLiteral("/api/connections"));
    const ApiResponse response = co_await std::move(request);
    co_return listOfMaps(bodyOf(response), u"connections");
}

QCoro::Task<void> requestConnection(ApiClient* api, QString userId) {
    auto request =
        api->post(QStringLiteral("/api/connections/request"), QJsonObject{{"userId", userId}});
    co_await std::move(request);
}

QCoro::Task<void> acceptConnection(ApiClient* api, QString connectionId) {
    auto request = api->post(connectionPath(connectionId, "/accept"));
    co_await std::move(request);
}

QCoro::Task<void> declineConnection(ApiClient* api, QString connectionId, bool silent) {
    // The flag is sent for false as well as true, so the server never has to assume a default.
    auto request =
        api->post(connectionPath(connectionId, "/decline"), QJsonObject{{"silent", silent}});
    co_await std::move(request);
}

QCoro::Task<LinkState> linkState(ApiClient* api, QString userId) {
    // Looked up by user id, not by connection id, which is why connectionPath is not used here.
    auto request =
        api->get(QStringLiteral("/api/connections/status/") + ApiClient::pathSegment(userId));
    const ApiResponse response = co_await std::move(request);
    co_return LinkState::fromJson(bodyOf(response));
}

QCoro::Task<void> renameGroup(ApiClient* api, QString conversationId, QString name) {
    // No tail: the PATCH goes to the conversation resource itself, as it does in setGroupAvatar,
    // and the key in the body tells the two changes apart.
    auto request = api->patch(conversationPath(conversationId), QJsonObject{{"name", name}});
    co_await std::move(request);
}

QCoro::Task<void> setGroupAvatar(ApiClient* api, QString conversationId, QString avatarUrl) {
    auto request =
        api->patch(conversationPath(conversationId), QJsonObject{{"avatarUrl", avatarUrl}});
    co_await std::move(request);
}

QCoro::Task<void> addGroupMembers(ApiClient* api, QString conversationId, QStringList memberIds) {
    auto request = api->post(conversationPath(conversationId, "/members"),
                             QJsonObject{{"memberIds", QJsonArray::fromStringList(memberIds)}});
    co_await std::move(request);
}

QCoro::Task<void> removeGroupMember(ApiClient* api, QString conversationId, QString userId) {
    // The user id gets its own pathSegment call after the fixed tail, because conversationPath
    // would append it unescaped.
    auto request =
        api->del(conversationPath(conversationId, "/members/") + ApiClient::pathSegment(userId));
    co_await std::move(request);
}

QCoro::Task<QStringList> hideSeenFrom(ApiClient* api) {
    auto request = api->get(QStringLiteral("/api/users/me/privacy"));
    const ApiResponse response = co_await std::move(request);
    // Held in a local because `list` below points into it.
    const JsonNode body = bodyOf(response);
    const JsonNode* list = body.isObject() ? body.find(u"hideSeenFrom") : nullptr;
    QStringList ids;
    // An answer that is not an object, lacks the key or holds null there counts as nobody hidden;
    // only a present value of the wrong type goes on to the throw below.
    if (!list || list->isNull()) co_return ids;
    if (!list->isArray()) RecordReader::fail(u"hideSeenFrom", QStringLiteral("must be a list"));
    for (const JsonNode& item : list->items()) ids.append(jsonTextForm(item));
    co_return ids;
}

QCoro::Task<void> setHideSeenFrom(ApiClient* api, QString userId, bool hidden) {
    // Changes the setting for one user per call; the full list is not sent, so the caller need not
    // have read it first.
    auto request = api->patch(QStringLiteral("/api/users/me/privacy"),
                              QJsonObject{{"userId", userId}, {"hidden", hidden}});
    co_await std::move(request);
}

QCoro::Task<QStringList> activeClients(ApiClient* api, QString userId) {
    auto request = api->get(QStringLiteral("/api/users/") + ApiClient::pathSegment(userId) +
                            QStringLiteral("/clients"));
    const ApiResponse response = co_await std::move(request);
    const JsonNode body = bodyOf(response);
    const JsonNode* list = body.isObject() ? body.find(u"clients") : nullptr;
    QStringList labels;
    // More lenient than hideSeenFrom: a value of the wrong type gives an empty list instead of an
    // exception.
    if (!list || !list->isArray()) co_return labels;
    for (const JsonNode& item : list->items()) labels.append(jsonTextForm(item));
    co_return labels;
}

QCoro::Task<JsonNode> stickerPacks(ApiClient* api) {
    auto request = api->get(QStringLiteral("/api/stickers/packs"));
    const ApiResponse response = co_await std::move(request);
    co_return listOfMaps(bodyOf(response), u"packs");
}

QCoro::Task<JsonNode> searchMessages(ApiClient* api, QString conversationId, QUrlQuery query) {
    // The query is passed on untouched, so limits and cursors are the caller's business. Only the
    // "messages" list comes back; other members of the answer are dropped.
    auto request = api->get(conversationPath(conversationId, "/messages/search"), query);
    const ApiResponse response = co_await std::move(request);
    co_return listOfMaps(bodyOf(response), u"messages");
}

QCoro::Task<JsonNode> chatMedia(ApiClient* api, QString conversationId, QUrlQuery query) {
    auto request = api->get(conversationPath(conversationId, "/media"), query);
    const ApiResponse response = co_await std::move(request);
    co_return listOfMaps(bodyOf(response), u"items");
}

}  // namespace ChatApi
