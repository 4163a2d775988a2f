/*
 * Changes one profile field per PATCH request and returns the user from the server's answer; the
 * setters differ only in the JSON key they hand to the shared patchProfile.
 */
#include "core/settings/profile_api.h"

#include "core/net/api_client.h"
#include "models/json/json_node.h"
#include "models/record_reader.h"

#include <QJsonObject>

namespace ProfileApi {
namespace {

// The change is taken by value, so it lives in the coroutine's frame and does not depend on the
// caller's temporary object.
QCoro::Task<AppUser> patchProfile(ApiClient* api, QJsonObject change) {
    auto request = api->patch(QStringLiteral("/api/users/me/profile"), QJsonValue(change));
    const ApiResponse response = co_await std::move(request);
    const JsonNode body = response.json();
    const JsonNode* user = RecordReader(body).value(u"user");
    // An answer without "user" is reported as an error, not as an empty profile, even though the
    // server has already answered the request.
    if (!user) RecordReader::fail(u"user", QStringLiteral("required object is missing"));
    co_return AppUser::fromJson(*user);
}

}  // namespace

QCoro::Task<AppUser> setAvatar(ApiClient* api, QString avatarUrl) {
    auto patching = patchProfile(api, QJsonObject{{QStringLiteral("avatarUrl"), avatarUrl}});
    AppUser user = co_await std::move(patching);
    co_return user;
}

QCoro::Task<AppUser> setDisplayName(ApiClient* api, QString displayName) {
    auto patching = patchProfile(api, QJsonObject{{QStringLiteral("displayName"), displayName}});
    AppUser user = co_await std::move(patching);
    co_return user;
}

QCoro::Task<AppUser> setPassword(ApiClient* api, QString password) {
    auto patching = patchProfile(api, QJsonObject{{QStringLiteral("password"), password}});
    AppUser user = co_await std::move(patching);
    co_return user;
}

}  // namespace ProfileApi
