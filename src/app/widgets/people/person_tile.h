#pragma once
// The people a user can talk to, in the order every list of people uses:
// bots first, then those online, then by name in plain code-unit order
// (so "Zoe" comes before "adam").

#include "models/app_user.h"

#include <QList>

QList<AppUser> sortedActivePeople(const QList<AppUser>& users, const QString& signedInUserId);
