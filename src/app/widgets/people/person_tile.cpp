/*
 * Drops inactive users and the signed-in user from a list and returns the rest sorted by three
 * keys.
 */
#include "widgets/people/person_tile.h"

#include <algorithm>

QList<AppUser> sortedActivePeople(const QList<AppUser>& users, const QString& signedInUserId) {
    QList<AppUser> people;
    for (const AppUser& user : users)
        if (user.id != signedInUserId && user.isActive) people.append(user);
    std::sort(people.begin(), people.end(), [](const AppUser& a, const AppUser& b) {
        // Each key decides only when the ones before it tie.
        if (a.isBot != b.isBot) return a.isBot;
        if (a.online != b.online) return a.online;
        return QString::compare(a.displayName, b.displayName, Qt::CaseSensitive) < 0;
    });
    return people;
}
