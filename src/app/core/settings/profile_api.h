#pragma once
// The signed-in user's own profile on the server: one change per request
// (a picture, a display name or a password), answered with the changed user.
// Each throws the HTTP client's error when the server refuses.

#include "models/app_user.h"

#include <QCoro/QCoroTask>
#include <QString>

class ApiClient;

namespace ProfileApi {

// PATCH "/api/users/me/profile" {"avatarUrl"}: an uploaded file's URL, or ""
// to remove the picture.
QCoro::Task<AppUser> setAvatar(ApiClient* api, QString avatarUrl);
// {"displayName"}, sent as given (the caller trims it).
QCoro::Task<AppUser> setDisplayName(ApiClient* api, QString displayName);
// {"password"}, exactly as typed: the minimum length is the server's rule.
QCoro::Task<AppUser> setPassword(ApiClient* api, QString password);

}  // namespace ProfileApi
